/*
 * Checks the diagnostics listing. It reads UPDATE.TMP as 7-byte records, one for each account in
 * TRADER.DAT order, and prints each account's name with the record's X and Y and the account's
 * BATTLE and BUSY flags. The fixture writes three accounts; each test writes UPDATE.TMP, queues
 * the key for the one pause, and checks the final screen or the copies kept in seen. An empty,
 * partial or held UPDATE.TMP, or a partial TRADER.DAT, is reported and the listing returns; a
 * missing UPDATE.TMP leaves a blank screen.
 */
#include "maintenance/diagnostics.h"

#include <gtest/gtest.h>

#include "common/files.h"
#include "platform/stop.h"
#include "players/player_fixture.h"

namespace {

using platform::Char;
using testing_support::MakeAccount;
using testing_support::WriteBytes;

class DiagnosticsTest : public testing_support::PlayerTest {
 protected:
  void SetUp() override {
    PlayerTest::SetUp();
    auto rat = MakeAccount("Rat", "Ronald Tate");
    auto sarah = MakeAccount("`4Sarah", "Sarah Row");
    sarah.setIsBusy(1);
    sarah.setIsBattling(1);
    auto bob = MakeAccount("Bob", "Bob Beck");
    bob.setIsBusy(2);  // only exactly 1 counts
    WriteAccounts({rat, sarah, bob});
  }
  std::string Update() const { return File("UPDATE.TMP"); }
  // Runs the listing to its end; the keys asked for must all be given.
  void Run() { RunWatched(maintenance::ShowDiagnostics); }
  std::string Row(int row) { return screen().RowText(row); }
};

TEST_F(DiagnosticsTest, ListsEachRecordWithItsAccount) {
  // The first byte is X and the second Y, read as signed, so 0xFF shows as -1. Sarah's flags come
  // from her account, and the backquote code in her name is not printed.
  WriteBytes(Update(), {5, 7, 0, 0, 0, 0, 0, 0xFF, 10, 1, 2, 3, 4, 5});  // 14 bytes
  keys.Press(Char(' '));
  Run();
  EXPECT_EQ(Row(3), std::string(80, ' '));
  EXPECT_EQ(Row(4).substr(0, 20), "  Rat: X:5 Y:7      ");
  EXPECT_EQ(Row(5).substr(0, 38), "  Sarah: X:-1 Y:10 BATTLE BUSY        ");
  EXPECT_EQ(Row(6).substr(0, 48), "  Diagnostics finished, everything looks good.  ");
  ASSERT_EQ(seen.size(), 1u);
  EXPECT_EQ(seen[0].RowText(7).substr(0, 8), "  [MORE]");
}

TEST_F(DiagnosticsTest, AFileThatCannotBeReadIsReportedAndTheMenuComesBack) {
  struct Case {
    const char* name;
    std::vector<uint8_t> bytes;
    int linesListed;
  } cases[] = {
      {"empty", {}, 0},
      {"partial last record", {1, 2, 0, 0, 0, 0, 0, 3, 4, 0, 0, 0, 0, 0, 9}, 2},
  };
  for (const Case& c : cases) {
    WriteBytes(Update(), c.bytes);
    keys.Press(Char(' '));
    Run();  // returns: no stop, nothing lost
    // The error goes on the row after the last whole record. 15 bytes hold two records and one
    // byte over, so two lines are listed and the error lands on row 6.
    const int errorRow = 4 + c.linesListed;
    EXPECT_EQ(Row(errorRow).substr(0, 38), "An error occurred reading UPDATE.TMP! ") << c.name;
    EXPECT_EQ(seen.at(0).RowText(errorRow + 1).substr(0, 8), "  [MORE]") << c.name;
    EXPECT_EQ(Row(errorRow + 2), std::string(80, ' ')) << c.name;
    if (c.linesListed == 2) {
      EXPECT_EQ(Row(5).substr(0, 16), "  Sarah: X:3 Y:4") << c.name;
    }
  }
}

TEST_F(DiagnosticsTest, NoFileGivesAClearedScreenAndNoPause) {
  Run();
  for (int row = 1; row <= 25; ++row) EXPECT_EQ(Row(row), std::string(80, ' ')) << row;
}

TEST_F(DiagnosticsTest, ANodeHoldingTheFileForTheWholeWaitIsReported) {
  WriteBytes(Update(), std::vector<uint8_t>(7, 1));
  common::RecordFile held;
  testing_support::HolderProcess node(
      [&] {
        common::SetOpenMode(common::WriteExclusive);
        return held.OpenExisting(Update(), 7);
      },
      [&] { held.Close(); });
  ASSERT_EQ(node.openResult(), 0);
  keys.Press(Char(' '));
  Run();
  // The listing waits while the file is held; the test's clock must count at least 10000 ms of
  // sleep before the error shows.
  EXPECT_GE(clock.SleptMs(), 10000);
  EXPECT_EQ(Row(4).substr(0, 37), "An error occurred reading UPDATE.TMP!");
}

TEST_F(DiagnosticsTest, NeverListsPastTheAccountList) {
  std::vector<players::PlayerRecord> many;
  for (int i = 1; i <= 210; ++i) many.push_back(MakeAccount("P" + std::to_string(i), "x"));
  WriteAccounts(many);
  std::vector<uint8_t> positions;
  for (int i = 1; i <= 300; ++i) positions.insert(positions.end(), {1, 2, 0, 0, 0, 0, 0});
  WriteBytes(Update(), positions);
  keys.Press(Char(' '));
  Run();
  // Of 300 records, only the first 200 are listed, though 210 accounts exist. The last lines show
  // P200, the note and the closing line.
  EXPECT_EQ(Row(22).substr(0, 20), "  P200: X:1 Y:2     ");
  EXPECT_EQ(Row(23).substr(0, 42), "  Only the first 200 players are listed.  ");
  EXPECT_EQ(Row(24).substr(0, 46), "  Diagnostics finished, everything looks good.");
}

TEST_F(DiagnosticsTest, RecordsPastTheAccountsHaveNoName) {
  WriteBytes(Update(), std::vector<uint8_t>(7 * 4, 2));
  keys.Press(Char(' '));
  Run();
  // Four records but only three accounts, so the fourth prints with an empty name.
  EXPECT_EQ(Row(6).substr(0, 16), "  Bob: X:2 Y:2  ");  // busy 2 is not busy
  EXPECT_EQ(Row(7).substr(0, 16), "  : X:2 Y:2     ");
}

}  // namespace

namespace {

// A node is appending a player: TRADER.DAT ends in part of a record. The
// listing says so, pauses, and the menu comes back.
TEST_F(DiagnosticsTest, APartialLastAccountIsReportedAndTheMenuComesBack) {
  WriteBytes(Update(), {5, 7, 0, 0, 0, 0, 0});
  // Trader() is the account file the fixture wrote. 100 zero bytes after it make a partial record.
  auto bytes = testing_support::ReadBytes(Trader());
  bytes.resize(bytes.size() + 100, 0);
  WriteBytes(Trader(), bytes);
  keys.Press(Char(' '));
  Run();  // returns: no stop
  EXPECT_EQ(Row(4).substr(0, 38), "An error occurred reading TRADER.DAT! ");
  ASSERT_EQ(seen.size(), 1u);
  EXPECT_EQ(seen[0].RowText(5).substr(0, 8), "  [MORE]");
}

}  // namespace
