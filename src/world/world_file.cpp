#include "world/world_file.h"

#include "common/errors.h"
#include "common/files.h"
#include "game/data_directory.h"

namespace world {
namespace {
WorldRecord record;
}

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
  } else {
    common::SetOpenMode(common::WriteExclusive);
    common::OpenForWritingOrStop(file, path, WorldRecord::kSize, common::WriteOpen::Replace,
                                 "creating WORLD.DAT");
  }
  if (int code = file.Write(record.data())) common::RuntimeError(code, "writing WORLD.DAT");
  if (int code = file.Close()) common::RuntimeError(code, "closing WORLD.DAT");
}

}  // namespace world
