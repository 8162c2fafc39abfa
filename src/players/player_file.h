#pragma once
// TRADER.DAT: the game's player accounts, one record of 1193 bytes each, no
// header; account n is record n - 1. The game's nodes create the accounts and
// keep writing them while players play, so this program reads and writes one
// account at a time, waiting for nodes that hold the file, and never adds or
// removes a record.
#include <cstdint>
#include <string>
#include <string_view>

#include "common/record.h"
#include "common/record_fields.h"

namespace players {

constexpr size_t kPlayerRecordSize = 1193;
constexpr int kMaxItemCounts = 99;
constexpr int kMaxVariables = 99;
// The account list has room for this many accounts; a longer file is listed
// only as far as that.
constexpr int kMaxAccounts = 200;

// One account. Item counts, long and byte variables are numbered 1 to 99; a
// number outside that reads as 0 and is not written.
struct PlayerRecord : common::RecordBytes<kPlayerRecordSize> {
  static constexpr size_t kHandle = 0, kHandleCapacity = 25;
  static constexpr size_t kBbsName = 26, kBbsNameCapacity = 40;
  static constexpr size_t kGoldInHand = 67, kBankGold = 71;                  // signed 32-bit
  static constexpr size_t kSex = 116;                                        // 16-bit: 1 male
  static constexpr size_t kIsOnNow = 118, kIsBattling = 119;                 // bytes
  static constexpr size_t kIsDead = 120, kIsBusy = 122, kIsDeleted = 124;    // 16-bit
  static constexpr size_t kMapNumber = 128, kPlayerX = 132, kPlayerY = 134;  // 16-bit
  static constexpr size_t kItemCounts = 136;  // 99 x 16-bit: item k at 134 + 2k
  static constexpr size_t kLongVars = 334;    // 99 x 32-bit: variable j at 330 + 4j
  static constexpr size_t kByteVars = 730;    // 99 bytes: variable j at 729 + j
  // The long variables with lines of their own on the editor's screen.
  static constexpr int kExperienceVar = 1, kLastPlayedDayVar = 10;

  std::string handle() const { return PString(kHandle, kHandleCapacity); }
  void setHandle(std::string_view text) { SetPString(kHandle, kHandleCapacity, text); }
  std::string bbsName() const { return PString(kBbsName, kBbsNameCapacity); }
  void setBbsName(std::string_view text) { SetPString(kBbsName, kBbsNameCapacity, text); }
  int32_t goldInHand() const { return I32(kGoldInHand); }
  void setGoldInHand(int32_t gold) { SetI32(kGoldInHand, gold); }
  int32_t bankGold() const { return I32(kBankGold); }
  void setBankGold(int32_t gold) { SetI32(kBankGold, gold); }
  int16_t sex() const { return I16(kSex); }
  void setSex(int16_t value) { SetI16(kSex, value); }
  uint8_t isOnNow() const { return U8(kIsOnNow); }
  void setIsOnNow(uint8_t value) { SetU8(kIsOnNow, value); }
  uint8_t isBattling() const { return U8(kIsBattling); }
  void setIsBattling(uint8_t value) { SetU8(kIsBattling, value); }
  int16_t isDead() const { return I16(kIsDead); }
  void setIsDead(int16_t value) { SetI16(kIsDead, value); }
  int16_t isBusy() const { return I16(kIsBusy); }
  void setIsBusy(int16_t value) { SetI16(kIsBusy, value); }
  int16_t isDeleted() const { return I16(kIsDeleted); }
  void setIsDeleted(int16_t value) { SetI16(kIsDeleted, value); }
  int16_t mapNumber() const { return I16(kMapNumber); }
  void setMapNumber(int16_t value) { SetI16(kMapNumber, value); }
  int16_t playerX() const { return I16(kPlayerX); }
  void setPlayerX(int16_t value) { SetI16(kPlayerX, value); }
  int16_t playerY() const { return I16(kPlayerY); }
  void setPlayerY(int16_t value) { SetI16(kPlayerY, value); }

  int16_t itemCount(int k) const { return InRange(k) ? I16(ItemOffset(k)) : 0; }
  void setItemCount(int k, int16_t count) {
    if (InRange(k)) SetI16(ItemOffset(k), count);
  }
  int32_t longVar(int j) const { return InRange(j) ? I32(LongOffset(j)) : 0; }
  void setLongVar(int j, int32_t value) {
    if (InRange(j)) SetI32(LongOffset(j), value);
  }
  uint8_t byteVar(int j) const { return InRange(j) ? U8(ByteOffset(j)) : 0; }
  void setByteVar(int j, uint8_t value) {
    if (InRange(j)) SetU8(ByteOffset(j), value);
  }
  int32_t experience() const { return longVar(kExperienceVar); }
  void setExperience(int32_t value) { setLongVar(kExperienceVar, value); }
  int32_t lastPlayedDay() const { return longVar(kLastPlayedDayVar); }
  void setLastPlayedDay(int32_t day) { setLongVar(kLastPlayedDayVar, day); }

