/*
 * Feeds escape sequences, without their leading ESC, to CarryOutSequence or through Print, then
 * checks the cursor place, the text attribute and the screen cells. Cursor moves that would leave
 * the 80 by 25 screen are dropped whole rather than clamped. Colour parameters combine into one
 * attribute byte. The parser's per-sequence flags must be clear once each sequence ends.
 */
#include <gtest/gtest.h>

#include <string>

#include "console/console.h"
#include "console/print.h"
#include "support/console_fixture.h"

namespace {

using console::CarryOutSequence;
using console::CursorColumn;
using console::CursorRow;
using console::TextAttribute;

class AnsiTest : public testing_support::ConsoleTest {};

TEST_F(AnsiTest, CursorMoves) {
  struct Case {
    const char* sequence;
    int fromColumn, fromRow;
    int column, row;
  };
  // A position or move that lands outside columns 1 to 80 or rows 1 to 25 leaves the cursor where
  // it was: "[3C" from column 79 stays put, while "[1C" reaches 80. A missing number counts as 1,
  // and zero is out of range.
  const Case cases[] = {
      {"[5;10H", 1, 1, 10, 5},   {"[H", 20, 10, 1, 1},  {"[;7H", 20, 10, 7, 1},
      {"[12;40f", 1, 1, 40, 12}, {"[7H", 20, 10, 1, 7}, {"[30;5H", 20, 10, 20, 10},
      {"[0;0H", 20, 10, 20, 10}, {"[3C", 79, 4, 79, 4}, {"[C", 10, 4, 11, 4},
      {"[1C", 79, 4, 80, 4},     {"[2A", 5, 1, 5, 1},   {"[2A", 5, 3, 5, 1},
      {"[A", 5, 3, 5, 2},        {"[2B", 5, 24, 5, 24}, {"[2B", 5, 23, 5, 25},
      {"[5D", 3, 6, 3, 6},       {"[2D", 3, 6, 1, 6},   {"[12B", 5, 1, 5, 13},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.sequence);
    console::MoveCursor(c.fromColumn, c.fromRow);
    CarryOutSequence(c.sequence);
    EXPECT_EQ(CursorColumn(), c.column);
    EXPECT_EQ(CursorRow(), c.row);
  }
}

TEST_F(AnsiTest, ColourSequences) {
  struct Case {
    const char* sequence;
    uint8_t before;  // attribute before, set as foreground | background << 4
    uint8_t after;
  };
  const Case cases[] = {
      {"[1;31m", 0x07, 0x0c},  // bold red is light red
      {"[31m", 0x07, 0x04},      {"[0m", 0x1e, 0x07},
      {"[44m", 0x0e, 0x1e},  // background only; foreground stays
      {"[m", 0x07, 0x08},    // no colour chosen yet: dark grey
      {"[1m", 0x07, 0x08},       {"[5;31m", 0x07, 0x84},
      {"[0;44m", 0x0e, 0x17},    {"[0;1m", 0x1e, 0x0f},
      {"[0;5m", 0x07, 0x87},     {"[0;1;5m", 0x07, 0x0f},  // bold last: bright, blink off
      {"[0;33m", 0x1e, 0x06},  // a reset with only a foreground drops the background
      {"[0;33;42m", 0x1e, 0x26}, {"[37;40m", 0x1e, 0x07},
      {"[317m", 0x07, 0x04},    // the third digit starts a new number
      {"[99;12m", 0x05, 0x08},  // nothing it knows: as a bare sequence
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.sequence);
    // Each row starts from a reset console, so no attribute or flag from an earlier row can leak
    // in.
    console::ResetConsole();
    console::SetForeground(c.before & 0x0f);
    console::SetBackground(c.before >> 4);
    CarryOutSequence(c.sequence);
    EXPECT_EQ(TextAttribute(), c.after);
    const console::AnsiState& state = console::TheAnsiState();
    // These flags hold state only while one sequence is parsed; every row expects them clear
    // afterwards.
    EXPECT_FALSE(state.resetSeen || state.attributeSet || state.foregroundSet ||
                 state.backgroundSet);
  }
}

TEST_F(AnsiTest, BareSequenceBrightensTheLastForegroundChosen) {
  console::Print("\x1b[32m");
  EXPECT_EQ(TextAttribute(), 0x02);
  // A colour set outside a sequence does not count: the bare "[m" brightens the 2 chosen by "[32m"
  // into 0x0a, not the 5.
  console::SetForeground(5);
  console::Print("\x1b[m");
  EXPECT_EQ(TextAttribute(), 0x0a);
}

TEST_F(AnsiTest, ClearScreenAndClearToEndOfLine) {
  // "`\" breaks the line, so "ghijkl" lands on row 2.
  console::Print("abcdef`\\ghijkl");
  console::MoveCursor(3, 1);
  // Upper- and lower-case K both blank from the cursor to the row's end and leave the cursor in
  // place.
  CarryOutSequence("[K");
  EXPECT_EQ(screen().RowText(1).substr(0, 4), "ab  ");
  EXPECT_EQ(CursorColumn(), 3);
  console::MoveCursor(3, 2);
  CarryOutSequence("[k");
  EXPECT_EQ(screen().RowText(2).substr(0, 4), "gh  ");

  console::Print("\x1b[2J");
  EXPECT_EQ(screen().RowText(1), std::string(80, ' '));
  EXPECT_EQ(screen().RowText(2), std::string(80, ' '));
  EXPECT_EQ(CursorColumn(), 1);
  EXPECT_EQ(CursorRow(), 1);
}

TEST_F(AnsiTest, SaveAndRestoreCursor) {
  // Nothing saved yet: the stored 0,0 is off the screen and the cursor stays.
  console::MoveCursor(4, 4);
  CarryOutSequence("[u");
  EXPECT_EQ(CursorColumn(), 4);
  EXPECT_EQ(CursorRow(), 4);

  console::MoveCursor(12, 7);
  // The moves and the written XY between save and restore do not disturb the saved place.
  console::Print("\x1b[s\x1b[20;3HXY\x1b[2A\x1b[u");
  EXPECT_EQ(CursorColumn(), 12);
  EXPECT_EQ(CursorRow(), 7);
  // The saved place survives later texts.
  console::MoveCursor(1, 1);
  console::Print("\x1b[u");
  EXPECT_EQ(CursorColumn(), 12);
  EXPECT_EQ(CursorRow(), 7);
}

TEST_F(AnsiTest, OddSequencesAreHarmless) {
  const console::Screen before = screen();
  // Empty, unfinished, unknown and out-of-range sequences; none of them may change any cell.
  for (const char* sequence : {"", "[", "x", "[12", "[;", "m", "H", "[99;99;99;99C"}) {
    SCOPED_TRACE(sequence);
    CarryOutSequence(sequence);
  }
  EXPECT_EQ(screen().cells, before.cells);
}

}  // namespace
