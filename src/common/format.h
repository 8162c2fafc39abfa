#pragma once
// Text and number formatting. Texts are byte strings (code page 437) of at
// most 255 characters; a result that would be longer is cut to 255.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace common {

constexpr size_t kMaxText = 255;

// The escape byte that begins an ANSI sequence, in text read or written.
constexpr uint8_t kEscapeByte = 27;

std::string DecimalText(int32_t value);
std::string GroupedDecimalText(int32_t value);  // 1234567 -> "1,234,567"
int32_t ParseNumber(std::string_view text);     // both forms back; not a number -> 0
// A typed number as the game's number reading takes it before converting:
// every "," left out, and every "-" taken out wherever it stands (but one
// that moves into a place just emptied); negative when any "-" went.
struct UnmarkedNumber {
  std::string text;
  bool negative = false;
};
UnmarkedNumber RemoveNumberMarks(std::string_view text);
// A typed number read as ParseNumber reads it but at its true size, so that
// an editor can tell a number too large for its field from no number at all.
// Hexadecimal digits give their plain magnitude here, not a 32-bit pattern.
// The magnitude stops growing at kWideNumberLimit, beyond any field. Nothing
// when the text is no number.
constexpr int64_t kWideNumberLimit = int64_t{1} << 40;
struct WideNumber {
  int64_t magnitude = 0;
  bool negative = false;
  bool hexadecimal = false;
  int64_t value() const { return negative ? -magnitude : magnitude; }
};
std::optional<WideNumber> ReadWideNumber(std::string_view text);
std::string TwoDigitText(uint16_t value);
std::string ClockStamp();                        // "3:07 PM on 04/09 "
std::string VisibleText(std::string_view text);  // colour codes removed
void PadWithBlanks(std::string& text, int32_t length);
void CutToWidth(std::string& text, int16_t width);
std::string FitToWidth(std::string_view text, int16_t width);
void ReplaceText(std::string_view find, std::string_view replacement, std::string& text, bool all);
// Upper case of one byte as the game compares names and keys: only a-z
// change; code page 437 letters above 127 stay as they are.
constexpr uint8_t UpperByte(uint8_t ch) {
  return (ch >= 'a' && ch <= 'z') ? static_cast<uint8_t>(ch - 32) : ch;
}
std::string UpperText(std::string_view text);
void TrimLeadingBlanks(std::string& text);
// Blanks (code 32) only, and a text that is a single blank stays one blank,
// as the game's own trim does. Not the input fields' trim
// (console::TrimTrailing), which also drops control characters and leaves
// nothing of a blank field.
void TrimTrailingBlanks(std::string& text);
std::string ReverseText(std::string_view text);
bool Toggled(uint8_t flag);
std::string TextFromWord(std::string_view text, int16_t n);

}  // namespace common
