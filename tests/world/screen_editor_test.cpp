// The screen editor driven by scripted keys on the screen buffer of a fresh
// MAP.DAT record: what each command does to the cells and to the display.
#include "world/screen_editor.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <string>
#include <vector>

#include "console/windows.h"
#include "game/data_directory.h"
#include "game/game_settings.h"
#include "platform/terminal.h"
#include "support/shell_fixture.h"
#include "support/temp_dir.h"
#include "support/watched_keys.h"
#include "world/map_file.h"
#include "world_test_helpers.h"

namespace {

using platform::Char;
using platform::Extended;
using platform::Key;
namespace scan = platform::scan;
using world::MapScreen;
using world::TheMapScreen;

const Key kUp = Extended(scan::kUp), kDown = Extended(scan::kDown), kLeft = Extended(scan::kLeft),
          kRight = Extended(scan::kRight), kEsc = Char(27), kEnter = Char(13);

Key Alt(int digit) {
  return Extended(static_cast<uint8_t>(scan::kAlt1 + digit - 1));
}

class ScreenEditorTest : public testing_support::ShellTest {
 protected:
  void SetUp() override {
    ShellTest::SetUp();
    game::SetGameDefaults();
    world::TheBlockBuffer() = {};
    ASSERT_EQ(world::CreateScreen(1), 1);
    fresh = TheMapScreen();
  }
  MapScreen& map() { return TheMapScreen(); }
  world::MapCell cell(int x, int y) { return world::MapCell(map(), x, y); }
  // Runs the editor on keys, with q added to leave.
  void Edit(std::initializer_list<Key> script) {
    keys.Press(script).Press(Char('q'));
    world::ScreenEditor();
    EXPECT_EQ(keys.Remaining(), 0u);
  }
  // Moves the editor's cursor from (1, 1) to (x, y) with arrows.
  std::vector<Key> To(int x, int y) {
    std::vector<Key> path;
    for (int i = 1; i < x; ++i) path.push_back(kRight);
    for (int i = 1; i < y; ++i) path.push_back(kDown);
    return path;
  }
  void Press(const std::vector<Key>& script) {
    for (Key k : script) keys.Press(k);
  }
  std::string Status() { return screen().RowText(21).substr(0, 39); }

