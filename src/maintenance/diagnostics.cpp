#include "maintenance/diagnostics.h"

#include <array>
#include <cstdint>
#include <string>

#include "common/files.h"
#include "common/format.h"
#include "console/keys.h"
#include "console/print.h"
#include "game/data_directory.h"
#include "players/player_file.h"

namespace maintenance {
namespace {

// UPDATE.TMP: where the running game keeps each account's position, one
// 7-byte record per account in the order of TRADER.DAT.
constexpr size_t kUpdateRecordSize = 7;
constexpr size_t kX = 0, kY = 1;  // signed bytes

}  // namespace

void ShowDiagnostics() {
  console::PrintLine("`c");
  common::SetOpenMode(common::ReadDenyNone);
  const std::string path = game::DataPath("UPDATE.TMP");
  common::RecordFile file;
  // Still refused after the wait: listed as far as it can be, like a file
  // that cannot be read.
  const int opened =
      common::RetryWhileDenied([&] { return file.OpenExisting(path, kUpdateRecordSize); });
  if (opened != 0 && opened != 5) return;
  if (!players::TryLoadAccountList()) {
    if (file.IsOpen()) file.Close();
    console::PrintLine("An error occurred reading TRADER.DAT!");
    console::MorePause();
    return;
  }

  // A listing only reads: a file it cannot read is reported, and the
  // configurator goes on with nothing lost.
  bool readError = false;
  bool cutShort = false;
  for (int k = 1;; ++k) {
    std::array<uint8_t, kUpdateRecordSize> record{};
    const int code = common::RetryWhileDenied([&] {
      const int seek = file.Seek(k - 1);
      return seek != 0 ? seek : file.Read(record.data());
    });
    if (code != 0) {
      readError = true;
      break;
    }
    const players::AccountEntry& entry = players::AccountListEntry(k);
    const auto x = static_cast<int8_t>(record[kX]);
    const auto y = static_cast<int8_t>(record[kY]);
    console::Print(" `0 " + entry.handle + "`2: X:`0" + common::GroupedDecimalText(x) + "`2 Y:`0" +
                   common::GroupedDecimalText(y));
    if (entry.isBattling == 1) console::Print(" `4BATTLE");
    if (entry.isBusy == 1) console::Print(" `4BUSY");
    console::PrintLine("");
    const uint64_t position = static_cast<uint64_t>(k) * kUpdateRecordSize;
    if (position >= common::FileLength(path)) break;
    // The account list ends here: records past it have no account to name.
    if (k == players::kMaxAccounts) {
      cutShort = true;
      break;
    }
  }
  if (file.IsOpen()) file.Close();
  if (readError) {
    console::PrintLine("An error occurred reading UPDATE.TMP!");
  } else {
    if (cutShort) {
      console::PrintLine("  `4Only the first " + common::DecimalText(players::kMaxAccounts) +
                         " players are listed.");
    }
    console::PrintLine("  Diagnostics finished, everything looks good.");
  }
  console::MorePause();
}

}  // namespace maintenance
