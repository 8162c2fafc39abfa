#include "maintenance/reset_game.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "console/keys.h"
#include "support/shell_fixture.h"

namespace {

using platform::Char;
using testing_support::Exists;
using testing_support::WriteBytes;

TEST(ResetFileNames, AreTheGamesRunningStateInOrder) {
  auto names = maintenance::ResetFileNames();
  ASSERT_EQ(names.size(), 247u);
  EXPECT_EQ(names[0], "TRADER.DAT");
  EXPECT_EQ(names[5], "UPDATE.TMP");
  EXPECT_EQ(names[6], "CASTLE1.DAT");
  EXPECT_EQ(names[7], "TRES1.DAT");
  EXPECT_EQ(names[45], "TRES20.DAT");
  EXPECT_EQ(names[46], "CASTLE4A.DAT");
  EXPECT_EQ(names[47], "BOUNTY.1");
  EXPECT_EQ(names.back(), "BOUNTY.200");
}

class ResetGameTest : public testing_support::ShellTest {
 protected:
  const std::vector<std::string> deleted = {"TRADER.DAT", "BAR.TXT",     "TIME.DAT",
                                            "UPDATE.TMP", "CASTLE4.DAT", "CASTLE4A.DAT",
                                            "TRES20.DAT", "BOUNTY.200",  "bounty.7"};
  const std::vector<std::string> kept = {"GAME.DAT",   "ITEMS.DAT", "WORLD.DAT",    "TRES21.DAT",
                                         "BOUNTY.201", "BOUNTY.0",  "CASTLE21.DAT", "NODE1.DAT"};
  void MakeFiles() {
    for (const auto& name : deleted) WriteBytes(File(name), {1});
    for (const auto& name : kept) WriteBytes(File(name), {1});
  }
};

TEST_F(ResetGameTest, YesDeletesExactlyTheListedFilesInTheDataDirectory) {
  MakeFiles();
  testing_support::TempDir cwd;
  WriteBytes(cwd / "TRADER.DAT", {1});  // the current directory is left alone
  testing_support::ChangeDirectory inCwd(cwd.path());
  keys.Press(Char('y')).Press(Char(' '));
  maintenance::ResetGame();
  for (const auto& name : deleted) EXPECT_FALSE(Exists(File(name))) << name;
  for (const auto& name : kept) EXPECT_TRUE(Exists(File(name))) << name;
  EXPECT_TRUE(Exists(cwd / "TRADER.DAT"));
  EXPECT_EQ(keys.Remaining(), 0u);
}

TEST_F(ResetGameTest, AnyOtherAnswerDeletesNothing) {
  for (platform::Key answer : {Char('n'), Char(13), Char(27), platform::Extended(71)}) {
    MakeFiles();
    keys.Press(answer);
    keys.Press(Char('G'));  // a key left for whatever comes next
    maintenance::ResetGame();
    for (const auto& name : deleted) EXPECT_TRUE(Exists(File(name))) << name;
    // An extended key is taken whole: its scan code does not reach the menu.
    EXPECT_EQ(keys.Remaining(), 1u);
    EXPECT_EQ(console::ReadKey(), 'G');
  }
}

TEST_F(ResetGameTest, WithNothingToDeleteItEndsNormally) {
  keys.Press(Char('Y')).Press(Char(13));
  maintenance::ResetGame();
  EXPECT_EQ(screen().RowText(11).substr(0, 33), "  **STANDBY, NOW RESETTING GAME**");
  EXPECT_EQ(screen().RowText(13).substr(0, 19), "    All finished!  ");
}

}  // namespace
