#pragma once
// Looking at directories and at the program's own file.
#include <string>
#include <vector>

namespace platform {

// The names of the regular files in directory (ending in '/') whose names
// match pattern (fnmatch, any letter case), sorted, so the list reads the
// same every time whatever order the directory keeps. A symbolic link is
// never listed, nor is anything else that is not a plain file. An
// unreadable or missing directory lists nothing.
std::vector<std::string> RegularFilesMatching(const std::string& directory,
                                              const std::string& pattern);

// Both paths name the same existing directory (or file), however written;
// an empty path is the current directory.
bool SameDirectory(const std::string& a, const std::string& b);

// The path of the running program's own file; empty when it cannot be told.
std::string OwnProgramPath();

}  // namespace platform
