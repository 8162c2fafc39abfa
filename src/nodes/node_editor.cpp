#include "nodes/node_editor.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <limits>
#include <random>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "common/files.h"
#include "common/format.h"
#include "console/console.h"
#include "console/fields.h"
#include "console/form.h"
#include "console/key_codes.h"
#include "console/keys.h"
#include "console/print.h"
#include "game/data_directory.h"
#include "nodes/node_file.h"
#include "platform/clock.h"
#include "platform/directory.h"

namespace nodes {
namespace {

using console::kBell;

struct BbsType {
  std::string_view name;
  std::string_view dropFile;
};
// The BBS programs the game reads a drop file of; row k has key k, then A-D.
constexpr std::array<BbsType, 13> kBbsTypes = {{
    {"QBBS", "DORINFOx.DEF"},
    {"PCBoard12", "PCBOARD.SYS"},
    {"WWIV", "CHAIN.TXT"},
    {"PCBoard15", "PCBOARD.SYS"},
    {"RBBS16+", "DORINFOx.DEF"},
    {"Phoenix", "INFO.BBS"},
    {"Wildcat", "CALLINFO.BBS"},
    {"PCBoard14", "PCBOARD.SYS"},
    {"DOORSYS", "DOOR.SYS"},
    {"Spitfire", "SFDOORS.DAT"},
    {"2am-bbs", "JUMPER.DAT"},
    {"TriBBS", "TRIBBS.SYS"},
    {"Local", "N/A"},
}};
constexpr std::string_view kTypeKeys = "123456789ABCD";

constexpr std::array<std::string_view, 9> kLockedSpeeds = {
    "LOCKBAUD 0",     "LOCKBAUD 2400",  "LOCKBAUD 9600",  "LOCKBAUD 14400", "LOCKBAUD 19200",
    "LOCKBAUD 38400", "LOCKBAUD 57600", "LOCKBAUD 64000", "LOCKBAUD 115200"};

constexpr size_t kMaxCopyDirectory = 255;
constexpr int kCopyFieldLength = 40;

struct EditorState {
  std::string copyDirectory;
  // The node in memory could not be saved when the operator left: it is
  // what the editor shows again, not the file, until a save goes through.
  bool unsaved = false;
};
EditorState state;

NodeConfig& Node() {
  return TheNodeConfig();
}

// The text after the first count characters (empty for a shorter text).
std::string After(const std::string& text, size_t count) {
  return text.size() > count ? text.substr(count) : std::string();
}

bool BeginsWith(const std::string& text, char ch) {
  return !text.empty() && text.front() == ch;
}

// The lines that carry a keyword before their value, as the screen shows them.
struct KeywordLine {
  int k;
  std::string_view keyword;
};
constexpr std::array<KeywordLine, 3> kKeywordLines = {{
    {2, "BBSNAME "},
    {3, "BBSTYPE "},
    {13, "BBSDROP "},
}};
constexpr std::string_view kLockedSpeedKeyword = "LOCKBAUD ";
constexpr std::string_view kPortNotLocked = "LOCKBAUD 0";

// Whether line 6 said the port is not locked when the screen was drawn.
bool portNotLocked = false;

// Drawing the screen rewrites the lines of kKeywordLines, and line 6 unless
// the port is not locked: the keyword goes back in front of the value, so
// the line always carries its keyword once it has been on screen.
void PutKeywordsBack(NodeConfig& node) {
  for (const KeywordLine& line : kKeywordLines)
    SetNodeLine(line.k, std::string(line.keyword) + After(node.line(line.k), line.keyword.size()));
  portNotLocked = node.line(6) == kPortNotLocked;
  if (!portNotLocked)
    SetNodeLine(6,
                std::string(kLockedSpeedKeyword) + After(node.line(6), kLockedSpeedKeyword.size()));
}

void Load() {
  LoadOrCreateNode(Node().currentNode);
  console::ResetAnsiState();
}

// ---- BBS type, DORINFO, locked speed and com port screens ------------------

void DorinfoChoiceScreen() {
  console::PrintLine("`c               `r1`%              DORINFO CHOICE                     ");
  console::PrintLine("`r0");
  console::PrintLine("  `2When using DORINFO1.DEF, some systems write DORINFO2.DEF for node 2,");
  console::PrintLine("  (and so on) and some systems don't.  Choose which suits your BBS.");
  console::PrintLine("");
  console::PrintLine("               (Choice will not affect single node systems)");
  console::PrintLine("");
  console::PrintLine("  `2(`01`2) `0Read Dorinfo1.def for all nodes.");
  console::PrintLine("  `2(`02`2) `0Read DorinfoX.def, X being the node number.");
  const uint8_t key = console::HotKeyPrompt("12", 1, 10, 1);
  SetNodeLine(12, key == '1' ? "ALLNODES" : ";UNUSED");
}

void BbsTypeScreen() {
  console::PrintLine("`c               `r1`%              PICK A BBS TYPE                    ");
  console::PrintLine("`r0");
  for (size_t row = 0; row < kBbsTypes.size(); ++row) {
    const BbsType& type = kBbsTypes[row];
    const std::string start = "  `2(`0" + std::string(1, kTypeKeys[row]) + "`2) `0";
    if (type.name == "Local") {
      console::PrintLine(start + std::string(type.name) + " `2(`0Does not use drop file`2)");
    } else {
      console::PrintLine(start + std::string(type.name) + " `2(`0Using " +
                         std::string(type.dropFile) + "`2)");
    }
  }
  const uint8_t key = console::HotKeyPrompt(kTypeKeys, 1, 5, 1);
  const size_t row = key == 0 ? std::string_view::npos : kTypeKeys.find(static_cast<char>(key));
  if (row != std::string_view::npos) {
    const std::string_view name = kBbsTypes[row].name;
    SetNodeLine(3, name);
    if (name == "QBBS" || name == "RBBS16+") DorinfoChoiceScreen();
  }
  console::PutMarkerOn(3);
  if (row != std::string_view::npos) SetNodeLine(3, "BBSTYPE " + std::string(kBbsTypes[row].name));
}

void LockedSpeedScreen() {
  console::PrintLine("`c             `r1`%             SELECTED LOCKED PORT SPEED           ");
  console::PrintLine("`r0");
  console::PrintLine("  `0(`21`0) Port Not Locked");
  for (size_t k = 1; k < kLockedSpeeds.size(); ++k) {
    console::PrintLine("  `0(`2" + std::to_string(k + 1) + "`0) " +
                       After(std::string(kLockedSpeeds[k]), 9));
  }
  const uint8_t key = console::HotKeyPrompt("123456789", 1, 5, 1);
  if (key >= '1' && key <= '9') SetNodeLine(6, kLockedSpeeds[key - '1']);
  console::PutMarkerOn(6);
}

void ComPortScreen() {
  console::PrintLine("`c             `r1`%             Comport Options                      ");
  console::PrintLine("`r0");
  console::PrintLine("  `0(`21`0) Set Com Port Number");
  console::PrintLine("  `0(`22`0) Nonstandard Comport (lets you set port, irq and hex address)");
  console::PrintLine("  `0(`23`0) Read Standard Com Port From The Drop File (`bDefault`0)");
  switch (console::HotKeyPrompt("123", 1, 5, 3)) {
    case '3':
      SetNodeLine(4, ";COMPORT 0");
      break;
    case '1': {
      console::MoveCursor(1, 10);
      console::Print("What com port would you like to force this node to use? ");
      // The port offered is 1; Enter takes it, a typed number replaces it.
      const console::NumberAnswer<int32_t> port = console::InputNumber(console::AtCursor(2), 1);
      if (!port.refused) SetNodeLine(4, "COMPORT " + common::DecimalText(port.value));
      break;
    }
    case '2': {
      console::MoveCursor(1, 10);
      console::Print("Enter info in format shown : ");
      if (!BeginsWith(Node().line(4), 'P')) SetNodeLine(4, "PORT1 03F8 4");
      const console::TextAnswer text = console::InputText(console::AtCursor(13), Node().line(4));
      if (text.edited) SetNodeLine(4, text.text);
      break;
    }
    default:
      break;
  }
}

// ---- Copy screen -----------------------------------------------------------

// The node files of a directory: plain files named node*.dat in any letter
// case, as the DOS search found them; a symbolic link is never one.
std::vector<std::string> NodeFilesIn(const std::string& directory) {
  return platform::RegularFilesMatching(directory, "node*.dat");
}

// Asks for the directory until it can take a file; false when the operator
// gave an empty path.
bool AskCopyDirectory() {
  for (;;) {
    const console::TextAnswer text =
        console::InputText({17, 5, kCopyFieldLength}, state.copyDirectory);
    if (text.edited) state.copyDirectory = text.text.substr(0, kMaxCopyDirectory);
    if (state.copyDirectory.empty()) return false;
    const char last = state.copyDirectory.back();
    if (last != '/' && last != '\\') state.copyDirectory += '/';
    // Only a directory that takes a new file is copied from.
    if (common::ProbeNewFile(state.copyDirectory + "HOTMAMA.TMP")) return true;
    Warble();
  }
}

void CopyScreen() {
  console::PrintLine("`c  `%-= `0Copy setup info from another QX Game, including KELP 3+ `%=-");
  console::PrintLine("");
  console::Print("  PATH TO DIR: ");
  if (!AskCopyDirectory()) return;
  const std::string& directory = state.copyDirectory;
  console::PrintLine("");
  console::PrintLine("");
  // The data directory under another spelling (relative, through a link):
  // every file would be copied onto itself.
  const bool ownDirectory = platform::SameDirectory(directory, game::DataDirectory());
  const std::vector<std::string> names = NodeFilesIn(directory);
  for (const std::string& name : names) {
    console::PrintLine("  `0COPYING `%" + name);
    if (ownDirectory) continue;
    // node1.dat of another game replaces this game's NODE1.DAT, whatever
    // the letter case of either; a new file gets the usual capitals. A copy
    // that fails (a node holds the file, the disk is full) leaves it as it
    // was, and the screen says which and why.
    const std::string target = common::UpperText(name);
    const common::SaveResult copied = common::CopyFile(directory + name, game::DataPath(target));
    if (!copied.ok())
      console::PrintLine("  `4NOT COPIED: `%" + target + "`2, " + common::SaveFailureText(copied) +
                         ".");
  }
  if (names.empty()) {
    console::PrintLine("  `4WARNING: `2No `%node?.dat `2files exist in that dir.");
  }
  console::MorePause();
}

// ---- Main screen and prompt ------------------------------------------------

std::string FossilText(const std::string& line) {
  if (line == ";FOSSIL") return "Internal Com Routines";
  if (line == "XFOSSIL") return "Using Wacky Fossil Driver    ";
  if (line == "FOSSIL") return "Using Regular Fossil Driver  ";
  return "";  // a hand-edited value: nothing to say about it
}

std::string ComPortText(const std::string& line) {
  if (line == ";COMPORT 0") return "Read From Drop File";
  if (BeginsWith(line, 'C')) return After(line, 8);
  return line;
}

void ToggleFossil() {
  std::string& line = Node().line(5);
  console::MoveCursor(26, 9);
  if (line == "XFOSSIL") {
    line = "FOSSIL";
    console::Print("`%Using Regular Fossil Routines     ");
  } else if (line == "FOSSIL") {
    line = ";FOSSIL";
    console::Print("`%Using Internal Com Routines     ");
  } else {
    line = "XFOSSIL";
    console::Print("`%Using Extended Fossil Driver     ");
  }
}

// A switched-off line (";...") becomes on, anything else off.
void Toggle(int k, std::string_view on, std::string_view off) {
  SetNodeLine(k, BeginsWith(Node().line(k), ';') ? on : off);
}

// The value after a line's keyword, as the screen shows it.
std::string ValueOf(const NodeConfig& node, int k, size_t keywordLength) {
  return After(node.line(k), keywordLength);
}

std::string NoWhenStarts(const NodeConfig& node, int k, char ch) {
  return BeginsWith(node.line(k), ch) ? "No!" : "Yes!";
}

// A line switched off by a leading ';'.
console::FormField<NodeConfig> SwitchLine(char key, std::string_view label, int k,
                                          std::string_view on, std::string_view off, char noWhen) {
  return console::ToggleField<NodeConfig>(
      key, label, [k, noWhen](const NodeConfig& node) { return NoWhenStarts(node, k, noWhen); },
      [k, on, off](NodeConfig&) { Toggle(k, on, off); });
}

// A text line of its keyword and value; the field holds the value.
console::FormField<NodeConfig> KeywordTextLine(char key, std::string_view label, int k,
                                               std::string_view keyword) {
  return console::TextField<NodeConfig>(
      key, label, 40,
      [k, keyword](const NodeConfig& node) { return ValueOf(node, k, keyword.size()); },
      [k, keyword](NodeConfig&, std::string_view text) {
        SetNodeLine(k, std::string(keyword) + std::string(text));
      });
}

const console::Form<NodeConfig>& NodeForm() {
  using console::CommandLine;
  using console::SubScreenLine;
  using console::ToggleField;
  using R = NodeConfig;
  static const console::Form<NodeConfig> form{
      5,
      {"`0", "`%", console::NumberForm::Digits},
      {
          // The node's number: the node shown is written, then another one
          // loaded; the editor's own to act on.
          {'1', "`0Node Number      : ", console::FormKind::Command, 3,
           [](const R& node) { return common::DecimalText(node.currentNode); }, nullptr},
          KeywordTextLine('2', "`0BBS Name         : ", 2, "BBSNAME "),
          {'3', "`0BBS Software     : ", console::FormKind::SubScreen, 0,
           [](const R& node) { return ValueOf(node, 3, 8); },
           [](R&, const console::FieldPlace&, console::NumberForm) { BbsTypeScreen(); }},
          KeywordTextLine('4', "`0Path To Drop File: ", 13, "BBSDROP "),
          ToggleField<R>(
              '5', "`0Fossil/Internal  : ", [](const R& node) { return FossilText(node.line(5)); },
              [](R&) { ToggleFossil(); }),
          {'6', "`0Locked Port Speed: ", console::FormKind::SubScreen, 0,
           [](const R& node) {
             return portNotLocked ? std::string("Port Not Locked")
                                  : ValueOf(node, 6, kLockedSpeedKeyword.size());
           },
           [](R&, const console::FieldPlace&, console::NumberForm) { LockedSpeedScreen(); }},
          {'7', "`0Comport          : ", console::FormKind::SubScreen, 0,
           [](const R& node) { return ComPortText(node.line(4)); },
           [](R&, const console::FieldPlace&, console::NumberForm) { ComPortScreen(); }},
          SwitchLine('8', "`0Send Open Comports Command?  : ", 14, "NOOPEN", ";UNUSED", 'N'),
          SwitchLine('9', "`0Send Reset Comports Command? : ", 15, "NORESET", ";UNUSED", 'N'),
          SwitchLine('A', "`0Use Special ANSI Settings?   : ", 10, "COLOR1", ";NODE1", ';'),
          ToggleField<R>(
              'B', "`0Use direct screen writes?    : ",
              [](const R& node) {
                return std::string(BeginsWith(node.line(11), ';') ? "Yes!" : "No!");
              },
              [](R&) { Toggle(11, "NODIRECT", ";NODIRECT"); }),
          CommandLine<R>('C', "`0Copy setup from another QX game.  (KELP & QXREADER)"),
          SwitchLine('D', "`0Use secondary ASYNC commands?: ", 16, "SUPEROPEN", ";UNUSED", ';'),
          CommandLine<R>('[', "`0Go back a node"),
          CommandLine<R>(']', "`0Go forward a node"),
          CommandLine<R>('Q', "`0Quit To Main"),
      }};
  return form;
}

enum class Next { Prompt, Draw, LoadAndDraw, Leave };

// Makes node the current one; the node left has been written.
Next MoveTo(int32_t node) {
  Node().currentNode = static_cast<int16_t>(std::clamp<int32_t>(
      node, std::numeric_limits<int16_t>::min(), std::numeric_limits<int16_t>::max()));
  return Next::LoadAndDraw;
}

Next Act(uint8_t key) {
  NodeConfig& node = Node();
  if (const console::FormField<NodeConfig>* field = console::FieldOf(NodeForm(), key)) {
    // A text field leaves the rest of the screen as it is; a flip or a
    // screen of its own draws it again.
    if (console::ActOnField(NodeForm(), node, key))
      return field->kind == console::FormKind::Text ? Next::Prompt : Next::Draw;
  }
  switch (key) {
    case '1': {
      // A node that cannot be saved stays on the screen with its changes.
      if (!WriteNodeFile(node.currentNode)) return Next::Draw;
      // Node 1000 shows as 100 in the field: left alone, it stays node 1000.
      const console::NumberAnswer<int16_t> typed =
          console::InputNumber(console::FieldPlaceOf(NodeForm(), '1'), node.currentNode);
      return MoveTo(typed.Accepted() ? typed.value : node.currentNode);
    }
    case 'C':
      CopyScreen();
      return Next::LoadAndDraw;
    case '[':
      if (node.currentNode <= 0) return Next::Prompt;
      if (!WriteNodeFile(node.currentNode)) return Next::Draw;
      return MoveTo(node.currentNode - 1);
    case ']':
      // The last node number there is: nowhere further to go.
      if (node.currentNode == std::numeric_limits<int16_t>::max()) return Next::Prompt;
      if (!WriteNodeFile(node.currentNode)) return Next::Draw;
      return MoveTo(node.currentNode + 1);
    case 'Q':
      state.unsaved = !WriteNodeFile(node.currentNode);
      return Next::Leave;
    default:  // Esc, or an extended key
      return Next::Prompt;
  }
}

}  // namespace

void DrawNodeScreen() {
  PutKeywordsBack(Node());
  console::PrintLine("`c               `r1`%              EDITING NODE SETUP                ");
  console::PrintLine("`r0");
  console::DrawForm(NodeForm(), Node());
}

std::string DefaultCopyDirectory() {
  std::string data = game::DataDirectory();
  while (data.size() > 1 && data.back() == '/') data.pop_back();
  const size_t slash = data.rfind('/');
  std::string parent = slash == std::string::npos ? "./" : data.substr(0, slash + 1);
  if (parent.empty()) parent = "/";
  return parent.size() <= static_cast<size_t>(kCopyFieldLength) ? parent : std::string();
}

void Warble() {
  static std::minstd_rand random{std::random_device{}()};
  // The tone sweeps for 21 to 40 steps of 10 ms; a terminal has only its
  // bell, rung as the sweep starts.
  const int steps = 20 + static_cast<int>(random() % 20);
  console::WriteRawChar(kBell);
  for (int step = 0; step <= steps; ++step) platform::TheClock().SleepMs(10);
}

void NodeSetupEditor() {
  console::PutMarkerOn(1);
  state.copyDirectory = DefaultCopyDirectory();
  if (!std::exchange(state.unsaved, false)) Load();
  for (Next next = Next::Draw; next != Next::Leave;) {
    if (next == Next::LoadAndDraw) Load();
    if (next != Next::Prompt) DrawNodeScreen();
    const uint8_t key = console::FormPrompt(NodeForm());
    next = key == console::kEsc ? Next::Prompt : Act(key);
  }
}

}  // namespace nodes
