#pragma once
// The one check every output file passes before it is written: the .ANS art
// and pictures of a screen, the world's picture, the item list. An output
// never replaces one of the game's own files, whatever letter case, link or
// spelling names it; a file of any other kind that is already there is
// replaced only when the operator agrees; a directory, FIFO or device is no
// file to write, nor to read art or a screen from.
#include <string>
#include <string_view>

namespace game {

// name (a bare file name) is one of the game's files: GAME.DAT, ITEMS.DAT,
// WORLD.DAT, MAP.DAT, TRADER.DAT, NODE<n>.DAT, VARLIST.DAT, the files the
// game keeps while it runs, the .REF scripts, ERROR.LOG; any letter case.
bool IsGameFileName(std::string_view name);

struct OutputCheck {
  enum class Verdict {
    New,       // nothing there: written
    Replaces,  // a file that is none of the game's: written when the operator agrees
    Refused,   // never written
  };
  Verdict verdict = Verdict::New;
  // Replaces and Refused: what is there, as one phrase ("SCREEN.ANS exists",
  // "TRADER.DAT is one of the game's files", "OUT is a directory").
  std::string reason;
};

// What writing path would do. Besides the name path gives, the file a link
// leads to and every game file of the data directory (by device and inode)
// are compared.
OutputCheck CheckOutput(const std::string& path);

// For a command: empty when path may be written (replacing a file only
// when force is given); otherwise the one line that says why not.
std::string CommandOutputProblem(const std::string& path, bool force);

// For a screen: the check, with the question asked at the cursor when a
// file would be replaced. True when path may be written; otherwise refusal
// holds what to show, or nothing when the operator said no.
bool MayWriteOutput(const std::string& path, std::string& refusal);

// What makes path no file to read from (a directory, FIFO, device), as one
// phrase; empty otherwise (a missing file is for the open to report).
std::string InputProblem(const std::string& path);

}  // namespace game
