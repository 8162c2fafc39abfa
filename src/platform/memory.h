#pragma once
// Free memory for the screen windows' saved areas. A real machine has plenty;
// a test can lower the figure to see the out-of-memory stop.
#include <cstdint>

namespace platform {

int64_t FreeMemory();
// limitBytes < 0 removes the limit.
void SetFreeMemoryLimit(int64_t limitBytes);

}  // namespace platform
