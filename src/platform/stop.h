#pragma once
// Ending the program. Every stop — Quit & Save, a halt after an error, a
// run-time error report, the end of the operator's terminal — unwinds to
// main() as a ProgramStop, which gives the terminal back, prints the closing
// lines again on the normal screen and exits with the code.
#include <string>
#include <vector>

namespace platform {

struct ProgramStop {
  int exitCode = 0;
  // Lines to show again in the shell once the terminal is restored.
  std::vector<std::string> shellLines;
};

[[noreturn]] void StopProgram(int exitCode, std::vector<std::string> shellLines = {});

}  // namespace platform
