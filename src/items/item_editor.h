#pragma once
// The item editor: one item of the table on a screen of labelled lines, one
// hot key per field; the table goes back to ITEMS.DAT when it is left with Q.
#include <cstdint>
#include <string>
#include <string_view>

namespace items {

// The main menu's I entry: runs until Q, which writes ITEMS.DAT.
void ItemEditor();

// Writes every named item with its price to ITEMS.TXT in the data
// directory, rebuilt from nothing, and shows the list (the editor's * key).
// A list already there is replaced when the operator agrees; one of the
// game's files behind that name never is.
void ExportItemList();

// The line of ITEMS.TXT for item number (1-99): "  #7 Dagger  (cost: 1,500)".
std::string ItemListLine(int number, std::string_view name, int32_t goldValue);

}  // namespace items
