// dosemu2's lock directories. Share state lives in directories under a lock
// root (/tmp/dosemu2_<uid>, /tmp/dosemu2_<uid>_<suid>, or /tmp for the 2024
// builds): an entry is "held" while some process holds a flock() on its name
// directory, and every holder keeps an LCK..<pid>_XXXXXX file inside it,
// flocked for as long as it lives. The nodes' key of a file is its absolute
// path with every '/' turned into '\'.
#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/fsuid.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <map>
#include <set>

#include "platform/share_internal.h"

namespace platform {
namespace share_detail {
namespace {

constexpr const char* kShared = "dosemu2_sh";
constexpr const char* kSerial = "dosemu2_ex";
constexpr const char* kDefaultParent = "/tmp";

// Entries in a root are made as the root's user, so that the nodes can use
// and remove them; a process running as root takes that user's identity for
// the file system while it works there.
class FsUser {
 public:
  FsUser(bool switchUser, uid_t uid, gid_t gid) : switched_(switchUser) {
    if (!switched_) return;
    oldGid_ = static_cast<gid_t>(setfsgid(gid));
    oldUid_ = static_cast<uid_t>(setfsuid(uid));
  }
  ~FsUser() {
    if (!switched_) return;
    setfsuid(oldUid_);
    setfsgid(oldGid_);
  }
  FsUser(const FsUser&) = delete;
  FsUser& operator=(const FsUser&) = delete;