  MapScreen fresh;
};

struct CellValues {
  int foreground, background, glyph, terrain;
  bool operator==(const CellValues&) const = default;
};
void PrintTo(const CellValues& c, std::ostream* os) {
  *os << "{" << c.foreground << ", " << c.background << ", " << c.glyph << ", " << c.terrain << "}";
}

CellValues ValuesOf(const world::MapCell& c) {
  return {c.foreground(), c.background(), c.glyph(), c.terrain()};
}

TEST_F(ScreenEditorTest, EntryDrawsEveryCellTheCommandLineAndTheStatus) {
  cell(80, 20).setGlyph('Z');
  cell(80, 20).setForeground(30);
  cell(80, 20).setBackground(4);
  Edit({});
  EXPECT_EQ(screen().RowText(1), std::string(80, '\xB0'));
  EXPECT_EQ(screen().RowAttributes(1).substr(0, 4), "0303");
  EXPECT_EQ(screen().At(80, 20).ch, 'Z');
  EXPECT_EQ(screen().At(80, 20).attr, 0xCE);  // yellow on red, blinking
  EXPECT_EQ(screen().RowText(24).substr(0, 25), "  Map editor - ? for help");
  EXPECT_EQ(screen().RowAttributes(24).substr(0, 4), "0202");
  EXPECT_EQ(Status(), "X: 1 Y: 1     Type: Unpassable         ");
  EXPECT_EQ(screen().RowAttributes(21).substr(0, 2), "12");
  EXPECT_EQ(screen().RowAttributes(21).substr(6, 2), "1f");
}

// Every brush, colour and mark key on a cell of a fresh screen (foreground
// 3, background 0, glyph 176, terrain 0).
TEST_F(ScreenEditorTest, CellKeysSetTheirFieldsAndNothingElse) {
  struct Case {
    char key;
    CellValues expected;
  };
  const Case cases[] = {
      {'g', {14, 2, 32, 1}},  {'r', {8, 2, 239, 2}},  {'f', {10, 2, 6, 5}},
      {'w', {9, 1, 219, 3}},  {'`', {0, 0, 176, 0}},  {'1', {1, 0, 176, 0}},
      {'9', {9, 0, 176, 0}},  {'0', {10, 0, 176, 0}}, {'!', {11, 0, 176, 0}},
      {'@', {12, 0, 176, 0}}, {'#', {13, 0, 176, 0}}, {'$', {14, 0, 176, 0}},
      {'%', {15, 0, 176, 0}}, {'^', {16, 0, 176, 0}}, {'n', {3, 0, 176, 1}},
      {'G', {3, 0, 176, 0}},  // commands are case sensitive
      {'R', {3, 0, 176, 0}},  {'x', {3, 0, 176, 0}},
  };
  for (const Case& c : cases) {
    map() = fresh;
    Edit({Char(static_cast<uint8_t>(c.key))});
    EXPECT_EQ(ValuesOf(cell(1, 1)), c.expected) << c.key;
    MapScreen others = map();
    for (size_t i = 0; i < 6; ++i)
      others.bytes[MapScreen::CellOffset(1, 1) + i] = fresh.bytes[MapScreen::CellOffset(1, 1) + i];
    EXPECT_EQ(others, fresh) << c.key;
  }
}

TEST_F(ScreenEditorTest, HardAndUnpassableMarksChangeOnlyTheTerrain) {
  cell(1, 1).setTerrain(3);
  cell(2, 1).setTerrain(5);
  Edit({Char('h'), kRight, Char('i'), kRight, Char('n')});
  EXPECT_EQ(ValuesOf(cell(1, 1)), (CellValues{3, 0, 176, 0}));
  EXPECT_EQ(ValuesOf(cell(2, 1)), (CellValues{3, 0, 176, 0}));
  EXPECT_EQ(ValuesOf(cell(3, 1)), (CellValues{3, 0, 176, 1}));
}

TEST_F(ScreenEditorTest, BlinkTwiceGivesTheColourBack) {
  cell(1, 1).setForeground(14);
  keys.Press(Char('b'));
  testing_support::WatchedKeys watched(keys);
  platform::SetKeySource(&watched);
  Edit({Char('b')});
  ASSERT_GE(watched.seen.size(), 2u);
  EXPECT_EQ(watched.seen[1].At(1, 1).attr, 0x8E);  // after the first b: 30, yellow blinking
  EXPECT_EQ(cell(1, 1).foreground(), 14);
  cell(1, 2).setForeground(-5);  // a record written elsewhere
  Edit({kDown, Char('b'), kUp});
  EXPECT_EQ(cell(1, 2).foreground(), 11);
}

TEST_F(ScreenEditorTest, AltDigitsSetTheBackground) {
  std::vector<Key> script;
  for (int digit = 1; digit <= 7; ++digit) {
    script.push_back(Alt(digit));
    script.push_back(kRight);
  }
  script.push_back(Extended(scan::kF1));  // no change
  Press(script);
  Edit({});
  const int expected[] = {0, 2, 3, 4, 5, 6, 7, 0};
  for (int x = 1; x <= 8; ++x) EXPECT_EQ(cell(x, 1).background(), expected[x - 1]) << x;
  EXPECT_EQ(screen().At(2, 1).attr, 0x23);
}

TEST_F(ScreenEditorTest, MovesWrapAtEveryEdge) {
  keys.Press({kLeft, kUp});
  testing_support::WatchedKeys watched(keys);
  platform::SetKeySource(&watched);
  Edit({kDown, kRight});
  ASSERT_EQ(watched.seen.size(), 5u);
  const auto place = [&](size_t i) {
    return std::make_pair(watched.seen[i].cursorColumn, watched.seen[i].cursorRow);
  };
  EXPECT_EQ(place(1), std::make_pair(80, 1));
  EXPECT_EQ(place(2), std::make_pair(80, 20));
  EXPECT_EQ(watched.seen[2].RowText(21).substr(0, 14), "X: 80 Y: 20   ");
  EXPECT_EQ(place(3), std::make_pair(80, 1));
  EXPECT_EQ(place(4), std::make_pair(1, 1));
}

TEST_F(ScreenEditorTest, TheMarkerStandsAboveTheCursorWhileWaitingAndGoesAfter) {
  testing_support::WatchedKeys watched(keys);
  platform::SetKeySource(&watched);
  Edit({kDown, kDown});
  ASSERT_EQ(watched.seen.size(), 3u);
  EXPECT_EQ(watched.seen[0].At(1, 1).ch, 0xB0);  // on row 1: no marker
  EXPECT_EQ(watched.seen[1].At(1, 1).ch, 25);
  EXPECT_EQ(watched.seen[1].At(1, 1).attr, 0x2F);
  EXPECT_EQ(watched.seen[2].At(1, 1).ch, 0xB0);
  EXPECT_EQ(watched.seen[2].At(1, 2).ch, 25);
  EXPECT_EQ(watched.seen[2].At(1, 1).attr, 0x03);
  EXPECT_EQ(screen().At(1, 2).ch, 0xB0);  // gone when the editor ends
  EXPECT_EQ(watched.seen[2].cursorShape, console::CursorShape::Block);
}

TEST_F(ScreenEditorTest, TextModeTypesIntoCellsAndWrapsFromTheLastCellToTheFirst) {
  keys.Press({kLeft, kUp, kEsc});
  keys.Type("A").Press({Char(8), kEnter}).Type("B");
  testing_support::WatchedKeys watched(keys);
  platform::SetKeySource(&watched);
  Edit({Char('q'), kEsc});  // q is typed too; Esc leaves text mode
  EXPECT_EQ(cell(80, 20).glyph(), 'A');
  EXPECT_EQ(cell(80, 20).foreground(), 3);  // colours and terrain stay
  EXPECT_EQ(cell(1, 1).glyph(), 'B');
  EXPECT_EQ(cell(2, 1).glyph(), 'q');
  EXPECT_EQ(cell(3, 1).glyph(), 176);
  EXPECT_EQ(watched.seen[3].RowText(23).substr(0, 66),
            "  Text entry mode - type or hold down Alt and enter ascii value   ");
  EXPECT_EQ(watched.seen[3].RowAttributes(23).substr(4, 2), "1f");
  EXPECT_EQ(watched.seen[3].cursorShape, console::CursorShape::Block);
  EXPECT_EQ(screen().RowText(23), std::string(80, ' '));
  EXPECT_EQ(screen().RowAttributes(23)[0], '0');  // the banner's blue is gone
}

TEST_F(ScreenEditorTest, CopyAndPasteAdvancesToTheNextRowFromColumn80) {
  std::vector<Key> script = {Char('f'), Char('c')};
  script.push_back(kLeft);  // column 80 of row 1
  script.push_back(kDown);
  script.push_back(kDown);
  script.push_back(Char('s'));  // pastes at 80, 3 and moves to 1, 4
  script.push_back(Char('1'));
  Press(script);
  Edit({});
  EXPECT_EQ(ValuesOf(cell(80, 3)), (CellValues{10, 2, 6, 5}));
  EXPECT_EQ(cell(1, 4).foreground(), 1);
  EXPECT_EQ(screen().At(80, 3).ch, 6);
  EXPECT_EQ(screen().At(80, 3).attr, 0x2A);
}

TEST_F(ScreenEditorTest, StampNeedsAnUpperCaseY) {
  Edit({Char('w'), Char('c'), Char('S'), Char('y')});
  EXPECT_EQ(ValuesOf(cell(40, 10)), (CellValues{3, 0, 176, 0}));
  EXPECT_EQ(screen().At(40, 10).ch, 0xB0);
  Edit({Char('S'), Char('Y')});  // the buffer was kept from the last run
  for (int x : {1, 40, 80})
    for (int y : {1, 10, 20}) EXPECT_EQ(ValuesOf(cell(x, y)), (CellValues{9, 1, 219, 3}));
  EXPECT_EQ(screen().RowText(20), std::string(80, '\xDB'));
}

TEST_F(ScreenEditorTest, TheCopyBufferCarriesOverToTheNextScreen) {
  Edit({Char('g'), Char('c')});
  EXPECT_EQ(world::TheBlockBuffer(), (world::BlockBuffer{32, 14, 2, 1}));
  ASSERT_EQ(world::CreateScreen(2), 2);
  Edit({Char('s')});
  EXPECT_EQ(ValuesOf(cell(1, 1)), (CellValues{14, 2, 32, 1}));
}

TEST_F(ScreenEditorTest, HardCellsShowAsRedStarsUntilAKey) {
  cell(1, 1).setTerrain(1);
  cell(1, 1).setGlyph('@');
  keys.Press({Char('H'), Char('x')});
  testing_support::WatchedKeys watched(keys);
  platform::SetKeySource(&watched);
  Edit({});
  ASSERT_EQ(watched.seen.size(), 3u);
  const console::Screen& shown = watched.seen[1];
  EXPECT_EQ(shown.RowText(1), "@" + std::string(79, '*'));
  EXPECT_EQ(shown.At(1, 1).attr, 0x03);
  EXPECT_EQ(shown.At(2, 1).attr, 0x04);
  EXPECT_EQ(shown.RowText(20), std::string(80, '*'));
  EXPECT_EQ(shown.RowText(24).substr(2, 56),
            "Ok, so these are the blocks you cannot pass.  Hit a key.");
  // Then the screen is drawn again and the cursor stands on the last cell.
  const console::Screen& after = watched.seen[2];
  EXPECT_EQ(after.RowText(1), "@" + std::string(79, '\xB0'));
  EXPECT_EQ(after.cursorColumn, 80);
  EXPECT_EQ(after.cursorRow, 20);
  EXPECT_EQ(after.At(80, 19).ch, 25);
}

TEST_F(ScreenEditorTest, SpaceShowsTheHotSpotsOnTheCells) {
  map().setHotSpotX(3, 5);
  map().setHotSpotY(3, 2);
  map().setHotSpotX(4, 100);  // off the cells: nothing to mark
  map().setHotSpotY(4, 2);
  Edit({Char(' ')});
  EXPECT_EQ(screen().At(5, 2).ch, '*');
  EXPECT_EQ(screen().At(5, 2).attr & 0x8F, 0x84);  // red, blinking
  EXPECT_EQ(screen().RowText(2).find('*'), 4u);
  EXPECT_EQ(screen().RowText(1).find('*'), std::string::npos);
}

TEST_F(ScreenEditorTest, HelpAndTheFullHotSpotWindowPutTheScreenBack) {
  for (int slot = 1; slot <= 10; ++slot) {
    map().setHotSpotX(slot, static_cast<int8_t>(10 + slot));
    map().setHotSpotY(slot, 5);
  }
  keys.Press({kRight, kDown, Char('?'), Char('x'), Char('m'), Char('x')});
  testing_support::WatchedKeys watched(keys);
  platform::SetKeySource(&watched);
  Edit({});
  ASSERT_EQ(watched.seen.size(), 7u);
  const console::Screen& help = watched.seen[3];
  EXPECT_NE(help.RowText(2).find(" HELP SCREEN "), std::string::npos);
  EXPECT_EQ(help.RowText(5).find("g = Grass, r = Rocky, w = Water, f = forest"), 4u);
  EXPECT_EQ(help.RowText(15).find("b - Blink toggle, H - Show all HARD spots"), 4u);
  EXPECT_EQ(help.RowText(17).substr(2, 30), "  Commands ARE case sensitive.");  // on the frame
  EXPECT_EQ(help.cursorColumn, 4);
  EXPECT_EQ(help.cursorRow, 17);
  const console::Screen& problem = watched.seen[5];
  EXPECT_NE(problem.RowText(3).find(" A SLIGHT PROBLEM "), std::string::npos);
  EXPECT_EQ(problem.RowText(5).substr(5, 57),
            "  You have already defined 10 hotspots, this is the max. ");
  EXPECT_EQ(problem.RowText(7).substr(5, 54),
            "  You can DELETE hotspots by entering 0 for the X & Y.");
  // Before each window and after it, the cells are the same.
  EXPECT_EQ(watched.seen[2].cells, watched.seen[4].cells);
  EXPECT_EQ(watched.seen[4].cells, watched.seen[6].cells);
  EXPECT_EQ(console::OpenWindowCount(), 0);
  for (int slot = 1; slot <= 10; ++slot) EXPECT_EQ(map().hotSpotX(slot), 10 + slot);
}

TEST_F(ScreenEditorTest, MEditsTheHotSpotUnderTheCursorEvenWhenAllAreInUse) {
  for (int slot = 1; slot <= 10; ++slot) {
    map().setHotSpotX(slot, static_cast<int8_t>(slot));
    map().setHotSpotY(slot, 1);
  }
  Press(To(7, 1));
  keys.Press(Char('m')).Type("9\r\r");  // x becomes 9, y stays
  keys.Type("12\r").Type("4\r5\r").Type("TOWN.REF\rSTART\r");
  Edit({});
  world::ConstHotSpot h(map(), 7);
  EXPECT_EQ(h.x(), 9);
  EXPECT_EQ(h.y(), 1);
  EXPECT_EQ(h.warpMap(), 12);
  EXPECT_EQ(h.warpX(), 4);
  EXPECT_EQ(h.warpY(), 5);
  EXPECT_EQ(h.refFile(), "TOWN.REF");
  EXPECT_EQ(h.refName(), "START");
}

TEST_F(ScreenEditorTest, MOnAFreeCellTakesTheFirstFreeSlot) {
  map().setHotSpotX(1, 3);
  map().setHotSpotY(1, 3);
  map().setHotSpotRefFile(2, "OLD.REF");  // freed earlier: its fields stay
  Press(To(12, 7));
  keys.Press(Char('m'));
  for (int i = 0; i < 7; ++i) keys.Press(kEnter);
  Edit({});
  EXPECT_EQ(map().hotSpotX(2), 12);
  EXPECT_EQ(map().hotSpotY(2), 7);
  EXPECT_EQ(map().hotSpotRefFile(2), "OLD.REF");
  EXPECT_TRUE(map().hotSpotIsFree(3));
}

TEST_F(ScreenEditorTest, GeneralInfoFightingAnswers) {
  struct Case {
    const char* answer;
    uint8_t stored;
  };
  const Case cases[] = {{"n", 1}, {"N", 1}, {"x", 1}, {"y", 0}, {"\b", 1}};
  for (const Case& c : cases) {
    map().setNoFightingByte(0);
    keys.Press(Char('z')).Press({kEnter, kEnter, kEnter, kEnter});
    keys.Type(c.answer).Press(kEnter);
    Edit({});
    EXPECT_EQ(map().noFightingByte(), c.stored) << c.answer;
  }
}

class ProbeEditor : public ScreenEditorTest {
 protected:
  void SetUp() override {
    ScreenEditorTest::SetUp();
    game::TheGameSettings().setEditorPath(K2_EDITOR_PROBE);
  }
  std::string Directory() const { return dir.path().substr(0, dir.path().size() - 1); }
};

TEST_F(ProbeEditor, EOnAHotSpotOpensItsFileWhateverTheLetterCase) {
  testing_support::WriteWholeFile(File("TOWN.REF"), "@#START\r\n");
  map().setHotSpotX(2, 3);
  map().setHotSpotY(2, 1);
  map().setHotSpotRefFile(2, "x");  // too short to name a file: passed over
  map().setHotSpotX(5, 3);
  map().setHotSpotY(5, 1);
  map().setHotSpotRefFile(5, "town.ref");
  Press(To(3, 1));
  Edit({Char('e')});
  EXPECT_EQ(testing_support::ReadWholeFile(File("PROBE.LOG")),
            Directory() + "\n1\n" + File("TOWN.REF") + "\n");
  EXPECT_EQ(screen().RowText(24).substr(0, 25), "  Map editor - ? for help");
}

TEST_F(ProbeEditor, EWithoutAHotSpotRunsTheEditorWithNoFile) {
  Edit({Char('e')});
  EXPECT_EQ(testing_support::ReadWholeFile(File("PROBE.LOG")), Directory() + "\n0\n");
}

// An environment too large to hand to a new program is the nearest thing
// to too little memory for it: the start fails and says so.
TEST_F(ProbeEditor, EWhenTheEditorCannotBeLoadedSaysSo) {
  setenv("K2_TEST_HUGE", std::string(200000, 'x').c_str(), 1);
  keys.Press(Char('e')).Press(Char('q'));
  world::ScreenEditor();
  unsetenv("K2_TEST_HUGE");
  EXPECT_FALSE(testing_support::Exists(File("PROBE.LOG")));
  EXPECT_EQ(screen().RowText(24).substr(0, 62),
            "  Error: Cannot load editor, not enough conventional memory.  ");
}

// The settings file's editor is a DOS path on a fresh game: the editor the
// operator's environment names runs instead, the status line says which,
// and the setting stays.
TEST_F(ScreenEditorTest, EWithADosEditorPathRunsTheOperatorsEditor) {
  // The operator's editor lies deep enough that its path is too long for
  // the status line, wherever the tests were built.
  const std::string folder = File("an-editor-folder-with-a-name-longer-than-the-line");
  std::filesystem::create_directory(folder);
  std::filesystem::create_symlink(K2_EDITOR_PROBE, folder + "/k2_editor_probe");
  const std::string visual = folder + "/k2_editor_probe -x";
  testing_support::ScopedEnvironment environment{{"VISUAL", visual.c_str()}};
  game::TheGameSettings().setEditorPath("C:\\WINDOWS\\COMMAND\\EDIT.COM");
  Edit({Char('e')});
  EXPECT_EQ(testing_support::ReadWholeFile(File("PROBE.LOG")),
            dir.path().substr(0, dir.path().size() - 1) + "\n1\n-x\n");
  EXPECT_EQ(game::TheGameSettings().editorPath(), "C:\\WINDOWS\\COMMAND\\EDIT.COM");
  EXPECT_FALSE(testing_support::Exists(File("GAME.DAT")));
  // The path too long for the line: its last part.
  const std::string said = "  Editor not found: ran k2_editor_probe instead.";
  EXPECT_EQ(screen().RowText(24).substr(0, said.size()), said);
}

TEST_F(ScreenEditorTest, EWithNoEditorThatCanBeRunSaysSo) {
  testing_support::ScopedEnvironment environment{
      {"VISUAL", nullptr}, {"EDITOR", nullptr}, {"PATH", dir.path().c_str()}};
  game::TheGameSettings().setEditorPath(File("NOEDIT.EXE"));
  Edit({Char('e')});
  EXPECT_EQ(screen().RowText(24).substr(0, 53),
            "  Error: Dos editor not found, check name and path.  ");
  EXPECT_EQ(screen().At(3, 24).attr & 0x0F, 4);
  EXPECT_EQ(screen().At(10, 24).attr & 0x0F, 15);
}

// MAP.DAT holds records 1 (this screen) and 2 (a screen to import).
class ImportTest : public ScreenEditorTest {
 protected:
  void SetUp() override {
    ScreenEditorTest::SetUp();
    world::CreateScreen(2);
    other = TheMapScreen();
    ASSERT_EQ(world::CreateScreen(3), 3);
    original = TheMapScreen();
  }
  MapScreen other, original;
};

TEST_F(ImportTest, LReplacesTheWholeBufferWithTheRecord) {
  keys.Press(Char('L')).Press(kEnter).Type("2\r");
  Edit({});
  EXPECT_EQ(TheMapScreen(), other);
  EXPECT_EQ(map().screenName(), "Screen 2");
}

TEST_F(ImportTest, LWithANumberOutOfRangeOrNoFileImportsNothing) {
  for (const char* number : {"0", "99999", "65537", "-3"}) {
    keys.Press(Char('L')).Press(kEnter).Type(number).Press(kEnter);
    Edit({});
    EXPECT_EQ(TheMapScreen(), original) << number;
  }
  keys.Press(Char('L')).Press(Char(8)).Press(kEnter).Type("2\r");
  Edit({});
  EXPECT_EQ(TheMapScreen(), original);
  EXPECT_EQ(game::ImportPath(), "");
}

TEST_F(ImportTest, LTakesTheRecordFromTheFileNamedAndKeepsTheName) {
  world::AppendScreenTo(File("OTHER.DAT"));
  world::AppendScreenTo(File("OTHER.DAT"));
  map().setScreenName("Changed");
  const MapScreen changed = map();
  world::AppendScreenTo(File("OTHER.DAT"));
  map() = original;
  keys.Press(Char('L')).Type(File("OTHER.DAT")).Press(kEnter).Type("3\r");
  Edit({});
  EXPECT_EQ(TheMapScreen(), changed);
  EXPECT_EQ(game::ImportPath(), File("OTHER.DAT"));
}

// Glyphs 7, 8, 10 and 13 are carried out as a teletype does; the cells
// drawn after them shift, and nothing lands outside the screen.
TEST_F(ScreenEditorTest, ControlGlyphsMoveTheWritingPlace) {
  cell(3, 1).setGlyph(13);  // back to column 1: cells 4.. overwrite 1..
  cell(1, 2).setGlyph('A');
  cell(2, 2).setGlyph(8);  // back one: cell 3 lands on column 1
  cell(3, 2).setGlyph('C');
  cell(5, 2).setGlyph(7);  // a bell, no cell
  const uint32_t bells = screen().bells;
  Edit({});
  EXPECT_EQ(screen().At(78, 1).ch, 'C');
  EXPECT_EQ(screen().RowText(2).substr(0, 4), "\xB0\xB0\xB0\xB0");
  // Six places were taken back, so the last row ends in blanks.
  EXPECT_EQ(screen().RowText(20).substr(73), "\xB0      ");
  EXPECT_GT(screen().bells, bells);
}

TEST_F(ScreenEditorTest, AScreenOfLineFeedsStaysOnTheScreen) {
  for (int x = 1; x <= 80; ++x)
    for (int y = 1; y <= 20; ++y) cell(x, y).setGlyph(static_cast<uint8_t>(x % 2 ? 10 : 8));
  Edit({Char('H'), Char('x'), Char(' '), kDown, Char('?'), Char('x')});
  EXPECT_EQ(screen().cursorColumn, 80);
  EXPECT_EQ(screen().cursorRow, 1);
}

// Values that no key stores: shown and edited without harm, and every byte
// not edited goes back as it came.
TEST_F(ScreenEditorTest, ARecordWrittenElsewhereKeepsEveryByteItDidNotEdit) {
  MapScreen& m = map();
  for (size_t i = 0; i < m.bytes.size(); ++i) m.bytes[i] = static_cast<uint8_t>(i * 37 + 11);
  // Length bytes beyond their fields, hot spots off the screen.
  m.bytes[MapScreen::kScreenName] = 200;
  m.bytes[MapScreen::kRandomRefFile] = 99;
  m.bytes[MapScreen::HotSpotOffset(1) + MapScreen::kHotRefFile] = 250;
  m.setHotSpotX(1, 1);
  m.setHotSpotY(1, 1);
  const MapScreen before = m;
  keys.Press({Char('m'), kEnter, kEsc, kEnter, kEnter, kEsc, kEnter, kEnter});
  keys.Press({Char('z'), kEnter, kEsc, kEnter, kEnter, kEsc});
  keys.Press({Char(' '), kRight, kDown, Char('?'), Char('x')});
  Edit({Char('H'), Char('x'), kUp});
  EXPECT_EQ(m, before);
  // The status line names no terrain above 5.
  cell(1, 1).setTerrain(200);
  Edit({});
  EXPECT_EQ(Status(), "X: 1 Y: 1     Type: 200                ");
  cell(1, 1).setTerrain(4);
  Edit({});
  EXPECT_EQ(Status(), "X: 1 Y: 1     Type: Ocean              ");
}

TEST_F(ScreenEditorTest, ThePaintedRecordIsWrittenWithItsCells) {
  std::vector<Key> script = {Char('g'), kRight, Char('r'), kRight, Char('w'), Alt(4)};
  Press(script);
  Edit({kDown, kDown, Char('$'), Char('b')});
  world::SaveScreen(1);
  const std::vector<uint8_t> file = testing_support::ReadBytes(File("MAP.DAT"));
  ASSERT_EQ(file.size(), 11451u);
  const auto at = [&](int x, int y) {
    const size_t o = MapScreen::CellOffset(x, y);
    return std::vector<uint8_t>(file.begin() + o, file.begin() + o + 6);
  };
  EXPECT_EQ(at(1, 1), (std::vector<uint8_t>{14, 2, 32, 0, 0, 1}));
  EXPECT_EQ(at(2, 1), (std::vector<uint8_t>{8, 2, 239, 0, 0, 2}));
  EXPECT_EQ(at(3, 1), (std::vector<uint8_t>{9, 4, 219, 0, 0, 3}));
  EXPECT_EQ(at(3, 3), (std::vector<uint8_t>{30, 0, 176, 0, 0, 0}));
  EXPECT_EQ(at(4, 1), (std::vector<uint8_t>{3, 0, 176, 0, 0, 0}));
}

}  // namespace

