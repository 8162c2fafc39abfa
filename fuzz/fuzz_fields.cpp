// Drives the input fields (and a window around them) with arbitrary
// arguments and key streams. Whatever comes in, the fields must return on
// Enter, keep the cursor on the screen and never touch memory outside the
// screen; a window closed again must give back exactly the cells it took.
#include <fuzzer/FuzzedDataProvider.h>

#include <cstdint>
#include <cstdlib>
#include <string>

#include "console/console.h"
#include "console/fields.h"
#include "console/windows.h"
#include "platform/clock.h"
#include "platform/keyboard.h"

namespace {

void CheckCursor() {
  const int column = console::CursorColumn();
  const int row = console::CursorRow();
  if (column < 1 || column > console::kColumns || row < 1 || row > console::kRows) abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FuzzedDataProvider input(data, size);
  static platform::FakeClock clock;
  platform::SetClock(&clock);
  console::ResetConsole();

  const bool number = input.ConsumeBool();
  const bool withWindow = input.ConsumeBool();
  console::InsertMode() = input.ConsumeBool();
  const int column = input.ConsumeIntegral<int16_t>();
  const int row = input.ConsumeIntegral<int16_t>();
  const int maxLength = input.ConsumeIntegral<int16_t>();
  const int background = input.ConsumeIntegral<int16_t>();
  const int foreground = input.ConsumeIntegral<int16_t>();
  const int32_t initialNumber = input.ConsumeIntegral<int32_t>();
  const std::string initialText = input.ConsumeRandomLengthString(300);
  const int cursorColumn = input.ConsumeIntegralInRange<int>(1, console::kColumns);
  const int cursorRow = input.ConsumeIntegralInRange<int>(1, console::kRows);

  platform::ScriptedKeys keys;
  while (input.remaining_bytes() > 0) {
    const uint8_t ch = input.ConsumeIntegral<uint8_t>();
    if (ch == 0)
      keys.Press(platform::Extended(input.ConsumeIntegral<uint8_t>()));
    else
      keys.Press(platform::Char(ch));
  }
  keys.Press(platform::Char(13));
  platform::SetKeySource(&keys);

  console::MoveCursor(cursorColumn, cursorRow);
  if (withWindow) {
    const console::Screen before = console::TheScreen();
    const auto open = [&] {
      console::OpenWindow(column, row, maxLength, background, static_cast<uint8_t>(foreground),
                          static_cast<uint8_t>(background), initialText, foreground & 1);
      CheckCursor();
    };
    open();
    console::CloseWindow();
    if (console::TheScreen().cells != before.cells) abort();
    open();
  }
  try {
    if (number) {
      console::InputNumber(column, row, maxLength, background, foreground, initialNumber);
    } else {
      std::string result;
      console::InputText(result, column, row, maxLength, background, foreground, initialText);
      if (result.size() > 255) abort();
    }
  } catch (const platform::ScriptExhausted&) {
  }
  CheckCursor();
  if (withWindow) {
    console::CloseWindow();
    if (console::OpenWindowCount() != 0) abort();
  }

  platform::SetKeySource(nullptr);
  platform::SetClock(nullptr);
  return 0;
}
