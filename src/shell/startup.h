#pragma once
// Start-up, the main menu and the quit sequence.
#include <string>
#include <string_view>

namespace shell {

// The directory of the program file as the user started it (argv[0]).
std::string ExeDirectory(std::string_view argv0);

// Runs start-up on the data directory (absolute, ending in "/") and the
// main menu; returns only by a ProgramStop.
[[noreturn]] void RunConfigurator(std::string dataDirectory);

}  // namespace shell
