/*
 * Restarts a game by deleting the player file and the files the running game keeps in the data
 * directory. ResetFileNames builds the fixed list. ResetGame asks once, and only after a Y backs
 * up and deletes each name in list order.
 */
#include "maintenance/reset_game.h"

#include "common/backup.h"
#include "common/files.h"
#include "common/format.h"
#include "console/console.h"
#include "console/keys.h"
#include "console/print.h"
#include "game/data_directory.h"

namespace maintenance {

std::vector<std::string> ResetFileNames() {
  std::vector<std::string> names = {"TRADER.DAT", "BAR.TXT",  "LOGNOW.TXT",
                                    "LOGOLD.TXT", "TIME.DAT", "UPDATE.TMP"};
  // Castle and treasure files alternate: CASTLE1.DAT, TRES1.DAT, CASTLE2.DAT and so on up to
  // TRES20.DAT. CASTLE4A.DAT and BOUNTY.1 to BOUNTY.200 follow, 247 names in all.
  for (int i = 1; i <= 20; ++i) {
    names.push_back("CASTLE" + common::DecimalText(i) + ".DAT");
    names.push_back("TRES" + common::DecimalText(i) + ".DAT");
  }
  names.push_back("CASTLE4A.DAT");
  for (int i = 1; i <= 200; ++i) names.push_back("BOUNTY." + common::DecimalText(i));
  return names;
}

void ResetGame() {
  console::PrintLine("`c  `%Resetting KELP II: Saltmarch");
  console::PrintLine("`0-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-");
  console::PrintLine("  `2This option will COMPLETELY restart the game by deleting");
  console::PrintLine("  the TRADER.DAT file, daily happenings, etc.");
  console::PrintLine("");
  console::CursorUnderline();
  console::Print("  `2Do it? [`!N`2] : `%");
  // Upper-cased, so a typed y also counts; Enter or any other key keeps the default N.
  const uint8_t key =
      common::UpperByte(console::ReadKeyPress());  // an extended key is a no as well
  console::PrintLine(std::string(1, static_cast<char>(key)));
  if (key != 'Y') return;

  console::PrintLine("");
  console::PrintLine("");
  console::SetForeground(15);
  console::PrintLine("  **STANDBY, NOW RESETTING GAME**");
  for (const std::string& name : ResetFileNames()) {
    const std::string path = game::DataPath(name);
    common::BackUpBeforeDeleting(path);
    common::DeleteFile(path);
  }
  console::SetForeground(2);
  console::PrintLine("");
  console::PrintLine("  `r1`%  All finished!  `r0");
  console::PrintLine("");
  console::MorePause();
}

}  // namespace maintenance
