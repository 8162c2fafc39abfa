#pragma once
// The main menu's S entry: the node set-up editor. It shows one node's
// settings as a numbered list, changes them key by key, moves between nodes
// and copies node files in from another game's directory.
#include <string>

namespace nodes {

void NodeSetupEditor();

// Draws the main screen of the node in TheNodeConfig(). Lines 2, 3, 13 and 6
// get their keywords put back in front as they are shown.
void DrawNodeScreen();

// The directory first offered by the copy screen: the directory that holds
// the game's own, where the other games of the BBS usually sit beside it;
// empty when that path would not fit in the field.
std::string DefaultCopyDirectory();

// The sound of a refused directory: the terminal's bell, and the time the
// warbling tone took (a fifth to two fifths of a second).
void Warble();

}  // namespace nodes
