#pragma once
// One-line input fields for texts and numbers.
#include <cstdint>
#include <string>
#include <string_view>

namespace console {

// Shared by every field; true at start. Shown by the cursor shape.
bool& InsertMode();

void InputText(std::string& result, int column, int row, int maxLength, int background,
               int foreground, std::string_view initial);
int32_t InputNumber(int column, int row, int maxLength, int background, int foreground,
                    int32_t initial);
void TrimTrailing(std::string& text);

}  // namespace console
