// The demo world's atlas (one PNG of every screen at full size) and the
// screen editor's undo history: the time an atlas takes, and the bytes one
// undo step holds for the usual kinds of change.
#include <benchmark/benchmark.h>
#include <stdlib.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "../tools/demo_data.h"
#include "world/map_file.h"
#include "world/screen_commands.h"
#include "world/screen_editor.h"

namespace {

std::string DemoDirectory() {
  static const std::string directory = [] {
    std::string pattern = (std::filesystem::temp_directory_path() / "k2bench-XXXXXX").string();
    if (!mkdtemp(pattern.data())) abort();
    if (!demo::MakeWorld(pattern)) abort();
    return pattern + "/";
  }();
  return directory;
}

void BM_DemoWorldAtlas(benchmark::State& state) {
  const std::string directory = DemoDirectory();
  for (auto _ : state) {
    if (world::AtlasCommand(directory, directory + "atlas.png") != 0) {
      state.SkipWithError("the atlas failed");
      break;
    }
  }
  state.counters["png_bytes"] =
      static_cast<double>(std::filesystem::file_size(directory + "atlas.png"));
}
BENCHMARK(BM_DemoWorldAtlas)->Unit(benchmark::kMillisecond);

// Bytes per undo step: a paint key on one cell (brush: four fields), a
// colour key (one field), and a stamp over the whole screen.
void BM_UndoStepBytes(benchmark::State& state) {
  const int kind = static_cast<int>(state.range(0));
  world::MapScreen before;
  for (size_t i = 0; i < before.bytes.size(); ++i) before.bytes[i] = static_cast<uint8_t>(i * 7);
  size_t steps = 0;
  world::EditHistory history;
  for (auto _ : state) {
    world::MapScreen after = before;
    const int x = static_cast<int>(steps % 80) + 1, y = static_cast<int>(steps / 80 % 20) + 1;
    if (kind == 0) {
      after.setCellForeground(x, y, 14), after.setCellBackground(x, y, 2);
      after.setCellGlyph(x, y, 32), after.setCellTerrain(x, y, 1);
    } else if (kind == 1) {
      after.setCellForeground(x, y, static_cast<int8_t>(before.cellForeground(x, y) ^ 1));
    } else {
      for (int cx = 1; cx <= 80; ++cx)
        for (int cy = 1; cy <= 20; ++cy) after.setCellGlyph(cx, cy, static_cast<uint8_t>(steps));
    }
    history.Record(before, after);
    ++steps;
    if (history.UndoCount() >= 1000) history.Clear();
  }
  world::EditHistory one;
  world::MapScreen after = before;
  if (kind == 0) {
    after.setCellForeground(5, 5, 14), after.setCellBackground(5, 5, 2);
    after.setCellGlyph(5, 5, 32), after.setCellTerrain(5, 5, 1);
  } else if (kind == 1) {
    after.setCellForeground(5, 5, static_cast<int8_t>(before.cellForeground(5, 5) ^ 1));
  } else {
    for (int cx = 1; cx <= 80; ++cx)
      for (int cy = 1; cy <= 20; ++cy) after.setCellGlyph(cx, cy, 1);
  }
  one.Record(before, after);
  state.counters["bytes_per_step"] = static_cast<double>(one.Bytes());
  state.counters["steps_in_16MB"] =
      static_cast<double>(world::EditHistory::kMaxBytes / std::max<size_t>(one.Bytes(), 1));
  state.SetLabel(kind == 0 ? "brush" : kind == 1 ? "colour" : "stamp");
}
BENCHMARK(BM_UndoStepBytes)->Arg(0)->Arg(1)->Arg(2);

}  // namespace
