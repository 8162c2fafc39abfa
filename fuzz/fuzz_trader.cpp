// Reads an arbitrary TRADER.DAT as the player editor does: the account list,
// then each listed account read and written back unchanged. The input gives
// the number of records (past the list's 200 too), a partial last record,
// and the first bytes of each record (names, lengths, states). Whatever the
// file holds, the list stays within its 200 entries and 25-character names,
// a file that cannot be read stops with its message (never a crash), and the
// file keeps every byte.
#include <fuzzer/FuzzedDataProvider.h>
#include <stdlib.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "fuzz_support.h"
#include "platform/clock.h"
#include "platform/stop.h"
#include "players/player_file.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string& directory = fuzz_support::ScratchDirectory();
  fuzz_support::ResetForInput(directory);
  players::ResetPlayerFile();
  FuzzedDataProvider input(data, size);
  const size_t records = input.ConsumeBool() ? input.ConsumeIntegralInRange<size_t>(0, 4)
                                             : input.ConsumeIntegralInRange<size_t>(195, 205);
  const size_t partial = input.ConsumeBool() ? input.ConsumeIntegralInRange<size_t>(1, 1192) : 0;
  // Buffers kept from input to input (a file of 200 accounts is 240 KB).
  static std::vector<uint8_t> file;
  static std::vector<uint8_t> after;
  // The filler under the fuzzed heads, made once for the largest file: 205
  // accounts and a part of one.
  static const std::vector<uint8_t> filler = [] {
    std::vector<uint8_t> bytes((205 + 1) * players::kPlayerRecordSize);
    for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<uint8_t>(i * 29);
    return bytes;
  }();
  file.assign(filler.begin(), filler.begin() + static_cast<std::ptrdiff_t>(
                                                   records * players::kPlayerRecordSize + partial));
  for (size_t start = 0; start < file.size() && input.remaining_bytes() > 0;
       start += players::kPlayerRecordSize) {
    const std::vector<uint8_t> head =
        input.ConsumeBytes<uint8_t>(input.ConsumeIntegralInRange<size_t>(0, 130));
    std::copy_n(head.begin(), std::min(head.size(), file.size() - start), file.begin() + start);
  }
  size = file.size();
  const std::string path = directory + "TRADER.DAT";
  fuzz_support::WriteFile(path, file);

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
  fuzz_support::ReadFile(path, after);
  if (after.size() != size || after != file) abort();

  platform::SetClock(nullptr);
  return 0;
}
