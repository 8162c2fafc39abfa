/*
 * Turns the program's arguments into a CommandLine and carries out the commands that need no
 * terminal. ParseCommandLine walks argv once against the kOptions table, gathering the data
 * directory, --force, the lock options, the atlas settings and at most one command with its
 * operands. It then checks how these combine and refuses with one message at the first problem.
 * RunWithoutTerminal sets the data directory, forceGiven, the share settings and runningSettings,
 * which the handlers read as shared state, then runs the row's handler and reports any backup
 * problems. The handlers check their own operands, such as screen numbers and the atlas scale,
 * before passing the work on to the world and text commands.
 */
#include "shell/command_line.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <optional>

#include "common/backup.h"
#include "game/data_directory.h"
#include "platform/directory.h"
#include "shell/startup.h"
#include "shell/who.h"
#include "text/text_commands.h"
#include "world/screen_commands.h"

#ifndef K2_VERSION
// Used by --version and ProgramVersion when the build gives no version of its own.
#define K2_VERSION "0.0.0"
#endif

namespace shell {

namespace {

// Declared ahead so that kOptions can point at each handler. Each handler gets the operands the
// parser gathered, as many as its row's operands column names, and returns the exit code.
int ShowHelp(const std::vector<std::string>& operands, std::FILE* out, std::FILE* err);
int ShowVersion(const std::vector<std::string>& operands, std::FILE* out, std::FILE* err);
int ExportAnsi(const std::vector<std::string>& operands, std::FILE* out, std::FILE* err);
int ImportAnsi(const std::vector<std::string>& operands, std::FILE* out, std::FILE* err);
int Png(const std::vector<std::string>& operands, std::FILE* out, std::FILE* err);
int Atlas(const std::vector<std::string>& operands, std::FILE* out, std::FILE* err);
int Dump(const std::vector<std::string>& operands, std::FILE* out, std::FILE* err);
int Load(const std::vector<std::string>& operands, std::FILE* out, std::FILE* err);
int Diff(const std::vector<std::string>& operands, std::FILE* out, std::FILE* err);
int Check(const std::vector<std::string>& operands, std::FILE* out, std::FILE* err);
int Who(const std::vector<std::string>& operands, std::FILE* out, std::FILE* err);

// Every option of the program. A new command is one row and its handler.
constexpr CommandLineOption kOptions[] = {
    {'d', "data-dir", "DIR", "the game's data directory (instead of the one found as above)",
     nullptr},
    {'h', "help", "", "show this help and exit", ShowHelp},
    {'V', "version", "", "show the version and exit", ShowVersion},
    {'\0', "export-ansi", "N FILE", "write screen N of MAP.DAT as .ANS art to FILE", ExportAnsi},
    {'\0', "import-ansi", "N FILE", "paint screen N of MAP.DAT with the .ANS art of FILE",
     ImportAnsi},
    {'\0', "png", "N FILE", "draw screen N of MAP.DAT as a PNG picture in FILE", Png},
    {'\0', "atlas", "FILE", "draw the whole world as one PNG picture in FILE", Atlas},
    {'f', "force", "", "let a command replace a FILE that is there (never one of the game's)",
     nullptr},
    {'\0', "dump", "[PART...]",
     "write the game (or its PARTs: settings nodes items players world screens) as TOML", Dump},
    {'\0', "load", "FILE", "change the game as the TOML document FILE says", Load},
    {'\0', "diff", "OTHERDIR", "list every value that differs from the game in OTHERDIR", Diff},
    {'\0', "check", "", "list what the game would trip on in its data files", Check},
    {'\0', "who", "", "list the data files that nodes hold open, and who holds them", Who},
    {'\0', "locks", "LIST", "the nodes' lock protocols: byte,dosemu2,lease (default), pre9, none",
     nullptr},
    {'\0', "dosemu2-root", "DIR", "a dosemu2 lock root to take part in (repeatable)", nullptr},
    {'\0', "scale", "N", "with --atlas: N pixels per cell (1 to 9) instead of whole glyphs",
     nullptr},
    {'\0', "labels", "", "with --atlas: each screen's block number and name, and a grid", nullptr},
};

// Given --force: a command may replace its FILE.
bool forceGiven = false;

// The options that only say how one command works: the atlas's --scale and
// --labels, kept as given.
bool IsSetting(const CommandLineOption& option) {
  // Only these two rows are kept in CommandLine::settings as a name and an operand. The other rows
  // without a handler are dealt with by name or short letter in ParseCommandLine.
  return option.longName == "scale" || option.longName == "labels";
}

// The settings of the command line being carried out.
const std::vector<std::pair<std::string, std::string>>* runningSettings = nullptr;

// Returns the value of the first setting given with this name, or null when there is none or no
// command is running. The pointer is valid only while RunWithoutTerminal has runningSettings
// pointing at the line's settings. --labels yields "", which still counts as given.
const std::string* Setting(std::string_view name) {
  if (runningSettings)
    for (const auto& [given, value] : *runningSettings)
      if (given == name) return &value;
  return nullptr;
}

// Appended to each usage message so the operator is pointed to the option list.
constexpr std::string_view kSeeHelp = " (see 'k2cfg --help')";

// Counts runs of non-space characters, which is how many operands a row's operands text asks for:
// "N FILE" gives 2, "DIR" gives 1 and "" gives 0.
size_t WordCount(std::string_view words) {
  size_t count = 0;
  bool inWord = false;
  for (char c : words) {
    if (c != ' ' && !inWord) ++count;
    inWord = c != ' ';
  }
  return count;
}

// "-d, --data-dir DIR" as the help shows it.
std::string OptionTitle(const CommandLineOption& option) {
  // Rows without a short name get four spaces, the width of "-d, ", so every long name starts in
  // the same column.
  std::string title = option.shortName ? std::string("-") + option.shortName + ", " : "    ";
  title += "--";
  title += option.longName;
  if (!option.operands.empty()) {
    title += ' ';
    title += option.operands;
  }
  return title;
}

int ShowHelp(const std::vector<std::string>&, std::FILE* out, std::FILE*) {
  std::string text =
      "Usage: k2cfg [DIR]\n"
      "       k2cfg -d DIR\n"
      "       k2cfg [-d DIR] COMMAND\n"
      "Edits the game's data files in DIR while the game's nodes may run.\n"
      "Without DIR the data directory is the program file's directory when the\n"
      "program is started by a path (./k2cfg, a link in the game's directory),\n"
      "and the current directory when it is started by name through PATH.\n"
      "VARLIST.DAT, ITEMS.TXT and ERROR.LOG are the data directory's too.\n"
      "\n"
      "Options and commands:\n";
  // The widest title sets the column where the help text begins. Each title is padded to that
  // width plus two spaces, so with an 18-character widest title every help text starts 20
  // characters after the indent.
  size_t width = 0;
  for (const CommandLineOption& option : kOptions)
    width = std::max(width, OptionTitle(option).size());
  for (const CommandLineOption& option : kOptions) {
    const std::string title = OptionTitle(option);
    text += "  " + title + std::string(width - title.size() + 2, ' ');
    text += option.help;
    text += '\n';
  }
  text += "\nSee k2cfg(1) for the screens, the files and the backups.\n";
  std::fputs(text.c_str(), out);
  return 0;
}

int ShowVersion(const std::vector<std::string>&, std::FILE* out, std::FILE*) {
  std::fprintf(out, "k2cfg %s\n", K2_VERSION);
  return 0;
}

// A screen number as typed: 1 to 32767, nothing else; 0 when it is none.
int ScreenNumber(const std::string& text, std::FILE* err) {
  int n = 0;
  for (char c : text) {
    // Stopping once n passes 3276 keeps the next multiply within range. "99999" stops at its fifth
    // digit with n at 9999 and becomes 0, while "32768" reaches 32768 and fails the range test
    // below. An empty text or any non-digit also leaves 0.
    if (c < '0' || c > '9' || n > 3276) {
      n = 0;
      break;
    }
    n = n * 10 + (c - '0');
  }
  if (n < 1 || n > 32767) {
    std::fprintf(err, "k2cfg: '%s' is no screen number (1 to 32767)%s\n", text.c_str(),
                 std::string(kSeeHelp).c_str());
    return 0;
  }
  return n;
}

int ExportAnsi(const std::vector<std::string>& operands, std::FILE*, std::FILE* err) {
  const int n = ScreenNumber(operands[0], err);
  // A 0 from ScreenNumber has already been reported on err, so only the exit code is left to give.
  return n == 0 ? kUsageExitCode
                : world::ExportAnsiCommand(game::DataDirectory(), n, operands[1], forceGiven);
}

int ImportAnsi(const std::vector<std::string>& operands, std::FILE*, std::FILE* err) {
  const int n = ScreenNumber(operands[0], err);
  // Takes no forceGiven, unlike the commands that write FILE.
  return n == 0 ? kUsageExitCode : world::ImportAnsiCommand(game::DataDirectory(), n, operands[1]);
}

int Png(const std::vector<std::string>& operands, std::FILE*, std::FILE* err) {
  const int n = ScreenNumber(operands[0], err);
  return n == 0 ? kUsageExitCode
                : world::PngCommand(game::DataDirectory(), n, operands[1], forceGiven);
}

int Atlas(const std::vector<std::string>& operands, std::FILE*, std::FILE* err) {
  world::AtlasStyle style;
  if (const std::string* scale = Setting("scale")) {
    // Only one digit from 1 to 9 passes. "0", "10" and "" are refused with the usage exit code
    // before anything is drawn. Without --scale, the style's own default scale stays.
    if (scale->size() != 1 || (*scale)[0] < '1' || (*scale)[0] > '9') {
      std::fprintf(err, "k2cfg: '%s' is no scale (1 to 9 pixels per cell)%s\n", scale->c_str(),
                   std::string(kSeeHelp).c_str());
      return kUsageExitCode;
    }
    style.scale = (*scale)[0] - '0';
  }
  // --labels carries no operand; being present in the settings is enough.
  style.labels = Setting("labels") != nullptr;
  return world::AtlasCommand(game::DataDirectory(), operands[0], style, forceGiven);
}

int Dump(const std::vector<std::string>& operands, std::FILE* out, std::FILE* err) {
  return text::DumpCommand(operands, out, err);
}

int Load(const std::vector<std::string>& operands, std::FILE* out, std::FILE* err) {
  return text::LoadCommand(operands[0], out, err);
}

int Diff(const std::vector<std::string>& operands, std::FILE* out, std::FILE* err) {
  return text::DiffCommand(operands[0], out, err);
}

int Check(const std::vector<std::string>&, std::FILE* out, std::FILE* err) {
  return text::CheckCommand(out, err);
}

// Operands written "[WORD...]": any number of the words that follow.
bool TakesAnyNumber(const CommandLineOption& option) {
  // The "[PART...]" of --dump ends this way, which makes the parser take every following word up
  // to the next one that starts with "-".
  return option.operands.ends_with("...]");
}

int Who(const std::vector<std::string>&, std::FILE* out, std::FILE*) {
  return WhoCommand(game::DataDirectory(), out);
}

// Long names are matched exactly, so an abbreviation such as "--vers" is an unknown option.
const CommandLineOption* FindLong(std::string_view name) {
  for (const CommandLineOption& option : kOptions)
    if (option.longName == name) return &option;
  return nullptr;
}

const CommandLineOption* FindShort(char name) {
  for (const CommandLineOption& option : kOptions)
    if (option.shortName != '\0' && option.shortName == name) return &option;
  return nullptr;
}

std::string DisplayName(const CommandLineOption& option) {
  return "--" + std::string(option.longName);
}

// A CommandLine that carries only the message; everything gathered so far is dropped.
CommandLine Refused(std::string error) {
  CommandLine line;
  line.action = CommandLine::Action::UsageError;
  line.error = std::move(error);
  return line;
}

// Empty when path names a directory; else what is wrong with it.
std::string DirectoryProblem(const std::string& path) {
  const platform::PathInfo info = platform::InfoOf(path);
  switch (info.kind) {
    case platform::PathInfo::Kind::Directory:
      return {};
    case platform::PathInfo::Kind::Missing:
      // ENOTDIR marks a path whose earlier part is a file, as in "GAME.DAT/x", so the path is
      // reported as not a directory rather than as missing.
      return path + (info.error == ENOTDIR ? ": not a directory" : ": no such directory");
    case platform::PathInfo::Kind::Unknown:
      return path + ": " + std::strerror(info.error);
    default:
      // Any other kind, such as a plain file, is reported as not a directory.
      return path + ": not a directory";
  }
}

// The lock protocols: the command line's, else the environment's, else the
// defaults. Empty when they can be spoken; else what is wrong.
std::string ChooseLocks(std::optional<std::string> locks, std::vector<std::string> roots,
                        platform::ShareSettings& share) {
  if (!locks) {
    const char* named = std::getenv("K2CFG_LOCKS");
    // An unset or empty K2CFG_LOCKS falls back to the default protocols.
    locks = named != nullptr && *named != '\0' ? named : platform::kDefaultShareProtocols;
  }
  if (std::string problem = platform::ParseShareProtocols(*locks, share); !problem.empty())
    return problem;
  if (roots.empty()) {
    // The environment's roots count only when no --dosemu2-root was given. They are split at ':'
    // and empty pieces are skipped: "a::b" gives "a" and "b", and ":a" gives "a".
    const char* named = std::getenv("K2CFG_DOSEMU2_ROOT");
    std::string_view list = named != nullptr ? named : "";
    while (!list.empty()) {
      const size_t colon = list.find(':');
      if (colon != 0) roots.emplace_back(list.substr(0, colon));
      list = colon == std::string_view::npos ? "" : list.substr(colon + 1);
    }
  }
  // Roots are checked only when the parsed protocols include dosemu2, but they are kept in the
  // settings either way.
  if (share.dosemu2) {
    // A root the nodes use but this program cannot enter would let it
    // write beside them unseen: refused before anything starts.
    for (const std::string& root : roots)
      if (std::string problem = platform::Dosemu2RootProblem(root); !problem.empty())
        return problem;
  }
  share.dosemu2Roots = std::move(roots);
  return {};
}

}  // namespace

std::string_view ProgramVersion() {
  return K2_VERSION;
}

// The trailing "/" lets callers join file names by plain concatenation, as WhoCommand does with
// dataDirectory + name.
std::string AbsoluteDirectory(std::string_view path) {
  std::string text = platform::AbsolutePath(path);
  if (text.empty() || text.back() != '/') text += '/';
  return text;
}

CommandLine ParseCommandLine(const std::vector<std::string>& argv) {
  CommandLine line;
  std::string directory;
  bool directoryGiven = false;
  bool optionsEnded = false;
  std::optional<std::string> locks;
  std::vector<std::string> roots;
  auto takeDirectory = [&](const std::string& given) {
    if (directoryGiven) return false;
    directory = given;
    directoryGiven = true;
    return true;
  };

  // argv[0] is the program as started and is read only by ExeDirectory at the end.
  for (size_t i = 1; i < argv.size(); ++i) {
    const std::string& argument = argv[i];
    // After "--" every argument, even "-x", is taken as the data directory, so a directory whose
    // name starts with "-" can be given.
    if (!optionsEnded && argument == "--") {
      optionsEnded = true;
      continue;
    }
    // A lone "-" is too short to be an option, so it also counts as a directory.
    if (optionsEnded || argument.size() < 2 || argument[0] != '-') {
      if (!takeDirectory(argument))
        return Refused("more than one data directory: '" + argument + "'");
      continue;
    }

    // An option: --name, --name=value, -x or -xvalue.
    const CommandLineOption* option = nullptr;
    std::vector<std::string> operands;
    bool attached = false;
    // For "--data-dir=/games/k2" the name looked up is "data-dir" and "/games/k2" becomes its
    // first operand. A short option's operand may follow its letter directly, as in "-d/games/k2".
    if (argument.compare(0, 2, "--") == 0) {
      const size_t equals = argument.find('=');
      option = FindLong(std::string_view(argument).substr(
          2, equals == std::string::npos ? std::string::npos : equals - 2));
      if (option != nullptr && equals != std::string::npos) {
        operands.push_back(argument.substr(equals + 1));
        attached = true;
      }
    } else {
      option = FindShort(argument[1]);
      if (option != nullptr && argument.size() > 2) {
        operands.push_back(argument.substr(2));
        attached = true;
      }
    }
    // wanted is the count of operands the row names. For a "[...]" row it stays 0, and the loop
    // below gathers words instead.
    const bool any = option != nullptr && TakesAnyNumber(*option);
    const size_t wanted = option != nullptr && !any ? WordCount(option->operands) : 0;
    // An attached value on an option that takes none is refused. "--help=x" is reported as taking
    // no argument, and "-hV" as unknown, since short options are not grouped.
    if (option == nullptr || (attached && wanted == 0 && !any)) {
      // "-hV" or "--help=x" are not options of this program either.
      if (option != nullptr && argument.compare(0, 2, "--") == 0)
        return Refused("option '" + DisplayName(*option) + "' takes no argument" +
                       std::string(kSeeHelp));
      return Refused("unknown option '" + argument + "'" + std::string(kSeeHelp));
    }
    while (operands.size() < wanted && i + 1 < argv.size()) operands.push_back(argv[++i]);
    // "--dump settings items --force" gives dump its two parts and leaves --force for the next
    // round.
    while (any && i + 1 < argv.size() && !argv[i + 1].starts_with("-"))
      operands.push_back(argv[++i]);
    if (operands.size() < wanted)
      return Refused("option '" + DisplayName(*option) + "' needs " +
                     std::string(option->operands) + std::string(kSeeHelp));

    // When --locks is repeated, the last list is kept; each --dosemu2-root adds one root.
    if (option->longName == "locks") {
      locks = operands[0];
    } else if (option->longName == "dosemu2-root") {
      roots.push_back(operands[0]);
    } else if (option->shortName == 'f') {
      line.force = true;
    } else if (IsSetting(*option)) {
      // --labels has no operand, so "" is stored.
      line.settings.emplace_back(option->longName, operands.empty() ? "" : operands[0]);
    } else if (option->run == nullptr) {
      if (!takeDirectory(operands[0]))
        return Refused("more than one data directory: '" + operands[0] + "'");
    } else {
      // The same command given twice is not refused; its later operands replace the earlier ones.
      if (line.command != nullptr && line.command != option)
        return Refused("'" + DisplayName(*line.command) + "' and '" + DisplayName(*option) +
                       "' cannot be given together" + std::string(kSeeHelp));
      line.command = option;
      line.operands = std::move(operands);
      line.action = CommandLine::Action::RunCommand;
    }
  }

  // --force is refused only when no command is given. A command that writes no FILE, such as
  // --check, accepts it, though only the export, png and atlas handlers read forceGiven.
  if (line.force && line.action != CommandLine::Action::RunCommand)
    return Refused("option '--force' goes with a command that writes a FILE" +
                   std::string(kSeeHelp));
  // Checked for every command line, --help and --version included, so a bad K2CFG_LOCKS refuses
  // them as well.
  if (std::string problem = ChooseLocks(locks, roots, line.share); !problem.empty())
    return Refused(problem + std::string(kSeeHelp));
  // --scale and --labels say how the atlas is drawn, and nothing else.
  if (!line.settings.empty() && (line.command == nullptr || line.command->longName != "atlas"))
    return Refused("option '--" + line.settings.front().first + "' goes with '--atlas'" +
                   std::string(kSeeHelp));

  // The directory is checked only after the options, so a usage error is reported before a bad
  // path. Without a given directory, ExeDirectory picks one from argv[0].
  if (directoryGiven) {
    if (std::string problem = DirectoryProblem(directory); !problem.empty())
      return Refused(problem);
    line.dataDirectory = AbsoluteDirectory(directory);
  } else {
    // An empty argv gives ExeDirectory "", which has no '/' and so yields the current directory.
    line.dataDirectory = ExeDirectory(argv.empty() ? "" : argv[0]);
  }
  return line;
}

CommandLine ParseCommandLine(int argc, char** argv) {
  std::vector<std::string> arguments;
  // A null argv entry becomes "", which the loop takes as a directory operand because it is
  // shorter than 2 characters.
  for (int i = 0; i < argc; ++i) arguments.emplace_back(argv[i] ? argv[i] : "");
  return ParseCommandLine(arguments);
}

int RunWithoutTerminal(const CommandLine& line, std::FILE* out, std::FILE* err) {
  if (line.action == CommandLine::Action::UsageError) {
    std::fprintf(err, "k2cfg: %s\n", line.error.c_str());
    return kUsageExitCode;
  }
  // RunConfigurator needs the terminal, so it is not carried out here and gets exit code 1.
  if (line.action != CommandLine::Action::RunCommand || line.command == nullptr) return 1;
  // These globals are set before the handler runs, because the handlers read them through
  // game::DataDirectory, forceGiven and Setting rather than from the line.
  game::SetDataDirectory(line.dataDirectory);
  forceGiven = line.force;
  platform::SetShareSettings(line.share);
  runningSettings = &line.settings;
  const int code = line.command->run(line.operands, out, err);
  // Cleared so that Setting answers null outside a run, since line may not outlive this call.
  runningSettings = nullptr;
  // Backup problems left by the command are printed after its own output, one line each, and do
  // not change its exit code.
  for (const std::string& problem : common::TakeBackupProblems())
    std::fprintf(err, "k2cfg: %s\n", problem.c_str());
  // Flushed so that all output is written before the caller exits.
  std::fflush(out);
  return code;
}

}  // namespace shell
