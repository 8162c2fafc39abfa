#pragma once
// Start-up, the main menu and the quit sequence.
#include <string>
#include <string_view>

namespace shell {

// The data directory when none is given, from the program as the user
// started it (argv[0]): started by a path, the directory of that path;
// started by name through PATH, the current directory. Absolute, ending in
// "/".
std::string ExeDirectory(std::string_view argv0);

// Runs start-up on the data directory (absolute, ending in "/") and the
// main menu; returns only by a ProgramStop.
[[noreturn]] void RunConfigurator(std::string dataDirectory);

}  // namespace shell
