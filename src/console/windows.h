#pragma once
// Framed pop-up windows that save the screen under them and put it back.
#include <cstdint>
#include <string_view>

namespace console {

void InitWindows();
void OpenWindow(int column, int row, int height, int width, uint8_t foreground, uint8_t background,
                std::string_view title, bool noShadow);
void CloseWindow();
// Number of windows open, for tests and sanity checks.
int OpenWindowCount();

}  // namespace console
