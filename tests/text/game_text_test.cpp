// The game as text: a dump loaded back changes nothing, a changed document
// changes exactly its values (and a dump of the old game puts them back),
// bad documents are refused whole with their places, and --check finds the
// faults planted in the demo game.
#include "text/game_text.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "common/file_helpers.h"
#include "common/files.h"
#include "demo_data.h"
#include "game/data_directory.h"
#include "shell/command_line.h"
#include "support/shell_fixture.h"
#include "support/temp_dir.h"
#include "text/text_commands.h"

namespace {

namespace fs = std::filesystem;
using testing_support::ReadBytes;
using testing_support::ReadWholeFile;
using testing_support::TempDir;
using testing_support::WriteWholeFile;

// The exit code of one command and everything it wrote to its output and error streams.
struct Result {
  int code = 0;
  std::string out;
  std::string err;
};

std::string Drain(std::FILE* file) {
  // The flush and rewind let the reads start at the first byte the command wrote. The file is
  // closed afterward, so each stream can be drained only once.
  std::fflush(file);
  std::rewind(file);
  std::string text;
  char buffer[4096];
  size_t got;
  while ((got = std::fread(buffer, 1, sizeof buffer, file)) > 0) text.append(buffer, got);
  std::fclose(file);
  return text;
}

// A command run on directory, what it printed caught.
Result RunOn(const std::string& directory,
             const std::function<int(std::FILE*, std::FILE*)>& command) {
  // The commands take no directory argument; they work on the data directory set here.
  game::SetDataDirectory(directory);
  // Temporary files catch the command's two streams so the test can compare them as strings.
  std::FILE* out = std::tmpfile();
  std::FILE* err = std::tmpfile();
  Result run;
  run.code = command(out, err);
  run.out = Drain(out);
  run.err = Drain(err);
  return run;
}

Result Dump(const std::string& directory, std::vector<std::string> parts = {}) {
  return RunOn(directory,
               [&](std::FILE* out, std::FILE* err) { return text::DumpCommand(parts, out, err); });
}
Result Load(const std::string& directory, const std::string& file) {
  return RunOn(directory,
               [&](std::FILE* out, std::FILE* err) { return text::LoadCommand(file, out, err); });
}
Result Diff(const std::string& directory, const std::string& other) {
  return RunOn(directory,
               [&](std::FILE* out, std::FILE* err) { return text::DiffCommand(other, out, err); });
}
Result Check(const std::string& directory) {
  return RunOn(directory,
               [](std::FILE* out, std::FILE* err) { return text::CheckCommand(out, err); });
}

void MakeDemo(const std::string& directory) {
  // A failed ASSERT inside this helper returns only from the helper; the caller's SetUp goes on.
  ASSERT_TRUE(demo::MakeSettings(directory) && demo::MakeItems(directory) &&
              demo::MakeNodes(directory) && demo::MakeWorld(directory) &&
              demo::MakePlayers(directory));
}

// Every file of directory (not the backups) by name.
std::map<std::string, std::vector<uint8_t>> Files(const std::string& directory) {
  std::map<std::string, std::vector<uint8_t>> files;
  // directory_iterator does not recurse and only regular files are kept, so the backup
  // subdirectory never takes part. The std::map keeps names sorted, so two results compare equal
  // file by file.
  for (const auto& entry : fs::directory_iterator(directory))
    if (entry.is_regular_file())
      files[entry.path().filename().string()] = ReadBytes(entry.path().string());
  return files;
}

class GameText : public testing_support::ShellTest {
 protected:
  void SetUp() override {
    ShellTest::SetUp();
    // The demo game is built once in original. Loads change copy, and original stays unchanged for
    // diffs and the final byte comparison. Documents live in their own directory, so they never
    // show up in Files.
    MakeDemo(original.path());
    fs::copy(original.path(), copy.path(),
             fs::copy_options::overwrite_existing | fs::copy_options::recursive);
  }
  TempDir original, copy, documents;
};

TEST_F(GameText, DumpThenLoadOnACopyLeavesEveryFileAsItWas) {
  const Result dump = Dump(original.path());
  ASSERT_EQ(dump.code, 0) << dump.err;
  WriteWholeFile(documents / "game.toml", dump.out);
  const auto before = Files(copy.path());

  const Result load = Load(copy.path(), documents / "game.toml");
  EXPECT_EQ(load.code, 0) << load.err;
  // A load that changes no value prints nothing and writes no file, so no backup directory is
  // made.
  EXPECT_EQ(load.out, "");
  EXPECT_EQ(Files(copy.path()), before);
  EXPECT_FALSE(fs::exists(copy / "backup")) << "nothing was written, nothing backed up";
}

TEST_F(GameText, ADocumentChangesItsValuesOnlyAndAnOldDumpPutsThemBack) {
  const Result dump = Dump(original.path());
  ASSERT_EQ(dump.code, 0);
  WriteWholeFile(documents / "old.toml", dump.out);
  WriteWholeFile(
      documents / "change.toml",
      "[settings]\npollMilliseconds = 250\n"
      "[nodes.2]\nbbsName = \"BBSNAME Caf\u00e9 `%Lantern\"\n"
      "[items.5]\ngoldValue = 120\nisQuestItem = true\n"
      "[players.2]\ngoldInHand = 7\nitemCounts = [" +
          [] {
            // This builds 99 values, "3" and then one ", 0" for each k from 2 to 99, which is the
            // longest array itemCounts takes. One more value is refused in the next test.
            std::string counts = "3";
            for (int k = 2; k <= 99; ++k) counts += ", 0";
            return counts;
          }() +
          "]\n"
          "[world]\n"
          "[screens.1]\nhotSpots.2 = { warpX = 9 }\nrandomChance = 41\n");
  const auto before = Files(copy.path());
  const Result load = Load(copy.path(), documents / "change.toml");
  ASSERT_EQ(load.code, 0) << load.err;
  const std::string expected =
      "settings.pollMilliseconds: 100 -> 250\n"
      "nodes[2].bbsName: \"BBSNAME The Rusty Lantern BBS\" -> \"BBSNAME Caf\u00e9 `%Lantern\"\n"
      "items[5].goldValue: ";
  // Only the first lines are compared exactly, which also pins their order: settings, then nodes,
  // then items. The later lines are found anywhere.
  EXPECT_EQ(load.out.substr(0, expected.size()), expected) << load.out;
  EXPECT_NE(load.out.find("items[5].isQuestItem: false -> true\n"), std::string::npos);
  EXPECT_NE(load.out.find("players[2].goldInHand: "), std::string::npos);
  EXPECT_NE(load.out.find("screens[1].hotSpots[2].warpX: 0 -> 9\n"), std::string::npos);
  EXPECT_NE(load.out.find("screens[1].randomChance: 40 -> 41\n"), std::string::npos);
  // The node line holds the code page 437 byte of the accented letter.
  EXPECT_NE(ReadWholeFile(copy / "NODE2.DAT").find("BBSNAME Caf\x82 `%Lantern\r\n"),
            std::string::npos);
  // Only the files changed were written, and each was backed up first.
  const auto after = Files(copy.path());
  // The empty [world] table changes no value, so WORLD.DAT keeps its bytes. NODE1.DAT is untouched
  // because only node 2 was named.
  EXPECT_EQ(after.at("WORLD.DAT"), before.at("WORLD.DAT"));
  EXPECT_EQ(after.at("NODE1.DAT"), before.at("NODE1.DAT"));
  EXPECT_NE(after.at("ITEMS.DAT"), before.at("ITEMS.DAT"));
  ASSERT_TRUE(fs::exists(copy / "backup"));

  // The diff from the original lists the same lines, and says so in its exit code.
  const Result diff = Diff(copy.path(), original.path());
  EXPECT_EQ(diff.code, 1);
  EXPECT_EQ(diff.out, load.out);

  // The old dump puts every byte back.
  const Result back = Load(copy.path(), documents / "old.toml");
  ASSERT_EQ(back.code, 0) << back.err;
  EXPECT_EQ(Files(copy.path()), Files(original.path()));
  EXPECT_EQ(Diff(copy.path(), original.path()).code, 0);
}

TEST_F(GameText, ABadDocumentIsRefusedWholeWithThePlaceOfEveryProblem) {
  struct Case {
    std::string document;
    std::string message;  // the first line on standard error
  };
  // fortyOne is one character past actionText's 40, and hundredZeros is one value past itemCounts'
  // 99.
  const std::string fortyOne(41, 'x');
  std::string hundredZeros = "0";
  for (int k = 2; k <= 100; ++k) hundredZeros += ", 0";
  const Case cases[] = {
      {"[items.5]\ngoldValue = 3000000000\n",
       "bad.toml:2:13: items[5].goldValue: 3000000000 does not fit the field (-2147483648 to "
       "2147483647)"},
      {"[items.5]\ncost = 1\n", "bad.toml:2:1: items[5]: no field 'cost'"},
      {"[items.5]\ngoldValue = \"120\"\n",
       "bad.toml:2:13: items[5].goldValue: a whole number is wanted, not a string"},
      {"[items.5]\ngoldValue = 1.5\n",
       "bad.toml:2:13: items[5].goldValue: a whole number is wanted, not a number with a fraction"},
      {"[items.5]\nactionText = \"" + fortyOne + "\"\n",
       "bad.toml:2:14: items[5].actionText: 41 characters, the field holds 40"},
      {"[items.5]\nitemName = \"\u2603\"\n",
       "bad.toml:2:12: items[5].itemName: '\u2603' is no character of code page 437"},
      {"[items.100]\n", "bad.toml:1:8: items: no item '100' (1 to 99)"},
      {"[players.9]\n", "bad.toml:1:10: players: no account '9' (1 to 4)"},
      {"[players.1]\nisOnNow = 256\n",
       "bad.toml:2:11: players[1].isOnNow: 256 does not fit the field (0 to 255)"},
      {"[players.1]\nitemCounts = [" + hundredZeros + "]\n",
       "bad.toml:2:14: players[1].itemCounts: an array of at most 99 values is wanted"},
      {"[world]\nblockMap = [[1]]\n",
       "bad.toml:2:12: world.blockMap: an array of 20 rows of 80 values is wanted"},
      {"[world]\nreserved5835 = \"12\"\n",
       "bad.toml:2:16: world.reserved5835: a string of 792 hexadecimal digits is wanted"},
      {"[nodes.7]\nbbsName = \"x\"\n",
       "bad.toml:1:8: nodes[7]: NODE7.DAT is not in the data directory"},
      {"[nodes.1]\nbbsName = \"a\\nb\"\n",
       "bad.toml:2:11: nodes[1].bbsName: a line holds no line end or Ctrl-Z"},
      {"[screens.1]\nhotSpots.11 = { x = 1 }\n",
       "bad.toml:2:10: screens[1].hotSpots: no hot spot '11' (1 to 10)"},
      {"[scores]\n",
       "bad.toml:1:2: no part 'scores' (settings, nodes, items, players, world or "
       "screens)"},
      {"[items.5\n", "bad.toml:1:9: Error while parsing table header: expected ']', saw '\\n'"},
  };
  const auto before = Files(copy.path());
  // With the documents directory current, the relative name "bad.toml" finds the document, and
  // every message starts with the name as it was given.
  testing_support::ChangeDirectory inDocuments(documents.path());
  for (const Case& c : cases) {
    SCOPED_TRACE(c.document);
    // A good change after the fault is not made either.
    WriteWholeFile(documents / "bad.toml", c.document + "\n[settings]\ninactiveDays = 1\n");
    const Result load = Load(copy.path(), "bad.toml");
    EXPECT_EQ(load.code, 1);
    EXPECT_EQ(load.out, "");
    // Only the first line of standard error is compared.
    EXPECT_EQ(load.err.substr(0, load.err.find('\n')), c.message);
    EXPECT_EQ(Files(copy.path()), before);
  }
}

// A long document is read a table at a time; these documents are read as
// one whole document reads, whatever lines look like the start of a table.
TEST_F(GameText, ADocumentReadsTheSameWhereItsTablesCannotBeReadApart) {
  struct Case {
    std::string document;
    int code;
    std::string out, err;
  };
  const Case cases[] = {
      // A line inside a string that opens like a table is part of the text.
      {"[items.5]\nactionText = \"\"\"\n[items.6]\nx\"\"\"\n", 0,
       "items[5].actionText: \"\" -> \"[items.6]\\nx\"\n", ""},
      // Keys before the first table.
      {"settings.pollMilliseconds = 250\n[items.5]\ngoldValue = 7\n", 0,
       "settings.pollMilliseconds: 100 -> 250\nitems[5].goldValue: 2 -> 7\n", ""},
      // A table given twice, or once by its header and once by dotted keys.
      {"[items.5]\ngoldValue = 1\n[items.5]\nweight = 2\n", 1, "",
       "d.toml:3:1: Error while parsing table header: cannot redefine existing table 'items.5'\n"},
      {"[items]\n5.goldValue = 1\n[items.5]\n", 1, "",
       "d.toml:3:1: Error while parsing table header: cannot redefine existing table 'items.5'\n"},
      // A table within another's.
      {"[items.5.x]\n[items.5]\n", 1, "", "d.toml:1:10: items[5]: no field 'x'\n"},
      // A part named by several tables is named once; a later table's
      // problem has its own line.
      {"[scores.1]\n[scores.2]\n[items.5]\n\n[items.6]\ngoldValue = \"x\"\n", 1, "",
       "d.toml:1:2: no part 'scores' (settings, nodes, items, players, world or screens)\n"
       "d.toml:6:13: items[6].goldValue: a whole number is wanted, not a string\n"},
      {"[[items]]\n[[items]]\n", 1, "", "d.toml:1:1: items: a table is wanted, not an array\n"},
  };
  testing_support::ChangeDirectory inDocuments(documents.path());
  for (const Case& c : cases) {
    SCOPED_TRACE(c.document);
    // The copy is refreshed before each case, because a case that loads successfully changes it,
    // and later expected lines such as "100 -> 250" depend on the demo's own values.
    fs::copy(original.path(), copy.path(),
             fs::copy_options::overwrite_existing | fs::copy_options::recursive);
    WriteWholeFile(documents / "d.toml", c.document);
    const Result load = Load(copy.path(), "d.toml");
    EXPECT_EQ(load.code, c.code);
    EXPECT_EQ(load.out, c.out);
    EXPECT_EQ(load.err, c.err);
  }
}

// A document of thousands of tables (read in batches, beside the loader)
// changes every account it names; a table given twice, early or late, is
// found and the document is refused whole.
TEST_F(GameText, ALongDocumentLoadsEveryTableAndIsRefusedWholeForOneFault) {
  // Each account is a fresh record with only its handle set, so every goldInHand starts at 0; the
  // last is reported as "0 -> 3000".
  constexpr int kAccounts = 3000;
  std::vector<uint8_t> accounts;
  for (int n = 1; n <= kAccounts; ++n) {
    players::PlayerRecord player;
    player.setHandle("Player " + std::to_string(n));
    accounts.insert(accounts.end(), player.bytes.begin(), player.bytes.end());
  }
  testing_support::WriteBytes(copy / "TRADER.DAT", accounts);
  std::string document;
  for (int n = 1; n <= kAccounts; ++n)
    document += "[players." + std::to_string(n) + "]\ngoldInHand = " + std::to_string(n) + "\n";
  const std::string twice = "[players.2]\nbankGold = 1\n";
  const std::string redefined =
      ":1: Error while parsing table header: cannot redefine existing table 'players.2'\n";
  struct Faulty {
    std::string text, err;
  };
  for (const Faulty& c :
       {Faulty{twice + document, ":5" + redefined},
        Faulty{document + twice, ":" + std::to_string(2 * kAccounts + 1) + redefined}}) {
    WriteWholeFile(documents / "twice.toml", c.text);
    const Result refused = Load(copy.path(), documents / "twice.toml");
    EXPECT_EQ(refused.code, 1);
    // The error names the document by the path as given, followed by line and column.
    EXPECT_EQ(refused.err, documents / "twice.toml" + c.err);
    EXPECT_EQ(ReadBytes(copy / "TRADER.DAT"), accounts);
  }

  WriteWholeFile(documents / "long.toml", document);
  const Result load = Load(copy.path(), documents / "long.toml");
  ASSERT_EQ(load.code, 0) << load.err;
  // One output line per account: every one of the 3000 tables changed one value.
  EXPECT_EQ(std::count(load.out.begin(), load.out.end(), '\n'), kAccounts);
  EXPECT_NE(load.out.find("players[3000].goldInHand: 0 -> 3000\n"), std::string::npos);
  const std::vector<uint8_t> after = ReadBytes(copy / "TRADER.DAT");
  players::PlayerRecord last;
  // The last kPlayerRecordSize bytes of the file are account 3000.
  std::copy_n(after.end() - players::kPlayerRecordSize, players::kPlayerRecordSize,
              last.bytes.begin());
  EXPECT_EQ(last.goldInHand(), kAccounts);
}

// Bytes past a text's length are not shown: a hot spot holding only those
// is left out as a blank one is, so that a dump put onto a blank game
// dumps the same again.
TEST(GameTextDump, AHotSpotWithNothingToShowIsLeftOut) {
  world::MapScreen screen;
  // Hot spot 3 gets only a byte past the start of its name, which the dump does not show. Hot spot
  // 4 gets a warp map, so it is the one that must appear.
  screen.data()[world::MapScreen::HotSpotOffset(3) + world::MapScreen::kHotRefName + 2] = 'X';
  screen.setHotSpotWarpMap(4, 2);
  text::Game game;
  text::SetScreens(game, {screen});
  std::string document;
  // The document arrives through the callback in pieces; the return value is compared with an
  // empty string.
  EXPECT_EQ(text::DumpGame(game, text::kScreens, [&](std::string_view t) { document += t; }), "");
  EXPECT_EQ(document.find("hotSpots.3"), std::string::npos) << document;
  EXPECT_NE(document.find("hotSpots.4 = { warpMap = 2,"), std::string::npos) << document;
}

TEST_F(GameText, CheckFindsEachPlantedFault) {
  // The untouched demo must pass the check before any fault is planted.
  EXPECT_EQ(Check(original.path()).code, 0) << Check(original.path()).out;
  auto patch = [](const std::string& path, size_t offset, std::vector<uint8_t> bytes) {
    std::vector<uint8_t> data = ReadBytes(path);
    std::copy(bytes.begin(), bytes.end(), data.begin() + static_cast<std::ptrdiff_t>(offset));
    testing_support::WriteBytes(path, data);
  };
  struct Case {
    std::function<void(const TempDir&)> plant;
    std::string line;
  };
  const Case cases[] = {
      {[](const TempDir& d) {
         auto data = ReadBytes(d / "MAP.DAT");
         // Ten extra bytes make 12 * 11451 + 10 = 137422, no whole number of records.
         data.resize(data.size() + 10);
         testing_support::WriteBytes(d / "MAP.DAT", data);
       },
       "MAP.DAT: 137422 bytes, not a whole number of 11451-byte records"},
      {[&](const TempDir& d) {
         // Block 1600 is the last two-byte entry, at 61 + 2 * 1599. The bytes 0xe8, 0x03 read
         // little-endian as 1000, past the 12 screens.
         patch(d / "WORLD.DAT", 61 + 2 * 1599, {0xe8, 0x03});
       },
       "WORLD.DAT: block 1600 (column 80, row 20) names screen 1000, past the end of MAP.DAT (12 "
       "screens)"},
      {[&](const TempDir& d) {
         // Screen 3 starts at 11451 * 2 because screens count from 1, and hot spot 5 is 4 steps of
         // 132 bytes past 9631. Its first byte, 20, is the map the message names.
         patch(d / "MAP.DAT", 11451 * 2 + 9631 + 132 * 4, {20, 0, 5, 5, 1, 1});
       },
       "MAP.DAT: screen 3, hot spot 5 warps to map 20, which MAP.DAT does not hold (12 screens)"},
      {[&](const TempDir& d) {
         // Player 2's record starts at 1193 because records are 1193 bytes and count from 1. The
         // expected line is matched only up to "player 2".
         patch(d / "TRADER.DAT", 1193 + 134 + 2 * 99, {2, 0});
       },
       "TRADER.DAT: player 2"},
      {[&](const TempDir& d) {
         auto data = ReadBytes(d / "TRADER.DAT");
         // The first 26 bytes of player 1 are copied over player 3, at 1193 * 2, which gives both
         // the same handle.
         std::copy_n(data.begin(), 26, data.begin() + 1193 * 2);
         testing_support::WriteBytes(d / "TRADER.DAT", data);
       },
       "TRADER.DAT: players 1 and 3 have the same handle"},
      {[](const TempDir& d) {
         std::string node = ReadWholeFile(d / "NODE2.DAT");
         node.replace(node.find("node 2"), 6, "node 5");
         WriteWholeFile(d / "NODE2.DAT", node);
       },
       "NODE2.DAT: its header names node 5, not node 2"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    TempDir planted;
    fs::copy(original.path(), planted.path(),
             fs::copy_options::overwrite_existing | fs::copy_options::recursive);
    c.plant(planted);
    const Result check = Check(planted.path());
    EXPECT_EQ(check.code, 1);
    // Each planted fault must give exactly one output line that starts with the expected text, so
    // no fault is reported twice or causes a second one.
    EXPECT_EQ(check.out.compare(0, c.line.size(), c.line), 0) << check.out;
    EXPECT_EQ(std::count(check.out.begin(), check.out.end(), '\n'), 1) << check.out;
  }
}

TEST_F(GameText, APlayerLoadKeepsWhatANodeWroteMeanwhile) {
  // The document is read against the file; then a node marks the player on
  // line before the write.
  game::SetDataDirectory(copy.path());
  text::Game game;
  ASSERT_EQ(text::ReadGame(copy.path(), text::kAllParts, game), "");
  // The plan is made against the file as read here; the node's changes come after it.
  const text::LoadPlan plan = text::PlanLoad("[players.2]\nbankGold = 99\n", "doc.toml", game);
  ASSERT_TRUE(plan.problems.empty());
  ASSERT_EQ(plan.players.size(), 1u);
  std::vector<uint8_t> trader = ReadBytes(copy / "TRADER.DAT");
  // The node's bytes land in player 2's record, at 1193, after the plan was made. The test expects
  // the write to keep them, so the plan carries only bankGold and not the whole record as first
  // read.
  trader[1193 + 118] = 1;  // isOnNow
  trader[1193 + 67] = 55;  // goldInHand
  testing_support::WriteBytes(copy / "TRADER.DAT", trader);
  // The read game is cleared, so the write has only the plan to work from.
  game = text::Game{};
  std::vector<std::string> unsaved;
  text::WritePlan(plan, stderr, unsaved);
  EXPECT_TRUE(unsaved.empty());
  const std::vector<uint8_t> after = ReadBytes(copy / "TRADER.DAT");
  EXPECT_EQ(after[1193 + 118], 1);
  EXPECT_EQ(after[1193 + 67], 55);
  EXPECT_EQ(after[1193 + 71], 99);  // bankGold
}

TEST_F(GameText, ALoadWaitsForANodeHoldingTheFileAndSaysSoWhenItNeverLetsGo) {
  const std::string items = copy / "ITEMS.DAT";
  WriteWholeFile(documents / "price.toml", "[items.1]\ngoldValue = 26\n");
  {
    auto node = testing_support::HoldFile(items, common::ReadDenyNone);
    ASSERT_EQ(node->openResult(), 0);
    // ReleaseLater lets the node go after 1000 ms of the fake clock. The load must wait at least
    // that long and then write.
    testing_support::ReleaseLater release(clock, *node, 1000);
    const Result load = Load(copy.path(), documents / "price.toml");
    EXPECT_EQ(load.code, 0) << load.err;
    EXPECT_EQ(load.out, "items[1].goldValue: 25 -> 26\n");
    EXPECT_TRUE(release.acknowledged());
    EXPECT_GE(clock.SleptMs(), 1000);
  }
  // A node that keeps the file: nothing written, nothing said done.
  WriteWholeFile(documents / "price.toml",
                 "[items.1]\ngoldValue = 27\n[players.1]\nbankGold = 5\n");
  const auto before = ReadBytes(items);
  auto node = testing_support::HoldFile(items, common::ReadDenyNone);
  ASSERT_EQ(node->openResult(), 0);
  // This time the node never lets go: ITEMS.DAT keeps its bytes and the load exits 1. The players
  // change in the same document is still written and reported.
  const Result load = Load(copy.path(), documents / "price.toml");
  EXPECT_EQ(load.code, 1);
  EXPECT_EQ(
      load.err,
      "k2cfg: ITEMS.DAT was not saved; it keeps what it held: File access denied while opening\n");
  // No items line is printed, because nothing was saved for it.
  EXPECT_EQ(load.out.find("items[1]"), std::string::npos) << load.out;
  EXPECT_NE(load.out.find("players[1].bankGold: "), std::string::npos) << load.out;
  EXPECT_EQ(ReadBytes(items), before);
}

TEST(GameTextCommandLine, DumpTakesThePartsThatFollowIt) {
  TempDir dir;
  // --dump takes the words after it as parts, up to -d, whose directory goes to dataDirectory.
  const shell::CommandLine line =
      shell::ParseCommandLine({"k2cfg", "--dump", "items", "players", "-d", dir.path()});
  ASSERT_EQ(line.action, shell::CommandLine::Action::RunCommand) << line.error;
  EXPECT_EQ(line.command->longName, "dump");
  EXPECT_EQ(line.operands, (std::vector<std::string>{"items", "players"}));
  EXPECT_EQ(line.dataDirectory, dir.path());
  EXPECT_EQ(shell::ParseCommandLine({"k2cfg", "--dump", "-d", dir.path()}).operands.size(), 0u);
  const Result unknown = Dump(dir.path(), {"scores"});
  EXPECT_EQ(unknown.code, 1);
  EXPECT_EQ(unknown.err,
            "k2cfg: no part 'scores' (settings, nodes, items, players, world or screens)\n");
  // A data directory where a part is wanted is pointed to its place.
  const Result directory = Dump(dir.path(), {dir.path()});
  EXPECT_EQ(directory.code, 1);
  EXPECT_EQ(directory.err, "k2cfg: no part '" + dir.path() +
                               "' (settings, nodes, items, players, world or screens); a data "
                               "directory goes after -d or before --dump\n");
}

}  // namespace
