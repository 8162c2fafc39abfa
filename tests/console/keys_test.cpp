#include "console/keys.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "console/console.h"
#include "console/print.h"
#include "platform/keyboard.h"
#include "support/console_fixture.h"
#include "support/watched_keys.h"

namespace {

using testing_support::WatchedKeys;

using console::HotKeyPrompt;
using console::MenuSelection;
using platform::Char;
using platform::Extended;
using platform::Key;
namespace scan = platform::scan;

constexpr uint8_t kMarker = 251;

// The marker's row on each screen seen while the prompt waited (0: not
// exactly one marker in that column).
std::vector<int> MarkerRows(const WatchedKeys& watched, int markerColumn) {
  std::vector<int> result;
  for (const console::Screen& seen : watched.seen) {
    std::vector<int> rows;
    for (int row = 1; row <= console::kRows; ++row)
      if (seen.At(markerColumn, row).ch == kMarker) rows.push_back(row);
    result.push_back(rows.size() == 1 ? rows[0] : 0);
  }
  return result;
}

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
  WatchedKeys watching(keys);
  platform::SetKeySource(&watching);
  keys.Press({Extended(scan::kUp), Extended(scan::kDown), Extended(scan::kDown), Char(27)});
  EXPECT_EQ(HotKeyPrompt("GSWQ", 1, 5, 0), 27);
  EXPECT_EQ(MarkerRows(watching, 1), (std::vector<int>{5, 8, 5, 6}));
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
      // A paste is dropped whole, however many hot keys it holds.
      {"a paste is no keys",
       {Extended(scan::kPasteStart), Char('T'), Char('r'), Char('y'), Char(' '), Char('q'),
        Extended(scan::kPasteEnd), Char('w')},
       'W'},
      // Ctrl+Z suspends (here, with no terminal taken, it does nothing).
      {"Ctrl+Z is no key", {Char(26), Char('g')}, 'G'},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    console::ResetConsole();
    WatchedKeys watching(keys);
    platform::SetKeySource(&watching);
    for (Key k : c.presses) keys.Press(k);
    EXPECT_EQ(HotKeyPrompt("GSWQ", 3, 10, 2), c.result);
    EXPECT_EQ(keys.Remaining(), 0u);
    // Choosing by hot key leaves the marker's entry as it was.
    EXPECT_EQ(MenuSelection(), 2);
    for (int row : MarkerRows(watching, 3)) EXPECT_EQ(row, 11);
    EXPECT_FALSE(MarkerAnywhere());
    // One bell for the paste, none for anything else.
    EXPECT_EQ(screen().bells, std::string(c.name) == "a paste is no keys" ? 1u : 0u);
    platform::SetKeySource(&keys);
  }
}

TEST_F(KeysTest, APasteReachesOnlyWhoAsksAndCtrlZOnlyTheScreenEditor) {
  keys.Paste("Sword\r\nQ\x0c").Press(Char(26)).Type("x");
  EXPECT_EQ(console::ReadKeyOrPaste(), 0);
  EXPECT_EQ(console::ReadKey(), scan::kPasteStart);
  EXPECT_EQ(console::LastPaste(), "Sword") << "the first line, no controls";
  EXPECT_EQ(console::ReadKey(), 'x') << "Ctrl+Z is no key";
  {
    const console::CtrlZIsAKey undo;
    keys.Press(Char(26));
    EXPECT_EQ(console::ReadKey(), 26);
  }
  keys.Paste("abc").Type("y");
  EXPECT_EQ(console::ReadKey(), 'y');
  EXPECT_EQ(screen().bells, 1u);
}

TEST_F(KeysTest, EmptyKeysOnlySetTheSelection) {
  console::MoveCursor(40, 20);
  const console::Screen before = screen();
  EXPECT_EQ(HotKeyPrompt("", 0, 0, 6), 0);  // reads no key: the script is empty
  EXPECT_EQ(screen(), before);
  EXPECT_EQ(MenuSelection(), 6);

  WatchedKeys watching(keys);
  platform::SetKeySource(&watching);
  keys.Press(Char(13));
  EXPECT_EQ(HotKeyPrompt("GSWUDIRQ", 2, 4, 0), 'I');
  EXPECT_EQ(MarkerRows(watching, 2), (std::vector<int>{9}));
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
  WatchedKeys watching(keys);
  platform::SetKeySource(&watching);
  keys.Type("x");
  console::MorePause();

  ASSERT_EQ(watching.seen.size(), 1u);
  EXPECT_EQ(watching.seen[0].RowText(1).substr(0, 18), "Some text  [MORE] ");
  // Two spaces in green, "[" in light cyan, MORE in light blue, "]" in light cyan.
  EXPECT_EQ(watching.seen[0].RowAttributes(1).substr(18, 16), "02020b090909090b");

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
