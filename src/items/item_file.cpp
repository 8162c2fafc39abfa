/*
 * Holds the one ItemTable of the run and moves it between memory and ITEMS.DAT. LoadItems reads
 * the file into the table when the file is there; otherwise it zeroes the table, writes it out at
 * once and tells the operator. SaveItems writes a copy of the whole table.
 */
#include "items/item_file.h"

#include "common/errors.h"
#include "common/files.h"
#include "console/keys.h"
#include "console/print.h"
#include "console/saving.h"
#include "game/data_directory.h"

namespace items {
namespace {
ItemTable table;
}

ItemTable& TheItemTable() {
  return table;
}

void LoadItems() {
  common::SetOpenMode(common::ReadDenyWrite);
  const std::string path = game::DataPath("ITEMS.DAT");
  if (common::DataFileIsThere(path)) {
    common::ReadFirstRecordOrStop(path, table.data(), ItemTable::kSize, "ITEMS.DAT");
    return;
  }
  // All 20,196 bytes zeroed, so every name's length byte is 0 and each slot reads as empty.
  table.bytes.fill(0);
  SaveItems();
  console::PrintLine("  `2Creating ITEMS.DAT file from scratch.  Better put some in, eh.");
  console::MorePause();
}

bool SaveItems() {
  return console::SaveWholeFileOrReport(
      game::DataPath("ITEMS.DAT"), "ITEMS.DAT", ItemTable::kSize,
      std::vector<uint8_t>(table.data(), table.data() + ItemTable::kSize));
}

}  // namespace items
