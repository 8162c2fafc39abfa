#include "console/print.h"

namespace console {
void ResetPrintModule() {}
}  // namespace console
