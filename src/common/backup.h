#pragma once
// Copies of the game's data files as they were before this program changed
// them, so that a wrong key or a bad edit can be taken back.
//
// A session (one run of the program on one data directory) copies each file
// at most once, just before the first byte it changes: before the first
// write to GAME.DAT, ITEMS.DAT, NODE<n>.DAT, WORLD.DAT, MAP.DAT or
// TRADER.DAT of the data directory, and before the reset deletes a file. A
// save that would leave a file's bytes as they are writes nothing, and so
// copies nothing.
//
// The copies go to <data directory>/backup/<folder>/ under the file's own
// name, with its mode. A session's folder is made by its first copy and
// named "000042_2026-12-14_093005Z": a sequence number one past the
// highest there, then the time in UTC. Folders are ordered by that number
// (folders of the older "2026-12-14_093005" shape come before all), never by
// a clock that may step back.
//
// What is kept is decided per file: its newest 10 distinct versions. A copy
// whose bytes equal the newest copy kept of that file is a hard link to it
// (one version, one set of blocks); otherwise the file system clones it
// where it can (FICLONE: btrfs, XFS), or it is copied. Older versions are
// deleted, then every emptied folder from the oldest on, stopping at the
// first that still holds something: a folder newer than one kept is never
// deleted. Nothing else in backup/ is touched.
//
// A copy is written under a temporary name and renamed when whole, with
// the signals that end the program held meanwhile, so a name in backup/
// always holds a whole copy. backup/ is opened without following a
// symbolic link and everything is done relative to it: a link there means
// backups are off, said once. The data file itself is only read, never
// moved or renamed: the game's nodes hold it.
//
// A copy that cannot be made never stops the change. It is noted for the
// screen (shown at the next key wait) or a command (written to standard
// error): the cause once, and each file then left without a copy.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace common {

// Versions of each file kept in backup/.
constexpr int kBackupVersionsKept = 10;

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
// After that open succeeded, before its first byte is written: copies the
// file as it is through fd (open for reading under the open's sharing
// locks, so a node that held the file has been waited for by the open
// itself). The file position is left where it is.
void BackUpOpenedFile(const std::string& path, int fd, BackupNeed need);

// Before the reset deletes path (any file of the data directory): copies it
// unless the session has. A file a node holds is not waited for: the delete
// that follows is refused for it as well, so nothing is lost.
void BackUpBeforeDeleting(const std::string& path);

// The backup problems noted and not yet taken, one line each: the cause
// once ("Could not back up MAP.DAT (Disk write error: File too large)."),
// then each further file left without a copy.
std::vector<std::string> TakeBackupProblems();

// The session's folder (ending in "/"), empty until the first copy made it.
const std::string& BackupFolder();

// "000042_2026-12-14_093005Z": the folder name for a sequence number and a
// time in UTC.
std::string BackupFolderName(int sequence, int year, int month, int day, int hour, int minute,
                             int second);

}  // namespace common
