/*
 * Tests the fixed-size account records of TRADER.DAT and the functions that list, read and write
 * them. One check fills a record with a byte pattern to show that each PlayerRecord setter changes
 * only its own offsets. The other tests build files with the fixture and drive LoadAccountList,
 * ReadAccount, TheEditingBuffer and WriteAccount. The usual order is: write a file, ReadAccount(n)
 * into the shared editing buffer, change the buffer, WriteAccount(n), then compare the file's
 * bytes. Failures show up either as a thrown ProgramStop, with its exit code and shell lines, or
 * as an AccountWrite result. Other handles and child processes that hold or replace the file play
 * the part of game nodes.
 */
#include "players/player_file.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include "common/files.h"
#include "platform/share.h"
#include "platform/stop.h"
#include "players/player_fixture.h"

namespace {

using players::PlayerRecord;
using testing_support::AccountIn;
using testing_support::FileOf;
using testing_support::HoldFile;
using testing_support::MakeAccount;
using testing_support::ReadBytes;
using testing_support::ReleaseLater;
using testing_support::WriteBytes;

// Sets byte i to (i * 7 + 3) mod 256, so bytes 0, 1 and 2 are 3, 10 and 17 and byte 37 is 262 mod
// 256 = 6. The fill is non-uniform and repeatable, so a setter that writes a value different from
// the pattern shows up as a changed byte.
std::vector<uint8_t> Pattern(size_t size) {
  std::vector<uint8_t> bytes(size);
  for (size_t i = 0; i < size; ++i) bytes[i] = static_cast<uint8_t>(i * 7 + 3);
  return bytes;
}

// Each case names the byte range its setter may touch. The ranges give the record layout: handle
// at 0 (a length byte plus 25 characters), bbsName at 26, gold at 67, bank at 71, item k at 136 +
// (k-1)*2 (so 99 is at 332), long k at 334 + (k-1)*4 (so 99 is at 726), and byte k at 730 + (k-1)
// (so 99 is at 828). A size of 0 marks an index outside 1..99, which must change nothing.
TEST(PlayerRecordLayout, EachAccessorChangesOnlyItsOwnBytes) {
  struct Case {
    const char* name;
    void (*change)(PlayerRecord&);
    // The range [offset, offset + size) that the case may change.
    size_t offset, size;
  } cases[] = {
      {"handle", [](PlayerRecord& p) { p.setHandle(std::string(30, 'h')); }, 0, 26},
      {"bbsName", [](PlayerRecord& p) { p.setBbsName(std::string(50, 'b')); }, 26, 41},
      {"goldInHand", [](PlayerRecord& p) { p.setGoldInHand(-1); }, 67, 4},
      {"bankGold", [](PlayerRecord& p) { p.setBankGold(0x01020304); }, 71, 4},
      {"sex", [](PlayerRecord& p) { p.setSex(0x0a0b); }, 116, 2},
      {"isOnNow", [](PlayerRecord& p) { p.setIsOnNow(0x55); }, 118, 1},
      {"isBattling", [](PlayerRecord& p) { p.setIsBattling(0x55); }, 119, 1},
      {"isDead", [](PlayerRecord& p) { p.setIsDead(-2); }, 120, 2},
      {"isBusy", [](PlayerRecord& p) { p.setIsBusy(-2); }, 122, 2},
      {"isDeleted", [](PlayerRecord& p) { p.setIsDeleted(-2); }, 124, 2},
      {"mapNumber", [](PlayerRecord& p) { p.setMapNumber(-2); }, 128, 2},
      {"playerX", [](PlayerRecord& p) { p.setPlayerX(-2); }, 132, 2},
      {"playerY", [](PlayerRecord& p) { p.setPlayerY(-2); }, 134, 2},
      {"itemCount 1", [](PlayerRecord& p) { p.setItemCount(1, -2); }, 136, 2},
      {"itemCount 99", [](PlayerRecord& p) { p.setItemCount(99, -2); }, 332, 2},
      {"itemCount 100", [](PlayerRecord& p) { p.setItemCount(100, -2); }, 0, 0},
      {"longVar 1 (experience)", [](PlayerRecord& p) { p.setExperience(-2); }, 334, 4},
      {"longVar 10 (last day)", [](PlayerRecord& p) { p.setLastPlayedDay(-2); }, 370, 4},
      {"longVar 99", [](PlayerRecord& p) { p.setLongVar(99, -2); }, 726, 4},
      {"longVar 0", [](PlayerRecord& p) { p.setLongVar(0, -2); }, 0, 0},
      {"byteVar 1", [](PlayerRecord& p) { p.setByteVar(1, 0xfe); }, 730, 1},
      {"byteVar 99", [](PlayerRecord& p) { p.setByteVar(99, 0xfe); }, 828, 1},
      {"byteVar 100", [](PlayerRecord& p) { p.setByteVar(100, 0xfe); }, 0, 0},
  };
  // 1193 is the record length, and the tests also use it to compute offsets within the file.
  const auto pattern = Pattern(1193);
  for (const Case& c : cases) {
    PlayerRecord p;
    std::copy(pattern.begin(), pattern.end(), p.bytes.begin());
    c.change(p);
    size_t changed = 0;
    for (size_t i = 0; i < 1193; ++i) {
      // Every byte outside the range must still hold the pattern. Bytes inside the range are only
      // counted.
      if (i < c.offset || i >= c.offset + c.size) {
        ASSERT_EQ(p.bytes[i], pattern[i]) << c.name << " byte " << i;
      } else {
        changed += p.bytes[i] != pattern[i];
      }
    }
    // A case with a range must change at least one byte in it. An out-of-range index passes only
    // because the loop above found no byte altered.
    EXPECT_EQ(changed > 0, c.size > 0) << c.name;
  }
  PlayerRecord p;
  p.setHandle(std::string(30, 'h'));
  // 30 characters are cut to the 25 that fit after the length byte.
  EXPECT_EQ(p.handle(), std::string(25, 'h'));  // cut to the field
  // A stored length of 255 is larger than the field, so handle() reads only the field's 25
  // characters.
  p.bytes[0] = 255;                             // a length over the field reads as the field
  EXPECT_EQ(p.handle().size(), 25u);
  // Long variable 1 and experience share the same storage, and so do long variable 10 and the last
  // played day.
  p.setLongVar(1, 77);
  EXPECT_EQ(p.experience(), 77);
  p.setLastPlayedDay(9);
  EXPECT_EQ(p.longVar(10), 9);
}

// Adds StopOf to the player fixture for steps that end the program.
class PlayerFileTest : public testing_support::PlayerTest {
 protected:
  // Runs f and gives the stop it made: its exit code and its lines.
  template <typename F>
  platform::ProgramStop StopOf(F f) {
    // The ProgramStop thrown by f is returned. If f returns normally, a failure is recorded and a
    // default stop is returned, so the caller's checks fail as well.
    try {
      f();
    } catch (const platform::ProgramStop& stop) {
      return stop;
    }
    ADD_FAILURE() << "no stop";
    return {};
  }
};

// With no TRADER.DAT the list is empty, and loading it does not create the file.
TEST_F(PlayerFileTest, ListOfThreeAccountsAndNoFile) {
  players::LoadAccountList();
  EXPECT_EQ(players::AccountCount(), 0);
  EXPECT_FALSE(testing_support::Exists(Trader()));  // no file is made

  auto a = MakeAccount("Rat", "Ronald Tate");
  auto b = MakeAccount("`4Sarah", "Sarah Row");
  auto c = MakeAccount("Bob", "Bob Beck");
  b.setIsBusy(1);
  b.setIsBattling(1);
  // Account c has a length byte of 200, so its listed handle is cut to the 25-character field.
  c.bytes[0] = 200;  // a length over the field
  WriteAccounts({a, b, c});
  players::LoadAccountList();
  ASSERT_EQ(players::AccountCount(), 3);
  EXPECT_EQ(players::AccountsInFile(), 3);
  EXPECT_EQ(players::AccountListEntry(1).handle, "Rat");
  EXPECT_EQ(players::AccountListEntry(2).handle, "`4Sarah");
  EXPECT_EQ(players::AccountListEntry(2).isBusy, 1);
  EXPECT_EQ(players::AccountListEntry(2).isBattling, 1);
  EXPECT_EQ(players::AccountListEntry(3).handle.size(), 25u);
  // Entry 4 lies past the three accounts and entry 201 lies past the 200-entry table. Both read as
  // an empty handle.
  EXPECT_EQ(players::AccountListEntry(4).handle, "");
  EXPECT_EQ(players::AccountListEntry(201).handle, "");
}

// 3000 records plus 500 stray bytes make 3,579,500 bytes. Only the first 200 records are listed,
// AccountsInFile counts the 3000 whole records, and the partial tail past the table raises no
// error.
TEST_F(PlayerFileTest, ALongFileIsListedAsFarAsTheTableAndLeftAsItIs) {
  std::vector<PlayerRecord> many;
  for (int i = 1; i <= 3000; ++i) many.push_back(MakeAccount("P" + std::to_string(i), "x"));
  auto bytes = FileOf(many);
  bytes.resize(bytes.size() + 500);  // and a partial record past the table
  WriteBytes(Trader(), bytes);
  players::LoadAccountList();
  EXPECT_EQ(players::AccountCount(), 200);
  EXPECT_EQ(players::AccountsInFile(), 3000);
  EXPECT_EQ(players::AccountListEntry(200).handle, "P200");
  EXPECT_EQ(ReadBytes(Trader()), bytes);
}

// Each case sizes the file (or removes it) and runs one step. The step must stop with exit code 1
// and its message lines, and the file must keep its size or stay absent.
TEST_F(PlayerFileTest, UnreadableFilesStopWithTheirMessages) {
  using Lines = std::vector<std::string>;
  const Lines readError = {"An error occurred reading TRADER.DAT!", "Halting!!!"};
  const Lines notFound = {"TRADER.DAT not found!", "Halting!"};
  struct Case {
    const char* name;
    // SIZE_MAX means the case has no file at all.
    size_t fileSize;  // SIZE_MAX: no file
    std::function<void()> step;
    Lines lines;
  } cases[] = {
      {"empty file, list", 0, players::LoadAccountList, readError},
      {"partial last record, list", 1193 * 2 + 10, players::LoadAccountList, readError},
      {"account past the end", 1193 * 2, [] { players::ReadAccount(3); }, readError},
      {"partial account", 1193 + 10, [] { players::ReadAccount(2); }, readError},
      {"no file, read", SIZE_MAX, [] { players::ReadAccount(1); }, notFound},
      {"no file, write", SIZE_MAX, [] { players::WriteAccount(1); }, notFound},
  };
  for (const Case& c : cases) {
    // Removes the file left by the previous case.
    std::remove(Trader().c_str());
    if (c.fileSize != SIZE_MAX) WriteBytes(Trader(), Pattern(c.fileSize));
    platform::ProgramStop stop = StopOf(c.step);
    EXPECT_EQ(stop.exitCode, 1) << c.name;  // never reported as success
    EXPECT_EQ(stop.shellLines, c.lines) << c.name;
    if (c.fileSize != SIZE_MAX) {
      // A failed list or read neither cuts nor extends the file.
      EXPECT_EQ(ReadBytes(Trader()).size(), c.fileSize) << c.name;
    } else {
      // A write with no file stops without creating one.
      EXPECT_FALSE(testing_support::Exists(Trader())) << c.name;
    }
  }
}

// Account 2 occupies bytes 1193 to 2385. The expected file is the pattern with only that span
// replaced by the same record changed in the same way.
TEST_F(PlayerFileTest, WriteChangesOnlyItsAccountsBytes) {
  auto bytes = Pattern(1193 * 3);
  WriteBytes(Trader(), bytes);
  players::ReadAccount(2);
  players::TheEditingBuffer().setGoldInHand(12500);
  players::TheEditingBuffer().setHandle("Zed");
  players::WriteAccount(2);
  auto expected = bytes;
  // AccountIn copies 1193 bytes starting at (2 - 1) * 1193 = 1193.
  PlayerRecord account = AccountIn(bytes, 2);
  account.setGoldInHand(12500);
  account.setHandle("Zed");
  std::copy(account.bytes.begin(), account.bytes.end(), expected.begin() + 1193);
  EXPECT_EQ(ReadBytes(Trader()), expected);

  // Written back unchanged, an account keeps every byte.
  players::ReadAccount(3);
  // An account read and written back without edits leaves every byte as it was, reserved bytes
  // included.
  players::WriteAccount(3);
  EXPECT_EQ(ReadBytes(Trader()), expected);
}

// The file's copy of account 2 changes between ReadAccount and WriteAccount. The written record is
// the file's copy with the operator's edits laid over it. Fields only the node changed keep the
// node's values, and gold, which both changed, takes the operator's 7.
TEST_F(PlayerFileTest, WriteKeepsWhatANodeWroteMeanwhile) {
  auto account = MakeAccount("Bobby", "Bob Beck");
  WriteAccounts({MakeAccount("Rat", "Ronald Tate"), account});
  players::ReadAccount(2);
  PlayerRecord& editing = players::TheEditingBuffer();
  editing.setHandle("Al");
  editing.setGoldInHand(7);
  editing.setItemCount(4, 2);

  // The player plays on: the node moves them, pays them and marks them
  // busy, in fields the operator left and in one he changed.
  PlayerRecord node = account;
  node.setGoldInHand(555);
  node.setBankGold(9999);
  node.setPlayerX(40);
  node.setIsBusy(1);
  node.setItemCount(5, 3);
  // Byte 900 lies past byte variable 99 at 828, outside every accessor's field.
  node.bytes[900] = 0xAB;  // the game's own state
  auto onDisk = FileOf({MakeAccount("Rat", "Ronald Tate"), node});
  WriteBytes(Trader(), onDisk);

  players::WriteAccount(2);
  PlayerRecord expected = node;
  expected.setGoldInHand(7);
  expected.setItemCount(4, 2);
  expected.bytes[0] = 2;  // the operator's name, whole, with what lay behind it
  // The whole 26-byte handle field comes from the editing buffer. The bytes after "Al" therefore
  // carry whatever the buffer held there, not the node's "Bobby".
  std::copy_n(editing.bytes.begin(), 26, expected.bytes.begin());
  EXPECT_EQ(expected.handle(), "Al");
  auto after = ReadBytes(Trader());
  EXPECT_EQ(AccountIn(after, 2), expected);
  // Account 1, which was not edited, matches the node's file exactly.
  EXPECT_EQ(AccountIn(after, 1), AccountIn(onDisk, 1));
}

// A node holds TRADER.DAT, refusing everyone, for 3 seconds of the write.
TEST_F(PlayerFileTest, AWriteWaitsForANodeWithoutAMessage) {
  // The write must wait out the node's 3000 ms hold on the test clock. It shows nothing on screen
  // and then writes only account 2.
  auto bytes = Pattern(1193 * 3);
  WriteBytes(Trader(), bytes);
  players::ReadAccount(2);
  players::TheEditingBuffer().setBankGold(-40);

  // Opens TRADER.DAT with WriteExclusive and a 1193-byte record. An openResult of 0 means the hold
  // is in place.
  auto node = HoldFile(Trader(), common::WriteExclusive, 1193);
  ASSERT_EQ(node->openResult(), 0);
  ReleaseLater release(clock, *node, 3000);
  // Keeps the screen as it was, to show that the wait draws nothing.
  const console::Screen before = screen();
  players::WriteAccount(2);
  EXPECT_TRUE(release.acknowledged());
  EXPECT_EQ(clock.SleptMs(), 3000);
  EXPECT_EQ(screen(), before);  // not a word to the operator

  auto expected = bytes;
  PlayerRecord account = AccountIn(bytes, 2);
  account.setBankGold(-40);
  std::copy(account.bytes.begin(), account.bytes.end(), expected.begin() + 1193);
  EXPECT_EQ(ReadBytes(Trader()), expected);
}

// A node that never lets go makes both ReadAccount and LoadAccountList stop with exit code 5 and a
// single runtime-error line. The file keeps its bytes.
TEST_F(PlayerFileTest, ANodeHoldingTheFileForTheWholeWaitIsReported) {
  WriteBytes(Trader(), Pattern(1193 * 2));
  auto node = HoldFile(Trader(), common::WriteExclusive, 1193);
  ASSERT_EQ(node->openResult(), 0);
  // The unary + turns each captureless lambda into a plain function pointer, so the braced list
  // has a single element type.
  for (auto step : {+[] { players::ReadAccount(1); }, +[] { players::LoadAccountList(); }}) {
    platform::ProgramStop stop = StopOf(step);
    EXPECT_EQ(stop.exitCode, 5);
    ASSERT_EQ(stop.shellLines.size(), 1u);
    // rfind(..., 0) == 0 checks only that the line starts with this text. The rest of the line is
    // not compared.
    EXPECT_EQ(stop.shellLines[0].rfind("Runtime error 5 at opening TRADER.DAT", 0), 0u)
        << stop.shellLines[0];
  }
  EXPECT_EQ(ReadBytes(Trader()), Pattern(1193 * 2));
}

// A write of an account that fails, on a node that never lets go or on a
// disk that refuses part way through the record: shown, nothing of it stays
// in the file, and the operator keeps the change on the screen.
TEST_F(PlayerFileTest, AFailedAccountWriteIsShownAndTheFileKeepsWhatItHeld) {
  // The write is made to fail in two ways. In the first, a node holds the file and the open is
  // refused. In the second, a 1193 + 100 byte file size limit makes the write fail 100 bytes into
  // account 2.
  for (bool held : {true, false}) {
    SCOPED_TRACE(held ? "held" : "size limit");
    WriteAccounts({MakeAccount("Rat", "Ronald Tate"), MakeAccount("Bobby", "Bob Beck")});
    const auto before = ReadBytes(Trader());
    players::ReadAccount(2);
    players::TheEditingBuffer().setGoldInHand(999999);
    // With no hold, node is null. When held, the hold lasts until the end of the iteration.
    auto node = held ? HoldFile(Trader(), common::WriteExclusive, 1193) : nullptr;
    // Starts as Written, so the check below shows that WriteAccount really returned NotSaved.
    players::AccountWrite written = players::AccountWrite::Written;
    std::string shown;
    auto write = [&] {
      shown = testing_support::WindowTextWhile(keys, [&] { written = players::WriteAccount(2); });
    };
    if (held)
      write();
    else
      testing_support::UnderFileSizeLimit(1193 + 100, write);  // 100 bytes into account 2
    EXPECT_EQ(written, players::AccountWrite::NotSaved);
    EXPECT_NE(shown.find("TRADER.DAT was not saved"), std::string::npos) << shown;
    EXPECT_NE(shown.find(held ? "File access denied while opening" : "while writing"),
              std::string::npos)
        << shown;
    // The file matches its earlier bytes, including the first 100 bytes of account 2 that the size
    // limit would have let through.
    EXPECT_EQ(ReadBytes(Trader()), before);
    // The editing buffer still holds the operator's unsaved change.
    EXPECT_EQ(players::TheEditingBuffer().goldInHand(), 999999);
  }
}

}  // namespace

