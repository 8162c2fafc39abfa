#include "common/backup.h"

#include <dirent.h>
#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <set>
#include <utility>
#include <vector>

#include "common/errors.h"
#include "common/files.h"
#include "common/format.h"
#include "platform/directory.h"
#include "platform/fd_guard.h"
#include "platform/share.h"
#include "platform/signals.h"

namespace common {
namespace {

struct BackupState {
  std::string dataDirectory;
  std::string folder;                 // "" until the first copy made it
  std::string folderName;             // its name in backup/
  int root = -1;                      // backup/, opened by the first copy
  int session = -1;                   // the session's folder
  bool off = false;                   // backup/ is a symbolic link
  std::set<std::string> done;         // upper-case names copied (or tried) this session
  std::string cause;                  // the cause told already ("" none)
  std::vector<std::string> problems;  // noted, not yet taken
};
BackupState state;

constexpr size_t kCopyBlock = 1 << 16;
// A copy before a delete reads the file as a node's neighbour may: letting
// others read and write, or, beside a node that holds it in compatibility
// mode, in that mode.
constexpr platform::ShareMode kBackupReads[] = {
    {platform::ShareAccess::Read, platform::ShareDeny::None},
    {platform::ShareAccess::Read, platform::ShareDeny::Compatibility},
};

// Why a copy was not made: a DOS code, with errno when the system gave one.
struct Failure {
  int dosError = 0;
  int error = 0;
  bool linked = false;  // backup/ is a symbolic link: backups are off
};

Failure FromErrno(int error) {
  return {platform::DosErrorFromErrno(error), error};
}

bool IsDataFileName(const std::string& upper) {
  for (std::string_view name : {"GAME.DAT", "ITEMS.DAT", "WORLD.DAT", "MAP.DAT", "TRADER.DAT"})
    if (upper == name) return true;
  // NODE<n>.DAT
  constexpr std::string_view kHead = "NODE", kTail = ".DAT";
  if (upper.size() <= kHead.size() + kTail.size() || upper.compare(0, 4, kHead) != 0 ||
      upper.compare(upper.size() - kTail.size(), kTail.size(), kTail) != 0) {
    return false;
  }
  return std::all_of(upper.begin() + kHead.size(), upper.end() - kTail.size(),
                     [](char c) { return c >= '0' && c <= '9'; });
}

bool Matches(std::string_view name, std::string_view shape) {
  if (name.size() != shape.size()) return false;
  for (size_t i = 0; i < shape.size(); ++i) {
    const bool digit = name[i] >= '0' && name[i] <= '9';
    if (shape[i] == 'd' ? !digit : name[i] != shape[i]) return false;
  }
  return true;
}

// A folder this program made, in the order of making: the older shape
// ("2026-12-14_093005", "-2" on for a second one) first, by name; then the
// numbered ones by number.
struct Folder {
  bool numbered = false;
  long sequence = 0;
  std::string name;
  bool operator<(const Folder& other) const {
    if (numbered != other.numbered) return !numbered;
    if (numbered) return sequence < other.sequence;
    return name < other.name;
  }
};

std::optional<Folder> SessionFolder(const std::string& name) {
  static constexpr std::string_view kNumbered = "dddddd_dddd-dd-dd_ddddddZ";
  static constexpr std::string_view kOlder = "dddd-dd-dd_dddddd";
  if (Matches(name, kNumbered)) return Folder{true, std::stol(name.substr(0, 6)), name};
  if (Matches(name, kOlder) ||
      (name.size() == kOlder.size() + 2 && Matches(name.substr(0, kOlder.size()), kOlder) &&
       name[kOlder.size()] == '-' && name.back() >= '2' && name.back() <= '9')) {
    return Folder{false, 0, name};
  }
  return std::nullopt;
}

// The session folders in root (real folders, never a link), oldest first.
std::vector<Folder> Folders(int root) {
  std::vector<Folder> folders;
  const int listing = openat(root, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (listing < 0) return folders;
  DIR* dir = fdopendir(listing);
  if (dir == nullptr) {
    close(listing);
    return folders;
  }
  while (dirent* entry = readdir(dir)) {
    const std::optional<Folder> folder = SessionFolder(entry->d_name);
    struct stat info {};
    if (folder && fstatat(root, entry->d_name, &info, AT_SYMLINK_NOFOLLOW) == 0 &&
        S_ISDIR(info.st_mode)) {
      folders.push_back(*folder);
    }
  }
  closedir(dir);
  std::sort(folders.begin(), folders.end());
  return folders;
}

// The entry of folder (in root) that is a copy of the data file upper, by
// any letter case; "" when none.
std::string CopyIn(int root, const std::string& folder, const std::string& upper,
                   struct stat& info) {
  platform::FdGuard fd{
      openat(root, folder.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC)};
  if (fd.fd < 0) return "";
  DIR* dir = fdopendir(fd.fd);
  if (dir == nullptr) return "";
  fd.fd = -1;
  std::string found;
  while (dirent* entry = readdir(dir)) {
    if (UpperText(entry->d_name) != upper) continue;
    if (fstatat(dirfd(dir), entry->d_name, &info, AT_SYMLINK_NOFOLLOW) == 0 &&
        S_ISREG(info.st_mode)) {
      found = entry->d_name;
      break;
    }
  }
  closedir(dir);
  return found;
}

// Keeps the newest kBackupVersionsKept distinct versions of the data file
// upper (copies that are one file through hard links are one version),
// then deletes emptied folders from the oldest on.
void Rotate(const std::string& upper) {
  const std::vector<Folder> folders = Folders(state.root);
  std::set<std::pair<dev_t, ino_t>> kept;
  for (auto folder = folders.rbegin(); folder != folders.rend(); ++folder) {
    struct stat info {};
    const std::string name = CopyIn(state.root, folder->name, upper, info);
    if (name.empty()) continue;
    const std::pair<dev_t, ino_t> version{info.st_dev, info.st_ino};
    if (kept.count(version) != 0) continue;
    if (kept.size() < static_cast<size_t>(kBackupVersionsKept)) {
      kept.insert(version);
      continue;
    }
    platform::FdGuard fd{
        openat(state.root, folder->name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC)};
    if (fd.fd >= 0) (void)unlinkat(fd.fd, name.c_str(), 0);
  }
  for (const Folder& folder : folders) {
    if (folder.name == state.folderName) break;
    if (unlinkat(state.root, folder.name.c_str(), AT_REMOVEDIR) != 0) break;  // holds something
  }
}

// Opens backup/ and makes the session's folder on the first copy.
Failure OpenFolder() {
  if (state.session >= 0) return {};
  if (state.off) return {5, 0, true};
  const std::string root = state.dataDirectory + "backup";
  const int flags = O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC;
  if (state.root < 0) {
    state.root = open(root.c_str(), flags);
    if (state.root < 0 && errno == ENOENT) {
      if (mkdir(root.c_str(), 0777) != 0 && errno != EEXIST) return FromErrno(errno);
      state.root = open(root.c_str(), flags);
    }
    if (state.root < 0) {
      const int error = errno;
      struct stat info {};
      if (lstat(root.c_str(), &info) == 0 && S_ISLNK(info.st_mode)) {
        state.off = true;
        return {5, 0, true};
      }
      return FromErrno(error);
    }
  }
  long sequence = 0;
  for (const Folder& folder : Folders(state.root))
    if (folder.numbered) sequence = std::max(sequence, folder.sequence);
  const std::time_t now = std::time(nullptr);
  std::tm utc{};
  gmtime_r(&now, &utc);
  // Another session may take a number at the same moment: the next one then.
  for (int tries = 0; tries < 100; ++tries) {
    const std::string name =
        BackupFolderName(static_cast<int>(++sequence % 1000000), utc.tm_year + 1900, utc.tm_mon + 1,
                         utc.tm_mday, utc.tm_hour, utc.tm_min, utc.tm_sec);
    if (mkdirat(state.root, name.c_str(), 0777) != 0) {
      if (errno == EEXIST) continue;
      return FromErrno(errno);
    }
    state.session = openat(state.root, name.c_str(), flags);
    if (state.session < 0) return FromErrno(errno);
    state.folderName = name;
    state.folder = root + "/" + name + "/";
    return {};
  }
  return {5, EEXIST};
}

// Whether the files open as a and b hold the same bytes (b's length known).
bool SameBytes(int a, int b, off_t length) {
  std::vector<uint8_t> left(kCopyBlock), right(kCopyBlock);
  for (off_t at = 0; at < length;) {
    const ssize_t got = pread(a, left.data(), left.size(), at);
    if (got <= 0) return false;
    const ssize_t other = pread(b, right.data(), static_cast<size_t>(got), at);
    if (other != got || std::memcmp(left.data(), right.data(), static_cast<size_t>(got)) != 0)
      return false;
    at += got;
  }
  uint8_t beyond = 0;
  return pread(a, &beyond, 1, length) == 0;
}

// Links name in the session's folder to the newest copy kept of the same
// file when it holds the same bytes as in; true when linked.
bool LinkToSameVersion(int in, const std::string& name, const struct stat& source) {
  const std::string upper = UpperText(name);
  const std::vector<Folder> folders = Folders(state.root);
  for (auto folder = folders.rbegin(); folder != folders.rend(); ++folder) {
    if (folder->name == state.folderName) continue;
    struct stat info {};
    const std::string found = CopyIn(state.root, folder->name, upper, info);
    if (found.empty()) continue;
    if (info.st_size != source.st_size || (info.st_mode & 07777) != (source.st_mode & 07777))
      return false;
    platform::FdGuard older{
        openat(state.root, folder->name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC)};
    if (older.fd < 0) return false;
    platform::FdGuard copy{openat(older.fd, found.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC)};
    if (copy.fd < 0 || !SameBytes(in, copy.fd, info.st_size)) return false;
    return linkat(older.fd, found.c_str(), state.session, name.c_str(), 0) == 0;
  }
  return false;
}

// Writes all of in, from its byte 0, to out: shares the blocks where the
// file system can, else lets the kernel copy, else copies here. 0 or errno.
// The position of in is left alone.
int CopyData(int in, int out) {
  if (ioctl(out, FICLONE, in) == 0) return 0;
  off_t offset = 0;
  for (;;) {
    const ssize_t n = copy_file_range(in, &offset, out, nullptr, 1 << 30, 0);
    if (n == 0) return 0;
    if (n > 0) continue;
    if (errno == EINTR) continue;
    if (errno == EXDEV || errno == EINVAL || errno == ENOSYS || errno == EOPNOTSUPP) break;
    return errno;
  }
  std::vector<uint8_t> block(kCopyBlock);
  for (;;) {
    const ssize_t got = pread(in, block.data(), block.size(), offset);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) return errno;
    if (got == 0) return 0;
    for (ssize_t done = 0; done < got;) {
      const ssize_t put = write(out, block.data() + done, static_cast<size_t>(got - done));
      if (put < 0 && errno == EINTR) continue;
      if (put <= 0) return put < 0 ? errno : ENOSPC;
      done += put;
    }
    offset += got;
  }
}

std::string BaseName(const std::string& path) {
  const size_t slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

// Copies what in holds into the session's folder as name.
Failure CopyIntoFolder(int in, const std::string& name) {
  if (Failure failure = OpenFolder(); failure.dosError != 0) return failure;
  struct stat source {};
  if (fstat(in, &source) != 0) return FromErrno(errno);
  // Under a temporary name until whole; what ends the program waits.
  platform::HoldEndingSignals();
  struct Release {
    ~Release() { platform::ReleaseEndingSignals(); }
  } release;
  if (LinkToSameVersion(in, name, source)) {
    Rotate(UpperText(name));
    return {};
  }
  const std::string temporary = "." + name + ".part";
  (void)unlinkat(state.session, temporary.c_str(), 0);  // left by a run that was killed
  platform::FdGuard out{openat(state.session, temporary.c_str(),
                               O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600)};
  if (out.fd < 0) return FromErrno(errno);
  int error = CopyData(in, out.fd);
  if (error == 0 && fchmod(out.fd, source.st_mode & 07777) != 0) error = errno;
  if (error == 0 && fdatasync(out.fd) != 0 && errno != EINVAL) error = errno;
  if (close(std::exchange(out.fd, -1)) != 0 && error == 0) error = errno;
  if (error == 0 && renameat(state.session, temporary.c_str(), state.session, name.c_str()) != 0)
    error = errno;
  if (error != 0) {
    (void)unlinkat(state.session, temporary.c_str(), 0);  // a part of the file is no copy of it
    return FromErrno(error);
  }
  Rotate(UpperText(name));
  return {};
}

void NoteProblem(const std::string& name, const Failure& failure) {
  std::string cause;
  if (failure.linked) {
    cause = "Backups are off: " + state.dataDirectory + "backup is a symbolic link.";
  } else {
    cause = ErrorText(failure.dosError);
    if (failure.error != 0) cause += ": " + std::string(std::strerror(failure.error));
  }
  if (cause != state.cause) {
    state.cause = cause;
    state.problems.push_back(failure.linked ? cause
                                            : "Could not back up " + name + " (" + cause + ").");
    if (!failure.linked) return;
  }
  state.problems.push_back(name + " was changed without a copy.");
}

}  // namespace

void StartBackupSession(const std::string& dataDirectory) {
  if (state.session >= 0) close(state.session);
  if (state.root >= 0) close(state.root);
  state = BackupState{};
  state.dataDirectory = dataDirectory;
}

BackupNeed BackupNeedBeforeWriting(const std::string& path) {
  if (state.dataDirectory.empty()) return BackupNeed::None;
  const std::string name = BaseName(path);
  const std::string upper = UpperText(name);
  // Once a file is done, a write costs this look-up and nothing more.
  if (!IsDataFileName(upper) || state.done.count(upper) != 0) return BackupNeed::None;
  const std::string directory = path.substr(0, path.size() - name.size());
  if (directory != state.dataDirectory && !platform::SameDirectory(directory, state.dataDirectory))
    return BackupNeed::None;
  struct stat info {};
  return lstat(path.c_str(), &info) == 0 ? BackupNeed::CopyAfterOpen : BackupNeed::NothingThere;
}

void BackUpOpenedFile(const std::string& path, int fd, BackupNeed need) {
  if (need == BackupNeed::None) return;
  const std::string name = BaseName(path);
  if (!state.done.insert(UpperText(name)).second || need == BackupNeed::NothingThere) return;
  if (Failure failure = CopyIntoFolder(fd, name); failure.dosError != 0) NoteProblem(name, failure);
}

void BackUpBeforeDeleting(const std::string& path) {
  if (state.dataDirectory.empty()) return;
  const std::string name = BaseName(path);
  const std::string upper = UpperText(name);
  if (state.done.count(upper) != 0) return;
  platform::SharedOpen opened;
  for (const platform::ShareMode& mode : kBackupReads) {
    opened = platform::OpenShared(path, mode);
    if (opened.fd >= 0 || opened.error != 5) break;
  }
  // Not there, or held by a node, which keeps the delete from it too: a
  // later reset of the session may find it and copy it then.
  if (opened.fd < 0 && (opened.error == 2 || opened.error == 3 || opened.error == 5)) return;
  state.done.insert(upper);
  if (opened.fd < 0) return NoteProblem(name, {opened.error, 0, false});
  platform::FdGuard in{opened.fd};
  if (Failure failure = CopyIntoFolder(in.fd, name); failure.dosError != 0)
    NoteProblem(name, failure);
}

std::vector<std::string> TakeBackupProblems() {
  return std::exchange(state.problems, {});
}

const std::string& BackupFolder() {
  return state.folder;
}

std::string BackupFolderName(int sequence, int year, int month, int day, int hour, int minute,
                             int second) {
  char text[128];
  std::snprintf(text, sizeof text, "%06d_%04d-%02d-%02d_%02d%02d%02dZ", sequence, year, month, day,
                hour, minute, second);
  return text;
}

}  // namespace common
