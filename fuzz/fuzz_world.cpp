// Loads arbitrary WORLD.DAT and MAP.DAT bytes and drives the world editor
// with arbitrary keys on the headless screen. Whatever comes in, the editor
// must not crash, the cursor must stay on the screen, and the two files
// must keep their sizes except for screens appended to MAP.DAT.
//
// The files live in a scratch directory that is the current directory and
// the data directory ("./"). So that no key stream can name a file outside
// it, the export file's field only ever gets Enter, Esc or plain characters
// other than "/": a typed name is then a bare name in the scratch directory.
#include <fuzzer/FuzzedDataProvider.h>
#include <sys/stat.h>

#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "console/console.h"
#include "fuzz_support.h"
#include "platform/keyboard.h"
#include "platform/stop.h"
#include "world/map_file.h"
#include "world/world_editor.h"
#include "world/world_file.h"

namespace {

using fuzz_support::CheckCursorOnScreen;
using fuzz_support::WriteFile;

constexpr int kPromptRow = 24;  // where the export file is asked for

class GuardedKeys : public platform::KeySource {
 public:
  explicit GuardedKeys(platform::ScriptedKeys& keys) : keys_(keys) {}
  platform::Key WaitKey() override {
    CheckCursorOnScreen();
    platform::Key key = keys_.WaitKey();
    if (console::CursorRow() == kPromptRow) {
      if (key.ch == 0) return platform::Char(13);
      if (key.ch < 32 && key.ch != 13 && key.ch != 27) return platform::Char('x');
      if (key.ch == '/' || key.ch == 127) return platform::Char('x');
    }
    return key;
  }
  bool KeyWaiting() override { return keys_.KeyWaiting(); }

 private:
  platform::ScriptedKeys& keys_;
};

// -1 when the file is not there.
long long FileSize(const char* name) {
  struct stat info {};
  if (stat(name, &info) != 0) return -1;
  return static_cast<long long>(info.st_size);
}

// Bytes from the input, padded with zeros to size.
std::vector<uint8_t> Bytes(FuzzedDataProvider& input, size_t size) {
  std::vector<uint8_t> bytes = input.ConsumeBytes<uint8_t>(size);
  bytes.resize(size, 0);
  return bytes;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FuzzedDataProvider input(data, size);
  const fuzz_support::InScratchDirectory inScratch;
  fuzz_support::ResetInScratchDirectory();
  world::InitMapState();

  // WORLD.DAT: missing, one whole record, or any length.
  switch (input.ConsumeIntegralInRange<int>(0, 2)) {
    case 0:
      break;
    case 1:
      WriteFile("WORLD.DAT", Bytes(input, world::WorldRecord::kSize));
      break;
    default:
      WriteFile("WORLD.DAT", Bytes(input, input.ConsumeIntegralInRange<size_t>(0, 7000)));
  }
  // MAP.DAT: missing, or a few records and perhaps a part of one.
  if (input.ConsumeBool()) {
    const size_t records = input.ConsumeIntegralInRange<size_t>(0, 4);
    const size_t extra = input.ConsumeBool() ? input.ConsumeIntegralInRange<size_t>(0, 11450) : 0;
    WriteFile("MAP.DAT", Bytes(input, records * world::kMapScreenSize + extra));
  }
  const long long worldBefore = FileSize("WORLD.DAT");
  const long long mapBefore = FileSize("MAP.DAT");

  // Every key redraws at least the status line; 256 keys take the editor
  // into a screen and out again many times over.
  platform::ScriptedKeys keys;
  for (int n = 0; n < 256 && input.remaining_bytes() > 0; ++n) {
    const uint8_t ch = input.ConsumeIntegral<uint8_t>();
    if (ch == 0)
      keys.Press(platform::Extended(input.ConsumeIntegral<uint8_t>()));
    else
      keys.Press(platform::Char(ch));
  }
  GuardedKeys guarded(keys);
  platform::SetKeySource(&guarded);
  try {
    world::WorldEditor();
  } catch (const platform::ScriptExhausted&) {
  } catch (const platform::ProgramStop&) {
  }
  CheckCursorOnScreen();
  platform::SetKeySource(nullptr);

  // WORLD.DAT is created when missing and otherwise keeps its size.
  const long long worldAfter = FileSize("WORLD.DAT");
  if (worldBefore >= 0 && worldAfter != worldBefore) abort();
  if (worldBefore < 0 && worldAfter != -1 && worldAfter != world::WorldRecord::kSize) abort();
  // MAP.DAT only grows, by whole screens after its last whole record.
  const long long mapAfter = FileSize("MAP.DAT");
  const long long screen = static_cast<long long>(world::kMapScreenSize);
  if (mapAfter != mapBefore) {
    if (mapAfter < mapBefore || mapAfter % screen != 0) abort();
  }
  return 0;
}
