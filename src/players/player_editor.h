#pragma once
// The main menu's U entry: one player account of TRADER.DAT at a time, its
// fields, items and variables edited, stepped through and found by name.
#include <cstdint>
#include <optional>
#include <string_view>

namespace players {

void PlayerEditor();
// The items the account in the editing buffer carries (key E).
void ItemsHeHas();

// The value a number field of the editor stores for the text typed into it:
// the number as the game's number reading gives it ("," allowed, a text that
// is not a number gives 0), or nothing when the number lies outside
// [min, max], where the field cannot hold it.
std::optional<int32_t> FieldNumber(std::string_view text, int64_t min, int64_t max);

}  // namespace players
