// One-line input fields. A field covers the cells x to x + maxLength of its
// row: one cell more than it shows of a value, so the cursor can stand after
// a full value. A value longer than the field is edited whole: the field
// shows the part around the cursor and scrolls sideways as the cursor moves.
// Typing straight away replaces the whole value; moving first, Enter or Esc
// keeps it. A field whose text ends as it started counts as left alone, so
// that nothing is stored for it.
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
  int maxLength = 0;     // characters shown at once
  size_t capacity = 0;   // the longest value: the width, or the starting value when longer
  std::string text;      // the working text
  std::string starting;  // what Esc brings back
  size_t cursor = 0;     // index into text, at most its size
  size_t offset = 0;     // the first character shown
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
  if (!IsTeletypeControl(ch) && CursorColumn() == kColumns && CursorRow() == kRows) {
    TheScreen().At(kColumns, kRows) = Cell{ch, TextAttribute()};
    return;
  }
  WriteRawChar(ch);
}

// Writes text from x, then blanks up to and including column x + maxLength.
// Stops at the right edge of the screen whatever the text did to the cursor.
void DrawCells(const Field& field, std::string_view shown) {
  MoveCursor(field.x, field.y);
  for (char c : shown) PutFieldChar(static_cast<uint8_t>(c));
  const int last = field.x + field.maxLength;
  for (;;) {
    const int column = CursorColumn();
    if (column > last) break;
    PutFieldChar(' ');
    if (column >= last) break;
  }
}

// Keeps the cursor within the part shown: on a character shown, or on the
// spare cell after them when it stands at the end of the value.
void ScrollToCursor(Field& field) {
  const size_t shown = static_cast<size_t>(field.maxLength);
  const size_t size = field.text.size();
  field.offset = std::min(field.offset, size > shown ? size - shown : 0);
  if (field.cursor < field.offset) field.offset = field.cursor;
  const size_t reach = field.cursor == size ? shown : (shown == 0 ? 0 : shown - 1);
  if (field.cursor > field.offset + reach) field.offset = field.cursor - reach;
}

// Shows the part of the value around the cursor and puts the cursor there.
void DrawValue(Field& field) {
  ScrollToCursor(field);
  const std::string_view text = field.text;
  DrawCells(field,
            text.substr(std::min(field.offset, text.size()), static_cast<size_t>(field.maxLength)));
  MoveCursor(field.x + static_cast<int>(field.cursor - field.offset), field.y);
}

// Moves the cursor, scrolling the field when it leaves the part shown.
void MoveTo(Field& field, size_t cursor) {
  field.cursor = std::min(cursor, field.text.size());
  const size_t offset = field.offset;
  ScrollToCursor(field);
  if (field.offset != offset)
    DrawValue(field);
  else
    MoveCursor(field.x + static_cast<int>(field.cursor - field.offset), field.y);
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
  field.capacity = std::max(static_cast<size_t>(field.maxLength), field.text.size());

  field.priorBackground = (TextAttribute() >> 4) & 7;
  if (background > 0) {
    SetBackground(static_cast<uint8_t>(background));
    SetForeground(static_cast<uint8_t>(foreground));
  }
  DrawValue(field);
  ShowInsertMode();
  return field;
}

void HandleExtendedKey(Field& field, uint8_t scanCode) {
  const bool isText = field.kind == FieldKind::Text;
  switch (scanCode) {
    case platform::scan::kDelete:
      if (field.cursor < field.text.size()) {
        field.text.erase(field.cursor, 1);
        DrawValue(field);
      }
      break;
    case platform::scan::kInsert:
      state.insertMode = !state.insertMode;
      ShowInsertMode();
      break;
    case platform::scan::kHome:
      MoveTo(field, 0);
      break;
    case platform::scan::kPageUp:
      if (isText) MoveTo(field, 0);
      break;
    case platform::scan::kEnd:
    case platform::scan::kPageDown:
      if (isText) MoveTo(field, field.text.size());
      break;
    case platform::scan::kLeft:
      if (field.cursor > 0) MoveTo(field, field.cursor - 1);
      break;
    case platform::scan::kRight:
      MoveTo(field, field.cursor + 1);
      break;
    default:
      break;
  }
}

void TypeCharacter(Field& field, uint8_t k) {
  if (field.capacity == 0) return;
  // At the end of a full field a typed character replaces the last one.
  if (field.cursor >= field.capacity) field.cursor = field.capacity - 1;
  if (state.insertMode) {
    field.text.insert(field.cursor, 1, static_cast<char>(k));
    if (field.text.size() > field.capacity) field.text.resize(field.capacity);
  } else if (field.cursor == field.text.size()) {
    field.text.push_back(static_cast<char>(k));
  } else {
    field.text[field.cursor] = static_cast<char>(k);
  }
  ++field.cursor;
  DrawValue(field);
}

constexpr uint8_t kCtrlZ = 26;

