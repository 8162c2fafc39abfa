#include "players/player_editor.h"

#include <algorithm>
#include <cstdint>
#include <string>

#include "common/files.h"
#include "common/format.h"
#include "console/console.h"
#include "console/fields.h"
#include "console/form.h"
#include "console/key_codes.h"
#include "console/keys.h"
#include "console/print.h"
#include "game/data_directory.h"
#include "players/player_file.h"
#include "players/variable_editors.h"

namespace players {
namespace {

using console::kEnter;

// A key as it is echoed after a question: nothing for keys that do not show.
std::string Echo(uint8_t key) {
  if (key < 32 || key == '`') return std::string();
  return std::string(1, static_cast<char>(key));
}

std::string Grouped(int32_t value) {
  return common::GroupedDecimalText(value);
}

// The account's handle, and what the game is doing with it at the moment.
std::string HandleAndTags(const PlayerRecord& p) {
  std::string text = p.handle();
  // A backquote that ends the handle shows as nothing, as at the end of any
  // text printed; before a tag it would take the tag's first blank with it.
  bool lone = false;
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '`') continue;
    if (i + 1 == text.size()) lone = true;
    ++i;
  }
  if (lone) text.pop_back();
  if (p.isBusy() == 1) text += "  `2(`4busy`2)";
  if (p.isBattling() == 1) text += "  `2(`4battling/giving item`2)";
  if (p.isOnNow() == 1) text += "  `2(`4on now`2)";
  return text;
}

// Numbers start with their grouped value and store what was typed when the
// field's type can hold it; texts left alone store nothing.
const console::Form<PlayerRecord>& AccountForm() {
  using console::CommandLine;
  using console::NumberField;
  using console::SubScreenLine;
  using console::TextField;
  using console::ToggleField;
  using R = PlayerRecord;
  static const console::Form<PlayerRecord> form{
      4,
      {"`%", "`%", console::NumberForm::GroupedText},
      {
          TextField<R>('A', "Game Name         : ", 25, &R::handle, &R::setHandle, HandleAndTags),
          TextField<R>('B', "BBS Name          : ", 40, &R::bbsName, &R::setBbsName),
          NumberField<R, int32_t>('C', "Gold (in hand)    : ", 14, &R::goldInHand,
                                  &R::setGoldInHand, Grouped),
          NumberField<R, int32_t>('D', "Experience        : ", 14, &R::experience,
                                  &R::setExperience, Grouped),
          SubScreenLine<R>('E', "Items", ItemsHeHas),
          SubScreenLine<R>('F', "Byte Variables", ByteVariableEditor),
          SubScreenLine<R>('G', "Longint Variables", LongVariableEditor),
          NumberField<R, int16_t>('H', "Players X         : ", 2, &R::playerX, &R::setPlayerX,
                                  Grouped),
          NumberField<R, int16_t>('I', "Players Y         : ", 2, &R::playerY, &R::setPlayerY,
                                  Grouped),
          NumberField<R, int16_t>('J', "Players Map #     : ", 5, &R::mapNumber, &R::setMapNumber,
                                  Grouped),
          ToggleField<R>(
              'K', "Account Status    : ",
              [](const R& p) { return std::string(p.isDeleted() == 1 ? "`bDELETED" : "Active"); },
              [](R& p) { p.setIsDeleted(p.isDeleted() == 0 ? 1 : 0); }),
          NumberField<R, int32_t>('L', "Last played on day: ", 5, &R::lastPlayedDay,
                                  &R::setLastPlayedDay, Grouped),
          ToggleField<R>(
              'M', "Health Status     : ",
              [](const R& p) { return std::string(p.isDead() == 1 ? "`bRat Food" : "Alive"); },
              [](R& p) { p.setIsDead(p.isDead() == 0 ? 1 : 0); }),
          ToggleField<R>(
              'N', "Sex is            : ",
              [](const R& p) { return std::string(p.sex() == 1 ? "Male" : "`#Female"); },
              [](R& p) { p.setSex(p.sex() == 1 ? 0 : 1); }),
          NumberField<R, int32_t>('O', "Bank account      : ", 14, &R::bankGold, &R::setBankGold,
                                  Grouped),
          CommandLine<R>('S', "Search by name"),
          CommandLine<R>('[', "Go back an account"),
          CommandLine<R>(']', "Go forward an account"),
          CommandLine<R>('Q', "Quit"),
      }};
  return form;
}

void ShowAccount(int current) {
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
  console::DrawForm(AccountForm(), TheEditingBuffer());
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
  const std::string typed = console::InputText(console::AtCursor(30), "").text;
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

// Writes the account shown back. When the game replaced TRADER.DAT meanwhile
// and the account is gone or is another player's, nothing is written: the
// operator is told, and the list is read again. A write that failed was
// reported, and the account stays shown. False when no account is left to
// show.
bool SaveShown(int& current) {
  // A write that failed was reported; the operator stays on the account.
  const AccountWrite written = WriteAccount(current);
  if (written != AccountWrite::Gone) return true;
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
  console::PutMarkerOn(1);
  ReadAccount(current);
  PlayerRecord& p = TheEditingBuffer();
  for (;;) {
    ShowAccount(current);
    const uint8_t key = console::FormPrompt(AccountForm());
    if (console::ActOnField(AccountForm(), p, key)) continue;
    switch (key) {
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
