#pragma once
namespace world {
// The main menu's W entry: the world editor.
void WorldEditor();
}  // namespace world
