// The command line: argument lists and what they come to, and what the
// commands that need no terminal print.
#include "shell/command_line.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "support/temp_dir.h"

namespace {

using Action = shell::CommandLine::Action;
using testing_support::TempDir;

// The current directory holds game/ (a directory), -odd/ and notes.txt.
class CommandLineTest : public ::testing::Test {
 protected:
  // Builds the directories and file in root, which inRoot has made the current directory.
  void SetUp() override {
    std::filesystem::create_directory(root / "game");
    std::filesystem::create_directory(root / "-odd");
    testing_support::WriteWholeFile(root / "notes.txt", "x");
  }
  shell::CommandLine Parse(std::vector<std::string> arguments) {
    // The first argument is the program path. With no directory given, the data directory is taken
    // from the path's directory, /srv/bbs/.
    arguments.insert(arguments.begin(), "/srv/bbs/k2cfg");
    return shell::ParseCommandLine(arguments);
  }

  // Puts the global share settings back to their defaults after each test.
  void TearDown() override { platform::SetShareSettings(platform::ShareSettings{}); }

  TempDir root;
  // Declared after root, so the directory exists before the test moves into it.
  testing_support::ChangeDirectory inRoot{root.path()};
};

// Every accepted form gives the directory as an absolute path ending in a slash, with "./" and a
// trailing "/." removed. After "--", "-odd" is read as a directory, not an option.
TEST_F(CommandLineTest, DataDirectoryForms) {
  const std::string game = root / "game/";
  struct Case {
    std::vector<std::string> arguments;
    std::string directory;
  } cases[] = {
      {{}, "/srv/bbs/"},  // the program's own directory
      {{"game"}, game},
      {{"game/"}, game},
      {{"./game/."}, game},
      {{root / "game"}, game},
      {{"-d", "game"}, game},
      {{"-dgame"}, game},
      {{"--data-dir", "game"}, game},
      {{"--data-dir=game"}, game},
      {{"."}, root.path()},
      {{"--", "-odd"}, root / "-odd/"},
  };
  for (const Case& c : cases) {
    const shell::CommandLine line = Parse(c.arguments);
    const std::string shown = c.arguments.empty() ? "(none)" : c.arguments[0];
    EXPECT_EQ(line.action, Action::RunConfigurator) << shown << ": " << line.error;
    EXPECT_EQ(line.dataDirectory, c.directory) << shown;
  }
}

// Help and version win over a directory argument, and short options do not combine. --force needs
// a command that writes a FILE, and --scale and --labels need --atlas. Without "--", "-odd" is an
// unknown option; after "--" it counts as a second directory.
TEST_F(CommandLineTest, CommandsAndUsageErrors) {
  struct Case {
    std::vector<std::string> arguments;
    Action action;
    std::string commandOrError;  // the command's long name, or the error line
  } cases[] = {
      {{"-h"}, Action::RunCommand, "help"},
      {{"--help"}, Action::RunCommand, "help"},
      {{"game", "--help"}, Action::RunCommand, "help"},
      {{"-V"}, Action::RunCommand, "version"},
      {{"--version", "-d", "game"}, Action::RunCommand, "version"},
      {{"-x"}, Action::UsageError, "unknown option '-x' (see 'k2cfg --help')"},
      {{"--dir"}, Action::UsageError, "unknown option '--dir' (see 'k2cfg --help')"},
      {{"-hV"}, Action::UsageError, "unknown option '-hV' (see 'k2cfg --help')"},
      {{"--help=all"},
       Action::UsageError,
       "option '--help' takes no argument (see 'k2cfg --help')"},
      {{"-d"}, Action::UsageError, "option '--data-dir' needs DIR (see 'k2cfg --help')"},
      {{"--data-dir"}, Action::UsageError, "option '--data-dir' needs DIR (see 'k2cfg --help')"},
      {{"--help", "--version"},
       Action::UsageError,
       "'--help' and '--version' cannot be given together (see 'k2cfg --help')"},
      {{"missing"}, Action::UsageError, "missing: no such directory"},
      {{"notes.txt"}, Action::UsageError, "notes.txt: not a directory"},
      {{"notes.txt/x"}, Action::UsageError, "notes.txt/x: not a directory"},
      {{""}, Action::UsageError, ": no such directory"},
      {{"game", "game"}, Action::UsageError, "more than one data directory: 'game'"},
      {{"-d", "game", "-odd"}, Action::UsageError, "unknown option '-odd' (see 'k2cfg --help')"},
      {{"--data-dir=game", "--", "-odd"},
       Action::UsageError,
       "more than one data directory: '-odd'"},
      {{"-d", "game", "--export-ansi", "3", "art.ans"}, Action::RunCommand, "export-ansi"},
      {{"--import-ansi", "3", "art.ans"}, Action::RunCommand, "import-ansi"},
      {{"--png", "1", "a.png"}, Action::RunCommand, "png"},
      {{"--atlas", "world.png", "game"}, Action::RunCommand, "atlas"},
      {{"--png", "1"}, Action::UsageError, "option '--png' needs N FILE (see 'k2cfg --help')"},
      {{"--png", "1", "a.png", "--force"}, Action::RunCommand, "png"},
      {{"-f", "--atlas", "w.png"}, Action::RunCommand, "atlas"},
      {{"--force"},
       Action::UsageError,
       "option '--force' goes with a command that writes a FILE (see 'k2cfg --help')"},
      {{"--force=yes", "--atlas", "w.png"},
       Action::UsageError,
       "option '--force' takes no argument (see 'k2cfg --help')"},
      {{"--atlas", "w.png", "--scale", "1", "--labels"}, Action::RunCommand, "atlas"},
      {{"--scale", "2", "--png", "1", "a.png"},
       Action::UsageError,
       "option '--scale' goes with '--atlas' (see 'k2cfg --help')"},
      {{"--labels"},
       Action::UsageError,
       "option '--labels' goes with '--atlas' (see 'k2cfg --help')"},
  };
  for (const Case& c : cases) {
    const shell::CommandLine line = Parse(c.arguments);
    // The first argument labels any failure message.
    const std::string shown = c.arguments[0];
    EXPECT_EQ(line.action, c.action) << shown;
    if (c.action == Action::UsageError) {
      EXPECT_EQ(line.error, c.commandOrError) << shown;
    } else {
      ASSERT_NE(line.command, nullptr) << shown;
      EXPECT_EQ(line.command->longName, c.commandOrError) << shown;
      EXPECT_EQ(line.error, "") << shown;
    }
  }
  // -f and --force both set force.
  EXPECT_TRUE(Parse({"--png", "1", "a.png", "-f"}).force);
  EXPECT_FALSE(Parse({"--png", "1", "a.png"}).force);
  // Settings keep their command-line order, and --labels, given without a value, maps to an empty
  // string.
  const auto settings = Parse({"--atlas", "w.png", "--scale=3", "--labels"}).settings;
  EXPECT_EQ(settings,
            (std::vector<std::pair<std::string, std::string>>{{"scale", "3"}, {"labels", ""}}));
}

// The default protocols are byte, dosemu2 and lease. K2CFG_LOCKS applies only when --locks is
// absent, so "--locks none" wins over pre9 in the environment.
TEST_F(CommandLineTest, LockProtocolsFromTheLineOrTheEnvironment) {
  // Clears the variables so the environment of the test run cannot change the results.
  unsetenv("K2CFG_LOCKS");
  unsetenv("K2CFG_DOSEMU2_ROOT");
  const std::string game = root / "game";
  struct Case {
    std::vector<std::string> arguments;
    const char* environment;  // K2CFG_LOCKS, or nullptr
    // For example "1101" means byte on, dosemu2 on, pre9 off, lease on.
    std::string chosen;       // byte dosemu2 pre9 lease as 1/0, or the error
  } cases[] = {
      {{}, nullptr, "1101"},
      {{}, "pre9,lease", "0011"},
      {{"--locks", "none"}, "pre9", "0000"},
      {{"--locks=dosemu2"}, nullptr, "0100"},
      {{"--locks", "byte,pre9"},
       nullptr,
       "'byte' and 'pre9' cannot be given together: both give byte 0x100000000 a meaning (see "
       "'k2cfg --help')"},
      {{"--locks", "byte,sharing"},
       nullptr,
       "unknown lock protocol 'sharing' (byte, dosemu2, pre9, lease or none) (see 'k2cfg "
       "--help')"},
      {{"--locks", "none,lease"},
       nullptr,
       "'none' cannot be given with other lock protocols (see 'k2cfg --help')"},
      {{"--dosemu2-root", "nowhere"},
       nullptr,
       "dosemu2 lock root nowhere: no such directory (see 'k2cfg --help')"},
  };
  for (const Case& c : cases) {
    // Set only for this parse and removed right after, so the next case starts without it.
    if (c.environment != nullptr) setenv("K2CFG_LOCKS", c.environment, 1);
    const shell::CommandLine line = Parse(c.arguments);
    unsetenv("K2CFG_LOCKS");
    const std::string shown = c.arguments.empty() ? "(none)" : c.arguments[0];
    if (line.action == Action::UsageError) {
      EXPECT_EQ(line.error, c.chosen) << shown;
      continue;
    }
    const platform::ShareSettings& s = line.share;
    std::string chosen;
    for (bool on : {s.byte, s.dosemu2, s.pre9, s.lease}) chosen += on ? '1' : '0';
    EXPECT_EQ(chosen, c.chosen) << shown;
  }
  // Roots: the line's, repeated, else the environment's, colon-separated.
  setenv("K2CFG_DOSEMU2_ROOT", (game + ":" + root.path()).c_str(), 1);
  // Roots from the environment are split on colons and kept in order. A root given on the command
  // line replaces them.
  EXPECT_EQ(Parse({}).share.dosemu2Roots, (std::vector<std::string>{game, root.path()}));
  EXPECT_EQ(Parse({"--dosemu2-root", game}).share.dosemu2Roots, std::vector<std::string>{game});
  unsetenv("K2CFG_DOSEMU2_ROOT");
}

// What a command prints, on which stream, and its exit code.
struct Printed {
  // The exit code that RunWithoutTerminal returned.
  int code;
  std::string out;
  std::string err;
};

// Runs the command against two temporary files. Each is then flushed, rewound, read back into its
// string and closed.
Printed Capture(const shell::CommandLine& line) {
  std::FILE* out = std::tmpfile();
  std::FILE* err = std::tmpfile();
  Printed printed{shell::RunWithoutTerminal(line, out, err), "", ""};
  // Each pair binds a stream to the string that receives its text.
  for (auto [file, text] : {std::pair{out, &printed.out}, std::pair{err, &printed.err}}) {
    std::fflush(file);
    std::rewind(file);
    for (int c; (c = std::fgetc(file)) != EOF;) *text += static_cast<char>(c);
    std::fclose(file);
  }
  return printed;
}

// Help and version print on standard output with code 0. An unknown option prints one "k2cfg:
// "-prefixed line on standard error with code 2.
TEST_F(CommandLineTest, HelpVersionAndErrorsPrintOnTheirStreams) {
  const Printed help = Capture(Parse({"--help"}));
  EXPECT_EQ(help.code, 0);
  // rfind(..., 0) == 0 checks that the help text starts with the usage line.
  EXPECT_EQ(help.out.rfind("Usage: k2cfg [DIR]\n", 0), 0u) << help.out;
  for (const char* title : {"  -d, --data-dir DIR  ", "  -h, --help  ", "  -V, --version  "})
    EXPECT_NE(help.out.find(title), std::string::npos) << title << "\n" << help.out;
  EXPECT_EQ(help.err, "");

  const Printed version = Capture(Parse({"-V"}));
  EXPECT_EQ(version.code, 0);
  EXPECT_EQ(version.out, "k2cfg " + std::string(shell::ProgramVersion()) + "\n");
  EXPECT_FALSE(shell::ProgramVersion().empty());

  const Printed refused = Capture(Parse({"--nope"}));
  EXPECT_EQ(refused.code, 2);
  EXPECT_EQ(refused.out, "");
  EXPECT_EQ(refused.err, "k2cfg: unknown option '--nope' (see 'k2cfg --help')\n");

  // A screen number is 1 to 32767; anything else is a usage error, and no
  // file is looked at.
  for (const char* number : {"0", "32768", "-1", "3x", ""}) {
    // Each of these numbers must be refused with code 2, and the message quotes the text exactly
    // as it was given.
    const Printed bad = Capture(Parse({"--png", number, "a.png"}));
    EXPECT_EQ(bad.code, 2) << number;
    EXPECT_EQ(bad.err, "k2cfg: '" + std::string(number) +
                           "' is no screen number (1 to 32767) (see 'k2cfg --help')\n")
        << number;
  }
}

}  // namespace
