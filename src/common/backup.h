#pragma once
// Copies of the game's data files as they were before this program changed
// them, so that a wrong key or a bad edit can be taken back.
//
// A session (one run of the program on one data directory) copies each file
// at most once, just before its first change: before the first write to
// GAME.DAT, ITEMS.DAT, NODE<n>.DAT, WORLD.DAT, MAP.DAT or TRADER.DAT of the
// data directory, and before the reset deletes a file. The copies go to
// <data directory>/backup/<YYYY-MM-DD_HHMMSS>/ under the file's own name,
// the folder made (at the clock's time) by the session's first copy; the
// newest 10 session folders are kept and older ones deleted. The data file
// itself is only read, never moved or renamed: the game's nodes hold it.
//
// A copy that cannot be made is noted (the first of the session only) for
// the screen to show at its next key wait, and the change goes on.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace common {

// Session folders kept in backup/.
constexpr int kBackupSessionsKept = 10;

// Starts a new session for dataDirectory (ending in "/"): nothing copied
// yet, no folder made yet, no problem noted.
void StartBackupSession(const std::string& dataDirectory);

// What a write open of a file needs from the backup.
enum class BackupNeed : uint8_t {
  None,           // not a data file of the data directory, or copied already
  CopyAfterOpen,  // copy it through the descriptor the open gives
  NothingThere,   // its first change, but there is no file yet to copy
};
// Asked just before path is opened for writing.
BackupNeed BackupNeedBeforeWriting(const std::string& path);
// Right after that open succeeded, before a byte is written: copies the file
// as it is through fd (open for reading and writing under the open's
// sharing locks, so a node that held the file has been waited for by the
// open itself). The file position is left where it is.
void BackUpOpenedFile(const std::string& path, int fd, BackupNeed need);

// Before the reset deletes path (any file of the data directory): copies it
// unless the session has. A file a node holds is not waited for: the delete
// that follows is refused for it as well, so nothing is lost.
void BackUpBeforeDeleting(const std::string& path);

// The session's first backup problem, as one line for the operator; given
// once, nothing afterwards.
std::optional<std::string> TakeBackupProblem();

// The session's folder (ending in "/"), empty until the first copy made it.
const std::string& BackupFolder();

// "2026-12-14_093005": the folder name for a time.
std::string BackupFolderName(int year, int month, int day, int hour, int minute, int second);

}  // namespace common
