#pragma once
// ITEMS.DAT: the table of the game's 99 item definitions, stored as one
// record of 99 x 204 bytes.
#include <cstdint>
#include <string>
#include <string_view>

#include "common/record.h"
#include "common/record_fields.h"

namespace items {

constexpr int MaxItems = 99;
constexpr size_t kItemDefSize = 204;

struct ItemTable : common::RecordBytes<MaxItems * kItemDefSize> {};
static_assert(sizeof(ItemTable::bytes) == 20196);

// One item of the table (1-99), read and written in place.
class ItemDef {
 public:
  static constexpr size_t kItemName = 0, kActionText = 31, kUsedOnce = 72, kIsArmour = 73,
                          kIsWeapon = 74, kCanBeSold = 75, kGoldValue = 77, kBreakChance = 81,
                          kArmourDefence = 85, kWeaponStrength = 87, kUsableRef = 91,
                          kUseText = 104, kDescription = 135, kIsQuestItem = 166;

  ItemDef(ItemTable& table, int number) : table_(table), base_((number - 1) * kItemDefSize) {}

  std::string itemName() const { return table_.PString(base_ + kItemName, 30); }
  void setItemName(std::string_view name) { table_.SetPString(base_ + kItemName, 30, name); }
  std::string actionText() const { return table_.PString(base_ + kActionText, 40); }
  void setActionText(std::string_view text) { table_.SetPString(base_ + kActionText, 40, text); }
  bool usedOnce() const { return table_.Flag(base_ + kUsedOnce); }
  bool isArmour() const { return table_.Flag(base_ + kIsArmour); }
  bool isWeapon() const { return table_.Flag(base_ + kIsWeapon); }
  bool canBeSold() const { return table_.Flag(base_ + kCanBeSold); }
  int32_t goldValue() const { return table_.I32(base_ + kGoldValue); }
  void setGoldValue(int32_t value) { table_.SetI32(base_ + kGoldValue, value); }
  int16_t breakChance() const { return table_.I16(base_ + kBreakChance); }
  int16_t armourDefence() const { return table_.I16(base_ + kArmourDefence); }
  int16_t weaponStrength() const { return table_.I16(base_ + kWeaponStrength); }
  std::string usableRef() const { return table_.PString(base_ + kUsableRef, 12); }
  std::string useText() const { return table_.PString(base_ + kUseText, 30); }
  std::string description() const { return table_.PString(base_ + kDescription, 30); }
  void setDescription(std::string_view text) { table_.SetPString(base_ + kDescription, 30, text); }
  void setCanBeSold(bool value) { table_.SetFlag(base_ + kCanBeSold, value); }
  bool isQuestItem() const { return table_.Flag(base_ + kIsQuestItem); }
  void setUsedOnce(bool value) { table_.SetFlag(base_ + kUsedOnce, value); }
  void setIsArmour(bool value) { table_.SetFlag(base_ + kIsArmour, value); }
  void setIsWeapon(bool value) { table_.SetFlag(base_ + kIsWeapon, value); }
  void setBreakChance(int16_t value) { table_.SetI16(base_ + kBreakChance, value); }
  void setArmourDefence(int16_t value) { table_.SetI16(base_ + kArmourDefence, value); }
  void setWeaponStrength(int16_t value) { table_.SetI16(base_ + kWeaponStrength, value); }
  void setUsableRef(std::string_view text) { table_.SetPString(base_ + kUsableRef, 12, text); }
  void setUseText(std::string_view text) { table_.SetPString(base_ + kUseText, 30, text); }
  void setIsQuestItem(bool value) { table_.SetFlag(base_ + kIsQuestItem, value); }

 private:
  ItemTable& table_;
  size_t base_;
};

// Every field of an item, in file order, from the start of its ItemDef.
inline constexpr common::RecordField kItemDefFields[] = {
    {"itemName", common::FieldType::Text, ItemDef::kItemName, 30},
    {"actionText", common::FieldType::Text, ItemDef::kActionText, 40},
    {"usedOnce", common::FieldType::Flag, ItemDef::kUsedOnce},
    {"isArmour", common::FieldType::Flag, ItemDef::kIsArmour},
    {"isWeapon", common::FieldType::Flag, ItemDef::kIsWeapon},
    {"canBeSold", common::FieldType::Flag, ItemDef::kCanBeSold},
    {"reserved76", common::FieldType::Bytes, 76, 1},
    {"goldValue", common::FieldType::Int32, ItemDef::kGoldValue},
    {"breakChance", common::FieldType::Int16, ItemDef::kBreakChance},
    {"reserved83", common::FieldType::Bytes, 83, 2},
    {"armourDefence", common::FieldType::Int16, ItemDef::kArmourDefence},
    {"weaponStrength", common::FieldType::Int16, ItemDef::kWeaponStrength},
    {"reserved89", common::FieldType::Bytes, 89, 2},
    {"usableRef", common::FieldType::Text, ItemDef::kUsableRef, 12},
    {"useText", common::FieldType::Text, ItemDef::kUseText, 30},
    {"description", common::FieldType::Text, ItemDef::kDescription, 30},
    {"isQuestItem", common::FieldType::Flag, ItemDef::kIsQuestItem},
    {"reserved167", common::FieldType::Bytes, 167, 37},
};

// The item table held for the whole run.
ItemTable& TheItemTable();

// Makes the item table equal to ITEMS.DAT, creating an empty file when there is none.
void LoadItems();
// Writes the item table as the whole of ITEMS.DAT (nothing when the file
// holds it already). A save that fails is shown on the screen and leaves
// the file as it was, the table in memory; false then.
bool SaveItems();

}  // namespace items
