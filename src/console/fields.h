#pragma once
// One-line input fields for texts and numbers.
//
// A field answers two things: the value it holds when the operator leaves
// it, and whether the operator changed it (the text left differs from the
// starting text; Esc takes the edit back). A field left alone, or edited
// back to what it was, stores nothing. A value wider than its field is
// edited whole: the field scrolls sideways around the cursor, and the value
// is never cut to what the field shows. A number typed on purpose is stored
// when the type it goes into can hold it; a text that is no number, or a
// number that does not fit, is refused with one bell and nothing is stored.
// Every editor reads its fields through here.
#include <cstdint>
#include <limits>
#include <string>
#include <string_view>
#include <type_traits>

namespace console {

// Shared by every field; true at start. Shown by the cursor shape.
bool& InsertMode();

struct TextAnswer {
  // The text as the operator left it, trailing blanks and controls removed;
  // never the part of it that the field had room to show.
  std::string text;
  bool edited = false;
};

// Where a field stands and how it looks: at column, row (from 1; a column
// or row of 0 opens it where the cursor stands), width characters wide at
// most, in its own colours (a background of 0 keeps the colours in force).
struct FieldPlace {
  int column = 0;
  int row = 0;
  int width = 0;
  int background = 1;   // blue
  int foreground = 15;  // bright white
};

// A field of width characters where the cursor stands, white on blue.
constexpr FieldPlace AtCursor(int width) {
  return FieldPlace{0, 0, width};
}

// A text field place.width characters wide over initial, which holds at
// most place.width characters or as many as initial has. It takes no
// character that Print would carry out instead of showing (IsPrinterControl:
// bell, backspace, tab, line feed, form feed, carriage return, escape), nor
// Ctrl+Z; every other byte is a glyph. A paste is typed in: the characters
// of its first line.
TextAnswer InputText(const FieldPlace& place, std::string_view initial);

// How a number field shows its value and reads what was typed.
enum class NumberForm {
  // The plain decimal value; digits only. A minus sign or any other
  // character is refused; an emptied field is 0.
  Digits,
  // A text field over the plain decimal value, read as common::ParseNumber
  // reads: "," groups and "-" anywhere ("1,500", "5-"), "$" for hexadecimal
  // as a 32-bit pattern ("$FFFFFFFF" is -1); an emptied field is 0. A text
  // that is no number ("5OO", "1.500", "2 500") is refused, and a number is
  // taken at its true size, so that one too large for the field is refused
  // too instead of read as 0.
  Text,
  // The same, over the value with its groups ("12,345").
  GroupedText,
};

// The numbers a field's stored type can hold.
struct NumberLimits {
  int64_t lowest = 0;
  int64_t highest = 0;
};

template <typename Int>
constexpr NumberLimits LimitsOf() {
  static_assert(
      std::is_integral_v<Int> && sizeof(Int) <= 4 && (std::is_signed_v<Int> || sizeof(Int) < 4),
      "a number field shows its value as a 32-bit signed number");
  return {std::numeric_limits<Int>::min(), std::numeric_limits<Int>::max()};
}

template <typename Int>
struct NumberAnswer {
  // The number to store when Accepted(); otherwise the initial value.
  Int value{};
  // The operator changed the text.
  bool edited = false;
  // The operator changed the text to nothing the field takes: no number, a
  // number outside the limits, or (Digits) anything but digits. One bell rang and
  // the field shows the initial value again.
  bool refused = false;

  bool Accepted() const { return edited && !refused; }
};

// A number field over initial, which lies within limits (both within 32
// bits signed).
NumberAnswer<int32_t> InputNumberWithin(const FieldPlace& place, int32_t initial,
                                        NumberLimits limits, NumberForm form = NumberForm::Digits);

// A number field whose limits are those of Int, the type the value is
// stored in.
template <typename Int>
NumberAnswer<Int> InputNumber(const FieldPlace& place, Int initial,
                              NumberForm form = NumberForm::Digits) {
  const NumberAnswer<int32_t> answer =
      InputNumberWithin(place, static_cast<int32_t>(initial), LimitsOf<Int>(), form);
  return {static_cast<Int>(answer.value), answer.edited, answer.refused};
}

// Removes blanks and control characters (code 32 or less) from the end.
void TrimTrailing(std::string& text);

}  // namespace console
