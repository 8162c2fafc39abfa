#include "players/variable_editors.h"

#include <cstdint>

#include "common/errors.h"
#include "common/files.h"
#include "common/format.h"
#include "console/console.h"
#include "console/fields.h"
#include "console/print.h"
#include "game/data_directory.h"
#include "items/item_file.h"
#include "players/player_file.h"

namespace players {
namespace {

constexpr const char* kVarListName = "VARLIST.DAT";
constexpr size_t kMaxLine = 255;
constexpr int kCtrlZ = 26;

VariableNameTable names;

bool IsDigit(char ch) {
  return ch >= '0' && ch <= '9';
}

// The screens of keys E, F and G are one loop: a list of the account's
// entries, the number of one to change, its new value.
struct VariableKind {
  const char* title;
  int count;  // entries 1 to count
  // The entry's line of the list; empty for an entry not listed.
  std::string (*line)(const PlayerRecord&, int);
  const char* choosePrompt;
  std::string (*valuePrompt)(int);  // after the entry is chosen
  int valueLength;                  // digits of the value field
  console::NumberLimits limits;     // what the entry holds
  int32_t (*get)(const PlayerRecord&, int);
  void (*set)(PlayerRecord&, int, int32_t);
};

// Only named variables are listed, whatever their values.
template <typename Get>
std::string VariableLine(const PlayerRecord& p, int j, Get get) {
  if (names[j].size() < 2) return std::string();
  return "  `2Var `0" + common::FitToWidth(common::GroupedDecimalText(j), 2) + "`2 is `%" +
         common::FitToWidth(common::GroupedDecimalText(get(p, j)), 10) + "`2" + "(`0" + names[j] +
         "`2)";
}

int32_t ByteVar(const PlayerRecord& p, int j) {
  return p.byteVar(j);
}

int32_t LongVar(const PlayerRecord& p, int j) {
  return p.longVar(j);
}

constexpr const char* kChooseVariable = "  Enter # of variable to change, enter to quit: ";

const VariableKind kByteKind{
    "`r0`c  `r1`%Byte variables that are not set to 0...`r0",
    kMaxVariables,
    [](const PlayerRecord& p, int j) { return VariableLine(p, j, ByteVar); },
    kChooseVariable,
    [](int n) {
      return "  `2What is variable `0" + common::GroupedDecimalText(n) +
             "`2's value? (max of 256): ";
    },
    3,
    console::LimitsOf<uint8_t>(),
    ByteVar,
    [](PlayerRecord& p, int j, int32_t v) { p.setByteVar(j, static_cast<uint8_t>(v)); },
};

const VariableKind kLongKind{
    "`r0`c  `r1`%Long vars being used...`r0",
    kMaxVariables,
    [](const PlayerRecord& p, int j) { return VariableLine(p, j, LongVar); },
    kChooseVariable,
    [](int n) {
      return "  `2What is variable `0" + common::GroupedDecimalText(n) +
             "`2's value? (max of 2.2 bil): ";
    },
    10,
    console::LimitsOf<int32_t>(),
    LongVar,
    [](PlayerRecord& p, int j, int32_t v) { p.setLongVar(j, v); },
};

std::string ItemName(int k) {
  return items::ItemDef(items::TheItemTable(), k).itemName();
}

// Only the items he carries are listed.
const VariableKind kItemKind{
    "`r0`c  `r1`%Items he has...`r0",
    kMaxItemCounts,
    [](const PlayerRecord& p, int k) {
      if (p.itemCount(k) == 0) return std::string();
      return "  `2Item " + common::GroupedDecimalText(k) + " - `0" + ItemName(k) +
             "`2 (amount: `%" + common::GroupedDecimalText(p.itemCount(k)) + "`2)";
    },
    "  Enter # of item to change, enter to quit: ",
    [](int k) { return "  `2How many `0" + ItemName(k) + "`2's should he have? "; },
    5,
    console::LimitsOf<int16_t>(),
    [](const PlayerRecord& p, int k) -> int32_t { return p.itemCount(k); },
    [](PlayerRecord& p, int k, int32_t v) { p.setItemCount(k, static_cast<int16_t>(v)); },
};

void RunVariableEditor(const VariableKind& kind) {
  PlayerRecord& player = TheEditingBuffer();
  int32_t n = 0;
  do {
    console::PrintLine(kind.title);
    console::PrintLine("");
    for (int j = 1; j <= kind.count; ++j) {
      const std::string line = kind.line(player, j);
      if (!line.empty()) console::PrintLine(line);
    }
    console::PrintLine("");
    console::Print(kind.choosePrompt);
    n = console::InputNumber<int32_t>(console::AtCursor(2), 0).value;
    if (n >= 1 && n <= kind.count) {
      console::PrintLine("");
      console::Print(kind.valuePrompt(n));
      // A value the entry cannot hold is refused, never stored cut down.
      const console::NumberAnswer<int32_t> value = console::InputNumberWithin(
          console::AtCursor(kind.valueLength), kind.get(player, n), kind.limits);
      if (value.Accepted()) kind.set(player, n, value.value);
    }
  } while (n != 0);
}

}  // namespace

const VariableNameTable& VariableNames() {
  return names;
}

void TakeVariableLine(std::string line, std::string_view marker, VariableNameTable& table) {
  common::TrimLeadingBlanks(line);
  if (line.size() < 4 || std::string_view(line).substr(0, 2) != marker) return;
  // The number is written with two digits, 01 to 99; anything else names nothing.
  if (!IsDigit(line[2]) || !IsDigit(line[3])) return;
  const int number = (line[2] - '0') * 10 + (line[3] - '0');
  if (number < 1) return;
  std::string name = common::TextFromWord(line, 2);
  if (name.size() > kVariableNameCapacity) name.resize(kVariableNameCapacity);
  table[static_cast<size_t>(number)] = name;
}

void LoadVariableNames(std::string_view marker) {
  for (std::string& name : names) name.clear();
  const std::string path = game::DataPath(kVarListName);
  if (!common::FileExists(path)) return;
  common::TextReader reader;
  if (int code = reader.Open(path)) common::RuntimeError(code, "opening VARLIST.DAT");
  // Lines end in CR LF, or in a lone CR or LF as other editors write them
  // (the empty piece between a CR and its LF names nothing); a line is read
  // as its first 255 characters; Ctrl-Z ends the text.
  std::string line;
  for (;;) {
    const int ch = reader.NextByte();
    if (ch < 0 || ch == kCtrlZ) break;
    if (ch == '\r' || ch == '\n') {
      TakeVariableLine(line, marker, names);
      line.clear();
    } else if (line.size() < kMaxLine) {
      line.push_back(static_cast<char>(ch));
    }
  }
  TakeVariableLine(line, marker, names);
  reader.Close();
}

void ItemsHeHas() {
  RunVariableEditor(kItemKind);
}

void ByteVariableEditor() {
  LoadVariableNames(kByteMarker);
  RunVariableEditor(kByteKind);
}

void LongVariableEditor() {
  LoadVariableNames(kLongMarker);
  RunVariableEditor(kLongKind);
}

}  // namespace players
