/*
 * Builds the demo ITEMS.DAT: fourteen samples are written into an item table in list order, the
 * first as item 1, and the table is saved only when no ITEMS.DAT is present. Each sample's flags
 * set the yes-no fields and decide whether its strength column goes to weapon strength, armour
 * defence or nowhere.
 */
#include "demo_data.h"
#include "items/item_file.h"

namespace demo {

bool MakeItems(const std::filesystem::path& directory) {
  // The flag values are separate bits, so a sample combines them with |; for example, Weapon |
  // Sold is 5.
  enum : unsigned { Weapon = 1, Armour = 2, Sold = 4, Once = 8, Quest = 16 };
  struct Sample {
    const char* name;
    int32_t gold;
    unsigned flags;
    int16_t strength;  // weapon strength or armour defence, by the flags
    int16_t breakChance;
    const char* action;
    const char* useRef;
    const char* useText;
    const char* description;
  } samples[] = {
      {"Rusty Dagger", 25, Weapon | Sold, 3, 40, "jabs with the rusty dagger", "", "",
       "Better than bare hands"},
      {"Oak Staff", 60, Weapon | Sold, 5, 0, "swings the oak staff", "", "",
       "A walking stick, mostly"},
      {"Leather Jerkin", 120, Armour | Sold, 4, 60, "", "", "", "Smells of the tannery"},
      {"Lantern", 40, Sold, 0, 0, "", "LANTERN", "The lantern glows warmly.",
       "Keeps the dark at bay"},
      {"Loaf of Bread", 2, Sold | Once, 0, 0, "", "BREAD", "You eat the bread. Filling!",
       "Yesterday's, but filling"},
      {"Salt Sack", 15, Sold, 0, 0, "", "", "", "Worth more than it looks"},
      {"Fishing Spear", 210, Weapon | Sold, 9, 25, "thrusts the fishing spear", "", "",
       "Three prongs, one bent"},
      {"Quilted Coat", 340, Armour | Sold, 7, 0, "", "", "", "Stuffed with goose down"},
      {"Ferry Token", 10, Once, 0, 0, "", "FERRY", "The ferryman nods you aboard.",
       "A brass disc with a hole"},
      {"Bundle of Herbs", 18, Sold | Once, 0, 0, "", "HERBS", "You chew the bitter herbs.",
       "Heals small cuts"},
      {"Tin Whistle", 8, Sold, 0, 0, "", "WHISTLE", "A thin note carries far.",
       "Calls the dogs home"},
      {"Iron Hatchet", 1500, Weapon | Sold, 14, 80, "hacks with the hatchet", "", "",
       "Splits logs and worse"},
      {"Scale Hauberk", 4800, Armour | Sold, 15, 120, "", "", "", "Heavy, but worth it"},
      {"Cartographer's Seal", 0, Quest, 0, 0, "", "SEAL", "The seal warms in your hand.",
       "Wanted back at the map house"},
  };
  items::ItemTable table;
  int number = 1;
  for (const Sample& s : samples) {
    // number++ gives this sample the current slot and then moves on, so items are numbered 1 to 14
    // in list order; the setters below go through this ItemDef.
    items::ItemDef item(table, number++);
    item.setItemName(s.name);
    item.setGoldValue(s.gold);
    item.setActionText(s.action);
    item.setUsableRef(s.useRef);
    item.setUseText(s.useText);
    item.setDescription(s.description);
    item.setIsWeapon(s.flags & Weapon);
    item.setIsArmour(s.flags & Armour);
    item.setCanBeSold(s.flags & Sold);
    item.setUsedOnce(s.flags & Once);
    item.setIsQuestItem(s.flags & Quest);
    // At most one of these runs per sample; for items with neither flag, such as the Lantern, the
    // strength value is not stored.
    if (s.flags & Weapon) item.setWeaponStrength(s.strength);
    if (s.flags & Armour) item.setArmourDefence(s.strength);
    item.setBreakChance(s.breakChance);
  }
  return WriteIfMissing(directory / "ITEMS.DAT", table);
}

}  // namespace demo
