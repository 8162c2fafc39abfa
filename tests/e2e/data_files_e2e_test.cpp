// The game's settings and item files as the real program creates, loads and
// writes them, and the reset and options entries of the main menu, driven
// through a terminal.
#include <gtest/gtest.h>

#include <string>

#include "e2e/game_files.h"
#include "e2e/pty_session.h"

namespace {

using e2e::PtySession;
using e2e::TempDir;
namespace keys = e2e::keys;

// Runs the real program on a pseudo-terminal in its own temporary directory, so each test starts
// from whatever files it writes there first.
class DataFiles : public ::testing::Test {
 protected:
  // Start must come before AtMenu or Quit, which both use k2.
  void Start() { k2 = std::make_unique<PtySession>(PtySession::InDirectory(dir.path())); }
  bool AtMenu() { return k2->WaitUntil(PtySession::MainMenuShown); }
  // Quit expects the program to end with exit code 0 after the Q key at the main menu.
  void Quit() {
    k2->Send("Q");
    EXPECT_EQ(k2->WaitExit(), 0) << k2->Dump();
  }

  TempDir dir;
  std::unique_ptr<PtySession> k2;
};

TEST_F(DataFiles, FirstRunCreatesBothFilesWithTheirScreens) {
  Start();
  ASSERT_TRUE(k2->WaitForTextAt(1, 3, "  ** CREATING THE GAME.DAT FILE **")) << k2->Dump();
  ASSERT_TRUE(k2->WaitForText("[MORE]")) << k2->Dump();
  EXPECT_NE(k2->screen().FindRow("  your BBS \"CALL KELP2 <NODE NUM>\" to run that configuration!"),
            0)
      << k2->Dump();
  k2->Send(" ");
  ASSERT_TRUE(k2->WaitForText("  Creating ITEMS.DAT file from scratch.  Better put some in, eh."))
      << k2->Dump();
  // Waits until [MORE] appears on the row below the ITEMS.DAT message. The next check then proves
  // the program is still waiting for a key and has not drawn the menu.
  ASSERT_TRUE(k2->WaitUntil([](const e2e::VtScreen& s) {
    int row = s.FindRow("Creating ITEMS.DAT");
    return row > 0 && s.RowText(row + 1).find("[MORE]") != std::string::npos;
  })) << k2->Dump();
  EXPECT_FALSE(PtySession::MainMenuShown(k2->screen()));
  k2->Send(" ");
  ASSERT_TRUE(AtMenu()) << k2->Dump();
  Quit();
  EXPECT_EQ(e2e::ReadWholeFile(dir.File("GAME.DAT")), e2e::NewGameFile());
  // The new item file is 20196 zero bytes, the same size every other test writes.
  EXPECT_EQ(e2e::ReadWholeFile(dir.File("ITEMS.DAT")), std::string(20196, '\0'));
}

TEST_F(DataFiles, ALaterRunLoadsThemAndQuitKeepsEveryByte) {
  std::string game(2222, '\0'), items(20196, '\0');
  // Every byte gets a value that varies with its offset, so any byte the program changes or drops
  // on quit makes the comparison fail.
  for (size_t i = 0; i < game.size(); ++i) game[i] = static_cast<char>(i * 7 + 3);
  for (size_t i = 0; i < items.size(); ++i) items[i] = static_cast<char>(i * 5 + 1);
  e2e::WriteWholeFile(dir.File("GAME.DAT"), game);
  e2e::WriteWholeFile(dir.File("ITEMS.DAT"), items);
  Start();
  ASSERT_TRUE(AtMenu()) << k2->Dump();  // no creation screens, no MORE
  Quit();
  EXPECT_EQ(e2e::ReadWholeFile(dir.File("GAME.DAT")), game);
  EXPECT_EQ(e2e::ReadWholeFile(dir.File("ITEMS.DAT")), items);
}

TEST_F(DataFiles, AShortGameFileStopsWithRuntimeError100) {
  e2e::WriteWholeFile(dir.File("GAME.DAT"), std::string(2000, 'x'));
  Start();
  // A GAME.DAT shorter than 2222 bytes ends the program with code 100. It leaves the alternate
  // screen, so its message stays visible in the shell.
  EXPECT_EQ(k2->WaitExit(), 100) << k2->Dump();
  EXPECT_FALSE(k2->screen().AltScreen());
  EXPECT_NE(k2->screen().FindRow("Runtime error 100 at "), 0)
      << "readable in the shell afterwards:\n"
      << k2->Dump();
  // The stop comes before anything is written: GAME.DAT is untouched and ITEMS.DAT is never
  // created.
  EXPECT_EQ(e2e::ReadWholeFile(dir.File("GAME.DAT")), std::string(2000, 'x'));
  EXPECT_FALSE(e2e::Exists(dir.File("ITEMS.DAT")));
}

TEST_F(DataFiles, ResetAskedNoKeepsAndYesDeletes) {
  e2e::WriteWholeFile(dir.File("GAME.DAT"), e2e::NewGameFile());
  e2e::WriteWholeFile(dir.File("ITEMS.DAT"), std::string(20196, '\0'));
  // Each file holds one byte; only whether it exists is checked afterwards.
  for (const char* name : {"TRADER.DAT", "BOUNTY.200", "BOUNTY.201", "TRES20.DAT", "TRES21.DAT"})
    e2e::WriteWholeFile(dir.File(name), "x");
  Start();
  ASSERT_TRUE(AtMenu()) << k2->Dump();

  k2->Send("R");
  ASSERT_TRUE(k2->WaitForText("  Do it? [N] : ")) << k2->Dump();
  k2->Send("n");
  ASSERT_TRUE(AtMenu()) << k2->Dump();
  EXPECT_EQ(k2->screen().CellAt(1, 11).ch, 251) << "the marker back on the R entry";
  EXPECT_TRUE(e2e::Exists(dir.File("TRADER.DAT")));
  EXPECT_TRUE(e2e::Exists(dir.File("BOUNTY.200")));

  k2->Send("R");
  ASSERT_TRUE(k2->WaitForText("  Do it? [N] : ")) << k2->Dump();
  k2->Send("y");
  ASSERT_TRUE(k2->WaitForText("All finished!")) << k2->Dump();
  ASSERT_TRUE(k2->WaitForText("[MORE]")) << k2->Dump();
  k2->Send(" ");
  ASSERT_TRUE(AtMenu()) << k2->Dump();
  Quit();
  for (const char* gone : {"TRADER.DAT", "BOUNTY.200", "TRES20.DAT"})
    EXPECT_FALSE(e2e::Exists(dir.File(gone))) << gone;
  // The test expects only the files listed under gone to be deleted; the others must survive a
  // confirmed reset.
  for (const char* kept : {"BOUNTY.201", "TRES21.DAT", "GAME.DAT", "ITEMS.DAT"})
    EXPECT_TRUE(e2e::Exists(dir.File(kept))) << kept;
}

TEST_F(DataFiles, GameOptionsChangeExactlyTheirBytes) {
  std::string before = e2e::NewGameFile();
  // Marking bytes the editor does not touch means any rewrite that zeroes or reorders them fails
  // the byte-by-byte check below.
  for (size_t i : {0, 100, 500, 2221}) before[i] = 'R';  // reserved bytes the game owns
  e2e::WriteWholeFile(dir.File("GAME.DAT"), before);
  e2e::WriteWholeFile(dir.File("ITEMS.DAT"), std::string(20196, '\0'));
  Start();
  ASSERT_TRUE(AtMenu()) << k2->Dump();

  k2->Send("G");
  ASSERT_TRUE(k2->WaitForTextAt(3, 3, "KELP II OPTION EDITOR")) << k2->Dump();
  const std::string path = "/usr/local/bin/editor-of-the-sysops-40ch";  // 40 characters
  // Exactly 40 characters, so the length byte at 162 becomes 40 and the text fills offsets 163 to
  // 202.
  ASSERT_EQ(path.size(), 40u);
  k2->Send("A");
  k2->Send(path);
  k2->Send(keys::kEnter);
  ASSERT_TRUE(k2->WaitForTextAt(37, 5, path)) << k2->Dump();
  k2->Send("B250\r");
  ASSERT_TRUE(k2->WaitForTextAt(39, 6, "250 ")) << k2->Dump();
  k2->Send("D30\r");
  ASSERT_TRUE(k2->WaitForTextAt(42, 7, "30 ")) << k2->Dump();
  k2->Send("E");
  ASSERT_TRUE(k2->WaitForTextAt(60, 8, "No ")) << k2->Dump();
  k2->Send("Q");
  ASSERT_TRUE(AtMenu()) << k2->Dump();
  EXPECT_EQ(k2->screen().CellAt(1, 5).ch, 251) << "the marker back on the G entry";
  Quit();

  std::string expected = before;
  // B250 sets byte 223 and D30 sets byte 8. E turns byte 231 from the default 1 to 0, which the
  // screen shows as "No".
  expected[8] = 30;
  expected[162] = 40;
  expected.replace(163, 40, path);
  expected[223] = static_cast<char>(250);
  expected[231] = 0;
  std::string after = e2e::ReadWholeFile(dir.File("GAME.DAT"));
  ASSERT_EQ(after.size(), 2222u);
  // Comparing byte by byte makes a failure name the offset that differs.
  for (size_t i = 0; i < after.size(); ++i) EXPECT_EQ(after[i], expected[i]) << "byte " << i;
}

}  // namespace
