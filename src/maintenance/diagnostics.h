#pragma once
namespace maintenance {
// The main menu's D entry: the players on line and where they are.
void ShowDiagnostics();
}  // namespace maintenance