  static constexpr size_t ItemOffset(int k) { return 134 + 2 * static_cast<size_t>(k); }
  static constexpr size_t LongOffset(int j) { return 330 + 4 * static_cast<size_t>(j); }
  static constexpr size_t ByteOffset(int j) { return 729 + static_cast<size_t>(j); }

 private:
  static constexpr bool InRange(int number) { return number >= 1 && number <= 99; }
};
static_assert(sizeof(PlayerRecord::bytes) == 1193);
static_assert(PlayerRecord::ItemOffset(1) == PlayerRecord::kItemCounts);
static_assert(PlayerRecord::ItemOffset(99) + 2 == PlayerRecord::kLongVars);
static_assert(PlayerRecord::LongOffset(1) == PlayerRecord::kLongVars);
static_assert(PlayerRecord::LongOffset(99) + 4 == PlayerRecord::kByteVars);
static_assert(PlayerRecord::ByteOffset(1) == PlayerRecord::kByteVars);
static_assert(PlayerRecord::ByteOffset(99) + 1 == 829);

// Every field of an account, in file order.
inline constexpr common::RecordField kPlayerRecordFields[] = {
    {"handle", common::FieldType::Text, PlayerRecord::kHandle, PlayerRecord::kHandleCapacity},
    {"bbsName", common::FieldType::Text, PlayerRecord::kBbsName, PlayerRecord::kBbsNameCapacity},
    {"goldInHand", common::FieldType::Int32, PlayerRecord::kGoldInHand},
    {"bankGold", common::FieldType::Int32, PlayerRecord::kBankGold},
    {"reserved75", common::FieldType::Bytes, 75, 41},
    {"sex", common::FieldType::Int16, PlayerRecord::kSex},
    {"isOnNow", common::FieldType::Byte, PlayerRecord::kIsOnNow},
    {"isBattling", common::FieldType::Byte, PlayerRecord::kIsBattling},
    {"isDead", common::FieldType::Int16, PlayerRecord::kIsDead},
    {"isBusy", common::FieldType::Int16, PlayerRecord::kIsBusy},
    {"isDeleted", common::FieldType::Int16, PlayerRecord::kIsDeleted},
    {"reserved126", common::FieldType::Bytes, 126, 2},
    {"mapNumber", common::FieldType::Int16, PlayerRecord::kMapNumber},
    {"reserved130", common::FieldType::Bytes, 130, 2},
    {"playerX", common::FieldType::Int16, PlayerRecord::kPlayerX},
    {"playerY", common::FieldType::Int16, PlayerRecord::kPlayerY},
    {"itemCounts", common::FieldType::Int16, PlayerRecord::kItemCounts, 0, kMaxItemCounts},
    {"longVars", common::FieldType::Int32, PlayerRecord::kLongVars, 0, kMaxVariables},
    {"byteVars", common::FieldType::Byte, PlayerRecord::kByteVars, 0, kMaxVariables},
    {"reserved829", common::FieldType::Bytes, 829, 364},
};

// What the account list keeps of one account.
struct AccountEntry {
  std::string handle;  // at most 25 characters
  int16_t isBusy = 0;
  uint8_t isBattling = 0;
};

// The account the player editor shows; every edit changes only this buffer.
PlayerRecord& TheEditingBuffer();

// Fills the editing buffer from account n (1 to AccountCount()). A file that
// cannot be opened or read stops the program with its message.
void ReadAccount(int n);
// Reads account n into record without touching the editing buffer.
void ReadAccountInto(int n, PlayerRecord& record);
// Writes the editing buffer as account n. The record is read again under the
// write's lock, and only the fields that differ from what ReadAccount gave
// are put into it, so whatever a node wrote to the account meanwhile stays.
// Gone, with nothing written, when the file no longer holds account n or
// account n is no longer the one loaded (another handle on disk). A write
// that fails (a write error, or the operator gives up on a file a node
// holds) is reported in a window and never stops the program: NotSaved, the
// file as it was and the editing buffer with the operator's changes.
enum class AccountWrite : uint8_t { Written, Gone, NotSaved };
AccountWrite WriteAccount(int n);

// Builds the account list from the file: at most kMaxAccounts entries.
void LoadAccountList();
// As LoadAccountList for a screen that only reads: a record that cannot be
// read (a node appending a player) gives false and an empty list, no stop.
bool TryLoadAccountList();
// The number of accounts listed by the last LoadAccountList (0 when there is
// no TRADER.DAT).
int AccountCount();
// The number of whole accounts the file held at the last LoadAccountList;
// more than AccountCount() when the file is longer than the list.
int64_t AccountsInFile();
// Entry n (1 to kMaxAccounts) of the list; an entry past AccountCount() is empty.
const AccountEntry& AccountListEntry(int n);

// Puts the account list and the buffers back to their start state.
void ResetPlayerFile();

}  // namespace players
