#pragma once
#include <string>
#include <vector>

namespace maintenance {
// The files the reset deletes, in order: the player file and the files in
// which the running game keeps what has happened so far.
std::vector<std::string> ResetFileNames();
// Asks once, then deletes those files in the data directory, each copied
// into the session's backup folder first.
void ResetGame();
}  // namespace maintenance
