// Drives the input fields (and a window around them) with arbitrary
// arguments and key streams. Whatever comes in, the fields must return on
// Enter, keep the cursor on the screen and never touch memory outside the
// screen; a window closed again must give back exactly the cells it took.
// A field left alone answers its initial value; a number field answers a
// number within its limits, and rings once exactly when it refuses.
#include <fuzzer/FuzzedDataProvider.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <utility>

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
  const auto form = input.PickValueInArray(
      {console::NumberForm::Digits, console::NumberForm::Text, console::NumberForm::GroupedText});
  int32_t lowest = input.ConsumeIntegral<int32_t>();
  int32_t highest = input.ConsumeIntegral<int32_t>();
  if (lowest > highest) std::swap(lowest, highest);
  const bool withWindow = input.ConsumeBool();
  console::InsertMode() = input.ConsumeBool();
  const int column = input.ConsumeIntegral<int16_t>();
  const int row = input.ConsumeIntegral<int16_t>();
  const int maxLength = input.ConsumeIntegral<int16_t>();
  const int background = input.ConsumeIntegral<int16_t>();
  const int foreground = input.ConsumeIntegral<int16_t>();
  const int32_t initialNumber = input.ConsumeIntegralInRange<int32_t>(lowest, highest);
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
    const uint32_t bells = console::TheScreen().bells;
    if (number) {
      const console::NumberAnswer<int32_t> answer = console::InputNumberWithin(
          {column, row, maxLength, background, foreground}, initialNumber, {lowest, highest}, form);
      if (answer.value < lowest || answer.value > highest) abort();
      if (!answer.Accepted() && answer.value != initialNumber) abort();
      if (answer.refused && !answer.edited) abort();
      if (console::TheScreen().bells - bells != (answer.refused ? 1u : 0u)) abort();
    } else {
      const console::TextAnswer answer =
          console::InputText({column, row, maxLength, background, foreground}, initialText);
      if (answer.text.size() > 255) abort();
      std::string whole = initialText.substr(0, 255);
      console::TrimTrailing(whole);
      if (!answer.edited && answer.text != whole) abort();
      // A control in the initial text is carried out when the field draws
      // it; the keys never bring one in.
      const auto control = [](char c) {
        return console::IsTeletypeControl(static_cast<uint8_t>(c));
      };
      if (std::none_of(initialText.begin(), initialText.end(), control) &&
          (console::TheScreen().bells != bells ||
           std::any_of(answer.text.begin(), answer.text.end(), control))) {
        abort();
      }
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
