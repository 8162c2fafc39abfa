// Reads arbitrary bytes as MAP.DAT and as another file of its format, and
// carries a record through load, save, import and export. Whatever the
// bytes, nothing crashes; a record that is there comes into the buffer byte
// for byte; saving it back changes nothing; an export ends in the same
// bytes; every field reads inside its own bytes.
#include <fuzzer/FuzzedDataProvider.h>

#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "fuzz_support.h"
#include "game/data_directory.h"
#include "platform/stop.h"
#include "world/map_file.h"

namespace {

using fuzz_support::ReadFile;
using fuzz_support::WriteFile;

std::vector<uint8_t> Record(const std::vector<uint8_t>& file, int64_t n) {
  const auto begin = file.begin() + static_cast<std::ptrdiff_t>((n - 1) * world::kMapScreenSize);
  return {begin, begin + static_cast<std::ptrdiff_t>(world::kMapScreenSize)};
}

bool BufferIs(const std::vector<uint8_t>& bytes) {
  const auto& buffer = world::TheMapScreen().bytes;
  return bytes.size() == buffer.size() && std::equal(bytes.begin(), bytes.end(), buffer.begin());
}

// Every field of the buffer, read; the PStrings stay inside their fields.
void ReadEveryField() {
  const world::MapScreen& s = world::TheMapScreen();
  size_t sum = s.screenName().size() + s.randomRefFile().size() + s.randomRefName().size();
  if (s.screenName().size() > 30 || s.randomRefFile().size() > 12) abort();
  for (int x = 1; x <= world::kScreenColumns; ++x)
    for (int y = 1; y <= world::kScreenRows; ++y) {
      world::ConstMapCell cell(s, x, y);
      sum += static_cast<size_t>(cell.foreground() + cell.background() + cell.glyph() +
                                 cell.terrain());
    }
  for (int slot = 1; slot <= world::kHotSpotCount; ++slot) {
    world::ConstHotSpot h(s, slot);
    if (h.refName().size() > 12 || h.refFile().size() > 12) abort();
    sum += static_cast<size_t>(h.warpMap() + h.x() + h.y() + h.warpX() + h.warpY());
  }
  sum += static_cast<size_t>(s.randomChance()) + s.noFightingByte();
  volatile size_t keep = sum;
  (void)keep;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FuzzedDataProvider input(data, size);
  const fuzz_support::InScratchDirectory inScratch;
  fuzz_support::ResetInScratchDirectory();
  world::InitMapState();

  const int n = input.ConsumeIntegral<int16_t>() % 8;
  const bool import = input.ConsumeBool();
  const std::vector<uint8_t> file = input.ConsumeRemainingBytes<uint8_t>();
  const int64_t records = static_cast<int64_t>(file.size() / world::kMapScreenSize);
  WriteFile(import ? "OTHER.DAT" : "MAP.DAT", file);
  game::SetImportPath("./OTHER.DAT");

  world::TheMapScreen().bytes.fill(0xA5);
  // An import (a file the operator named) never stops: it answers with a
  // code. MAP.DAT itself stops the program on a record that is not there.
  int failed = 0;
  try {
    if (import)
      failed = world::ImportScreen(n);
    else
      world::LoadScreen(n);
  } catch (const platform::ProgramStop&) {
    if (import) abort();
    failed = -1;
  }
  if (failed != 0) {
    if (n >= 1 && n <= records) abort();  // a record that is there must load
    if (!BufferIs(std::vector<uint8_t>(world::kMapScreenSize, 0xA5))) abort();
    return 0;
  }
  if (n < 1 || n > records) abort();
  if (!BufferIs(Record(file, n))) abort();
  ReadEveryField();

  if (!import) {
    world::SaveScreen(n);
    if (ReadFile("MAP.DAT") != file) abort();
  }
  const int exported = world::AppendScreenTo("./EXPORT.DAT").record;
  if (exported != 1) abort();
  if (ReadFile("EXPORT.DAT") != Record(file, n)) abort();
  if (world::MapRecordCount() != world::kStartMapRecordCount) abort();
  return 0;
}
