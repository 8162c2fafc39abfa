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
#include <cstdlib>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "common/errors.h"
#include "common/format.h"
#include "console/console.h"
#include "console/fields.h"
#include "console/key_codes.h"
#include "console/keys.h"
#include "console/print.h"
#include "console/windows.h"
#include "game/data_directory.h"
#include "game/game_settings.h"
#include "game/outputs.h"
#include "platform/exec.h"
#include "platform/keyboard.h"
#include "platform/terminal.h"
#include "world/ansi_art.h"
#include "world/hot_spot_editor.h"
#include "world/map_file.h"
#include "world/screen_commands.h"

namespace world {
namespace {

using console::kBackspace;
using console::kEnter;
using console::kEsc;

using common::FitToWidth;
using common::GroupedDecimalText;

constexpr uint8_t kDownArrow = 25;
constexpr uint8_t kCtrlY = 25;
constexpr uint8_t kCtrlZ = 26;
constexpr size_t kArtFieldLength = 40;

constexpr const char* kTextModeBanner =
    "`r1  `%Text entry mode - type or hold down Alt and enter ascii value";

BlockBuffer blockBuffer;
// The .ANS file the editor last exported to or imported from.
std::string artPath;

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
    // Undo and redo (Alt also in text entry mode), .ANS art out and in.
    "  `%Ctrl/Alt-Z = Undo, Ctrl/Alt-Y = Redo, A = save .ANS, I = load .ANS",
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
  bool ApplyCellKey(uint8_t key, int x, int y);
  bool ApplyAltKey(uint8_t scanCode, int x, int y);
  void UndoOrRedo(bool redo);
  void Mouse(const platform::MouseEvent& event);
  void EndDrag();
  void PaintByDrag(int x, int y);
  void ExportArt();
  void ImportArt();
  std::string AskArtPath(const char* prompt);

