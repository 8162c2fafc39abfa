#include "items/item_editor.h"

#include <string>

#include "common/files.h"
#include "common/format.h"
#include "console/fields.h"
#include "console/form.h"
#include "console/keys.h"
#include "console/print.h"
#include "console/textfile.h"
#include "game/data_directory.h"
#include "game/outputs.h"
#include "items/item_file.h"

namespace items {
namespace {

// Written where the operator started the program, not in the data directory:
// the list is for the sysop, not for the game.
constexpr const char* kListFile = "ITEMS.TXT";

std::string Grouped(int32_t value) {
  return common::GroupedDecimalText(value);
}

std::string YesNo(bool flag) {
  return console::YesNoText(flag);
}

// A flag of the item shown Yes or No, flipped by its key.
console::FormField<ItemDef> FlagField(char key, std::string_view label,
                                      bool (ItemDef::*get)() const, void (ItemDef::*set)(bool)) {
  return console::ToggleField<ItemDef>(
      key, label, [get](const ItemDef& item) { return YesNo((item.*get)()); },
      [get, set](ItemDef& item) { (item.*set)(common::Toggled((item.*get)())); });
}

// Texts are cut to their field, which changes no byte when left alone: a
// length byte above the capacity or blanks at the end, as another program
// may have written them, stay. Numbers are read as ParseNumber reads them.
const console::Form<ItemDef>& ItemForm() {
  using console::CommandLine;
  using console::NumberField;
  using console::TextField;
  static const console::Form<ItemDef> form{
      4,
      {"`%", "`%", console::NumberForm::Text},
      {
          TextField<ItemDef>('A', "Name of the item  : ", 30, &ItemDef::itemName,
                             &ItemDef::setItemName),
          TextField<ItemDef>('B', "Action string     : ", 40, &ItemDef::actionText,
                             &ItemDef::setActionText),
          FlagField('C', "Used as armour?   : ", &ItemDef::isArmour, &ItemDef::setIsArmour),
          FlagField('D', "Used as weapon?   : ", &ItemDef::isWeapon, &ItemDef::setIsWeapon),
          FlagField('E', "Can be sold?      : ", &ItemDef::canBeSold, &ItemDef::setCanBeSold),
          TextField<ItemDef>('F', "Ref, If \"Usable\"? : ", 12, &ItemDef::usableRef,
                             &ItemDef::setUsableRef),
          TextField<ItemDef>('G', "Use string        : ", 30, &ItemDef::useText,
                             &ItemDef::setUseText),
          NumberField<ItemDef, int32_t>('H', "Gold value        : ", 10, &ItemDef::goldValue,
                                        &ItemDef::setGoldValue, Grouped),
          FlagField('I', "Used only once?   : ", &ItemDef::usedOnce, &ItemDef::setUsedOnce),
          NumberField<ItemDef, int16_t>(
              'J', "Breaks 1 out of   : ", 4, &ItemDef::breakChance, &ItemDef::setBreakChance,
              [](int16_t chance) {
                return chance == 0 ? std::string("Never breaks.") : Grouped(chance);
              }),
          TextField<ItemDef>('K', "Description       : ", 30, &ItemDef::description,
                             &ItemDef::setDescription),
          NumberField<ItemDef, int16_t>('L', "Weapon Strength   : ", 4, &ItemDef::weaponStrength,
                                        &ItemDef::setWeaponStrength, Grouped),
          NumberField<ItemDef, int16_t>('M', "Armour Defence    : ", 4, &ItemDef::armourDefence,
                                        &ItemDef::setArmourDefence, Grouped),
          FlagField('N', "Quest item?       : ", &ItemDef::isQuestItem, &ItemDef::setIsQuestItem),
          console::SubScreenLine<ItemDef>('*', "Show all items.", ExportItemList),
          CommandLine<ItemDef>('[', "Go back an account"),
          CommandLine<ItemDef>(']', "Go forward an account"),
          CommandLine<ItemDef>('Q', "Quit"),
      }};
  return form;
}

void ShowItem(int current) {
  console::PrintLine("`r0`c  `r1`%KELP II ITEM EDITOR`r0`2  editing item (`%" +
                     common::GroupedDecimalText(current) + " `2of`% " +
                     common::GroupedDecimalText(MaxItems) + "`2) `2");
  console::DrawForm(ItemForm(), ItemDef(TheItemTable(), current));
  console::Print("`%");
}

}  // namespace

std::string ItemListLine(int number, std::string_view name, int32_t goldValue) {
  return "  #" + common::GroupedDecimalText(number) + " " + std::string(name) +
         "  (cost: " + common::GroupedDecimalText(goldValue) + ")";
}

void ExportItemList() {
  const std::string list = game::DataPath(kListFile);
  // Never over one of the game's files (ITEMS.TXT a link to one); a list
  // already there is replaced when the operator agrees.
  console::Print("`r0`c  ");
  std::string refusal;
  if (!game::MayWriteOutput(list, refusal)) {
    if (refusal.empty()) return;
    console::PrintLine("`4" + refusal);
    console::PrintLine("");
    console::MorePause();
    return;
  }
  console::Print("`r0`c  `2Create item list and saving as ITEMS.TXT...");
  common::DeleteFile(list);
  ItemTable& table = TheItemTable();
  for (int number = 1; number <= MaxItems; ++number) {
    const ItemDef item(table, number);
    const std::string name = item.itemName();
    // A name of one character marks an empty slot.
    if (name.size() >= 2) common::AppendLine(ItemListLine(number, name, item.goldValue()), list);
  }
  console::PrintLine("");
  console::PrintLine("");
  console::ShowTextFile(list, true);
  console::MorePause();
}

void ItemEditor() {
  int current = 1;
  console::PutMarkerOn(1);
  for (;;) {
    ShowItem(current);
    const uint8_t key = console::FormPrompt(ItemForm());
    ItemDef item(TheItemTable(), current);
    if (console::ActOnField(ItemForm(), item, key)) continue;
    switch (key) {
      case ']':
        current = current == MaxItems ? 1 : current + 1;
        break;
      case '[':
        current = current == 1 ? MaxItems : current - 1;
        break;
      case 'Q':
        SaveItems();
        return;
      default:  // Esc, or an extended key: the screen is drawn again
        break;
    }
  }
}

}  // namespace items
