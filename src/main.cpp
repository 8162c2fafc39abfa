// k2cfg: the game's configurator. Everything lives in k2core; this file only
// takes the terminal, runs the configurator and gives the terminal back.
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "console/console.h"
#include "platform/keyboard.h"
#include "platform/stop.h"
#include "platform/terminal.h"
#include "shell/startup.h"
#include "world/screen_commands.h"

namespace {

// The picture and .ANS commands: [-d DIR] --export-ansi N FILE,
// --import-ansi N FILE, --png N FILE, --atlas FILE. They need no terminal.
// Returns -1 when the arguments name none of them.
int RunScreenCommand(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  std::string directory;
  if (args.size() >= 2 && args[0] == "-d") {
    directory = args[1];
    args.erase(args.begin(), args.begin() + 2);
  }
  if (args.empty() || args[0].rfind("--", 0) != 0) return -1;
  if (directory.empty()) directory = shell::ExeDirectory(argv[0] ? argv[0] : "");
  auto usage = [] {
    std::fprintf(stderr,
                 "k2cfg: usage: k2cfg [-d DIR] --export-ansi N FILE | --import-ansi N FILE | "
                 "--png N FILE | --atlas FILE\n");
    return 2;
  };
  const std::string& command = args[0];
  if (command == "--atlas") {
    if (args.size() != 2) return usage();
    return world::AtlasCommand(directory, args[1]);
  }
  if (command != "--export-ansi" && command != "--import-ansi" && command != "--png") return -1;
  if (args.size() != 3) return usage();
  char* end = nullptr;
  const long screen = std::strtol(args[1].c_str(), &end, 10);
  if (args[1].empty() || *end != '\0' || screen < 1 || screen > 32767) return usage();
  const int n = static_cast<int>(screen);
  if (command == "--export-ansi") return world::ExportAnsiCommand(directory, n, args[2]);
  if (command == "--import-ansi") return world::ImportAnsiCommand(directory, n, args[2]);
  return world::PngCommand(directory, n, args[2]);
}

}  // namespace

int main(int argc, char** argv) {
  if (int code = RunScreenCommand(argc, argv); code >= 0) return code;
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
    shell::RunConfigurator(argv[0] ? argv[0] : "");
  } catch (const platform::ProgramStop& stop) {
    exitCode = stop.exitCode;
    shellLines = stop.shellLines;
  }
  terminal.Restore();
  platform::SetKeySource(nullptr);
  for (const std::string& line : shellLines) platform::PrintToShell(line);
  return exitCode;
}
