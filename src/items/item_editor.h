#pragma once
namespace items {
// The main menu's I entry: the item editor.
void ItemEditor();
}  // namespace items
