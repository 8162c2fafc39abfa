/*
 * Throws the exit code and closing lines as a ProgramStop, so the stack unwinds to main.
 */
#include "platform/stop.h"

namespace platform {

void StopProgram(int exitCode, std::vector<std::string> shellLines) {
  throw ProgramStop{exitCode, std::move(shellLines)};
}

}  // namespace platform
