/*
 * Edits the game settings on one form, held in the object that TheGameSettings returns. The loop
 * draws the form, waits for a hot key and lets the form act on the matching field, until Esc or Q.
 * Nothing in this file writes the settings to a file.
 */
#include "maintenance/game_options.h"

#include <string>

#include "common/format.h"
#include "console/form.h"
#include "console/key_codes.h"
#include "console/keys.h"
#include "console/print.h"
#include "game/game_settings.h"

namespace maintenance {
namespace {

using game::GameSettings;

std::string Decimal(int32_t value) {
  return common::DecimalText(value);
}

// A path longer than its field shows cut; left alone it stays whole, and a
// typed one is cut to the 60 characters the record holds.
const console::Form<GameSettings>& OptionsForm() {
  // Built on the first call and shared by every draw, prompt and action below, so the keys that
  // ActOnField handles are the ones DrawForm showed.
  static const console::Form<GameSettings> form{
      5,
      {"`0", "`0", console::NumberForm::Digits},
      {
          console::TextField<GameSettings>('A', "Path to favorite text editor: ", 40,
                                           &GameSettings::editorPath, &GameSettings::setEditorPath),
          console::NumberField<GameSettings, int32_t>('B', "Milliseconds between each poll: ", 6,
                                                      &GameSettings::pollMilliseconds,
                                                      &GameSettings::setPollMilliseconds, Decimal),
          console::NumberField<GameSettings, int32_t>('D', "Days of inactivity until deletion: ", 6,
                                                      &GameSettings::inactiveDays,
                                                      &GameSettings::setInactiveDays, Decimal),
          console::ToggleField<GameSettings>(
              'E', "Buffer extra keystrokes? (can make movement faster): ",
              [](const GameSettings& s) { return console::YesNoText(s.bufferKeystrokes()); },
              [](GameSettings& s) {
                // The byte goes back as 1 or 0 only, whatever value it held before.
                s.setBufferKeystrokesByte(common::Toggled(s.bufferKeystrokesByte()) ? 1 : 0);
              }),
          console::CommandLine<GameSettings>('Q', "Quit"),
      }};
  return form;
}

}  // namespace

void GameOptionsEditor() {
  game::GameSettings& settings = game::TheGameSettings();
  console::PutMarkerOn(1);
  for (;;) {
    console::PrintLine("`r0`c  `r1`%KELP II OPTION EDITOR`r0");
    console::PrintLine("");
    console::DrawForm(OptionsForm(), settings);
    const uint8_t key = console::FormPrompt(OptionsForm());
    // A key that belongs to a field has been acted on; the screen is drawn again so the new value
    // shows.
    if (console::ActOnField(OptionsForm(), settings, key)) continue;
    // Q reaches here because its line is a command, not a field; any other key only redraws.
    if (key == console::kEsc || key == 'Q') return;
  }
}

}  // namespace maintenance
