/*
 * Turns one screen row, columns 1 to kColumns, into strings: characters as bytes, and attributes
 * as two lowercase hex digits each, e.g. 0x1F as "1f".
 */
#include "console/screen.h"

namespace console {

std::string Screen::RowText(int row) const {
  std::string text;
  for (int column = 1; column <= kColumns; ++column) text += static_cast<char>(At(column, row).ch);
  return text;
}

std::string Screen::RowAttributes(int row) const {
  static const char kHex[] = "0123456789abcdef";
  std::string text;
  for (int column = 1; column <= kColumns; ++column) {
    uint8_t a = At(column, row).attr;
    text += kHex[a >> 4];
    text += kHex[a & 15];
  }
  return text;
}

}  // namespace console
