#pragma once
// Start-up, the main menu and the quit sequence.
#include <string>
#include <string_view>

namespace shell {

// The data directory: where the program file lies, ending in "/".
const std::string& DataDirectory();
// Sets the data directory (start-up does it from the program's path).
void SetDataDirectory(std::string directory);
// A data file's path in the data directory (found whatever its letter case).
std::string DataPath(std::string_view name);

// The directory of the program file as the user started it (argv[0]).
std::string ExeDirectory(std::string_view argv0);

// Runs start-up and the main menu; returns only by a ProgramStop.
[[noreturn]] void RunConfigurator(std::string_view argv0);

}  // namespace shell
