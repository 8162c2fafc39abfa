#include "console/windows.h"

namespace console {
void ResetWindowsModule() {}
}  // namespace console
