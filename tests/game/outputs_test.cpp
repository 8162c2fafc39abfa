// The check every output passes: what each way of naming a file comes to.
#include "game/outputs.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "support/shell_fixture.h"

namespace {

using Verdict = game::OutputCheck::Verdict;
using testing_support::WriteWholeFile;

// The fixture fills the shell's directory with files the game uses, one it does not use, two
// links, a directory and a FIFO. It also keeps a second directory, other, that holds another
// game's WORLD.DAT, so every verdict is checked against real filesystem objects.
class OutputChecks : public testing_support::ShellTest {
 protected:
  void SetUp() override {
    ShellTest::SetUp();
    // Each file holds its own name as text. node3.dat is made in lower case, so the NODE3.DAT case
    // below only passes if names are compared without regard to case.
    for (const char* name : {"TRADER.DAT", "MAP.DAT", "node3.dat", "TOWN.REF", "ART.ANS"})
      WriteWholeFile(File(name), name);
    std::filesystem::create_directories(other / "game");
    WriteWholeFile(other / "game/WORLD.DAT", "another game's world");
    // The links are made under ASSERT, so a failed setup ends the test here instead of letting the
    // cases below fail for the wrong reason.
    ASSERT_EQ(symlink(File("TRADER.DAT").c_str(), File("accounts.png").c_str()), 0);
    ASSERT_EQ(symlink((other / "game/WORLD.DAT").c_str(), File("w.png").c_str()), 0);
    // copy.ans shares MAP.DAT's file but not its name, and no game file is called copy.ans, so its
    // refusal has to come from the file itself.
    ASSERT_EQ(link(File("MAP.DAT").c_str(), File("copy.ans").c_str()), 0);
    ASSERT_EQ(mkdir(File("pictures").c_str(), 0700), 0);
    ASSERT_EQ(mkfifo(File("pipe").c_str(), 0600), 0);
  }
  testing_support::TempDir other;
};

TEST_F(OutputChecks, EachWayOfNamingAFile) {
  struct Case {
    const char* what;
    std::string path;
    Verdict verdict;
    const char* reason;
  };
  // A case passes when the verdict matches and its reason text appears anywhere in the reason
  // given. An empty expected reason is found at position 0 of any string, so the New cases check
  // the verdict alone.
  const Case cases[] = {
      {"new file", File("NEW.ANS"), Verdict::New, ""},
      {"new file in another directory", other / "x.png", Verdict::New, ""},
      {"a file that is none of the game's", File("ART.ANS"), Verdict::Replaces, "ART.ANS exists"},
      {"game file", File("TRADER.DAT"), Verdict::Refused, "TRADER.DAT is one of the game's files"},
      {"any letter case", File("Map.Dat"), Verdict::Refused, "Map.Dat is one of the game's files"},
      {"by name only, not yet there", File("world.dat"), Verdict::Refused,
       "world.dat is one of the game's files"},
      {"a node file", File("NODE3.DAT"), Verdict::Refused, "NODE3.DAT is one of the game's files"},
      {"a script", File("town.ref"), Verdict::Refused, "town.ref is one of the game's files"},
      {"a running game's file", File("bounty.17"), Verdict::Refused,
       "bounty.17 is one of the game's files"},
      {"only like one by its start", File("bounty.png"), Verdict::New, ""},
      {"another game's file", other / "game/WORLD.DAT", Verdict::Refused,
       "WORLD.DAT is one of the game's files"},
      {"another spelling", dir / "pictures/../TRADER.DAT", Verdict::Refused,
       "TRADER.DAT is one of the game's files"},
      {"a link to a game file", File("accounts.png"), Verdict::Refused,
       "accounts.png leads to TRADER.DAT, one of the game's files"},
      {"a link to another game's file", File("w.png"), Verdict::Refused,
       "w.png leads to WORLD.DAT, one of the game's files"},
      {"a hard link", File("copy.ans"), Verdict::Refused,
       "copy.ans is the game's MAP.DAT under another name"},
      {"a directory", File("pictures"), Verdict::Refused, "is a directory"},
      {"a directory, slash", File("pictures/"), Verdict::Refused, "is a directory"},
      {"a FIFO", File("pipe"), Verdict::Refused, "is a FIFO"},
      {"a device", "/dev/null", Verdict::Refused, "/dev/null is a device"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const game::OutputCheck check = game::CheckOutput(c.path);
    EXPECT_EQ(check.verdict, c.verdict);
    EXPECT_NE(check.reason.find(c.reason), std::string::npos) << check.reason;
  }
  // InputProblem objects only to what cannot be read as a file: the FIFO gives its full path and
  // the reason, while an existing file and a missing one both give an empty string.
  EXPECT_EQ(game::InputProblem(File("pipe")), File("pipe") + " is a FIFO");
  EXPECT_EQ(game::InputProblem(File("ART.ANS")), "");
  EXPECT_EQ(game::InputProblem(File("none.ans")), "");
}

// force lifts only the Replaces refusal. A game file stays refused with force set, and its message
// starts with "not written".
TEST_F(OutputChecks, ACommandReplacesOnlyWithForce) {
  EXPECT_EQ(game::CommandOutputProblem(File("NEW.ANS"), false), "");
  EXPECT_EQ(game::CommandOutputProblem(File("ART.ANS"), false),
            File("ART.ANS") + " exists; give --force to replace it");
  EXPECT_EQ(game::CommandOutputProblem(File("ART.ANS"), true), "");
  EXPECT_EQ(game::CommandOutputProblem(File("TRADER.DAT"), true),
            "not written: TRADER.DAT is one of the game's files");
}

}  // namespace
