/*
 * Pins the text helpers in common with table-driven cases: plain and comma-grouped decimals, the
 * lenient number parser and its round trip, a clock stamp read from a swapped-in clock,
 * colour-code stripping, padding and cutting by visible width, text replacement, case, trimming
 * and word extraction. Each table feeds one case at a time into one helper and compares the
 * result, streaming the input so a failing row names itself. Only the clock test touches shared
 * state: it installs a fake clock and removes it before it ends.
 */
#include "common/format.h"

#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <vector>

#include "platform/clock.h"

namespace {

using common::CutToWidth;
using common::FitToWidth;
using common::GroupedDecimalText;
using common::ParseNumber;

TEST(Format, DecimalAndGroupedText) {
  struct Case {
    int32_t value;
    const char* plain;
    const char* grouped;
  };
  // Groups of three are counted from the right, and the minus sign never takes a comma, so -100000
  // becomes -100,000; both ends of the int32 range print whole.
  const std::vector<Case> cases = {
      {0, "0", "0"},
      {-5, "-5", "-5"},
      {999, "999", "999"},
      {1000, "1000", "1,000"},
      {1234567, "1234567", "1,234,567"},
      {-999, "-999", "-999"},
      {-1000, "-1000", "-1,000"},
      {-1234, "-1234", "-1,234"},
      {100000, "100000", "100,000"},
      {-100000, "-100000", "-100,000"},
      {-123456, "-123456", "-123,456"},
      {INT32_MAX, "2147483647", "2,147,483,647"},
      {INT32_MIN, "-2147483648", "-2,147,483,648"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(common::DecimalText(c.value), c.plain) << c.value;
    EXPECT_EQ(GroupedDecimalText(c.value), c.grouped) << c.value;
  }
}

TEST(Format, ParseNumberCases) {
  struct Case {
    std::string text;
    int32_t value;
  };
  // The rows show how lenient the parser is. Commas anywhere are dropped. A minus before, after or
  // between the digits negates, and two of them cancel. A leading blank is skipped but a trailing
  // one spoils the text. '$' reads hex as a 32-bit pattern. Anything malformed or outside int32
  // gives 0, and that includes "-2147483648", so INT32_MIN has no text that parses back.
  const std::vector<Case> cases = {
      {"1,234", 1234},    {"-50", -50},
      {"50-", -50},       {"", 0},
      {"12a", 0},         {" 12", 12},
      {"12 ", 0},         {"$1F", 31},
      {"$1f", 31},        {"$FFFFFFFF", -1},
      {"$100000000", 0},  {"$", 0},
      {"2147483648", 0},  {"2147483647", INT32_MAX},
      {"1-2", -12},       {",,,", 0},
      {"+7", 7},          {"-", 0},
      {"--5", 5},         {"1,2,3,4", 1234},
      {"-2147483648", 0}, {"-2,147,483,648", 0},
  };
  for (const Case& c : cases) EXPECT_EQ(ParseNumber(c.text), c.value) << "\"" << c.text << "\"";
}

TEST(Format, ParseNumberReadsBothFormsBack) {
  // The list stops at -INT32_MAX because "-2147483648" reads back as 0 in the cases above.
  const std::vector<int32_t> values = {0,       1,        -1,        999,     -999,      1000,
                                       -1000,   123456,   -123456,   1234567, INT32_MAX, -INT32_MAX,
                                       1000000, -1000000, 987654321, -98765};
  for (int32_t v : values) {
    EXPECT_EQ(ParseNumber(common::DecimalText(v)), v);
    EXPECT_EQ(ParseNumber(GroupedDecimalText(v)), v);
  }
}

TEST(Format, TwoDigitText) {
  EXPECT_EQ(common::TwoDigitText(0), "00");
  EXPECT_EQ(common::TwoDigitText(5), "05");
  EXPECT_EQ(common::TwoDigitText(12), "12");
  // Two digits is a minimum width, not a cut: 123 keeps all three.
  EXPECT_EQ(common::TwoDigitText(123), "123");
}

// The rows pin the stamp's rules. Hours 13 to 23 lose 12 and read PM, while 0 and 12 keep their
// number and read AM. Minutes, month and day are padded to two digits, and the stamp ends in a
// blank.
TEST(Format, ClockStampHoursAndDate) {
  platform::FakeClock clock;
  // The clock pointer is global, so every ClockStamp call below reads this fake clock.
  platform::SetClock(&clock);
  struct Case {
    int hour, minute, month, day;
    const char* stamp;
  };
  const std::vector<Case> cases = {
      {15, 7, 4, 9, "3:07 PM on 04/09 "},  {12, 30, 1, 1, "12:30 AM on 01/01 "},
      {0, 5, 12, 31, "0:05 AM on 12/31 "}, {12, 0, 6, 15, "12:00 AM on 06/15 "},
      {13, 0, 10, 3, "1:00 PM on 10/03 "}, {23, 59, 2, 28, "11:59 PM on 02/28 "},
  };
  for (const Case& c : cases) {
    // The seconds and the last argument leave no trace, since the stamp holds only hour, minute,
    // month and day.
    clock.Set(c.hour, c.minute, 42, 17);
    clock.SetDate(c.month, c.day);
    EXPECT_EQ(common::ClockStamp(), c.stamp);
  }
  // Uninstalls the fake clock so no later test reads a clock that has gone out of scope.
  platform::SetClock(nullptr);
}

TEST(Format, VisibleText) {
  // A backtick takes the next character with it as a colour code, `r and `R take one more, and a
  // backtick at the very end is dropped alone. So "`r1`%Hi" leaves "Hi" and "``x" leaves "x".
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"`2Hello`%!", "Hello!"}, {"`r1`%Hi", "Hi"}, {"A`", "A"}, {"``x", "x"},       {"`R7x", "x"},
      {"`2`3`r1", ""},          {"`", ""},         {"`r", ""},  {"plain", "plain"},
  };
  for (const auto& [text, visible] : cases) EXPECT_EQ(common::VisibleText(text), visible) << text;
}

