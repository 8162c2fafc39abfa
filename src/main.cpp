// k2cfg: the game's configurator. Everything lives in k2core; this file only
// reads the command line, takes the terminal, runs the configurator and
// gives the terminal back.
#include <cstdio>
#include <string>
#include <vector>

#include "console/console.h"
#include "platform/keyboard.h"
#include "platform/share.h"
#include "platform/stop.h"
#include "platform/terminal.h"
#include "shell/command_line.h"
#include "shell/startup.h"

int main(int argc, char** argv) {
  // --help, --version, the other commands and a usage error need no terminal.
  shell::CommandLine line = shell::ParseCommandLine(argc, argv);
  if (line.action != shell::CommandLine::Action::RunConfigurator)
    return shell::RunWithoutTerminal(line);

  platform::SetShareSettings(line.share);
  platform::Terminal& terminal = platform::TheTerminal();
  switch (terminal.Open(&console::TheScreen())) {
    case platform::Terminal::OpenResult::kOpen:
      break;
    case platform::Terminal::OpenResult::kNoTerminal:
      std::fprintf(stderr,
                   "k2cfg: this program needs a terminal on its standard input and output.\n");
      return 1;
    case platform::Terminal::OpenResult::kDumbTerminal:
      std::fprintf(stderr, "k2cfg: this program needs a full-screen terminal, and TERM is dumb.\n");
      return 2;
  }
  platform::SetKeySource(&terminal);

  int exitCode = 0;
  std::vector<std::string> shellLines;
  try {
    shell::RunConfigurator(std::move(line.dataDirectory));
  } catch (const platform::ProgramStop& stop) {
    exitCode = stop.exitCode;
    shellLines = stop.shellLines;
  }
  terminal.Restore();
  platform::SetKeySource(nullptr);
  for (const std::string& text : shellLines) platform::PrintToShell(text);
  return exitCode;
}
