#include "game/game_settings.h"

#include <algorithm>

#include "common/clock.h"
#include "common/errors.h"
#include "common/files.h"
#include "console/keys.h"
#include "console/print.h"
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

// The byte ranges of the options this program edits.
constexpr common::FieldRange kOptionRanges[] = {
    {GameSettings::kInactiveDays, 4},
    {GameSettings::kEditorPath, GameSettings::kEditorPathCapacity + 1},
    {GameSettings::kPollMilliseconds, 4},
    {GameSettings::kUnlabelledSetting, 4},
    {GameSettings::kBufferKeystrokes, 1},
};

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
  SaveGameSettings();
  console::PrintLine("  `2Done.  You can now play locally by typing KELP2 from dos, for");
  console::PrintLine("  BBS setup check the (`!S`2)etup nodes option in this program, then have");
  console::PrintLine("  your BBS \"`%CALL KELP2 <NODE NUM>`2\" to run that configuration!");
  console::PrintLine("");
  console::PrintLine("  `!EXAMPLE:  `%CALL KELP2 1  (runs the node 1 configuration)`\\");
  console::MorePause();
}

void SaveGameSettings() {
  const std::string path = DataPath(kFileName);
  common::RecordFile file;
  GameSettings toWrite = state.settings;
  if (common::DataFileIsThere(path)) {
    // Read what is there now and change only the options the operator
    // changed. The file is opened as creating it would open it, read/write
    // in compatibility mode: a node that holds it that way lets this in,
    // where an exclusive open would wait and fail. (The existence test
    // above leaves its own mode in force.)
    common::SetOpenMode(common::ReadWriteCompat);
    common::OpenForWritingOrStop(file, path, GameSettings::kSize, common::WriteOpen::InPlace,
                                 "opening GAME.DAT for writing");
    GameSettings current;
    if (file.Read(current.data()) == 0) {
      toWrite = current;
      common::PutChangedFields(toWrite, state.settings, state.onDisk, kOptionRanges);
    }
    if (int code = file.Seek(0)) common::RuntimeError(code, "writing GAME.DAT");
  } else {
    common::OpenForWritingOrStop(file, path, GameSettings::kSize, common::WriteOpen::Replace,
                                 "creating GAME.DAT");
  }
  if (int code = file.Write(toWrite.data())) common::RuntimeError(code, "writing GAME.DAT");
  // A longer file keeps only the one record.
  if (int code = file.Truncate(1)) common::RuntimeError(code, "writing GAME.DAT");
  if (int code = file.Close()) common::RuntimeError(code, "closing GAME.DAT");
  state.settings = toWrite;
  state.onDisk = toWrite;
}

}  // namespace game