TEST(Format, PadCutAndFit) {
  std::string s = "ab";
  common::PadWithBlanks(s, 5);
  EXPECT_EQ(s, "ab   ");
  common::PadWithBlanks(s, 3);
  EXPECT_EQ(s, "ab   ");
  common::PadWithBlanks(s, 100000);  // cannot pass 255 characters, and must not hang
  EXPECT_EQ(s.size(), 255u);

  struct Cut {
    std::string text;
    int16_t width;
    std::string result;
  };
  // CutToWidth counts only visible characters. It keeps codes that sit within or straight after
  // the kept text, and it never leaves less than one character of a non-empty text, even for width
  // 0 or below.
  const std::vector<Cut> cuts = {
      {"`2ABC`3DEF", 4, "`2ABC`3D"},
      {"`2AB`3", 2, "`2AB`3"},
      {"ABCDEF", 3, "ABC"},
      {"ABC", 0, "A"},
      {"ABC", -3, "A"},
      {"", 0, ""},
  };
  for (Cut c : cuts) {
    CutToWidth(c.text, c.width);
    EXPECT_EQ(c.text, c.result);
  }

  // FitToWidth cuts as above, then pads with blanks up to the visible width: "`2A" at width 3
  // needs two blanks.
  EXPECT_EQ(FitToWidth("1", 2), "1 ");
  EXPECT_EQ(FitToWidth("`%12345", 3), "`%123");
  EXPECT_EQ(FitToWidth("`2AB`%CD", 3), "`2AB`%C");
  EXPECT_EQ(FitToWidth("`2A", 3), "`2A  ");
}

TEST(Format, ReplaceText) {
  struct Case {
    std::string find, replacement, text;
    bool all;
    std::string result;
  };
  // Matching ignores case: "CAT" is found by "cat", and the row expects "Dog" in its place. An
  // empty find changes nothing, and all set to false replaces only the first match.
  const std::vector<Case> cases = {
      {",", "", "1,234,567", true, "1234567"},
      {",", "", "1,234,567", false, "1234,567"},
      {"cat", "dog", "a CAT and a cat", true, "a Dog and a dog"},
      {"x", "yes", "no match", true, "no match"},
      {"", "z", "abc", true, "abc"},
      {"b", "q", "1b", false, "1q"},
  };
  for (Case c : cases) {
    common::ReplaceText(c.find, c.replacement, c.text, c.all);
    EXPECT_EQ(c.text, c.result);
  }
  std::string endless = "aaa";
  // Each "a" grows into "aa", so a scan that revisited inserted text would never end; the text
  // must also stay within 255 characters.
  common::ReplaceText("a", "aa", endless, true);  // must end
  EXPECT_LE(endless.size(), 255u);
}

TEST(Format, CaseTrimReverseToggle) {
  EXPECT_EQ(common::UpperText("Mixed 12x!"), "MIXED 12X!");
  // Only ASCII letters change; bytes 0x82 and 0xE9 pass through untouched.
  EXPECT_EQ(common::UpperText("\x82t\xe9"), "\x82T\xe9");

  // A text of only blanks is left whole, and a tab does not count as a blank.
  const std::vector<std::pair<std::string, std::string>> leading = {
      {"   ", "   "}, {"", ""}, {"  ab ", "ab "}, {"\tx", "\tx"}};
  for (auto [text, result] : leading) {
    common::TrimLeadingBlanks(text);
    EXPECT_EQ(text, result);
  }
  // Trimming an all-blank text leaves one blank rather than an empty string; tabs stay.
  const std::vector<std::pair<std::string, std::string>> trailing = {
      {"   ", " "}, {"", ""}, {"ab  ", "ab"}, {" ", " "}, {"x\t", "x\t"}};
  for (auto [text, result] : trailing) {
    common::TrimTrailingBlanks(text);
    EXPECT_EQ(text, result);
  }
  EXPECT_EQ(common::ReverseText("abc"), "cba");
  // Of the three values shown, only 0 counts as toggled.
  EXPECT_TRUE(common::Toggled(0));
  EXPECT_FALSE(common::Toggled(1));
  EXPECT_FALSE(common::Toggled(0xFF));
}

TEST(Format, TextFromWord) {
  struct Case {
    std::string text;
    int16_t n;
    std::string result;
  };
  // Words are split on blanks. The result runs from the n-th word to the end, keeps the inner
  // spacing and cuts the trailing blanks, and a word number past the last gives an empty text.
  const std::vector<Case> cases = {
      {"`t01 Times   visited inn ", 2, "Times   visited inn"},
      {"abc", 1, "abc"},
      {"abc", 2, ""},
      {"  a  b  ", 2, "b"},
      {"", 1, ""},
      {"   ", 1, ""},
      {"one two three", 3, "three"},
  };
  for (const Case& c : cases) EXPECT_EQ(common::TextFromWord(c.text, c.n), c.result) << c.text;
}

}  // namespace
