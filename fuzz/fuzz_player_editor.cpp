// Drives the player editor with arbitrary keys over a TRADER.DAT of a few
// accounts whose bytes come from the input as well. Whatever is typed, the
// editor never crashes or stops the program, TRADER.DAT keeps its size, and
// no account changes anywhere but in the fields the editor edits.
#include <fuzzer/FuzzedDataProvider.h>
#include <stdlib.h>

#include <cstdint>
#include <string>
#include <vector>

#include "fuzz_support.h"
#include "items/item_file.h"
#include "platform/clock.h"
#include "platform/keyboard.h"
#include "platform/stop.h"
#include "players/player_editor.h"
#include "players/player_file.h"

namespace {

using players::PlayerRecord;

const std::string& ScratchDirectory() {
  static const std::string& directory = []() -> const std::string& {
    const std::string& scratch = fuzz_support::ScratchDirectory();
    // Names for some variables, read from the current directory.
    fuzz_support::WriteFile(
        scratch + "VARLIST.DAT",
        "`t01 Inn visits\r\n`t07 Dragon kills\r\n`p02 Gold stolen\r\n`p99 Last\r\n");
    return scratch;
  }();
  return directory;
}

// The keys of the input (at most kMaxKeys: every key redraws, and a longer
// script reaches no screen that a shorter one cannot), then Esc and Q over
// and over to leave whatever screen the input ended in, then an end.
class FuzzKeys : public platform::KeySource {
 public:
  static constexpr int kMaxKeys = 256;
  explicit FuzzKeys(FuzzedDataProvider& input) : input_(input) {}
  platform::Key WaitKey() override {
    if (input_.remaining_bytes() > 0 && ++keys_ <= kMaxKeys) {
      const uint8_t ch = input_.ConsumeIntegral<uint8_t>();
      if (ch != 0) return platform::Char(ch);
      return platform::Extended(input_.ConsumeIntegral<uint8_t>());
    }
    if (++tail_ > 64) throw platform::ScriptExhausted();
    return platform::Char(tail_ % 2 == 1 ? 27 : 'Q');
  }
  bool KeyWaiting() override { return true; }

 private:
  FuzzedDataProvider& input_;
  int keys_ = 0;
  int tail_ = 0;
};

// Bytes the editor never changes: reserved bytes and the game's own states.
bool EditableByte(size_t i) {
  if (i < PlayerRecord::kBbsName + PlayerRecord::kBbsNameCapacity + 1) return true;  // names
  if (i >= PlayerRecord::kGoldInHand && i < PlayerRecord::kBankGold + 4) return true;
  if (i >= PlayerRecord::kSex && i < PlayerRecord::kSex + 2) return true;
  if (i >= PlayerRecord::kIsDead && i < PlayerRecord::kIsDead + 2) return true;
  if (i >= PlayerRecord::kIsDeleted && i < PlayerRecord::kIsDeleted + 2) return true;
  if (i >= PlayerRecord::kMapNumber && i < PlayerRecord::kMapNumber + 2) return true;
  if (i >= PlayerRecord::kPlayerX && i < 829) return true;  // position, items, variables
  return false;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const fuzz_support::InScratchDirectory inScratch;
  const std::string& directory = ScratchDirectory();
  fuzz_support::ResetForInput(directory);
  players::ResetPlayerFile();
  items::TheItemTable().bytes.fill(0);
  items::ItemDef(items::TheItemTable(), 1).setItemName("Rusty Dagger");
  items::ItemDef(items::TheItemTable(), 99).setItemName("`4Salt `%Sack");

  FuzzedDataProvider input(data, size);
  const int accounts = input.ConsumeIntegralInRange<int>(1, 4);
  std::vector<uint8_t> before;
  for (int n = 0; n < accounts; ++n) {
    PlayerRecord account;
    const std::vector<uint8_t> bytes =
        input.ConsumeBytes<uint8_t>(input.ConsumeIntegralInRange<size_t>(0, 64));
    // The first bytes of an account (its names) from the input, the rest a pattern.
    for (size_t i = 0; i < account.bytes.size(); ++i) {
      account.bytes[i] = i < bytes.size() ? bytes[i] : static_cast<uint8_t>(i * 31 + n);
    }
    before.insert(before.end(), account.bytes.begin(), account.bytes.end());
  }
  const std::string path = directory + "TRADER.DAT";
  fuzz_support::WriteFile(path, before);

  FuzzKeys keys(input);
  platform::SetKeySource(&keys);
  try {
    players::PlayerEditor();
  } catch (const platform::ProgramStop&) {
    abort();  // a sound file never stops the editor
  } catch (const platform::ScriptExhausted&) {
  }
  fuzz_support::CheckCursorOnScreen();

  const std::vector<uint8_t> after = fuzz_support::ReadFile(path);
  if (after.size() != before.size()) abort();
  for (size_t i = 0; i < after.size(); ++i) {
    if (after[i] != before[i] && !EditableByte(i % players::kPlayerRecordSize)) abort();
  }

  platform::SetKeySource(nullptr);
  platform::SetClock(nullptr);
  return 0;
}
