#include "world/world_editor.h"

namespace world {
void WorldEditor() {}
}  // namespace world
