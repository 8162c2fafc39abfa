#pragma once
// Looking at directories, at what a path names, and at the program's own
// file.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

// The names of the regular files in directory (ending in '/') whose names
// match pattern (fnmatch, any letter case), sorted, so the list reads the
// same every time whatever order the directory keeps. A symbolic link is
// never listed, nor is anything else that is not a plain file. An
// unreadable or missing directory lists nothing.
std::vector<std::string> RegularFilesMatching(const std::string& directory,
                                              const std::string& pattern);

// The names in directory (ending in '/') that match pattern (fnmatch, any
// letter case), whatever they name (links too), sorted.
std::vector<std::string> NamesMatching(const std::string& directory, const std::string& pattern);

// name matches pattern (fnmatch, any letter case).
bool NameMatches(std::string_view name, std::string_view pattern);

// What a path names, links followed.
struct PathInfo {
  enum class Kind { Missing, File, Directory, Fifo, Device, Socket, Unknown };
  Kind kind = Kind::Missing;
  int error = 0;  // errno when Missing or Unknown
  uint64_t device = 0;
  uint64_t inode = 0;
  bool Same(const PathInfo& other) const {
    return kind != Kind::Missing && kind != Kind::Unknown && device == other.device &&
           inode == other.inode;
  }
};
PathInfo InfoOf(const std::string& path);

// path with every link, "." and ".." resolved; empty when that cannot be
// done (a part of it missing).
std::string ResolvedPath(const std::string& path);

// path made absolute against the current directory, "." parts left out;
// ".." stays for the system to resolve: after a link it leads to the link
// target's parent, not back to where the text seems to point.
std::string AbsolutePath(std::string_view path);

// The current directory, absolute, ending in '/'; "/" when it cannot be told.
std::string CurrentDirectory();

// Both paths name the same existing directory (or file), however written;
// an empty path is the current directory.
bool SameDirectory(const std::string& a, const std::string& b);

// The path of the running program's own file; empty when it cannot be told.
std::string OwnProgramPath();

}  // namespace platform
