/*
 * Reproduces on the host how each emulator family's node opens, closes and deletes a shared file,
 * each with its own lock scheme. The byte scheme probes and sets a classic POSIX lock on one byte
 * at kByte. The pre9 scheme serializes with flock on the parent folder, keeps
 * open-file-description locks on six bytes of the file, and locks a byte at the file's inode
 * number on the parent. The dosemu2 scheme turns each share claim into a shared flock on a
 * directory named after the file's key, serialized by an exclusive lock under a second
 * subdirectory. NodeOpen picks the scheme and fills a NodeFile, and NodeClose releases all of it;
 * results are 0 or DOS errors (2 missing, 3 parent unusable, 5, 0x20).
 */
#include "node_locks.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>

namespace nodelocks {
namespace {

using platform::ShareAccess;
using platform::ShareDeny;
using platform::ShareMode;

// Every lock byte lies at this offset or up to five bytes above it (pre9), beyond the file sizes
// the nodes read and write.
constexpr off_t kByte = 0x100000000LL;

// Reads and Writes count ReadWrite as both; DenyR and DenyW count All as denying both.
bool Reads(ShareMode m) {
  return m.access != ShareAccess::Write;
}
bool Writes(ShareMode m) {
  return m.access != ShareAccess::Read;
}
bool DenyR(ShareMode m) {
  return m.deny == ShareDeny::All || m.deny == ShareDeny::Read;
}
bool DenyW(ShareMode m) {
  return m.deny == ShareDeny::All || m.deny == ShareDeny::Write;
}

int OpenFor(const std::string& path, ShareMode mode) {
  // Write-only access also opens O_RDWR, so every writer gets a readable descriptor.
  return open(path.c_str(), (Writes(mode) ? O_RDWR : O_RDONLY) | O_CLOEXEC);
}

// ---- byte: classic POSIX locks on one byte ----------------------------------

int ByteOpen(const std::string& path, ShareMode mode, NodeFile& file) {
  file.fd = OpenFor(path, mode);
  if (file.fd < 0) return errno == ENOENT ? 2 : 5;
  // A write-lock probe conflicts with any lock another process holds on the byte, and F_GETLK
  // reports that holder's type or F_UNLCK. A process's own classic locks never conflict, so the
  // node does not see itself.
  struct flock probe {};
  probe.l_type = F_WRLCK;
  probe.l_whence = SEEK_SET;
  probe.l_start = kByte;
  probe.l_len = 1;
  if (fcntl(file.fd, F_GETLK, &probe) != 0) return 0;  // no locks here: allowed, no lock
  const int found = probe.l_type;
  // The refusal column of the table.
  bool refused = false;
  if (found != F_UNLCK) {
    const bool w = found == F_WRLCK;
    // Example: a Read/DenyWrite request passes a read-lock holder (w false) but is refused by a
    // write-lock holder, while DenyAll is refused by any holder.
    switch (mode.deny) {
      case ShareDeny::Compatibility:
      case ShareDeny::Write:
        refused = mode.access == ShareAccess::Read ? w : true;
        break;
      case ShareDeny::All:
        refused = true;
        break;
      case ShareDeny::Read:
        refused = mode.access == ShareAccess::Write ? !w : true;
        break;
      case ShareDeny::None:
        refused = mode.access == ShareAccess::Read    ? w
                  : mode.access == ShareAccess::Write ? !w
                                                      : true;
        break;
    }
  }
  // A refusal gives 5, not 0x20, and leaves no descriptor open.
  if (refused) {
    close(file.fd);
    file.fd = -1;
    return 5;
  }
  // The lock column.
  short type = F_UNLCK;
  // Compatibility and None set no lock, so later probes never see them.
  switch (mode.deny) {
    case ShareDeny::All:
      type = mode.access == ShareAccess::Read ? F_RDLCK : F_WRLCK;
      break;
    case ShareDeny::Write:
      type = mode.access == ShareAccess::Write ? F_UNLCK : F_RDLCK;
      break;
    case ShareDeny::Read:
      type = mode.access == ShareAccess::Read ? F_UNLCK : F_WRLCK;
      break;
    default:
      break;
  }
  if (type != F_UNLCK) {
    struct flock lock = probe;
    lock.l_type = type;
    lock.l_start = kByte;
    lock.l_len = 1;
    lock.l_whence = SEEK_SET;
    (void)fcntl(file.fd, F_SETLK, &lock);  // a failure is passed over
  }
  return 0;
}

// ---- pre9 -------------------------------------------------------------------

std::string Parent(const std::string& path) {
  // "dir/a" gives "dir", "/a" gives "/", and "a" gives ".".
  const size_t slash = path.rfind('/');
  return slash == std::string::npos ? "." : slash == 0 ? "/" : path.substr(0, slash);
}

// OFD locks conflict across open file descriptions, even within one process, so two descriptors of
// the same process still see each other.
bool ByteHeldByOther(int fd, int byte) {
  struct flock probe {};
  probe.l_type = F_WRLCK;
  probe.l_whence = SEEK_SET;
  probe.l_start = kByte + byte;
  probe.l_len = 1;
  return fcntl(fd, F_OFD_GETLK, &probe) == 0 && probe.l_type != F_UNLCK;
}

void ReadLock(int fd, off_t at) {
  struct flock lock {};
  lock.l_type = F_RDLCK;
  lock.l_whence = SEEK_SET;
  lock.l_start = at;
  lock.l_len = 1;
  (void)fcntl(fd, F_OFD_SETLK, &lock);
}

int Pre9Open(const std::string& path, ShareMode mode, NodeFile& file) {
  const int parent = open(Parent(path).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (parent < 0) return 3;
  // The exclusive flock keeps check-then-lock atomic against other pre9 opens and deletes in this
  // folder; closing parent on any exit releases it.
  flock(parent, LOCK_EX);
  file.fd = OpenFor(path, mode);
  if (file.fd < 0) {
    close(parent);
    return errno == ENOENT ? 2 : 5;
  }
  // 0 compat, 1 noncompat, 2 denyR, 3 denyW, 4 R, 5 W
  bool refused;
  // Compatibility clashes only with a noncompat holder (byte 1). A sharing request clashes with
  // compat holders and with clashing deny or access bits; for example, a Write request is refused
  // while anyone holds denyW (byte 3).
  if (mode.deny == ShareDeny::Compatibility) {
    refused = ByteHeldByOther(file.fd, 1);
  } else {
    refused = ByteHeldByOther(file.fd, 0) || (Reads(mode) && ByteHeldByOther(file.fd, 2)) ||
              (Writes(mode) && ByteHeldByOther(file.fd, 3)) ||
              (DenyR(mode) && ByteHeldByOther(file.fd, 4)) ||
              (DenyW(mode) && ByteHeldByOther(file.fd, 5));
  }
  if (refused) {
    close(file.fd);
    file.fd = -1;
    close(parent);
    return 5;
  }
  // Every sharing opener marks byte 1, which refuses later compatibility opens while it stays
  // open.
  if (mode.deny == ShareDeny::Compatibility) {
    ReadLock(file.fd, kByte + 0);
  } else {
    ReadLock(file.fd, kByte + 1);
    if (DenyR(mode)) ReadLock(file.fd, kByte + 2);
    if (DenyW(mode)) ReadLock(file.fd, kByte + 3);
    if (Reads(mode)) ReadLock(file.fd, kByte + 4);
    if (Writes(mode)) ReadLock(file.fd, kByte + 5);
  }
  // The inode-numbered read lock on the parent tells Pre9Delete the file is open. parent stays in
  // file.parentFd so that lock lives until NodeClose, while the flock is dropped now.
  struct stat info {};
  fstat(file.fd, &info);
  ReadLock(parent, static_cast<off_t>(info.st_ino));
  flock(parent, LOCK_UN);
  file.parentFd = parent;
  return 0;
}

int Pre9Delete(const std::string& path) {
  const int parent = open(Parent(path).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (parent < 0) return 3;
  flock(parent, LOCK_EX);
  struct stat info {};
  int result = 0;
  // A missing file gives 2; an inode byte held by any open, or a failed unlink, gives 5.
  if (stat(path.c_str(), &info) != 0) {
    result = 2;
  } else {
    struct flock probe {};
    probe.l_type = F_WRLCK;
    probe.l_whence = SEEK_SET;
    probe.l_start = static_cast<off_t>(info.st_ino);
    probe.l_len = 1;
    if (fcntl(parent, F_OFD_GETLK, &probe) == 0 && probe.l_type != F_UNLCK) result = 5;
  }
  if (result == 0 && unlink(path.c_str()) != 0) result = 5;
  close(parent);
  return result;
}

// ---- dosemu2 ----------------------------------------------------------------

std::string Key(const std::string& path) {
  // Example: "game/T.DAT" with working folder "/srv" becomes "\srv\game\T.DAT". A path realpath
  // cannot resolve is used as given.
  std::string full;
  if (char* real = realpath(path.c_str(), nullptr)) {
    full = real;
    free(real);
  } else {
    full = path;
  }
  for (char& c : full)
    if (c == '/') c = '\\';
  return full;
}

// The LCK file goes first so namePath can empty. Each rmdir fails while other holders' entries
// remain, which keeps shared directories in place.
void Unlock(NodeFile::Entry& e) {
  unlink(e.lckPath.c_str());
  rmdir(e.namePath.c_str());
  if (e.directoryFd >= 0) close(e.directoryFd);
  rmdir(e.subPath.c_str());
  if (e.lckFd >= 0) close(e.lckFd);
  e.directoryFd = e.lckFd = -1;
}

bool Lock(const std::string& root, const char* dir, const std::string& name, bool exclusive,
          bool blocking, NodeFile::Entry& e) {
  // 7 is the length of the ".XXXXXX" suffix that mkdtemp fills.
  if (name.size() + 7 > NAME_MAX) return false;
  std::string temp = root + "/" + name + ".XXXXXX";
  if (!mkdtemp(temp.data())) return false;
  chmod(temp.c_str(), 0770);
  std::string lck = temp + "/LCK.." + std::to_string(getpid()) + "_XXXXXX";
  e.lckFd = mkostemp(lck.data(), O_CLOEXEC);
  if (e.lckFd < 0) {
    rmdir(temp.c_str());
    return false;
  }
  // The exclusive flock on the LCK file, held for the lock's lifetime, marks its holder as alive.
  flock(e.lckFd, LOCK_EX);
  const std::string base = lck.substr(temp.size() + 1);
  e.subPath = root + "/" + dir;
  e.namePath = e.subPath + "/" + name;
  // Renaming the prepared directory onto namePath creates it with our LCK file inside. If namePath
  // already holds entries, only the LCK file moves in. ENOENT means another holder's Unlock
  // removed a directory between steps, so the loop retries.
  for (;;) {
    mkdir(e.subPath.c_str(), 0775);
    if (rename(temp.c_str(), e.namePath.c_str()) == 0) break;
    if (errno == ENOENT) continue;
    if (rename(lck.c_str(), (e.namePath + "/" + base).c_str()) == 0) {
      rmdir(temp.c_str());
      break;
    }
    if (errno == ENOENT) continue;
    unlink(lck.c_str());
    rmdir(temp.c_str());
    close(e.lckFd);
    e.lckFd = -1;
    return false;
  }
  e.lckPath = e.namePath + "/" + base;
  // An LCK file that admits a shared try-lock has no live owner, so it is deleted; live owners
  // keep theirs exclusive.
  if (DIR* d = opendir(e.namePath.c_str())) {
    while (dirent* item = readdir(d)) {
      if (strncmp(item->d_name, "LCK..", 5) != 0 || base == item->d_name) continue;
      int fd = openat(dirfd(d), item->d_name, O_RDONLY | O_CLOEXEC);
      if (fd < 0) continue;
      if (flock(fd, LOCK_SH | LOCK_NB) == 0) unlinkat(dirfd(d), item->d_name, 0);
      close(fd);
    }
    closedir(d);
  }
  // The flock on the name directory is the lock itself: shared for claims, exclusive for the
  // serial lock and for Held's probe.
  e.directoryFd = open(e.namePath.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (e.directoryFd < 0 ||
      flock(e.directoryFd, (exclusive ? LOCK_EX : LOCK_SH) | (blocking ? 0 : LOCK_NB)) != 0) {
    Unlock(e);
    return false;
  }
  return true;
}

// A failed exclusive try-lock counts as held for any reason; success means no one holds a shared
// claim on name.
bool Held(const std::string& root, const std::string& name) {
  NodeFile::Entry e;
  if (!Lock(root, "dosemu2_sh", name, true, false, e)) return true;
  Unlock(e);
  return false;
}

int Dosemu2Open(const std::string& root, const std::string& path, ShareMode mode, NodeFile& file) {
  mkdir(root.c_str(), 0755);
  file.fd = OpenFor(path, mode);
  if (file.fd < 0) return errno == ENOENT ? 2 : 5;
  const std::string n = Key(path);
  NodeFile::Entry serial;
  // The blocking exclusive lock in dosemu2_ex serializes the check-and-claim of this key among
  // dosemu2 nodes until Unlock(serial).
  if (!Lock(root, "dosemu2_ex", n, true, true, serial)) {
    close(file.fd);
    file.fd = -1;
    return 5;
  }
  std::vector<std::string> claims;
  bool refused;
  if (mode.deny == ShareDeny::Compatibility) {
    refused = Held(root, n + ".noncompat");
    claims.push_back(".compat");
  } else {
    refused = Held(root, n + ".compat") || (Reads(mode) && Held(root, n + ".denyR")) ||
              (Writes(mode) && Held(root, n + ".denyW")) || (DenyR(mode) && Held(root, n + ".R")) ||
              (DenyW(mode) && Held(root, n + ".W"));
    claims.push_back(".noncompat");
    if (DenyR(mode)) claims.push_back(".denyR");
    if (DenyW(mode)) claims.push_back(".denyW");
  }
  if (Reads(mode)) claims.push_back(".R");
  if (Writes(mode)) claims.push_back(".W");
  // A refused Read-only request still gets in under two conditions: in compatibility mode with no
  // denyR or W claim, or in a mode without DenyR facing a compat holder and no W claim. It then
  // claims only the bare key.
  if (refused && mode.access == ShareAccess::Read) {
    bool granted = false;
    if (mode.deny == ShareDeny::Compatibility) {
      granted = !Held(root, n + ".denyR") && !Held(root, n + ".W");
    } else if (!DenyR(mode)) {
      granted = Held(root, n + ".compat") && !Held(root, n + ".W");
    }
    if (granted) {
      refused = false;
      claims.clear();
    }
  }
  int result = 0;
  if (refused) {
    result = 0x20;
  } else {
    // The empty suffix claims the bare key, which Dosemu2Delete checks; every successful open
    // takes it last.
    claims.push_back("");
    for (const std::string& suffix : claims) {
      NodeFile::Entry e;
      if (!Lock(root, "dosemu2_sh", n + suffix, false, true, e)) {
        result = 0x20;
        break;
      }
      file.entries.push_back(e);
    }
  }
  Unlock(serial);
  // NodeClose drops the descriptor and any claims taken before the failure.
  if (result != 0) NodeClose(file);
  return result;
}

int Dosemu2Delete(const std::string& root, const std::string& path) {
  mkdir(root.c_str(), 0755);
  const std::string n = Key(path);
  NodeFile::Entry serial;
  if (!Lock(root, "dosemu2_ex", n, true, true, serial)) return 5;
  // Deletion gives 5 while any open holds the bare key; an unlink failure of any kind gives 2.
  int result = Held(root, n) ? 5 : (unlink(path.c_str()) == 0 ? 0 : 2);
  Unlock(serial);
  return result;
}

}  // namespace

// An unknown word returns false and leaves protocol unchanged.
bool ParseProtocol(std::string_view word, Protocol& protocol) {
  if (word == "byte") {
    protocol = Protocol::Byte;
  } else if (word == "dosemu2") {
    protocol = Protocol::Dosemu2;
  } else if (word == "pre9") {
    protocol = Protocol::Pre9;
  } else if (word == "none") {
    protocol = Protocol::None;
  } else {
    return false;
  }
  return true;
}

const char* ProtocolName(Protocol protocol) {
  switch (protocol) {
    case Protocol::Byte:
      return "byte";
    case Protocol::Dosemu2:
      return "dosemu2";
    case Protocol::Pre9:
      return "pre9";
    case Protocol::None:
      return "none";
  }
  return "none";
}

int NodeOpen(const Node& node, const std::string& path, ShareMode mode, NodeFile& file) {
  // Whatever the NodeFile held is released first, so it holds at most one open file.
  NodeClose(file);
  switch (node.protocol) {
    case Protocol::Byte:
      return ByteOpen(path, mode, file);
    case Protocol::Pre9:
      return Pre9Open(path, mode, file);
    case Protocol::Dosemu2:
      return Dosemu2Open(node.dosemu2Root, path, mode, file);
    case Protocol::None:
      file.fd = OpenFor(path, mode);
      return file.fd >= 0 ? 0 : (errno == ENOENT ? 2 : 5);
  }
  return 5;
}

// Every field is reset, so a second call does nothing. Claims are released newest first, so the
// bare key goes before the others.
void NodeClose(NodeFile& file) {
  if (file.fd >= 0) close(file.fd);
  file.fd = -1;
  if (file.parentFd >= 0) close(file.parentFd);
  file.parentFd = -1;
  for (auto e = file.entries.rbegin(); e != file.entries.rend(); ++e) Unlock(*e);
  file.entries.clear();
}

// Byte and None check no locks, so their unlink succeeds even while another node has the file
// open.
int NodeDelete(const Node& node, const std::string& path) {
  switch (node.protocol) {
    case Protocol::Pre9:
      return Pre9Delete(path);
    case Protocol::Dosemu2:
      return Dosemu2Delete(node.dosemu2Root, path);
    case Protocol::Byte:
    case Protocol::None:
      return unlink(path.c_str()) == 0 ? 0 : 5;
  }
  return 5;
}

}  // namespace nodelocks
