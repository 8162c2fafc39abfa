#pragma once
// GAME.DAT: the game-wide settings, one record of 2222 bytes. The game's
// nodes keep their own state in the bytes this program does not know, so
// those bytes are carried through untouched.
#include <cstdint>
#include <string>
#include <string_view>

#include "common/record.h"
#include "common/record_fields.h"

namespace game {

struct GameSettings : common::RecordBytes<2222> {
  static constexpr size_t kInactiveDays = 8;  // signed 32-bit
  static constexpr size_t kEditorPath = 162;  // PString of at most 60
  static constexpr size_t kEditorPathCapacity = 60;
  static constexpr size_t kPollMilliseconds = 223;   // signed 32-bit
  static constexpr size_t kUnlabelledSetting = 227;  // signed 32-bit, not shown
  static constexpr size_t kBufferKeystrokes = 231;   // Boolean byte

  int32_t inactiveDays() const { return I32(kInactiveDays); }
  void setInactiveDays(int32_t days) { SetI32(kInactiveDays, days); }
  std::string editorPath() const { return PString(kEditorPath, kEditorPathCapacity); }
  void setEditorPath(std::string_view path) { SetPString(kEditorPath, kEditorPathCapacity, path); }
  int32_t pollMilliseconds() const { return I32(kPollMilliseconds); }
  void setPollMilliseconds(int32_t ms) { SetI32(kPollMilliseconds, ms); }
  int32_t unlabelledSetting() const { return I32(kUnlabelledSetting); }
  void setUnlabelledSetting(int32_t value) { SetI32(kUnlabelledSetting, value); }
  // The stored byte as it is: the options editor flips 0 to 1 and any other value to 0.
  uint8_t bufferKeystrokesByte() const { return U8(kBufferKeystrokes); }
  bool bufferKeystrokes() const { return Flag(kBufferKeystrokes); }
  void setBufferKeystrokesByte(uint8_t value) { SetU8(kBufferKeystrokes, value); }
};
static_assert(sizeof(GameSettings::bytes) == 2222);

// Every field of GAME.DAT, in file order, under the names the game's
// documentation gives them.
inline constexpr common::RecordField kGameSettingsFields[] = {
    {"reserved0", common::FieldType::Bytes, 0, 8},
    {"inactiveDays", common::FieldType::Int32, GameSettings::kInactiveDays},
    {"reserved12", common::FieldType::Bytes, 12, 150},
    {"editorPath", common::FieldType::Text, GameSettings::kEditorPath,
     GameSettings::kEditorPathCapacity},
    {"pollMilliseconds", common::FieldType::Int32, GameSettings::kPollMilliseconds},
    {"unlabelledSetting", common::FieldType::Int32, GameSettings::kUnlabelledSetting},
    {"bufferKeystrokes", common::FieldType::Flag, GameSettings::kBufferKeystrokes},
    {"reserved232", common::FieldType::Bytes, 232, 1990},
};

// The settings held for the whole run.
GameSettings& TheGameSettings();

void SetGameDefaults();
// Makes the buffer equal to GAME.DAT, creating the file (with its first-run
// screen) when there is none.
void LoadGameSettings();
// Writes the buffer as GAME.DAT, in compatibility mode as a create would.
// When the file is there, it is read again in the same open and only the
// options changed since it was loaded are put into it, so whatever a node
// of the game wrote meanwhile stays; a longer file is cut to the record.
// A file that would not change is not written. A save that fails is shown
// on the screen and leaves the file as it was; false then.
bool SaveGameSettings();

}  // namespace game