// The next key of a field: a key typed, or the next character of a paste
// (its first line, as typed). An extended key gives 0 and its scan code.
uint8_t FieldKey(std::string& pasted, uint8_t& scan) {
  for (;;) {
    if (!pasted.empty()) {
      const uint8_t k = static_cast<uint8_t>(pasted.front());
      pasted.erase(0, 1);
      return k;
    }
    const uint8_t k = ReadKeyOrPaste();
    if (k != 0) return k;
    scan = ReadKey();
    if (scan != platform::scan::kPasteStart) return 0;
    pasted = LastPaste();
  }
}

// Runs the keys until Enter or Esc; the working text is then the value.
void EditField(Field& field) {
  bool firstKey = true;
  std::string pasted;
  for (;;) {
    uint8_t scan = 0;
    const uint8_t k = FieldKey(pasted, scan);
    // A control that Print would carry out when the value is shown (Ctrl+L,
    // Tab, a pasted line feed) is not taken: the value would clear or shift
    // the screen wherever it is shown. Nor is Ctrl+Z, which suspends. Enter,
    // Backspace and Esc are keys.
    if (k != kEnter && k != kBackspace && k != kEsc && (IsPrinterControl(k) || k == kCtrlZ))
      continue;
    if (firstKey) {
      firstKey = false;
      if (k != 0 && k != kEnter && k != kEsc && k != kBackspace) {
        field.text.assign(1, static_cast<char>(k));
        common::PadWithBlanks(field.text, field.maxLength);
        field.cursor = 1;
        field.offset = 0;
        DrawValue(field);
        continue;
      }
      if (k == kBackspace) {
        // A Backspace as the very first key clears the value, so that a
        // field can be emptied in one stroke.
        field.text.clear();
        field.cursor = 0;
        DrawValue(field);
        continue;
      }
    }
    if (k == kEnter) return;
    if (k == kEsc) {
      field.text = field.starting;
      return;
    }
    if (k == 0) {
      HandleExtendedKey(field, scan);
    } else if (k == kBackspace) {
      if (field.cursor > 0) {
        --field.cursor;
        field.text.erase(field.cursor, 1);
        DrawValue(field);
      }
    } else {
      TypeCharacter(field, k);
    }
  }
}

// Whether the operator changed the value: the text as left differs from
// the starting text, trailing blanks aside. Trims the working text.
bool Changed(Field& field) {
  TrimTrailing(field.text);
  std::string starting = field.starting;
  TrimTrailing(starting);
  return field.text != starting;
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
// true size, so that one too large for the field is told apart from a fit
// one. A text that is no number ("5OO", "1.500", "2 500") is refused, where
// ParseNumber would read 0; an empty text is 0. Hexadecimal is a 32-bit
// pattern.
NumberRead ReadAsParseNumberDoes(const std::string& text) {
  if (text.find_first_not_of(' ') == std::string::npos) return NumberRead{true, 0};
  const std::optional<common::WideNumber> read = common::ReadWideNumber(text);
  if (!read) return NumberRead{};
  if (!read->hexadecimal) return NumberRead{true, read->value()};
  if (read->magnitude > 0xFFFFFFFF) return NumberRead{true, common::kWideNumberLimit};
  const int64_t pattern = static_cast<int32_t>(static_cast<uint32_t>(read->magnitude));
  return NumberRead{true, read->negative ? -pattern : pattern};
}

// What a field shows once left: the start of its value, as much as fits.
std::string AtRest(const Field& field) {
  return field.text.substr(0, static_cast<size_t>(field.maxLength));
}

// Finishes a field as InputText does: the value shown with its colour codes
// carried out, on the background in force before the field.
void FinishAsText(const Field& field) {
  const std::string shown = AtRest(field);
  CursorOff();
  MoveCursor(field.x, field.y);
  SetBackground(field.priorBackground);
  Print(shown);
  const int n = field.maxLength - static_cast<int>(common::VisibleText(shown).size());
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

  TextAnswer answer;
  answer.edited = Changed(field);
  FinishAsText(field);
  answer.text = field.text;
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
  answer.edited = Changed(field);
  if (answer.edited) {
    const NumberRead typed = digits ? ReadDigits(field.text) : ReadAsParseNumberDoes(field.text);
    const int64_t lowest = std::max<int64_t>(limits.lowest, INT32_MIN);
    const int64_t highest = std::min<int64_t>(limits.highest, INT32_MAX);
    if (typed.isNumber && typed.value >= lowest && typed.value <= highest) {
      answer.value = static_cast<int32_t>(typed.value);
    } else {
      answer.refused = true;
      field.text = field.starting;
    }
  }

  if (!digits) {
    FinishAsText(field);
  } else {
    std::string rest = AtRest(field);
    if (rest.empty()) rest.push_back('0');
    CursorOff();
    MoveCursor(field.x, field.y);
    SetBackground(field.priorBackground);
    WriteRaw(rest);
    const int n = field.maxLength - static_cast<int>(rest.size());
    if (n >= 0) WriteSpaces(n + 1);
  }
  if (answer.refused) WriteRawChar(kBell);
  return answer;
}

}  // namespace console
