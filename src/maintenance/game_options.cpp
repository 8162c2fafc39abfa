#include "maintenance/game_options.h"

#include <string>

#include "common/format.h"
#include "console/fields.h"
#include "console/keys.h"
#include "console/print.h"
#include "game/game_settings.h"

namespace maintenance {

void GameOptionsEditor() {
  game::GameSettings& settings = game::TheGameSettings();
  console::HotKeyPrompt("", 0, 0, 1);
  for (;;) {
    console::PrintLine("`r0`c  `r1`%KELP II OPTION EDITOR`r0");
    console::PrintLine("");
    console::PrintLine("  `2(`0A`2) Path to favorite text editor: `0" + settings.editorPath());
    console::PrintLine("  `2(`0B`2) Milliseconds between each poll: `0" +
                       common::DecimalText(settings.pollMilliseconds()));
    console::PrintLine("  `2(`0D`2) Days of inactivity until deletion: `0" +
                       common::DecimalText(settings.inactiveDays()));
    console::PrintLine("  `2(`0E`2) Buffer extra keystrokes? (can make movement faster): `0" +
                       console::YesNoText(settings.bufferKeystrokes()));
    console::PrintLine("  `2(`0Q`2) Quit");
    switch (console::HotKeyPrompt("ABDEQ", 1, 5, 0)) {
      case 27:
      case 'Q':
        return;
      case 'A': {
        // A path longer than the field shows cut; left alone it stays whole.
        const console::TextAnswer path =
            console::InputText(37, 5, 40, 1, 15, settings.editorPath());
        if (path.edited) settings.setEditorPath(path.text);  // cut to its 60 characters
        break;
      }
      case 'B': {
        const auto poll = console::InputNumber(39, 6, 6, 1, 15, settings.pollMilliseconds());
        if (poll.Accepted()) settings.setPollMilliseconds(poll.value);
        break;
      }
      case 'D': {
        const auto days = console::InputNumber(42, 7, 6, 1, 15, settings.inactiveDays());
        if (days.Accepted()) settings.setInactiveDays(days.value);
        break;
      }
      case 'E':
        settings.setBufferKeystrokesByte(common::Toggled(settings.bufferKeystrokesByte()) ? 1 : 0);
        break;
      default:
        break;
    }
  }
}

}  // namespace maintenance
