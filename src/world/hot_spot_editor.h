#pragma once
// The screen editor's two pop-up forms: one hot spot (key m) and the
// screen's general information (key z). Both change the screen buffer only.
#include <cstdint>
#include <optional>
#include <string_view>

namespace world {

// Edits hot spot slot (1..10) of the screen buffer, every field in turn.
void HotSpotEditor(int slot);
// Edits the screen's name, its random reference and chance, and whether
// players may fight on it.
void GeneralInfoEditor();

// The number the operator typed, read as every number field reads it
// (grouping commas and "-" signs allowed, "$" for hex, anything that is no
// number is 0), or nothing when it does not lie within lowest..highest:
// such a number is refused rather than stored wrapped.
std::optional<int32_t> NumberWithin(std::string_view text, int32_t lowest, int32_t highest);

}  // namespace world
