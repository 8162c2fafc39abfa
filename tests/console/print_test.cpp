/*
 * Tests console's Print, PrintLine and PutAnsiChar against the fixture's screen. They cover
 * backquote colour and control codes, tabs, control characters, ANSI escape sequences and the
 * 255-character limit per Print. Each table case first calls ResetConsole, so it starts at row 1,
 * column 1 with attribute 0x07. Print drops any escape sequence left pending by an earlier call.
 * PutAnsiChar instead carries a sequence from one call to the next.
 */
#include "console/print.h"

#include <gtest/gtest.h>

#include <string>

#include "console/console.h"
#include "support/console_fixture.h"

namespace {

using console::Print;
using console::PrintLine;
using console::PutAnsiChar;

class PrintTest : public testing_support::ConsoleTest {
 protected:
  // The first n characters of a row.
  std::string Row(int row, int n = 20) { return screen().RowText(row).substr(0, n); }
  uint8_t AttrAt(int column, int row) { return screen().At(column, row).attr; }
};

struct TextCase {
  const char* name;
  std::string text;
  std::string row1;  // first 12 characters of row 1
  int column;        // cursor column afterwards (row 1)
};

TEST_F(PrintTest, ShowsTextAndDropsCodes) {
  // The tab cases show the cursor moving to the next column that is a multiple of 8: column 1 goes
  // to 8, column 7 to 8, and column 8 to 16. In the last case, X ends the escape sequence and is
  // never printed, so the cursor stays at column 1.
  const TextCase cases[] = {
      {"plain", "Hello", "Hello       ", 6},
      {"trailing backquote dropped", "ab`", "ab          ", 3},
      {"unknown code x joins text", "a`xb", "ab          ", 3},
      {"upper-case R is no code", "a`Rb", "ab          ", 3},
      {"backquote r at the end", "A`r", "A           ", 2},
      {"r9 swallows the 9 only", "`r9X", "X           ", 2},
      {"escape then x shows ESC glyph", "a\x1bxb",
       "a\x1b"
       "b         ",
       4},
      {"tab from column 1 lands on 8", "\tX", "       X    ", 9},
      {"tab from column 7 writes one space", "abcdef\tX", "abcdef X    ", 9},
      {"tab from column 8 goes to 16", "abcdefg\tX", "abcdefg        X", 17},
      {"carriage return abandons a sequence", "ab\x1b[5\rX", "abX         ", 4},
      {"colour codes inside an escape still act", "\x1b[`2X", "            ", 1},
  };
  for (const TextCase& c : cases) {
    SCOPED_TRACE(c.name);
    console::ResetConsole();
    Print(c.text);
    EXPECT_EQ(Row(1, static_cast<int>(c.row1.size())), c.row1);
    EXPECT_EQ(console::CursorColumn(), c.column);
    EXPECT_EQ(console::CursorRow(), 1);
  }
}

TEST_F(PrintTest, ColourCodesSetTheAttribute) {
  struct Case {
    std::string text;
    uint8_t attr;
  };
  // Codes that have no effect, such as "`x" and "`r9", leave the reset attribute 0x07 in place.
  const Case cases[] = {
      {"`1X", 0x01},    {"`9X", 0x09},     {"`0X", 0x0a},  {"`!X", 0x0b},    {"`@X", 0x0c},
      {"`#X", 0x0d},    {"`$X", 0x0e},     {"`%X", 0x0f},  {"`*X", 0x00},    {"`bX", 0x84},
      {"`b`2X", 0x02},  {"`4`r1X", 0x14},  {"`r8X", 0x07}, {"`r7`*X", 0x70}, {"`r9X", 0x07},
      {"`r1`bX", 0x94}, {"`r3`r0X", 0x07}, {"`xX", 0x07},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    console::ResetConsole();
    Print(c.text);
    EXPECT_EQ(screen().At(1, 1).ch, 'X');
    EXPECT_EQ(AttrAt(1, 1), c.attr);
  }
}

// The three variants must all clear the junk written at row 12 and leave the title at row 3,
// column 1.
TEST_F(PrintTest, ClearCodeLeavesTitleOnRowThree) {
  for (const char* code : {"`c", "`C", "`r0`c"}) {
    SCOPED_TRACE(code);
    console::ResetConsole();
    console::MoveCursor(30, 12);
    Print("junk");
    Print(std::string(code) + "Title");
    EXPECT_EQ(Row(3, 6), "Title ");
    EXPECT_EQ(Row(12, 80), std::string(80, ' '));
    EXPECT_EQ(console::CursorColumn(), 6);
    EXPECT_EQ(console::CursorRow(), 3);
  }
}

// The backquote-backslash code starts a new line. PrintLine then continues on row 2 after "cd" and
// moves the cursor to row 3, column 1. The form feed clears the screen and homes the cursor before
// Y is written.
TEST_F(PrintTest, NewLineCodeFormFeedAndPrintLine) {
  Print("ab`\\cd");
  EXPECT_EQ(Row(1, 3), "ab ");
  EXPECT_EQ(Row(2, 3), "cd ");

  PrintLine("ef");
  EXPECT_EQ(Row(2, 5), "cdef ");
  EXPECT_EQ(console::CursorColumn(), 1);
  EXPECT_EQ(console::CursorRow(), 3);

  Print("x\x0cY");
  EXPECT_EQ(Row(1, 3), "Y  ");
  EXPECT_EQ(Row(2, 3), "   ");
}

// 255 = 3 × 80 + 15, so the last character lands at column 15 of row 4 and the cursor rests at
// column 16.
TEST_F(PrintTest, OnlyTheFirst255CharactersAreShown) {
  Print(std::string(300, 'a'));
  // 255 = three full rows of 80 and 15 on the fourth.
  EXPECT_EQ(Row(3, 80), std::string(80, 'a'));
  EXPECT_EQ(Row(4, 16), std::string(15, 'a') + " ");
  EXPECT_EQ(console::CursorColumn(), 16);
  EXPECT_EQ(console::CursorRow(), 4);
}

TEST_F(PrintTest, EscapeSequencesAreCarriedOut) {
  // The H sequence takes row first and column second, so X goes to column 10 of row 5. The text
  // after it is bold red, which the test expects as 0x0c.
  Print("\x1b[5;10HX\x1b[1;31mY");
  EXPECT_EQ(screen().At(10, 5).ch, 'X');
  EXPECT_EQ(screen().At(11, 5).ch, 'Y');
  EXPECT_EQ(AttrAt(11, 5), 0x0c);
}

TEST_F(PrintTest, EachPrintStartsWithoutAPendingSequence) {
  // The unfinished sequence is still pending after this call returns. The next Print drops it, so
  // "1m" is shown as plain text.
  Print("\x1b[3");
  EXPECT_TRUE(console::TheAnsiState().inEscape);
  Print("1mX");
  EXPECT_EQ(Row(1, 4), "1mX ");
  EXPECT_EQ(AttrAt(1, 1), 0x07);
}

TEST_F(PrintTest, PutAnsiCharCarriesASequenceAcrossCalls) {
  // PutAnsiChar does not act on backquote codes: "`2" appears literally, and Y keeps the red from
  // 31m.
  for (char c : std::string("\x1b[31mX`2Y")) PutAnsiChar(static_cast<uint8_t>(c));
  EXPECT_EQ(Row(1, 5), "X`2Y ");
  EXPECT_EQ(AttrAt(1, 1), 0x04);
  EXPECT_EQ(AttrAt(4, 1), 0x04);

  // Bold set by one sequence stays for the next one.
  for (char c : std::string("\x1b[1m\x1b[32mZ")) PutAnsiChar(static_cast<uint8_t>(c));
  EXPECT_EQ(AttrAt(5, 1), 0x0a);
}

TEST_F(PrintTest, OverlongSequenceLosesItsFinalLetterButEnds) {
  // The 300 digits overflow the sequence. The closing 'm' ends it without applying a colour, so X
  // is drawn with 0x07.
  PutAnsiChar(27);
  PutAnsiChar('[');
  for (int i = 0; i < 300; ++i) PutAnsiChar('4');
  PutAnsiChar('m');
  EXPECT_FALSE(console::TheAnsiState().inEscape);
  EXPECT_TRUE(console::TheAnsiState().sequence.empty());
  PutAnsiChar('X');
  EXPECT_EQ(screen().At(1, 1).ch, 'X');
  EXPECT_EQ(AttrAt(1, 1), 0x07);
}

TEST_F(PrintTest, ResetAnsiStateKeepsColourAndSavedPosition) {
  Print("\x1b[34m");
  console::MoveCursor(7, 9);
  Print("\x1b[s\x1b[1");
  // Clears only the pending sequence. The colour from 34m and the position saved by ESC[s at
  // column 7, row 9 both survive.
  console::ResetAnsiState();
  const console::AnsiState& state = console::TheAnsiState();
  EXPECT_FALSE(state.inEscape);
  EXPECT_TRUE(state.sequence.empty());
  EXPECT_EQ(state.foregroundIndex, 4);
  EXPECT_EQ(state.savedColumn, 7);
  EXPECT_EQ(state.savedRow, 9);
}

}  // namespace
