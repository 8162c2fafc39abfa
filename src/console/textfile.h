#pragma once
// Showing a text file in colour on the screen.
#include <string>

namespace console {

void ShowTextFile(const std::string& name, bool allowStop);

}  // namespace console
