#include "common/backup.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <set>
#include <vector>

#include "common/errors.h"
#include "common/files.h"
#include "common/format.h"
#include "platform/clock.h"
#include "platform/directory.h"
#include "platform/fd_guard.h"
#include "platform/share.h"

namespace common {
namespace {

struct BackupState {
  std::string dataDirectory;
  std::string folder;          // "" until the first copy made it
  std::set<std::string> done;  // upper-case names copied (or tried) this session
  bool problemNoted = false;
  std::optional<std::string> problem;  // noted, not yet shown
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

// "2026-12-14_093005" or "2026-12-14_093005-2": a session folder's name.
bool IsSessionFolderName(const std::string& name) {
  static constexpr std::string_view kShape = "dddd-dd-dd_dddddd";
  if (name.size() != kShape.size() && name.size() != kShape.size() + 2) return false;
  for (size_t i = 0; i < kShape.size(); ++i) {
    const bool digit = name[i] >= '0' && name[i] <= '9';
    if (kShape[i] == 'd' ? !digit : name[i] != kShape[i]) return false;
  }
  return name.size() == kShape.size() ||
         (name[kShape.size()] == '-' && name[kShape.size() + 1] >= '2' &&
          name[kShape.size() + 1] <= '9');
}

// Deletes the oldest session folders of root but current until kept remain.
void Rotate(const std::string& root, const std::string& current) {
  std::vector<std::string> sessions;
  if (DIR* dir = opendir(root.c_str())) {
    while (dirent* entry = readdir(dir)) {
      const std::string name = entry->d_name;
      struct stat info {};
      // Only folders this program makes; a link is never followed.
      if (IsSessionFolderName(name) && lstat((root + name).c_str(), &info) == 0 &&
          S_ISDIR(info.st_mode)) {
        sessions.push_back(name);
      }
    }
    closedir(dir);
  }
  std::sort(sessions.begin(), sessions.end());
  size_t count = sessions.size();
  for (const std::string& name : sessions) {
    if (count <= static_cast<size_t>(kBackupSessionsKept)) break;
    if (name == current) continue;
    std::error_code ignored;
    std::filesystem::remove_all(root + name, ignored);
    --count;
  }
}

// Makes the session's folder on the first copy; 0 or the DOS error.
int MakeFolder() {
  if (!state.folder.empty()) return 0;
  const std::string root = state.dataDirectory + "backup/";
  if (mkdir(root.c_str(), 0777) != 0 && errno != EEXIST) return platform::DosErrorFromErrno(errno);
  const platform::TimeOfDay now = platform::TheClock().Now();
  const std::string name =
      BackupFolderName(now.year, now.month, now.day, now.hour, now.minute, now.second);
  // A session started within the same second as another gets "-2" on.
  for (int n = 1; n <= 9; ++n) {
    const std::string candidate = n == 1 ? name : name + "-" + std::to_string(n);
    if (mkdir((root + candidate).c_str(), 0777) == 0) {
      state.folder = root + candidate + "/";
      Rotate(root, candidate);
      return 0;
    }
    if (errno != EEXIST) return platform::DosErrorFromErrno(errno);
  }
  return 5;
}

// Writes all of in, from its byte 0, to out; 0 or the DOS error. The
// position of in is left alone.
int CopyData(int in, int out) {
  // The kernel copies (or shares the blocks) without a trip through here.
  off_t offset = 0;
  for (;;) {
    const ssize_t n = copy_file_range(in, &offset, out, nullptr, 1 << 30, 0);
    if (n == 0) return 0;
    if (n > 0) continue;
    if (errno == EINTR) continue;
    if (errno == EXDEV || errno == EINVAL || errno == ENOSYS || errno == EOPNOTSUPP) break;
    return errno == EIO ? 100 : platform::DosErrorFromErrno(errno);
  }
  std::vector<uint8_t> block(kCopyBlock);
  for (;;) {
    const ssize_t got = pread(in, block.data(), block.size(), offset);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) return 100;
    if (got == 0) return 0;
    for (ssize_t done = 0; done < got;) {
      const ssize_t put = write(out, block.data() + done, static_cast<size_t>(got - done));
      if (put < 0 && errno == EINTR) continue;
      if (put <= 0) return put < 0 ? platform::DosErrorFromErrno(errno) : 101;
      done += put;
    }
    offset += got;
  }
}

std::string BaseName(const std::string& path) {
  const size_t slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

// Copies what in holds into the session's folder as name; 0 or the DOS error.
int CopyIntoFolder(int in, const std::string& name) {
  if (int made = MakeFolder()) return made;
  const std::string target = state.folder + name;
  platform::FdGuard out{
      open(target.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666)};
  if (out.fd < 0) return platform::DosErrorFromErrno(errno);
  int dosError = CopyData(in, out.fd);
  if (close(out.fd) != 0 && dosError == 0) dosError = 101;
  out.fd = -1;
  if (dosError != 0) unlink(target.c_str());  // a part of the file is no copy of it
  return dosError;
}

void NoteProblem(const std::string& name, int dosError) {
  if (state.problemNoted) return;
  state.problemNoted = true;
  state.problem = "Could not back up " + name + " (" + ErrorText(dosError) + ").";
}

}  // namespace

void StartBackupSession(const std::string& dataDirectory) {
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
  if (int dosError = CopyIntoFolder(fd, name)) NoteProblem(name, dosError);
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
  if (opened.fd < 0) return NoteProblem(name, opened.error);
  platform::FdGuard in{opened.fd};
  if (int dosError = CopyIntoFolder(in.fd, name)) NoteProblem(name, dosError);
}

std::optional<std::string> TakeBackupProblem() {
  std::optional<std::string> problem = std::move(state.problem);
  state.problem.reset();
  return problem;
}

const std::string& BackupFolder() {
  return state.folder;
}

std::string BackupFolderName(int year, int month, int day, int hour, int minute, int second) {
  char text[96];
  std::snprintf(text, sizeof text, "%04d-%02d-%02d_%02d%02d%02d", year, month, day, hour, minute,
                second);
  return text;
}

}  // namespace common
