// The real binary's command line: commands that need no terminal, and the
// configurator started on a data directory named from elsewhere.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "e2e/game_files.h"
#include "e2e/pty_session.h"

extern char** environ;

namespace {

using e2e::PtySession;
using e2e::TempDir;

struct Finished {
  int code = -1;
  std::string out;
  std::string err;
};

// Runs k2cfg with arguments, with no terminal anywhere: standard input from
// /dev/null, standard output and error to files.
Finished RunWithoutTerminal(const std::vector<std::string>& arguments, const std::string& cwd) {
  TempDir captured;
  const std::string outPath = captured / "out", errPath = captured / "err";
  const std::string program = PtySession::BuiltProgram();
  std::vector<char*> argv = {const_cast<char*>(program.c_str())};
  for (const std::string& a : arguments) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 1, outPath.c_str(), O_WRONLY | O_CREAT, 0600);
  posix_spawn_file_actions_addopen(&actions, 2, errPath.c_str(), O_WRONLY | O_CREAT, 0600);
  posix_spawn_file_actions_addchdir_np(&actions, cwd.c_str());
  // setsid: no controlling terminal to fall back on either.
  posix_spawnattr_t attributes;
  posix_spawnattr_init(&attributes);
  posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSID);
  pid_t pid = -1;
  Finished finished;
  if (posix_spawn(&pid, program.c_str(), &actions, &attributes, argv.data(), environ) == 0) {
    int status = 0;
    waitpid(pid, &status, 0);
    finished.code = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  }
  posix_spawnattr_destroy(&attributes);
  posix_spawn_file_actions_destroy(&actions);
  finished.out = e2e::ReadWholeFile(outPath);
  finished.err = e2e::ReadWholeFile(errPath);
  return finished;
}

bool IsEmptyDirectory(const std::string& path) {
  return std::filesystem::is_empty(path);
}

TEST(CommandLineE2e, HelpAndVersionNeedNoTerminalAndErrorsExitTwo) {
  TempDir cwd;
  const Finished help = RunWithoutTerminal({"--help"}, cwd.path());
  EXPECT_EQ(help.code, 0) << help.err;
  EXPECT_EQ(help.out.rfind("Usage: k2cfg [DIR]\n", 0), 0u) << help.out;
  EXPECT_EQ(help.err, "");

  const Finished version = RunWithoutTerminal({"-V"}, cwd.path());
  EXPECT_EQ(version.code, 0) << version.err;
  EXPECT_EQ(version.out.rfind("k2cfg ", 0), 0u) << version.out;

  const std::vector<std::vector<std::string>> refused = {
      {"--frobnicate"}, {"-d"}, {cwd / "no-such-dir"}, {"one", "two"}};
  for (const auto& arguments : refused) {
    const Finished f = RunWithoutTerminal(arguments, cwd.path());
    EXPECT_EQ(f.code, 2) << arguments[0];
    EXPECT_EQ(f.out, "") << arguments[0];
    ASSERT_FALSE(f.err.empty()) << arguments[0];
    EXPECT_EQ(f.err.rfind("k2cfg: ", 0), 0u) << f.err;
    EXPECT_EQ(f.err.find('\n'), f.err.size() - 1) << "one line: " << f.err;
  }
  EXPECT_TRUE(IsEmptyDirectory(cwd.path())) << "nothing written";
}

// Started from another directory with DIR given relative to it: the data
// files are made in DIR, nothing in the current directory or beside the
// program.
TEST(CommandLineE2e, DataDirectoryGivenFromAnotherDirectory) {
  TempDir cwd;
  std::filesystem::create_directories(cwd / "bbs/game");
  e2e::SessionOptions options;
  options.program = PtySession::BuiltProgram();
  options.cwd = cwd.path();
  options.arguments = {"-d", "bbs/./game"};
  PtySession k2(options);
  ASSERT_TRUE(k2.PassToMainMenu()) << k2.Dump();
  k2.Send("Q");
  EXPECT_EQ(k2.WaitExit(), 0) << k2.Dump();
  EXPECT_EQ(e2e::ReadWholeFile(cwd / "bbs/game/GAME.DAT"), e2e::NewGameFile());
  EXPECT_TRUE(e2e::Exists(cwd / "bbs/game/ITEMS.DAT"));
  EXPECT_FALSE(e2e::Exists(cwd / "GAME.DAT"));
  const std::string programDirectory =
      std::filesystem::path(options.program).parent_path().string() + "/";
  EXPECT_NE(programDirectory, cwd.path());
  EXPECT_FALSE(e2e::Exists(programDirectory + "GAME.DAT"));
}

}  // namespace

namespace {

// A command whose backup fails says so on standard error and goes on; one
// that would leave MAP.DAT as it is writes nothing and copies nothing; a
// size limit (`ulimit -f`) makes a failed copy, never a killed program or a
// cut copy under MAP.DAT's name.
TEST(CommandLineE2e, ABackupThatFailsIsToldOnStandardError) {
  TempDir data;
  const std::string map(2 * 11451, '\0');
  e2e::WriteWholeFile(data / "MAP.DAT", map);
  e2e::WriteWholeFile(data / "art.ans", "Hi");
  e2e::WriteWholeFile(data / "backup", "a file");
  const std::vector<std::string> import = {"-d", data.path(), "--import-ansi", "1", "art.ans"};

  Finished f = RunWithoutTerminal(import, data.path());
  EXPECT_EQ(f.code, 0);
  EXPECT_EQ(f.err, "k2cfg: Could not back up MAP.DAT (Path not found: Not a directory).\n");
  const std::string painted = e2e::ReadWholeFile(data / "MAP.DAT");
  EXPECT_NE(painted, map);

  std::filesystem::remove(data / "backup");
  f = RunWithoutTerminal(import, data.path());
  EXPECT_EQ(f.code, 0);
  EXPECT_EQ(f.err, "");
  EXPECT_FALSE(std::filesystem::exists(data / "backup")) << "nothing written, nothing copied";

  e2e::WriteWholeFile(data / "art.ans", "Ho");
  rlimit before{};
  getrlimit(RLIMIT_FSIZE, &before);
  rlimit limited = before;
  limited.rlim_cur = 20000;  // MAP.DAT's first screen fits, a copy of it all does not
  setrlimit(RLIMIT_FSIZE, &limited);
  f = RunWithoutTerminal(import, data.path());
  setrlimit(RLIMIT_FSIZE, &before);
  EXPECT_EQ(f.code, 0);
  EXPECT_EQ(f.err, "k2cfg: Could not back up MAP.DAT (Disk write error: File too large).\n");
  EXPECT_NE(e2e::ReadWholeFile(data / "MAP.DAT"), painted);
  for (const auto& folder : std::filesystem::directory_iterator(data / "backup"))
    EXPECT_TRUE(std::filesystem::is_empty(folder.path())) << folder.path();
}

}  // namespace
