#pragma once
// Keys and hot-key prompts.
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/keyboard.h"

namespace console {

// One key: an ordinary key gives its character; an extended key gives 0, and
// the next call gives its scan code without waiting. Presents the screen
// before it blocks.
uint8_t ReadKey();
// As ReadKey, and a mouse report gives 0 and then platform::scan::kMouse,
// the report itself then in LastMouseEvent(). ReadKey passes reports over.
uint8_t ReadKeyOrMouse();
const platform::MouseEvent& LastMouseEvent();
// As ReadKey, and a paste gives 0 and then platform::scan::kPasteStart, the
// characters of its first line then in LastPaste(). Everywhere else a paste
// is dropped whole with one bell: it never runs as keys.
uint8_t ReadKeyOrPaste();
const std::string& LastPaste();
// Ctrl+Z suspends the program wherever it has no other meaning; while one
// of these lives (the screen editor, where it is undo) it is a key.
class CtrlZIsAKey {
 public:
  CtrlZIsAKey();
  ~CtrlZIsAKey();
  CtrlZIsAKey(const CtrlZIsAKey&) = delete;
  CtrlZIsAKey& operator=(const CtrlZIsAKey&) = delete;
};
// One whole key press, for places that only wait for a key or look for an
// ordinary one: an extended key is taken with its scan code and gives 0, so
// the scan code cannot reach the next prompt as a key of its own.
uint8_t ReadKeyPress();
// True when ReadKey would return at once.
bool KeyPressed();

// The entry the menu marker stands on, from 1; shared by every prompt.
int16_t& MenuSelection();

uint8_t HotKeyPrompt(std::string_view keys, int column, int row, int initialItem);
// Puts the menu marker on entry (from 1) of the next menu; reads no key.
void PutMarkerOn(int entry);
void MorePause();
std::string YesNoText(bool flag);

}  // namespace console
