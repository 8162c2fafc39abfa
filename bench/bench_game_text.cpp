// The game as text on a large game: 30,000 screens (every one named, with two
// hot spots and its general information) and 10,000 players. Dump writes the
// whole game to /dev/null; load reads the whole dump back (every value
// compared, nothing changed, nothing written). peak_rss_MB is the process's
// peak resident memory so far: run one benchmark per process
// (--benchmark_filter) to read it for that command alone. CPU is the whole
// process's (a long document is parsed on a second thread).
#include <benchmark/benchmark.h>
#include <stdlib.h>
#include <sys/resource.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include "game/data_directory.h"
#include "text/text_commands.h"

namespace {

constexpr int kScreens = 30000;
constexpr int kPlayers = 10000;

template <typename Record>
void Write(std::FILE* file, const Record& record) {
  if (std::fwrite(record.data(), 1, Record::kSize, file) != Record::kSize) abort();
}

std::FILE* Create(const std::string& path) {
  std::FILE* file = std::fopen(path.c_str(), "wb");
  if (file == nullptr) abort();
  return file;
}

// A data directory holding the large game, made once.
const std::string& LargeGame() {
  static const std::string directory = [] {
    char pattern[] = "/tmp/k2bench_textXXXXXX";
    if (mkdtemp(pattern) == nullptr) abort();
    const std::string dir = std::string(pattern) + "/";
    game::GameSettings settings;
    settings.setEditorPath("/usr/bin/nano");
    settings.setPollMilliseconds(100);
    std::FILE* file = Create(dir + "GAME.DAT");
    Write(file, settings);
    std::fclose(file);
    items::ItemTable table;
    for (int k = 1; k <= items::MaxItems; ++k) {
      items::ItemDef item(table, k);
      item.setItemName("Item " + std::to_string(k));
      item.setGoldValue(k * 10);
    }
    file = Create(dir + "ITEMS.DAT");
    Write(file, table);
    std::fclose(file);
    world::WorldRecord worldRecord;
    for (int block = 1; block <= world::kBlockCount; ++block)
      worldRecord.setBlockMap(block, static_cast<int16_t>(block));
    file = Create(dir + "WORLD.DAT");
    Write(file, worldRecord);
    std::fclose(file);
    file = Create(dir + "MAP.DAT");
    for (int n = 1; n <= kScreens; ++n) {
      world::MapScreen screen;
      screen.setScreenName("Screen " + std::to_string(n));
      for (int slot = 1; slot <= 2; ++slot) {
        world::HotSpot spot(screen, slot);
        spot.setX(static_cast<int8_t>(10 * slot));
        spot.setY(5);
        spot.setRefFile("TOWN.REF");
        spot.setRefName("SHOP" + std::to_string(slot));
      }
      screen.setRandomChance(40);
      screen.setRandomRefFile("WILDS.REF");
      Write(file, screen);
    }
    std::fclose(file);
    file = Create(dir + "TRADER.DAT");
    for (int n = 1; n <= kPlayers; ++n) {
      players::PlayerRecord player;
      player.setHandle("Player " + std::to_string(n));
      player.setGoldInHand(n);
      player.setItemCount(1 + n % 99, 3);
      player.setExperience(n * 7);
      Write(file, player);
    }
    std::fclose(file);
    file = Create(dir + "NODE1.DAT");
    std::fputs("**Orvandel's Node Data System, for node 1\r\n", file);
    std::fclose(file);
    return dir;
  }();
  return directory;
}

double PeakMegabytes() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return static_cast<double>(usage.ru_maxrss) / 1024.0;
}

void BM_DumpLargeGame(benchmark::State& state) {
  game::SetDataDirectory(LargeGame());
  std::FILE* sink = std::fopen("/dev/null", "w");
  for (auto _ : state)
    if (text::DumpCommand({}, sink, stderr) != 0) abort();
  std::fclose(sink);
  state.counters["peak_rss_MB"] = PeakMegabytes();
}
BENCHMARK(BM_DumpLargeGame)->Unit(benchmark::kMillisecond)->Iterations(3)->MeasureProcessCPUTime();

void BM_LoadLargeGame(benchmark::State& state) {
  game::SetDataDirectory(LargeGame());
  const std::string document = LargeGame() + "../k2bench_text_dump.toml";
  {
    std::FILE* out = std::fopen(document.c_str(), "w");
    if (text::DumpCommand({}, out, stderr) != 0) abort();
    std::fclose(out);
  }
  state.counters["document_MB"] =
      static_cast<double>(std::filesystem::file_size(document)) / (1024.0 * 1024.0);
  std::FILE* sink = std::fopen("/dev/null", "w");
  for (auto _ : state)
    if (text::LoadCommand(document, sink, stderr) != 0) abort();
  std::fclose(sink);
  std::filesystem::remove(document);
  state.counters["peak_rss_MB"] = PeakMegabytes();
}
BENCHMARK(BM_LoadLargeGame)->Unit(benchmark::kMillisecond)->Iterations(3)->MeasureProcessCPUTime();

}  // namespace
