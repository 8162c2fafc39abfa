#include "console/print.h"

namespace console {

}  // namespace console
