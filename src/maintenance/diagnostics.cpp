#include "maintenance/diagnostics.h"

namespace maintenance {
void ShowDiagnostics() {}
}  // namespace maintenance
