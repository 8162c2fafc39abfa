/*
 * Free memory is a settable figure; while unset (negative), it reports 2^40 bytes.
 */
#include "platform/memory.h"

namespace platform {
namespace {
int64_t limit = -1;
}

int64_t FreeMemory() {
  return limit >= 0 ? limit : (int64_t{1} << 40);
}
void SetFreeMemoryLimit(int64_t limitBytes) {
  limit = limitBytes;
}

}  // namespace platform
