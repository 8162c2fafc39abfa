#pragma once
// The screen editor: paints the 80 x 20 cells of the screen buffer
// (TheMapScreen) on rows 1-20 of the display, with the status line on row
// 21, the text-mode banner on row 23 and the command line on row 24. It
// never writes a file; the world editor saves the buffer when it returns.
#include <cstdint>
#include <string>

#include "world/edit_history.h"
#include "world/map_file.h"

namespace world {

// The one-cell copy buffer (keys c, s and S). It lives for the whole run,
// so a cell copied on one screen can be pasted on the next.
struct BlockBuffer {
  uint8_t glyph = 0;
  uint8_t foreground = 0;
  uint8_t background = 0;
  uint8_t terrain = 0;
  bool operator==(const BlockBuffer&) const = default;
};
BlockBuffer& TheBlockBuffer();

// Edits the screen buffer until the operator presses q.
void ScreenEditor();

// Draws cell (x, y) of the buffer at the cursor, then puts the cursor on
// (x, y). Callers move the cursor to the cell first.
void DrawCell(int x, int y);
// Clears the display and draws all cells one after the other, with the
// command line on row 24.
void DrawScreen();
// The status line (row 21): the cursor's place and its cell's terrain.
void ShowCellStatus();

// "Unpassable", "Grass", "Rocky", "Water", "Ocean", "Forest"; a terrain
// no key sets shows as its number.
std::string TerrainName(uint8_t terrain);

}  // namespace world
