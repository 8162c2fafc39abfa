#pragma once
// The main menu's U entry: one player account of TRADER.DAT at a time, its
// fields, items and variables edited, stepped through and found by name.

namespace players {

void PlayerEditor();

}  // namespace players
