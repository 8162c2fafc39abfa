// The main menu as the operator sees it in a real terminal, and the ways
// out of the program.
#include <gtest/gtest.h>

#include <csignal>

#include "e2e/pty_session.h"

namespace {

using e2e::PtySession;
using e2e::TempDir;
namespace keys = e2e::keys;

constexpr char kMarker = static_cast<char>(251);  // √
constexpr const char* kClosingLine = "  Saving changes.  Thanks for using this product.";

bool MarkerOnRow(const e2e::VtScreen& s, int row) {
  for (int r = 5; r <= 12; ++r)
    if ((s.CellAt(1, r).ch == 251) != (r == row)) return false;
  return true;
}

class MainMenu : public ::testing::Test {
 protected:
  void SetUp() override {
    k2 = std::make_unique<PtySession>(PtySession::InDirectory(dir.path()));
    ASSERT_TRUE(k2->PassToMainMenu()) << k2->Dump();
    ASSERT_TRUE(k2->WaitUntil([](const e2e::VtScreen& s) { return MarkerOnRow(s, 5); }))
        << k2->Dump();
  }
  void ExpectQuitsCleanly() {
    EXPECT_EQ(k2->WaitExit(), 0) << k2->Dump();
    const e2e::VtScreen& s = k2->screen();
    EXPECT_FALSE(s.AltScreen()) << "the terminal's normal screen is back";
    EXPECT_TRUE(s.CursorVisible());
    EXPECT_NE(s.FindRow(kClosingLine), 0) << "readable in the shell afterwards:\n" << k2->Dump();
    EXPECT_TRUE(e2e::Exists(dir.File("GAME.DAT")));
  }

