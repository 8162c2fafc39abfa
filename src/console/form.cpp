/*
 * Builds a form line's start, its key in brackets before the label, and finds the screen column
 * where a field opens after it.
 */
#include "console/form.h"

#include "common/format.h"

namespace console {

std::string FormLineStart(const FormStyle& style, char key, std::string_view label) {
  return "  `2(" + std::string(style.keyColour) + std::string(1, key) + "`2) " + std::string(label);
}

int ColumnAfter(std::string_view lineStart) {
  // Columns count from 1, so the field opens one past the shown length.
  return 1 + static_cast<int>(common::VisibleText(lineStart).size());
}

}  // namespace console
