#include "console/form.h"

#include "common/format.h"
#include "console/keys.h"
#include "console/print.h"

namespace console {

std::string FormLineStart(const FormStyle& style, char key, std::string_view label) {
  return "  `2(" + std::string(style.keyColour) + std::string(1, key) + "`2) " + std::string(label);
}

int ColumnAfter(std::string_view lineStart) {
  return 1 + static_cast<int>(common::VisibleText(lineStart).size());
}

void PrintFormLine(const std::string& text) {
  PrintLine(text);
}

uint8_t FormHotKeyPrompt(std::string_view keys, int firstRow) {
  return HotKeyPrompt(keys, 1, firstRow, 0);
}

}  // namespace console
