// Running the operator's editor: the program is started directly with the
// arguments as they are, in the directory it is given, and failures come
// back as DOS error numbers.
#include "platform/exec.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cerrno>
#include <string>

#include "support/temp_dir.h"

namespace {

using testing_support::ReadWholeFile;
using testing_support::TempDir;

TEST(RunProgram, RunsTheProgramInTheDirectoryWithEachArgumentWhole) {
  TempDir dir;
  // Characters a shell would act on reach the program untouched.
  const std::string tricky = "a b;$(touch X)|`id`*";
  EXPECT_EQ(platform::RunProgram(K2_EDITOR_PROBE, {tricky, "TOWN.REF"}, dir.path()), 0);
  const std::string cwd = dir.path().substr(0, dir.path().size() - 1);
  EXPECT_EQ(ReadWholeFile(dir / "PROBE.LOG"), cwd + "\n2\n" + tricky + "\nTOWN.REF\n");
  EXPECT_FALSE(testing_support::Exists(dir / "X"));
}

TEST(RunProgram, NoArgumentsGivesTheProgramNone) {
  TempDir dir;
  EXPECT_EQ(platform::RunProgram(K2_EDITOR_PROBE, {}, dir.path()), 0);
  const std::string cwd = dir.path().substr(0, dir.path().size() - 1);
  EXPECT_EQ(ReadWholeFile(dir / "PROBE.LOG"), cwd + "\n0\n");
}

TEST(RunProgram, FailuresToStartAreDosErrors) {
  TempDir dir;
  testing_support::WriteWholeFile(dir / "notes.txt", "plain text\n");
  chmod((dir / "notes.txt").c_str(), 0644);
  struct Case {
    std::string program;
    int dosError;
  };
  const Case cases[] = {
      {dir / "no-such-editor", 2},
      {"C:\\WINDOWS\\COMMAND\\EDIT.COM", 2},  // a DOS path as the settings file holds it
      {"", 2},
      {dir / "notes.txt/x", 3},
      {dir / "notes.txt", 5},  // not executable
      {dir.path(), 5},         // a directory
  };
  for (const Case& c : cases)
    EXPECT_EQ(platform::RunProgram(c.program, {"X.REF"}, dir.path()), c.dosError) << c.program;
}

TEST(RunProgram, ErrnoToDosError) {
  EXPECT_EQ(platform::DosErrorOfSpawn(ENOENT), 2);
  EXPECT_EQ(platform::DosErrorOfSpawn(ENOMEM), 8);
  EXPECT_EQ(platform::DosErrorOfSpawn(E2BIG), 8);
  EXPECT_EQ(platform::DosErrorOfSpawn(EACCES), 5);
}

}  // namespace
