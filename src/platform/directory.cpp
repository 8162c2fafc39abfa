/*
 * Thin wrappers over POSIX directory reading, fnmatch, stat, realpath and std::filesystem. Failure
 * comes back as a plain value (an empty list or string, a Missing or Unknown kind, or "/") rather
 * than an exception. Both listing functions read every entry, filter it, then sort the names.
 */
#include "platform/directory.h"

#include <dirent.h>
#include <fnmatch.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <filesystem>
#include <system_error>

namespace platform {

std::vector<std::string> RegularFilesMatching(const std::string& directory,
                                              const std::string& pattern) {
  std::vector<std::string> names;
  DIR* dir = opendir(directory.c_str());
  if (dir == nullptr) return names;
  while (const dirent* entry = readdir(dir)) {
    const std::string name = entry->d_name;
    if (fnmatch(pattern.c_str(), name.c_str(), FNM_CASEFOLD) != 0) continue;
    struct stat info {};
    // lstat does not follow links, so a link to a file fails S_ISREG and is dropped; "." and ".."
    // drop out here as directories. Names are appended directly, so directory must end in '/'
    // ("dir/" + "a.txt").
    if (lstat((directory + name).c_str(), &info) != 0 || !S_ISREG(info.st_mode)) continue;
    names.push_back(name);
  }
  closedir(dir);
  std::sort(names.begin(), names.end());
  return names;
}

std::vector<std::string> NamesMatching(const std::string& directory, const std::string& pattern) {
  std::vector<std::string> names;
  DIR* dir = opendir(directory.c_str());
  if (dir == nullptr) return names;
  while (const dirent* entry = readdir(dir)) {
    const std::string name = entry->d_name;
    if (name != "." && name != ".." && NameMatches(name, pattern)) names.push_back(name);
  }
  closedir(dir);
  std::sort(names.begin(), names.end());
  return names;
}

bool NameMatches(std::string_view name, std::string_view pattern) {
  return fnmatch(std::string(pattern).c_str(), std::string(name).c_str(), FNM_CASEFOLD) == 0;
}

PathInfo InfoOf(const std::string& path) {
  PathInfo info;
  struct stat status {};
  if (stat(path.c_str(), &status) != 0) {
    info.error = errno;
    // ENOENT, or ENOTDIR when a file stands where a directory should, counts as Missing; any other
    // errno counts as Unknown, with errno kept either way.
    info.kind = info.error == ENOENT || info.error == ENOTDIR ? PathInfo::Kind::Missing
                                                              : PathInfo::Kind::Unknown;
    return info;
  }
  info.device = static_cast<uint64_t>(status.st_dev);
  info.inode = static_cast<uint64_t>(status.st_ino);
  // stat has followed any link, so whatever the tests below do not match is counted as Socket.
  if (S_ISREG(status.st_mode))
    info.kind = PathInfo::Kind::File;
  else if (S_ISDIR(status.st_mode))
    info.kind = PathInfo::Kind::Directory;
  else if (S_ISFIFO(status.st_mode))
    info.kind = PathInfo::Kind::Fifo;
  else if (S_ISCHR(status.st_mode) || S_ISBLK(status.st_mode))
    info.kind = PathInfo::Kind::Device;
  else
    info.kind = PathInfo::Kind::Socket;
  return info;
}

std::string ResolvedPath(const std::string& path) {
  // Given a null buffer, realpath allocates the result with malloc, hence the free below.
  char* resolved = realpath(path.c_str(), nullptr);
  if (resolved == nullptr) return {};
  std::string text = resolved;
  std::free(resolved);
  return text;
}

std::string AbsolutePath(std::string_view path) {
  namespace fs = std::filesystem;
  fs::path absolute{std::string(path)};
  if (absolute.is_relative()) {
    std::error_code error;
    const fs::path cwd = fs::current_path(error);
    if (!error) absolute = cwd / absolute;
  }
  fs::path kept;
  // With cwd "/home", "./x/./y" becomes "/home/./x/./y", then "/home/x/y"; if the current
  // directory cannot be read, the path stays relative.
  for (const fs::path& part : absolute)
    if (part != ".") kept /= part;
  return kept.string();
}

std::string CurrentDirectory() {
  std::error_code error;
  std::string directory = std::filesystem::current_path(error).string();
  if (error || directory.empty()) return "/";
  if (directory.back() != '/') directory += '/';
  return directory;
}

bool SameDirectory(const std::string& a, const std::string& b) {
  struct stat first {};
  struct stat second {};
  // Device and inode decide, so "a", "./a" and a link to a all agree.
  return stat(a.empty() ? "." : a.c_str(), &first) == 0 &&
         stat(b.empty() ? "." : b.c_str(), &second) == 0 && first.st_dev == second.st_dev &&
         first.st_ino == second.st_ino;
}

std::string OwnProgramPath() {
  std::error_code error;
  // On error, read_symlink gives an empty path, so "" comes back.
  return std::filesystem::read_symlink("/proc/self/exe", error).string();
}

}  // namespace platform
