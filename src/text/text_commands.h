#pragma once
// The commands of the command line that show the game as text and change it
// from text, without a terminal: dump, load, diff and check. Each prints
// its result on standard output, a failure in one line on standard error
// (a document's problems one line each), and gives the exit code.
#include <cstdio>
#include <string>
#include <vector>

#include "text/game_text.h"

namespace text {

// The parts named (all when none) as one document.
int DumpCommand(const std::vector<std::string>& parts, std::FILE* out, std::FILE* err);
// Applies the document in file to the game of the data directory: every
// problem reported and nothing written, or each changed file written the way
// the screens write it and one line per changed value printed.
int LoadCommand(const std::string& file, std::FILE* out, std::FILE* err);
// The lines of every value that differs from the game in otherDirectory to
// the game of the data directory; 0 when none does, 1 when one does, 2 when
// a game cannot be read.
int DiffCommand(const std::string& otherDirectory, std::FILE* out, std::FILE* err);
// What the game would trip on, one line each; 0 when nothing.
int CheckCommand(std::FILE* out, std::FILE* err);

// Writes what plan changes into the files of the data directory, through
// the record modules' own loads and saves (their sharing, locks, backups
// and field merges). Each file that could not be written (a save that
// failed, an account the game replaced meanwhile) is told on err and named
// in unsaved.
void WritePlan(const LoadPlan& plan, std::FILE* err, std::vector<std::string>& unsaved);

}  // namespace text
