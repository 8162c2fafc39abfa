#pragma once
// The screen editor's two pop-up forms: one hot spot (key m) and the
// screen's general information (key z). Both change the screen buffer only.

namespace world {

// Edits hot spot slot (1..10) of the screen buffer, every field in turn.
void HotSpotEditor(int slot);
// Edits the screen's name, its random reference and chance, and whether
// players may fight on it.
void GeneralInfoEditor();

}  // namespace world
