// One-line input fields. A field covers the cells x to x + maxLength of its
// row: one cell more than the longest value, so the cursor can stand after a
// full value. Typing straight away replaces the whole value; moving first,
// Enter or Esc keeps it.
#include "console/fields.h"

#include <algorithm>
#include <cstdint>
#include <string>

#include "common/format.h"
#include "console/console.h"
#include "console/keys.h"
#include "console/print.h"
#include "console/state.h"
#include "platform/keyboard.h"

namespace console {
namespace {

struct FieldsState {
  bool insertMode = true;
};
FieldsState state;

constexpr uint8_t kBackspace = 8;
constexpr uint8_t kEnter = 13;
constexpr uint8_t kEsc = 27;

enum class FieldKind { Text, Number };

struct Field {
  FieldKind kind = FieldKind::Text;
  int x = 1;
  int y = 1;
  int maxLength = 0;
  std::string text;      // the working text
  std::string starting;  // what Esc brings back
  uint8_t priorBackground = 0;
};

void ShowInsertMode() {
  if (state.insertMode)
    CursorUnderline();
  else
    CursorBlock();
}

// Writes one character of a field as a teletype does, except in the
// bottom-right cell of the screen, which is filled in place: a teletype
// would scroll the whole screen up from there.
void PutFieldChar(uint8_t ch) {
  const bool moves = ch == 7 || ch == 8 || ch == 10 || ch == 13;
  if (!moves && CursorColumn() == kColumns && CursorRow() == kRows) {
    TheScreen().At(kColumns, kRows) = Cell{ch, TextAttribute()};
    return;
  }
  WriteRawChar(ch);
}

// The value from x, then blanks up to and including column x + maxLength.
// Stops at the right edge of the screen whatever the value did to the cursor.
void DrawValue(const Field& field) {
  MoveCursor(field.x, field.y);
  for (char c : field.text) PutFieldChar(static_cast<uint8_t>(c));
  const int last = field.x + field.maxLength;
  for (;;) {
    const int column = CursorColumn();
    if (column > last) break;
    PutFieldChar(' ');
    if (column >= last) break;
  }
}

// Index into the working text for the cursor column, kept inside the text.
size_t IndexAt(const Field& field, int column) {
  const int index = std::clamp(column - field.x, 0, static_cast<int>(field.text.size()));
  return static_cast<size_t>(index);
}

// Sets up the field on the screen: place, colours, the value, the cursor.
Field StartField(FieldKind kind, std::string initial, int column, int row, int maxLength,
                 int background, int foreground) {
  Field field;
  field.kind = kind;
  if (initial.size() > common::kMaxText) initial.resize(common::kMaxText);
  field.starting = initial;
  field.text = std::move(initial);

  if (column > 0 && row > 0) MoveCursor(column, row);
  field.x = CursorColumn();
  field.y = CursorRow();
  // Callers keep x + maxLength within the row; a field asked to be wider
  // than what is left of the row is made to fit.
  field.maxLength = std::clamp(maxLength, 0, kColumns - field.x);
  if (field.text.size() > static_cast<size_t>(field.maxLength)) field.text.resize(field.maxLength);

  field.priorBackground = (TextAttribute() >> 4) & 7;
  if (background > 0) {
    SetBackground(static_cast<uint8_t>(background));
    SetForeground(static_cast<uint8_t>(foreground));
  }
  DrawValue(field);
  MoveCursor(field.x, field.y);
  ShowInsertMode();
  return field;
}

void HandleExtendedKey(Field& field, int p, uint8_t scanCode) {
  const bool isText = field.kind == FieldKind::Text;
  const int length = static_cast<int>(field.text.size());
  switch (scanCode) {
    case platform::scan::kDelete: {
      const int index = p - field.x;
      if (index >= 0 && index < length) field.text.erase(static_cast<size_t>(index), 1);
      DrawValue(field);
      MoveCursor(p, field.y);
      break;
    }
    case platform::scan::kInsert:
      state.insertMode = !state.insertMode;
      ShowInsertMode();
      break;
    case platform::scan::kHome:
      MoveCursor(field.x, field.y);
      break;
    case platform::scan::kPageUp:
      if (isText) MoveCursor(field.x, field.y);
      break;
    case platform::scan::kEnd:
    case platform::scan::kPageDown:
      if (isText) MoveCursor(field.x + length, field.y);
      break;
    case platform::scan::kLeft:
      if (p > field.x) MoveCursor(p - 1, field.y);
      break;
    case platform::scan::kRight:
      if (p - field.x < length) MoveCursor(p + 1, field.y);
      break;
    default:
      break;
  }
}

void TypeCharacter(Field& field, int p, uint8_t k) {
  // At the end of the field a typed character replaces the last one.
  if (p >= field.x + field.maxLength) {
    --p;
    MoveCursor(p, field.y);
  }
  const size_t index = IndexAt(field, p);
  if (state.insertMode) {
    field.text.insert(index, 1, static_cast<char>(k));
    if (field.text.size() > static_cast<size_t>(field.maxLength))
      field.text.resize(field.maxLength);
    DrawValue(field);
    MoveCursor(p + 1, field.y);
  } else {
    if (index == field.text.size())
      field.text.push_back(static_cast<char>(k));
    else
      field.text[index] = static_cast<char>(k);
    MoveCursor(p, field.y);
    PutFieldChar(k);
  }
}

// Runs the keys until Enter or Esc; the working text is then the value.
void EditField(Field& field) {
  bool firstKey = true;
  for (;;) {
    const int p = CursorColumn();
    const uint8_t k = ReadKey();
    if (firstKey) {
      firstKey = false;
      if (k != 0 && k != kEnter && k != kEsc && k != kBackspace) {
        field.text.assign(1, static_cast<char>(k));
        common::PadWithBlanks(field.text, field.maxLength);
        DrawValue(field);
        MoveCursor(field.x + 1, field.y);
        continue;
      }
      if (k == kBackspace) {
        // A Backspace as the very first key clears the value, so that a
        // field can be emptied in one stroke.
        field.text.clear();
        DrawValue(field);
        MoveCursor(field.x, field.y);
        continue;
      }
    }
    if (k == kEnter) return;
    if (k == kEsc) {
      field.text = field.starting;
      return;
    }
    if (k == 0) {
      HandleExtendedKey(field, p, ReadKey());
    } else if (k == kBackspace) {
      if (p > field.x) {
        const int index = p - field.x - 1;
        if (index < static_cast<int>(field.text.size()))
          field.text.erase(static_cast<size_t>(index), 1);
        DrawValue(field);
        MoveCursor(p - 1, field.y);
      }
    } else {
      TypeCharacter(field, p, k);
    }
  }
}

void WriteSpaces(int count) {
  for (int i = 0; i < count; ++i) PutFieldChar(' ');
}

// The number a finished field holds: its digits' value, 0 when that does
// not fit in 32 bits, or initial when anything but digits was typed.
int32_t NumberValue(const std::string& text, int32_t initial) {
  int64_t value = 0;
  bool fits = true;
  for (char c : text) {
    if (c < '0' || c > '9') return initial;
    if (fits) {
      value = value * 10 + (c - '0');
      if (value > INT32_MAX) fits = false;
    }
  }
  return fits ? static_cast<int32_t>(value) : 0;
}

}  // namespace

bool& InsertMode() {
  return state.insertMode;
}

void ResetFieldsModule() {
  state = FieldsState{};
}

void TrimTrailing(std::string& text) {
  while (!text.empty() && static_cast<uint8_t>(text.back()) <= 32) text.pop_back();
}

void InputText(std::string& result, int column, int row, int maxLength, int background,
               int foreground, std::string_view initial) {
  Field field = StartField(FieldKind::Text, std::string(initial), column, row, maxLength,
                           background, foreground);
  EditField(field);

  TrimTrailing(field.text);
  result = field.text;
  CursorOff();
  MoveCursor(field.x, field.y);
  SetBackground(field.priorBackground);
  Print(field.text);
  const int n = field.maxLength - static_cast<int>(common::VisibleText(field.text).size());
  if (n >= 0) WriteSpaces(n + 1);
}

int32_t InputNumber(int column, int row, int maxLength, int background, int foreground,
                    int32_t initial) {
  Field field = StartField(FieldKind::Number, common::DecimalText(initial), column, row, maxLength,
                           background, foreground);
  EditField(field);

  TrimTrailing(field.text);
  if (field.text.empty()) field.text.push_back('0');
  const int32_t result = NumberValue(field.text, initial);
  CursorOff();
  MoveCursor(field.x, field.y);
  SetBackground(field.priorBackground);
  WriteRaw(field.text);
  const int n = field.maxLength - static_cast<int>(field.text.size());
  if (n >= 0) WriteSpaces(n + 1);
  return result;
}

}  // namespace console
