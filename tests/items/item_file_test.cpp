/*
 * Checks how ITEMS.DAT is loaded and saved, and where each ItemDef field lies in the table. The
 * file is 20196 bytes, 99 items of 204 bytes each. LoadItems reads it from the fixture's
 * directory: it makes a zeroed file after a key when there is none, and stops the program with
 * code 100 when the file is short. SaveItems writes the table back, and ItemDef reads and writes
 * one item's bytes, with item n at byte 204 * (n - 1).
 */
#include "items/item_file.h"

#include <gtest/gtest.h>

#include <functional>

#include "platform/stop.h"
#include "support/shell_fixture.h"

namespace {

using testing_support::ReadBytes;
using testing_support::ShellTest;
using testing_support::WriteBytes;

class ItemFileTest : public ShellTest {};

TEST_F(ItemFileTest, FirstRunCreatesAnEmptyTable) {
  testing_support::TempDir elsewhere;
  WriteBytes(elsewhere / "ITEMS.DAT", std::vector<uint8_t>(20196, 9));
  testing_support::ChangeDirectory cwd(
      elsewhere.path());  // a file in the current directory does not count
  // The space answers the pause after the message.
  keys.Type(" ");
  items::LoadItems();
  EXPECT_EQ(ReadBytes(File("ITEMS.DAT")), std::vector<uint8_t>(20196, 0));
  // rfind from position 0 only matches at the start, so this checks that the row begins with the
  // message.
  EXPECT_EQ(screen().RowText(1).rfind(
                "  Creating ITEMS.DAT file from scratch.  Better put some in, eh.   ", 0),
            0u);
  EXPECT_EQ(keys.Remaining(), 0u);
}

TEST_F(ItemFileTest, ReservedBytesSurviveAndItem99IsTheLast204Bytes) {
  std::vector<uint8_t> bytes(20196);
  // i * 13 + 1 gives neighbouring bytes different values, so a byte that is moved, cleared or
  // written from anything but the file shows up.
  for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<uint8_t>(i * 13 + 1);
  WriteBytes(File("ITEMS.DAT"), bytes);
  items::LoadItems();
  items::ItemDef item(items::TheItemTable(), 99);
  item.setGoldValue(123456);
  items::SaveItems();
  auto after = ReadBytes(File("ITEMS.DAT"));
  ASSERT_EQ(after.size(), 20196u);
  for (size_t i = 0; i < 20196; ++i) {
    // Item 99 starts at 98 * 204 = 19992, and gold takes its bytes 77 to 80. Every other byte, the
    // reserved ones included, must be as read.
    if (i < 19992 + 77 || i >= 19992 + 81) {
      ASSERT_EQ(after[i], bytes[i]) << i;
    }
  }
  EXPECT_EQ(items::ItemDef(items::TheItemTable(), 99).goldValue(), 123456);
}

TEST_F(ItemFileTest, AFileTooShortStopsWithError100) {
  // 20195 bytes, one short of a full table.
  WriteBytes(File("ITEMS.DAT"), std::vector<uint8_t>(20195, 0));
  try {
    items::LoadItems();
    FAIL() << "a short ITEMS.DAT must stop the program";
  } catch (const platform::ProgramStop& stop) {
    EXPECT_EQ(stop.exitCode, 100);
  }
}

TEST(ItemDefLayout, EachAccessorChangesOnlyItsOwnBytes) {
  using items::ItemDef;
  struct Field {
    const char* name;
    size_t offset;
    size_t size;  // the bytes a change may touch
    std::function<void(ItemDef&)> change;
  } fields[] = {
      {"itemName", 0, 31, [](ItemDef& d) { d.setItemName("Quill"); }},
      {"actionText", 31, 41, [](ItemDef& d) { d.setActionText("writes"); }},
      {"usedOnce", 72, 1, [](ItemDef& d) { d.setUsedOnce(false); }},
      {"isArmour", 73, 1, [](ItemDef& d) { d.setIsArmour(false); }},
      {"isWeapon", 74, 1, [](ItemDef& d) { d.setIsWeapon(false); }},
      {"canBeSold", 75, 1, [](ItemDef& d) { d.setCanBeSold(false); }},
      {"goldValue", 77, 4, [](ItemDef& d) { d.setGoldValue(0x01020304); }},
      {"breakChance", 81, 2, [](ItemDef& d) { d.setBreakChance(-2); }},
      {"armourDefence", 85, 2, [](ItemDef& d) { d.setArmourDefence(300); }},
      {"weaponStrength", 87, 2, [](ItemDef& d) { d.setWeaponStrength(-300); }},
      {"usableRef", 91, 13, [](ItemDef& d) { d.setUsableRef("SHRINE"); }},
      {"useText", 104, 31, [](ItemDef& d) { d.setUseText("hums"); }},
      {"description", 135, 31, [](ItemDef& d) { d.setDescription("old"); }},
      {"isQuestItem", 166, 1, [](ItemDef& d) { d.setIsQuestItem(false); }},
  };
  for (const Field& f : fields) {
    SCOPED_TRACE(f.name);
    items::ItemTable table;
    // 0xA5 in every byte shows any write outside the field. Each change is chosen so that at least
    // one byte inside the field differs from 0xA5.
    table.bytes.fill(0xA5);
    ItemDef item(table, 2);
    f.change(item);
    for (size_t i = 0; i < items::ItemTable::kSize; ++i) {
      const bool inField = i >= 204 + f.offset && i < 204 + f.offset + f.size;
      if (!inField) {
        ASSERT_EQ(table.bytes[i], 0xA5) << i;
      }
    }
    EXPECT_NE(std::vector<uint8_t>(table.bytes.begin() + 204 + f.offset,
                                   table.bytes.begin() + 204 + f.offset + f.size),
              std::vector<uint8_t>(f.size, 0xA5));
  }
  items::ItemTable table;
  ItemDef item(table, 99);
  item.setGoldValue(-2);
  item.setBreakChance(-3);
  item.setUseText(std::string(40, 'u'));  // cut to the capacity
  EXPECT_EQ(item.goldValue(), -2);
  EXPECT_EQ(item.breakChance(), -3);
  EXPECT_EQ(item.useText(), std::string(30, 'u'));
  // -2 is 0xFFFFFFFE, and its low byte 0xFE lies at the field's first byte, so gold is stored low
  // byte first.
  EXPECT_EQ(table.bytes[19992 + 77], 0xFE);
}

}  // namespace
