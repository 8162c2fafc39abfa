#include "world/map_file.h"

namespace world {
void InitMapState() {}
}  // namespace world