namespace {

// A path longer than L's 40-character field is offered cut, but Enter on it
// keeps the whole path, not the file its first 40 characters would name.
TEST_F(ImportTest, EnterOnALongPathKeepsItWhole) {
  const std::string folder = File(std::string(45, 'd'));
  std::filesystem::create_directory(folder);
  const std::string path = folder + "/OTHER.DAT";
  map().setScreenName("Far away");
  const MapScreen far = map();
  world::AppendScreenTo(path);
  map() = original;
  game::SetImportPath(path);
  keys.Press(Char('L')).Press(kEnter).Type("1\r");
  Edit({});
  EXPECT_EQ(TheMapScreen(), far);
  EXPECT_EQ(game::ImportPath(), path);
}

}  // namespace

// ---- Undo and redo --------------------------------------------------------

// Keeps the screen record's bytes as they stood each time a key was asked for.
class RecordingKeys : public platform::KeySource {
 public:
  explicit RecordingKeys(platform::ScriptedKeys& keys) : keys_(keys) {}
  platform::Key WaitKey() override {
    const auto& b = TheMapScreen().bytes;
    seen.emplace_back(b.begin(), b.end());
    return keys_.WaitKey();
  }
  bool KeyWaiting() override { return keys_.KeyWaiting(); }
  std::vector<std::vector<uint8_t>> seen;

