#include "console/textfile.h"

namespace console {

}  // namespace console
