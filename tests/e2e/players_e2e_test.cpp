// The player editor and the diagnostics of the real program through a
// terminal, with the bytes of TRADER.DAT afterwards.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "e2e/game_files.h"
#include "e2e/pty_session.h"
#include "players/player_file.h"

namespace {

using e2e::PtySession;
using e2e::TempDir;
using players::PlayerRecord;

// Gives the record's kSize bytes as a string, so two records joined give the expected TRADER.DAT.
std::string Bytes(const PlayerRecord& p) {
  return std::string(reinterpret_cast<const char*>(p.data()), PlayerRecord::kSize);
}

// Every byte first gets i*11+seed cut to 8 bits (seed 1: 1, 12, 23, then byte 24 gives 265, which
// becomes 9). Bytes the editor must leave alone are then neither zero nor the same for both
// players. The flags and byte variables 1 to 99 are then cleared, so the editor shows known
// values.
PlayerRecord Account(const std::string& handle, const std::string& bbsName, uint8_t seed) {
  PlayerRecord p;
  for (size_t i = 0; i < p.bytes.size(); ++i) p.bytes[i] = static_cast<uint8_t>(i * 11 + seed);
  p.setHandle(handle);
  p.setBbsName(bbsName);
  p.setGoldInHand(50);
  p.setIsDeleted(0);
  p.setIsBusy(0);
  p.setIsBattling(0);
  p.setIsOnNow(0);
  for (int j = 1; j <= 99; ++j) p.setByteVar(j, 0);
  return p;
}

class Players : public ::testing::Test {
 protected:
  void SetUp() override {
    e2e::WriteWholeFile(dir.File("GAME.DAT"), e2e::NewGameFile());
    e2e::WriteWholeFile(dir.File("ITEMS.DAT"), std::string(20196, '\0'));
    // Names variable 7, which the F screen shows as "(Gulls fed)".
    e2e::WriteWholeFile(dir.File("VARLIST.DAT"), "`t07 Gulls fed\r\n");
  }
  // Waits for the menu without pressing any key, so it relies on the files SetUp wrote.
  void Start() {
    k2 = std::make_unique<PtySession>(PtySession::InDirectory(dir.path()));
    ASSERT_TRUE(k2->WaitUntil(PtySession::MainMenuShown)) << k2->Dump();
  }

  TempDir dir;
  std::unique_ptr<PtySession> k2;
};

TEST_F(Players, OneAccountEditedAndTheFileAfterwards) {
  PlayerRecord first = Account("Marrow", "Dana Whitcombe", 1);
  PlayerRecord second = Account("Thistle", "Pat Orrin", 2);
  e2e::WriteWholeFile(dir.File("TRADER.DAT"), Bytes(first) + Bytes(second));
  Start();

  k2->Send("U");
  ASSERT_TRUE(k2->WaitForText("Editing player (1 of 2)")) << k2->Dump();
  ASSERT_TRUE(k2->WaitForTextAt(1, 4, "\xfb (A) Game Name         : Marrow")) << k2->Dump();
  k2->Send("C");
  // Typed with a comma; the field shows 12,500 and the file gets 12500, as checked below.
  k2->Send("12,500\r");
  ASSERT_TRUE(k2->WaitForTextAt(1, 6, "  (C) Gold (in hand)    : 12,500")) << k2->Dump();
  k2->Send("K");
  ASSERT_TRUE(k2->WaitForTextAt(1, 14, "  (K) Account Status    : DELETED")) << k2->Dump();
  k2->Send("F");
  ASSERT_TRUE(k2->WaitForText("  Var 7  is 0         (Gulls fed)")) << k2->Dump();
  k2->Send("7\r");
  ASSERT_TRUE(k2->WaitForText("What is variable 7's value? (max of 256): ")) << k2->Dump();
  k2->Send("200\r");
  ASSERT_TRUE(k2->WaitForText("  Var 7  is 200       (Gulls fed)")) << k2->Dump();
  k2->Send("\r");
  ASSERT_TRUE(k2->WaitForText("Editing player (1 of 2)")) << k2->Dump();
  // The second player is opened but not changed, so its bytes must come back exactly as written.
  k2->Send("]");
  ASSERT_TRUE(k2->WaitForText("Editing player (2 of 2)")) << k2->Dump();
  k2->Send("Q");
  ASSERT_TRUE(k2->WaitUntil(PtySession::MainMenuShown)) << k2->Dump();
  k2->Send("Q");
  EXPECT_EQ(k2->WaitExit(), 0) << k2->Dump();

  // The expected file is the first record with its three edits and the second unchanged, pattern
  // bytes included.
  first.setGoldInHand(12500);
  first.setIsDeleted(1);
  first.setByteVar(7, 200);
  EXPECT_EQ(e2e::ReadWholeFile(dir.File("TRADER.DAT")), Bytes(first) + Bytes(second));
}

TEST_F(Players, DiagnosticsListThePlayersAndSurviveAnUnreadableFile) {
  PlayerRecord first = Account("Marrow", "Dana Whitcombe", 1);
  PlayerRecord second = Account("Thistle", "Pat Orrin", 2);
  // Marks the second player as battling, so its row ends in BATTLE.
  second.setIsBattling(1);
  e2e::WriteWholeFile(dir.File("TRADER.DAT"), Bytes(first) + Bytes(second));
  // Fourteen bytes that the diagnostics read each player's X and Y from.
  e2e::WriteWholeFile(dir.File("UPDATE.TMP"),
                      std::string("\x0c\x07\0\0\0\0\0\xff\x0b\0\0\0\0\0", 14));
  Start();

  k2->Send("D");
  ASSERT_TRUE(k2->WaitForTextAt(1, 4, "  Marrow: X:12 Y:7")) << k2->Dump();
  ASSERT_TRUE(k2->WaitForTextAt(1, 5, "  Thistle: X:-1 Y:11 BATTLE")) << k2->Dump();
  ASSERT_TRUE(k2->WaitForText("[MORE]")) << k2->Dump();
  k2->Send(" ");
  ASSERT_TRUE(k2->WaitUntil(PtySession::MainMenuShown)) << k2->Dump();

  // An empty UPDATE.TMP brings the error line in place of the positions, and the screen still goes
  // back to the menu.
  e2e::WriteWholeFile(dir.File("UPDATE.TMP"), "");
  k2->Send("D");
  ASSERT_TRUE(k2->WaitForTextAt(1, 4, "An error occurred reading UPDATE.TMP!")) << k2->Dump();
  ASSERT_TRUE(k2->WaitForText("[MORE]")) << k2->Dump();
  k2->Send(" ");
  ASSERT_TRUE(k2->WaitUntil(PtySession::MainMenuShown)) << k2->Dump();
  // The entries fill rows 5 to 12 in menu order, so D, the fifth, stands on row 9.
  EXPECT_EQ(k2->screen().CellAt(1, 9).ch, 251) << "the marker back on the D entry";
  k2->Send("Q");
  EXPECT_EQ(k2->WaitExit(), 0) << k2->Dump();
}

}  // namespace