 private:
  platform::ScriptedKeys& keys_;
};

const Key kAltZ = Extended(scan::kAltZ), kAltY = Extended(scan::kAltY), kCtrlZ = Char(26),
          kCtrlY = Char(25);

TEST_F(ScreenEditorTest, EveryUndoneStepRestoresTheExactBytesAndRedoBringsThemBack) {
  // Another file of MAP.DAT's format for L.
  const std::string other = File("OTHER.DAT");
  testing_support::WriteBytes(other, world_testing::Pattern(world::kMapScreenSize, 5));
  // Each step is one change: a key with what it asks for.
  const std::vector<std::vector<Key>> steps = {
      {Char('g')},
      {kRight, Char('$')},
      {Alt(3)},
      {Char('b')},
      {Char('c'), kDown, Char('s')},
      {kEsc, Char('H')},  // text mode: each typed key one step
      {Char('i')},
      {kEsc, Char('S'), Char('Y')},  // stamp: one step
      {Char('z'), Char('X'), kEnter, kEnter, kEnter, kEnter, Char('N'), kEnter},
      {kDown, Char('m'), kEnter, kEnter, Char('7'), kEnter, kEnter, kEnter, kEnter, kEnter},
      {Char('L')},  // load a record of another file: one step
  };
  std::vector<size_t> starts;
  for (const auto& step : steps) {
    starts.push_back(keys.Remaining());
    Press(step);
    if (step[0] == Char('L')) {
      keys.Type(other).Press(kEnter).Type("1").Press(kEnter);
    }
  }
  const size_t changes = steps.size();
  const size_t afterSteps = keys.Remaining();
  // Undo everything (Ctrl+Z and Alt+Z), one more than there is, then redo.
  for (size_t i = 0; i <= changes; ++i) keys.Press(i % 2 ? kCtrlZ : kAltZ);
  for (size_t i = 0; i <= changes; ++i) keys.Press(i % 2 ? kCtrlY : kAltY);
  keys.Press(Char('q'));

  RecordingKeys recording(keys);
  platform::SetKeySource(&recording);
  world::ScreenEditor();
  platform::SetKeySource(&keys);
  ASSERT_EQ(keys.Remaining(), 0u);

  // The state before each step, and after the last one.
  std::vector<std::vector<uint8_t>> states;
  for (size_t start : starts) states.push_back(recording.seen[start]);
  states.push_back(recording.seen[afterSteps]);
  for (size_t i = 0; i + 1 < states.size(); ++i)
    ASSERT_NE(states[i], states[i + 1]) << "step " << i << " changed nothing";

  const size_t undoAt = afterSteps;
  for (size_t k = 1; k <= changes + 1; ++k)
    EXPECT_EQ(recording.seen[undoAt + k], states[changes - std::min(k, changes)])
        << "after undo " << k;
  const size_t redoAt = undoAt + changes + 1;
  for (size_t k = 1; k <= changes + 1; ++k)
    EXPECT_EQ(recording.seen[redoAt + k], states[std::min(k, changes)]) << "after redo " << k;
  EXPECT_EQ(world_testing::BufferBytes(), states.back());
}

