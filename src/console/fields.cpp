// One-line input fields. A field covers the cells x to x + maxLength of its
// row: one cell more than the longest value, so the cursor can stand after a
// full value. Typing straight away replaces the whole value; moving first,
// Enter or Esc keeps it. The field notes whether a key changed its text, so
// that a value shown cut is never stored cut.
#include "console/fields.h"

#include <algorithm>
#include <cstdint>
#include <optional>
#include <string>

#include "common/format.h"
#include "console/console.h"
#include "console/key_codes.h"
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

enum class FieldKind { Text, Number };

struct Field {
  FieldKind kind = FieldKind::Text;
  int x = 1;
  int y = 1;
  int maxLength = 0;
  std::string text;      // the working text
  std::string starting;  // what Esc brings back
  uint8_t priorBackground = 0;
  bool edited = false;  // a key typed or removed a character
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
  if (!IsTeletypeControl(ch) && CursorColumn() == kColumns && CursorRow() == kRows) {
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
      if (index >= 0 && index < length) {
        field.text.erase(static_cast<size_t>(index), 1);
        field.edited = true;
      }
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
  field.edited = true;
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
    // A control that the screen would carry out when the value is drawn
    // (a pasted line feed, Ctrl+G) is not taken: the value would be drawn
    // out of place wherever it is shown. Enter and Backspace are keys.
    if (k != kEnter && k != kBackspace && IsTeletypeControl(k)) continue;
    if (firstKey) {
      firstKey = false;
      if (k != 0 && k != kEnter && k != kEsc && k != kBackspace) {
        field.text.assign(1, static_cast<char>(k));
        common::PadWithBlanks(field.text, field.maxLength);
        field.edited = true;
        DrawValue(field);
        MoveCursor(field.x + 1, field.y);
        continue;
      }
      if (k == kBackspace) {
        // A Backspace as the very first key clears the value, so that a
        // field can be emptied in one stroke.
        if (!field.text.empty()) field.edited = true;
        field.text.clear();
        DrawValue(field);
        MoveCursor(field.x, field.y);
        continue;
      }
    }
    if (k == kEnter) return;
    if (k == kEsc) {
      field.text = field.starting;
      field.edited = false;
      return;
    }
    if (k == 0) {
      HandleExtendedKey(field, p, ReadKey());
    } else if (k == kBackspace) {
      if (p > field.x) {
        const int index = p - field.x - 1;
        if (index < static_cast<int>(field.text.size())) {
          field.text.erase(static_cast<size_t>(index), 1);
          field.edited = true;
        }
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

// What a number field's text comes to.
struct NumberRead {
  bool isNumber = false;  // false: refused whatever the limits
  int64_t value = 0;
};

// Digits only, at their true size (beyond 2^40 the value stops growing,
// past every limit). An empty text is 0.
NumberRead ReadDigits(const std::string& text) {
  NumberRead number{true, 0};
  for (char c : text) {
    if (c < '0' || c > '9') return NumberRead{};
    number.value = std::min(number.value * 10 + (c - '0'), common::kWideNumberLimit);
  }
  return number;
}

// As ParseNumber reads a number ("1,500", "-5", "$1F"), but at the number's
// true size, so that one too large for the field is told apart from no
// number at all (which is 0). Hexadecimal is a 32-bit pattern.
NumberRead ReadAsParseNumberDoes(const std::string& text) {
  const std::optional<common::WideNumber> read = common::ReadWideNumber(text);
  if (!read) return NumberRead{true, 0};
  if (!read->hexadecimal) return NumberRead{true, read->value()};
  if (read->magnitude > 0xFFFFFFFF) return NumberRead{true, common::kWideNumberLimit};
  const int64_t pattern = static_cast<int32_t>(static_cast<uint32_t>(read->magnitude));
  return NumberRead{true, read->negative ? -pattern : pattern};
}

// Gives the field its starting text back, as it showed it at the start.
void ShowStartingValue(Field& field) {
  field.text = field.starting;
  if (field.text.size() > static_cast<size_t>(field.maxLength)) field.text.resize(field.maxLength);
}

// Finishes a field as InputText does: the value shown with its colour codes
// carried out, on the background in force before the field.
void FinishAsText(const Field& field) {
  CursorOff();
  MoveCursor(field.x, field.y);
  SetBackground(field.priorBackground);
  Print(field.text);
  const int n = field.maxLength - static_cast<int>(common::VisibleText(field.text).size());
  if (n >= 0) WriteSpaces(n + 1);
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

TextAnswer InputText(const FieldPlace& place, std::string_view initial) {
  Field field = StartField(FieldKind::Text, std::string(initial), place.column, place.row,
                           place.width, place.background, place.foreground);
  EditField(field);

  TrimTrailing(field.text);
  FinishAsText(field);
  TextAnswer answer;
  answer.edited = field.edited;
  answer.text = field.edited ? field.text : field.starting;
  TrimTrailing(answer.text);
  return answer;
}

NumberAnswer<int32_t> InputNumberWithin(const FieldPlace& place, int32_t initial,
                                        NumberLimits limits, NumberForm form) {
  const bool digits = form == NumberForm::Digits;
  const std::string shown = form == NumberForm::GroupedText ? common::GroupedDecimalText(initial)
                                                            : common::DecimalText(initial);
  Field field = StartField(digits ? FieldKind::Number : FieldKind::Text, shown, place.column,
                           place.row, place.width, place.background, place.foreground);
  EditField(field);

  NumberAnswer<int32_t> answer;
  answer.value = initial;
  answer.edited = field.edited;
  TrimTrailing(field.text);
  if (field.edited) {
    const NumberRead typed = digits ? ReadDigits(field.text) : ReadAsParseNumberDoes(field.text);
    const int64_t lowest = std::max<int64_t>(limits.lowest, INT32_MIN);
    const int64_t highest = std::min<int64_t>(limits.highest, INT32_MAX);
    if (typed.isNumber && typed.value >= lowest && typed.value <= highest) {
      answer.value = static_cast<int32_t>(typed.value);
    } else {
      answer.refused = true;
      ShowStartingValue(field);
    }
  }

  if (!digits) {
    FinishAsText(field);
  } else {
    if (field.text.empty()) field.text.push_back('0');
    CursorOff();
    MoveCursor(field.x, field.y);
    SetBackground(field.priorBackground);
    WriteRaw(field.text);
    const int n = field.maxLength - static_cast<int>(field.text.size());
    if (n >= 0) WriteSpaces(n + 1);
  }
  if (answer.refused) WriteRawChar(kBell);
  return answer;
}

}  // namespace console
