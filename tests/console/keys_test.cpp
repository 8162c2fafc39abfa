#include "console/keys.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "console/console.h"
#include "console/print.h"
#include "platform/keyboard.h"
#include "support/console_fixture.h"

namespace {

using console::HotKeyPrompt;
using console::MenuSelection;
using platform::Char;
using platform::Extended;
using platform::Key;
namespace scan = platform::scan;

constexpr uint8_t kMarker = 251;

// Hands out scripted keys and, each time the program waits for one, notes
// what the screen shows then: the rows of the marker's column that hold the
// marker, and the text of one row.
class WatchingKeys : public platform::KeySource {
 public:
  WatchingKeys(platform::ScriptedKeys& keys, int markerColumn, int watchedRow = 1)
      : keys_(keys), markerColumn_(markerColumn), watchedRow_(watchedRow) {}
  Key WaitKey() override {
    std::vector<int> rows;
    for (int row = 1; row <= console::kRows; ++row)
      if (console::TheScreen().At(markerColumn_, row).ch == kMarker) rows.push_back(row);
    markerRows.push_back(rows.size() == 1 ? rows[0] : 0);
    rowTexts.push_back(console::TheScreen().RowText(watchedRow_));
    rowAttributes.push_back(console::TheScreen().RowAttributes(watchedRow_));
    return keys_.WaitKey();
  }
  bool KeyWaiting() override { return keys_.KeyWaiting(); }

  // The marker's row at each wait (0: not exactly one marker on show).
  std::vector<int> markerRows;
  std::vector<std::string> rowTexts;
  std::vector<std::string> rowAttributes;