TEST_F(ScreenEditorTest, UndoKeysInTextModeAndANewChangeDropsTheRedoSteps) {
  // In text mode Ctrl+Z is typed as a glyph; Alt+Z undoes it.
  Edit({kEsc, kCtrlZ, kAltZ, kEsc});
  EXPECT_EQ(ValuesOf(cell(1, 1)), ValuesOf(world::MapCell(fresh, 1, 1)));

  // Paint, undo, paint something else: nothing is left to redo.
  Edit({Char('g'), kCtrlZ, Char('w'), kCtrlY, kAltY});
  EXPECT_EQ(cell(1, 1).glyph(), 219);
  EXPECT_EQ(cell(1, 1).terrain(), world::Water);

  // Text mode typing: Ctrl+Z there stores 26.
  Edit({kEsc, kCtrlZ, kEsc});
  EXPECT_EQ(cell(1, 1).glyph(), 26);
}

TEST(EditHistory, KeepsOverAThousandWholeScreenStepsWithinItsBudget) {
  world::EditHistory history;
  MapScreen a, b;
  auto pattern = world_testing::Pattern(world::kMapScreenSize, 3);
  std::copy(pattern.begin(), pattern.end(), b.bytes.begin());
  // Every step changes every byte: the worst case.
  for (int i = 0; i < 1500; ++i) history.Record(i % 2 ? b : a, i % 2 ? a : b);
  EXPECT_LE(history.Bytes(), world::EditHistory::kMaxBytes);
  EXPECT_GE(history.UndoCount(), 1000u);
  // A one-cell paint costs a few dozen bytes.
  world::EditHistory small;
  MapScreen painted = a;
  painted.setCellGlyph(5, 5, 1);
  painted.setCellTerrain(5, 5, 1);
  small.Record(a, painted);
  EXPECT_LE(small.Bytes(), 64u);
  EXPECT_TRUE(small.Undo(painted));
  EXPECT_EQ(painted.bytes, a.bytes);
  EXPECT_FALSE(small.Undo(painted));
}

