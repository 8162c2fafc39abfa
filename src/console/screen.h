#pragma once
// The screen value lives with the PC's text screen in platform/; the console
// kit and its callers use it under these names.
#include "platform/screen.h"

namespace console {

using platform::Cell;
using platform::CursorShape;
using platform::kColumns;
using platform::kRows;
using platform::Screen;

}  // namespace console
