#include "console/windows.h"

#include <gtest/gtest.h>

#include <string>

#include "console/console.h"
#include "platform/memory.h"
#include "platform/stop.h"
#include "support/console_fixture.h"

namespace {

using console::Screen;

class WindowsTest : public testing_support::ConsoleTest {
 protected:
  void SetUp() override {
    ConsoleTest::SetUp();
    console::InitWindows();
  }
  // Every cell different from its neighbours in character and colour, so a
  // cell put back in the wrong place or colour shows.
  void FillWithPattern() {
    for (int row = 1; row <= console::kRows; ++row)
      for (int column = 1; column <= console::kColumns; ++column)
        screen().At(column, row) = console::Cell{static_cast<uint8_t>('!' + (column + row) % 90),
                                                 static_cast<uint8_t>((column * 7 + row) & 0xff)};
  }
  std::string Cells(int column, int row, int count) {
    return screen().RowText(row).substr(column - 1, count);
  }
};

TEST_F(WindowsTest, NestedOverlappingWindowsRestoreExactly) {
  FillWithPattern();
  const Screen before = screen();
  console::OpenWindow(10, 5, 8, 30, 15, 1, "First", false);
  const Screen withFirst = screen();
  console::OpenWindow(25, 9, 10, 40, 14, 4, "Second", false);
  EXPECT_EQ(console::OpenWindowCount(), 2);
  EXPECT_NE(screen(), withFirst);

  console::CloseWindow();
  // The cursor and colours are left as they are; the cells come back.
  EXPECT_EQ(screen().cells, withFirst.cells);
  console::CloseWindow();
  EXPECT_EQ(screen().cells, before.cells);
  EXPECT_EQ(console::OpenWindowCount(), 0);
}

TEST_F(WindowsTest, CloseWithNoWindowOpenChangesNothing) {
  FillWithPattern();
  const Screen before = screen();
  console::CloseWindow();
  EXPECT_EQ(screen(), before);
}

TEST_F(WindowsTest, BorderInsideAndShadow) {
  FillWithPattern();
  const Screen before = screen();
  console::OpenWindow(7, 5, 3, 71, 15, 1, "", false);

  const std::string line(73, '\xc4');
  EXPECT_EQ(Cells(5, 4, 75), "\xda" + line + "\xbf");
  for (int row = 5; row <= 7; ++row) {
    SCOPED_TRACE(row);
    EXPECT_EQ(Cells(5, row, 75), "\xb3" + std::string(73, ' ') + "\xb3");
    EXPECT_EQ(screen().At(6, row).attr, 0x1f);
  }
  EXPECT_EQ(Cells(5, 8, 75), "\xc0" + line + "\xd9");
  EXPECT_EQ(screen().At(79, 8).attr, 0x1f);

  // Shadow: column 80 from row 5 to row 9, and row 9 from column 6 to 79;
  // the characters stay, the colours keep only their three low bits.
  for (int row = 5; row <= 9; ++row) {
    SCOPED_TRACE(row);
    EXPECT_EQ(screen().At(80, row).ch, before.At(80, row).ch);
    EXPECT_EQ(screen().At(80, row).attr, before.At(80, row).attr & 7);
  }
  for (int column = 6; column <= 79; ++column) {
    EXPECT_EQ(screen().At(column, 9).ch, before.At(column, 9).ch);
    EXPECT_EQ(screen().At(column, 9).attr, before.At(column, 9).attr & 7);
  }
  // Nothing else outside the box moves.
  EXPECT_EQ(screen().At(80, 4), before.At(80, 4));
  EXPECT_EQ(screen().At(5, 9), before.At(5, 9));
  EXPECT_EQ(screen().At(4, 6), before.At(4, 6));
  EXPECT_EQ(screen().RowText(10), before.RowText(10));
  EXPECT_EQ(screen().RowText(3), before.RowText(3));
}

TEST_F(WindowsTest, NoShadowLeavesTheCellsAround) {
  FillWithPattern();
  const Screen before = screen();
  console::OpenWindow(10, 5, 4, 20, 15, 1, "", true);
  EXPECT_EQ(screen().At(32, 6), before.At(32, 6));
  EXPECT_EQ(screen().RowAttributes(10), before.RowAttributes(10));
}

TEST_F(WindowsTest, TitleIsCentredAndCutToThirtyCharacters) {
  const std::string title = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmn";  // 40
  console::OpenWindow(10, 5, 4, 50, 14, 1, title, false);
  // Starts at column - 1 + (width - 30) div 2 = 19: a space, 30 characters, a space.
  EXPECT_EQ(Cells(18, 4, 34), "\xc4 " + title.substr(0, 30) + " \xc4");
  EXPECT_EQ(screen().At(20, 4).attr, 0x1e);

  console::CloseWindow();
  console::OpenWindow(10, 5, 4, 20, 14, 1, "Hot spot", false);
  EXPECT_EQ(Cells(15, 4, 10), " Hot spot ");  // 9 + (20 - 8) div 2 = 15
  EXPECT_EQ(console::CursorColumn(), 25);
  EXPECT_EQ(console::CursorRow(), 4);
}

TEST_F(WindowsTest, BlackBackgroundAnimatesInLightGreyAndEndsBlack) {
  struct Seen {
    int sleeps = 0;
    uint8_t centreAttr = 0;
  } seen;
  clock.onAdvanceContext = &seen;
  clock.onAdvance = [](platform::FakeClock&, void* context) {
    auto* s = static_cast<Seen*>(context);
    if (s->sleeps++ == 0) s->centreAttr = console::TheScreen().At(15, 7).attr;
  };
  console::OpenWindow(10, 5, 4, 10, 14, 0, "", true);
  clock.onAdvance = nullptr;

  EXPECT_EQ(seen.centreAttr, 0x7e);  // yellow on light grey while it grows
  for (int column = 9; column <= 20; ++column) EXPECT_EQ(screen().At(column, 6).attr, 0x0e);
  EXPECT_EQ(console::TextAttribute(), 0x0e);
}

TEST_F(WindowsTest, NarrowWindowsPauseWhileOpening) {
  console::OpenWindow(10, 5, 4, 10, 15, 1, "", false);
  EXPECT_EQ(clock.SleptMs(), 5 * 20);  // five steps from the middle to the box
  const int64_t slept = clock.SleptMs();
  console::OpenWindow(10, 5, 4, 20, 15, 1, "", false);
  EXPECT_EQ(clock.SleptMs(), slept);
  // A box far taller than the screen still pauses at each of its 500 steps,
  // also while what it shows no longer changes.
  console::OpenWindow(10, 5, 1000, 10, 15, 1, "", false);
  EXPECT_EQ(clock.SleptMs(), slept + 500 * 20);
}

TEST_F(WindowsTest, OutOfMemoryStopsWithExitCodeOne) {
  FillWithPattern();
  // 10 + 2 x (4 + 3) x (20 + 5) bytes are needed.
  platform::SetFreeMemoryLimit(10 + 2 * 7 * 25 - 1);
  try {
    console::OpenWindow(10, 5, 4, 20, 15, 1, "", false);
    FAIL() << "the window opened";
  } catch (const platform::ProgramStop& stop) {
    EXPECT_EQ(stop.exitCode, 1);
    ASSERT_EQ(stop.shellLines.size(), 1u);
    EXPECT_EQ(stop.shellLines[0], "Program out of memory");
  }
  EXPECT_EQ(console::OpenWindowCount(), 0);
  const int row = console::CursorRow() - 1;
  EXPECT_EQ(Cells(1, row, 21), "Program out of memory");
  EXPECT_EQ(console::CursorColumn(), 1);

  platform::SetFreeMemoryLimit(10 + 2 * 7 * 25);
  console::OpenWindow(10, 5, 4, 20, 15, 1, "", false);
  EXPECT_EQ(console::OpenWindowCount(), 1);
}

// Boxes that do not fit the screen are drawn as far as they are on it, and
// closing them puts back exactly what was there.
TEST_F(WindowsTest, BoxesOffTheScreenAreClipped) {
  struct Box {
    int column, row, height, width;
  } boxes[] = {{1, 1, 30, 100},
               {70, 20, 10, 30},
               {-5, -5, 8, 8},
               {300, 300, 5, 5},
               {40, 10, 0, 0},
               {40, 10, -3, -9},
               {-100000, 5, 200000, 200000}};
  for (const Box& b : boxes) {
    SCOPED_TRACE(b.column);
    FillWithPattern();
    const Screen before = screen();
    console::OpenWindow(b.column, b.row, b.height, b.width, 15, 1, "A title", false);
    console::CloseWindow();
    EXPECT_EQ(screen().cells, before.cells);
    EXPECT_EQ(console::OpenWindowCount(), 0);
  }
}

}  // namespace
