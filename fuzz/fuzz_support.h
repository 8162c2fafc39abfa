#pragma once
// What the fuzz targets share: a scratch directory of the process's own,
// whole-file reads and writes, and the reset of the program's state before
// each input.
#include <fcntl.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <span>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

#include "common/files.h"
#include "console/console.h"
#include "game/data_directory.h"
#include "platform/clock.h"

namespace fuzz_support {

// A fresh directory made on the first call and removed with everything in
// it when the fuzzer exits; its path, ending in "/". It lies on /dev/shm
// (memory) when that is there, so that the files each input writes cost no
// disk. The name lives in a plain array, still there when exit handlers run.
inline const std::string& ScratchDirectory() {
  static char name[64];
  static const std::string directory = [] {
    const std::string base = access("/dev/shm", W_OK) == 0 ? "/dev/shm" : "/tmp";
    // A fuzzer that stopped on a finding ran no exit handler: its directory,
    // named after its process, is removed once that process is gone.
    std::error_code ignored;
    for (const auto& entry : std::filesystem::directory_iterator(base, ignored)) {
      const std::string left = entry.path().filename().string();
      int pid = 0;
      if (std::sscanf(left.c_str(), "k2fuzz-%d-", &pid) == 1 && pid > 0 && kill(pid, 0) != 0 &&
          errno == ESRCH && !entry.is_symlink(ignored))
        std::filesystem::remove_all(entry.path(), ignored);
    }
    std::snprintf(name, sizeof name, "%s/k2fuzz-%d-XXXXXX", base.c_str(),
                  static_cast<int>(getpid()));
    if (mkdtemp(name) == nullptr) abort();
    std::atexit([] {
      std::error_code ignored;
      std::filesystem::remove_all(name, ignored);
    });
    return std::string(name) + "/";
  }();
  return directory;
}

// For one input: the scratch directory is the current directory, so that
// files the program writes there (ERROR.LOG, exports, VARLIST.DAT) stay
// inside it; afterwards the directory the fuzzer started in is current
// again, so that corpus and artifact paths given relative to it still work.
class InScratchDirectory {
 public:
  InScratchDirectory() {
    static const int starting = open(".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (starting < 0) abort();
    starting_ = starting;
    if (chdir(ScratchDirectory().c_str()) != 0) abort();
  }
  ~InScratchDirectory() {
    if (fchdir(starting_) != 0) abort();
  }
  InScratchDirectory(const InScratchDirectory&) = delete;
  InScratchDirectory& operator=(const InScratchDirectory&) = delete;

 private:
  int starting_ = -1;
};

// Removes every file in directory, so that each input starts from nothing.
inline void EmptyDirectory(const std::string& directory) {
  std::error_code ignored;
  for (const auto& entry : std::filesystem::directory_iterator(directory, ignored))
    std::filesystem::remove_all(entry.path(), ignored);
}

// The whole file into bytes; empty when it cannot be read. Read at once
// into a buffer of the file's size, and the buffer may be one kept from
// input to input: under the sanitizers, growing or freshly mapping large
// buffers costs more than the program's own work.
inline void ReadFile(const std::string& path, std::vector<uint8_t>& bytes) {
  bytes.clear();
  const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return;
  struct stat info {};
  if (fstat(fd, &info) == 0 && info.st_size > 0) bytes.resize(static_cast<size_t>(info.st_size));
  size_t have = 0;
  for (;;) {
    if (have == bytes.size()) bytes.resize(bytes.size() + 4096);  // grew meanwhile
    const ssize_t got = read(fd, bytes.data() + have, bytes.size() - have);
    if (got <= 0) break;
    have += static_cast<size_t>(got);
  }
  close(fd);
  bytes.resize(have);
}

inline std::vector<uint8_t> ReadFile(const std::string& path) {
  std::vector<uint8_t> bytes;
  ReadFile(path, bytes);
  return bytes;
}

inline std::string ReadText(const std::string& path) {
  const std::vector<uint8_t> bytes = ReadFile(path);
  return std::string(bytes.begin(), bytes.end());
}

// Makes path hold exactly bytes; a scratch file that cannot be written is
// a fault of the harness, not a finding. An existing file is written over
// and then cut to length rather than emptied first, so that its pages in
// memory are reused from input to input.
inline void WriteFile(const std::string& path, std::span<const uint8_t> bytes) {
  const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0644);
  if (fd < 0) abort();
  size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t put =
        pwrite(fd, bytes.data() + done, bytes.size() - done, static_cast<off_t>(done));
    if (put <= 0) abort();
    done += static_cast<size_t>(put);
  }
  if (ftruncate(fd, static_cast<off_t>(bytes.size())) != 0) abort();
  if (close(fd) != 0) abort();
}

inline void WriteFile(const std::string& path, std::string_view text) {
  WriteFile(path, std::span(reinterpret_cast<const uint8_t*>(text.data()), text.size()));
}

// Fills out with pattern over and over (zeros when pattern is empty), a
// block at a time: a byte loop under the fuzzer's instrumentation costs
// more than the program's own work on a large record.
inline void FillRepeating(std::span<uint8_t> out, std::span<const uint8_t> pattern) {
  if (pattern.empty()) {
    std::fill(out.begin(), out.end(), uint8_t{0});
    return;
  }
  for (size_t at = 0; at < out.size(); at += pattern.size())
    std::copy_n(pattern.begin(), std::min(pattern.size(), out.size() - at), out.begin() + at);
}

// Before each input: a stopped clock, a blank console, no files held open
// and no error remembered, dataDirectory as the data directory, and no
// editor of the environment to run.
inline void ResetForInput(const std::string& dataDirectory) {
  // The screen editor's e key falls back to the operator's editors; none of
  // them may ever start under the fuzzer.
  static const bool noEditors = [] {
    unsetenv("VISUAL");
    unsetenv("EDITOR");
    return setenv("PATH", "/nonexistent", 1) == 0;
  }();
  (void)noEditors;
  static platform::FakeClock clock;
  platform::SetClock(&clock);
  console::ResetConsole();
  common::ResetFilesModule();
  game::SetDataDirectory(dataDirectory);
}

// Before each input of a target that works in its scratch directory, as
// current and data directory ("./"), inside an InScratchDirectory: the reset
// above, and no file left over from the input before.
inline void ResetInScratchDirectory() {
  ResetForInput("./");
  EmptyDirectory("./");
}

// The cursor must stay on the 80 x 25 screen whatever the input did.
inline void CheckCursorOnScreen() {
  const int column = console::CursorColumn();
  const int row = console::CursorRow();
  if (column < 1 || column > console::kColumns || row < 1 || row > console::kRows) abort();
}

}  // namespace fuzz_support