// ---- The mouse -------------------------------------------------------------

Key Mouse(platform::MouseEvent::Action action, int x, int y,
          uint8_t button = platform::MouseEvent::Left) {
  return platform::Mouse({button, action, static_cast<uint16_t>(x), static_cast<uint16_t>(y)});
}

TEST_F(ScreenEditorTest, ADragPaintsWithTheLastCellKeyOnlyInCommandMode) {
  using A = platform::MouseEvent;
  EXPECT_FALSE(platform::MouseReportingOn());
  testing_support::WatchedKeys watched(keys);
  platform::SetKeySource(&watched);
  // Alt-4 on (1, 1), then a drag from (5, 5) over (6, 5) to (7, 6).
  Edit({Alt(4), Mouse(A::Press, 5, 5), Mouse(A::Drag, 5, 5), Mouse(A::Drag, 6, 5),
        Mouse(A::Drag, 7, 6), Mouse(A::Release, 7, 6),
        // A right-button drag, the wheel and a drag below the cells: nothing.
        Mouse(A::Press, 30, 3, A::Right), Mouse(A::Drag, 31, 3, A::Right),
        Mouse(A::Press, 30, 3, A::WheelDown), Mouse(A::Press, 40, 22), Mouse(A::Drag, 41, 22),
        // In text mode a click moves the cursor and a drag paints nothing.
        kEsc, Mouse(A::Press, 20, 10), Mouse(A::Drag, 21, 10), Mouse(A::Release, 21, 10), kEsc,
        // The whole drag is one step.
        Char(26)});
  platform::SetKeySource(&keys);
  EXPECT_FALSE(platform::MouseReportingOn());
  EXPECT_EQ(cell(1, 1).background(), 4);
  for (auto [x, y] : {std::pair{5, 5}, {6, 5}, {7, 6}, {30, 3}, {31, 3}, {20, 10}, {21, 10}})
    EXPECT_EQ(ValuesOf(cell(x, y)), ValuesOf(world::MapCell(fresh, x, y))) << x << "," << y;
  // Before the undo the drag had painted its three cells.
  const console::Screen& beforeUndo = watched.seen[watched.seen.size() - 2];
  for (auto [x, y] : {std::pair{5, 5}, {6, 5}, {7, 6}})
    EXPECT_EQ(beforeUndo.At(x, y).attr >> 4, 4) << x << "," << y;
  EXPECT_EQ(beforeUndo.At(30, 3).attr >> 4, 0);
  // The text-mode click put the cursor on (20, 10); the drag moved nothing.
  EXPECT_TRUE(screen().RowText(21).find("X: 20 Y: 10") == 0) << screen().RowText(21);
}

