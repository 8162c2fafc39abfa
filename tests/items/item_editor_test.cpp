/*
 * Drives the item editor with queued keys and checks what it shows and what it leaves in the
 * shared item table. PatientKeys, built on those keys, keeps a copy of the screen each time the
 * editor waits for a key, so Seen(n) is the screen before the n-th key. Each test sets fields
 * through ItemDef views of the table zeroed in SetUp, queues keys ending in Q, and calls Run,
 * which fails if any key is left unread. ITEMS.TXT and ITEMS.DAT are read back from the fixture's
 * directory while the current directory is elsewhere.
 */
#include "items/item_editor.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "console/keys.h"
#include "items/item_file.h"
#include "support/shell_fixture.h"
#include "support/watched_keys.h"

namespace {

using platform::Char;
using platform::Extended;
using testing_support::ReadBytes;
using testing_support::ReadWholeFile;
using testing_support::WriteBytes;
using testing_support::WriteWholeFile;

constexpr size_t kItem = items::kItemDefSize;

// An operator who presses a key only when the program waits for one, so a
// scrolling text display runs to its end.
class PatientKeys : public testing_support::WatchedKeys {
 public:
  using WatchedKeys::WatchedKeys;
  // Reporting no key pending means a display that looks for a key to stop early never finds one.
  // Keys are then taken only where the program blocks for one, and each such wait adds one screen
  // to seen.
  bool KeyWaiting() override { return false; }
};

class ItemEditorTest : public testing_support::ShellTest {
 protected:
  void SetUp() override {
    ShellTest::SetUp();
    // The item table is one shared object, so it is zeroed before every test; otherwise values set
    // by an earlier test would show here.
    table().bytes.fill(0);
    platform::SetKeySource(&watched);
  }
  items::ItemTable& table() { return items::TheItemTable(); }
  // Numbers start at 1: in the layout test item 2 starts at byte 204, so item 1 is the table's
  // first 204 bytes.
  items::ItemDef item(int number) { return items::ItemDef(table(), number); }
  // The screen as it stood when the editor asked for the n-th key (from 0).
  const console::Screen& Seen(size_t n) { return watched.seen.at(n); }
  void Run() {
    items::ItemEditor();
    EXPECT_EQ(keys.Remaining(), 0u);
  }

