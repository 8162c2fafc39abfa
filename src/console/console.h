#pragma once
// The screen and cursor primitives the whole console kit rests on. They act
// on the one process-wide Screen. Columns 1-80, rows 1-25, colours 0-15 of
// the PC palette.
#include <cstdint>
#include <string_view>

#include "console/screen.h"

namespace console {

using platform::TheScreen;

// Puts the whole console kit back to its start state: a blank screen in
// light grey on black, cursor at 1,1 (underline), and the escape state,
// MenuSelection, InsertMode and the window stack as at program start.
void ResetConsole();

// Teletype output (bell, backspace, line feed, carriage return, glyphs) is
// the platform's.
using platform::IsTeletypeControl;
using platform::WriteRaw;
using platform::WriteRawChar;

// Ignored when outside 1-80 x 1-25.
void MoveCursor(int column, int row);
int CursorColumn();
int CursorRow();

// colour <= 15: that foreground, blink off; colour > 15: (colour & 15), blink on.
void SetForeground(uint8_t colour);
// The background becomes colour & 7; foreground and blink stay.
void SetBackground(uint8_t colour);
uint8_t TextAttribute();

void ClearScreen();
void ClearToEndOfLine();

void CursorOff();
void CursorUnderline();
void CursorBlock();

// Colour adapter of EGA class or better: the terminal stands in for a VGA.
uint8_t VideoKind();
int CharacterHeight();

}  // namespace console
