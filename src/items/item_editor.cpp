#include "items/item_editor.h"

namespace items {
void ItemEditor() {}
}  // namespace items
