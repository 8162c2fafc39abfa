// Shows arbitrary files, with keys waiting or not: the display must end,
// keep the cursor on the screen and never touch memory outside it.
#include <fuzzer/FuzzedDataProvider.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <string>

#include "console/console.h"
#include "console/textfile.h"
#include "platform/clock.h"
#include "platform/keyboard.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FuzzedDataProvider input(data, size);
  static platform::FakeClock clock;
  static const std::string name = "/tmp/k2cfg_fuzz_textfile_" + std::to_string(getpid()) + ".txt";
  platform::SetClock(&clock);
  console::ResetConsole();

  const bool allowStop = input.ConsumeBool();
  const size_t keyCount = input.ConsumeIntegralInRange<size_t>(0, 4);
  platform::ScriptedKeys keys;
  for (size_t i = 0; i < keyCount; ++i) {
    const uint8_t ch = input.ConsumeIntegral<uint8_t>();
    keys.Press(ch == 0 ? platform::Extended(input.ConsumeIntegral<uint8_t>()) : platform::Char(ch));
  }
  platform::SetKeySource(&keys);
  {
    const std::string bytes = input.ConsumeRemainingBytesAsString();
    std::ofstream(name, std::ios::binary | std::ios::trunc) << bytes;
  }

  try {
    console::ShowTextFile(name, allowStop);
  } catch (const platform::ScriptExhausted&) {
    // A mouse event counts as a waiting key, but the display takes no
    // clicks and waits for a real key, which the script does not hold.
  }
  const int column = console::CursorColumn();
  const int row = console::CursorRow();
  if (column < 1 || column > console::kColumns || row < 1 || row > console::kRows) abort();

  platform::SetKeySource(nullptr);
  platform::SetClock(nullptr);
  return 0;
}
