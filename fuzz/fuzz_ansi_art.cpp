// Reads arbitrary bytes as .ANS art into a screen record. Whatever the
// bytes: nothing crashes; only the glyph and colour bytes of the cells
// change; every foreground is 0-31 and every background 0-7; and the art
// written back out reads in to the same cells.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string_view>

#include "world/ansi_art.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // Every input paints over the same record, made once.
  static const world::MapScreen before = [] {
    world::MapScreen record;
    for (size_t i = 0; i < record.bytes.size(); ++i) record.bytes[i] = static_cast<uint8_t>(i * 13);
    return record;
  }();
  static world::MapScreen screen;
  screen = before;
  const std::string_view art(reinterpret_cast<const char*>(data), size);
  const world::AnsiImport result = world::ImportAnsi(art, screen);
  if (result.brightBackgrounds < 0 || result.brightBackgrounds > 1600) abort();
  // Before the cells, after them, and in each cell after its glyph.
  using world::MapScreen;
  const auto same = [&](size_t from, size_t to) {
    return std::memcmp(&screen.bytes[from], &before.bytes[from], to - from) == 0;
  };
  if (!same(0, MapScreen::kCells) || !same(MapScreen::kHotSpots, screen.bytes.size())) abort();
  for (size_t cell = MapScreen::kCells; cell < MapScreen::kHotSpots; cell += world::kCellSize)
    for (size_t i = cell + MapScreen::kCellGlyph + 1; i < cell + world::kCellSize; ++i)
      if (screen.bytes[i] != before.bytes[i]) abort();
  for (int x = 1; x <= world::kScreenColumns; ++x)
    for (int y = 1; y <= world::kScreenRows; ++y) {
      if (screen.cellForeground(x, y) < 0 || screen.cellForeground(x, y) > 31) abort();
      if (screen.cellBackground(x, y) < 0 || screen.cellBackground(x, y) > 7) abort();
    }
  const world::AnsiExport out = world::ExportAnsi(screen, "20260101");
  static world::MapScreen again;
  again = before;
  world::ImportAnsi(out.bytes, again);
  for (int x = 1; x <= world::kScreenColumns; ++x)
    for (int y = 1; y <= world::kScreenRows; ++y) {
      const uint8_t glyph = screen.cellGlyph(x, y);
      if (again.cellGlyph(x, y) != (world::AnsiCannotHold(glyph) ? ' ' : glyph)) abort();
      if (again.cellForeground(x, y) != screen.cellForeground(x, y)) abort();
      if (again.cellBackground(x, y) != screen.cellBackground(x, y)) abort();
    }
  return 0;
}
