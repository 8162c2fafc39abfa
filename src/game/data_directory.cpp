#include "game/data_directory.h"

#include "common/backup.h"
#include "common/files.h"

namespace game {
namespace {

struct DirectoryState {
  std::string dataDirectory = "/";
  std::string exportPath;
  std::string importPath;
};
DirectoryState state;

}  // namespace

const std::string& DataDirectory() {
  return state.dataDirectory;
}

void SetDataDirectory(std::string directory) {
  if (directory.empty() || directory.back() != '/') directory += '/';
  state.dataDirectory = std::move(directory);
  // Each run on a data directory is one backup session.
  common::StartBackupSession(state.dataDirectory);
  state.exportPath = state.dataDirectory + "CRAP.DAT";
  state.importPath = state.dataDirectory + "MAP.DAT";
}

std::string DataPath(std::string_view name) {
  return common::ResolveDataPath(state.dataDirectory, std::string(name));
}

const std::string& ExportPath() {
  return state.exportPath;
}
void SetExportPath(std::string path) {
  state.exportPath = std::move(path);
}
const std::string& ImportPath() {
  return state.importPath;
}
void SetImportPath(std::string path) {
  state.importPath = std::move(path);
}

}  // namespace game
