#pragma once
// MAP.DAT: the game's screens, one record each.
namespace world {
// Start-up: the map state the world editor begins with.
void InitMapState();
}  // namespace world
