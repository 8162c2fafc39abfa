#include "world/world_file.h"

#include "common/errors.h"
#include "common/files.h"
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

void SaveWorld() {
  const std::string path = game::DataPath("WORLD.DAT");
  common::RecordFile file;
  // Written in compatibility mode, as a create would be, but an existing
  // file is not cut: the record is rewritten in place and whatever lies
  // after it (in a file longer than the record) stays.
  if (common::DataFileIsThere(path)) {
    common::SetOpenMode(common::ReadWriteCompat);
    common::OpenForWritingOrStop(file, path, WorldRecord::kSize, common::WriteOpen::InPlace,
                                 "opening WORLD.DAT");
    // The nodes write their bytes of the record too, and a node whose
    // emulator shows no lock may have written since the record was read:
    // under this open, the record as it is now, with only this program's
    // changes put in.
    WorldRecord now;
    if (file.Read(now.data()) == 0) {
      for (size_t i = 0; i < WorldRecord::kSize; ++i) {
        if (record.bytes[i] == onDisk.bytes[i]) record.bytes[i] = now.bytes[i];
      }
    }
    if (int code = file.Seek(0)) common::RuntimeError(code, "seeking in WORLD.DAT");
  } else {
    common::SetOpenMode(common::WriteExclusive);
    common::OpenForWritingOrStop(file, path, WorldRecord::kSize, common::WriteOpen::Replace,
                                 "creating WORLD.DAT");
  }
  if (int code = file.Write(record.data())) common::RuntimeError(code, "writing WORLD.DAT");
  if (int code = file.Close()) common::RuntimeError(code, "closing WORLD.DAT");
  onDisk = record;
}

}  // namespace world
