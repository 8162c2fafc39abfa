/*
 * Keeps the cursor, attribute byte and cells of the one shared Screen. Cursor moves off the 80 x
 * 25 grid are dropped. Clears fill cells with blanks in the current attribute.
 */
#include "console/console.h"

#include <algorithm>

#include "console/state.h"

namespace console {
namespace {

// A reference bound once to the platform screen; ResetConsole assigns a fresh Screen through it
// rather than rebinding.
Screen& screen = platform::TheScreen();

}  // namespace

void ResetConsole() {
  screen = Screen{};
  ResetConsoleState();
}

void MoveCursor(int column, int row) {
  if (column < 1 || column > kColumns || row < 1 || row > kRows) return;
  screen.cursorColumn = column;
  screen.cursorRow = row;
}

int CursorColumn() {
  return screen.cursorColumn;
}
int CursorRow() {
  return screen.cursorRow;
}

void SetForeground(uint8_t colour) {
  // Attribute layout: bits 0-3 foreground, 4-6 background, 7 blink. The old blink bit is dropped,
  // so colour 20 gives foreground 4 with blink set.
  uint8_t background = screen.attribute & 0x70;
  if (colour <= 15)
    screen.attribute = background | colour;
  else
    screen.attribute = background | (colour & 15) | 0x80;
}

void SetBackground(uint8_t colour) {
  // The 0x8f mask keeps the foreground and blink bits.
  screen.attribute = (screen.attribute & 0x8f) | ((colour & 7) << 4);
}

uint8_t TextAttribute() {
  return screen.attribute;
}

void ClearScreen() {
  screen.cells.fill(Cell{' ', screen.attribute});
  screen.cursorColumn = 1;
  screen.cursorRow = 1;
}

void ClearToEndOfLine() {
  for (int column = screen.cursorColumn; column <= kColumns; ++column)
    screen.At(column, screen.cursorRow) = Cell{' ', screen.attribute};
}

void CursorOff() {
  screen.cursorShape = CursorShape::Hidden;
}
void CursorUnderline() {
  screen.cursorShape = CursorShape::Underline;
}
void CursorBlock() {
  screen.cursorShape = CursorShape::Block;
}

uint8_t VideoKind() {
  return 3;
}
int CharacterHeight() {
  return 16;
}

}  // namespace console
