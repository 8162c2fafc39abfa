#pragma once
// Pictures of screens as PNG, drawn by libansilove with the IBM VGA 9 x 16
// font and the PC palette, as the players' screens show them (blinking
// cells shown lit).
#include <cstdint>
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
// attribute (blink in bit 7).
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

}  // namespace world
