#include "players/player_editor.h"

#include <algorithm>
#include <cstdint>
#include <string>

#include "common/files.h"
#include "common/format.h"
#include "console/console.h"
#include "console/fields.h"
#include "console/key_codes.h"
#include "console/keys.h"
#include "console/print.h"
#include "game/data_directory.h"
#include "items/item_file.h"
#include "players/player_file.h"
#include "players/variable_editors.h"

namespace players {
namespace {

using console::kEnter;

constexpr int kFieldColumn = 27;
constexpr std::string_view kEditorKeys = "ABCDEFGHIJKLMNOS[]Q";

// A key as it is echoed after a question: nothing for keys that do not show.
std::string Echo(uint8_t key) {
  if (key < 32 || key == '`') return std::string();
  return std::string(1, static_cast<char>(key));
}

void ShowAccount(int current) {
  const PlayerRecord& p = TheEditingBuffer();
  std::string title = "`r0`c  `r1`%KELP II PLAYER EDITOR`r0`2  Editing player (`%" +
                      common::GroupedDecimalText(current) + " `2of`% " +
                      common::GroupedDecimalText(AccountCount()) + "`2)";
  // A file longer than the account list: only its first accounts can be edited.
  if (AccountsInFile() > AccountCount()) {
    const int64_t inFile = std::min<int64_t>(AccountsInFile(), INT32_MAX);
    title += "  `4(only " + common::GroupedDecimalText(AccountCount()) + " of " +
             common::GroupedDecimalText(static_cast<int32_t>(inFile)) + ")";
  }
  console::PrintLine(title);
  console::Print("  `2(`%A`2) Game Name         : `%" + p.handle());
  if (p.isBusy() == 1) console::Print("  `2(`4busy`2)");
  if (p.isBattling() == 1) console::Print("  `2(`4battling/giving item`2)");
  if (p.isOnNow() == 1) console::Print("  `2(`4on now`2)");
  console::PrintLine("");
  console::PrintLine("  `2(`%B`2) BBS Name          : `%" + p.bbsName());
  console::PrintLine("  `2(`%C`2) Gold (in hand)    : `%" +
                     common::GroupedDecimalText(p.goldInHand()));
  console::PrintLine("  `2(`%D`2) Experience        : `%" +
                     common::GroupedDecimalText(p.experience()));
  console::PrintLine("  `2(`%E`2) Items");
  console::PrintLine("  `2(`%F`2) Byte Variables");
  console::PrintLine("  `2(`%G`2) Longint Variables");
  console::PrintLine("  `2(`%H`2) Players X         : `%" +
                     common::GroupedDecimalText(p.playerX()));
  console::PrintLine("  `2(`%I`2) Players Y         : `%" +
                     common::GroupedDecimalText(p.playerY()));
  console::PrintLine("  `2(`%J`2) Players Map #     : `%" +
                     common::GroupedDecimalText(p.mapNumber()));
  console::Print("  `2(`%K`2) Account Status    : `%");
  console::PrintLine(p.isDeleted() == 1 ? "`bDELETED" : "Active");
  console::PrintLine("  `2(`%L`2) Last played on day: `%" +
                     common::GroupedDecimalText(p.lastPlayedDay()));
  console::Print("  `2(`%M`2) Health Status     : `%");
  console::PrintLine(p.isDead() == 1 ? "`bRat Food" : "Alive");
  console::PrintLine(std::string("  `2(`%N`2) Sex is            : `%") +
                     (p.sex() == 1 ? "Male" : "`#Female"));
  console::PrintLine("  `2(`%O`2) Bank account      : `%" +
                     common::GroupedDecimalText(p.bankGold()));
  console::PrintLine("  `2(`%S`2) Search by name");
  console::PrintLine("  `2(`%[`2) Go back an account");
  console::PrintLine("  `2(`%]`2) Go forward an account");
  console::PrintLine("  `2(`%Q`2) Quit");
}

// A number field on the editor's screen: starts with the grouped value,
// stores what was typed when the field's type can hold it.
template <typename Number>
void EditNumber(int row, int length, Number value, void (PlayerRecord::*set)(Number)) {
  const console::NumberAnswer<Number> answer = console::InputNumber(
      kFieldColumn, row, length, 1, 15, value, console::NumberForm::GroupedText);
  if (answer.Accepted()) (TheEditingBuffer().*set)(answer.value);
}

// A text field on the editor's screen; a field left alone stores nothing.
void EditText(int row, int length, const std::string& value,
              void (PlayerRecord::*set)(std::string_view)) {
  const console::TextAnswer answer = console::InputText(kFieldColumn, row, length, 1, 15, value);
  if (answer.edited) (TheEditingBuffer().*set)(answer.text);
}

// The search of key S. Candidates are looked at without disturbing the
// account on the screen. Returns the account chosen, or 0.
int SearchForPlayer() {
  console::PrintLine("`c  `r1  `%SEARCHING FOR A PLAYER  `r0`\\");
  console::Print("  `2Search by (`0B`2)BS name or `%KELP II `2(`0H`2)andle? `2: `%");
  const uint8_t mode = common::UpperByte(console::ReadKeyPress());
  console::PrintLine(Echo(mode) + "`\\");
  const bool byHandle = mode == 'H';
  console::Print(byHandle ? "  `2Enter handle : `%" : "  `2Enter BBS Name : `%");
  const std::string typed = console::InputText(0, 0, 30, 1, 15, "").text;
  console::PrintLine("`\\");

  // Colour codes and letter case count on neither side; an empty search
  // text is found nowhere.
  const std::string wanted = common::UpperText(common::VisibleText(typed));
  if (!wanted.empty()) {
    PlayerRecord candidate;
    for (int i = 1; i <= AccountCount(); ++i) {
      ReadAccountInto(i, candidate);
      const std::string text = byHandle ? candidate.handle() : candidate.bbsName();
      if (common::UpperText(common::VisibleText(text)).find(wanted) == std::string::npos) continue;
      console::Print("  `0" + candidate.handle() + "`2? (`2Real name `0" + candidate.bbsName() +
                     "`2) [`0Y`2] : `%");
      const uint8_t answer = console::ReadKeyPress();
      console::PrintLine(Echo(common::UpperByte(answer)));
      if (answer == kEnter || common::UpperByte(answer) == 'Y') return i;
    }
  }
  console::PrintLine("  PLAYER NOT FOUND!`\\");
  console::MorePause();
  return 0;
}

}  // namespace

void ItemsHeHas() {
  PlayerRecord& player = TheEditingBuffer();
  items::ItemTable& table = items::TheItemTable();
  int32_t n = 0;
  do {
    console::PrintLine("`r0`c  `r1`%Items he has...`r0");
    console::PrintLine("");
    for (int k = 1; k <= kMaxItemCounts; ++k) {
      if (player.itemCount(k) == 0) continue;
      console::PrintLine("  `2Item " + common::GroupedDecimalText(k) + " - `0" +
                         items::ItemDef(table, k).itemName() + "`2 (amount: `%" +
                         common::GroupedDecimalText(player.itemCount(k)) + "`2)");
    }
    console::PrintLine("");
    console::Print("  Enter # of item to change, enter to quit: ");
    n = console::InputNumber<int32_t>(0, 0, 2, 1, 15, 0).value;
    if (n >= 1 && n <= kMaxItemCounts) {
      console::PrintLine("");
      console::Print("  `2How many `0" + items::ItemDef(table, n).itemName() +
                     "`2's should he have? ");
      const console::NumberAnswer<int16_t> amount =
          console::InputNumber(0, 0, 5, 1, 15, player.itemCount(n));
      if (amount.Accepted()) player.setItemCount(n, amount.value);
    }
  } while (n != 0);
}

// Writes the account shown back. When the game replaced TRADER.DAT meanwhile
// and the account is gone or is another player's, nothing is written: the
// operator is told, and the list is read again. False when no account is
// left to show.
bool SaveShown(int& current) {
  if (WriteAccount(current)) return true;
  console::PrintLine("`c  `4Account " + common::GroupedDecimalText(current) +
                     " is no longer in TRADER.DAT as it was shown; the game changed");
  console::PrintLine("  `4the file meanwhile. Nothing was written.");
  console::PrintLine("");
  console::MorePause();
  LoadAccountList();
  if (AccountCount() == 0) return false;
  current = std::min(current, AccountCount());
  ReadAccount(current);
  return true;
}

void PlayerEditor() {
  // A file that a node holds at this moment is there all the same.
  if (!common::DataFileIsThere(game::DataPath("TRADER.DAT"))) {
    console::PrintLine("`c`2  Damn it!  Come back when people are playing.");
    console::PrintLine("");
    console::MorePause();
    return;
  }
  LoadAccountList();
  if (AccountCount() == 0) return;
  int current = 1;
  console::HotKeyPrompt("", 0, 0, 1);
  ReadAccount(current);
  PlayerRecord& p = TheEditingBuffer();
  for (;;) {
    ShowAccount(current);
    switch (console::HotKeyPrompt(kEditorKeys, 1, 4, 0)) {
      case 'A':
        EditText(4, 25, p.handle(), &PlayerRecord::setHandle);
        break;
      case 'B':
        EditText(5, 40, p.bbsName(), &PlayerRecord::setBbsName);
        break;
      case 'C':
        EditNumber(6, 14, p.goldInHand(), &PlayerRecord::setGoldInHand);
        break;
      case 'D':
        EditNumber(7, 14, p.experience(), &PlayerRecord::setExperience);
        break;
      case 'E':
        ItemsHeHas();
        break;
      case 'F':
        ByteVariableEditor();
        break;
      case 'G':
        LongVariableEditor();
        break;
      case 'H':
        EditNumber(11, 2, p.playerX(), &PlayerRecord::setPlayerX);
        break;
      case 'I':
        EditNumber(12, 2, p.playerY(), &PlayerRecord::setPlayerY);
        break;
      case 'J':
        EditNumber(13, 5, p.mapNumber(), &PlayerRecord::setMapNumber);
        break;
      case 'K':
        p.setIsDeleted(p.isDeleted() == 0 ? 1 : 0);
        break;
      case 'L':
        EditNumber(15, 5, p.lastPlayedDay(), &PlayerRecord::setLastPlayedDay);
        break;
      case 'M':
        p.setIsDead(p.isDead() == 0 ? 1 : 0);
        break;
      case 'N':
        p.setSex(p.sex() == 1 ? 0 : 1);
        break;
      case 'O':
        EditNumber(18, 14, p.bankGold(), &PlayerRecord::setBankGold);
        break;
      case 'S':
        // The account shown is written before another is shown, as with
        // [ and ]; when none is chosen it stays on the screen as edited.
        if (int chosen = SearchForPlayer()) {
          if (!SaveShown(current)) return;
          current = std::min(chosen, AccountCount());
          ReadAccount(current);
        }
        break;
      case ']':
        if (!SaveShown(current)) return;
        current = current >= AccountCount() ? 1 : current + 1;
        ReadAccount(current);
        break;
      case '[':
        if (!SaveShown(current)) return;
        current = current <= 1 ? AccountCount() : current - 1;
        ReadAccount(current);
        break;
      case 'Q':
        (void)SaveShown(current);
        return;
      default:  // Esc, or the 0 of another extended key
        break;
    }
  }
}

}  // namespace players
