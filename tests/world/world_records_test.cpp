/*
 * Pins the byte layout of the world record and of one map screen. Each case fills a record with a
 * pattern, runs one setter, then checks that no byte outside that setter's window moved and that
 * its getter reads the value back, so a layout change fails with the case name and the byte. A
 * last test checks how over-long length bytes are read.
 */
#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "world/map_file.h"
#include "world/world_file.h"

namespace {

template <typename Record>
void FillPattern(Record& record) {
  // Byte i holds the low 8 bits of i*7+3 (byte 0 is 3, byte 37 is 6), so adjacent bytes never
  // match.
  for (size_t i = 0; i < Record::kSize; ++i) record.bytes[i] = static_cast<uint8_t>(i * 7 + 3);
}

// Each accessor changes exactly its own bytes and reads back what it wrote.
template <typename Record>
struct Canary {
  const char* name;
  std::function<void(Record&)> change;
  std::function<bool(const Record&)> readsBack;
  size_t offset, size;
};

template <typename Record>
void CheckCanaries(const std::vector<Canary<Record>>& cases) {
  for (const auto& c : cases) {
    Record record;
    FillPattern(record);
    const Record before = record;
    c.change(record);
    for (size_t i = 0; i < Record::kSize; ++i) {
      // The window is half-open: worldName's offset 0 and size 61 allow bytes 0 to 60.
      if (i < c.offset || i >= c.offset + c.size) {
        ASSERT_EQ(record.bytes[i], before.bytes[i]) << c.name << " changed byte " << i;
      }
    }
    // Fails a setter that writes nothing, or writes only the pattern's own values, which the byte
    // check alone would pass.
    EXPECT_NE(record, before) << c.name << " changed nothing";
    EXPECT_TRUE(c.readsBack(record)) << c.name;
  }
}

TEST(WorldRecordLayout, EachAccessorChangesOnlyItsOwnBytes) {
  using world::WorldRecord;
  // The name is a length byte plus 60 characters, so 70 'w' read back as 60; two-byte block
  // entries start at 61, putting block 1600 at 61 + 1599*2 = 3259, and one-byte visibility entries
  // start at 4235, putting it at 5834.
  CheckCanaries<WorldRecord>({
      {"worldName", [](WorldRecord& r) { r.setWorldName(std::string(70, 'w')); },
       [](const WorldRecord& r) { return r.worldName() == std::string(60, 'w'); }, 0, 61},
      {"blockMap 1", [](WorldRecord& r) { r.setBlockMap(1, -2); },
       [](const WorldRecord& r) { return r.blockMap(1) == -2; }, 61, 2},
      {"blockMap 1600", [](WorldRecord& r) { r.setBlockMap(1600, 0x1234); },
       [](const WorldRecord& r) { return r.blockMap(1600) == 0x1234; }, 3259, 2},
      {"blockVisibility 1", [](WorldRecord& r) { r.setBlockVisibility(1, 0xee); },
       [](const WorldRecord& r) { return r.blockVisibility(1) == 0xee; }, 4235, 1},
      {"blockVisibility 1600", [](WorldRecord& r) { r.setBlockVisibility(1600, 0xee); },
       [](const WorldRecord& r) { return r.blockVisibility(1600) == 0xee; }, 5834, 1},
  });
  // These fit an 80-column grid numbered by rows: (20 - 1) * 80 + 1 = 1521, and 1600 ends row 20.
  EXPECT_EQ(world::BlockNumber(1, 20), 1521);
  EXPECT_EQ(world::BlockColumn(1521), 1);
  EXPECT_EQ(world::BlockRow(1600), 20);
}

TEST(MapScreenLayout, EachAccessorChangesOnlyItsOwnBytes) {
  using world::HotSpot;
  using world::MapCell;
  using world::MapScreen;
  // Cells are 6 bytes from offset 31: (2,1) is cell 20 at 31 + 20*6 = 151, and the glyph at +2
  // gives 153. The last cell ends at 9631, where ten 132-byte hot spots begin (hot spot 10 at 9631
  // + 9*132 = 10819), and the encounter fields follow at 10951. Names over 12 characters are cut,
  // so OLDWELL-ROPE-X reads back as OLDWELL-ROPE.
  CheckCanaries<MapScreen>({
      {"screenName", [](MapScreen& s) { s.setScreenName(std::string(40, 'n')); },
       [](const MapScreen& s) { return s.screenName() == std::string(30, 'n'); }, 0, 31},
      // Column-major: (1, 2) follows (1, 1); (2, 1) comes 20 cells later.
      {"cell (1,1) foreground", [](MapScreen& s) { MapCell(s, 1, 1).setForeground(-3); },
       [](const MapScreen& s) { return world::ConstMapCell(s, 1, 1).foreground() == -3; }, 31, 1},
      {"cell (1,2) background", [](MapScreen& s) { MapCell(s, 1, 2).setBackground(7); },
       [](const MapScreen& s) { return s.cellBackground(1, 2) == 7; }, 38, 1},
      {"cell (2,1) glyph", [](MapScreen& s) { MapCell(s, 2, 1).setGlyph(0xfe); },
       [](const MapScreen& s) { return s.cellGlyph(2, 1) == 0xfe; }, 153, 1},
      {"cell (80,20) terrain", [](MapScreen& s) { s.setCellTerrain(80, 20, 0xf5); },
       [](const MapScreen& s) { return s.cellTerrain(80, 20) == 0xf5; }, 9630, 1},
      {"cell (80,20) foreground", [](MapScreen& s) { s.setCellForeground(80, 20, 30); },
       [](const MapScreen& s) { return s.cellForeground(80, 20) == 30; }, 9625, 1},
      {"hot spot 1 warpMap", [](MapScreen& s) { HotSpot(s, 1).setWarpMap(-300); },
       [](const MapScreen& s) { return s.hotSpotWarpMap(1) == -300; }, 9631, 2},
      {"hot spot 1 x", [](MapScreen& s) { HotSpot(s, 1).setX(-80); },
       [](const MapScreen& s) { return world::ConstHotSpot(s, 1).x() == -80; }, 9633, 1},
      {"hot spot 1 y", [](MapScreen& s) { HotSpot(s, 1).setY(20); },
       [](const MapScreen& s) { return s.hotSpotY(1) == 20; }, 9634, 1},
      {"hot spot 1 warpX", [](MapScreen& s) { HotSpot(s, 1).setWarpX(41); },
       [](const MapScreen& s) { return s.hotSpotWarpX(1) == 41; }, 9635, 1},
      {"hot spot 1 warpY", [](MapScreen& s) { HotSpot(s, 1).setWarpY(-9); },
       [](const MapScreen& s) { return s.hotSpotWarpY(1) == -9; }, 9636, 1},
      {"hot spot 1 refName", [](MapScreen& s) { HotSpot(s, 1).setRefName("OLDWELL-ROPE-X"); },
       [](const MapScreen& s) { return s.hotSpotRefName(1) == "OLDWELL-ROPE"; }, 9637, 13},
      {"hot spot 10 refFile", [](MapScreen& s) { HotSpot(s, 10).setRefFile("QUARRY.REF"); },
       [](const MapScreen& s) { return world::ConstHotSpot(s, 10).refFile() == "QUARRY.REF"; },
       10819 + 19, 13},
      {"randomChance", [](MapScreen& s) { s.setRandomChance(-1234567); },
       [](const MapScreen& s) { return s.randomChance() == -1234567; }, 10951, 4},
      {"randomRefFile", [](MapScreen& s) { s.setRandomRefFile("MOORLAND.REF"); },
       [](const MapScreen& s) { return s.randomRefFile() == "MOORLAND.REF"; }, 10955, 13},
      {"randomRefName", [](MapScreen& s) { s.setRandomRefName("BOGLIGHTS"); },
       [](const MapScreen& s) { return s.randomRefName() == "BOGLIGHTS"; }, 10968, 13},
      {"noFighting", [](MapScreen& s) { s.setNoFighting(false); },
       [](const MapScreen& s) { return !s.noFighting() && s.noFightingByte() == 0; }, 10981, 1},
  });
}

// Length bytes above a field's capacity read as the capacity: 255 over the 30-character screen
// name gives 30 'A's, and 200 or 13 over the 12-character names gives 12.
TEST(MapScreenLayout, LengthBytesOverTheFieldReadAsTheField) {
  world::MapScreen s;
  s.bytes.fill(0x41);
  s.bytes[0] = 255;
  s.bytes[world::MapScreen::kRandomRefFile] = 200;
  s.bytes[world::MapScreen::HotSpotOffset(3) + world::MapScreen::kHotRefName] = 13;
  EXPECT_EQ(s.screenName(), std::string(30, 'A'));
  EXPECT_EQ(s.randomRefFile(), std::string(12, 'A'));
  EXPECT_EQ(s.hotSpotRefName(3), std::string(12, 'A'));
  EXPECT_FALSE(s.hotSpotIsFree(3));
  // With every byte 0x41 the slot is taken; zeroing only X and Y frees it, even though its names
  // still hold letters.
  s.setHotSpotX(3, 0);
  s.setHotSpotY(3, 0);
  EXPECT_TRUE(s.hotSpotIsFree(3));
}

}  // namespace
