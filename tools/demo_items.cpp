#include "demo_data.h"
#include "items/item_file.h"

namespace demo {

bool MakeItems(const std::filesystem::path& directory) {
  struct Sample {
    const char* name;
    int32_t gold;
    const char* description;
  } samples[] = {
      {"Rusty Dagger", 25, "Better than bare hands"},
      {"Oak Staff", 60, "A walking stick, mostly"},
      {"Leather Jerkin", 120, "Smells of the tannery"},
      {"Lantern", 40, "Keeps the dark at bay"},
      {"Loaf of Bread", 2, "Yesterday's, but filling"},
      {"Salt Sack", 15, "Worth more than it looks"},
  };
  items::ItemTable table;
  int number = 1;
  for (const Sample& s : samples) {
    items::ItemDef item(table, number++);
    item.setItemName(s.name);
    item.setGoldValue(s.gold);
    item.setDescription(s.description);
    item.setCanBeSold(true);
  }
  return WriteIfMissing(directory / "ITEMS.DAT", table);
}

}  // namespace demo
