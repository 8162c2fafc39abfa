/*
 * Formats and reads the text the game shows and takes in: numbers as decimal, comma-grouped,
 * two-digit and "$" hexadecimal text, and strings with backquote colour codes that are measured
 * and cut by the characters the screen shows. ForEachShown is the one scan of colour codes under
 * VisibleLength, VisibleText and CutToWidth. ParseNumber and ReadWideNumber both first pass
 * through RemoveNumberMarks, which drops commas and takes out minus signs. Several results are cut
 * to kMaxText characters.
 */
#include "common/format.h"

#include <algorithm>

#include "platform/clock.h"

namespace common {
namespace {

void CutToMax(std::string& text) {
  if (text.size() > kMaxText) text.resize(kMaxText);
}

char UpperChar(char ch) {
  return static_cast<char>(UpperByte(static_cast<uint8_t>(ch)));
}

bool IsDigit(char ch) {
  return ch >= '0' && ch <= '9';
}

// 0 to 15 for a hex digit of either case, -1 for any other character.
int HexValue(char ch) {
  if (ch >= '0' && ch <= '9') return ch - '0';
  char up = UpperChar(ch);
  if (up >= 'A' && up <= 'F') return up - 'A' + 10;
  return -1;
}

// Number conversion of what is left of an operator's number: leading blanks,
// an optional sign, then decimal digits or "$" and hex digits. Every
// character must be used; anything else gives 0.
int32_t ConvertNumber(std::string_view text) {
  size_t p = 0;
  while (p < text.size() && text[p] == ' ') ++p;
  bool negative = false;
  if (p < text.size() && (text[p] == '+' || text[p] == '-')) {
    negative = text[p] == '-';
    ++p;
  }
  if (p >= text.size()) return 0;
  if (text[p] == '$') {
    ++p;
    if (p >= text.size()) return 0;
    uint64_t value = 0;
    for (; p < text.size(); ++p) {
      int digit = HexValue(text[p]);
      if (digit < 0) return 0;
      value = value * 16 + static_cast<uint64_t>(digit);
      // A value past 32 bits gives 0, so "$100000000" reads as 0 while "$FFFFFFFF" reads as -1.
      if (value > 0xFFFFFFFFull) return 0;
    }
    auto bits = static_cast<uint32_t>(value);
    // The sign is applied in unsigned arithmetic: "-$1" gives 0xFFFFFFFF, which is -1.
    if (negative) bits = 0u - bits;
    return static_cast<int32_t>(bits);
  }
  // One more is allowed when negative, so "-2147483648" is read but "2147483648" gives 0.
  const uint64_t limit = negative ? 2147483648ull : 2147483647ull;
  uint64_t value = 0;
  for (; p < text.size(); ++p) {
    if (!IsDigit(text[p])) return 0;
    value = value * 10 + static_cast<uint64_t>(text[p] - '0');
    if (value > limit) return 0;
  }
  auto bits = static_cast<uint32_t>(value);
  if (negative) bits = 0u - bits;
  return static_cast<int32_t>(bits);
}

// Calls shown(p) for each character of text that the screen shows, in
// order, while it returns true. A backquote and the character after it are
// a colour code; after "r" or "R" one more character belongs to the code.
template <typename Shown>
void ForEachShown(std::string_view text, Shown shown) {
  size_t p = 0;
  while (p < text.size()) {
    if (text[p] != '`') {
      if (!shown(p)) return;
      ++p;
      continue;
    }
    ++p;
    if (p < text.size()) {
      // In "`r5x" the backquote, "r" and "5" are code and only "x" is shown. A backquote at the
      // end consumes nothing more.
      const bool takesMore = UpperChar(text[p]) == 'R';
      ++p;
      if (takesMore && p < text.size()) ++p;
    }
  }
}

// How many characters VisibleText keeps, without making it.
size_t VisibleLength(std::string_view text) {
  size_t count = 0;
  // Stops at kMaxText, the same cap VisibleText applies.
  ForEachShown(text, [&](size_t) { return ++count < kMaxText; });
  return count;
}

}  // namespace

std::string DecimalText(int32_t value) {
  return std::to_string(value);
}

std::string GroupedDecimalText(int32_t value) {
  std::string text = DecimalText(value);
  bool negative = !text.empty() && text[0] == '-';
  // A number of three digits or fewer, such as "-123", needs no comma and is returned as it is.
  if ((!negative && text.size() < 4) || (negative && text.size() < 5)) return text;
  std::string digits = negative ? text.substr(1) : text;
  // Assembled from the right, three digits to a group.
  std::string reversed;
  int inGroup = 0;
  // 1234567 builds "765,432,1", which ReverseText turns into "1,234,567". For -1234 the reversed
  // text is "432,1-", giving "-1,234".
  for (size_t i = digits.size(); i-- > 0;) {
    if (inGroup == 3) {
      reversed += ',';
      inGroup = 0;
    }
    reversed += digits[i];
    ++inGroup;
  }
  if (negative) reversed += '-';
  return ReverseText(reversed);
}

UnmarkedNumber RemoveNumberMarks(std::string_view text) {
  UnmarkedNumber number;
  std::string& work = number.text;
  for (char ch : text) {
    if (ch != ',') work.push_back(ch);
  }
  // One pass over the positions as they were: a "-" is taken out wherever it
  // stands, and the character that moves into its place is not looked at.
  const size_t n = work.size();
  for (size_t p = 0; p < n; ++p) {
    if (p < work.size() && work[p] == '-') {
      work.erase(p, 1);
      number.negative = true;
    }
  }
  return number;
}

int32_t ParseNumber(std::string_view text) {
  const UnmarkedNumber number = RemoveNumberMarks(text);
  int32_t value = ConvertNumber(number.text);
  if (!number.negative) return value;
  // The negation is done unsigned, so -2147483648 stays as it is instead of overflowing.
  return static_cast<int32_t>(0u - static_cast<uint32_t>(value));
}

std::optional<WideNumber> ReadWideNumber(std::string_view text) {
  const UnmarkedNumber unmarked = RemoveNumberMarks(text);
  const std::string& work = unmarked.text;
  WideNumber number;
  number.negative = unmarked.negative;
  size_t p = 0;
  while (p < work.size() && work[p] == ' ') ++p;
  if (p < work.size() && (work[p] == '+' || work[p] == '-')) {
    if (work[p] == '-') number.negative = !number.negative;
    ++p;
  }
  if (p < work.size() && work[p] == '$') {
    number.hexadecimal = true;
    ++p;
  }
  // Blanks, a sign or "$" with no digits after them give no number.
  if (p >= work.size()) return std::nullopt;
  for (; p < work.size(); ++p) {
    const int digit =
        number.hexadecimal ? HexValue(work[p]) : (IsDigit(work[p]) ? work[p] - '0' : -1);
    if (digit < 0) return std::nullopt;
    number.magnitude =
        std::min(number.magnitude * (number.hexadecimal ? 16 : 10) + digit, kWideNumberLimit);
  }
  return number;
}

std::string TwoDigitText(uint16_t value) {
  std::string text = DecimalText(value);
  // 7 becomes "07". Values of two or more digits are unchanged.
  if (text.size() == 1) text.insert(text.begin(), '0');
  return text;
}

std::string ClockStamp() {
  platform::TimeOfDay time = platform::TheClock().Now();
  int hour = time.hour;
  const char* suffix = "AM";
  // 13:05 gives "1:05 PM on ", and the date then follows, as in "03/07 ", with a trailing blank.
  if (hour > 12) {
    hour -= 12;
    suffix = "PM";
  }
  std::string stamp = DecimalText(hour) + ":" + TwoDigitText(static_cast<uint16_t>(time.minute)) +
                      " " + suffix + " on ";
  platform::TimeOfDay date = platform::TheClock().Now();
  stamp += TwoDigitText(static_cast<uint16_t>(date.month)) + "/" +
           TwoDigitText(static_cast<uint16_t>(date.day)) + " ";
  return stamp;
}

std::string VisibleText(std::string_view text) {
  std::string visible;
  ForEachShown(text, [&](size_t p) {
    visible += text[p];
    return visible.size() < kMaxText;
  });
  return visible;
}

void PadWithBlanks(std::string& text, int32_t length) {
  // The target never exceeds kMaxText, and a length of zero or less adds nothing.
  const int32_t target = std::min<int32_t>(length, static_cast<int32_t>(kMaxText));
  while (static_cast<int32_t>(text.size()) < target) text += ' ';
}

void CutToWidth(std::string& text, int16_t width) {
  // Width counts shown characters, so colour codes cost nothing.
  if (static_cast<int32_t>(VisibleLength(text)) <= width) return;
  if (text.empty()) return;
  // The shortest front of the text that shows width characters, and never
  // less than its first character.
  size_t length = 1;
  int32_t count = 0;
  if (width > 0) {
    ForEachShown(text, [&](size_t p) {
      length = p + 1;
      return ++count < width;
    });
  }
  text.resize(length);
}

std::string FitToWidth(std::string_view text, int16_t width) {
  std::string copy(text);
  // extra is the bytes taken by colour codes. "`1ab" at width 5 has extra 2 and is padded to 7
  // bytes, "`1ab   ", which shows 5 characters.
  const auto extra = static_cast<int32_t>(copy.size() - VisibleLength(copy));
  PadWithBlanks(copy, extra + width);
  CutToWidth(copy, width);
  return copy;
}

void ReplaceText(std::string_view find, std::string_view replacement, std::string& text, bool all) {
  if (find.empty()) return;
  // A replacement that holds find again would go on for ever; after this
  // many rounds the text is left as it stands.
  constexpr int kMaxRounds = 4096;
  for (int round = 0; round < kMaxRounds; ++round) {
    size_t match = std::string::npos;
    if (text.size() >= find.size()) {
      // Each round searches case-blind from the start, so text already replaced is searched again.
      for (size_t p = 0; p + find.size() <= text.size(); ++p) {
        bool equal = true;
        for (size_t i = 0; i < find.size() && equal; ++i) {
          equal = UpperChar(text[p + i]) == UpperChar(find[i]);
        }
        if (equal) {
          match = p;
          break;
        }
      }
    }
    if (match == std::string::npos) return;
    std::string copy(replacement);
    // When the matched text starts with a byte below "[" (capitals, digits, most punctuation), the
    // first replacement character is raised: "sir" to "lord" in "Sir" gives "Lord".
    if (!copy.empty() && static_cast<uint8_t>(text[match]) < '[') copy[0] = UpperChar(copy[0]);
    text.replace(match, find.size(), copy);
    CutToMax(text);
    if (!all) return;
  }
}

std::string UpperText(std::string_view text) {
  std::string upper(text);
  for (char& ch : upper) ch = UpperChar(ch);
  CutToMax(upper);
  return upper;
}

void TrimLeadingBlanks(std::string& text) {
  size_t first = text.find_first_not_of(' ');
  // Text that is empty or all blanks is left as it is.
  if (first == std::string::npos) return;
  text.erase(0, first);
}

void TrimTrailingBlanks(std::string& text) {
  while (!text.empty() && text != " " && text.back() == ' ') text.pop_back();
}

std::string ReverseText(std::string_view text) {
  std::string reversed(text.rbegin(), text.rend());
  CutToMax(reversed);
  return reversed;
}

bool Toggled(uint8_t flag) {
  // True only when the flag byte is 0.
  return flag == 0;
}

std::string TextFromWord(std::string_view text, int16_t n) {
  std::string work(text);
  CutToMax(work);
  TrimLeadingBlanks(work);
  TrimTrailingBlanks(work);
  const size_t trimmedLength = work.size();
  work += ' ';
  int word = 0;
  // Words count from 1, and an n of 1 or less starts at the first word. For "  go  north now" with
  // n = 2 the result is "north now". With fewer than n words the result is empty.
  for (size_t p = 0; p < trimmedLength; ++p) {
    bool starts = work[p] != ' ' && (p == 0 || work[p - 1] == ' ');
    if (!starts) continue;
    ++word;
    if (word >= n) return work.substr(p, trimmedLength - p);
  }
  return std::string();
}

}  // namespace common