  TempDir dir;
  std::unique_ptr<PtySession> k2;
};

TEST_F(MainMenu, ShowsTitleEntriesAndMarker) {
  const e2e::VtScreen& s = k2->screen();
  // Row 3: black up to column 17, then the white-on-blue title bar.
  EXPECT_EQ(s.CellAt(17, 3).bg, 0);
  for (int column = 18; column <= 44; ++column) EXPECT_EQ(s.CellAt(column, 3).bg, 1) << column;
  EXPECT_EQ(s.RowText(3).substr(17, 27), "   KELP II: CONFIGURE 100  ");
  for (int column = 21; column <= 44; ++column) EXPECT_EQ(s.CellAt(column, 3).fg, 15) << column;
  EXPECT_EQ(s.CellAt(45, 3).bg, 0);

  const char* const entries[8] = {"(G)ame Options",
                                  "(S)etup Nodes With BBS <= DO THIS FIRST!",
                                  "(W)orld Editor",
                                  "(U)se Player Editor",
                                  "(D)iagnostics on people playing now",
                                  "(I)tem Editor",
                                  "(R)eset Game",
                                  "(Q)uit & Save"};
  for (int k = 0; k < 8; ++k) {
    std::string row = s.RowText(5 + k);
    EXPECT_EQ(row.substr(2, std::string(entries[k]).size()), entries[k]) << "row " << 5 + k;
    EXPECT_EQ(s.CellAt(3, 5 + k).fg, 2) << "bracket in green, row " << 5 + k;
  }
  EXPECT_EQ(s.CellAt(4, 5).fg, 15) << "the key in white";
  EXPECT_EQ(s.CellAt(4, 12).fg, 4) << "Q in red";
  EXPECT_EQ(s.CellAt(29, 6).fg, 4) << "DO THIS FIRST! in red";
  EXPECT_EQ(s.RowText(5)[0], kMarker);
  EXPECT_FALSE(s.CursorVisible());
}

TEST_F(MainMenu, UpWrapsToTheLastEntryAndDownComesBack) {
  k2->Send(keys::kUp);
  EXPECT_TRUE(k2->WaitUntil([](const e2e::VtScreen& s) { return MarkerOnRow(s, 12); }))
      << k2->Dump();
  k2->Send(keys::kDown);
  EXPECT_TRUE(k2->WaitUntil([](const e2e::VtScreen& s) { return MarkerOnRow(s, 5); }))
      << k2->Dump();
  k2->Send(keys::kDown);
  EXPECT_TRUE(k2->WaitUntil([](const e2e::VtScreen& s) { return MarkerOnRow(s, 6); }))
      << k2->Dump();
}

// W runs the world editor; its q returns to the menu, which puts the
// marker on the entry.
TEST_F(MainMenu, HotKeyRunsTheEntryAndTheMarkerComesBackToIt) {
  k2->Send("w");
  ASSERT_TRUE(k2->WaitForText("Enter to edit/create map.")) << k2->Dump();
  k2->Send("q");
  EXPECT_TRUE(k2->WaitUntil([](const e2e::VtScreen& s) {
    return PtySession::MainMenuShown(s) && MarkerOnRow(s, 7);
  })) << k2->Dump();
}

TEST_F(MainMenu, FunctionKeyLeavesTheMenuAsItWas) {
  k2->Send(keys::kDown);
  ASSERT_TRUE(k2->WaitUntil([](const e2e::VtScreen& s) { return MarkerOnRow(s, 6); }))
      << k2->Dump();
  k2->Send(keys::F(1));
  k2->Send(keys::kDown);  // shows where the marker was after F1
  EXPECT_TRUE(k2->WaitUntil([](const e2e::VtScreen& s) {
    return PtySession::MainMenuShown(s) && MarkerOnRow(s, 7);
  })) << k2->Dump();
  EXPECT_TRUE(k2->Running());
}

TEST_F(MainMenu, QQuitsAndSaves) {
  k2->Send("q");
  ExpectQuitsCleanly();
}

TEST_F(MainMenu, EscQuitsAndSaves) {
  k2->Send(keys::kEsc);
  ExpectQuitsCleanly();
}

// A session that showed the cursor (in the editor path's field). Many
// terminals keep one saved-cursor slot that leaving the alternate screen
// restores too; if the program had used it, the closing line would land
// where the cursor last stood in that field instead of on a line of its own.
TEST_F(MainMenu, ClosingLineStandsOnItsOwnLineAfterTheCursorWasShown) {
  k2->Send("G");
  ASSERT_TRUE(k2->WaitForText("KELP II OPTION EDITOR")) << k2->Dump();
  k2->Send("A");
  ASSERT_TRUE(k2->WaitUntil([](const e2e::VtScreen& s) {
    return s.CursorVisible() && s.CursorRow() == 5 && s.CursorColumn() > 1;
  })) << "the field shows the cursor\n"
      << k2->Dump();
  k2->Send(keys::kEsc);
  ASSERT_TRUE(k2->WaitUntil([](const e2e::VtScreen& s) { return !s.CursorVisible(); }))
      << k2->Dump();
  k2->Send("Q");
  ASSERT_TRUE(k2->WaitUntil(PtySession::MainMenuShown)) << k2->Dump();
  k2->Send("Q");
  ExpectQuitsCleanly();
  const e2e::VtScreen& s = k2->screen();
  const int row = s.FindRow(kClosingLine);
  ASSERT_NE(row, 0) << k2->Dump();
  const std::string line = kClosingLine;
  EXPECT_EQ(s.RowText(row), line + std::string(80 - line.size(), ' ')) << k2->Dump();
}

TEST(MainMenuStart, DataDirectoryIsWhereTheProgramLies) {
  TempDir gameDir, elsewhere;
  e2e::SessionOptions options = PtySession::InDirectory(gameDir.path());
  options.cwd = elsewhere.path();
  PtySession k2(options);
  ASSERT_TRUE(k2.PassToMainMenu()) << k2.Dump();
  k2.Send("Q");
  EXPECT_EQ(k2.WaitExit(), 0) << k2.Dump();
  EXPECT_TRUE(e2e::Exists(gameDir.File("GAME.DAT")));
  EXPECT_TRUE(e2e::Exists(gameDir.File("ITEMS.DAT")));
  EXPECT_FALSE(e2e::Exists(elsewhere.File("GAME.DAT")));
}

// Installed on PATH and started by name in the game's directory: the data
// files are made where the operator stands, never beside the binary.
TEST(MainMenuStart, StartedThroughPathTheDataDirectoryIsTheCurrentOne) {
  TempDir bin, gameDir;
  e2e::SessionOptions options;
  options.program = PtySession::InstallProgram(bin.path());
  options.argv0 = "k2cfg";
  options.cwd = gameDir.path();
  options.environment.push_back({"PATH", bin.path()});
  PtySession k2(options);
  ASSERT_TRUE(k2.PassToMainMenu()) << k2.Dump();
  k2.Send("Q");
  EXPECT_EQ(k2.WaitExit(), 0) << k2.Dump();
  EXPECT_TRUE(e2e::Exists(gameDir.File("GAME.DAT")));
  EXPECT_TRUE(e2e::Exists(gameDir.File("ITEMS.DAT")));
  EXPECT_FALSE(e2e::Exists(bin.File("GAME.DAT")));
}

}  // namespace
