#include "game/game_settings.h"

#include <algorithm>
#include <vector>

#include "common/clock.h"
#include "common/errors.h"
#include "common/files.h"
#include "console/keys.h"
#include "console/print.h"
#include "console/saving.h"
#include "game/data_directory.h"

namespace game {
namespace {

struct SettingsState {
  GameSettings settings;
  // The record as it was last read from or written to the file: what the
  // operator changed is what differs from it.
  GameSettings onDisk;
};
SettingsState state;

constexpr const char* kFileName = "GAME.DAT";

// The byte ranges of the record's fields: what the operator (or a loaded
// document) changed is put in whole.
const std::vector<common::FieldRange> kOptionRanges = common::FieldRanges(kGameSettingsFields);

void ShowCreationScreen() {
  console::PrintLine("`c  `%** CREATING THE GAME.DAT FILE **");
  console::PrintLine("");
}

}  // namespace

GameSettings& TheGameSettings() {
  return state.settings;
}

void SetGameDefaults() {
  state.settings.bytes.fill(0);
  state.settings.setEditorPath("C:\\WINDOWS\\COMMAND\\EDIT.COM");
}

void LoadGameSettings() {
  common::SetOpenMode(common::ReadDenyWrite);
  const std::string path = DataPath(kFileName);
  if (common::DataFileIsThere(path)) {
    common::ReadFirstRecordOrStop(path, state.settings.data(), GameSettings::kSize, kFileName);
    state.onDisk = state.settings;
    return;
  }
  ShowCreationScreen();
  common::PauseHundredths(40);
  SetGameDefaults();
  GameSettings& s = state.settings;
  s.setInactiveDays(15);
  s.setPollMilliseconds(100);
  s.setUnlabelledSetting(100);
  s.setBufferKeystrokesByte(1);
  if (!SaveGameSettings()) return;
  console::PrintLine("  `2Done.  You can now play locally by typing KELP2 from dos, for");
  console::PrintLine("  BBS setup check the (`!S`2)etup nodes option in this program, then have");
  console::PrintLine("  your BBS \"`%CALL KELP2 <NODE NUM>`2\" to run that configuration!");
  console::PrintLine("");
  console::PrintLine("  `!EXAMPLE:  `%CALL KELP2 1  (runs the node 1 configuration)`\\");
  console::MorePause();
}

bool SaveGameSettings() {
  const std::string path = DataPath(kFileName);
  GameSettings toWrite = state.settings;
  // Read what is there now, in the open that writes it, and change only the
  // options the operator changed. The file is opened as creating it would
  // open it, read/write in compatibility mode: a node that holds it that
  // way lets this in, where an exclusive open would wait and fail.
  common::SetOpenMode(common::ReadWriteCompat);
  const auto merged = [&](const std::vector<uint8_t>& old, bool there) {
    if (there && old.size() >= GameSettings::kSize) {
      std::copy_n(old.begin(), GameSettings::kSize, toWrite.data());
      common::PutChangedFields(toWrite, state.settings, state.onDisk, kOptionRanges);
    }
    // A longer file keeps only the one record.
    return std::vector<uint8_t>(toWrite.data(), toWrite.data() + GameSettings::kSize);
  };
  if (!console::SaveOrReport(
          kFileName, [&] { return common::SaveWholeFile(path, GameSettings::kSize, merged); })) {
    return false;
  }
  state.settings = toWrite;
  state.onDisk = toWrite;
  return true;
}

}  // namespace game
