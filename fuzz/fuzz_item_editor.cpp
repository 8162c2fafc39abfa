// Runs the item editor, the item list export included, with arbitrary keys
// over an arbitrary item table. Whatever comes in: no crash; the bytes that
// no field of the editor covers never change; an item the editor could not
// have reached is unchanged; and when the editor is left with Q, ITEMS.DAT
// holds exactly the table.
#include <fuzzer/FuzzedDataProvider.h>
#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "fuzz_support.h"
#include "items/item_editor.h"
#include "items/item_file.h"
#include "platform/clock.h"
#include "platform/keyboard.h"

namespace {

// Reserved bytes of an item: kept as read whatever the operator does.
bool IsReserved(size_t offset) {
  return offset == 76 || offset == 83 || offset == 84 || offset == 89 || offset == 90 ||
         offset >= 167;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // The scratch directory is both the data directory (ITEMS.DAT) and the
  // current directory (ITEMS.TXT).
  const fuzz_support::InScratchDirectory inScratch;
  const std::string& directory = fuzz_support::ScratchDirectory();
  fuzz_support::ResetForInput(directory);

  FuzzedDataProvider input(data, size);
  // Every key redraws the item: 512 keys fill every field of several items.
  const std::string script = input.ConsumeRandomLengthString(512);
  const std::vector<uint8_t> rest = input.ConsumeRemainingBytes<uint8_t>();

  // The table: the rest of the input, repeated to fill all 99 items.
  items::ItemTable& table = items::TheItemTable();
  fuzz_support::FillRepeating(table.bytes, rest);
  const items::ItemTable before = table;

  // Each key that may step to another item: [ and ], and Enter, space and
  // Delete, which take the key the marker stands on.
  platform::ScriptedKeys keys;
  int steps = 0;
  for (size_t i = 0; i < script.size(); ++i) {
    const auto ch = static_cast<uint8_t>(script[i]);
    if (ch == 0 && i + 1 < script.size()) {
      const auto scan = static_cast<uint8_t>(script[++i]);
      keys.Press(platform::Extended(scan));
      steps += scan == platform::scan::kDelete;
    } else {
      keys.Press(platform::Char(ch));
      steps += ch == '[' || ch == ']' || ch == ' ' || ch == 13;
    }
  }
  keys.Type("\x1bQ\x1bQ");  // out of a field or a pause, then leave
  platform::SetKeySource(&keys);
  unlink((directory + "ITEMS.DAT").c_str());

  bool left = false;
  try {
    items::ItemEditor();
    left = true;
  } catch (const platform::ScriptExhausted&) {
  }

  // Starting from item 1, the editor can have reached only the items within
  // `steps` of it, either way round.
  const auto reachable = [steps](int number) {
    const int forward = (number - 1 + items::MaxItems) % items::MaxItems;
    const int backward = (items::MaxItems - forward) % items::MaxItems;
    return forward <= steps || backward <= steps;
  };
  for (int number = 1; number <= items::MaxItems; ++number) {
    const size_t base = (number - 1) * items::kItemDefSize;
    for (size_t offset = 0; offset < items::kItemDefSize; ++offset) {
      const bool same = table.bytes[base + offset] == before.bytes[base + offset];
      if (!same && (IsReserved(offset) || !reachable(number))) abort();
    }
  }
  if (left) {
    const std::vector<uint8_t> file = fuzz_support::ReadFile(directory + "ITEMS.DAT");
    if (file.size() != items::ItemTable::kSize) abort();
    if (!std::equal(file.begin(), file.end(), table.bytes.begin())) abort();
  }

  platform::SetKeySource(nullptr);
  platform::SetClock(nullptr);
  return 0;
}
