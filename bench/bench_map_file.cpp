// The cost of creating, loading and saving one screen must not grow with
// MAP.DAT. Each operation is timed on a MAP.DAT of 1 record and of 30,000
// records (a sparse file of 343 MB that takes no room on the disk); the
// screen touched is always the last one. The files are opened under the
// program's default lock protocols, with a dosemu2 lock root in use.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

#include "common/files.h"
#include "game/data_directory.h"
#include "platform/share.h"
#include "world/map_file.h"

namespace {

// A scratch data directory holding a MAP.DAT of the given number of screens.
class MapFileOf {
 public:
  explicit MapFileOf(int64_t records) : records_(records) {
    char pattern[] = "/tmp/k2bench_mapXXXXXX";
    if (mkdtemp(pattern) == nullptr) abort();
    directory_ = std::string(pattern) + "/";
    game::SetDataDirectory(directory_);
    path_ = directory_ + "MAP.DAT";
    root_ = directory_ + "dosemu2_root";
    mkdir(root_.c_str(), 0755);
    platform::ShareSettings settings;
    platform::ParseShareProtocols(platform::kDefaultShareProtocols, settings);
    settings.dosemu2Roots = {root_};
    platform::SetShareSettings(settings);
    world::CreateScreen(1);  // one real screen, then room for the rest
    Restore();
  }
  ~MapFileOf() {
    unlink(path_.c_str());
    rmdir(root_.c_str());
    rmdir(directory_.c_str());
  }
  // Back to exactly records screens (after a CreateScreen made one more).
  void Restore() {
    if (truncate(path_.c_str(), records_ * static_cast<int64_t>(world::kMapScreenSize)) != 0)
      abort();
  }
  int records() const { return static_cast<int>(records_); }

 private:
  int64_t records_;
  std::string directory_;
  std::string path_;
  std::string root_;
};

// The file grows by one screen an iteration (a fixed number of them, so
// that the growth is the same for both sizes) and is cut back afterwards.
void Create(benchmark::State& state) {
  MapFileOf file(state.range(0));
  for (auto _ : state) benchmark::DoNotOptimize(world::CreateScreen(1234));
  file.Restore();
}

void Load(benchmark::State& state) {
  MapFileOf file(state.range(0));
  for (auto _ : state) {
    world::LoadScreen(file.records());
    benchmark::DoNotOptimize(world::TheMapScreen().bytes.data());
  }
}

void Save(benchmark::State& state) {
  MapFileOf file(state.range(0));
  for (auto _ : state) world::SaveScreen(file.records());
}

}  // namespace

BENCHMARK(Create)->Arg(1)->Arg(300)->Arg(30000)->Iterations(2000);
BENCHMARK(Load)->Arg(1)->Arg(30000);
BENCHMARK(Save)->Arg(1)->Arg(30000);
