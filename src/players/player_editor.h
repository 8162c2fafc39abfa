#pragma once
namespace players {
// The main menu's U entry: the player editor.
void PlayerEditor();
}  // namespace players