  BlockBuffer copy_;
  int x_ = 1;
  int y_ = 1;
  bool textMode_ = false;
  EditHistory history_;
  // The last key that changed a cell by itself (brush, colour, mark,
  // blink): what a drag with the left button paints. A scan code when
  // extended (an Alt background).
  uint8_t lastCellKey_ = 0;
  bool lastCellKeyExtended_ = false;
  // A drag with the left button: the screen as it was when it started,
  // and the cell the button went down on.
  bool buttonDown_ = false;
  bool dragging_ = false;
  MapScreen dragBefore_;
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
  // Clicks and drags reach the editor while it is open; Ctrl+Z is undo.
  const platform::MouseReporting mouse;
  const console::CtrlZIsAKey ctrlZIsUndo;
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
    const uint8_t key = console::ReadKeyOrMouse();
    EraseMarker();
    if (key == 0) {
      const uint8_t scanCode = console::ReadKey();
      if (scanCode == platform::scan::kMouse) {
        Mouse(console::LastMouseEvent());
        continue;
      }
      EndDrag();
      if (scanCode == platform::scan::kAltZ || scanCode == platform::scan::kAltY) {
        UndoOrRedo(scanCode == platform::scan::kAltY);
        continue;
      }
      const MapScreen before = TheMapScreen();
      ExtendedKey(scanCode);
      history_.Record(before, TheMapScreen());
      continue;
    }
    EndDrag();
    if (textMode_) {
      const MapScreen before = TheMapScreen();
      TextModeKey(key);
      history_.Record(before, TheMapScreen());
      continue;
    }
    if (key == kCtrlZ || key == kCtrlY) {
      UndoOrRedo(key == kCtrlY);
    } else {
      const MapScreen before = TheMapScreen();
      const After after = Command(key);
      history_.Record(before, TheMapScreen());
      if (after == After::Loop) continue;
    }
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
      ApplyAltKey(scanCode, x_, y_);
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

bool Editor::ApplyCellKey(uint8_t key, int x, int y) {
  MapCell cell = CellAt(x, y);
  if (key == 'b') {
    const int8_t foreground = cell.foreground();
    cell.setForeground(static_cast<int8_t>(foreground < 16 ? foreground + 16 : foreground - 16));
  } else {
    const CellKey* found = nullptr;
    for (const CellKey& k : kCellKeys)
      if (k.key == key) found = &k;
    if (!found) return false;
    if (found->foreground) cell.setForeground(*found->foreground);
    if (found->background) cell.setBackground(*found->background);
    if (found->glyph) cell.setGlyph(*found->glyph);
    if (found->terrain) cell.setTerrain(*found->terrain);
  }
  lastCellKey_ = key;
  lastCellKeyExtended_ = false;
  return true;
}

bool Editor::ApplyAltKey(uint8_t scanCode, int x, int y) {
  if (scanCode < platform::scan::kAlt1 || scanCode >= platform::scan::kAlt1 + 7) return false;
  CellAt(x, y).setBackground(
      static_cast<int8_t>(kAltBackgrounds[scanCode - platform::scan::kAlt1]));
  lastCellKey_ = scanCode;
  lastCellKeyExtended_ = true;
  return true;
}

Editor::After Editor::Command(uint8_t key) {
  if (ApplyCellKey(key, x_, y_)) return After::Tail;
  switch (key) {
    case kEsc:
      textMode_ = true;
      console::CursorBlock();
      console::MoveCursor(1, 23);
      console::Print(kTextModeBanner);
      break;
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
    case 'A':
      ExportArt();
      break;
    case 'I':
      ImportArt();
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
  std::string ranInstead;
  const int dosError = platform::RunEditor(game::TheGameSettings().editorPath(), arguments,
                                           game::DataDirectory(), &ranInstead);
  if (!ranInstead.empty()) {
    // The operator learns that the editor in the settings did not run.
    console::MoveCursor(3, 24);
    console::Print("`4Editor not found: `%ran ");
    // A path too long for the line is named by its last part.
    constexpr size_t kRoom = 45;
    if (ranInstead.size() > kRoom) ranInstead.erase(0, ranInstead.rfind('/') + 1);
    console::WriteRaw(ranInstead.substr(0, kRoom));
    console::Print(" instead.");
  } else if (dosError == platform::exec_error::kNotFound) {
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
  // A path longer than the field shows only its start; left alone, it
  // still names the whole path, never a shorter one.
  const console::TextAnswer answer = console::InputText(console::AtCursor(40), game::ImportPath());
  if (answer.edited) game::SetImportPath(answer.text);
  console::MoveCursor(3, 24);
  console::Print("`2`r0Ok, fine - what is the physical record # of the map to load? ");
  // Record numbers are signed 16-bit: a larger one is refused, never taken
  // as another record's number.
  const console::NumberAnswer<int16_t> n = console::InputNumber<int16_t>(console::AtCursor(5), 0);
  if (n.value > 0 && !game::ImportPath().empty()) {
    // A typo never ends the session: what failed is said, and the painting
    // on the screen stays.
    // A directory, FIFO or device is refused at once, never waited for.
    std::string problem = game::InputProblem(game::ImportPath());
    if (problem.empty()) {
      if (int code = ImportScreen(n.value)) problem = common::ErrorText(code);
    }
    if (!problem.empty()) {
      console::MoveCursor(3, 24);
      console::Print("`2`r0" + std::string(60, ' '));
      console::MoveCursor(3, 24);
      console::Print("`4`r0Error: `%" + problem + ". `2(press a key)");
      console::ReadKeyPress();
    }
  }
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

void Editor::UndoOrRedo(bool redo) {
  MapScreen& screen = TheMapScreen();
  const MapScreen before = screen;
  if (!(redo ? history_.Redo(screen) : history_.Undo(screen))) return;
  int changed = 0;
  int changedX = x_;
  int changedY = y_;
  for (int x = 1; x <= kScreenColumns; ++x) {
    for (int y = 1; y <= kScreenRows; ++y) {
      const size_t at = MapScreen::CellOffset(x, y);
      if (!std::equal(before.bytes.begin() + static_cast<std::ptrdiff_t>(at),
                      before.bytes.begin() + static_cast<std::ptrdiff_t>(at + kCellSize),
                      screen.bytes.begin() + static_cast<std::ptrdiff_t>(at))) {
        ++changed;
        changedX = x;
        changedY = y;
      }
    }
  }
  if (changed == 1) {
    // One cell: the cursor goes to it, so undoing typed text walks back.
    x_ = changedX;
    y_ = changedY;
    console::MoveCursor(x_, y_);
    DrawCell(x_, y_);
  } else if (changed > 1) {
    DrawScreen();
    if (textMode_) {
      console::MoveCursor(1, 23);
      console::Print(kTextModeBanner);
    }
  }
  console::MoveCursor(x_, y_);
  ShowCellStatus();
}

namespace {

// The cells of a line from one cell to another, without the first: one
// cell per step along the longer axis (Bresenham's line).
std::vector<std::pair<int, int>> CellsOnLine(int fromX, int fromY, int toX, int toY) {
  std::vector<std::pair<int, int>> cells;
  const int dx = std::abs(toX - fromX), dy = -std::abs(toY - fromY);
  const int stepX = fromX < toX ? 1 : -1, stepY = fromY < toY ? 1 : -1;
  int error = dx + dy;
  for (int x = fromX, y = fromY; x != toX || y != toY;) {
    const int twice = 2 * error;
    if (twice >= dy) error += dy, x += stepX;
    if (twice <= dx) error += dx, y += stepY;
    cells.emplace_back(x, y);
  }
  return cells;
}

}  // namespace

void Editor::PaintByDrag(int x, int y) {
  if (lastCellKeyExtended_)
    ApplyAltKey(lastCellKey_, x, y);
  else
    ApplyCellKey(lastCellKey_, x, y);
  console::MoveCursor(x, y);
  DrawCell(x, y);
}

void Editor::EndDrag() {
  if (dragging_) history_.Record(dragBefore_, TheMapScreen());
  dragging_ = false;
}

// A left click puts the cursor on the cell; in command mode, moving with
// the button held paints the cell it started on and every cell it enters
// with the last cell key, the whole drag one step to undo. Clicks outside
// the cells, other buttons and the wheel change nothing.
void Editor::Mouse(const platform::MouseEvent& event) {
  if (event.button != platform::MouseEvent::Left) return;
  const bool onCell = event.column >= 1 && event.column <= kScreenColumns && event.row >= 1 &&
                      event.row <= kScreenRows;
  switch (event.action) {
    case platform::MouseEvent::Press:
      EndDrag();
      buttonDown_ = onCell;
      if (!onCell) return;
      x_ = event.column;
      y_ = event.row;
      break;
    case platform::MouseEvent::Drag:
      if (!buttonDown_ || !onCell || textMode_ || lastCellKey_ == 0) return;
      if (event.column == x_ && event.row == y_) return;
      if (!dragging_) {
        dragging_ = true;
        dragBefore_ = TheMapScreen();
        PaintByDrag(x_, y_);
      }
      // A quick drag moves several cells between two reports: every cell
      // on the line from the last place to this one is painted, as art
      // editors join the pointer's places.
      for (const auto& [x, y] : CellsOnLine(x_, y_, event.column, event.row)) {
        x_ = x;
        y_ = y;
        PaintByDrag(x_, y_);
      }
      break;
    case platform::MouseEvent::Release:
      EndDrag();
      buttonDown_ = false;
      return;
  }
  console::MoveCursor(x_, y_);
  ShowCellStatus();
}

std::string Editor::AskArtPath(const char* prompt) {
  if (artPath.empty()) artPath = game::DataDirectory() + "SCREEN.ANS";
  console::MoveCursor(3, 24);
  console::Print(prompt);
  // As at L: a long path left alone still names the whole path.
  const std::string answer = console::InputText(console::AtCursor(kArtFieldLength), artPath).text;
  if (!answer.empty()) artPath = answer;
  console::MoveCursor(3, 24);
  console::Print(FitToWidth("`r0", 77));
  console::MoveCursor(3, 24);
  return answer;
}

// The outcome on row 24 until a key is pressed; then the screen is drawn
// again, as after L.
void ShowOutcome(const std::string& text) {
  console::Print(text + " `2(press a key)");
  console::ReadKeyPress();
  DrawScreen();
}

void Editor::ExportArt() {
  const std::string path = AskArtPath("`2`r0Save this screen as .ANS to what file? ");
  if (path.empty()) return DrawScreen();
  // Never over one of the game's files; over another file only when the
  // operator agrees.
  std::string refusal;
  const bool mayWrite = game::MayWriteOutput(path, refusal);
  console::MoveCursor(3, 24);
  console::Print(FitToWidth("`r0", 77));
  console::MoveCursor(3, 24);
  if (!mayWrite) return refusal.empty() ? DrawScreen() : ShowOutcome("`4Error: `%" + refusal);
  const AnsiExport art = ExportAnsi(TheMapScreen(), TodayForSauce());
  if (int code = WriteWholeFile(path, art.bytes)) {
    ShowOutcome("`4Error: `%" + common::ErrorText(code) + ".");
  } else if (art.blanked > 0) {
    ShowOutcome("`%Saved; " + common::DecimalText(art.blanked) +
                " glyph(s) an .ANS file cannot hold written as blanks.");
  } else {
    ShowOutcome("`%Saved.");
  }
}

void Editor::ImportArt() {
  const std::string path = AskArtPath("`2`r0Load .ANS art from what file? ");
  if (path.empty()) return DrawScreen();
  if (std::string problem = game::InputProblem(path); !problem.empty())
    return ShowOutcome("`4Error: `%" + problem + ".");
  std::string bytes;
  if (int code = ReadWholeFile(path, bytes)) {
    ShowOutcome("`4Error: `%" + common::ErrorText(code) + ".");
    return;
  }
  const AnsiImport result = ImportAnsi(bytes, TheMapScreen());
  if (result.brightBackgrounds > 0) {
    ShowOutcome("`%Loaded; " + common::DecimalText(result.brightBackgrounds) +
                " bright background(s) given their dark form.");
  } else {
    DrawScreen();
  }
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