// The game replaced TRADER.DAT while the editor showed an account (a reset,
// then new players): the account is gone, or another player's. Nothing is
// written, and the file is never made longer.
TEST_F(PlayerFileTest, WriteLeavesAReplacedFileAlone) {
  // Another process replaces the file after account `shown` was read. Case one replaces it with a
  // single record while account 4 was read; case two puts a different player in slot 2. In both,
  // WriteAccount returns Gone and the file stays byte for byte the replacement, never made longer.
  struct Case {
    const char* what;
    int shown;
    std::vector<PlayerRecord> replacement;
  };
  const Case cases[] = {
      {"file shorter than the account", 4, {MakeAccount("Newbie", "New BBS")}},
      {"another player in its place",
       2,
       {MakeAccount("Rat", "Ronald Tate"), MakeAccount("Newbie", "New BBS")}},
  };
  for (const Case& c : cases) {
    WriteAccounts({MakeAccount("Rat", "Ronald Tate"), MakeAccount("Bobby", "Bob Beck"),
                   MakeAccount("Cat", "Cathy"), MakeAccount("Dan", "Dan Dare")});
    players::ReadAccount(c.shown);
    players::TheEditingBuffer().setGoldInHand(999999);
    // A node of the game writes the new file.
    const auto replaced = FileOf(c.replacement);
    // The lambda runs as a separate process. openResult reports the value it returned, and 0 means
    // the new file was written.
    testing_support::HolderProcess node([&] {
      WriteBytes(Trader(), replaced);
      return 0;
    });
    ASSERT_EQ(node.openResult(), 0) << c.what;
    EXPECT_EQ(players::WriteAccount(c.shown), players::AccountWrite::Gone) << c.what;
    EXPECT_EQ(ReadBytes(Trader()), replaced) << c.what;
  }
}

