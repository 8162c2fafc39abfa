// The screen editor. Cell (x, y) of the screen buffer shows at column x,
// row y of the display. A key repaints only the cell under the cursor, the
// marker arrow in the cell above it and the status line; the whole display
// is drawn again only on entry and after H, L and S.
//
// Cells are drawn as a teletype writes them, so a glyph of 7, 8, 10 or 13
// rings, backs up, feeds a line or returns instead of showing a character;
// screens that the game shows rely on that. The console's screen keeps every
// such move inside its 80 x 25 cells.
#include "world/screen_editor.h"

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "common/format.h"
#include "console/console.h"
#include "console/fields.h"
#include "console/keys.h"
#include "console/print.h"
#include "console/windows.h"
#include "game/data_directory.h"
#include "game/game_settings.h"
#include "platform/exec.h"
#include "platform/keyboard.h"
#include "world/hot_spot_editor.h"
#include "world/map_file.h"

namespace world {
namespace {

using common::FitToWidth;
using common::GroupedDecimalText;

constexpr uint8_t kEsc = 27;
constexpr uint8_t kBackspace = 8;
constexpr uint8_t kEnter = 13;
constexpr uint8_t kDownArrow = 25;

BlockBuffer blockBuffer;

// What a key does to the cell under the cursor, for the keys that change
// one cell and nothing else.
struct CellKey {
  uint8_t key;
  std::optional<int8_t> foreground;
  std::optional<int8_t> background;
  std::optional<uint8_t> glyph;
  std::optional<uint8_t> terrain;
};

// The colour keys, the brushes and the hard / not-hard marks.
const CellKey kCellKeys[] = {
    {'`', 0, {}, {}, {}},     {'1', 1, {}, {}, {}},          {'2', 2, {}, {}, {}},
    {'3', 3, {}, {}, {}},     {'4', 4, {}, {}, {}},          {'5', 5, {}, {}, {}},
    {'6', 6, {}, {}, {}},     {'7', 7, {}, {}, {}},          {'8', 8, {}, {}, {}},
    {'9', 9, {}, {}, {}},     {'0', 10, {}, {}, {}},         {'!', 11, {}, {}, {}},
    {'@', 12, {}, {}, {}},    {'#', 13, {}, {}, {}},         {'$', 14, {}, {}, {}},
    {'%', 15, {}, {}, {}},    {'^', 16, {}, {}, {}},  // black, blinking
    {'g', 14, 2, 32, Grass},  {'r', 8, 2, 239, Rocky},       {'f', 10, 2, 6, Forest},
    {'w', 9, 1, 219, Water},  {'i', {}, {}, {}, Unpassable}, {'h', {}, {}, {}, Unpassable},
    {'n', {}, {}, {}, Grass},
};

// Alt-1..Alt-7 set these backgrounds; there is no key for blue.
constexpr uint8_t kAltBackgrounds[] = {0, 2, 3, 4, 5, 6, 7};

const char* const kHelpLines[] = {
    "  `%g = Grass, r = Rocky, w = Water, f = forest           ",
    "  `%<Escape> = text entry mode toggle, z = Edit general screen info",
    "  `%m = Create/edit a Hot Spot (run ref file, or warp)",
    "  `%L = Load a screen or import from another map.dat file",
    "  `%c = put block in buffer, s = copy buffer to block",
    "  `%S = stamp block in buffer over ENTIRE screen <- be carefull!",
    "  `%<Space> = Show hotspots, e = edit .REF file associated with spot",
    "  `%1,2,3,4,5,6,7,8,9,0,!,@,#,$,% = Change foreground color",
    "  `%Alt-1 through 7 =  Change background color",
    "  `%h - Makes a block 'hard'.. n - Makes a block 'Not hard'.",
    "  `%b - Blink toggle, H - Show all HARD spots",
};

MapCell CellAt(int x, int y) {
  return MapCell(TheMapScreen(), x, y);
}

void PutBuffer(const BlockBuffer& buffer, int x, int y) {
  MapCell cell = CellAt(x, y);
  cell.setGlyph(buffer.glyph);
  cell.setForeground(static_cast<int8_t>(buffer.foreground));
  cell.setBackground(static_cast<int8_t>(buffer.background));
  cell.setTerrain(buffer.terrain);
}

// Sets a cell's colours as the PC's text attribute takes them.
void UseCellColours(const MapCell& cell) {
  console::SetForeground(static_cast<uint8_t>(cell.foreground()));
  console::SetBackground(static_cast<uint8_t>(cell.background()));
}

class Editor {
 public:
  void Run();

