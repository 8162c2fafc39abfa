#include "game/data_directory.h"

#include "common/backup.h"
#include "common/errors.h"
#include "common/files.h"

namespace game {
namespace {

struct DirectoryState {
  std::string dataDirectory = "/";
  std::string exportPath;
  std::string importPath;
  bool exportTyped = false;
  bool importTyped = false;
};
DirectoryState state;

}  // namespace

const std::string& DataDirectory() {
  return state.dataDirectory;
}

void SetDataDirectory(std::string directory) {
  if (directory.empty() || directory.back() != '/') directory += '/';
  state.dataDirectory = std::move(directory);
  // ERROR.LOG is the data directory's, like every other file of the game.
  common::SetErrorLogDirectory(state.dataDirectory);
  // Each run on a data directory is one backup session.
  common::StartBackupSession(state.dataDirectory);
  state.exportPath.clear();
  state.importPath.clear();
  state.exportTyped = false;
  state.importTyped = false;
}

std::string DataPath(std::string_view name) {
  return common::ResolveDataPath(state.dataDirectory, std::string(name));
}

// Until the operator types a name, the defaults are data files, found in
// whatever letter case they have (crap.dat, map.dat).
std::string ExportPath() {
  return state.exportTyped ? state.exportPath : DataPath("CRAP.DAT");
}
void SetExportPath(std::string path) {
  state.exportPath = std::move(path);
  state.exportTyped = true;
}
std::string ImportPath() {
  return state.importTyped ? state.importPath : DataPath("MAP.DAT");
}
void SetImportPath(std::string path) {
  state.importPath = std::move(path);
  state.importTyped = true;
}

}  // namespace game
