#include "console/state.h"

namespace console {

// Calls each console module's reset in turn: print, keys, fields, windows.
void ResetConsoleState() {
  ResetPrintModule();
  ResetKeysModule();
  ResetFieldsModule();
  ResetWindowsModule();
}

}  // namespace console