// A quick drag: the terminal reports (2, 2) and then (12, 6); the cells
// between are painted too, one in each column, each touching the last.
TEST_F(ScreenEditorTest, AQuickDragPaintsALineOfCells) {
  using A = platform::MouseEvent;
  Edit({Char('w'), Mouse(A::Press, 2, 2), Mouse(A::Drag, 12, 6), Mouse(A::Release, 12, 6),
        Mouse(A::Press, 30, 15), Mouse(A::Drag, 30, 11), Mouse(A::Drag, 29, 11)});
  auto water = [&](int x, int y) { return cell(x, y).glyph() == 219; };
  int lastRow = 2;
  for (int x = 2; x <= 12; ++x) {
    std::vector<int> rows;
    for (int y = 1; y <= 20; ++y)
      if (water(x, y)) rows.push_back(y);
    ASSERT_EQ(rows.size(), 1u) << "column " << x;
    EXPECT_LE(std::abs(rows[0] - lastRow), 1) << "column " << x;
    lastRow = rows[0];
  }
  EXPECT_TRUE(water(2, 2));
  EXPECT_TRUE(water(12, 6));
  EXPECT_FALSE(water(13, 6));
  // Straight up, then one to the left.
  for (int y = 11; y <= 15; ++y) EXPECT_TRUE(water(30, y)) << y;
  EXPECT_TRUE(water(29, 11));
  EXPECT_FALSE(water(30, 10));
}
