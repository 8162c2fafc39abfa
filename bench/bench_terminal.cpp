// Bytes the terminal driver sends per frame. The figures are counters:
// bytes = what one frame costs on the wire.
#include <benchmark/benchmark.h>

#include <random>

#include "platform/terminal.h"

namespace {

using platform::FrameWriter;
using platform::Screen;

// Random characters (all 256) in random colours (foreground 0-15,
// background 0-7); with blink, the attribute byte is random as a whole.
Screen RandomScreen(unsigned seed, bool blink = false) {
  std::mt19937 rng(seed);
  Screen s;
  const uint8_t mask = blink ? 0xFF : 0x7F;
  for (auto& cell : s.cells)
    cell = {static_cast<uint8_t>(rng()), static_cast<uint8_t>(rng() & mask)};
  return s;
}

// Two frames alternate; the counter is the cost of one.
void Run(benchmark::State& state, const Screen& a, const Screen& b,
         platform::TerminalTraits traits) {
  FrameWriter writer(traits);
  std::string out;
  writer.Frame(a, out);
  size_t bytes = 0;
  int64_t frames = 0;
  bool toB = true;
  for (auto _ : state) {
    out.clear();
    writer.Frame(toB ? b : a, out);
    bytes += out.size();
    ++frames;
    toB = !toB;
    benchmark::DoNotOptimize(out.data());
  }
  state.counters["bytes"] = static_cast<double>(bytes) / static_cast<double>(frames);
}

// A character typed into a field: the cell at the cursor changes and the
// cursor moves one column on; with a status line, a counter on the bottom
// row changes too.
void Typing(benchmark::State& state, bool status) {
  Screen a;
  a.cursorColumn = 20;
  a.cursorRow = 10;
  for (int c = 20; c < 40; ++c) a.At(c, 10).attr = 0x1F;
  for (int c = 1; c <= 80; ++c) a.At(c, 25).attr = 0x70;
  Screen b = a;
  b.At(20, 10).ch = 'x';
  b.cursorColumn = 21;
  if (status) b.At(70, 25).ch = '2';
  FrameWriter writer;
  std::string out;
  writer.Frame(a, out);
  size_t bytes = 0;
  int64_t frames = 0;
  for (auto _ : state) {
    out.clear();
    writer.Frame(b, out);
    bytes += out.size();
    ++frames;
    state.PauseTiming();
    out.clear();
    writer.Frame(a, out);  // back, not counted
    state.ResumeTiming();
  }
  state.counters["bytes"] = static_cast<double>(bytes) / static_cast<double>(frames);
}

void TypedCharacter(benchmark::State& state) {
  Typing(state, false);
}

void TypedCharacterWithStatus(benchmark::State& state) {
  Typing(state, true);
}

// One cell in the middle changes character and colour; the cursor stays
// visible at row 24 (where a prompt would have it). With no cursor save on
// the alternate screen, the cursor goes to the cell and back by position:
// two CUPs of 8 bytes around the cell's colour and glyph.
void OneCellChanged(benchmark::State& state) {
  Screen a;
  a.cursorRow = 24;
  a.cursorColumn = 10;
  Screen b = a;
  b.At(40, 12) = {0xDB, 0x1E};
  Run(state, a, b, {});
}

void OneCellChangedCursorHidden(benchmark::State& state) {
  Screen a;
  a.cursorShape = platform::CursorShape::Hidden;
  Screen b = a;
  b.At(40, 12) = {0xDB, 0x1E};
  Run(state, a, b, {});
}

void FullRepaintRandom(benchmark::State& state) {
  Run(state, RandomScreen(1), RandomScreen(2), {});
}

void FullRepaintRandomWithBlink(benchmark::State& state) {
  Run(state, RandomScreen(1, true), RandomScreen(2, true), {});
}

void FullRepaintRandomEightColours(benchmark::State& state) {
  Run(state, RandomScreen(1), RandomScreen(2), {true, false});
}

void NothingChanged(benchmark::State& state) {
  Screen a = RandomScreen(3);
  Run(state, a, a, {});
}

}  // namespace

BENCHMARK(OneCellChanged);
BENCHMARK(OneCellChangedCursorHidden);
BENCHMARK(TypedCharacter);
BENCHMARK(TypedCharacterWithStatus);
BENCHMARK(FullRepaintRandom);
BENCHMARK(FullRepaintRandomWithBlink);
BENCHMARK(FullRepaintRandomEightColours);
BENCHMARK(NothingChanged);