 private:
  enum class After { Tail, Loop };

  void ShowMarker();
  void EraseMarker();
  void ExtendedKey(uint8_t scanCode);
  void TextModeKey(uint8_t key);
  After Command(uint8_t key);
  void Advance();
  void ShowHotSpots();
  void Stamp();
  void ShowHardCells();
  void EditRefFile();
  void LoadFromFile();
  After HotSpotKey();
  void Help();

  BlockBuffer copy_;
  int x_ = 1;
  int y_ = 1;
  bool textMode_ = false;
};

void Editor::ShowMarker() {
  if (y_ <= 1) return;
  console::MoveCursor(x_, y_ - 1);
  console::Print(std::string("`r2`%") + static_cast<char>(kDownArrow));
  console::MoveCursor(x_, y_);
}

void Editor::EraseMarker() {
  if (y_ <= 1) return;
  console::MoveCursor(x_, y_ - 1);
  DrawCell(x_, y_ - 1);
  console::MoveCursor(x_, y_);
}

void Editor::Run() {
  copy_ = blockBuffer;
  DrawScreen();
  x_ = 1;
  y_ = 1;
  textMode_ = false;
  console::MoveCursor(1, 1);
  ShowCellStatus();
  bool placeCursor = true;
  for (;;) {
    if (placeCursor) console::MoveCursor(x_, y_);
    placeCursor = true;
    console::CursorUnderline();
    console::CursorBlock();
    ShowMarker();
    const uint8_t key = console::ReadKey();
    EraseMarker();
    if (key == 0) {
      ExtendedKey(console::ReadKey());
      continue;
    }
    if (textMode_) {
      TextModeKey(key);
      continue;
    }
    if (Command(key) == After::Loop) continue;
    // The common tail.
    console::MoveCursor(x_, y_);
    DrawCell(x_, y_);
    ShowCellStatus();
    if (key == 'q') {
      blockBuffer = copy_;
      return;
    }
    placeCursor = false;
  }
}

void Editor::ExtendedKey(uint8_t scanCode) {
  bool moved = true;
  switch (scanCode) {
    case platform::scan::kUp:
      --y_;
      break;
    case platform::scan::kDown:
      ++y_;
      break;
    case platform::scan::kLeft:
      --x_;
      break;
    case platform::scan::kRight:
      ++x_;
      break;
    default:
      moved = false;
      if (scanCode >= platform::scan::kAlt1 && scanCode < platform::scan::kAlt1 + 7)
        CellAt(x_, y_).setBackground(
            static_cast<int8_t>(kAltBackgrounds[scanCode - platform::scan::kAlt1]));
  }
  if (moved) {
    if (x_ < 1) x_ = kScreenColumns;
    if (x_ > kScreenColumns) x_ = 1;
    if (y_ < 1) y_ = kScreenRows;
    if (y_ > kScreenRows) y_ = 1;
    console::MoveCursor(x_, y_);
  } else {
    DrawCell(x_, y_);
  }
  ShowCellStatus();
}

void Editor::Advance() {
  if (++x_ > kScreenColumns) {
    x_ = 1;
    ++y_;
  }
  if (y_ > kScreenRows) y_ = 1;
}

void Editor::TextModeKey(uint8_t key) {
  if (key == kBackspace || key == kEnter) return;
  if (key == kEsc) {
    textMode_ = false;
    console::MoveCursor(1, 23);
    console::Print(FitToWidth("`r0 ", 79));
    console::CursorUnderline();
    return;
  }
  CellAt(x_, y_).setGlyph(key);
  DrawCell(x_, y_);
  Advance();
  ShowCellStatus();
}

Editor::After Editor::Command(uint8_t key) {
  for (const CellKey& k : kCellKeys) {
    if (k.key != key) continue;
    MapCell cell = CellAt(x_, y_);
    if (k.foreground) cell.setForeground(*k.foreground);
    if (k.background) cell.setBackground(*k.background);
    if (k.glyph) cell.setGlyph(*k.glyph);
    if (k.terrain) cell.setTerrain(*k.terrain);
    return After::Tail;
  }
  switch (key) {
    case kEsc:
      textMode_ = true;
      console::CursorBlock();
      console::MoveCursor(1, 23);
      console::Print("`r1  `%Text entry mode - type or hold down Alt and enter ascii value");
      break;
    case 'b': {
      MapCell cell = CellAt(x_, y_);
      const int8_t foreground = cell.foreground();
      cell.setForeground(static_cast<int8_t>(foreground < 16 ? foreground + 16 : foreground - 16));
      break;
    }
    case ' ':
      ShowHotSpots();
      break;
    case 'c': {
      const MapCell cell = CellAt(x_, y_);
      copy_.glyph = cell.glyph();
      copy_.foreground = static_cast<uint8_t>(cell.foreground());
      copy_.background = static_cast<uint8_t>(cell.background());
      copy_.terrain = cell.terrain();
      break;
    }
    case 's':
      PutBuffer(copy_, x_, y_);
      DrawCell(x_, y_);
      Advance();
      break;
    case 'S':
      Stamp();
      break;
    case 'H':
      ShowHardCells();
      return After::Loop;
    case 'e':
      EditRefFile();
      break;
    case 'L':
      LoadFromFile();
      break;
    case 'm':
      return HotSpotKey();
    case 'z':
      GeneralInfoEditor();
      break;
    case '?':
      Help();
      break;
    default:
      break;
  }
  return After::Tail;
}

void Editor::ShowHotSpots() {
  const MapScreen& map = TheMapScreen();
  for (int slot = 1; slot <= kHotSpotCount; ++slot) {
    const int x = map.hotSpotX(slot);
    const int y = map.hotSpotY(slot);
    // A hot spot placed off the cells (a record written elsewhere) has no
    // cell to mark.
    if (x < 1 || x > kScreenColumns || y < 1 || y > kScreenRows) continue;
    console::MoveCursor(x, y);
    console::Print("`7`b*");
  }
}

void Editor::Stamp() {
  console::Print("You sure?");
  if (console::ReadKeyPress() == 'Y') {
    for (int y = 1; y <= kScreenRows; ++y)
      for (int x = 1; x <= kScreenColumns; ++x) PutBuffer(copy_, x, y);
  }
  DrawScreen();
}

void Editor::ShowHardCells() {
  console::MoveCursor(1, 1);
  // The editor's own place serves as the counter, so the cursor ends on
  // the last cell.
  for (y_ = 1; y_ <= kScreenRows; ++y_) {
    for (x_ = 1; x_ <= kScreenColumns; ++x_) {
      const MapCell cell = CellAt(x_, y_);
      UseCellColours(cell);
      if (cell.terrain() == Grass)
        console::WriteRawChar(cell.glyph());
      else
        console::Print("`r0`4*");
    }
  }
  x_ = kScreenColumns;
  y_ = kScreenRows;
  console::MoveCursor(3, 24);
  console::Print("`r0`2Ok, so these are the blocks you cannot pass.  Hit a key.");
  console::ReadKeyPress();
  DrawScreen();
}

void Editor::EditRefFile() {
  const MapScreen& map = TheMapScreen();
  std::vector<std::string> arguments;
  for (int slot = 1; slot <= kHotSpotCount; ++slot) {
    if (map.hotSpotX(slot) != x_ || map.hotSpotY(slot) != y_) continue;
    const std::string refFile = map.hotSpotRefFile(slot);
    if (refFile.size() < 2) continue;
    // The file as it lies in the data directory, whatever its letter case,
    // by its full path: a name that starts with "-" stays a file name.
    arguments.push_back(game::DataPath(refFile));
    break;
  }
  const int dosError =
      platform::RunEditor(game::TheGameSettings().editorPath(), arguments, game::DataDirectory());
  if (dosError == platform::exec_error::kNotFound) {
    console::MoveCursor(3, 24);
    console::Print("`4Error: `%Dos editor not found, check name and path.");
  } else if (dosError == platform::exec_error::kNotEnoughMemory) {
    console::MoveCursor(3, 24);
    console::Print("`4Error: `%Cannot load editor, not enough conventional memory.");
  }
}

void Editor::LoadFromFile() {
  console::MoveCursor(3, 24);
  console::Print("`2`r0Load map record from what file? ");
  std::string answer;
  const std::string shown = game::ImportPath();
  console::InputText(answer, 0, 0, 40, 1, 15, shown);
  // A path longer than the field shows only its start; left as it was, it
  // still names the whole path, never a shorter one.
  std::string start = shown.substr(0, 40);
  console::TrimTrailing(start);
  if (answer == start) answer = shown;
  game::SetImportPath(answer);
  console::MoveCursor(3, 24);
  console::Print("`2`r0Ok, fine - what is the physical record # of the map to load? ");
  const int32_t n = console::InputNumber(0, 0, 5, 1, 15, 0);
  // Record numbers are signed 16-bit: a larger one is refused, never taken
  // as another record's number.
  if (n > 0 && n <= INT16_MAX && !answer.empty()) ImportScreen(n);
  DrawScreen();
}

Editor::After Editor::HotSpotKey() {
  MapScreen& map = TheMapScreen();
  int found = 0;
  for (int slot = 1; slot <= kHotSpotCount && found == 0; ++slot)
    if (map.hotSpotX(slot) == x_ && map.hotSpotY(slot) == y_) found = slot;
  for (int slot = 1; slot <= kHotSpotCount && found == 0; ++slot) {
    if (map.hotSpotIsFree(slot)) {
      found = slot;
      map.setHotSpotY(slot, static_cast<int8_t>(y_));
      map.setHotSpotX(slot, static_cast<int8_t>(x_));
    }
  }
  if (found == 0) {
    console::OpenWindow(7, 4, 6, 63, 10, 1, "A SLIGHT PROBLEM", false);
    console::MoveCursor(6, 5);
    console::Print("  `%You have already defined 10 hotspots, this is the max. ");
    console::MoveCursor(6, 7);
    console::Print("  `%You can DELETE hotspots by entering 0 for the X & Y.");
    console::MoveCursor(6, 8);
    console::ReadKeyPress();
    console::Print("`r0");
    console::CloseWindow();
    return After::Loop;
  }
  HotSpotEditor(found);
  return After::Tail;
}

void Editor::Help() {
  console::OpenWindow(3, 3, 14, 68, 10, 1, "HELP SCREEN", false);
  int row = 5;
  for (const char* line : kHelpLines) {
    console::MoveCursor(3, row++);
    console::Print(line);
  }
  console::MoveCursor(3, 17);
  console::Print("  `%Commands ARE case sensitive.");
  console::MoveCursor(4, 17);
  console::ReadKeyPress();
  console::Print("`r0");
  console::CloseWindow();
}

}  // namespace

BlockBuffer& TheBlockBuffer() {
  return blockBuffer;
}

std::string TerrainName(uint8_t terrain) {
  static const char* const kNames[] = {"Unpassable", "Grass", "Rocky", "Water", "Ocean", "Forest"};
  if (terrain <= Forest) return kNames[terrain];
  return common::DecimalText(terrain);
}

void DrawCell(int x, int y) {
  const MapCell cell = CellAt(x, y);
  UseCellColours(cell);
  console::WriteRawChar(cell.glyph());
  console::MoveCursor(x, y);
}

void DrawScreen() {
  console::Print("`r0");
  console::ClearScreen();
  console::MoveCursor(1, 24);
  console::Print("`r0`2  Map editor - ? for help");
  console::MoveCursor(1, 1);
  for (int y = 1; y <= kScreenRows; ++y) {
    for (int x = 1; x <= kScreenColumns; ++x) {
      const MapCell cell = CellAt(x, y);
      UseCellColours(cell);
      console::WriteRawChar(cell.glyph());
    }
  }
}

void ShowCellStatus() {
  const int column = console::CursorColumn();
  const int row = std::min(console::CursorRow(), kScreenRows);
  console::MoveCursor(1, 21);
  console::Print(FitToWidth(
      "`r1`2X: `%" + GroupedDecimalText(column) + "`2 Y: `%" + GroupedDecimalText(row), 14));
  console::Print(FitToWidth("`2Type: `%" + TerrainName(CellAt(column, row).terrain()), 25));
  console::MoveCursor(column, row);
}

void ScreenEditor() {
  Editor editor;
  editor.Run();
}

}  // namespace world