  PatientKeys watched{keys};
  // ITEMS.TXT goes to the data directory, wherever the program was started.
  testing_support::TempDir elsewhere;
  testing_support::ChangeDirectory cwd{elsewhere.path()};
};

// Drops trailing spaces. For a row of spaces only, find_last_not_of gives npos, and npos + 1 wraps
// to 0, so the whole row is erased to the empty string that row 22 expects.
std::string Trimmed(std::string row) {
  row.erase(row.find_last_not_of(' ') + 1);
  return row;
}

TEST_F(ItemEditorTest, ShowsEveryLineOfTheItem) {
  items::ItemDef sword = item(1);
  sword.setItemName("Ember Blade");
  sword.setActionText("swings the blade");
  sword.setIsWeapon(true);
  sword.setCanBeSold(true);
  sword.setUsableRef("FORGE");
  sword.setUseText("glows red");
  sword.setGoldValue(-1234567);
  sword.setBreakChance(0);
  sword.setDescription("Warm to the touch");
  sword.setWeaponStrength(1500);
  sword.setArmourDefence(-7);
  sword.setIsQuestItem(true);
  keys.Press(Char('Q'));
  Run();
  const std::string marker(1, static_cast<char>(251));
  const std::vector<std::string> expected = {
      "  KELP II ITEM EDITOR  editing item (1 of 99)",
      marker + " (A) Name of the item  : Ember Blade",
      "  (B) Action string     : swings the blade",
      "  (C) Used as armour?   : No",
      "  (D) Used as weapon?   : Yes",
      "  (E) Can be sold?      : Yes",
      "  (F) Ref, If \"Usable\"? : FORGE",
      "  (G) Use string        : glows red",
      "  (H) Gold value        : -1,234,567",
      "  (I) Used only once?   : No",
      "  (J) Breaks 1 out of   : Never breaks.",
      "  (K) Description       : Warm to the touch",
      "  (L) Weapon Strength   : 1,500",
      "  (M) Armour Defence    : -7",
      "  (N) Quest item?       : Yes",
      "  (*) Show all items.",
      "  ([) Go back an account",
      "  (]) Go forward an account",
      "  (Q) Quit",
      "",
  };
  const console::Screen& s = Seen(0);
  for (int row = 3; row <= 22; ++row)
    EXPECT_EQ(Trimmed(s.RowText(row)), expected[row - 3]) << "row " << row;
  // Title bar white on blue; labels green with white keys; values white.
  EXPECT_EQ(s.RowAttributes(3).substr(4, 2), "1f");
  // RowAttributes gives two hex digits per cell, so column c is substr(2 * c, 2). Here 2 * 23
  // picks column 23, the first letter of "editing", after the 21-character title block.
  EXPECT_EQ(s.RowAttributes(3).substr(2 * 23, 2), "02");
  // Eight digits from 2 * 2 cover columns 2 to 5 of row 5: the bracket, the key letter, the
  // bracket and the space before the label.
  EXPECT_EQ(s.RowAttributes(5).substr(2 * 2, 8), "020f0202");
  EXPECT_EQ(s.RowAttributes(5).substr(2 * 26, 2), "0f");
  EXPECT_EQ(s.RowAttributes(6).substr(2 * 26, 2), "04") << "No in red";
}

TEST_F(ItemEditorTest, BracketsStepThroughTheItemsWithWrapAround) {
  item(99).setItemName("Last");
  item(2).setItemName("Second");
  // From item 1, [ wraps back to 99, ] wraps forward to 1, ] goes to 2, [ to 1 and [ to 99 again.
  // With Q that makes six waits, so six titles.
  keys.Press(Char('[')).Press(Char(']')).Press(Char(']')).Press(Char('[')).Press(Char('['));
  keys.Press(Char('Q'));
  Run();
  const char* const titles[] = {"(1 of 99)", "(99 of 99)", "(1 of 99)",
                                "(2 of 99)", "(1 of 99)",  "(99 of 99)"};
  for (size_t i = 0; i < std::size(titles); ++i)
    EXPECT_NE(Seen(i).RowText(3).find(titles[i]), std::string::npos) << i;
  EXPECT_EQ(Trimmed(Seen(1).RowText(4).substr(26)), "Last");
  EXPECT_EQ(Trimmed(Seen(3).RowText(4).substr(26)), "Second");
}

TEST_F(ItemEditorTest, GoldFieldReadsSeparatorsAndRefusesWhatDoesNotFit32Bits) {
  struct Case {
    int32_t before;
    std::string typed;
    int32_t stored;
    const char* shown;
  } cases[] = {
      {7, "1,500", 1500, "1,500"},
      {7, "abc", 7, "7"},  // no number: refused, never read as 0
      {7, "1.500", 7, "7"},
      {7, "2 500", 7, "7"},
      {7, "-5", -5, "-5"},
      {7, "2147483647", 2147483647, "2,147,483,647"},
      {7, "2147483648", 7, "7"},  // one past the top: refused, not 0
      {7, "9999999999", 7, "7"},  // refused, never wrapped
      {7, "$FFFFFFFF", -1, "-1"},
      {7, "$100000000", 7, "7"},                                 // a 32-bit pattern in hexadecimal
      {-2147483647 - 1, "", -2147483647 - 1, "-2,147,483,648"},  // Enter on 11 digits cut to 10
      {123, "", 123, "123"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed);
    // One fixture serves every case, so seen is cleared and item 1's gold is set afresh. back() is
    // then this case's last screen, the one before Q.
    watched.seen.clear();
    item(1).setGoldValue(c.before);
    keys.Press(Char('H'));
    if (!c.typed.empty()) keys.Type(c.typed);
    keys.Press(Char(13)).Press(Char('Q'));
    Run();
    EXPECT_EQ(item(1).goldValue(), c.stored);
    EXPECT_EQ(Trimmed(watched.seen.back().RowText(11).substr(26)), c.shown);
  }
}

// Seen(0) is the menu before J, Seen(1) the J field waiting for Enter, and Seen(2) the menu before
// L. Row 13 of both menus shows -32,768, so the value was kept; the later abc leaves it, and 0
// replaces it.
TEST_F(ItemEditorTest, SixteenBitFieldsAndTheBreaksLine) {
  item(1).setBreakChance(-32768);  // wider than the 4-character field
  item(1).setWeaponStrength(32767);
  keys.Press(Char('J')).Press(Char(13));  // Enter keeps the value the field shows cut
  keys.Press(Char('L')).Type("9,99\r");   // 999
  keys.Press(Char('M')).Type("-999\r");
  keys.Press(Char('J')).Type("abc\r");  // no number: refused
  keys.Press(Char('J')).Type("0\r");    // never breaks
  keys.Press(Char('Q'));
  Run();
  EXPECT_EQ(Trimmed(Seen(0).RowText(13).substr(26)), "-32,768");
  EXPECT_EQ(Trimmed(Seen(2).RowText(13).substr(26)), "-32,768");
  EXPECT_EQ(item(1).weaponStrength(), 999);
  EXPECT_EQ(item(1).armourDefence(), -999);
  EXPECT_EQ(item(1).breakChance(), 0);
  EXPECT_EQ(Trimmed(watched.seen.back().RowText(13).substr(26)), "Never breaks.");
  EXPECT_EQ(Trimmed(watched.seen.back().RowText(16).substr(26)), "-999");
}

// -32768 shows as -327 in the four-character field: Enter keeps it, and
// -327 typed on purpose is stored.
TEST_F(ItemEditorTest, ANumberTypedAsTheFieldShowsItIsStored) {
  item(1).setBreakChance(-32768);
  keys.Press(Char('J')).Press(Char(13)).Press(Char('Q'));
  Run();
  EXPECT_EQ(item(1).breakChance(), -32768);
  // A second run on the same table: typing the text the field showed stores -327, so only Enter
  // with nothing typed keeps the old value.
  keys.Press(Char('J')).Type("-327\r").Press(Char('Q'));
  Run();
  EXPECT_EQ(item(1).breakChance(), -327);
}

TEST_F(ItemEditorTest, FlagKeysFlipAnyStoredByte) {
  struct Flag {
    char key;
    size_t offset;
    int row;
  } flags[] = {{'C', 73, 6}, {'D', 74, 7}, {'E', 75, 8}, {'I', 72, 12}, {'N', 166, 17}};
  // Each entry pairs a key with the flag byte it flips and the row where it shows. Item 1 starts
  // the table, so the offset within the item is also the table offset.
  for (const Flag& f : flags) {
    SCOPED_TRACE(f.key);
    watched.seen.clear();
    table().SetU8(f.offset, 2);
    // The key twice, then its lower case (ASCII letters differ by 32), gives three toggles: the
    // stored 2 reads as Yes, then becomes 0, then 1, then 0.
    keys.Press(Char(f.key)).Press(Char(f.key)).Press(Char(static_cast<char>(f.key + 32)));
    keys.Press(Char('Q'));
    Run();
    EXPECT_EQ(Trimmed(Seen(0).RowText(f.row).substr(26)), "Yes");
    EXPECT_EQ(Trimmed(Seen(1).RowText(f.row).substr(26)), "No");
    EXPECT_EQ(Trimmed(Seen(2).RowText(f.row).substr(26)), "Yes");
    EXPECT_EQ(table().U8(f.offset), 0) << "2, then 0, 1 and 0 again (lower case too)";
  }
}

TEST_F(ItemEditorTest, TextFieldsTakeAtMostTheirCapacity) {
  struct Text {
    char key;
    int capacity;
    std::string (items::ItemDef::*read)() const;
  } texts[] = {{'A', 30, &items::ItemDef::itemName},
               {'B', 40, &items::ItemDef::actionText},
               {'F', 12, &items::ItemDef::usableRef},
               {'G', 30, &items::ItemDef::useText},
               {'K', 30, &items::ItemDef::description}};
  for (const Text& t : texts) {
    SCOPED_TRACE(t.key);
    // 47 characters, then Enter. Once the field holds its capacity, each further character
    // replaces the last, so y is overwritten by z.
    keys.Press(Char(t.key)).Type(std::string(45, 'x') + "yz\r").Press(Char('Q'));
    Run();
    const std::string stored = (item(1).*t.read)();
    EXPECT_EQ(stored.size(), static_cast<size_t>(t.capacity));
    EXPECT_EQ(stored.back(), 'z') << "at the end of the field a character replaces the last";
  }
}

TEST_F(ItemEditorTest, ExportListsNamedItemsOnlyAndKeepsTheCurrentItem) {
  item(1).setItemName("Ax");
  item(1).setGoldValue(5);
  item(2).setItemName("Z");  // one character: an empty slot
  item(3).setItemName("Bow");
  item(3).setGoldValue(12000);
  WriteWholeFile(dir / "ITEMS.TXT", "an old list that must go\r\n");
  // ] moves to item 2 and * starts the export, which asks about the existing ITEMS.TXT. y replaces
  // it, space ends the [MORE] pause, and Q quits from item 2, as Seen(4) shows.
  keys.Press(Char(']')).Press(Char('*')).Press(Char('y')).Press(Char(' ')).Press(Char('Q'));
  Run();
  // Item 2 is left out, each line ends in CR LF, and costs carry thousands separators.
  EXPECT_EQ(ReadWholeFile(dir / "ITEMS.TXT"), "  #1 Ax  (cost: 5)\r\n  #3 Bow  (cost: 12,000)\r\n");
  EXPECT_EQ(Trimmed(Seen(2).RowText(3)), "  ITEMS.TXT exists. Replace it? (Y/N)");
  const console::Screen& more = Seen(3);
  EXPECT_EQ(Trimmed(more.RowText(3)), "  Create item list and saving as ITEMS.TXT...");
  EXPECT_EQ(Trimmed(more.RowText(5)), "  #1 Ax  (cost: 5)");
  EXPECT_EQ(Trimmed(more.RowText(6)), "  #3 Bow  (cost: 12,000)");
  EXPECT_EQ(Trimmed(more.RowText(7)), "  [MORE]");
  EXPECT_NE(Seen(4).RowText(3).find("(2 of 99)"), std::string::npos);
  EXPECT_EQ(items::ItemListLine(7, "Dagger", 1500), "  #7 Dagger  (cost: 1,500)");
}

TEST_F(ItemEditorTest, ExportWithNoNamedItemWritesNoFile) {
  WriteWholeFile(dir / "ITEMS.TXT", "old\r\n");
  keys.Press(Char('*')).Press(Char('Y')).Press(Char(' ')).Press(Char('Q'));
  Run();
  // The old list is removed even though nothing new is written, and the message names the file's
  // full path.
  EXPECT_FALSE(testing_support::Exists(dir / "ITEMS.TXT"));
  EXPECT_EQ(Trimmed(Seen(2).RowText(5)),
            "File " + dir / "ITEMS.TXT" + " missing - please inform sysop");
}

TEST_F(ItemEditorTest, QRewritesTheFileWithEveryByteAsRead) {
  std::vector<uint8_t> bytes(20196 + 10);
  for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<uint8_t>(i * 7 + 200);
  bytes[0] = 250;  // a name length far above the capacity
  for (size_t i = 1; i <= 250; ++i) bytes[i] = static_cast<uint8_t>('a' + i % 26);
  WriteBytes(File("ITEMS.DAT"), bytes);
  // Loading takes the table from these bytes. The name line must show only the first 30 name
  // characters, though the name's length byte says 250.
  items::LoadItems();
  WriteBytes(File("ITEMS.DAT"), {1, 2, 3});  // changed behind our back: Q writes it anew
  keys.Press(Char(27)).Press(Extended(platform::scan::kF1)).Press(Char('x'));
  // Fields opened and left as they were change nothing, not even a length byte.
  keys.Type("A\rA").Press(Char(27)).Type("B\rF\rG\rH\rJ\rK\rL\rM\r");
  // The export, its pause, and a move to item 2 and back must also leave the table's bytes as they
  // were; lower-case q quits.
  keys.Press(Char('*')).Press(Char(' '));
  keys.Press(Char(']')).Press(Char('[')).Press(Char('q'));
  Run();
  EXPECT_EQ(Seen(0).RowText(4).substr(26, 30), std::string(&bytes[1], &bytes[31]));
  bytes.resize(20196);  // what lies after the table is not part of it
  // Q writes the whole table from memory, not from the file on disk, which was cut to 3 bytes
  // after loading.
  EXPECT_EQ(ReadBytes(File("ITEMS.DAT")), bytes);
}

}  // namespace
