// Lists an arbitrary UPDATE.TMP beside a small TRADER.DAT whose names come
// from the input too. The listing only reads: whatever the file holds, it
// returns to the menu after one MORE (or at once when there is no file),
// never stops the program, and keeps the cursor on the screen.
#include <fuzzer/FuzzedDataProvider.h>
#include <stdlib.h>

#include <cstdint>
#include <string>
#include <vector>

#include "fuzz_support.h"
#include "maintenance/diagnostics.h"
#include "platform/clock.h"
#include "platform/keyboard.h"
#include "platform/stop.h"
#include "players/player_file.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string& directory = fuzz_support::ScratchDirectory();
  fuzz_support::ResetForInput(directory);
  players::ResetPlayerFile();

  FuzzedDataProvider input(data, size);
  const int accounts = input.ConsumeIntegralInRange<int>(0, 4);
  std::vector<uint8_t> trader;
  for (int n = 0; n < accounts; ++n) {
    players::PlayerRecord account;
    const std::string handle = input.ConsumeRandomLengthString(30);
    account.setHandle(handle);
    account.bytes[0] = input.ConsumeIntegral<uint8_t>();  // any length byte
    account.setIsBusy(input.ConsumeIntegralInRange<int16_t>(0, 2));
    account.setIsBattling(input.ConsumeIntegralInRange<uint8_t>(0, 2));
    trader.insert(trader.end(), account.bytes.begin(), account.bytes.end());
  }
  std::remove((directory + "TRADER.DAT").c_str());
  if (accounts > 0) fuzz_support::WriteFile(directory + "TRADER.DAT", trader);
  const bool withUpdate = input.ConsumeBool();
  std::remove((directory + "UPDATE.TMP").c_str());
  if (withUpdate)
    fuzz_support::WriteFile(directory + "UPDATE.TMP", input.ConsumeRemainingBytes<uint8_t>());

  platform::ScriptedKeys keys;
  keys.Press(platform::Char(' '));
  platform::SetKeySource(&keys);
  try {
    maintenance::ShowDiagnostics();
  } catch (const platform::ProgramStop&) {
    abort();  // a listing never ends the program
  } catch (const platform::ScriptExhausted&) {
    abort();  // one MORE at most
  }
  if (keys.Remaining() != (withUpdate ? 0u : 1u)) abort();
  fuzz_support::CheckCursorOnScreen();

  platform::SetKeySource(nullptr);
  platform::SetClock(nullptr);
  return 0;
}
