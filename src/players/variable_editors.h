#pragma once
// The screens of the player editor's E, F and G keys: the account's items
// by count, and its byte and long variables, listed by the names that
// VARLIST.DAT gives them; each set by number. Changes go to the editing
// buffer only.
#include <array>
#include <string>
#include <string_view>

namespace players {

// Entries 1 to 100 (0 unused); a name of fewer than 2 characters names nothing.
using VariableNameTable = std::array<std::string, 101>;
const VariableNameTable& VariableNames();

constexpr size_t kVariableNameCapacity = 60;
// The markers of VARLIST.DAT's lines.
inline constexpr std::string_view kByteMarker = "`t";
inline constexpr std::string_view kLongMarker = "`p";

// Empties every name, then fills the table from VARLIST.DAT in the data
// directory with the lines of the given marker.
void LoadVariableNames(std::string_view marker);
// One line of VARLIST.DAT as LoadVariableNames reads it.
void TakeVariableLine(std::string line, std::string_view marker, VariableNameTable& names);

// The items the account carries (key E), by count.
void ItemsHeHas();
void ByteVariableEditor();
void LongVariableEditor();

}  // namespace players
