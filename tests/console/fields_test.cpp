/*
 * Drives the console's text and number entry fields with scripted key presses. It checks the
 * answer each field returns, whether the answer counts as edited or refused, and what the screen
 * showed. Keys are queued on the fixture's key source before the field opens, and the helpers
 * assert that the field read every one. WatchedKeys wraps that source to record a screen each time
 * a key is taken, so tests can inspect the field between keys. Insert mode is a shared setting
 * that one field leaves to the next, and number fields read their text within the limits of a
 * chosen integer type in one of three forms.
 */
#include "console/fields.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "common/format.h"
#include "console/console.h"
#include "platform/keyboard.h"
#include "support/console_fixture.h"
#include "support/watched_keys.h"

namespace {

using testing_support::WatchedKeys;

using console::CursorShape;
using console::LimitsOf;
using console::NumberForm;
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

// Builds on ConsoleTest, whose scripted key source keys and recorded screen() every test here
// uses.
class FieldsTest : public testing_support::ConsoleTest {
 protected:
  // A text field at column 10, row 5, white on blue.
  console::TextAnswer Text(std::string_view initial, int maxLength, std::vector<Key> script) {
    // The whole script is queued before InputText starts, because the field reads its keys itself
    // and the test gets no control back until it returns.
    for (Key k : script) keys.Press(k);
    // The first argument gives column, row and width; every helper field sits at column 10, row 5.
    console::TextAnswer answer = console::InputText({10, 5, maxLength}, initial);
    // A leftover key means the field finished before the script did.
    EXPECT_EQ(keys.Remaining(), 0u);
    return answer;
  }
  console::NumberAnswer<int32_t> Number(int32_t initial, int maxLength, std::vector<Key> script,
                                        console::NumberLimits limits = LimitsOf<int32_t>(),
                                        NumberForm form = NumberForm::Digits) {
    // Number defaults to the full int32 range in Digits form, which is what most rows use.
    for (Key k : script) keys.Press(k);
    const console::NumberAnswer<int32_t> answer =
        console::InputNumberWithin({10, 5, maxLength}, initial, limits, form);
    EXPECT_EQ(keys.Remaining(), 0u);
    return answer;
  }
  std::string Cells(int column, int row, int count) {
    // Columns on screen start at 1 and offsets in RowText at 0, hence column - 1.
    return screen().RowText(row).substr(column - 1, count);
  }
};

// A paste as the terminal gives it, then the keys after.
std::vector<Key> Pasted(std::string_view text, std::vector<Key> before = {},
                        std::vector<Key> after = {kEnter}) {
  // Paste start and end markers bracket the pasted characters as a terminal's bracketed paste
  // sends them; Enter follows by default so the field ends.
  std::vector<Key> keys = before;
  keys.push_back(Extended(scan::kPasteStart));
  for (char c : text) keys.push_back(Char(static_cast<uint8_t>(c)));
  keys.push_back(Extended(scan::kPasteEnd));
  keys.insert(keys.end(), after.begin(), after.end());
  return keys;
}

std::vector<Key> Typed(std::string_view text, std::vector<Key> after = {kEnter}) {
  std::vector<Key> keys;
  // Each byte is pressed as its own key, cast through uint8_t so bytes above 127 do not turn
  // negative.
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
  bool edited;
};

// What each key does to a text field, and whether the field counts as
// edited: only a key that typed or removed a character does, and Esc takes
// the edit back. A field left alone answers its whole initial value, never
// the part it had room to show.
TEST_F(FieldsTest, TextEditingKeys) {
  // In either mode, the first key that types or clears replaces the whole value. After a move,
  // insert mode shifts the rest right and overwrite replaces the character under the cursor. An
  // edit that ends on the starting text, or any edit followed by Esc, does not count as edited.
  const TextCase cases[] = {
      {"first key replaces", "Dagger", 30, true, Typed("S"), "S", true},
      {"first key replaces, overwrite", "Dagger", 30, false, Typed("Sw"), "Sw", true},
      {"insert after moving", "Dagger", 30, true, {kRight, Char('S'), kEnter}, "DSagger", true},
      {"overwrite after moving", "Dagger", 30, false, {kRight, Char('S'), kEnter}, "DSgger", true},
      {"overwrite with the same",
       "Dagger",
       30,
       false,
       {kRight, Char('a'), kEnter},
       "Dagger",
       false},
      {"changed and changed back",
       "Dagger",
       30,
       true,
       {kRight, Char('x'), kBackspace, kEnter},
       "Dagger",
       false},
      {"append in overwrite", "Dag", 30, false, {kEnd, Char('s'), kEnter}, "Dags", true},
      {"Enter keeps, blanks trimmed", "Dagger  ", 30, true, {kEnter}, "Dagger", false},
      {"moving only", "Dagger", 30, true, {kRight, kEnd, kHome, kInsert, kEnter}, "Dagger", false},
      {"Esc after edits",
       "Dagger  ",
       30,
       true,
       {kRight, Char('x'), kDelete, kEsc},
       "Dagger",
       false},
      {"full field, insert", "ABCDE", 5, true, {kEnd, Char('X'), kEnter}, "ABCDX", true},
      {"full field, overwrite", "ABCDE", 5, false, {kEnd, Char('X'), kEnter}, "ABCDX", true},
      {"insert into full field cuts", "ABCDE", 5, true, {kHome, Char('X'), kEnter}, "XABCD", true},
      {"longer than field, Enter", "ABCDEFGH  ", 5, true, {kEnter}, "ABCDEFGH", false},
      {"longer than field, Esc", "ABCDEFGH  ", 5, true, {kEnd, Char('Z'), kEsc}, "ABCDEFGH", false},
      {"longer than field, typed as shown", "ABCDEFGH", 5, true, Typed("ABCDE"), "ABCDE", true},
      {"40th character a blank",
       std::string(39, 'p') + " /x",
       40,
       true,
       {kEnter},
       std::string(39, 'p') + " /x",
       false},
      // A value longer than its field is edited whole, never cut to what
      // the field shows; it grows no longer than it was.
      {"longer, delete near its end",
       "ABCDEFGH",
       5,
       true,
       {kEnd, kLeft, kLeft, kDelete, kEnter},
       "ABCDEFH",
       true},
      {"longer, typed at its end",
       "ABCDEFGH",
       5,
       true,
       {kEnd, Char('Z'), kEnter},
       "ABCDEFGZ",
       true},
      {"longer, moved past the field",
       "ABCDEFGH",
       5,
       true,
       {kRight, kDelete, kEnter},
       "ACDEFGH",
       true},
      {"longer, overwrite past the field",
       "ABCDEFGH",
       5,
       false,
       {kEnd, kLeft, Char('z'), kEnter},
       "ABCDEFGz",
       true},
      {"longer, edited back to itself",
       "ABCDEFGH",
       5,
       true,
       {kEnd, kBackspace, Char('H'), kEnter},
       "ABCDEFGH",
       false},
      {"backspace at end",
       "Dagger",
       30,
       true,
       {kEnd, kBackspace, kBackspace, kEnter},
       "Dagg",
       true},
      {"backspace at start", "Dagger", 30, true, {kHome, kBackspace, kEnter}, "Dagger", false},
      {"delete under cursor", "Dagger", 30, true, {kRight, kDelete, kEnter}, "Dgger", true},
      {"delete after end", "Dagger", 30, true, {kEnd, kDelete, kEnter}, "Dagger", false},
      {"left stops at start",
       "Dagger",
       30,
       true,
       {kLeft, kLeft, Char('x'), kEnter},
       "xDagger",
       true},
      {"right stops at end",
       "Ab",
       30,
       true,
       {kRight, kRight, kRight, Char('c'), kEnter},
       "Abc",
       true},
      {"end then page up", "Dagger", 30, true, {kEnd, kPageUp, Char('x'), kEnter}, "xDagger", true},
      {"page down", "Dagger", 30, true, {kPageDown, Char('x'), kEnter}, "Daggerx", true},
      {"first backspace clears", "Dagger", 30, true, {kBackspace, Char('H'), kEnter}, "H", true},
      {"first backspace, Enter", "Dagger", 30, true, {kBackspace, kEnter}, "", true},
      {"first backspace on nothing", "", 30, true, {kBackspace, kEnter}, "", false},
      {"typed after first key", "Dagger", 30, true, Typed("Sword"), "Sword", true},
      {"colour codes kept", "x", 30, true, Typed("`4Red"), "`4Red", true},
      // The screen carries out 7, 8, 10 and 13 instead of showing them: a
      // pasted line feed or Ctrl+G is not taken (and is no first key); the
      // other control glyphs are characters like any other.
      {"line feed not taken",
       "Dagger",
       30,
       true,
       {kEnd, Char(10), Char('x'), kEnter},
       "Daggerx",
       true},
      {"bell is no first key", "Dagger", 30, true, {Char(7), Char('S'), kEnter}, "S", true},
      {"Ctrl+J alone", "Dagger", 30, true, {Char(10), kEnter}, "Dagger", false},
      // Nor what Print carries out besides (Ctrl+L clears the screen, Tab
      // shifts the rest), nor Ctrl+Z, which suspends.
      {"Ctrl+L and Tab not taken",
       "Dagger",
       30,
       true,
       {kEnd, Char(12), Char(9), Char('x'), kEnter},
       "Daggerx",
       true},
      {"Ctrl+Z not taken",
       "Dagger",
       30,
       true,
       {kEnd, Char(26), Char('x'), kEnter},
       "Daggerx",
       true},
      {"glyphs taken", "x", 30, true,
       Typed("\x01"
             "a\x03"
             "b\x19!"),
       "\x01"
       "a\x03"
       "b\x19!",
       true},
      // A paste is typed in: its first line, without controls.
      {"a paste replaces as typing does", "Dagger", 30, true, Pasted("Sword\r\nQ"), "Sword", true},
      {"a paste after moving inserts", "Dagger", 30, true, Pasted(" of Doom", {kEnd}),
       "Dagger of Doom", true},
      {"a paste's controls dropped", "", 30, true,
       Pasted("a\tb\x0c"
              "c\x1b[2Jd"),
       "abc[2Jd", true},
      {"a paste, then Esc", "Dagger", 30, true, Pasted("Sword", {}, {kEsc}), "Dagger", false},
  };
  for (const TextCase& c : cases) {
    SCOPED_TRACE(c.name);
    console::ResetConsole();
    // InsertMode() gives the shared setting itself, so assigning to it chooses the mode the field
    // starts in.
    console::InsertMode() = c.insertMode;
    const console::TextAnswer answer = Text(c.initial, c.maxLength, c.keys);
    EXPECT_EQ(answer.text, c.expected);
    EXPECT_EQ(answer.edited, c.edited);
    // After every row the field has hidden the cursor, and no text key rang a bell.
    EXPECT_EQ(screen().cursorShape, CursorShape::Hidden);
    EXPECT_EQ(screen().bells, 0u);
    EXPECT_EQ(screen().cursorRow, 5) << "nothing moved the field off its row";
  }
}

TEST_F(FieldsTest, FirstKeyWipesTheOldValueFromTheScreen) {
  // Two keys, so the watcher records two screens: one before 'S' is read and one before Enter.
  keys.Press({Char('S'), kEnter});
  WatchedKeys watched(keys);
  // Routing reads through the watcher lets it copy the screen at each key read for the checks
  // below.
  platform::SetKeySource(&watched);
  const std::string result = console::InputText({10, 5, 30}, "Dagger").text;

  ASSERT_EQ(watched.seen.size(), 2u);
  const console::Screen& before = watched.seen[0];
  // Before any key, the old value shows from column 10 with an underline cursor on its first
  // character, as insert mode is on.
  EXPECT_EQ(before.RowText(5).substr(9, 7), "Dagger ");
  EXPECT_EQ(before.cursorColumn, 10);
  EXPECT_EQ(before.cursorShape, CursorShape::Underline);
  // The field covers maxLength + 1 cells in its own colours.
  std::string fieldColours;
  for (int i = 0; i < 31; ++i) fieldColours += "1f";
  // RowAttributes gives two hex digits per cell, so cell c starts at offset 2*(c-1). Columns 10 to
  // 40 are offsets 18 to 79, all 0x1f, and column 41 at offset 80 is back to 0x07.
  EXPECT_EQ(before.RowAttributes(5).substr(18, 62), fieldColours);
  EXPECT_EQ(before.RowAttributes(5).substr(80, 2), "07");
  const console::Screen& after = watched.seen[1];
  // After 'S' the rest of "Dagger" is blanked across the field's 31 cells, and the cursor sits
  // just after the S.
  EXPECT_EQ(after.RowText(5).substr(9, 31), "S" + std::string(30, ' '));
  EXPECT_EQ(after.cursorColumn, 11);
  EXPECT_EQ(result, "S");
}

// Limits and form default to full int32 Digits, so most rows leave them out.
struct NumberCase {
  const char* name;
  int32_t initial;
  int maxLength;
  std::vector<Key> keys;
  int32_t expected;
  bool edited;
  bool refused;
  console::NumberLimits limits = LimitsOf<int32_t>();
  NumberForm form = NumberForm::Digits;
};

// Every number field of every editor reads its answer here. A field left
// alone keeps its value whatever it showed; a number typed is stored when
// the type behind the field holds it, and refused with one bell otherwise.
TEST_F(FieldsTest, NumberResults) {
  // LimitsOf gives the range of the named integer type, while the answer still travels as int32_t.
  const auto i8 = LimitsOf<int8_t>();
  const auto u8 = LimitsOf<uint8_t>();
  const auto i16 = LimitsOf<int16_t>();
  const auto i32 = LimitsOf<int32_t>();
  // In Text form a hex pattern must fit the type: "$FF" is refused for int8 and "$FFFF" for int16,
  // while "$FFFFFFFF" is -1 for int32.
  const NumberForm text = NumberForm::Text;
  // GroupedText shows the value with commas, so 12345 in a 5-wide field shows "12,34", and that
  // text typed back reads 1234.
  const NumberForm grouped = NumberForm::GroupedText;
  // Digits rows: leading zeros read away, and a value past the limits is refused while the old one
  // is kept. End and PageDown do not move the cursor, but they count as the first key, so a 7
  // typed after them goes in before 25 and gives 725 rather than 7.
  const NumberCase cases[] = {
      // Digits only.
      {"typed replaces", 25, 10, Typed("7"), 7, true, false},
      {"letters refused", 25, 10, Typed("abc"), 25, true, true},
      {"emptied gives 0", 25, 10, {kDelete, kDelete, kEnter}, 0, true, false},
      {"first backspace empties", 25, 10, {kBackspace, kEnter}, 0, true, false},
      {"negative initial kept", -3, 10, {kEnter}, -3, false, false},
      {"minus typed refused", 25, 10, Typed("-3"), 25, true, true},
      {"ten nines refused", 25, 10, Typed("9999999999"), 25, true, true},
      {"largest that fits", 25, 10, Typed("2147483647"), 2147483647, true, false},
      {"one past it", 25, 10, Typed("2147483648"), 25, true, true},
      {"leading zeros", 25, 10, Typed("007"), 7, true, false},
      {"Esc after edits", 25, 10, {Char('9'), Char('9'), kEsc}, 25, false, false},
      {"end ignored", 25, 10, {kEnd, Char('7'), kEnter}, 725, true, false},
      {"page down ignored", 25, 10, {kPageDown, Char('7'), kEnter}, 725, true, false},
      {"page up ignored", 25, 10, {kRight, kRight, kPageUp, Char('7'), kEnter}, 257, true, false},
      {"home works", 25, 10, {kRight, kRight, kHome, Char('7'), kEnter}, 725, true, false},
      {"cut to the field, Enter", 123456, 3, {kEnter}, 123456, false, false},
      {"cut, Esc gives all", 123456, 3, {kEsc}, 123456, false, false},
      {"cut, typed as shown", 123456, 3, Typed("123"), 123, true, false},
      {"a byte takes 255", 7, 3, Typed("255"), 255, true, false, u8},
      {"a byte refuses 256", 7, 3, Typed("256"), 7, true, true, u8},
      {"16 bits, cut node", 1000, 3, {kEnter}, 1000, false, false, i16},
      // Read as the game reads numbers, at their true size.
      {"groups", 7, 10, Typed("1,500"), 1500, true, false, i16, text},
      {"sign behind", 7, 10, Typed("5-"), -5, true, false, i16, text},
      // A text that is no number is refused, never read as 0.
      {"no number refused", 7, 10, Typed("abc"), 7, true, true, i16, text},
      {"letter O for zeros", 7, 10, Typed("5OO"), 7, true, true, i16, text},
      {"point as group", 7, 10, Typed("1.500"), 7, true, true, i16, text},
      {"blank as group", 7, 10, Typed("2 500"), 7, true, true, i16, text},
      {"letter O at the end", 7, 10, Typed("1O"), 7, true, true, i16, text},
      {"grouped, no number", 7, 10, Typed("1O"), 7, true, true, i32, grouped},
      {"digits, letter O", 7, 10, Typed("5OO"), 7, true, true},
      {"blanks around", 7, 10, Typed(" 15 "), 15, true, false, i16, text},
      {"emptied is 0", 7, 10, {kBackspace, kEnter}, 0, true, false, i16, text},
      {"16 bits, top", 7, 10, Typed("32767"), 32767, true, false, i16, text},
      {"16 bits, one past", 7, 10, Typed("32768"), 7, true, true, i16, text},
      {"16 bits, bottom", 7, 10, Typed("-32768"), -32768, true, false, i16, text},
      {"16 bits, hex too wide", 7, 10, Typed("$FFFF"), 7, true, true, i16, text},
      {"16 bits, cut, Enter", -32768, 5, {kEnter}, -32768, false, false, i16, text},
      {"8 bits", 7, 4, Typed("-128"), -128, true, false, i8, text},
      {"8 bits, one past", 7, 4, Typed("128"), 7, true, true, i8, text},
      {"8 bits, hex too wide", 7, 4, Typed("$FF"), 7, true, true, i8, text},
      {"32 bits, bottom", 7, 11, Typed("-2147483648"), INT32_MIN, true, false, i32, text},
      {"32 bits, one past", 7, 11, Typed("2147483648"), 7, true, true, i32, text},
      {"32 bits, far past", 7, 30, Typed("99999999999999999999"), 7, true, true, i32, text},
      {"hex is a 32-bit pattern", 7, 10, Typed("$FFFFFFFF"), -1, true, false, i32, text},
      {"hex too wide", 7, 10, Typed("$100000000"), 7, true, true, i32, text},
      {"grouped, cut, Enter", 12345, 5, {kEnter}, 12345, false, false, i32, grouped},
      {"grouped, typed as shown", 12345, 5, Typed("12,34"), 1234, true, false, i32, grouped},
      {"grouped, edited past the field",
       12345,
       5,
       {kEnd, kBackspace, Char('6'), kEnter},
       12346,
       true,
       false,
       i32,
       grouped},
      {"cut, edited back to itself",
       123456,
       3,
       {kEnd, kBackspace, Char('6'), kEnter},
       123456,
       false,
       false,
       i32,
       text},
  };
  for (const NumberCase& c : cases) {
    SCOPED_TRACE(c.name);
    console::ResetConsole();
    const console::NumberAnswer<int32_t> answer =
        Number(c.initial, c.maxLength, c.keys, c.limits, c.form);
    EXPECT_EQ(answer.value, c.expected);
    EXPECT_EQ(answer.edited, c.edited);
    EXPECT_EQ(answer.refused, c.refused);
    // Accepted holds only when the field was edited and not refused, so an untouched or escaped
    // field never counts.
    EXPECT_EQ(answer.Accepted(), c.edited && !c.refused);
    // A refusal rings exactly one bell; nothing else in these rows rings any.
    EXPECT_EQ(screen().bells, c.refused ? 1u : 0u);
    if (c.refused) {
      // The field shows the value it keeps, not the number refused.
      std::string shown = common::DecimalText(c.initial);
      shown.resize(std::min<size_t>(shown.size(), c.maxLength));
      EXPECT_EQ(Cells(10, 5, c.maxLength + 1),
                shown + std::string(c.maxLength + 1 - shown.size(), ' '));
    }
  }
}

// The type stored gives the limits.
TEST_F(FieldsTest, NumberFieldTakesTheLimitsOfItsType) {
  // "\r" ends the field as Enter does.
  keys.Type("40000\r");
  // int16 cannot hold 40000, so 12 is kept and one bell rings.
  EXPECT_EQ(console::InputNumber<int16_t>({10, 5, 5}, 12).value, 12);
  keys.Type("40000\r");
  const console::NumberAnswer<uint16_t> wide = console::InputNumber<uint16_t>({10, 5, 5}, 12);
  EXPECT_TRUE(wide.Accepted());
  EXPECT_EQ(wide.value, 40000);
  // The one bell is the int16 refusal; the uint16 field took 40000 without ringing.
  EXPECT_EQ(screen().bells, 1u);
}

TEST_F(FieldsTest, EndAndPageDownDifferBetweenTextAndNumber) {
  // In a text field End and PageDown move to the end, so the 7 is appended; in a number field they
  // leave the cursor at the start.
  EXPECT_EQ(Text("25", 10, {kEnd, Char('7'), kEnter}).text, "257");
  EXPECT_EQ(Number(25, 10, {kEnd, Char('7'), kEnter}).value, 725);
  EXPECT_EQ(Text("25", 10, {kPageDown, Char('7'), kEnter}).text, "257");
  EXPECT_EQ(Number(25, 10, {kPageDown, Char('7'), kEnter}).value, 725);
}

TEST_F(FieldsTest, InsertModeCarriesToTheNextField) {
  // The fixture starts with insert mode on; pressing Insert in one field leaves it off for every
  // field after.
  ASSERT_TRUE(console::InsertMode());
  EXPECT_EQ(Text("Dagger", 30, {kInsert, kRight, Char('x'), kEnter}).text, "Dxgger");
  EXPECT_FALSE(console::InsertMode());

  keys.Press({kRight, Char('7'), kEnter});
  WatchedKeys watched(keys);
  platform::SetKeySource(&watched);
  // With insert off, the 7 overwrites the 5 of 25 to give 27, and the cursor shows as a block from
  // the first key read.
  EXPECT_EQ(console::InputNumber({10, 6, 10}, 25).value, 27);
  EXPECT_EQ(watched.seen.front().cursorShape, CursorShape::Block);

  keys.Press({kInsert, kEnter});
  WatchedKeys back(keys);
  platform::SetKeySource(&back);
  console::InputText({10, 7, 10}, "x");
  EXPECT_EQ(back.seen[0].cursorShape, CursorShape::Block);
  // Insert pressed inside the field turns the mode back on, and the cursor becomes an underline by
  // the next key read.
  EXPECT_EQ(back.seen[1].cursorShape, CursorShape::Underline);
  EXPECT_TRUE(console::InsertMode());
}

TEST_F(FieldsTest, ColourCodesShowAsTypedWhileEditingAndColouredAfterEnter) {
  keys.Press({kEnter});
  WatchedKeys watched(keys);
  platform::SetKeySource(&watched);
  const std::string result = console::InputText({10, 5, 10}, "`4Red").text;

  // While the field is being edited, the code `4 shows as the characters typed.
  EXPECT_EQ(watched.seen[0].RowText(5).substr(9, 11), "`4Red      ");
  EXPECT_EQ(result, "`4Red");
  // Red on the background in force before the field, then blanks to the
  // field's end and one more.
  EXPECT_EQ(Cells(10, 5, 11), "Red        ");
  // Columns 10 to 12, offsets 18 to 23, carry 0x04 from `4 over the reset background 0. So do the
  // blanks through column 20, and column 21 keeps 0x07.
  EXPECT_EQ(screen().RowAttributes(5).substr(18, 6), "040404");
  EXPECT_EQ(screen().RowAttributes(5).substr(24, 16), "0404040404040404");
  EXPECT_EQ(screen().RowAttributes(5).substr(40, 2), "07");
}

TEST_F(FieldsTest, FinishedFieldShowsInFieldForegroundOnEarlierBackground) {
  // The background before the field is 3. The finished field prints in its own foreground over
  // that background, giving 0x3f across maxLength + 1 = 6 cells, columns 10 to 15.
  console::SetBackground(3);
  EXPECT_EQ(Number(25, 5, Typed("42")).value, 42);
  EXPECT_EQ(Cells(10, 5, 6), "42    ");
  EXPECT_EQ(screen().At(10, 5).attr, 0x3f);
  EXPECT_EQ(screen().At(15, 5).attr, 0x3f);
  EXPECT_EQ(screen().At(16, 5).attr, 0x07);
  // The current attribute stays at the field's finishing colours after it returns.
  EXPECT_EQ(console::TextAttribute(), 0x3f);
}

TEST_F(FieldsTest, ValueLongerThanFieldIsShownCut) {
  keys.Press({kEsc});
  WatchedKeys watched(keys);
  platform::SetKeySource(&watched);
  const std::string result = console::InputText({10, 5, 5}, "ABCDEFGH").text;
  // Only the first five characters show, then blanks, yet Esc still answers the whole value.
  EXPECT_EQ(watched.seen[0].RowText(5).substr(9, 7), "ABCDE  ");
  EXPECT_EQ(result, "ABCDEFGH");
}

// The field shows the part of a long value around the cursor, and its
// start again once left.
TEST_F(FieldsTest, LongValueScrollsSidewaysAroundTheCursor) {
  // Four keys give four snapshots, each taken before its key is read.
  keys.Press({kEnd, kLeft, kHome, kEnter});
  WatchedKeys watched(keys);
  platform::SetKeySource(&watched);
  const std::string result = console::InputText({10, 5, 5}, "ABCDEFGHIJ").text;

  ASSERT_EQ(watched.seen.size(), 4u);
  const auto shown = [&](size_t i) {
    return std::make_pair(watched.seen[i].RowText(5).substr(9, 6), watched.seen[i].cursorColumn);
  };
  // At first the window shows ABCDE with the cursor at column 10. End puts the cursor one past J,
  // so the window shifts to FGHIJ and the cursor sits at 15. Left puts it on J at 14, and Home
  // brings the window back to the start.
  EXPECT_EQ(shown(0), std::make_pair(std::string("ABCDE "), 10));
  EXPECT_EQ(shown(1), std::make_pair(std::string("FGHIJ "), 15));  // after End
  EXPECT_EQ(shown(2), std::make_pair(std::string("FGHIJ "), 14));  // on J
  EXPECT_EQ(shown(3), std::make_pair(std::string("ABCDE "), 10));  // after Home
  EXPECT_EQ(result, "ABCDEFGHIJ");
  // After Enter the field redraws from the value's start.
  EXPECT_EQ(Cells(10, 5, 6), "ABCDE ");
}

TEST_F(FieldsTest, ZeroOrLessBackgroundUsesCurrentColours) {
  console::SetForeground(14);
  console::SetBackground(2);
  keys.Press({kEnter});
  WatchedKeys watched(keys);
  platform::SetKeySource(&watched);
  // Neither given colour shows in the cell: 0x2e is the current foreground 14 on the current
  // background 2.
  console::InputText({10, 5, 5, 0, 4}, "ab");
  EXPECT_EQ(watched.seen[0].At(10, 5).attr, 0x2e);
}

TEST_F(FieldsTest, FieldStartsAtTheCursorWithoutAPlace) {
  console::MoveCursor(20, 9);
  keys.Press(kEnter);
  // A column of 0 places the field at the cursor, column 20 row 9, and the row 5 given is not
  // used.
  const std::string result = console::InputText({0, 5, 5}, "here").text;
  EXPECT_EQ(Cells(20, 9, 4), "here");
  EXPECT_EQ(result, "here");
}

// A field asked for beyond the row's end, or with a nonsense width, stays
// on the screen and never scrolls it.
TEST_F(FieldsTest, OddWidthsStayOnTheScreen) {
  struct Odd {
    int column, row, maxLength;
  } odd[] = {{75, 25, 30}, {1, 25, 300}, {80, 25, 0}, {40, 25, -7}, {79, 25, 1}};
  // A short value grows to what the row holds at most; a long one (cut to
  // 255 characters) is edited whole, scrolling within what the row holds.
  for (const size_t initial : {3, 300}) {
    for (const Odd& o : odd) {
      SCOPED_TRACE(std::to_string(o.column) + " " + std::to_string(initial));
      console::ResetConsole();
      console::MoveCursor(1, 24);
      // The marker on row 24 would move up if the field scrolled the screen.
      console::WriteRaw("marker");
      // Ninety z's overrun every field, then End, y, Backspace and Left work at the field's limit.
      for (Key k : Typed(std::string(90, 'z'), {kEnd, Char('y'), kBackspace, kLeft, kEnter}))
        keys.Press(k);
      const std::string result =
          console::InputText({o.column, o.row, o.maxLength}, std::string(initial, 'a')).text;
      EXPECT_EQ(Cells(1, 24, 6), "marker");
      // room is the cells from the column to the row's end, capped by the width and never below 0.
      // Column 75 with width 30 gives 6, and column 40 with width -7 gives 0.
      const size_t room = std::clamp(81 - o.column, 0, std::max(o.maxLength, 0));
      // A short value may grow only to room; a long one may not grow past its own length, cut to
      // 255.
      EXPECT_LE(result.size(), initial > room ? std::min<size_t>(initial, 255) : room);
      EXPECT_EQ(screen().cursorRow, 25);
    }
  }
}

}  // namespace
