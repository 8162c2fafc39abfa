// The cost of handling one key in the hot-key prompt: draw the marker, read
// the key, match it against the menu's keys, erase the marker.
#include <benchmark/benchmark.h>

#include "console/console.h"
#include "console/keys.h"
#include "platform/keyboard.h"

namespace {

void BM_HotKeyPromptOneKey(benchmark::State& state) {
  console::ResetConsole();
  platform::ScriptedKeys keys;
  platform::SetKeySource(&keys);
  for (auto _ : state) {
    keys.Type("q");
    benchmark::DoNotOptimize(console::HotKeyPrompt("GSWUDIRQ", 1, 5, 0));
  }
  platform::SetKeySource(nullptr);
}
BENCHMARK(BM_HotKeyPromptOneKey);

// Walking the marker: Down then Enter, two keys per prompt.
void BM_HotKeyPromptMoveAndPick(benchmark::State& state) {
  console::ResetConsole();
  platform::ScriptedKeys keys;
  platform::SetKeySource(&keys);
  for (auto _ : state) {
    keys.Press({platform::Extended(platform::scan::kDown), platform::Char(13)});
    benchmark::DoNotOptimize(console::HotKeyPrompt("GSWUDIRQ", 1, 5, 0));
  }
  platform::SetKeySource(nullptr);
}
BENCHMARK(BM_HotKeyPromptMoveAndPick);

}  // namespace
