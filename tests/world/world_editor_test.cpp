#include "world/world_editor.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdio>
#include <functional>
#include <map>
#include <optional>

#include "common/file_helpers.h"
#include "common/files.h"
#include "support/shell_fixture.h"
#include "support/watched_keys.h"
#include "world/map_file.h"
#include "world/world_file.h"
#include "world/world_test_helpers.h"

namespace {

using platform::Char;
using platform::Extended;
using testing_support::ReadBytes;
using testing_support::WriteBytes;
using world_testing::MapFile;
using world_testing::RecordOf;
using world_testing::StopOf;
namespace scan = platform::scan;

constexpr platform::Key kEnter = Char(13);
constexpr platform::Key kEsc = Char(27);

// Keys from a script; before the key of a given number (from 1) is handed
// over, the action registered for it runs, as a node of the game would act
// while the operator thinks.
class KeysWithActions : public platform::KeySource {
 public:
  explicit KeysWithActions(platform::ScriptedKeys& keys) : keys_(keys) {}
  platform::Key WaitKey() override {
    ++taken_;
    if (auto it = actions.find(taken_); it != actions.end()) it->second();
    seen.push_back(console::TheScreen());
    return keys_.WaitKey();
  }
  bool KeyWaiting() override { return keys_.KeyWaiting(); }
  std::map<int, std::function<void()>> actions;
  std::vector<console::Screen> seen;

 private:
  platform::ScriptedKeys& keys_;
  int taken_ = 0;
};

class WorldEditorTest : public testing_support::ShellTest {
 protected:
  void SetUp() override {
    ShellTest::SetUp();
    cwd.emplace(dir.path());  // ERROR.LOG is written where the program runs
    world::InitMapState();
    platform::SetKeySource(&watched);
  }
  // A world file with the given blocks (block, record, visibility).
  void WriteWorld(std::initializer_list<std::tuple<int, int16_t, uint8_t>> blocks) {
    world::WorldRecord w;
    w.setWorldName("Test world");
    for (auto [b, record, visible] : blocks) {
      w.setBlockMap(b, record);
      w.setBlockVisibility(b, visible);
    }
    WriteBytes(File("WORLD.DAT"), {w.bytes.begin(), w.bytes.end()});
  }
  world::WorldRecord WorldOnDisk() {
    world::WorldRecord w;
    auto bytes = ReadBytes(File("WORLD.DAT"));
    EXPECT_EQ(bytes.size(), w.bytes.size());
    std::copy_n(bytes.begin(), std::min(bytes.size(), w.bytes.size()), w.bytes.begin());
    return w;
  }
  // Background colour of the map cell of block b on the screen s.
  static int MapBackground(const console::Screen& s, int b) {
    return (s.At(world::BlockColumn(b), world::BlockRow(b)).attr >> 4) & 7;
  }
  std::string Row(int row) { return screen().RowText(row); }
  // Runs the editor to its end (the script must end with Q).
  void Run() {
    world::WorldEditor();
    EXPECT_EQ(keys.Remaining(), 0u);
  }

  void TearDown() override {
    cwd.reset();
    ShellTest::TearDown();
  }

