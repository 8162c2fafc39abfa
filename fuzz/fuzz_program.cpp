// The whole program on the headless screen: the input becomes the data
// directory's files (GAME, ITEMS, NODE1, WORLD, MAP, TRADER, UPDATE.TMP,
// VARLIST) and a key script; the real start-up and main menu run until the
// keys run out, then keys that leave every screen and Quit & Save.
//
// Whatever comes in: no crash and no sanitizer report; the cursor stays on
// the screen; the record files keep their size except for appended records
// (a file a reset deletes may go); nothing is written outside the data
// directory: the keys never type "/", so every name typed is a bare name in
// the scratch directory, and the operator's editor is never started (this
// target's RunEditor below stands in for the real one and runs nothing).
#include <fuzzer/FuzzedDataProvider.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <cstdint>
#include <string>
#include <vector>

#include "fuzz_support.h"
#include "platform/exec.h"
#include "platform/keyboard.h"
#include "platform/stop.h"
#include "shell/startup.h"

namespace platform {
// The screen editor's e key: the program named by GAME.DAT (from the input)
// is never run here, nor any other editor; it reads as one that is not there.
int RunEditor(const std::string&, const std::vector<std::string>&, const std::string&) {
  return exec_error::kNotFound;
}
}  // namespace platform

namespace {

using fuzz_support::CheckCursorOnScreen;

struct DataFile {
  const char* name;
  size_t recordSize;  // 0 for a text file
  size_t maxRecords;  // how many records an input may lay out
};

constexpr DataFile kFiles[] = {
    {"GAME.DAT", 2222, 1},   {"ITEMS.DAT", 20196, 1}, {"WORLD.DAT", 6231, 1}, {"MAP.DAT", 11451, 3},
    {"TRADER.DAT", 1193, 4}, {"UPDATE.TMP", 7, 8},    {"NODE1.DAT", 0, 0},    {"VARLIST.DAT", 0, 0},
};

// -1 when the file is not there.
long long FileSize(const char* name) {
  struct stat info {};
  if (stat(name, &info) != 0) return -1;
  return static_cast<long long>(info.st_size);
}

// A file from the input: missing, whole records (the input's bytes, then a
// pattern), or bytes of any length.
void LayOut(FuzzedDataProvider& input, const DataFile& file) {
  const int form = input.ConsumeIntegralInRange<int>(0, 3);
  if (form == 0) return;
  std::vector<uint8_t> bytes;
  if (file.recordSize != 0 && form != 3) {
    const size_t records = input.ConsumeIntegralInRange<size_t>(1, file.maxRecords);
    bytes = input.ConsumeBytes<uint8_t>(input.ConsumeIntegralInRange<size_t>(0, 256));
    const size_t given = bytes.size();
    bytes.resize(records * file.recordSize);
    for (size_t i = given; i < bytes.size(); ++i) bytes[i] = static_cast<uint8_t>(i * 7 + form);
  } else {
    bytes = input.ConsumeBytes<uint8_t>(input.ConsumeIntegralInRange<size_t>(0, 512));
  }
  fuzz_support::WriteFile(file.name, bytes);
}

// The input's keys ("/" turned into "x"), then keys that leave any screen
// and quit; a program that still waits after those ends the run.
class ProgramKeys : public platform::KeySource {
 public:
  explicit ProgramKeys(FuzzedDataProvider& input) : input_(input) {}
  platform::Key WaitKey() override {
    CheckCursorOnScreen();
    if (keys_ < 4000 && input_.remaining_bytes() > 0) {
      ++keys_;
      const uint8_t ch = input_.ConsumeIntegral<uint8_t>();
      if (ch == 0) return platform::Extended(input_.ConsumeIntegral<uint8_t>());
      return platform::Char(ch == '/' ? 'x' : ch);
    }
    static constexpr uint8_t kLeave[] = {27, 13, 'Q', 'q', ' ', 'N'};
    if (tail_ >= 300) throw platform::ScriptExhausted();
    return platform::Char(kLeave[tail_++ % sizeof kLeave]);
  }
  bool KeyWaiting() override { return true; }

 private:
  FuzzedDataProvider& input_;
  int keys_ = 0;
  int tail_ = 0;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FuzzedDataProvider input(data, size);
  const fuzz_support::InScratchDirectory inScratch;
  fuzz_support::ResetInScratchDirectory();
  long long before[std::size(kFiles)];
  for (size_t i = 0; i < std::size(kFiles); ++i) {
    LayOut(input, kFiles[i]);
    before[i] = FileSize(kFiles[i].name);
  }

  ProgramKeys keys(input);
  platform::SetKeySource(&keys);
  try {
    // As started from the scratch directory: that is the data directory.
    shell::RunConfigurator("./k2cfg");
  } catch (const platform::ScriptExhausted&) {
  } catch (const platform::ProgramStop&) {
  }
  CheckCursorOnScreen();
  platform::SetKeySource(nullptr);

  for (size_t i = 0; i < std::size(kFiles); ++i) {
    const DataFile& file = kFiles[i];
    if (file.recordSize == 0 || file.recordSize == 7) continue;
    const long long after = FileSize(file.name);
    const long long record = static_cast<long long>(file.recordSize);
    if (after == before[i] || after == -1) continue;  // kept, or deleted by a reset
    if (before[i] == -1) {
      // Created: the files the program makes hold whole records.
      if (after % record != 0) abort();
      continue;
    }
    if (file.maxRecords == 1) {
      // One record; a longer file may be cut to it when written.
      if (before[i] < record || after != record) abort();
    } else if (std::string(file.name) == "MAP.DAT") {
      // Screens appended after the last whole record.
      if (after < before[i] || after % record != 0) abort();
    } else {
      abort();  // TRADER.DAT: the configurator never adds or removes an account
    }
  }
  platform::SetClock(nullptr);
  return 0;
}
