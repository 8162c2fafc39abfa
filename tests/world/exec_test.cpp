// Running the operator's editor: the program is started directly with the
// arguments as they are, in the directory it is given, failures come back
// as DOS error numbers, and an editor that cannot be run gives way to the
// ones the operator's environment names.
#include "platform/exec.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cerrno>
#include <filesystem>
#include <string>
#include <vector>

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

// The operator's editor when the settings file names none that can be run:
// $VISUAL, $EDITOR, nano, vi in turn, each run directly with the file last,
// and the caller told which ran in its place.
// PATH holds only the test's own bin/ directory.
TEST(RunEditor, FallsBackToTheEditorsTheEnvironmentNames) {
  const std::string probe = K2_EDITOR_PROBE;
  struct Case {
    const char* what;
    std::string editorPath;
    std::string visual;  // "-" for unset
    std::string editor;
    std::vector<std::string> onPath;  // "nano", "vi": the probe; "vi=false": /bin/false
    int dosError;
    std::string arguments;        // as PROBE.LOG lists them after the count
    std::string ranInstead = "";  // what the status line names in editorPath's place
  };
  const std::string dosPath = "C:\\WINDOWS\\COMMAND\\EDIT.COM";
  const Case cases[] = {
      {"editorPath runs", probe, probe + " -v", "-", {"nano"}, 0, "1\nT.REF\n"},
      {"a DOS path: $VISUAL with its own arguments",
       dosPath,
       probe + "  -v\t--x ",
       "-",
       {},
       0,
       "3\n-v\n--x\nT.REF\n",
       probe},
      {"no shell ever",
       dosPath,
       probe + " $(touch X);|",
       "-",
       {},
       0,
       "3\n$(touch\nX);|\nT.REF\n",
       probe},
      {"words as a shell splits them, nothing expanded",
       dosPath,
       probe + " 'a  b' \"c \\\"d\\\" $x\" e\\ f $HOME ~ ''",
       "-",
       {},
       0,
       "7\na  b\nc \"d\" $x\ne f\n$HOME\n~\n\nT.REF\n",
       probe},
      {"an unclosed quote names nothing",
       dosPath,
       probe + " 'a",
       "-",
       {"nano"},
       0,
       "1\nT.REF\n",
       "nano"},
      {"$VISUAL not there: $EDITOR",
       "",
       "/no/such/editor -v",
       probe + " -e",
       {},
       0,
       "2\n-e\nT.REF\n",
       probe},
      {"blank $VISUAL and $EDITOR: nano before vi",
       dosPath,
       "  ",
       "",
       {"nano", "vi=false"},
       0,
       "1\nT.REF\n",
       "nano"},
      {"vi last", dosPath, "-", "-", {"vi"}, 0, "1\nT.REF\n", "vi"},
      {"a file that is no program: the next", "NOTES.TXT", "-", probe, {}, 0, "1\nT.REF\n", probe},
      {"none can be run: editorPath's own error", dosPath, "/no/visual", "/no/editor", {}, 2, ""},
      {"none can be run, editorPath not executable", "NOTES.TXT", "-", "-", {}, 5, ""},
  };
  for (const Case& c : cases) {
    TempDir dir;
    std::filesystem::create_directory(dir / "bin");
    testing_support::WriteWholeFile(dir / "NOTES.TXT", "text\n");
    for (const std::string& name : c.onPath) {
      const bool isFalse = name.find("=false") != std::string::npos;
      std::filesystem::create_symlink(isFalse ? "/bin/false" : probe,
                                      dir / "bin/" + name.substr(0, name.find('=')));
    }
    const std::string path = dir / "bin";
    testing_support::ScopedEnvironment environment{
        {"VISUAL", c.visual == "-" ? nullptr : c.visual.c_str()},
        {"EDITOR", c.editor == "-" ? nullptr : c.editor.c_str()},
        {"PATH", path.c_str()}};
    const std::string editorPath = c.editorPath == "NOTES.TXT" ? dir / "NOTES.TXT" : c.editorPath;
    std::string ranInstead = "left as it was";
    EXPECT_EQ(platform::RunEditor(editorPath, {"T.REF"}, dir.path(), &ranInstead), c.dosError)
        << c.what;
    EXPECT_EQ(ranInstead, c.ranInstead) << c.what;
    const std::string cwd = dir.path().substr(0, dir.path().size() - 1);
    EXPECT_EQ(ReadWholeFile(dir / "PROBE.LOG"),
              c.arguments.empty() ? "<missing>" : cwd + "\n" + c.arguments)
        << c.what;
    EXPECT_FALSE(testing_support::Exists(dir / "X")) << c.what;
  }
}

TEST(RunProgram, ErrnoToDosError) {
  EXPECT_EQ(platform::DosErrorOfSpawn(ENOENT), 2);
  EXPECT_EQ(platform::DosErrorOfSpawn(ENOMEM), 8);
  EXPECT_EQ(platform::DosErrorOfSpawn(E2BIG), 8);
  EXPECT_EQ(platform::DosErrorOfSpawn(EACCES), 5);
}

}  // namespace
