#include "console/keys.h"

namespace console {
void ResetKeysModule() {}
}  // namespace console
