#pragma once
// k2cfg --who: which data files the game's nodes (or anyone else) hold now.
#include <cstdio>
#include <string>

namespace shell {

// One line per holder of a file in dataDirectory (name, protocol, access and
// share mode where known, pid, command). 0 when no file is held, 1 otherwise.
int WhoCommand(const std::string& dataDirectory, std::FILE* out);

}  // namespace shell
