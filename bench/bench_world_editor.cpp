// Bytes the terminal is sent for the world editor: one cursor move (the
// status line included) and the full redraws. Each figure is a counter:
// bytes = what one such step costs on the wire.
#include <benchmark/benchmark.h>
#include <stdlib.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "console/console.h"
#include "game/data_directory.h"
#include "platform/clock.h"
#include "platform/keyboard.h"
#include "platform/stop.h"
#include "platform/terminal.h"
#include "world/map_file.h"
#include "world/world_editor.h"
#include "world/world_file.h"

namespace {

using platform::Char;
using platform::Extended;

// Keeps the screen as it stands each time the editor waits for a key.
class FrameKeys : public platform::KeySource {
 public:
  explicit FrameKeys(platform::ScriptedKeys& keys) : keys_(keys) {}
  platform::Key WaitKey() override {
    frames.push_back(console::TheScreen());
    return keys_.WaitKey();
  }
  bool KeyWaiting() override { return keys_.KeyWaiting(); }
  std::vector<console::Screen> frames;

 private:
  platform::ScriptedKeys& keys_;
};

// A world of mixed blocks in a scratch directory; the editor is run with
// keys and the screens at its waits are returned (the first is the map as
// entered).
std::vector<console::Screen> ScreensOf(platform::ScriptedKeys keys) {
  char pattern[] = "/tmp/k2bench_worldXXXXXX";
  if (mkdtemp(pattern) == nullptr) abort();
  const std::string directory = std::string(pattern) + "/";
  game::SetDataDirectory(directory);
  world::LoadWorld();
  for (int b = 1; b <= world::kBlockCount; ++b) {
    if (b % 3 != 0) world::TheWorldRecord().setBlockMap(b, 1);
    world::TheWorldRecord().setBlockVisibility(b, b % 2);
  }
  world::SaveWorld();
  world::CreateScreen(1);
  platform::FakeClock clock;
  platform::SetClock(&clock);
  console::ResetConsole();
  FrameKeys frameKeys(keys);
  platform::SetKeySource(&frameKeys);
  try {
    world::WorldEditor();
  } catch (const platform::ScriptExhausted&) {
  }
  platform::SetKeySource(nullptr);
  platform::SetClock(nullptr);
  unlink((directory + "WORLD.DAT").c_str());
  unlink((directory + "MAP.DAT").c_str());
  rmdir(directory.c_str());
  return std::move(frameKeys.frames);
}

// The bytes from frame from to frame to, the terminal showing from.
size_t Cost(const console::Screen& from, const console::Screen& to) {
  platform::FrameWriter writer;
  std::string out;
  writer.Frame(from, out);
  out.clear();
  writer.Frame(to, out);
  return out.size();
}

void Measure(benchmark::State& state, const console::Screen& from, const console::Screen& to) {
  size_t bytes = 0;
  for (auto _ : state) {
    bytes = Cost(from, to);
    benchmark::DoNotOptimize(bytes);
  }
  state.counters["bytes"] = static_cast<double>(bytes);
}

// One step right in the middle of the map.
void CursorMove(benchmark::State& state) {
  platform::ScriptedKeys keys;
  for (int i = 0; i < 40; ++i) keys.Press(Extended(platform::scan::kRight));
  for (int i = 0; i < 10; ++i) keys.Press(Extended(platform::scan::kDown));
  auto frames = ScreensOf(keys);
  Measure(state, frames.at(frames.size() - 2), frames.back());
}

// One step with the screen's name shown under the map.
void CursorMoveShowingNames(benchmark::State& state) {
  platform::ScriptedKeys keys;
  keys.Press(Char('s'));
  for (int i = 0; i < 41; ++i) keys.Press(Extended(platform::scan::kRight));
  auto frames = ScreensOf(keys);
  Measure(state, frames.at(frames.size() - 2), frames.back());
}

// Entering the editor: the whole map painted over a blank screen.
void FullRedrawOnEntry(benchmark::State& state) {
  auto frames = ScreensOf({});
  Measure(state, console::Screen{}, frames.at(0));
}

// The full redraw after T: the map painted again, one block changed.
void FullRedrawAfterToggle(benchmark::State& state) {
  platform::ScriptedKeys keys;
  keys.Press(Char('t'));
  auto frames = ScreensOf(keys);
  Measure(state, frames.at(0), frames.at(1));
}

}  // namespace

BENCHMARK(CursorMove);
BENCHMARK(CursorMoveShowingNames);
BENCHMARK(FullRedrawOnEntry);
BENCHMARK(FullRedrawAfterToggle);
