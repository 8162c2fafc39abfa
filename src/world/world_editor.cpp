#include "world/world_editor.h"

#include <cstdint>
#include <string>

#include "common/errors.h"
#include "common/format.h"
#include "console/console.h"
#include "console/fields.h"
#include "console/key_codes.h"
#include "console/keys.h"
#include "console/print.h"
#include "game/data_directory.h"
#include "platform/keyboard.h"
#include "platform/terminal.h"
#include "world/map_file.h"
#include "world/screen_editor.h"
#include "world/world_file.h"

namespace world {
namespace {

using console::kEnter;

constexpr int kStatusRow = 21;
constexpr int kNameRow = 23;
constexpr int kCommandRow = 24;
constexpr int kExportFieldLength = 40;

struct Cursor {
  int x = 1;
  int y = 1;
  int block() const { return BlockNumber(x, y); }
};

// The map's background for a block: 1 no screen, 2 hidden, 3 visible.
// A block's colour on the grid: blue unused, green hidden, cyan seen.
uint8_t BlockBackground(const WorldRecord& world, int block) {
  if (world.blockMap(block) == 0) return 1;
  if (world.blockVisibility(block) == 0) return 2;
  return 3;
}

void FullRedraw(const Cursor& cursor) {
  const WorldRecord& world = TheWorldRecord();
  console::Print("`r0`%");
  console::ClearScreen();
  // Eighty blanks a line fill rows 1-20.
  for (int b = 1; b <= kBlockCount; ++b) {
    console::SetBackground(BlockBackground(world, b));
    console::WriteRawChar(' ');
  }
  console::MoveCursor(1, kCommandRow);
  console::Print(
      "`r0  `$Enter to edit/create map. (`%F`$)orce assign. (`%T`$)og visibility. (`%S`$)how "
      "Name `%Q`$uit.");
  console::MoveCursor(1, kStatusRow);
  const int b = cursor.block();
  console::Print("`r0`2Block: `%" + common::GroupedDecimalText(b) + " `2Map: `%" +
                 common::GroupedDecimalText(world.blockMap(b)) + "`r0 `$(`%E`$)xtract     ");
  console::MoveCursor(cursor.x, cursor.y);
}

void StatusLine(const Cursor& cursor) {
  const int b = cursor.block();
  console::MoveCursor(1, kStatusRow);
  console::Print("`r0`2X:`0" + common::DecimalText(cursor.x) + " `2Y:`0" +
                 common::DecimalText(cursor.y) + "  `2Block: `%" + common::GroupedDecimalText(b) +
                 " `2Map: `%" + common::GroupedDecimalText(TheWorldRecord().blockMap(b)) +
                 "`r0  `$(`%E`$)xtract        ");
  console::MoveCursor(cursor.x, cursor.y);
}

void ShowName(const Cursor& cursor) {
  console::MoveCursor(3, kNameRow);
  const int16_t record = TheWorldRecord().blockMap(cursor.block());
  if (record > 0 && LoadScreenIfThere(record) != 0) {
    console::PrintLine("`2Map name : `4Missing from MAP.DAT      ");
  } else if (record > 0) {
    console::PrintLine("`2Map name : `0" + common::FitToWidth(TheMapScreen().screenName(), 40));
  } else {
    console::PrintLine("`2Map name : `0Unused                      ");
  }
  console::MoveCursor(cursor.x, cursor.y);
}

// One block on, wrapping at the edges of the grid.
void Move(Cursor& cursor, uint8_t scanCode) {
  switch (scanCode) {
    case platform::scan::kUp:
      cursor.y = cursor.y == 1 ? kWorldRows : cursor.y - 1;
      break;
    case platform::scan::kDown:
      cursor.y = cursor.y == kWorldRows ? 1 : cursor.y + 1;
      break;
    case platform::scan::kLeft:
      cursor.x = cursor.x == 1 ? kWorldColumns : cursor.x - 1;
      break;
    case platform::scan::kRight:
      cursor.x = cursor.x == kWorldColumns ? 1 : cursor.x + 1;
      break;
    default:
      break;
  }
}

bool IsArrow(uint8_t scanCode) {
  return scanCode == platform::scan::kUp || scanCode == platform::scan::kDown ||
         scanCode == platform::scan::kLeft || scanCode == platform::scan::kRight;
}

void ToggleVisibility(int block) {
  LoadWorld();
  WorldRecord& world = TheWorldRecord();
  world.setBlockVisibility(block, world.blockVisibility(block) == 0 ? 1 : 0);
  SaveWorld();
}

void ForceRecord(int block) {
  console::MoveCursor(27, kStatusRow);
  console::Print("`0Force block to reference physical map record ");
  // A block holds a signed 16-bit record number: a number outside that is
  // refused, and a field left alone (-32768 shows as -3276) keeps the block.
  const console::NumberAnswer<int16_t> record = console::InputNumber(
      {0, 0, 5, 5, 15}, TheWorldRecord().blockMap(block), console::NumberForm::Text);
  if (!record.Accepted()) return;
  LoadWorld();
  TheWorldRecord().setBlockMap(block, record.value);
  SaveWorld();
}

// Returns false when the operator emptied the file name (nothing done).
bool Extract(int block) {
  console::MoveCursor(3, kCommandRow);
  console::Print("`2`r0Save/append this map to what file? ");
  // A path longer than the field shows cut; left alone it stays whole.
  const console::TextAnswer answer =
      console::InputText(console::AtCursor(kExportFieldLength), game::ExportPath());
  if (answer.edited) game::SetExportPath(answer.text);
  console::MoveCursor(3, kCommandRow);
  if (game::ExportPath().empty()) return false;
  LoadScreen(TheWorldRecord().blockMap(block));
  // A typo never ends the session: what failed is said, and nothing is lost.
  const ExportResult result = AppendScreenTo(game::ExportPath());
  if (result.notAMapFile) {
    console::Print("  `4Not a map file - left as it was. `2(press a key)");
  } else if (result.dosError != 0) {
    console::Print("  `4Error: `%" + common::ErrorText(result.dosError) + ". `2(press a key)");
  } else {
    console::Print("  `%MAP ADDED AS RECORD " + common::DecimalText(result.record) +
                   ". `2(press a key)");
  }
  console::ReadKeyPress();
  return true;
}

void OpenOrCreate(int block) {
  const int16_t record = TheWorldRecord().blockMap(block);
  if (record != 0 && record <= MapRecordCount()) {
    LoadScreen(record);
    // The screen editor paints the buffer here; it is written back
    // whether it changed or not.
    ScreenEditor();
    SaveScreen(record);
    LoadWorld();
    return;
  }
  // The new screen is appended before WORLD.DAT is read: the append may
  // wait for a node that holds MAP.DAT, and a world read before that wait
  // would undo what the nodes stored meanwhile.
  const int created = CreateScreen(block);
  // A screen that could not be appended is not given to the block.
  if (created == 0) return;
  LoadWorld();
  TheWorldRecord().setBlockMap(block, static_cast<int16_t>(created));
  SaveWorld();
}

// A left click on a block moves the cursor there, as the arrow keys do.
// Clicks below the map, other buttons, drags and the wheel change nothing.
bool ClickOnBlock(const platform::MouseEvent& event, Cursor& cursor) {
  if (event.button != platform::MouseEvent::Left || event.action != platform::MouseEvent::Press)
    return false;
  if (event.column < 1 || event.column > kWorldColumns || event.row < 1 || event.row > kWorldRows)
    return false;
  cursor.x = event.column;
  cursor.y = event.row;
  return true;
}

}  // namespace

void WorldEditor() {
  // Clicks reach the map while the editor is open.
  const platform::MouseReporting mouse;
  LoadWorld();
  Cursor cursor;
  bool showName = false;
  FullRedraw(cursor);
  for (;;) {
    console::Print("`%");
    console::CursorUnderline();
    console::CursorBlock();
    uint8_t key = console::ReadKeyOrMouse();
    uint8_t scanCode = 0;
    const bool extended = key == 0;
    if (extended) {
      scanCode = console::ReadKey();
    } else {
      key = common::UpperByte(key);
    }

    bool redrawn = false;
    if (extended) {
      if (IsArrow(scanCode)) {
        Move(cursor, scanCode);
        if (showName) ShowName(cursor);
      } else if (scanCode == platform::scan::kMouse) {
        if (ClickOnBlock(console::LastMouseEvent(), cursor) && showName) ShowName(cursor);
      }
    } else if (key == 'S') {
      showName = !showName;
      if (!showName) {
        console::MoveCursor(3, kNameRow);
        console::PrintLine(std::string(43, ' '));
      }
    } else if (key == 'T') {
      ToggleVisibility(cursor.block());
      redrawn = true;
    } else if (key == 'F') {
      ForceRecord(cursor.block());
      redrawn = true;
    } else if (key == 'E') {
      redrawn = !Extract(cursor.block());
    } else if (key == kEnter) {
      OpenOrCreate(cursor.block());
      redrawn = true;
    }
    if (redrawn) {
      FullRedraw(cursor);
    } else {
      StatusLine(cursor);
    }
    if (!extended && key == 'Q') return;
  }
}

}  // namespace world
