#pragma once
// Pictures of screens as PNG, drawn by libansilove with the IBM VGA 9 x 16
// font and the PC palette, as the players' screens show them (blinking
// cells shown lit: the foreground on its own background).
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "world/map_file.h"

namespace world {

constexpr int kGlyphWidthPixels = 9;
constexpr int kGlyphHeightPixels = 16;
// The largest picture made, in pixels; a whole world at full size is far
// beyond it (80 x 20 screens of 720 x 320 pixels).
constexpr int64_t kMaxPicturePixels = int64_t{64} * 1024 * 1024;

// A grid of cells, row by row, each a code page 437 glyph and a PC text
// attribute (bit 7, blink, left clear).
struct CellGrid {
  int columns = 0;
  int rows = 0;
  std::vector<uint8_t> cells;  // glyph, attribute; columns x rows pairs
};

// Screen's 80 x 20 cells.
CellGrid GridOfScreen(const MapScreen& screen);
// Copies screen into the grid with its top-left cell at (column, row), from 0.
void PutScreen(CellGrid& grid, const MapScreen& screen, int column, int row);

struct Picture {
  std::vector<uint8_t> png;  // empty on failure
  std::string error;
};

// Why a picture of columns x rows cells cannot be made (its size in pixels
// and the limit), or empty when it can.
std::string PictureTooLarge(int64_t columns, int64_t rows);

// The grid as a PNG. A grid larger than kMaxPicturePixels is refused, the
// error naming its size.
Picture RenderPng(const CellGrid& grid);

// How an atlas of the world shows its screens.
struct AtlasStyle {
  // Pixels per cell, 1 to 9, each cell a square of its colours mixed as its
  // glyph covers it; 0 draws every cell's glyph in full (9 x 16 pixels).
  int scale = 0;
  // The block number and screen name over each screen, and a one-pixel grid
  // between blocks.
  bool labels = false;
};
constexpr int kMaxAtlasScale = 9;

// What one block of the world shows in an atlas.
struct AtlasBlock {
  enum class Kind : uint8_t {
    Empty,    // no screen: black
    Screen,   // screen's cells
    Missing,  // names a record past MAP.DAT's end: a crossed box
  };
  Kind kind = Kind::Empty;
  int number = 0;  // the block's number, 1-1600
  const MapScreen* screen = nullptr;
};

// Fills blocks with the blockColumns blocks of row blockRow (from 0) of the
// atlas; an error line stops the picture.
using AtlasRowSource = std::function<std::string(int blockRow, std::vector<AtlasBlock>& blocks)>;

// The blocks as one PNG, row of blocks by row of blocks, never more than
// one row of them in memory: at style.scale pixels per cell (1-9) or, at
// scale 0, with every glyph drawn in full (refused beyond kMaxPicturePixels).
Picture RenderAtlas(int blockColumns, int blockRows, const AtlasStyle& style,
                    const AtlasRowSource& source);

}  // namespace world
