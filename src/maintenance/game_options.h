#pragma once
namespace maintenance {
// The four game-wide options of GAME.DAT, edited in memory; Quit & Save writes them.
void GameOptionsEditor();
}  // namespace maintenance
