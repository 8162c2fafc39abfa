// Bytes the terminal driver sends for one key of the screen editor. A
// scripted painting session runs the editor; before each key is read the
// screen is framed as the terminal would show it, and the frame that follows
// a key is that key's cost. Counters (bytes on the wire):
//   paint_median, paint_max  brush, colour, blink and mark keys
//   move_median, move_max    arrow keys
#include <benchmark/benchmark.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "console/console.h"
#include "platform/clock.h"
#include "platform/keyboard.h"
#include "platform/terminal.h"
#include "world/map_file.h"
#include "world/screen_editor.h"

namespace {

using platform::Key;

enum class Kind { Paint, Move, Other };

struct ScriptedKey {
  Key key;
  Kind kind;
};

// A sysop painting: a brush or colour on a cell, a step, now and then a
// row down; the same session every time.
std::vector<ScriptedKey> PaintingSession() {
  std::mt19937 rng(1234);
  const std::string paintKeys = "grfw123456789!@#$%^bhn`0";
  std::vector<ScriptedKey> script;
  for (int i = 0; i < 400; ++i) {
    script.push_back(
        {platform::Char(static_cast<uint8_t>(paintKeys[rng() % paintKeys.size()])), Kind::Paint});
    const uint8_t scanCode = (rng() % 5 == 0) ? platform::scan::kDown : platform::scan::kRight;
    script.push_back({platform::Extended(scanCode), Kind::Move});
  }
  script.push_back({platform::Char('q'), Kind::Other});
  return script;
}

// Frames the screen at every wait and hands out the script.
class FramingKeys : public platform::KeySource {
 public:
  explicit FramingKeys(std::vector<ScriptedKey> script) : script_(std::move(script)) {}
  Key WaitKey() override {
    out_.clear();
    writer_.Frame(console::TheScreen(), out_);
    if (next_ > 0) {
      const Kind kind = script_[next_ - 1].kind;
      if (kind == Kind::Paint) paint.push_back(out_.size());
      if (kind == Kind::Move) move.push_back(out_.size());
    }
    if (next_ >= script_.size()) throw platform::ScriptExhausted();
    return script_[next_++].key;
  }
  bool KeyWaiting() override { return next_ < script_.size(); }

  std::vector<size_t> paint, move;

 private:
  std::vector<ScriptedKey> script_;
  size_t next_ = 0;
  platform::FrameWriter writer_;
  std::string out_;
};

world::MapScreen FreshScreen() {
  world::MapScreen screen;
  screen.setScreenName("Screen 1");
  for (int x = 1; x <= world::kScreenColumns; ++x) {
    for (int y = 1; y <= world::kScreenRows; ++y) {
      screen.setCellForeground(x, y, 3);
      screen.setCellGlyph(x, y, 176);
    }
  }
  return screen;
}

double Median(std::vector<size_t> values) {
  std::sort(values.begin(), values.end());
  return static_cast<double>(values[values.size() / 2]);
}

double Max(const std::vector<size_t>& values) {
  return static_cast<double>(*std::max_element(values.begin(), values.end()));
}

void PaintingKeys(benchmark::State& state) {
  platform::FakeClock clock;
  platform::SetClock(&clock);
  const std::vector<ScriptedKey> script = PaintingSession();
  std::vector<size_t> paint, move;
  for (auto _ : state) {
    console::ResetConsole();
    world::TheMapScreen() = FreshScreen();
    FramingKeys keys(script);
    platform::SetKeySource(&keys);
    world::ScreenEditor();
    paint = keys.paint;
    move = keys.move;
  }
  platform::SetKeySource(nullptr);
  platform::SetClock(nullptr);
  state.counters["paint_median"] = Median(paint);
  state.counters["paint_max"] = Max(paint);
  state.counters["move_median"] = Median(move);
  state.counters["move_max"] = Max(move);
}
BENCHMARK(PaintingKeys)->Unit(benchmark::kMillisecond);

}  // namespace
