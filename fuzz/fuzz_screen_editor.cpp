// Runs the screen editor with arbitrary keys on an arbitrary screen record:
// colours out of range, unknown terrain, hot spots off the screen, text
// lengths beyond their fields. Whatever comes in, the editor must not crash,
// the cursor stays on the 80 x 25 screen, and the bytes that no command
// edits (the reserved bytes of cells, hot spots and the screen) come out as
// they went in.
#include <fuzzer/FuzzedDataProvider.h>

#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "fuzz_support.h"
#include "game/data_directory.h"
#include "game/game_settings.h"
#include "platform/clock.h"
#include "platform/keyboard.h"
#include "platform/stop.h"
#include "world/map_file.h"
#include "world/screen_editor.h"

namespace {

using world::MapScreen;

// The offsets no command of the editor writes.
std::vector<size_t> ReservedOffsets() {
  std::vector<size_t> offsets;
  for (int x = 1; x <= world::kScreenColumns; ++x)
    for (int y = 1; y <= world::kScreenRows; ++y)
      for (size_t i : {3, 4}) offsets.push_back(MapScreen::CellOffset(x, y) + i);
  for (int slot = 1; slot <= world::kHotSpotCount; ++slot)
    for (size_t i = 32; i < world::kHotSpotSize; ++i)
      offsets.push_back(MapScreen::HotSpotOffset(slot) + i);
  for (size_t i = MapScreen::kReserved; i < world::kMapScreenSize; ++i) offsets.push_back(i);
  return offsets;
}

// ERROR.LOG, written when an import cannot be read, goes to the current
// directory: the scratch directory, which is the data directory too.
const std::string& DataDirectory() {
  return fuzz_support::ScratchDirectory();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const std::vector<size_t> reserved = ReservedOffsets();
  const fuzz_support::InScratchDirectory inScratch;
  fuzz_support::ResetForInput(DataDirectory());
  game::SetGameDefaults();
  // No program is started: an empty editor name is "not found", and
  // ResetForInput leaves no other editor to fall back on.
  game::TheGameSettings().setEditorPath("");

  // First the keys, then the record: its bytes repeated to fill it, so
  // that short inputs still give every field a value.
  FuzzedDataProvider input(data, size);
  // Every key redraws the status line: 256 keys still go round a row of
  // the screen in text mode, three times.
  const size_t keyBytes = input.ConsumeIntegralInRange<size_t>(0, 256);
  const std::vector<uint8_t> keyData = input.ConsumeBytes<uint8_t>(keyBytes);
  const std::vector<uint8_t> recordData = input.ConsumeRemainingBytes<uint8_t>();
  MapScreen record;
  fuzz_support::FillRepeating(record.bytes, recordData);
  world::TheMapScreen() = record;
  // The file L imports from by default holds this same record twice.
  std::vector<uint8_t> twice(record.bytes.begin(), record.bytes.end());
  twice.insert(twice.end(), record.bytes.begin(), record.bytes.end());
  fuzz_support::WriteFile(DataDirectory() + "MAP.DAT", twice);
  world::TheBlockBuffer() = {};

  platform::ScriptedKeys keys;
  for (size_t i = 0; i < keyData.size(); ++i) {
    if (keyData[i] == 0 && i + 1 < keyData.size())
      keys.Press(platform::Extended(keyData[++i]));
    else if (keyData[i] == 'A')
      continue;  // the .ANS export writes wherever it is told: not here
    else
      keys.Press(platform::Char(keyData[i]));
  }
  platform::SetKeySource(&keys);

  try {
    world::ScreenEditor();
  } catch (const platform::ScriptExhausted&) {
  } catch (const platform::ProgramStop&) {
    // An import that could not be read stops the program, as it should.
  }
  platform::SetKeySource(nullptr);

  fuzz_support::CheckCursorOnScreen();
  // An import from another file brings that file's bytes.
  if (game::ImportPath() == DataDirectory() + "MAP.DAT") {
    const MapScreen& after = world::TheMapScreen();
    for (size_t offset : reserved)
      if (after.bytes[offset] != record.bytes[offset]) abort();
  }
  return 0;
}
