/*
 * Writes a demo GAME.DAT from a GameSettings with five values set, only when no GAME.DAT exists.
 */
#include "demo_data.h"
#include "game/game_settings.h"

namespace demo {

bool MakeSettings(const std::filesystem::path& directory) {
  game::GameSettings settings;
  settings.setEditorPath("/usr/bin/nano");
  settings.setInactiveDays(15);
  settings.setPollMilliseconds(100);
  settings.setUnlabelledSetting(100);
  settings.setBufferKeystrokesByte(1);
  return WriteIfMissing(directory / "GAME.DAT", settings);
}

}  // namespace demo
