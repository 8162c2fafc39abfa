#include "shell/startup.h"

#include <optional>
#include <string>
#include <vector>

#include "common/backup.h"
#include "console/console.h"
#include "console/key_codes.h"
#include "console/keys.h"
#include "console/print.h"
#include "console/saving.h"
#include "console/windows.h"
#include "game/data_directory.h"
#include "game/game_settings.h"
#include "items/item_editor.h"
#include "items/item_file.h"
#include "maintenance/diagnostics.h"
#include "maintenance/game_options.h"
#include "maintenance/reset_game.h"
#include "nodes/node_editor.h"
#include "nodes/node_file.h"
#include "platform/directory.h"
#include "platform/stop.h"
#include "players/player_editor.h"
#include "shell/command_line.h"
#include "world/map_file.h"
#include "world/world_editor.h"

namespace shell {
namespace {

// The release number shown in the main menu's title bar.
constexpr int kReleaseNumber = 100;

struct ShellState {
  bool nodesConfigured = false;
};
ShellState state;

constexpr const char* kClosingLine = "  `0Saving changes.  Thanks for using this product.";

void StartUp(std::string dataDirectory) {
  console::ResetAnsiState();
  game::SetDataDirectory(std::move(dataDirectory));
  console::PrintLine("  `!\x16`2 Initializing Varibles");
  game::LoadGameSettings();
  console::InitWindows();
  console::ResetAnsiState();
  items::LoadItems();
  world::InitMapState();
  console::SetBackground(0);
  state.nodesConfigured = nodes::CheckNodesConfigured();
  console::PutMarkerOn(1);
}

void ShowMainMenu() {
  console::PrintLine("`r0`c                 `r1   `%KELP II: CONFIGURE " +
                     std::to_string(kReleaseNumber) + "  `r0");
  console::PrintLine(std::string(37, ' '));
  console::PrintLine("  `2(`%G`2)ame Options");
  console::PrintLine(state.nodesConfigured ? "  `2(`%S`2)etup Nodes With BBS"
                                           : "  `2(`%S`2)etup Nodes With BBS <= `4DO THIS FIRST!");
  console::PrintLine("  `2(`%W`2)orld Editor");
  console::PrintLine("  `2(`%U`2)se Player Editor");
  console::PrintLine("  `2(`%D`2)iagnostics on people playing now");
  console::PrintLine("  `2(`%I`2)tem Editor");
  console::PrintLine("  `2(`%R`2)eset Game");
  console::PrintLine("  `2(`4Q`2)uit & Save");
  console::CursorOff();
}

// Ends the program once GAME.DAT is saved; a save that fails was shown on
// the screen, and the main menu comes back with the settings in memory.
void QuitAndSave() {
  console::CursorUnderline();
  console::PrintLine("`%`r0");
  if (!game::SaveGameSettings()) return;
  console::PrintLine("`0");
  console::MoveCursor(1, 23);
  console::ResetAnsiState();
  console::PrintLine(kClosingLine);
  console::PrintLine("`%");
  console::CursorUnderline();
  std::vector<std::string> shellLines = {"  Saving changes.  Thanks for using this product."};
  // No key is read after the last save: a failed copy of GAME.DAT is told
  // in the shell.
  for (const std::string& problem : common::TakeBackupProblems())
    shellLines.push_back("  " + problem);
  platform::StopProgram(0, std::move(shellLines));
}

// Runs the editor behind a main menu key; false for a key no entry has.
bool RunEntry(uint8_t key) {
  switch (key) {
    case 'G':
      maintenance::GameOptionsEditor();
      return true;
    case 'R':
      maintenance::ResetGame();
      return true;
    case 'S':
      nodes::NodeSetupEditor();
      return true;
    case 'W':
      world::WorldEditor();
      return true;
    case 'U':
      players::PlayerEditor();
      return true;
    case 'D':
      maintenance::ShowDiagnostics();
      return true;
    case 'I':
      items::ItemEditor();
      return true;
    default:
      return false;
  }
}

constexpr std::string_view kMenuKeys = "GSWUDIRQ";

}  // namespace

std::string ExeDirectory(std::string_view argv0) {
  // Started by a path: the program's directory as the user named it, so
  // that a link to the binary placed in a game directory makes that
  // directory the data directory.
  const size_t slash = argv0.rfind('/');
  if (slash != std::string_view::npos) return AbsoluteDirectory(argv0.substr(0, slash + 1));
  // Started by name through PATH (installed in /usr/local/bin, say): the
  // directory the operator stands in, never the one the binary lies in.
  return platform::CurrentDirectory();
}

void RunConfigurator(std::string dataDirectory) {
  // A file that stays held asks the operator instead of ending the program.
  common::SetHeldFileChoice(console::AskRetryOrGiveUp);
  StartUp(std::move(dataDirectory));
  for (;;) {
    console::ResetAnsiState();
    uint8_t key;
    do {
      ShowMainMenu();
      key = console::HotKeyPrompt(kMenuKeys, 1, 5, 0);
    } while (key == 0);
    if (key == console::kEsc || key == 'Q') {
      QuitAndSave();
      continue;
    }
    if (RunEntry(key)) {
      auto number = static_cast<int>(kMenuKeys.find(static_cast<char>(key)) + 1);
      console::PutMarkerOn(number);
    }
  }
}

}  // namespace shell