  KeysWithActions watched{keys};
  std::optional<testing_support::ChangeDirectory> cwd;
};

TEST_F(WorldEditorTest, AFreshWorldEnterCreatesThenOpensTheScreen) {
  keys.Press({kEnter, kEnter, Char('q'), Char('q')});  // the second q leaves the world editor
  Run();
  const auto& first = watched.seen.at(0);
  for (int b = 1; b <= 1600; ++b) ASSERT_EQ(MapBackground(first, b), 1) << b;
  EXPECT_EQ(first.RowText(21).substr(0, 40), "Block: 1 Map: 0 (E)xtract               ");
  EXPECT_EQ(first.RowText(24).substr(0, 79),
            "  Enter to edit/create map. (F)orce assign. (T)og visibility. (S)how Name Quit.");
  EXPECT_EQ(first.cursorColumn, 1);
  EXPECT_EQ(first.cursorRow, 1);
  EXPECT_EQ(first.cursorShape, console::CursorShape::Block);

  // The first Enter created record 1, named after the block; the block shows
  // a hidden screen.
  const auto& second = watched.seen.at(1);
  EXPECT_EQ(MapBackground(second, 1), 2);
  EXPECT_EQ(MapBackground(second, 2), 1);
  EXPECT_EQ(second.RowText(21).substr(0, 16), "Block: 1 Map: 1 ");
  EXPECT_EQ(WorldOnDisk().blockMap(1), 1);
  EXPECT_EQ(world::MapRecordCount(), 1);
  // The second Enter opened it in the screen editor, and q wrote it back unchanged.
  const auto map = ReadBytes(File("MAP.DAT"));
  ASSERT_EQ(map.size(), world::kMapScreenSize);
  EXPECT_EQ(world::TheMapScreen().screenName(), "Screen 1");
  EXPECT_EQ(Row(21).substr(0, 36), "X:1 Y:1  Block: 1 Map: 1  (E)xtract ");
}

TEST_F(WorldEditorTest, TheCursorWrapsAtEveryEdge) {
  keys.Press(
      {Extended(scan::kLeft), Extended(scan::kUp), Extended(scan::kRight), Extended(scan::kDown)});
  for (int i = 0; i < 4; ++i) keys.Press(Extended(scan::kDown));  // to row 5
  keys.Press({Extended(scan::kLeft), Extended(scan::kF1), Char('q')});
  Run();
  struct Case {
    size_t wait;
    int column, row;
    const char* status;
  } cases[] = {
      {1, 80, 1, "X:80 Y:1  Block: 80 Map: 0  (E)xtract        "},
      {2, 80, 20, "X:80 Y:20  Block: 1,600 Map: 0  (E)xtract        "},
      {3, 1, 20, "X:1 Y:20  Block: 1,521 Map: 0  (E)xtract        "},
      {4, 1, 1, "X:1 Y:1  Block: 1 Map: 0  (E)xtract        "},
      {9, 80, 5, "X:80 Y:5  Block: 400 Map: 0  (E)xtract        "},
      {10, 80, 5, "X:80 Y:5  Block: 400 Map: 0  (E)xtract        "},  // F1 only redraws the status
  };
  for (const Case& c : cases) {
    const auto& s = watched.seen.at(c.wait);
    EXPECT_EQ(s.cursorColumn, c.column) << c.wait;
    EXPECT_EQ(s.cursorRow, c.row) << c.wait;
    EXPECT_EQ(s.RowText(21).rfind(c.status, 0), 0u) << c.wait << " [" << s.RowText(21) << "]";
  }
}

TEST_F(WorldEditorTest, VisibilityTogglesOnDiskAndShows) {
  WriteWorld({{1, 4, 0}, {2, 0, 0}, {3, 9, 7}});
  WriteBytes(File("MAP.DAT"), MapFile(9));
  keys.Press({Char('T'), Char('t'), Extended(scan::kRight), Char('t'), Extended(scan::kRight),
              Char('t'), Char('Q')});
  Run();
  EXPECT_EQ(MapBackground(watched.seen.at(1), 1), 3);  // visible
  EXPECT_EQ(MapBackground(watched.seen.at(2), 1), 2);  // hidden again
  EXPECT_EQ(MapBackground(watched.seen.at(4), 2), 1);  // empty blocks show empty whatever the flag
  const auto w = WorldOnDisk();
  EXPECT_EQ(w.blockVisibility(1), 0);
  EXPECT_EQ(w.blockVisibility(2), 1);
  EXPECT_EQ(w.blockVisibility(3), 0);  // 7 toggles to 0
  EXPECT_EQ(w.worldName(), "Test world");
}

TEST_F(WorldEditorTest, ForceStoresAnySixteenBitNumberAndRefusesTheRest) {
  WriteWorld({{1, 2, 1}});
  const auto map = MapFile(2);
  WriteBytes(File("MAP.DAT"), map);
  struct Case {
    const char* typed;
    int16_t stored;
  } cases[] = {
      {"0", 0},     {"-5", -5},       {"32767", 32767}, {"x", 2},  {"40000", 2},
      {"99999", 2}, {"-9999", -9999}, {"5OO", 2},       {"1O", 2},
  };
  for (const Case& c : cases) {
    WriteWorld({{1, 2, 1}});
    keys.Press(Char('f')).Type(c.typed).Press({kEnter, Char('q')});
    watched.seen.clear();
    Run();
    EXPECT_EQ(WorldOnDisk().blockMap(1), c.stored) << c.typed;
    EXPECT_EQ(watched.seen.at(1).RowText(21).substr(26, 46),
              "Force block to reference physical map record 2")
        << c.typed;
  }
  EXPECT_EQ(ReadBytes(File("MAP.DAT")), map);  // the record stays

  // -32768 shows as -3276 in the five-character field: Enter keeps the
  // block as it is; -3276 typed on purpose is stored.
  WriteWorld({{1, -32768, 1}});
  const auto world = ReadBytes(File("WORLD.DAT"));
  keys.Press({Char('f'), kEnter, Char('q')});
  Run();
  EXPECT_EQ(ReadBytes(File("WORLD.DAT")), world);
  keys.Press(Char('f')).Type("-3276").Press({kEnter, Char('q')});
  Run();
  EXPECT_EQ(WorldOnDisk().blockMap(1), -3276);
}

TEST_F(WorldEditorTest, ExtractAppendsTheBlocksScreenToAnotherFile) {
  WriteWorld({{1, 2, 1}});
  const auto map = MapFile(3);
  WriteBytes(File("MAP.DAT"), map);
  const std::string exportFile = File("OUT.DAT");
  WriteBytes(File("TWO.DAT"), MapFile(2));
  // To a new file, to an existing one, then an emptied name, then Esc,
  // which keeps the shown name and appends again.
  keys.Press(Char('e'));
  for (size_t i = 0; i < 64; ++i) keys.Press(Char(8));
  keys.Type(exportFile).Press({kEnter, Char(' ')});
  keys.Press(Char('E')).Type(File("TWO.DAT")).Press({kEnter, Char(' ')});
  keys.Press(Char('E'));
  for (size_t i = 0; i < 64; ++i) keys.Press(Char(8));
  keys.Press({kEnter, Char('E')}).Type(exportFile).Press({kEnter, Char('E'), kEsc, Char(' ')});
  keys.Press(Char('Q'));
  Run();
  EXPECT_EQ(watched.seen.at(1).RowText(24).substr(0, 15), "  Save/append t");
  const size_t afterFirst = 1 + 1 + 64 + exportFile.size() + 1;
  EXPECT_NE(watched.seen.at(afterFirst).RowText(24).find("  MAP ADDED AS RECORD 1. (press a key)"),
            std::string::npos)
      << watched.seen.at(afterFirst).RowText(24);
  const auto out = ReadBytes(exportFile);
  ASSERT_EQ(out.size(), 2 * world::kMapScreenSize);
  EXPECT_EQ(RecordOf(out, 1), RecordOf(map, 2));
  EXPECT_EQ(RecordOf(out, 2), RecordOf(map, 2));
  const auto two = ReadBytes(File("TWO.DAT"));
  ASSERT_EQ(two.size(), 3 * world::kMapScreenSize);
  EXPECT_EQ(RecordOf(two, 3), RecordOf(map, 2));
  EXPECT_EQ(ReadBytes(File("MAP.DAT")), map);
  EXPECT_EQ(game::ExportPath(), exportFile);
  EXPECT_EQ(world::MapRecordCount(), 1601);
}

// The export file's default lies in the data directory; a path longer than
// the field is kept whole when the operator takes it as shown.
TEST_F(WorldEditorTest, ALongExportPathIsNotCutToTheField) {
  const std::string data = dir.path() + "a-data-directory-with-a-long-name/";
  ASSERT_EQ(mkdir(data.c_str(), 0700), 0);
  game::SetDataDirectory(data);
  ASSERT_GT(game::ExportPath().size(), 40u);
  WriteWorld({{1, 1, 1}});
  std::rename(File("WORLD.DAT").c_str(), (data + "WORLD.DAT").c_str());
  WriteBytes(data + "MAP.DAT", MapFile(1));
  keys.Press({Char('E'), kEnter, Char(' '), Char('Q')});
  Run();
  EXPECT_EQ(ReadBytes(data + "CRAP.DAT"), MapFile(1));
  EXPECT_EQ(game::ExportPath(), data + "CRAP.DAT");
  EXPECT_EQ(watched.seen.at(1).RowText(24).substr(37, 40), game::ExportPath().substr(0, 40));

  // A path whose 40th character is a blank: the field shows it ending in a
  // blank, and Enter must not name the file of the first 39 characters.
  std::string folder = dir.path() + "/";
  ASSERT_LT(folder.size(), 38u);
  folder += std::string(39 - folder.size(), 'd');
  const std::string stray = folder;
  folder += " d";
  ASSERT_EQ(mkdir(folder.c_str(), 0700), 0);
  game::SetExportPath(folder + "/OUT.DAT");
  keys.Press({Char('E'), kEnter, Char(' '), Char('Q')});
  Run();
  EXPECT_EQ(ReadBytes(folder + "/OUT.DAT"), MapFile(1));
  EXPECT_FALSE(testing_support::Exists(stray));
}

TEST_F(WorldEditorTest, ShowNameNamesTheScreenUnderTheCursor) {
  WriteWorld({{2, 1, 1}, {3, -4, 1}, {5, 7, 1}});  // record 7 is past the end
  auto map = MapFile(1);
  map[0] = 9;
  std::copy_n("Ferryside", 9, map.begin() + 1);
  WriteBytes(File("MAP.DAT"), map);
  keys.Press({Char('s'), Extended(scan::kRight), Extended(scan::kRight), Extended(scan::kRight),
              Extended(scan::kRight), Char('S'), Char('q')});
  Run();
  EXPECT_EQ(watched.seen.at(1).RowText(23), std::string(80, ' '));  // nothing until a move
  EXPECT_EQ(watched.seen.at(2).RowText(23).substr(0, 54),
            "  Map name : Ferryside                                ");
  const std::string unused = "  Map name : Unused                      ";
  EXPECT_EQ(watched.seen.at(3).RowText(23).substr(0, unused.size()), unused);  // negative
  EXPECT_EQ(watched.seen.at(4).RowText(23).substr(0, unused.size()), unused);  // 0
  EXPECT_EQ(watched.seen.at(5).RowText(23).substr(0, 34), "  Map name : Missing from MAP.DAT ");
  EXPECT_EQ(Row(23), std::string(80, ' '));  // S wiped it
}

// A node of the game stores another block while the operator works: the
// next change reads the file again and keeps it.
TEST_F(WorldEditorTest, ANodesChangeBetweenTwoEditsSurvives) {
  WriteWorld({{1, 1, 0}});
  WriteBytes(File("MAP.DAT"), MapFile(1));
  keys.Press({Char('T'), Char('T'), Char('q')});
  watched.actions[2] = [&] {
    common::RecordFile nodeFile;
    testing_support::HolderProcess node([&] {
      common::SetOpenMode(common::WriteDenyNone);
      if (int code = nodeFile.OpenExisting(File("WORLD.DAT"), 1)) return code;
      const uint8_t bytes[] = {0x34, 0x12};  // block 700 -> record 0x1234
      if (int code = nodeFile.Seek(61 + 2 * 699)) return code;
      if (int code = nodeFile.Write(&bytes[0])) return code;
      if (int code = nodeFile.Write(&bytes[1])) return code;
      nodeFile.Seek(4235 + 1599);
      const uint8_t visible = 1;
      return nodeFile.Write(&visible);
    });
    ASSERT_EQ(node.openResult(), 0);
  };
  Run();
  const auto w = WorldOnDisk();
  EXPECT_EQ(w.blockMap(700), 0x1234);
  EXPECT_EQ(w.blockVisibility(1600), 1);
  EXPECT_EQ(w.blockVisibility(1), 0);
  EXPECT_EQ(MapBackground(watched.seen.at(2), 700), 2);
}

// A node holds MAP.DAT for 3 seconds while Enter creates a screen: the
// editor waits, then appends.
TEST_F(WorldEditorTest, EnterWaitsForAHeldMapDatThenAppends) {
  WriteWorld({{5, 1, 1}});
  const auto map = MapFile(1);
  WriteBytes(File("MAP.DAT"), map);
  auto node = testing_support::HoldFile(File("MAP.DAT"), common::WriteExclusive);
  ASSERT_EQ(node->openResult(), 0);
  testing_support::ReleaseLater release(clock, *node, 3000);
  keys.Press({Extended(scan::kRight), kEnter, Char('q')});
  Run();
  EXPECT_TRUE(release.acknowledged());
  EXPECT_GE(clock.SleptMs(), 3000);
  const auto after = ReadBytes(File("MAP.DAT"));
  ASSERT_EQ(after.size(), 2 * world::kMapScreenSize);
  EXPECT_EQ(RecordOf(after, 1), map);
  EXPECT_EQ(WorldOnDisk().blockMap(2), 2);
  EXPECT_EQ(WorldOnDisk().blockMap(5), 1);
}

// Until this run's first new screen, Enter opens any block numbered up to
// 1601; afterwards a number past the real count gets a new screen.
TEST_F(WorldEditorTest, EnterPastTheRecordCountCreatesAFreshScreen) {
  WriteWorld({{1, 0, 0}, {2, 7, 1}});
  WriteBytes(File("MAP.DAT"), MapFile(3));
  keys.Press({kEnter, Extended(scan::kRight), kEnter, Char('q')});
  Run();
  EXPECT_EQ(WorldOnDisk().blockMap(1), 4);
  EXPECT_EQ(WorldOnDisk().blockMap(2), 5);
  EXPECT_EQ(world::TheMapScreen().screenName(), "Screen 2");
  EXPECT_EQ(ReadBytes(File("MAP.DAT")).size(), 5 * world::kMapScreenSize);

  // A fresh run: record 7 of a 5-record file is opened and cannot be read.
  world::InitMapState();
  keys.Press({Extended(scan::kRight), kEnter});
  WriteWorld({{2, 7, 1}});
  auto stop = StopOf([] { world::WorldEditor(); });
  ASSERT_TRUE(stop);
  EXPECT_EQ(stop->exitCode, 1);
  EXPECT_EQ(ReadBytes(File("MAP.DAT")).size(), 5 * world::kMapScreenSize);
}

}  // namespace
