#pragma once
// The command line: which data directory the configurator works on, and the
// commands that run instead of it without a terminal (--help, --version).
//
// Every option is one row of one table (command_line.cpp). A command is a
// row with a handler: it gets its operands after the data directory is set,
// prints to standard output, reports a failure in one line on standard
// error and gives the exit code (0 done, non-zero failed).
#include <cstdio>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/share.h"

namespace shell {

// Exit code of a command line that cannot be carried out as written.
constexpr int kUsageExitCode = 2;

using CommandHandler = int (*)(const std::vector<std::string>& operands, std::FILE* out,
                               std::FILE* err);

// One row of the option table.
struct CommandLineOption {
  char shortName;             // '\0' when it has none
  std::string_view longName;  // without the leading "--"
  std::string_view operands;  // the words it takes, as the help shows them ("DIR", "N FILE")
  std::string_view help;      // its line in --help
  // What the command does; null for the data directory option, which only
  // says where the configurator (or a command) works, for --force, which
  // lets a command replace a file, and for the settings that say how a
  // command works (--scale).
  CommandHandler run;
};

struct CommandLine {
  enum class Action {
    RunConfigurator,  // take the terminal and show the main menu
    RunCommand,       // run `command` with `operands`; no terminal
    UsageError,       // print `error` on standard error, exit 2
  };
  Action action = Action::RunConfigurator;
  // Absolute, ending in "/": the directory given (DIR, -d DIR), else the
  // one ExeDirectory finds from how the program was started.
  std::string dataDirectory;
  const CommandLineOption* command = nullptr;
  std::vector<std::string> operands;
  // --force: the command may replace a FILE that is there.
  bool force = false;
  // The nodes' lock protocols to speak (--locks, --dosemu2-root, else
  // K2CFG_LOCKS and K2CFG_DOSEMU2_ROOT, else the defaults).
  platform::ShareSettings share;
  // Options that say how the command works (name without "--", and its
  // operand or ""), in the order given.
  std::vector<std::pair<std::string, std::string>> settings;
  // The one line that names what is wrong (without the program's name).
  std::string error;
};

// Reads argv (argv[0] is the program as started). Nothing is printed,
// nothing is written.
CommandLine ParseCommandLine(const std::vector<std::string>& argv);
CommandLine ParseCommandLine(int argc, char** argv);

// Carries out a command or reports a usage error on out and err; the exit
// code. Only for an action other than RunConfigurator.
int RunWithoutTerminal(const CommandLine& line, std::FILE* out = stdout, std::FILE* err = stderr);

// A directory as the operator typed it, made absolute against the current
// directory (links and ".." left for the system to resolve, "." dropped),
// ending in "/".
std::string AbsoluteDirectory(std::string_view path);

// The program's version, as --version prints it after "k2cfg ".
std::string_view ProgramVersion();

}  // namespace shell
