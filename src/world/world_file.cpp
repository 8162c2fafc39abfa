#include "world/world_file.h"

#include "common/errors.h"
#include "common/files.h"
#include "console/saving.h"
#include "game/data_directory.h"

namespace world {
namespace {
WorldRecord record;
// The record as last read from or written to the file: what differs from
// it in record is what this program changed.
WorldRecord onDisk;
}  // namespace

WorldRecord& TheWorldRecord() {
  return record;
}

void LoadWorld() {
  common::SetOpenMode(common::ReadDenyWrite);
  const std::string path = game::DataPath("WORLD.DAT");
  // A WORLD.DAT that a node holds reads as missing to FileExists; it is
  // waited for and read all the same, so the game's world is never replaced.
  // The test leaves ReadDenyNone in force, the mode the nodes allow.
  if (common::DataFileIsThere(path)) {
    common::ReadFirstRecordOrStop(path, record.data(), WorldRecord::kSize, "WORLD.DAT");
    onDisk = record;
    return;
  }
  record.bytes.fill(0);
  record.setWorldName(kNewWorldName);
  SaveWorld();
}

bool SaveWorld() {
  const std::string path = game::DataPath("WORLD.DAT");
  return console::SaveOrReport("WORLD.DAT", [&] {
    common::RecordFile file;
    // Written in compatibility mode, as a create would be, but an existing
    // file is not cut: the record is rewritten in place and whatever lies
    // after it (in a file longer than the record) stays.
    if (!common::DataFileIsThere(path)) {
      common::SetOpenMode(common::WriteExclusive);
      const int opened =
          common::OpenForWriting(file, path, WorldRecord::kSize, common::WriteOpen::Replace);
      // Only a node's hold (5) is a failed save; a file that cannot be made
      // otherwise stops, as a world that cannot be read does.
      if (opened != 0 && opened != 5) common::RuntimeError(opened, "creating WORLD.DAT");
      const common::SaveResult result =
          common::WriteRecordAndClose(file, opened, 0, record.data(), nullptr);
      // A new world that could not be made stays in memory: the next save
      // tries to make the file again.
      onDisk = record;
      return result;
    }
    common::SetOpenMode(common::ReadWriteCompat);
    const int opened =
        common::OpenForWriting(file, path, WorldRecord::kSize, common::WriteOpen::InPlace);
    if (opened != 0 && opened != 5) common::RuntimeError(opened, "opening WORLD.DAT");
    // The nodes write their bytes of the record too, and a node whose
    // emulator shows no lock may have written since the record was read:
    // under this open, the record as it is now, with only this program's
    // changes put in.
    WorldRecord now;
    const bool read = opened == 0 && file.Read(now.data()) == 0;
    if (read) {
      for (size_t i = 0; i < WorldRecord::kSize; ++i) {
        if (record.bytes[i] == onDisk.bytes[i]) record.bytes[i] = now.bytes[i];
      }
    }
    const common::SaveResult result =
        common::WriteRecordAndClose(file, opened, 0, record.data(), read ? now.data() : nullptr);
    // Each change of the world editor is made on a fresh load: a change that
    // was not saved is dropped, and the world is as the file holds it.
    if (!result.ok()) record = read ? now : onDisk;
    onDisk = record;
    return result;
  });
}

}  // namespace world
