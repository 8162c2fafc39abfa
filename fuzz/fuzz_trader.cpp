// Reads an arbitrary TRADER.DAT as the player editor does: the account list,
// then each listed account read and written back unchanged. Whatever the
// file holds, the list stays within its 200 entries and 25-character names,
// a file that cannot be read stops with its message (never a crash), and the
// file keeps every byte.
#include <stdlib.h>

#include <cstdint>
#include <fstream>
#include <string>
#include <vector>

#include "common/files.h"
#include "console/console.h"
#include "game/data_directory.h"
#include "platform/clock.h"
#include "platform/stop.h"
#include "players/player_file.h"

namespace {

std::string ScratchDirectory() {
  char pattern[] = "/tmp/fuzz_trader-XXXXXX";
  if (mkdtemp(pattern) == nullptr) abort();
  return std::string(pattern) + "/";
}

std::vector<uint8_t> ReadAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const std::string directory = ScratchDirectory();
  static platform::FakeClock clock;
  platform::SetClock(&clock);
  console::ResetConsole();
  common::ResetFilesModule();
  players::ResetPlayerFile();
  game::SetDataDirectory(directory);
  const std::string path = directory + "TRADER.DAT";
  {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
  }

  const size_t whole = size / players::kPlayerRecordSize;
  const bool readable = size > 0 && (size % players::kPlayerRecordSize == 0 ||
                                     whole >= static_cast<size_t>(players::kMaxAccounts));
  try {
    players::LoadAccountList();
    if (!readable) abort();
    const int count = players::AccountCount();
    if (count < 1 || count > players::kMaxAccounts) abort();
    if (count != static_cast<int>(std::min<size_t>(whole, players::kMaxAccounts))) abort();
    for (int n = 1; n <= players::kMaxAccounts + 1; ++n) {
      if (players::AccountListEntry(n).handle.size() > 25) abort();
    }
    for (int n = 1; n <= std::min(count, 3); ++n) {
      players::ReadAccount(n);
      players::WriteAccount(n);
    }
  } catch (const platform::ProgramStop& stop) {
    if (readable || stop.exitCode == 0) abort();
  }
  const std::vector<uint8_t> after = ReadAll(path);
  if (after.size() != size || (size > 0 && memcmp(after.data(), data, size) != 0)) abort();

  platform::SetClock(nullptr);
  return 0;
}
