#include "console/fields.h"

namespace console {
void ResetFieldsModule() {}
}  // namespace console
