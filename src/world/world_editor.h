#pragma once
namespace world {
// The main menu's W entry: the world editor. The whole world as 80 x 20
// coloured blocks; every change goes straight to WORLD.DAT and MAP.DAT, so
// leaving writes nothing.
void WorldEditor();
}  // namespace world
