/*
 * Drives players::PlayerEditor through scripted keys against an account file written by
 * WriteAccounts, then checks the recorded screens and the bytes left in Trader(). Keys are queued
 * with keys.Press and keys.Type before Run(), and seen[i] holds the screen as it was when the
 * editor asked for key i. So Row(i, r) is row r of the screen while key i was awaited. Several
 * tests compare the whole file with FileOf(accounts) after applying only the changes the keys
 * should make, which shows no other byte was rewritten.
 */
#include "players/player_editor.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include "common/format.h"
#include "console/keys.h"
#include "items/item_file.h"
#include "platform/share.h"
#include "players/player_fixture.h"

namespace {

using platform::Char;
using platform::Extended;
using players::PlayerRecord;
using testing_support::AccountIn;
using testing_support::MakeAccount;
using testing_support::ReadBytes;
// Enter ends a typed field and, at a search prompt, takes the offered [Y].
constexpr platform::Key kEnter = Char(13);
// Pressed in StepsRoundBothEndsWritingEachAccount, where it moves to no other account.
constexpr platform::Key kEsc = Char(27);

class PlayerEditorTest : public testing_support::PlayerTest {
 protected:
  void SetUp() override {
    PlayerTest::SetUp();
    // Every item name starts empty, so an item with no set name is listed with nothing after its
    // dash, as item 99 is.
    items::TheItemTable().bytes.fill(0);
  }
  // Five invented players: Tom, Rat, Bob (in red), Sarah, Lee.
  std::vector<PlayerRecord> Five() {
    // Bob's handle starts with a colour code, which the searches must look past.
    return {MakeAccount("Tom", "Thomas Hill", 1), MakeAccount("Rat", "Ronald Tate", 2),
            MakeAccount("`4Bob", "Bob Beck", 3), MakeAccount("Sarah", "Sarah Row", 4),
            MakeAccount("Lee", "Lee Ming", 5)};
  }
  // Runs the editor with the keys scripted so far, keeping the screen at
  // every key it asks for.
  void Run() { RunWatched(players::PlayerEditor); }
  // seenIndex counts key requests from 0, so Row(0, r) is the first screen shown.
  std::string Row(size_t seenIndex, int row) const { return seen.at(seenIndex).RowText(row); }
};

TEST_F(PlayerEditorTest, ShowsTheAccountOnItsRows) {
  auto accounts = Five();
  PlayerRecord& p = accounts[0];
  p.setIsBusy(1);
  p.setIsOnNow(1);
  // Shown grouped in threes on row C, as 1,234,567.
  p.setGoldInHand(1234567);
  p.setExperience(-5);
  p.setLastPlayedDay(42);
  // A dead flag of 1 shows as Rat Food, and sex 0 as Female.
  p.setIsDead(1);
  p.setSex(0);
  WriteAccounts(accounts);
  keys.Press(Char('q'));
  Run();
  const char* rows[] = {
      "  KELP II PLAYER EDITOR  Editing player (1 of 5)",
      "  (A) Game Name         : Tom  (busy)  (on now)",
      "  (B) BBS Name          : Thomas Hill",
      "  (C) Gold (in hand)    : 1,234,567",
      "  (D) Experience        : -5",
      "  (E) Items",
      "  (F) Byte Variables",
      "  (G) Longint Variables",
      "  (H) Players X         : 10",
      "  (I) Players Y         : 5",
      "  (J) Players Map #     : 3",
      "  (K) Account Status    : Active",
      "  (L) Last played on day: 42",
      "  (M) Health Status     : Rat Food",
      "  (N) Sex is            : Female",
      "  (O) Bank account      : 1,000",
      "  (S) Search by name",
      "  ([) Go back an account",
      "  (]) Go forward an account",
      "  (Q) Quit",
  };
  for (int i = 0; i < 20; ++i) {
    std::string expected = rows[i];
    expected.resize(80, ' ');
    EXPECT_EQ(screen().RowText(3 + i), expected) << "row " << 3 + i;
  }
  // The marker byte 251 sits in column 1 of row 4, beside choice A, on the first screen.
  EXPECT_EQ(seen[0].At(1, 4).ch, 251);  // the marker starts on A
  // Only looking and quitting: the file must come back byte for byte, busy and on-now flags
  // included.
  EXPECT_EQ(ReadBytes(Trader()), testing_support::FileOf(accounts));
}

// A backquote that ends the handle shows as nothing and leaves the tags
// after it whole.
TEST_F(PlayerEditorTest, AHandleEndingInABackquoteKeepsItsTagsWhole) {
  auto accounts = Five();
  accounts[0].setHandle("Tom`");
  accounts[0].setIsBusy(1);
  WriteAccounts(accounts);
  keys.Press(Char('q'));
  Run();
  // The cut-off backquote drops out, and " (busy)" follows the three letters of the name.
  EXPECT_EQ(screen().RowText(4).substr(0, 40), "  (A) Game Name         : Tom  (busy)   ");
}

TEST_F(PlayerEditorTest, StepsRoundBothEndsWritingEachAccount) {
  auto accounts = Five();
  accounts[0].setIsDeleted(5);
  accounts[4].setSex(2);
  WriteAccounts(accounts);
  // K turns account 1's deleted value from 5 to 0, shown as Active; [ from account 1 wraps round
  // to 5.
  keys.Press(Char('K')).Press(Char('['));  // account 1: not deleted; back to 5
  keys.Press(Char('N')).Press(Char(']'));  // account 5: male; round to 1
  // Esc and F1 leave the editor on account 1, since the ] after them still leads to account 2
  // (seen[7]).
  keys.Press(kEsc).Press(Extended(platform::scan::kF1)).Press(Char(']')).Press(Char('Q'));
  Run();
  EXPECT_NE(Row(2, 3).find("Editing player (5 of 5)"), std::string::npos) << Row(2, 3);
  EXPECT_NE(Row(4, 3).find("Editing player (1 of 5)"), std::string::npos) << Row(4, 3);
  EXPECT_NE(Row(7, 3).find("Editing player (2 of 5)"), std::string::npos) << Row(7, 3);
  EXPECT_EQ(Row(1, 14).substr(0, 32), "  (K) Account Status    : Active");
  // seen[3] is the screen after N, with account 5's sex turned from 2 to 1.
  EXPECT_EQ(Row(3, 17).substr(0, 30), "  (N) Sex is            : Male");

  auto after = ReadBytes(Trader());
  accounts[0].setIsDeleted(0);
  accounts[4].setSex(1);
  EXPECT_EQ(after, testing_support::FileOf(accounts));
}

TEST_F(PlayerEditorTest, NumberFieldsStoreWhatFitsAndRefuseTheRest) {
  WriteAccounts(Five());
  auto field = [&](char key, const std::string& typed) {
    keys.Press(Char(key)).Type(typed).Press(kEnter);
  };
  // Commas in typed digits are accepted: 12,500 is stored as 12500.
  field('C', "12,500");
  field('O', "-40");
  field('D', "99999999999999");  // refused: experience stays 0
  field('J', "40000");           // refused: the map stays 3
  field('H', "-5");
  // A leading $ reads the digits as hexadecimal, so $F stores 15 as Y.
  field('I', "$F");
  field('L', "99999");
  keys.Press(Char('Q'));
  Run();
  PlayerRecord p = AccountIn(ReadBytes(Trader()), 1);
  EXPECT_EQ(p.goldInHand(), 12500);
  EXPECT_EQ(p.bankGold(), -40);
  EXPECT_EQ(p.experience(), 0);
  EXPECT_EQ(p.mapNumber(), 3);
  EXPECT_EQ(p.playerX(), -5);
  EXPECT_EQ(p.playerY(), 15);
  EXPECT_EQ(p.lastPlayedDay(), 99999);
  // The two refusals are D and J, and each rings once, so bells counts 2.
  EXPECT_EQ(screen().bells, 2u);  // one for each refusal
  // The gold field starts with the grouped value at column 27.
  EXPECT_EQ(Row(1, 6).substr(0, 30), "  (C) Gold (in hand)    : 101 ");
}

// Day 12,345 shows as 12,34 in the five-character field and X 100 as 10:
// Enter on them stores nothing, and the record comes back byte for byte;
// the shown digits typed on purpose are stored.
TEST_F(PlayerEditorTest, FieldsLeftAloneStoreNothing) {
  auto accounts = Five();
  // Both values are wider than their fields, so each field shows only part of its value.
  accounts[0].setLastPlayedDay(12345);
  accounts[0].setPlayerX(100);
  WriteAccounts(accounts);
  const auto before = ReadBytes(Trader());
  // Each of these fields is opened and left with Enter and no typing.
  for (char key : std::string("ABCDHIJLO")) keys.Press(Char(key)).Press(kEnter);
  keys.Press(Char('Q'));
  Run();
  EXPECT_EQ(ReadBytes(Trader()), before);
  // seen[15] is the screen while the L field awaits its Enter.
  EXPECT_EQ(Row(15, 15).substr(0, 33), "  (L) Last played on day: 12,34  ") << "the L field";
  EXPECT_EQ(screen().bells, 0u);

  // A second Run continues on the file the first one left; typing the five shown characters stores
  // 1234.
  keys.Press(Char('L')).Type("12,34").Press(kEnter).Press(Char('Q'));
  Run();
  EXPECT_EQ(AccountIn(ReadBytes(Trader()), 1).lastPlayedDay(), 1234);
}

TEST_F(PlayerEditorTest, NamesAreTypedIntoTheirFields) {
  WriteAccounts(Five());
  // The colour code is kept as part of the handle and counts toward the 25 characters.
  keys.Press(Char('A')).Type("`%Grimbold the Unwashed III").Press(kEnter);  // 27 characters
  keys.Press(Char('B')).Type("Gary Green").Press(kEnter);
  keys.Press(Char('Q'));
  Run();
  PlayerRecord p = AccountIn(ReadBytes(Trader()), 1);
  EXPECT_EQ(p.handle(), "`%Grimbold the Unwashed I");  // the field holds 25
  EXPECT_EQ(p.bbsName(), "Gary Green");
}

TEST_F(PlayerEditorTest, SearchAsksAboutEachMatchInAccountOrder) {
  WriteAccounts(Five());
  // A lowercase h still picks handles; "ra" matches Rat and Sarah, since the match ignores case.
  keys.Press(Char('S')).Press(Char('h')).Type("ra").Press(kEnter);
  // Matches are offered in account order, so Rat (account 2) comes before Sarah (account 4).
  keys.Press(Char('n'));  // not Rat
  keys.Press(kEnter);     // Sarah
  keys.Press(Char('Q'));
  Run();
  EXPECT_EQ(Row(1, 3).substr(0, 28), "    SEARCHING FOR A PLAYER  ");
  EXPECT_EQ(Row(2, 5).substr(0, 50), "  Search by (B)BS name or KELP II (H)andle? : H   ");
  EXPECT_EQ(Row(4, 7).substr(0, 20), "  Enter handle : ra ");
  // seen[6] still shows the refused Rat prompt above Sarah's, the one Enter accepts.
  EXPECT_EQ(Row(6, 9).substr(0, 40), "  Rat? (Real name Ronald Tate) [Y] : N  ");
  EXPECT_EQ(Row(6, 10).substr(0, 40), "  Sarah? (Real name Sarah Row) [Y] :    ");
  EXPECT_EQ(Row(7, 3).substr(0, 48), "  KELP II PLAYER EDITOR  Editing player (4 of 5)");
  EXPECT_EQ(Row(7, 4).substr(1, 30), " (A) Game Name         : Sarah");
}

TEST_F(PlayerEditorTest, SearchIgnoresColourCodesAndCaseAndFindsByBbsName) {
  WriteAccounts(Five());
  // "bob" finds "`4Bob": the colour code in the handle and the case are both ignored.
  keys.Press(Char('S')).Press(Char('H')).Type("bob").Press(kEnter).Press(Char('y'));
  // The typed `4 is read as a colour code, so the query becomes MING, which matches Lee Ming's BBS
  // name as account 5.
  keys.Press(Char('S')).Press(Char('B')).Type("`4MING").Press(kEnter).Press(Char('Y'));
  keys.Press(Char('Q'));
  Run();
  EXPECT_EQ(Row(6, 9).substr(0, 34), "  Bob? (Real name Bob Beck) [Y] : ");
  EXPECT_NE(Row(7, 3).find("Editing player (3 of 5)"), std::string::npos) << Row(7, 3);
  EXPECT_EQ(Row(16, 7).substr(0, 24), "  Enter BBS Name : MING ");
  EXPECT_NE(Row(17, 3).find("Editing player (5 of 5)"), std::string::npos) << Row(17, 3);
}

TEST_F(PlayerEditorTest, NothingFoundShowsTheAccountAgainWithItsChanges) {
  auto accounts = Five();
  WriteAccounts(accounts);
  keys.Press(Char(']'));                            // account 2
  // Gold 777 is only held in the editor when the search starts.
  keys.Press(Char('C')).Type("777").Press(kEnter);  // changed, not yet written
  keys.Press(Char('S')).Press(Char('H')).Type("zz").Press(kEnter);
  keys.Press(Char(' '));                                 // MORE
  // Enter with nothing typed runs a search that finds nothing.
  keys.Press(Char('S')).Press(Char('H')).Press(kEnter);  // an empty search finds nothing
  keys.Press(Char(' '));
  keys.Press(Char('Q'));
  Run();
  EXPECT_EQ(Row(11, 9).substr(0, 20), "  PLAYER NOT FOUND! ");
  EXPECT_EQ(Row(11, 11).substr(0, 9), "  [MORE] ");
  EXPECT_EQ(Row(15, 9).substr(0, 20), "  PLAYER NOT FOUND! ");
  EXPECT_NE(Row(16, 3).find("Editing player (2 of 5)"), std::string::npos);
  EXPECT_EQ(Row(16, 6).substr(0, 30), "  (C) Gold (in hand)    : 777 ");
  // The gold typed before both failed searches is written to account 2 when Q quits.
  EXPECT_EQ(AccountIn(ReadBytes(Trader()), 2).goldInHand(), 777);
}

TEST_F(PlayerEditorTest, AnAccountChosenBySearchIsShownAfterTheLastOneIsWritten) {
  auto accounts = Five();
  WriteAccounts(accounts);
  keys.Press(Char('M'));  // Tom dies
  // One Enter ends the typed handle, the other takes Lee at the [Y] prompt.
  keys.Press(Char('S')).Press(Char('H')).Type("Lee").Press(kEnter).Press(kEnter);
  keys.Press(Char('Q'));
  Run();
  accounts[0].setIsDead(1);
  // Tom's death is written before Lee is shown, and nothing else in the file changes.
  EXPECT_EQ(ReadBytes(Trader()), testing_support::FileOf(accounts));
}

TEST_F(PlayerEditorTest, ItemsAreListedByNameAndSetByNumber) {
  items::ItemDef(items::TheItemTable(), 3).setItemName("Lantern");
  items::ItemDef(items::TheItemTable(), 7).setItemName("Salt Sack");
  auto accounts = Five();
  accounts[0].setItemCount(3, 2);
  // Item 99 has no name in the zeroed table and keeps its negative count.
  accounts[0].setItemCount(99, -1);
  WriteAccounts(accounts);
  keys.Press(Char('E'));
  // Setting item 3 to 0 drops it from the list (seen[5] shows only item 99).
  keys.Type("3").Press(kEnter).Type("0").Press(kEnter);      // no lantern
  // 40000 is refused with a bell, and item 7 stays as it was.
  keys.Type("7").Press(kEnter).Type("40000").Press(kEnter);  // refused
  keys.Type("7").Press(kEnter).Type("12").Press(kEnter);
  // Enter with no item number leaves the item list.
  keys.Press(kEnter);  // leaves
  keys.Press(Char('Q'));
  Run();
  EXPECT_EQ(Row(1, 3).substr(0, 17), "  Items he has...");
  EXPECT_EQ(Row(1, 5).substr(0, 32), "  Item 3 - Lantern (amount: 2)  ");
  EXPECT_EQ(Row(1, 6).substr(0, 30), "  Item 99 -  (amount: -1)     ");
  EXPECT_EQ(Row(1, 8).substr(0, 45), "  Enter # of item to change, enter to quit: 0");
  EXPECT_EQ(Row(3, 9).substr(0, 40), "  How many Lantern's should he have? 2  ");
  EXPECT_EQ(Row(5, 5).substr(0, 26), "  Item 99 -  (amount: -1) ");  // no item 3 any more
  EXPECT_EQ(Row(18, 5).substr(0, 33), "  Item 7 - Salt Sack (amount: 12)");
  EXPECT_EQ(screen().bells, 1u);
  PlayerRecord p = AccountIn(ReadBytes(Trader()), 1);
  EXPECT_EQ(p.itemCount(3), 0);
  EXPECT_EQ(p.itemCount(7), 12);
  EXPECT_EQ(p.itemCount(99), -1);
}

TEST_F(PlayerEditorTest, NoFileShowsTheComeBackScreen) {
  keys.Press(Char(' '));
  Run();
  // The message is drawn when no account file exists; the space answers its [MORE].
  EXPECT_EQ(screen().RowText(3).substr(0, 46), "  Damn it!  Come back when people are playing.");
  EXPECT_NE(Row(0, 5).find("[MORE]"), std::string::npos);
  // Looking at no accounts must not create the file.
  EXPECT_FALSE(testing_support::Exists(Trader()));
}

TEST_F(PlayerEditorTest, AFileLongerThanTheListSaysSoAndStaysWithinIt) {
  std::vector<PlayerRecord> many;
  // 250 accounts, more than the editor's list of 200.
  for (int i = 1; i <= 250; ++i) many.push_back(MakeAccount("P" + std::to_string(i), "x"));
  WriteAccounts(many);
  // [ from account 1 wraps to 200 and ] from 200 back to 1, so accounts 201 to 250 are never
  // reached and the file is unchanged.
  keys.Press(Char('[')).Press(Char(']')).Press(Char('Q'));
  Run();
  EXPECT_EQ(Row(0, 3).substr(0, 73),
            "  KELP II PLAYER EDITOR  Editing player (1 of 200)  (only 200 of 250)    ");
  EXPECT_NE(Row(1, 3).find("(200 of 200)"), std::string::npos);
  EXPECT_NE(Row(2, 3).find("(1 of 200)"), std::string::npos);
  EXPECT_EQ(ReadBytes(Trader()), testing_support::FileOf(many));
}

// A node of the game writes to the account while the operator looks at it.
TEST_F(PlayerEditorTest, ANodesChangeMadeWhileTheAccountIsShownSurvives) {
  auto accounts = Five();
  WriteAccounts(accounts);
  const std::string path = Trader();
  auto nodeWrites = [path] {
    // Acts as a game node: a second process opens the file for writing with DenyNone and writes
    // two fields of account 1.
    testing_support::HolderProcess node([path] {
      platform::SharedOpen opened =
          platform::OpenShared(path, {platform::ShareAccess::Write, platform::ShareDeny::None});
      // A failed open hands back its error, so the ASSERT on openResult() reports it.
      if (opened.fd < 0) return opened.error;
      PlayerRecord change;
      change.setBankGold(31337);
      change.setPlayerX(44);
      // Only 4 bytes at kBankGold and 2 at kPlayerX go out, taken from a fresh record, and the
      // offsets land in account 1, the first record.
      bool ok =
          pwrite(opened.fd, change.data() + PlayerRecord::kBankGold, 4, PlayerRecord::kBankGold) ==
              4 &&
          pwrite(opened.fd, change.data() + PlayerRecord::kPlayerX, 2, PlayerRecord::kPlayerX) == 2;
      close(opened.fd);
      // Any short write gives a nonzero result, which fails the ASSERT after it.
      return ok ? 0 : 101;
    });
    ASSERT_EQ(node.openResult(), 0);
  };
  keys.Press(Char('C')).Type("500").Press(kEnter).Press(Char('Q'));
  // The node's write happens while account 1 is on screen with its gold already typed.
  testing_support::KeysWithAction source(keys, 5, nodeWrites);  // before the Q
  platform::SetKeySource(&source);
  players::PlayerEditor();
  // The fixture's own key source is put back before source goes out of scope.
  platform::SetKeySource(&keys);

  accounts[0].setGoldInHand(500);
  accounts[0].setBankGold(31337);
  accounts[0].setPlayerX(44);
  // Account 1 ends with the operator's gold and the node's bank gold and X together, so the
  // editor's write does not undo the node's change.
  EXPECT_EQ(ReadBytes(Trader()), testing_support::FileOf(accounts));
}

}  // namespace