 private:
  bool switched_;
  uid_t oldUid_ = 0;
  gid_t oldGid_ = 0;
};

bool StartsWith(const char* text, const char* prefix) {
  while (*prefix != '\0') {
    if (*text++ != *prefix++) return false;
  }
  return true;
}

// Unlinks every LCK file in the name directory whose holder is gone (its
// flock can be had).
void CollectStale(const std::string& namePath, const std::string& own) {
  DIR* dir = opendir(namePath.c_str());
  if (dir == nullptr) return;
  while (dirent* item = readdir(dir)) {
    if (!StartsWith(item->d_name, "LCK..") || own == item->d_name) continue;
    const int fd = openat(dirfd(dir), item->d_name, O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
    if (fd < 0) continue;
    if (flock(fd, LOCK_SH | LOCK_NB) == 0) unlinkat(dirfd(dir), item->d_name, 0);
    close(fd);
  }
  closedir(dir);
}

// The nodes' lock primitive. False when the entry is held by another in a
// way that rules this lock out, or when it cannot be made (which the nodes
// also count as held).
bool Lock(const Dosemu2Root& root, const char* sub, const std::string& name, bool exclusive,
          Dosemu2Entry& entry) {
  if (name.size() + 7 > NAME_MAX) return false;
  FsUser as(root.switchUser, root.uid, root.gid);
  std::string temp = root.path + "/" + name + ".XXXXXX";
  if (mkdtemp(temp.data()) == nullptr) return false;
  chmod(temp.c_str(), 0770);
  std::string lck = temp + "/LCK.." + std::to_string(getpid()) + "_XXXXXX";
  const int lckFd = mkostemp(lck.data(), O_CLOEXEC);
  if (lckFd < 0) {
    rmdir(temp.c_str());
    return false;
  }
  flock(lckFd, LOCK_EX);  // a file made just now: nobody else has it
  const std::string lckName = lck.substr(temp.size() + 1);
  const std::string subPath = root.path + "/" + sub;
  const std::string namePath = subPath + "/" + name;
  bool placed = false;
  for (int tries = 0; tries < 64 && !placed; ++tries) {
    if (mkdir(subPath.c_str(), 0775) != 0 && errno != EEXIST) break;
    if (rename(temp.c_str(), namePath.c_str()) == 0) {
      placed = true;
      break;
    }
    if (errno == ENOENT) continue;  // a remover took the folder away meanwhile
    if (errno != EEXIST && errno != ENOTEMPTY) break;
    if (rename(lck.c_str(), (namePath + "/" + lckName).c_str()) == 0) {
      rmdir(temp.c_str());
      placed = true;
      break;
    }
    if (errno != ENOENT) break;
  }
  if (!placed) {
    unlink(lck.c_str());
    rmdir(temp.c_str());
    close(lckFd);
    return false;
  }
  entry = Dosemu2Entry{};
  entry.lckFd = lckFd;
  entry.lckPath = namePath + "/" + lckName;
  entry.namePath = namePath;
  entry.subPath = subPath;
  entry.uid = root.uid;
  entry.gid = root.gid;
  entry.switchUser = root.switchUser;
  CollectStale(namePath, lckName);
  entry.directoryFd = open(namePath.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  int got = -1;
  if (entry.directoryFd >= 0) {
    do {
      got = flock(entry.directoryFd, (exclusive ? LOCK_EX : LOCK_SH) | LOCK_NB);
    } while (got != 0 && errno == EINTR);
  }
  if (got != 0) {
    ReleaseDosemu2Entry(entry);
    return false;
  }
  return true;
}

// Whether another holds the shared entry name: an exclusive lock of it
// cannot be had. A name that is not there is held by nobody (entries are
// only made under the serialising lock that the caller holds).
bool IsHeld(const Dosemu2Root& root, const std::string& name) {
  const std::string path = root.path + "/" + kShared + "/" + name;
  struct stat info {};
  if (lstat(path.c_str(), &info) != 0 && errno == ENOENT) return false;
  Dosemu2Entry entry;
  if (!Lock(root, kShared, name, true, entry)) return true;
  ReleaseDosemu2Entry(entry);
  return false;
}

bool Claim(const Dosemu2Root& root, const std::string& name, Held& held) {
  Dosemu2Entry entry;
  if (!Lock(root, kShared, name, false, entry)) return false;
  held.entries.push_back(std::move(entry));
  return true;
}

// An open decided as the nodes decide it, under the serialising lock.
int OpenUnder(const Dosemu2Root& root, const std::string& key, ShareMode mode, Held& held) {
  const bool reads = mode.access != ShareAccess::Write;
  const bool writes = mode.access != ShareAccess::Read;
  const bool deniesRead = mode.deny == ShareDeny::All || mode.deny == ShareDeny::Read;
  const bool deniesWrite = mode.deny == ShareDeny::All || mode.deny == ShareDeny::Write;
  auto held_ = [&](const char* suffix) { return IsHeld(root, key + suffix); };
  std::vector<const char*> claims;
  bool refused;
  if (mode.deny == ShareDeny::Compatibility) {
    refused = held_(".noncompat");
    claims = {".compat"};
  } else {
    refused = held_(".compat") || (reads && held_(".denyR")) || (writes && held_(".denyW")) ||
              (deniesRead && held_(".R")) || (deniesWrite && held_(".W"));
    claims = {".noncompat"};
    if (deniesRead) claims.push_back(".denyR");
    if (deniesWrite) claims.push_back(".denyW");
  }
  if (reads) claims.push_back(".R");
  if (writes) claims.push_back(".W");
  if (refused && mode.access == ShareAccess::Read) {
    // The nodes let some reads in all the same, with no share entry.
    bool granted = false;
    if (mode.deny == ShareDeny::Compatibility) {
      granted = !held_(".denyR") && !held_(".W");
    } else if (!deniesRead) {
      granted = held_(".compat") && !held_(".W");
    }
    if (granted) {
      refused = false;
      claims.clear();
    }
  }
  if (refused) return 5;
  for (const char* suffix : claims) {
    if (!Claim(root, key + suffix, held)) return 5;
  }
  return Claim(root, key, held) ? 0 : 5;  // "the file is open"
}

Dosemu2Root RootOf(const std::string& path, const struct stat& info) {
  Dosemu2Root root;
  root.path = path;
  // A sticky folder that everyone may write (the 2024 builds' /tmp) has no
  // one user of its own: entries there are made as this program's user.
  const bool common = (info.st_mode & S_ISVTX) != 0 && (info.st_mode & S_IWOTH) != 0;
  root.uid = common ? geteuid() : info.st_uid;
  root.gid = common ? getegid() : info.st_gid;
  root.switchUser = !common && geteuid() == 0 && info.st_uid != 0;
  return root;
}

// "dosemu2_<uid>" or "dosemu2_<uid>_<suid>"; the uid, or -1.
long RootUid(const char* name) {
  if (!StartsWith(name, "dosemu2_")) return -1;
  const char* at = name + 8;
  char* end = nullptr;
  const long uid = std::strtol(at, &end, 10);
  if (end == at || *at < '0' || *at > '9') return -1;
  if (*end == '_') {
    const char* suid = end + 1;
    if (*suid < '0' || *suid > '9') return -1;
    std::strtol(suid, &end, 10);
  }
  return *end == '\0' ? uid : -1;
}

struct DefaultRoots {
  std::vector<Dosemu2Root> usable;
  std::vector<std::string> unseen;
  long long scannedMs = -1;
};

long long NowMs() {
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC_COARSE, &now);
  return static_cast<long long>(now.tv_sec) * 1000 + now.tv_nsec / 1000000;
}

// The roots in /tmp, looked for again at most once a second: a node started
// after this program makes its root then.
const DefaultRoots& ScanDefaultRoots() {
  static DefaultRoots roots;
  const long long now = NowMs();
  if (roots.scannedMs >= 0 && now - roots.scannedMs < 1000) return roots;
  roots = DefaultRoots{};
  roots.scannedMs = now;
  DIR* dir = opendir(kDefaultParent);
  if (dir == nullptr) return roots;
  const bool asRoot = geteuid() == 0;
  while (dirent* item = readdir(dir)) {
    if (RootUid(item->d_name) < 0) continue;
    const std::string path = std::string(kDefaultParent) + "/" + item->d_name;
    struct stat info {};
    if (lstat(path.c_str(), &info) != 0 || !S_ISDIR(info.st_mode)) continue;
    if (asRoot || access(path.c_str(), W_OK | X_OK) == 0) {
      roots.usable.push_back(RootOf(path, info));
    } else {
      const std::string user = UserName(info.st_uid);
      roots.unseen.push_back("Locks of nodes run by user " + user +
                             " are not visible:\nrun k2cfg as " + user + " or as root.");
    }
  }
  closedir(dir);
  return roots;
}

}  // namespace

void ReleaseDosemu2Entry(Dosemu2Entry& entry) {
  if (entry.lckFd < 0 && entry.directoryFd < 0) return;
  FsUser as(entry.switchUser, entry.uid, entry.gid);
  if (!entry.lckPath.empty()) unlink(entry.lckPath.c_str());
  if (!entry.namePath.empty()) rmdir(entry.namePath.c_str());  // fails while others are inside
  if (entry.directoryFd >= 0) close(entry.directoryFd);
  if (!entry.subPath.empty()) rmdir(entry.subPath.c_str());  // fails unless empty
  if (entry.lckFd >= 0) close(entry.lckFd);
  entry.directoryFd = entry.lckFd = -1;
}

std::vector<Dosemu2Root> Dosemu2Roots() {
  const ShareSettings& settings = CurrentShareSettings();
  if (settings.dosemu2Roots.empty()) return ScanDefaultRoots().usable;
  std::vector<Dosemu2Root> roots;
  for (const std::string& path : settings.dosemu2Roots) {
    struct stat info {};
    // A root not made yet has no nodes in it yet.
    if (stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode))
      roots.push_back(RootOf(path, info));
  }
  return roots;
}

int Dosemu2Open(const Target& target, ShareMode mode, Held& held) {
  const std::vector<Dosemu2Root> roots = Dosemu2Roots();
  if (roots.empty()) return 0;
  const std::string key = Dosemu2Key(target.path);
  for (const Dosemu2Root& root : roots) {
    Dosemu2Entry serial;
    // Busy: a node is opening it this moment, a refusal the caller retries.
    if (!Lock(root, kSerial, key, true, serial)) return 5;
    const int result = OpenUnder(root, key, mode, held);
    ReleaseDosemu2Entry(serial);
    if (result != 0) return result;
  }
  return 0;
}

int Dosemu2Delete(const Target& target, Held& held) {
  const std::vector<Dosemu2Root> roots = Dosemu2Roots();
  if (roots.empty()) return 0;
  const std::string key = Dosemu2Key(target.path);
  for (const Dosemu2Root& root : roots) {
    Dosemu2Entry serial;
    if (!Lock(root, kSerial, key, true, serial)) return 5;
    held.entries.push_back(std::move(serial));
    if (IsHeld(root, key)) return 5;
  }
  return 0;
}

void Dosemu2Holders(const std::string& key, std::vector<FileHolder>& holders) {
  static const char* const kSuffixes[] = {"",   ".compat", ".noncompat", ".R",
                                          ".W", ".denyR",  ".denyW"};
  const pid_t self = getpid();
  for (const Dosemu2Root& root : Dosemu2Roots()) {
    std::map<pid_t, std::set<std::string>> byPid;
    for (const char* suffix : kSuffixes) {
      const std::string namePath = root.path + "/" + kShared + "/" + key + suffix;
      DIR* dir = opendir(namePath.c_str());
      if (dir == nullptr) continue;
      while (dirent* item = readdir(dir)) {
        if (!StartsWith(item->d_name, "LCK..")) continue;
        const pid_t pid = static_cast<pid_t>(std::atol(item->d_name + 5));
        // A file whose holder is gone holds nothing.
        const int fd = openat(dirfd(dir), item->d_name, O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
        if (fd < 0) continue;
        const bool alive = flock(fd, LOCK_SH | LOCK_NB) != 0;
        close(fd);
        if (alive && pid != self && pid > 0) byPid[pid].insert(suffix);
      }
      closedir(dir);
    }
    for (const auto& [pid, names] : byPid) {
      FileHolder holder;
      holder.protocol = "dosemu2";
      holder.pid = pid;
      std::string access;
      if (names.count(".R")) access += "r";
      if (names.count(".W")) access += "w";
      std::string share;
      if (names.count(".compat")) {
        share = "compat";
      } else if (names.count(".denyR") && names.count(".denyW")) {
        share = "deny-all";
      } else if (names.count(".denyW")) {
        share = "deny-write";
      } else if (names.count(".denyR")) {
        share = "deny-read";
      } else if (names.count(".noncompat")) {
        share = "deny-none";
      }
      holder.mode = access.empty() && share.empty() ? "open" : access + " " + share;
      holders.push_back(std::move(holder));
    }
  }
}

}  // namespace share_detail

std::string Dosemu2Key(const std::string& path) {
  // The folder as the system resolves it, the name as spelled on disk.
  const size_t slash = path.find_last_of('/');
  const std::string folder = slash == std::string::npos ? "." : path.substr(0, slash + 1);
  const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
  std::string full;
  if (char* resolved = realpath(folder.c_str(), nullptr)) {
    full = resolved;
    std::free(resolved);
    if (full.empty() || full.back() != '/') full += '/';
    full += name;
  } else {
    full = path;
  }
  for (char& c : full) {
    if (c == '/') c = '\\';
  }
  return full;
}

std::vector<std::string> ActiveDosemu2Roots() {
  std::vector<std::string> paths;
  for (const share_detail::Dosemu2Root& root : share_detail::Dosemu2Roots())
    paths.push_back(root.path);
  return paths;
}

std::vector<std::string> UnseenDosemu2Roots() {
  if (!CurrentShareSettings().dosemu2 || !CurrentShareSettings().dosemu2Roots.empty()) return {};
  return share_detail::ScanDefaultRoots().unseen;
}

}  // namespace platform
