#include "platform/share.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace platform {
namespace {

// The lock bytes, far past the data of any file the game keeps.
constexpr off_t kLockBase = 0x100000000LL;
enum LockByte : int {
  kCompatibility = 0,
  kSharing = 1,
  kDeniesRead = 2,
  kDeniesWrite = 3,
  kReads = 4,
  kWrites = 5,
};
constexpr int kLockBytes = 6;

bool LocksUnsupported(int err) {
  return err == ENOLCK || err == EINVAL || err == EOPNOTSUPP || err == ENOTSUP;
}

bool TakeReadLock(int fd, int byte) {
  struct flock lock {};
  lock.l_type = F_RDLCK;
  lock.l_whence = SEEK_SET;
  lock.l_start = kLockBase + byte;
  lock.l_len = 1;
  return fcntl(fd, F_OFD_SETLK, &lock) == 0;
}

// True when another open holds any lock on the bytes [first, first + count).
bool OthersHold(int fd, int first, int count) {
  struct flock probe {};
  probe.l_type = F_WRLCK;
  probe.l_whence = SEEK_SET;
  probe.l_start = kLockBase + first;
  probe.l_len = count;
  if (fcntl(fd, F_OFD_GETLK, &probe) != 0) return true;  // cannot tell: refuse
  return probe.l_type != F_UNLCK;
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

// Takes this open's locks, then looks for an open that rules it out.
// Returns 0, or the DOS error code (5 when refused).
int ClaimShare(int fd, const ShareMode& mode) {
  const bool compatibility = mode.deny == ShareDeny::Compatibility;
  int held[kLockBytes];
  int heldCount = 0;
  held[heldCount++] = compatibility ? kCompatibility : kSharing;
  if (DeniesRead(mode)) held[heldCount++] = kDeniesRead;
  if (DeniesWrite(mode)) held[heldCount++] = kDeniesWrite;
  if (Reads(mode)) held[heldCount++] = kReads;
  if (Writes(mode)) held[heldCount++] = kWrites;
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
int CheckOpened(int fd, bool writes) {
  struct stat info {};
  if (fstat(fd, &info) != 0) return DosErrorFromErrno(errno);
  if (!S_ISREG(info.st_mode)) return 5;
  if (writes && ReadOnly(info)) return 5;
  return 0;
}

SharedOpen Refuse(int fd, int error) {
  close(fd);
  return SharedOpen{-1, error};
}

}  // namespace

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
  const bool writes = mode.access != ShareAccess::Read;
  int fd = OpenDescriptor(path, writes ? O_RDWR : O_RDONLY);
  if (fd < 0) return SharedOpen{-1, DosErrorOfOpen(path, errno)};
  if (int error = CheckOpened(fd, writes); error != 0) return Refuse(fd, error);
  if (int error = ClaimShare(fd, mode); error != 0) return Refuse(fd, error);
  return SharedOpen{fd, 0};
}

SharedOpen CreateShared(const std::string& path) {
  // Not O_TRUNC: the caller writes the new contents over the old and cuts
  // the length afterwards, so a file another open holds is never emptied.
  int fd = OpenDescriptor(path, O_RDWR | O_CREAT, 0666);
  if (fd < 0) return SharedOpen{-1, DosErrorOfOpen(path, errno)};
  if (int error = CheckOpened(fd, true); error != 0) return Refuse(fd, error);
  const ShareMode mode{ShareAccess::ReadWrite, ShareDeny::Compatibility};
  if (int error = ClaimShare(fd, mode); error != 0) return Refuse(fd, error);
  return SharedOpen{fd, 0};
}

SharedOpen CreateNewShared(const std::string& path) {
  int fd = OpenDescriptor(path, O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW, 0666);
  if (fd < 0) return SharedOpen{-1, DosErrorOfOpen(path, errno)};
  const ShareMode mode{ShareAccess::ReadWrite, ShareDeny::Compatibility};
  if (int error = ClaimShare(fd, mode); error != 0) return Refuse(fd, error);
  return SharedOpen{fd, 0};
}

int DeleteShared(const std::string& path) {
  // With write access a write lock on all six bytes keeps every other open
  // out until the name is gone; without it, look whether anyone holds them.
  int fd = OpenDescriptor(path, O_RDWR);
  if (fd >= 0) {
    struct flock lock {};
    lock.l_type = F_WRLCK;
    lock.l_whence = SEEK_SET;
    lock.l_start = kLockBase;
    lock.l_len = kLockBytes;
    if (fcntl(fd, F_OFD_SETLK, &lock) != 0 && !LocksUnsupported(errno)) {
      close(fd);
      return 5;
    }
  } else {
    fd = OpenDescriptor(path, O_RDONLY);
    if (fd < 0) return DosErrorOfOpen(path, errno);
    if (OthersHold(fd, 0, kLockBytes)) {
      close(fd);
      return 5;
    }
  }
  struct stat info {};
  if (fstat(fd, &info) != 0 || ReadOnly(info)) {
    close(fd);
    return 5;
  }
  int result = unlink(path.c_str()) == 0 ? 0 : DosErrorFromErrno(errno);
  close(fd);
  return result;
}

}  // namespace platform
