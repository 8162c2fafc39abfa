// Who holds a file: the dosemu2 lock directories name their holders' pids,
// /proc/locks lists every byte-range lock with its process (OFD locks show
// no pid there), and /proc/*/fd shows every process that has it open (all
// of them when this program runs as root, else its own user's).
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>

#include "platform/share_internal.h"

namespace platform {
namespace {

// The lock offset of the byte and pre9 protocols. A lock starting at 0x100000000 or at 0 is
// reported as "byte", one starting from 0x100000001 to 0x100000005 as "pre9", and any other as
// "lock".
constexpr unsigned long long kLockBase = 0x100000000ULL;

// Reads the first line of /proc/<pid>/comm. The result is empty when the process has gone or
// cannot be read.
std::string CommandOf(pid_t pid) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/comm");
  std::string name;
  std::getline(in, name);
  return name;
}

// A pid is listed once. The source that sees it first names its protocol: dosemu2 directories,
// then /proc/locks, then open descriptors.
bool Known(const std::vector<FileHolder>& holders, pid_t pid) {
  return std::any_of(holders.begin(), holders.end(),
                     [pid](const FileHolder& h) { return h.pid == pid; });
}

// Byte-range locks on the file with the pid of their process.
void LockHolders(const struct stat& info, std::vector<FileHolder>& holders) {
  std::ifstream in("/proc/locks");
  std::string line;
  char wanted[64];
  // /proc/locks names the file as major:minor:inode, with major and minor in two-digit hex. For
  // example, device 8:1 with inode 1234 gives "08:01:1234".
  std::snprintf(wanted, sizeof wanted, "%02x:%02x:%llu", major(info.st_dev), minor(info.st_dev),
                static_cast<unsigned long long>(info.st_ino));
  const pid_t self = getpid();
  while (std::getline(in, line)) {
    std::istringstream fields(line);
    std::string number, kind, advisory, type, pidText, file, start, end;
    fields >> number >> kind;
    // A waiting lock has an extra "->" before its kind. Reading the kind again keeps the later
    // fields in place.
    if (kind == "->") fields >> kind;  // a waiting lock
    fields >> advisory >> type >> pidText >> file >> start >> end;
    if (file != wanted || (kind != "POSIX" && kind != "OFDLCK")) continue;
    const pid_t pid = static_cast<pid_t>(std::atol(pidText.c_str()));
    // Lines whose pid is not positive are skipped, so locks listed without a pid (OFD locks) give
    // no holder.
    if (pid <= 0 || pid == self || Known(holders, pid)) continue;
    const unsigned long long first = std::strtoull(start.c_str(), nullptr, 10);
    FileHolder holder;
    holder.pid = pid;
    holder.protocol = first >= kLockBase && first < kLockBase + 6 && first != kLockBase
                          ? "pre9"
                          : (first == kLockBase || first == 0 ? "byte" : "lock");
    // A WRITE lock shows as "w"; a read lock shows as "r deny-write".
    holder.mode = type == "WRITE" ? "w" : "r deny-write";
    holders.push_back(std::move(holder));
  }
}

// Every other process that has the file open.
void OpenHolders(const struct stat& info, std::vector<FileHolder>& holders) {
  DIR* proc = opendir("/proc");
  if (proc == nullptr) return;
  const pid_t self = getpid();
  while (dirent* item = readdir(proc)) {
    // Only entries with a leading digit from 1 to 9 are process directories.
    if (item->d_name[0] < '1' || item->d_name[0] > '9') continue;
    const pid_t pid = static_cast<pid_t>(std::atol(item->d_name));
    if (pid == self) continue;
    const std::string fdPath = std::string("/proc/") + item->d_name + "/fd";
    DIR* fds = opendir(fdPath.c_str());
    // Processes whose fd folder cannot be opened, usually those of other users when not running as
    // root, are passed over.
    if (fds == nullptr) continue;
    while (dirent* fd = readdir(fds)) {
      if (fd->d_name[0] < '0' || fd->d_name[0] > '9') continue;
      struct stat seen {};
      if (fstatat(dirfd(fds), fd->d_name, &seen, 0) != 0) continue;
      if (seen.st_dev != info.st_dev || seen.st_ino != info.st_ino) continue;
      // A process already listed ends the scan of its descriptors, so each pid gets one entry.
      if (Known(holders, pid)) break;
      FileHolder holder;
      holder.protocol = "open";
      holder.pid = pid;
      std::ifstream fdinfo(std::string("/proc/") + item->d_name + "/fdinfo/" + fd->d_name);
      std::string key, value;
      while (fdinfo >> key >> value) {
        if (key != "flags:") continue;
        // The "flags:" value in fdinfo is octal. For example, 0100002 masked with O_ACCMODE gives
        // 2, which is "rw". Without that line the mode stays empty.
        const long flags = std::strtol(value.c_str(), nullptr, 8);
        const int access = static_cast<int>(flags & O_ACCMODE);
        holder.mode = access == O_RDONLY ? "r" : access == O_WRONLY ? "w" : "rw";
        break;
      }
      holders.push_back(std::move(holder));
      break;
    }
    closedir(fds);
  }
  closedir(proc);
}

}  // namespace

std::vector<FileHolder> FindHolders(const std::string& path) {
  std::vector<FileHolder> holders;
  struct stat info {};
  // A path that cannot be stat'ed has no holders, and no source is searched.
  if (stat(path.c_str(), &info) != 0) return holders;
  share_detail::Dosemu2Holders(Dosemu2Key(path), holders);
  LockHolders(info, holders);
  OpenHolders(info, holders);
  for (FileHolder& holder : holders) holder.command = CommandOf(holder.pid);
  return holders;
}

std::string DescribeHolder(const std::string& path) {
  for (const FileHolder& holder : FindHolders(path)) {
    // The first holder listed wins, so a dosemu2 holder is named before a lock or open holder.
    if (holder.pid <= 0) continue;
    const std::string command = holder.command.empty() ? "a process" : holder.command;
    return command + ", pid " + std::to_string(holder.pid);
  }
  return {};
}

}  // namespace platform