 private:
  platform::ScriptedKeys& keys_;
  int markerColumn_;
  int watchedRow_;
};

class KeysTest : public testing_support::ConsoleTest {
 protected:
  bool MarkerAnywhere() {
    for (const console::Cell& cell : screen().cells)
      if (cell.ch == kMarker) return true;
    return false;
  }
};

TEST_F(KeysTest, ReadKeyGivesExtendedKeysInTwoSteps) {
  keys.Press({Char('a'), Extended(scan::kUp), Char(13), Extended(scan::kF1)});
  EXPECT_EQ(console::ReadKey(), 'a');
  EXPECT_EQ(console::ReadKey(), 0);
  EXPECT_EQ(console::ReadKey(), scan::kUp);
  EXPECT_EQ(console::ReadKey(), 13);
  EXPECT_EQ(console::ReadKey(), 0);
  // The scan code is waiting even though the keyboard is empty now.
  EXPECT_EQ(keys.Remaining(), 0u);
  EXPECT_TRUE(console::KeyPressed());
  EXPECT_EQ(console::ReadKey(), scan::kF1);
  EXPECT_FALSE(console::KeyPressed());
  keys.Type("z");
  EXPECT_TRUE(console::KeyPressed());
}

TEST_F(KeysTest, MarkerWrapsWithUpAndDown) {
  WatchingKeys watching(keys, 1);
  platform::SetKeySource(&watching);
  keys.Press({Extended(scan::kUp), Extended(scan::kDown), Extended(scan::kDown), Char(27)});
  EXPECT_EQ(HotKeyPrompt("GSWQ", 1, 5, 0), 27);
  EXPECT_EQ(watching.markerRows, (std::vector<int>{5, 8, 5, 6}));
  EXPECT_EQ(MenuSelection(), 2);
  // The marker is erased: a space where it stood, the cursor just after it.
  EXPECT_FALSE(MarkerAnywhere());
  EXPECT_EQ(screen().At(1, 6).ch, ' ');
  EXPECT_EQ(console::CursorColumn(), 2);
  EXPECT_EQ(console::CursorRow(), 6);
}

TEST_F(KeysTest, PromptResults) {
  struct Case {
    const char* name;
    std::vector<Key> presses;
    uint8_t result;
  };
  const Case cases[] = {
      {"hot key, lower case", {Char('q')}, 'Q'},
      {"hot key", {Char('W')}, 'W'},
      {"enter picks the marked entry", {Char(13)}, 'S'},
      {"space picks the marked entry", {Char(' ')}, 'S'},
      {"delete picks the marked entry", {Extended(scan::kDelete)}, 'S'},
      {"escape", {Char(27)}, 27},
      {"left", {Extended(scan::kLeft)}, 0},
      {"F1", {Extended(scan::kF1)}, 0},
      {"other keys are ignored", {Char('x'), Char('1'), Char(8), Char('g')}, 'G'},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    console::ResetConsole();
    WatchingKeys watching(keys, 3);
    platform::SetKeySource(&watching);
    for (Key k : c.presses) keys.Press(k);
    EXPECT_EQ(HotKeyPrompt("GSWQ", 3, 10, 2), c.result);
    EXPECT_EQ(keys.Remaining(), 0u);
    // Choosing by hot key leaves the marker's entry as it was.
    EXPECT_EQ(MenuSelection(), 2);
    for (int row : watching.markerRows) EXPECT_EQ(row, 11);
    EXPECT_FALSE(MarkerAnywhere());
    platform::SetKeySource(&keys);
  }
}

TEST_F(KeysTest, EmptyKeysOnlySetTheSelection) {
  console::MoveCursor(40, 20);
  const console::Screen before = screen();
  EXPECT_EQ(HotKeyPrompt("", 0, 0, 6), 0);  // reads no key: the script is empty
  EXPECT_EQ(screen(), before);
  EXPECT_EQ(MenuSelection(), 6);

  WatchingKeys watching(keys, 2);
  platform::SetKeySource(&watching);
  keys.Press(Char(13));
  EXPECT_EQ(HotKeyPrompt("GSWUDIRQ", 2, 4, 0), 'I');
  EXPECT_EQ(watching.markerRows, (std::vector<int>{9}));
}

TEST_F(KeysTest, SelectionBeyondTheMenuStartsAtTheTop) {
  MenuSelection() = 7;
  keys.Press(Char(13));
  EXPECT_EQ(HotKeyPrompt("AB", 1, 1, 0), 'A');
  EXPECT_EQ(MenuSelection(), 1);
}

TEST_F(KeysTest, MorePauseWipesItselfOut) {
  console::Print("Some text");
  const int column = console::CursorColumn();
  WatchingKeys watching(keys, 1, 1);
  platform::SetKeySource(&watching);
  keys.Type("x");
  console::MorePause();

  ASSERT_EQ(watching.rowTexts.size(), 1u);
  EXPECT_EQ(watching.rowTexts[0].substr(0, 18), "Some text  [MORE] ");
  // Two spaces in green, "[" in light cyan, MORE in light blue, "]" in light cyan.
  EXPECT_EQ(watching.rowAttributes[0].substr(18, 16), "02020b090909090b");

  EXPECT_EQ(console::CursorColumn(), column);
  EXPECT_EQ(console::CursorRow(), 1);
  EXPECT_EQ(screen().RowText(1).substr(0, 18), "Some text         ");
  EXPECT_EQ(console::TextAttribute(), 0x0b);
}

// Page Down at a MORE prompt is one key press: its scan code (that of "Q")
// must not reach the menu that follows as a key of its own.
TEST_F(KeysTest, AnExtendedKeyIsTakenWholeByTheMorePause) {
  keys.Press(platform::Extended(platform::scan::kPageDown)).Press(Char('G'));
  console::MorePause();
  EXPECT_EQ(HotKeyPrompt("GQ", 1, 1, 1), 'G');
}

TEST_F(KeysTest, YesNoTextsShowThreeCharacters) {
  EXPECT_EQ(console::YesNoText(true), "`%Yes");
  EXPECT_EQ(console::YesNoText(false), "`4No ");
  console::Print(console::YesNoText(false) + console::YesNoText(true) + "|");
  EXPECT_EQ(screen().RowText(1).substr(0, 7), "No Yes|");
  EXPECT_EQ(screen().At(1, 1).attr, 0x04);
  EXPECT_EQ(screen().At(4, 1).attr, 0x0f);
}

}  // namespace
