#pragma once
// The game's data directory and the paths the editors share. Start-up sets
// the directory from the program's own path; every editor names its data
// files through DataPath.
#include <string>
#include <string_view>

namespace game {

// The data directory, ending in "/": the one given on the command line, or
// found from how the program was started. Every file the program reads or
// writes by a fixed name is there (VARLIST.DAT, ITEMS.TXT, ERROR.LOG too).
const std::string& DataDirectory();
// Sets the data directory, and with it ExportPath, ImportPath and where
// ERROR.LOG is kept; starts a new backup session there (common/backup.h).
void SetDataDirectory(std::string directory);
// A data file's path in the data directory (found whatever its letter case).
std::string DataPath(std::string_view name);

// The file the world editor last exported a screen to, and the file the
// screen editor last imported one from.
std::string ExportPath();
void SetExportPath(std::string path);
std::string ImportPath();
void SetImportPath(std::string path);

}  // namespace game
