#include "players/player_editor.h"

namespace players {
void PlayerEditor() {}
}  // namespace players
