#include "items/item_editor.h"

#include <string>

#include "common/files.h"
#include "common/format.h"
#include "console/fields.h"
#include "console/keys.h"
#include "console/print.h"
#include "console/textfile.h"
#include "items/item_file.h"

namespace items {
namespace {

// Every field starts just after its label, white on blue.
constexpr int kFieldColumn = 27;
constexpr int kFieldBackground = 1;
constexpr int kFieldForeground = 15;

// Written where the operator started the program, not in the data directory:
// the list is for the sysop, not for the game.
constexpr const char* kListFile = "ITEMS.TXT";

void ShowItem(int current) {
  ItemDef item(TheItemTable(), current);
  const auto yesNo = [](bool flag) { return console::YesNoText(flag); };
  console::PrintLine("`r0`c  `r1`%KELP II ITEM EDITOR`r0`2  editing item (`%" +
                     common::GroupedDecimalText(current) + " `2of`% " +
                     common::GroupedDecimalText(MaxItems) + "`2) `2");
  console::PrintLine("  `2(`%A`2) Name of the item  : `%" + item.itemName());
  console::PrintLine("  `2(`%B`2) Action string     : `%" + item.actionText());
  console::PrintLine("  `2(`%C`2) Used as armour?   : `%" + yesNo(item.isArmour()));
  console::PrintLine("  `2(`%D`2) Used as weapon?   : `%" + yesNo(item.isWeapon()));
  console::PrintLine("  `2(`%E`2) Can be sold?      : `%" + yesNo(item.canBeSold()));
  console::PrintLine("  `2(`%F`2) Ref, If \"Usable\"? : `%" + item.usableRef());
  console::PrintLine("  `2(`%G`2) Use string        : `%" + item.useText());
  console::PrintLine("  `2(`%H`2) Gold value        : `%" +
                     common::GroupedDecimalText(item.goldValue()));
  console::PrintLine("  `2(`%I`2) Used only once?   : `%" + yesNo(item.usedOnce()));
  console::Print("  `2(`%J`2) Breaks 1 out of   : `%");
  if (item.breakChance() == 0)
    console::PrintLine("Never breaks.");
  else
    console::PrintLine(common::GroupedDecimalText(item.breakChance()));
  console::PrintLine("  `2(`%K`2) Description       : `%" + item.description());
  console::PrintLine("  `2(`%L`2) Weapon Strength   : `%" +
                     common::GroupedDecimalText(item.weaponStrength()));
  console::PrintLine("  `2(`%M`2) Armour Defence    : `%" +
                     common::GroupedDecimalText(item.armourDefence()));
  console::PrintLine("  `2(`%N`2) Quest item?       : `%" + yesNo(item.isQuestItem()));
  console::PrintLine("  `2(`%*`2) Show all items.");
  console::PrintLine("  `2(`%[`2) Go back an account");
  console::PrintLine("  `2(`%]`2) Go forward an account");
  console::PrintLine("  `2(`%Q`2) Quit");
  console::Print("`%");
}

// A text field over value; a field left alone changes no byte, so a length
// byte above the capacity or blanks at the end, as another program may have
// written them, stay.
template <typename Store>
void EditText(int row, int capacity, const std::string& value, Store store) {
  const console::TextAnswer answer =
      console::InputText(kFieldColumn, row, capacity, kFieldBackground, kFieldForeground, value);
  if (answer.edited) store(answer.text);
}

// A number field over value, width characters wide, read as ParseNumber
// reads it; a number the field's type cannot hold is refused.
template <typename Number>
Number EditNumber(int row, int width, Number value) {
  const console::NumberAnswer<Number> answer =
      console::InputNumber(kFieldColumn, row, width, kFieldBackground, kFieldForeground, value,
                           console::NumberForm::Text);
  return answer.Accepted() ? answer.value : value;
}

}  // namespace

std::string ItemListLine(int number, std::string_view name, int32_t goldValue) {
  return "  #" + common::GroupedDecimalText(number) + " " + std::string(name) +
         "  (cost: " + common::GroupedDecimalText(goldValue) + ")";
}

void ExportItemList() {
  console::Print("`r0`c  `2Create item list and saving as ITEMS.TXT...");
  common::DeleteFile(kListFile);
  ItemTable& table = TheItemTable();
  for (int number = 1; number <= MaxItems; ++number) {
    const ItemDef item(table, number);
    const std::string name = item.itemName();
    // A name of one character marks an empty slot.
    if (name.size() >= 2)
      common::AppendLine(ItemListLine(number, name, item.goldValue()), kListFile);
  }
  console::PrintLine("");
  console::PrintLine("");
  console::ShowTextFile(kListFile, true);
  console::MorePause();
}

void ItemEditor() {
  int current = 1;
  console::HotKeyPrompt("", 0, 0, 1);
  for (;;) {
    ShowItem(current);
    const uint8_t key = console::HotKeyPrompt("ABCDEFGHIJKLMN*[]Q", 1, 4, 0);
    ItemDef item(TheItemTable(), current);
    switch (key) {
      case 'A':
        EditText(4, 30, item.itemName(), [&](std::string_view t) { item.setItemName(t); });
        break;
      case 'B':
        EditText(5, 40, item.actionText(), [&](std::string_view t) { item.setActionText(t); });
        break;
      case 'C':
        item.setIsArmour(common::Toggled(item.isArmour()));
        break;
      case 'D':
        item.setIsWeapon(common::Toggled(item.isWeapon()));
        break;
      case 'E':
        item.setCanBeSold(common::Toggled(item.canBeSold()));
        break;
      case 'F':
        EditText(9, 12, item.usableRef(), [&](std::string_view t) { item.setUsableRef(t); });
        break;
      case 'G':
        EditText(10, 30, item.useText(), [&](std::string_view t) { item.setUseText(t); });
        break;
      case 'H':
        item.setGoldValue(EditNumber<int32_t>(11, 10, item.goldValue()));
        break;
      case 'I':
        item.setUsedOnce(common::Toggled(item.usedOnce()));
        break;
      case 'J':
        item.setBreakChance(EditNumber<int16_t>(13, 4, item.breakChance()));
        break;
      case 'K':
        EditText(14, 30, item.description(), [&](std::string_view t) { item.setDescription(t); });
        break;
      case 'L':
        item.setWeaponStrength(EditNumber<int16_t>(15, 4, item.weaponStrength()));
        break;
      case 'M':
        item.setArmourDefence(EditNumber<int16_t>(16, 4, item.armourDefence()));
        break;
      case 'N':
        item.setIsQuestItem(common::Toggled(item.isQuestItem()));
        break;
      case '*':
        ExportItemList();
        break;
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
