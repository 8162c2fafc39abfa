#include "platform/share.h"

#include <fcntl.h>
#include <pwd.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <deque>

#include "platform/share_internal.h"

namespace platform {
namespace {

using share_detail::Held;
using share_detail::Target;

// Byte 0x100000000: far past the data of any file the game keeps.
constexpr off_t kLockBase = 0x100000000LL;

bool LocksUnsupported(int err) {
  return err == ENOLCK || err == EINVAL || err == EOPNOTSUPP || err == ENOTSUP;
}

bool Reads(const ShareMode& mode) {
  return mode.access != ShareAccess::Write;
}
bool Writes(const ShareMode& mode) {
  return mode.access != ShareAccess::Read;
}
bool DeniesRead(const ShareMode& mode) {
  return mode.deny == ShareDeny::All || mode.deny == ShareDeny::Read;
}
bool DeniesWrite(const ShareMode& mode) {
  return mode.deny == ShareDeny::All || mode.deny == ShareDeny::Write;
}

// The type of a lock another open holds on [start, start + length) (length
// 0: to the end), F_UNLCK when none; -1 when it cannot be told.
int OtherLock(int fd, off_t start, off_t length) {
  struct flock probe {};
  probe.l_type = F_WRLCK;
  probe.l_whence = SEEK_SET;
  probe.l_start = start;
  probe.l_len = length;
  if (fcntl(fd, F_OFD_GETLK, &probe) != 0) return -1;
  return probe.l_type;
}

bool SetLock(int fd, short type, off_t start, off_t length) {
  struct flock lock {};
  lock.l_type = type;
  lock.l_whence = SEEK_SET;
  lock.l_start = start;
  lock.l_len = length;
  return fcntl(fd, F_OFD_SETLK, &lock) == 0;
}

// ---- byte: one lock byte at 0x100000000 -----------------------------------
//
// The nodes probe the byte, refuse by what they find, and lock it only for
// some modes (compatibility and deny-none opens leave no trace). This program
// shows more of itself than they do: a read lock while it reads with
// deny-write or deny-all, a write lock whenever it writes.

// Whether the nodes' rules refuse mode beside a lock of type found.
bool ByteRefuses(const ShareMode& mode, int found) {
  if (found == F_UNLCK) return false;
  const bool writeLock = found == F_WRLCK;
  switch (mode.access) {
    case ShareAccess::Read:  // refused by a write lock; denying reading, by any
      return writeLock || mode.deny == ShareDeny::All || mode.deny == ShareDeny::Read;
    case ShareAccess::Write:  // refused by any lock; deny-read and deny-none by a read lock
      return mode.deny == ShareDeny::Read || mode.deny == ShareDeny::None ? !writeLock : true;
    case ShareAccess::ReadWrite:
      return true;
  }
  return true;
}

int ByteOpen(const Target& target, ShareMode mode) {
  int found = OtherLock(target.fd, kLockBase, 1);
  if (found < 0) return 0;  // cannot be seen here (no locks on this file system): as the nodes
  if (found == F_UNLCK) found = OtherLock(target.fd, 0, 0);  // the whole-file form
  if (found < 0) return 0;
  if (ByteRefuses(mode, found)) return 5;
  short type = F_UNLCK;
  if (Writes(mode)) {
    type = F_WRLCK;
  } else if (DeniesWrite(mode)) {
    type = F_RDLCK;
  }
  if (type == F_UNLCK) return 0;
  if (SetLock(target.fd, type, kLockBase, 1)) return 0;
  return LocksUnsupported(errno) ? 0 : 5;
}

// A delete takes the byte for writing on a descriptor that may write, and
// is refused by any other lock on the file.
int ByteDelete(const Target& target) {
  if ((fcntl(target.fd, F_GETFL) & O_ACCMODE) == O_RDWR &&
      !SetLock(target.fd, F_WRLCK, kLockBase, 1) && !LocksUnsupported(errno)) {
    return 5;
  }
  const int found = OtherLock(target.fd, 0, 0);
  return found > 0 && found != F_UNLCK ? 5 : 0;
}

// ---- pre9: six lock bytes, the parent folder's lock and its inode byte ------
//
//   B+0 compatibility mode   B+1 a sharing mode   B+2 denies reading
//   B+3 denies writing       B+4 reads            B+5 writes
//
// An open takes read locks on the bytes that describe it, then asks whether
// any other open holds a byte that rules it out; all of it under flock() of
// the parent folder, which the nodes hold around their opens and deletes.
// While open, a read lock on the parent folder at the file's inode number
// says "the file is open" to a delete.

enum LockByte : int {
  kCompatibility = 0,
  kSharing = 1,
  kDeniesRead = 2,
  kDeniesWrite = 3,
  kReads = 4,
  kWrites = 5,
};
constexpr int kLockBytes = 6;

bool TakeReadLock(int fd, int byte) {
  return SetLock(fd, F_RDLCK, kLockBase + byte, 1);
}

// True when another open holds any lock on the bytes [first, first + count).
bool OthersHold(int fd, int first, int count) {
  const int found = OtherLock(fd, kLockBase + first, count);
  return found != F_UNLCK;  // cannot tell (-1): refuse
}

// Takes this open's bytes, then looks for an open that rules it out.
int ClaimSixBytes(int fd, const ShareMode& mode) {
  const bool compatibility = mode.deny == ShareDeny::Compatibility;
  int held[kLockBytes];
  int heldCount = 0;
  held[heldCount++] = compatibility ? kCompatibility : kSharing;
  if (!compatibility) {
    if (DeniesRead(mode)) held[heldCount++] = kDeniesRead;
    if (DeniesWrite(mode)) held[heldCount++] = kDeniesWrite;
    if (Reads(mode)) held[heldCount++] = kReads;
    if (Writes(mode)) held[heldCount++] = kWrites;
  }
  for (int i = 0; i < heldCount; ++i) {
    if (TakeReadLock(fd, held[i])) continue;
    // A file system without locks shares like DOS without SHARE: not at all.
    if (LocksUnsupported(errno)) return 0;
    return 5;
  }

  int refusedBy[kLockBytes];
  int refusedCount = 0;
  if (compatibility) {
    refusedBy[refusedCount++] = kSharing;
  } else {
    refusedBy[refusedCount++] = kCompatibility;
    if (Reads(mode)) refusedBy[refusedCount++] = kDeniesRead;
    if (Writes(mode)) refusedBy[refusedCount++] = kDeniesWrite;
    if (DeniesRead(mode)) refusedBy[refusedCount++] = kReads;
    if (DeniesWrite(mode)) refusedBy[refusedCount++] = kWrites;
  }
  for (int i = 0; i < refusedCount; ++i) {
    if (OthersHold(fd, refusedBy[i], 1)) return 5;
  }
  return 0;
}

std::string ParentOf(const std::string& path) {
  const size_t slash = path.find_last_of('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

// The parent folder, locked for the open's check and claim (never waiting:
// a node inside counts as a refusal that the caller retries); -1 and error
// 5 when busy, -1 and error 0 when the folder cannot be locked at all.
int LockParent(const std::string& path, int& error) {
  error = 0;
  int fd = open(ParentOf(path).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return -1;
  while (flock(fd, LOCK_EX | LOCK_NB) != 0) {
    if (errno == EINTR) continue;
    if (errno == EWOULDBLOCK) error = 5;
    close(fd);
    return -1;
  }
  return fd;
}

int Pre9Open(const Target& target, ShareMode mode, Held& held) {
  int error = 0;
  const int parent = LockParent(target.path, error);
  if (parent < 0 && error != 0) return error;
  int result = ClaimSixBytes(target.fd, mode);
  if (result == 0 && parent >= 0) {
    // "Open" on the parent folder, at the file's inode number.
    if (!SetLock(parent, F_RDLCK, static_cast<off_t>(target.info.st_ino), 1) &&
        !LocksUnsupported(errno)) {
      result = 5;
    }
  }
  if (parent >= 0) {
    flock(parent, LOCK_UN);
    if (result == 0) {
      held.descriptors.push_back(parent);
    } else {
      close(parent);
    }
  }
  return result;
}

int Pre9Delete(const Target& target, Held& held) {
  int error = 0;
  const int parent = LockParent(target.path, error);
  if (parent < 0 && error != 0) return error;
  if (parent >= 0) held.descriptors.push_back(parent);  // the lock lasts until the unlink is done
  if ((fcntl(target.fd, F_GETFL) & O_ACCMODE) == O_RDWR) {
    if (!SetLock(target.fd, F_WRLCK, kLockBase, kLockBytes) && !LocksUnsupported(errno)) return 5;
  } else if (OthersHold(target.fd, 0, kLockBytes)) {
    return 5;
  }
  if (parent >= 0) {
    const int found = OtherLock(parent, static_cast<off_t>(target.info.st_ino), 1);
    if (found > 0 && found != F_UNLCK) return 5;
  }
  return 0;
}

// ---- lease: no other process has the file open -----------------------------

volatile sig_atomic_t leaseBreaks = 0;

// The kernel signals the lease holder when another process opens the file;
// that open waits until the write is done and the descriptor closed.
void OnLeaseBreak(int) {
  leaseBreaks = leaseBreaks + 1;
}

void CatchLeaseBreaks() {
  static bool caught = false;
  if (caught) return;
  caught = true;
  struct sigaction action {};
  action.sa_handler = OnLeaseBreak;
  action.sa_flags = SA_RESTART;
  sigemptyset(&action.sa_mask);
  sigaction(SIGIO, &action, nullptr);
}

// Whether this process has another descriptor open on the file (its own
// opens keep a lease away just as another process's would).
bool OwnOtherDescriptor(int fd, const struct stat& info) {
  for (int other = 0; other < 1024; ++other) {
    if (other == fd) continue;
    struct stat seen {};
    if (fstat(other, &seen) != 0) continue;
    if (seen.st_dev == info.st_dev && seen.st_ino == info.st_ino) return true;
  }
  return false;
}

struct State {
  ShareSettings settings;
  struct Open {
    int fd;
    Held held;
  };
  std::vector<Open> opens;
  std::deque<std::string> notices;
  bool leaseNoticed = false;
};

State& TheState() {
  static State state;
  return state;
}

void Notice(std::string text) {
  TheState().notices.push_back(std::move(text));
}

int LeaseTake(const Target& target) {
  CatchLeaseBreaks();
  if (fcntl(target.fd, F_SETLEASE, F_WRLCK) == 0) return 0;
  const int err = errno;
  if (err == EAGAIN || err == EBUSY) {
    // Another process has it open: a refusal. This program's own other
    // descriptors cannot be told from it, so they let the write go on.
    return OwnOtherDescriptor(target.fd, target.info) ? 0 : 5;
  }
  // Not the owner and no CAP_LEASE, or a file system without leases.
  if (!TheState().leaseNoticed) {
    TheState().leaseNoticed = true;
    Notice(
        "Files cannot be leased here: nodes of emulators that\nshow no locks are not seen while "
        "files are written.");
  }
  return 0;
}

// ---- the protocols together -------------------------------------------------

int ClaimAll(const Target& target, ShareMode mode, bool leased, Held& held) {
  const ShareSettings& settings = TheState().settings;
  int result = 0;
  if (settings.byte) result = ByteOpen(target, mode);
  if (result == 0 && settings.pre9) result = Pre9Open(target, mode, held);
  if (result == 0 && settings.dosemu2) result = share_detail::Dosemu2Open(target, mode, held);
  if (result == 0 && settings.lease && leased) result = LeaseTake(target);
  return result;
}

// Never blocks (a FIFO or a device waits for a partner otherwise) and never
// becomes the controlling terminal.
int OpenDescriptor(const std::string& path, int flags, mode_t permissions = 0) {
  int fd;
  do {
    fd = open(path.c_str(), flags | O_CLOEXEC | O_NONBLOCK | O_NOCTTY, permissions);
  } while (fd < 0 && errno == EINTR);
  return fd;
}

// A file with no write bit stands for DOS's read-only attribute: a sysop who
// set it wants the file kept, and DOS refused any write for anyone, where
// Linux lets root through.
bool ReadOnly(const struct stat& info) {
  return (info.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0;
}

// Only plain files are data files: a FIFO, a device or a directory is
// refused (5), and a file opened to write must not be read-only.
int CheckOpened(int fd, bool writes, struct stat& info) {
  if (fstat(fd, &info) != 0) return DosErrorFromErrno(errno);
  if (!S_ISREG(info.st_mode)) return 5;
  if (writes && ReadOnly(info)) return 5;
  return 0;
}

SharedOpen Refuse(int fd, int error) {
  close(fd);
  return SharedOpen{-1, error};
}

// Checks and claims in every protocol; the open is kept with its claims,
// or closed with none.
SharedOpen Claim(const std::string& path, int fd, ShareMode mode, bool checkFile, bool leased) {
  struct stat info {};
  if (int error = CheckOpened(fd, Writes(mode), info); error != 0 && checkFile) {
    return Refuse(fd, error);
  }
  Held held;
  const Target target{path, fd, info};
  if (int error = ClaimAll(target, mode, leased, held); error != 0) {
    share_detail::Release(held);
    return Refuse(fd, error);
  }
  std::vector<State::Open>& opens = TheState().opens;
  for (size_t i = 0; i < opens.size(); ++i) {
    // The number came back from the system: its old open was closed
    // without CloseShared, and what it held goes now.
    if (opens[i].fd != fd) continue;
    share_detail::Release(opens[i].held);
    opens.erase(opens.begin() + static_cast<std::ptrdiff_t>(i));
    break;
  }
  if (!held.entries.empty() || !held.descriptors.empty()) {
    opens.push_back(State::Open{fd, std::move(held)});
  }
  return SharedOpen{fd, 0};
}

}  // namespace

namespace share_detail {

void Release(Held& held) {
  for (auto entry = held.entries.rbegin(); entry != held.entries.rend(); ++entry) {
    ReleaseDosemu2Entry(*entry);
  }
  held.entries.clear();
  for (int fd : held.descriptors) close(fd);
  held.descriptors.clear();
}

std::string UserName(uid_t uid) {
  if (const passwd* entry = getpwuid(uid)) return entry->pw_name;
  return std::to_string(uid);
}

}  // namespace share_detail

bool DecodeOpenMode(uint8_t openMode, ShareMode& mode) {
  const int access = openMode & 0x07;
  const int sharing = (openMode >> 4) & 0x07;
  if (access > 2 || sharing > 4 || (openMode & 0x08) != 0) return false;
  mode.access = static_cast<ShareAccess>(access);
  mode.deny = static_cast<ShareDeny>(sharing);
  return true;
}

int DosErrorFromErrno(int err) {
  switch (err) {
    case ENOENT:
      return 2;
    case ENOTDIR:
    case ENAMETOOLONG:
    case ELOOP:
      return 3;
    case EMFILE:
    case ENFILE:
      return 4;
    case ENOSPC:
    case EIO:
    case EDQUOT:
    case EFBIG:
      return 101;
    default:  // EACCES, EPERM, EROFS, EISDIR, EBUSY ...
      return 5;
  }
}

int DosErrorOfOpen(const std::string& path, int err) {
  if (err != ENOENT) return DosErrorFromErrno(err);
  const size_t slash = path.find_last_of('/');
  if (slash == std::string::npos) return 2;
  const std::string directory = slash == 0 ? "/" : path.substr(0, slash);
  struct stat info {};
  return stat(directory.c_str(), &info) == 0 && S_ISDIR(info.st_mode) ? 2 : 3;
}

SharedOpen OpenShared(const std::string& path, ShareMode mode) {
  const bool writes = Writes(mode);
  int fd = OpenDescriptor(path, writes ? O_RDWR : O_RDONLY);
  if (fd < 0) return SharedOpen{-1, DosErrorOfOpen(path, errno)};
  return Claim(path, fd, mode, true, writes);
}

SharedOpen CreateShared(const std::string& path) {
  // Not O_TRUNC: the caller writes the new contents over the old and cuts
  // the length afterwards, so a file another open holds is never emptied.
  int fd = OpenDescriptor(path, O_RDWR | O_CREAT, 0666);
  if (fd < 0) return SharedOpen{-1, DosErrorOfOpen(path, errno)};
  return Claim(path, fd, ShareMode{ShareAccess::ReadWrite, ShareDeny::Compatibility}, true, true);
}

SharedOpen CreateNewShared(const std::string& path) {
  int fd = OpenDescriptor(path, O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW, 0666);
  if (fd < 0) return SharedOpen{-1, DosErrorOfOpen(path, errno)};
  // A name just made is open nowhere else: no lease to wait for.
  return Claim(path, fd, ShareMode{ShareAccess::ReadWrite, ShareDeny::Compatibility}, false, false);
}

int DeleteShared(const std::string& path) {
  // With write access the locks keep every other open out until the name
  // is gone; without it, look whether anyone holds them.
  int fd = OpenDescriptor(path, O_RDWR);
  if (fd < 0) fd = OpenDescriptor(path, O_RDONLY);
  if (fd < 0) return DosErrorOfOpen(path, errno);
  struct stat info {};
  if (fstat(fd, &info) != 0 || ReadOnly(info)) {
    close(fd);
    return 5;
  }
  const ShareSettings& settings = TheState().settings;
  const Target target{path, fd, info};
  Held held;
  int result = 0;
  if (settings.byte) result = ByteDelete(target);
  if (result == 0 && settings.pre9) result = Pre9Delete(target, held);
  if (result == 0 && settings.dosemu2) result = share_detail::Dosemu2Delete(target, held);
  if (result == 0 && settings.lease) result = LeaseTake(target);
  if (result == 0) result = unlink(path.c_str()) == 0 ? 0 : DosErrorFromErrno(errno);
  share_detail::Release(held);
  close(fd);
  return result;
}

int CloseShared(int fd) {
  if (fd < 0) return -1;
  std::vector<State::Open>& opens = TheState().opens;
  for (size_t i = 0; i < opens.size(); ++i) {
    if (opens[i].fd != fd) continue;
    Held held = std::move(opens[i].held);
    opens.erase(opens.begin() + static_cast<std::ptrdiff_t>(i));
    // The descriptor goes first: a node waiting for the file is let in by
    // the close, then finds the claims gone.
    const int result = close(fd);
    share_detail::Release(held);
    return result;
  }
  return close(fd);
}

std::string ParseShareProtocols(std::string_view list, ShareSettings& settings) {
  ShareSettings chosen = settings;
  chosen.byte = chosen.dosemu2 = chosen.pre9 = chosen.lease = false;
  bool none = false;
  int words = 0;
  size_t at = 0;
  while (at <= list.size()) {
    size_t comma = list.find(',', at);
    if (comma == std::string_view::npos) comma = list.size();
    const std::string_view word = list.substr(at, comma - at);
    at = comma + 1;
    ++words;
    if (word == "byte") {
      chosen.byte = true;
    } else if (word == "dosemu2") {
      chosen.dosemu2 = true;
    } else if (word == "pre9") {
      chosen.pre9 = true;
    } else if (word == "lease") {
      chosen.lease = true;
    } else if (word == "none") {
      none = true;
    } else {
      return "unknown lock protocol '" + std::string(word) +
             "' (byte, dosemu2, pre9, lease or none)";
    }
  }
  if (none && words > 1) return "'none' cannot be given with other lock protocols";
  if (chosen.byte && chosen.pre9)
    return "'byte' and 'pre9' cannot be given together: both give byte 0x100000000 a meaning";
  settings = chosen;
  return {};
}

std::string Dosemu2RootProblem(const std::string& path) {
  struct stat info {};
  if (stat(path.c_str(), &info) != 0 || !S_ISDIR(info.st_mode))
    return "dosemu2 lock root " + path + ": no such directory";
  if (geteuid() == 0 || access(path.c_str(), W_OK | X_OK) == 0) return {};
  const std::string user = share_detail::UserName(info.st_uid);
  return "dosemu2 lock root " + path + " belongs to user " + user + ": run k2cfg as " + user +
         " or as root";
}

void SetShareSettings(const ShareSettings& settings) {
  TheState().settings = settings;
  // Said once at the start: the nodes of users this program cannot see.
  for (const std::string& line : UnseenDosemu2Roots()) Notice(line);
}

const ShareSettings& CurrentShareSettings() {
  return TheState().settings;
}

std::optional<std::string> TakeShareNotice() {
  std::deque<std::string>& notices = TheState().notices;
  if (notices.empty()) return std::nullopt;
  std::string text = std::move(notices.front());
  notices.pop_front();
  return text;
}

}  // namespace platform
