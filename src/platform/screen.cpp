/*
 * Keeps the single process-wide screen and writes teletype bytes onto it: WriteRawChar moves the
 * cursor, wrapping at column 80 through LineFeed, which scrolls with ScrollUp on row 25; RowText
 * and RowAttributes turn a row into a string.
 */
#include "platform/screen.h"

#include <algorithm>

namespace platform {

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
    // High nibble first, then low, so attribute 0x1F gives "1f".
    text += kHex[a >> 4];
    text += kHex[a & 15];
  }
  return text;
}

Screen& TheScreen() {
  static Screen screen;
  return screen;
}

void ScrollUp() {
  Screen& screen = TheScreen();
  // Moves rows 2-25 up by one, copying the array from its 81st cell to its start.
  std::copy(screen.cells.begin() + kColumns, screen.cells.end(), screen.cells.begin());
  std::fill(screen.cells.end() - kColumns, screen.cells.end(), Cell{' ', screen.attribute});
}

void LineFeed() {
  Screen& screen = TheScreen();
  if (screen.cursorRow == kRows)
    ScrollUp();
  else
    ++screen.cursorRow;
}

void WriteRawChar(uint8_t ch) {
  Screen& screen = TheScreen();
  switch (ch) {
    case 7:
      ++screen.bells;
      return;
    case 8:
      if (screen.cursorColumn > 1) --screen.cursorColumn;
      return;
    case 10:
      LineFeed();
      return;
    case 13:
      screen.cursorColumn = 1;
      return;
    default:
      screen.At(screen.cursorColumn, screen.cursorRow) = Cell{ch, screen.attribute};
      // A byte stored in column 80 sends the cursor to column 1 of the next row, which scrolls
      // when that was row 25.
      if (++screen.cursorColumn > kColumns) {
        screen.cursorColumn = 1;
        LineFeed();
      }
  }
}

void WriteRaw(std::string_view text) {
  for (char c : text) WriteRawChar(static_cast<uint8_t>(c));
}

}  // namespace platform
