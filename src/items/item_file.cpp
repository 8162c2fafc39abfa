#include "items/item_file.h"

#include "common/errors.h"
#include "common/files.h"
#include "console/keys.h"
#include "console/print.h"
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
  table.bytes.fill(0);
  SaveItems();
  console::PrintLine("  `2Creating ITEMS.DAT file from scratch.  Better put some in, eh.");
  console::MorePause();
}

void SaveItems() {
  common::SetOpenMode(common::WriteExclusive);
  const std::string path = game::DataPath("ITEMS.DAT");
  common::RecordFile file;
  common::OpenForWritingOrStop(file, path, ItemTable::kSize, common::WriteOpen::Replace,
                               "creating ITEMS.DAT");
  if (int code = file.Write(table.data())) common::RuntimeError(code, "writing ITEMS.DAT");
  if (int code = file.Close()) common::RuntimeError(code, "closing ITEMS.DAT");
}

}  // namespace items
