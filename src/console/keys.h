#pragma once
// Keys and hot-key prompts.
#include <cstdint>
#include <string>
#include <string_view>

namespace console {

// One key: an ordinary key gives its character; an extended key gives 0, and
// the next call gives its scan code without waiting. Presents the screen
// before it blocks.
uint8_t ReadKey();
// True when ReadKey would return at once.
bool KeyPressed();

// The entry the menu marker stands on, from 1; shared by every prompt.
int16_t& MenuSelection();

uint8_t HotKeyPrompt(std::string_view keys, int column, int row, int initialItem);
void MorePause();
std::string YesNoText(bool flag);

}  // namespace console
