#include "maintenance/reset_game.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>

#include "common/backup.h"
#include "common/file_helpers.h"
#include "console/keys.h"
#include "support/shell_fixture.h"
#include "support/watched_keys.h"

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

// Files a sysop has made read-only (no write bit, the DOS attribute) are
// kept through the reset, whoever runs the program; the rest go.
TEST_F(ResetGameTest, ReadOnlyFilesAreKept) {
  MakeFiles();
  for (const char* name : {"TRADER.DAT", "CASTLE4.DAT"})
    ASSERT_EQ(chmod(File(name).c_str(), 0444), 0);
  keys.Press(Char('Y')).Press(Char(' '));
  maintenance::ResetGame();
  EXPECT_TRUE(Exists(File("TRADER.DAT")));
  EXPECT_TRUE(Exists(File("CASTLE4.DAT")));
  for (const auto& name : deleted) {
    if (name != "TRADER.DAT" && name != "CASTLE4.DAT") {
      EXPECT_FALSE(Exists(File(name))) << name;
    }
  }
}

// Every file the reset deletes is copied first, as it was, into the
// session's backup folder; a file a node holds stays, uncopied until a
// later reset can delete it; the files the reset keeps are not copied. A
// copy made once in the session is not made again.
TEST_F(ResetGameTest, DeletedFilesAreCopiedFirst) {
  for (const auto& name : deleted) testing_support::WriteWholeFile(File(name), "was " + name);
  for (const auto& name : kept) testing_support::WriteWholeFile(File(name), "was " + name);
  auto node = testing_support::HoldFile(File("TRADER.DAT"), common::WriteExclusive);
  ASSERT_EQ(node->openResult(), 0);
  keys.Press(Char('Y')).Press(Char(' '));
  maintenance::ResetGame();

  const std::string folder = common::BackupFolder();
  ASSERT_FALSE(folder.empty());
  EXPECT_EQ(testing_support::ReadWholeFile(File("TRADER.DAT")), "was TRADER.DAT");
  EXPECT_FALSE(Exists(folder + "TRADER.DAT"));
  for (const auto& name : deleted) {
    if (name == "TRADER.DAT") continue;
    EXPECT_FALSE(Exists(File(name))) << name;
    EXPECT_EQ(testing_support::ReadWholeFile(folder + name), "was " + name);
  }
  for (const auto& name : kept) EXPECT_FALSE(Exists(folder + name)) << name;
  EXPECT_TRUE(common::TakeBackupProblems().empty());

  // The node has let go: the next reset copies TRADER.DAT before it goes,
  // and leaves the copies made before as they are.
  ASSERT_TRUE(node->Release());
  testing_support::WriteWholeFile(File("BAR.TXT"), "new");
  keys.Press(Char('Y')).Press(Char(' '));
  maintenance::ResetGame();
  EXPECT_FALSE(Exists(File("TRADER.DAT")));
  EXPECT_EQ(testing_support::ReadWholeFile(folder + "TRADER.DAT"), "was TRADER.DAT");
  EXPECT_FALSE(Exists(File("BAR.TXT")));
  EXPECT_EQ(testing_support::ReadWholeFile(folder + "BAR.TXT"), "was BAR.TXT");
}

// Rows of a screen as text and attributes, for a comparison of the whole.
struct Row {
  int number;
  std::string text;
  // Runs of {cells, attribute}; the rest of the row is 07.
  std::vector<std::pair<int, int>> colours;
};

void ExpectScreen(const console::Screen& screen, const std::vector<Row>& rows,
                  const std::string& context) {
  static const char kHex[] = "0123456789abcdef";
  for (int r = 1; r <= 25; ++r) {
    Row want{r, "", {}};
    for (const Row& row : rows)
      if (row.number == r) want = row;
    std::string text = want.text + std::string(80 - want.text.size(), ' ');
    std::string attributes;
    for (auto [count, attr] : want.colours)
      for (int i = 0; i < count; ++i) attributes += {kHex[attr >> 4], kHex[attr & 15]};
    while (attributes.size() < 160) attributes += "07";
    EXPECT_EQ(screen.RowText(r), text) << context << " row " << r;
    EXPECT_EQ(screen.RowAttributes(r), attributes) << context << " row " << r;
  }
}

TEST_F(ResetGameTest, TheWholeScreenAtEachPrompt) {
  testing_support::WatchedKeys watched(keys);
  platform::SetKeySource(&watched);
  keys.Press(Char('y')).Press(Char(' '));
  maintenance::ResetGame();
  ASSERT_EQ(watched.seen.size(), 2u);

  std::vector<Row> asking = {
      {3, "  Resetting KELP II: Saltmarch", {{2, 0x07}, {28, 0x0f}}},
      {4, "-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-", {{57, 0x0a}}},
      {5, "  This option will COMPLETELY restart the game by deleting", {{2, 0x0a}, {56, 0x02}}},
      {6, "  the TRADER.DAT file, daily happenings, etc.", {{45, 0x02}}},
      {8, "  Do it? [N] : ", {{10, 0x02}, {1, 0x0b}, {4, 0x02}}},
  };
  ExpectScreen(watched.seen[0], asking, "asking");
  EXPECT_EQ(watched.seen[0].cursorColumn, 16);
  EXPECT_EQ(watched.seen[0].cursorRow, 8);
  EXPECT_EQ(watched.seen[0].cursorShape, console::CursorShape::Underline);

  std::vector<Row> finished = asking;
  finished.back() = {8, "  Do it? [N] : Y", {{10, 0x02}, {1, 0x0b}, {4, 0x02}, {1, 0x0f}}};
  finished.push_back({11, "  **STANDBY, NOW RESETTING GAME**", {{33, 0x0f}}});
  finished.push_back({13, "    All finished!  ", {{2, 0x02}, {17, 0x1f}}});
  finished.push_back({15, "  [MORE]", {{2, 0x02}, {1, 0x0b}, {4, 0x09}, {1, 0x0b}}});
  ExpectScreen(watched.seen[1], finished, "finished");
  EXPECT_EQ(watched.seen[1].cursorColumn, 9);
  EXPECT_EQ(watched.seen[1].cursorRow, 15);
  platform::SetKeySource(&keys);
}

}  // namespace
