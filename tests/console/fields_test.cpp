#include "console/fields.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "console/console.h"
#include "platform/keyboard.h"
#include "support/console_fixture.h"
#include "support/watched_keys.h"

namespace {

using testing_support::WatchedKeys;

using console::CursorShape;
using platform::Char;
using platform::Extended;
using platform::Key;
namespace scan = platform::scan;

constexpr Key kEnter = Char(13);
constexpr Key kEsc = Char(27);
constexpr Key kBackspace = Char(8);
constexpr Key kHome = Extended(scan::kHome);
constexpr Key kEnd = Extended(scan::kEnd);
constexpr Key kPageUp = Extended(scan::kPageUp);
constexpr Key kPageDown = Extended(scan::kPageDown);
constexpr Key kLeft = Extended(scan::kLeft);
constexpr Key kRight = Extended(scan::kRight);
constexpr Key kInsert = Extended(scan::kInsert);
constexpr Key kDelete = Extended(scan::kDelete);

class FieldsTest : public testing_support::ConsoleTest {
 protected:
  // A text field at column 10, row 5, white on blue.
  std::string Text(std::string_view initial, int maxLength, std::vector<Key> script) {
    for (Key k : script) keys.Press(k);
    std::string result = "unset";
    console::InputText(result, 10, 5, maxLength, 1, 15, initial);
    EXPECT_EQ(keys.Remaining(), 0u);
    return result;
  }
  int32_t Number(int32_t initial, int maxLength, std::vector<Key> script) {
    for (Key k : script) keys.Press(k);
    int32_t result = console::InputNumber(10, 5, maxLength, 1, 15, initial);
    EXPECT_EQ(keys.Remaining(), 0u);
    return result;
  }
  std::string Cells(int column, int row, int count) {
    return screen().RowText(row).substr(column - 1, count);
  }
};

std::vector<Key> Typed(std::string_view text, std::vector<Key> after = {kEnter}) {
  std::vector<Key> keys;
  for (char c : text) keys.push_back(Char(static_cast<uint8_t>(c)));
  keys.insert(keys.end(), after.begin(), after.end());
  return keys;
}

struct TextCase {
  const char* name;
  std::string initial;
  int maxLength;
  bool insertMode;
  std::vector<Key> keys;
  std::string expected;
};

TEST_F(FieldsTest, TextEditingKeys) {
  const TextCase cases[] = {
      {"first key replaces", "Dagger", 30, true, Typed("S"), "S"},
      {"first key replaces, overwrite", "Dagger", 30, false, Typed("Sw"), "Sw"},
      {"insert after moving", "Dagger", 30, true, {kRight, Char('S'), kEnter}, "DSagger"},
      {"overwrite after moving", "Dagger", 30, false, {kRight, Char('S'), kEnter}, "DSgger"},
      {"append in overwrite", "Dag", 30, false, {kEnd, Char('s'), kEnter}, "Dags"},
      {"Enter keeps, blanks trimmed", "Dagger  ", 30, true, {kEnter}, "Dagger"},
      {"Esc after edits", "Dagger  ", 30, true, {kRight, Char('x'), kDelete, kEsc}, "Dagger"},
      {"full field, insert", "ABCDE", 5, true, {kEnd, Char('X'), kEnter}, "ABCDX"},
      {"full field, overwrite", "ABCDE", 5, false, {kEnd, Char('X'), kEnter}, "ABCDX"},
      {"insert into full field cuts", "ABCDE", 5, true, {kHome, Char('X'), kEnter}, "XABCD"},
      {"longer than field, Enter", "ABCDEFGH", 5, true, {kEnter}, "ABCDE"},
      {"longer than field, Esc", "ABCDEFGH  ", 5, true, {kEnd, Char('Z'), kEsc}, "ABCDEFGH"},
      {"backspace at end", "Dagger", 30, true, {kEnd, kBackspace, kBackspace, kEnter}, "Dagg"},
      {"backspace at start", "Dagger", 30, true, {kHome, kBackspace, kEnter}, "Dagger"},
      {"delete under cursor", "Dagger", 30, true, {kRight, kDelete, kEnter}, "Dgger"},
      {"delete after end", "Dagger", 30, true, {kEnd, kDelete, kEnter}, "Dagger"},
      {"left stops at start", "Dagger", 30, true, {kLeft, kLeft, Char('x'), kEnter}, "xDagger"},
      {"right stops at end", "Ab", 30, true, {kRight, kRight, kRight, Char('c'), kEnter}, "Abc"},
      {"end then page up", "Dagger", 30, true, {kEnd, kPageUp, Char('x'), kEnter}, "xDagger"},
      {"page down", "Dagger", 30, true, {kPageDown, Char('x'), kEnter}, "Daggerx"},
      {"first backspace clears", "Dagger", 30, true, {kBackspace, Char('H'), kEnter}, "H"},
      {"first backspace, Enter", "Dagger", 30, true, {kBackspace, kEnter}, ""},
      {"typed after first key", "Dagger", 30, true, Typed("Sword"), "Sword"},
      {"colour codes kept", "x", 30, true, Typed("`4Red"), "`4Red"},
  };
  for (const TextCase& c : cases) {
    SCOPED_TRACE(c.name);
    console::ResetConsole();
    console::InsertMode() = c.insertMode;
    EXPECT_EQ(Text(c.initial, c.maxLength, c.keys), c.expected);
    EXPECT_EQ(screen().cursorShape, CursorShape::Hidden);
  }
}

TEST_F(FieldsTest, FirstKeyWipesTheOldValueFromTheScreen) {
  keys.Press({Char('S'), kEnter});
  WatchedKeys watched(keys);
  platform::SetKeySource(&watched);
  std::string result;
  console::InputText(result, 10, 5, 30, 1, 15, "Dagger");

  ASSERT_EQ(watched.seen.size(), 2u);
  const console::Screen& before = watched.seen[0];
  EXPECT_EQ(before.RowText(5).substr(9, 7), "Dagger ");
  EXPECT_EQ(before.cursorColumn, 10);
  EXPECT_EQ(before.cursorShape, CursorShape::Underline);
  // The field covers maxLength + 1 cells in its own colours.
  std::string fieldColours;
  for (int i = 0; i < 31; ++i) fieldColours += "1f";
  EXPECT_EQ(before.RowAttributes(5).substr(18, 62), fieldColours);
  EXPECT_EQ(before.RowAttributes(5).substr(80, 2), "07");
  const console::Screen& after = watched.seen[1];
  EXPECT_EQ(after.RowText(5).substr(9, 31), "S" + std::string(30, ' '));
  EXPECT_EQ(after.cursorColumn, 11);
  EXPECT_EQ(result, "S");
}

struct NumberCase {
  const char* name;
  int32_t initial;
  int maxLength;
  std::vector<Key> keys;
  int32_t expected;
};

TEST_F(FieldsTest, NumberResults) {
  const NumberCase cases[] = {
      {"typed replaces", 25, 10, Typed("7"), 7},
      {"letters give initial", 25, 10, Typed("abc"), 25},
      {"emptied gives 0", 25, 10, {kDelete, kDelete, kEnter}, 0},
      {"first backspace empties", 25, 10, {kBackspace, kEnter}, 0},
      {"negative initial kept", -3, 10, {kEnter}, -3},
      {"minus typed gives initial", 25, 10, Typed("-3"), 25},
      {"ten nines overflow to 0", 25, 10, Typed("9999999999"), 0},
      {"largest that fits", 25, 10, Typed("2147483647"), 2147483647},
      {"one past it", 25, 10, Typed("2147483648"), 0},
      {"leading zeros", 25, 10, Typed("007"), 7},
      {"Esc after edits", 25, 10, {Char('9'), Char('9'), kEsc}, 25},
      {"end ignored", 25, 10, {kEnd, Char('7'), kEnter}, 725},
      {"page down ignored", 25, 10, {kPageDown, Char('7'), kEnter}, 725},
      {"page up ignored", 25, 10, {kRight, kRight, kPageUp, Char('7'), kEnter}, 257},
      {"home works", 25, 10, {kRight, kRight, kHome, Char('7'), kEnter}, 725},
      {"cut to the field", 123456, 3, {kEnter}, 123},
      {"cut, Esc gives all", 123456, 3, {kEsc}, 123456},
  };
  for (const NumberCase& c : cases) {
    SCOPED_TRACE(c.name);
    console::ResetConsole();
    EXPECT_EQ(Number(c.initial, c.maxLength, c.keys), c.expected);
  }
}

TEST_F(FieldsTest, EndAndPageDownDifferBetweenTextAndNumber) {
  EXPECT_EQ(Text("25", 10, {kEnd, Char('7'), kEnter}), "257");
  EXPECT_EQ(Number(25, 10, {kEnd, Char('7'), kEnter}), 725);
  EXPECT_EQ(Text("25", 10, {kPageDown, Char('7'), kEnter}), "257");
  EXPECT_EQ(Number(25, 10, {kPageDown, Char('7'), kEnter}), 725);
}

TEST_F(FieldsTest, InsertModeCarriesToTheNextField) {
  ASSERT_TRUE(console::InsertMode());
  EXPECT_EQ(Text("Dagger", 30, {kInsert, kRight, Char('x'), kEnter}), "Dxgger");
  EXPECT_FALSE(console::InsertMode());

  keys.Press({kRight, Char('7'), kEnter});
  WatchedKeys watched(keys);
  platform::SetKeySource(&watched);
  EXPECT_EQ(console::InputNumber(10, 6, 10, 1, 15, 25), 27);
  EXPECT_EQ(watched.seen.front().cursorShape, CursorShape::Block);

  keys.Press({kInsert, kEnter});
  WatchedKeys back(keys);
  platform::SetKeySource(&back);
  std::string result;
  console::InputText(result, 10, 7, 10, 1, 15, "x");
  EXPECT_EQ(back.seen[0].cursorShape, CursorShape::Block);
  EXPECT_EQ(back.seen[1].cursorShape, CursorShape::Underline);
  EXPECT_TRUE(console::InsertMode());
}

TEST_F(FieldsTest, ColourCodesShowAsTypedWhileEditingAndColouredAfterEnter) {
  keys.Press({kEnter});
  WatchedKeys watched(keys);
  platform::SetKeySource(&watched);
  std::string result;
  console::InputText(result, 10, 5, 10, 1, 15, "`4Red");

  EXPECT_EQ(watched.seen[0].RowText(5).substr(9, 11), "`4Red      ");
  EXPECT_EQ(result, "`4Red");
  // Red on the background in force before the field, then blanks to the
  // field's end and one more.
  EXPECT_EQ(Cells(10, 5, 11), "Red        ");
  EXPECT_EQ(screen().RowAttributes(5).substr(18, 6), "040404");
  EXPECT_EQ(screen().RowAttributes(5).substr(24, 16), "0404040404040404");
  EXPECT_EQ(screen().RowAttributes(5).substr(40, 2), "07");
}

TEST_F(FieldsTest, FinishedFieldShowsInFieldForegroundOnEarlierBackground) {
  console::SetBackground(3);
  EXPECT_EQ(Number(25, 5, Typed("42")), 42);
  EXPECT_EQ(Cells(10, 5, 6), "42    ");
  EXPECT_EQ(screen().At(10, 5).attr, 0x3f);
  EXPECT_EQ(screen().At(15, 5).attr, 0x3f);
  EXPECT_EQ(screen().At(16, 5).attr, 0x07);
  EXPECT_EQ(console::TextAttribute(), 0x3f);
}

TEST_F(FieldsTest, ValueLongerThanFieldIsShownCut) {
  keys.Press({kEsc});
  WatchedKeys watched(keys);
  platform::SetKeySource(&watched);
  std::string result;
  console::InputText(result, 10, 5, 5, 1, 15, "ABCDEFGH");
  EXPECT_EQ(watched.seen[0].RowText(5).substr(9, 7), "ABCDE  ");
  EXPECT_EQ(result, "ABCDEFGH");
}

TEST_F(FieldsTest, ZeroOrLessBackgroundUsesCurrentColours) {
  console::SetForeground(14);
  console::SetBackground(2);
  keys.Press({kEnter});
  WatchedKeys watched(keys);
  platform::SetKeySource(&watched);
  std::string result;
  console::InputText(result, 10, 5, 5, 0, 4, "ab");
  EXPECT_EQ(watched.seen[0].At(10, 5).attr, 0x2e);
}

TEST_F(FieldsTest, FieldStartsAtTheCursorWithoutAPlace) {
  console::MoveCursor(20, 9);
  std::string result;
  keys.Press(kEnter);
  console::InputText(result, 0, 5, 5, 1, 15, "here");
  EXPECT_EQ(Cells(20, 9, 4), "here");
  EXPECT_EQ(result, "here");
}

// A field asked for beyond the row's end, or with a nonsense width, stays
// on the screen and never scrolls it.
TEST_F(FieldsTest, OddWidthsStayOnTheScreen) {
  struct Odd {
    int column, row, maxLength;
  } odd[] = {{75, 25, 30}, {1, 25, 300}, {80, 25, 0}, {40, 25, -7}, {79, 25, 1}};
  for (const Odd& o : odd) {
    SCOPED_TRACE(o.column);
    console::ResetConsole();
    console::MoveCursor(1, 24);
    console::WriteRaw("marker");
    for (Key k : Typed(std::string(90, 'z'), {kEnd, Char('y'), kBackspace, kEnter})) keys.Press(k);
    std::string result;
    console::InputText(result, o.column, o.row, o.maxLength, 1, 15, std::string(300, 'a'));
    EXPECT_EQ(Cells(1, 24, 6), "marker");
    EXPECT_LE(result.size(), static_cast<size_t>(std::max(0, 81 - o.column)));
  }
}

}  // namespace
