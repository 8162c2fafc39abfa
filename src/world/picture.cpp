// libansilove's binary renderer takes exactly what a screen holds: pairs of
// glyph and PC attribute, row by row, at a given width.
#include "world/picture.h"

#include <ansilove.h>

#include "common/format.h"
#include "platform/shared_library.h"

namespace world {
namespace {

// The renderer's entry points, from the library opened at the first picture.
struct Renderer {
  decltype(&ansilove_init) init = nullptr;
  decltype(&ansilove_binary) binary = nullptr;
  decltype(&ansilove_error) error = nullptr;
  decltype(&ansilove_clean) clean = nullptr;
  std::string problem;  // why there is none; empty when all are there
};

const Renderer& TheRenderer() {
  static const platform::SharedLibrary library("libansilove.so.1");
  static const Renderer renderer = [] {
    Renderer r;
    if (!library.IsOpen()) {
      r.problem = "the picture renderer (libansilove1) cannot be loaded: " + library.Error();
      return r;
    }
    r.init = reinterpret_cast<decltype(r.init)>(library.Symbol("ansilove_init"));
    r.binary = reinterpret_cast<decltype(r.binary)>(library.Symbol("ansilove_binary"));
    r.error = reinterpret_cast<decltype(r.error)>(library.Symbol("ansilove_error"));
    r.clean = reinterpret_cast<decltype(r.clean)>(library.Symbol("ansilove_clean"));
    if (!r.init || !r.binary || !r.error || !r.clean)
      r.problem = "the picture renderer (libansilove1) lacks what is needed";
    return r;
  }();
  return renderer;
}

}  // namespace

CellGrid GridOfScreen(const MapScreen& screen) {
  CellGrid grid;
  grid.columns = kScreenColumns;
  grid.rows = kScreenRows;
  grid.cells.assign(static_cast<size_t>(kScreenColumns * kScreenRows * 2), 0);
  PutScreen(grid, screen, 0, 0);
  return grid;
}

void PutScreen(CellGrid& grid, const MapScreen& screen, int column, int row) {
  for (int y = 1; y <= kScreenRows; ++y) {
    for (int x = 1; x <= kScreenColumns; ++x) {
      const uint8_t foreground = static_cast<uint8_t>(screen.cellForeground(x, y));
      const uint8_t background = static_cast<uint8_t>(screen.cellBackground(x, y));
      uint8_t attribute = static_cast<uint8_t>(((background & 7) << 4) | (foreground & 15));
      if (foreground > 15) attribute |= 0x80;
      const size_t at = 2 * (static_cast<size_t>(row + y - 1) * static_cast<size_t>(grid.columns) +
                             static_cast<size_t>(column + x - 1));
      grid.cells[at] = screen.cellGlyph(x, y);
      grid.cells[at + 1] = attribute;
    }
  }
}

std::string PictureTooLarge(int64_t columns, int64_t rows) {
  const int64_t width = columns * kGlyphWidthPixels;
  const int64_t height = rows * kGlyphHeightPixels;
  if (columns >= 1 && rows >= 1 && columns <= INT16_MAX && width * height <= kMaxPicturePixels)
    return "";
  auto number = [](int64_t n) { return common::GroupedDecimalText(static_cast<int32_t>(n)); };
  return "the picture would be " + number(width) + " x " + number(height) +
         " pixels, more than the " + number(kMaxPicturePixels) + " pixels one picture may hold";
}

Picture RenderPng(const CellGrid& grid) {
  Picture picture;
  picture.error = PictureTooLarge(grid.columns, grid.rows);
  if (!picture.error.empty()) return picture;
  const Renderer& renderer = TheRenderer();
  if (!renderer.problem.empty()) {
    picture.error = renderer.problem;
    return picture;
  }
  ansilove_ctx ctx{};
  ansilove_options options{};
  if (renderer.init(&ctx, &options) != 0) {
    picture.error = "the picture could not be started";
    return picture;
  }
  options.font = ANSILOVE_FONT_CP437;
  options.bits = kGlyphWidthPixels;
  options.columns = static_cast<int16_t>(grid.columns);
  options.icecolors = false;
  // The renderer only reads the cells; they are lent to it, never mapped.
  ctx.buffer = const_cast<uint8_t*>(grid.cells.data());
  ctx.length = grid.cells.size();
  ctx.maplen = 0;
  const int failed = renderer.binary(&ctx, &options);
  if (failed == 0 && ctx.png.buffer && ctx.png.length > 0)
    picture.png.assign(ctx.png.buffer, ctx.png.buffer + ctx.png.length);
  else
    picture.error = std::string("the picture could not be drawn: ") + renderer.error(&ctx);
  ctx.buffer = nullptr;
  ctx.length = 0;
  renderer.clean(&ctx);
  return picture;
}

}  // namespace world
