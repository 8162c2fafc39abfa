#pragma once
// WORLD.DAT: how the game's world is put together from screens. One record:
// a grid of 80 x 20 blocks, each naming the MAP.DAT record of its screen (0
// for none) and carrying a visibility flag. The game's nodes may write the
// file at any time, so every change is a fresh load, one field, and a save.
#include <cstdint>
#include <string>
#include <string_view>

#include "common/record.h"
#include "common/record_fields.h"

namespace world {

constexpr int kWorldColumns = 80;
constexpr int kWorldRows = 20;
constexpr int kBlockCount = kWorldColumns * kWorldRows;

// The title a new WORLD.DAT is given (two blanks after the colon).
inline constexpr std::string_view kNewWorldName = "KELP II:  Saltmarch, by Orvandel";

// Block b of the grid: column 1..80 from the left, row 1..20 from the top.
constexpr int BlockNumber(int column, int row) {
  return (row - 1) * kWorldColumns + column;
}
constexpr int BlockColumn(int block) {
  return (block - 1) % kWorldColumns + 1;
}
constexpr int BlockRow(int block) {
  return (block - 1) / kWorldColumns + 1;
}

struct WorldRecord : common::RecordBytes<6231> {
  static constexpr size_t kWorldName = 0;  // PString of at most 60
  static constexpr size_t kWorldNameCapacity = 60;
  static constexpr size_t kBlockMap = 61;           // 1600 signed 16-bit
  static constexpr size_t kBlockVisibility = 4235;  // 1600 bytes
  // Reserved: 3261..4234 and 5835..6230, carried through as read.

  static constexpr size_t BlockMapOffset(int block) { return kBlockMap + 2 * (block - 1); }
  static constexpr size_t BlockVisibilityOffset(int block) {
    return kBlockVisibility + (block - 1);
  }

  std::string worldName() const { return PString(kWorldName, kWorldNameCapacity); }
  void setWorldName(std::string_view name) { SetPString(kWorldName, kWorldNameCapacity, name); }
  // The MAP.DAT record (from 1) of block 1..1600; 0 when the block has no screen.
  int16_t blockMap(int block) const { return I16(BlockMapOffset(block)); }
  void setBlockMap(int block, int16_t record) { SetI16(BlockMapOffset(block), record); }
  // The visibility byte as stored; any non-zero value counts as visible.
  uint8_t blockVisibility(int block) const { return U8(BlockVisibilityOffset(block)); }
  void setBlockVisibility(int block, uint8_t value) { SetU8(BlockVisibilityOffset(block), value); }
};
static_assert(sizeof(WorldRecord::bytes) == 6231);
static_assert(WorldRecord::BlockMapOffset(kBlockCount) + 2 == 3261);
static_assert(WorldRecord::BlockVisibilityOffset(kBlockCount) + 1 == 5835);

// Every field of WORLD.DAT, in file order; the blocks are numbered 1..1600
// and shown a world row (80 blocks) at a time.
inline constexpr common::RecordField kWorldRecordFields[] = {
    {"worldName", common::FieldType::Text, WorldRecord::kWorldName,
     WorldRecord::kWorldNameCapacity},
    {"blockMap", common::FieldType::Int16, WorldRecord::kBlockMap, 0, kBlockCount, kWorldColumns},
    {"reserved3261", common::FieldType::Bytes, 3261, 974},
    {"blockVisibility", common::FieldType::Byte, WorldRecord::kBlockVisibility, 0, kBlockCount,
     kWorldColumns},
    {"reserved5835", common::FieldType::Bytes, 5835, 396},
};

// The world held for the whole run; the world editor works on it.
WorldRecord& TheWorldRecord();

// Makes the buffer equal to WORLD.DAT in the data directory, creating the
// file when there is none. A WORLD.DAT that a node holds open is waited for
// and read, never replaced. Any failure stops the program.
void LoadWorld();
// Writes the buffer as the whole of WORLD.DAT (exactly one record). A save
// that fails (a write error, or the operator gives up on a file a node
// holds) is reported in a window and never stops the program: the file
// keeps what it held, and so does the buffer (the change is dropped). A
// WORLD.DAT that could not be made at all stays in the buffer, to be made
// by the next save. False when not saved.
bool SaveWorld();

}  // namespace world