namespace {

// A node appends a player while it holds TRADER.DAT for a moment: the list
// waits for it, then shows the new player after the old ones.
TEST_F(PlayerFileTest, TheListWaitsForANodeAppendingAPlayerAndShowsIt) {
  // The node opens the two-record file exclusively and seeks to record 2, which is offset 2 * 1193
  // = 2386, the current end. It appends Newbie there and closes only when released after 1000 ms,
  // so the list must wait for it and then show three entries.
  WriteAccounts({MakeAccount("Rat", "Ronald Tate"), MakeAccount("Bobby", "Bob Beck")});
  common::RecordFile held;  // the node's, in its own process
  testing_support::HolderProcess node(
      [&] {
        common::SetOpenMode(common::WriteExclusive);
        // Any nonzero code from a step is returned as the process's result, which openResult then
        // reports.
        if (int code = held.OpenExisting(Trader(), 1193)) return code;
        PlayerRecord newcomer = MakeAccount("Newbie", "New BBS");
        if (int code = held.Seek(2)) return code;
        return held.Write(newcomer.data());
      },
      [&] { held.Close(); });
  ASSERT_EQ(node.openResult(), 0);
  testing_support::ReleaseLater release(clock, node, 1000);
  players::LoadAccountList();
  EXPECT_TRUE(release.acknowledged());
  ASSERT_EQ(players::AccountCount(), 3);
  EXPECT_EQ(players::AccountListEntry(1).handle, "Rat");
  EXPECT_EQ(players::AccountListEntry(3).handle, "Newbie");
  EXPECT_EQ(ReadBytes(Trader()).size(), 3u * 1193);
}

}  // namespace
