// What the session's copy of a data file costs on a MAP.DAT of 30,000
// screens (about 344 MB): the first write of the session, which copies the
// whole file before it writes one record, against a later write, which only
// looks the file up as copied.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "common/backup.h"
#include "common/files.h"

namespace {

constexpr size_t kScreenSize = 11451;
constexpr int kScreens = 30000;

const std::string& Directory() {
  static const std::string directory = [] {
    char name[] = "/tmp/k2bench-backup-XXXXXX";
    if (mkdtemp(name) == nullptr) std::abort();
    static std::string path = std::string(name) + "/";
    std::atexit([] {
      std::error_code ignored;
      std::filesystem::remove_all(path, ignored);
    });
    std::ofstream out(path + "MAP.DAT", std::ios::binary);
    std::vector<char> screen(kScreenSize, 'm');
    for (int i = 0; i < kScreens; ++i) out.write(screen.data(), screen.size());
    return path;
  }();
  return directory;
}

void WriteOneScreen() {
  common::SetOpenMode(common::WriteDenyNone);
  common::RecordFile file;
  if (common::OpenForWriting(file, Directory() + "MAP.DAT", kScreenSize,
                             common::WriteOpen::InPlace) != 0) {
    std::abort();
  }
  std::vector<uint8_t> screen(kScreenSize, 's');
  file.Seek(kScreens / 2);
  file.Write(screen.data());
  file.Close();
}

void FirstWriteOfTheSession(benchmark::State& state) {
  for (auto _ : state) {
    state.PauseTiming();
    std::filesystem::remove_all(Directory() + "backup");
    common::StartBackupSession(Directory());
    state.ResumeTiming();
    WriteOneScreen();
  }
  state.SetBytesProcessed(state.iterations() * int64_t{kScreens} * int64_t{kScreenSize});
}
BENCHMARK(FirstWriteOfTheSession)->Unit(benchmark::kMillisecond)->Iterations(5);

void LaterWrite(benchmark::State& state) {
  std::filesystem::remove_all(Directory() + "backup");
  common::StartBackupSession(Directory());
  WriteOneScreen();
  for (auto _ : state) WriteOneScreen();
}
BENCHMARK(LaterWrite)->Unit(benchmark::kMicrosecond);

void WriteWithoutBackups(benchmark::State& state) {
  common::StartBackupSession("");
  for (auto _ : state) WriteOneScreen();
}
BENCHMARK(WriteWithoutBackups)->Unit(benchmark::kMicrosecond);

}  // namespace
