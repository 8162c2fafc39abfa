#pragma once
// The PC's text screen as a value: 25 rows of 80 cells, each a code page 437
// character and a PC attribute byte (bits 0-3 foreground, 4-6 background,
// bit 7 blink), plus the cursor. Everything drawn lands here; the terminal
// driver shows it, tests compare it. Also the BIOS teletype that writes on
// the one process-wide screen, which every layer (error reports included)
// uses.
#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace platform {

constexpr int kColumns = 80;
constexpr int kRows = 25;

enum class CursorShape : uint8_t { Hidden, Underline, Block };

struct Cell {
  uint8_t ch = ' ';
  uint8_t attr = 0x07;
  bool operator==(const Cell&) const = default;
};

struct Screen {
  std::array<Cell, kColumns * kRows> cells{};
  int cursorColumn = 1;  // 1-80
  int cursorRow = 1;     // 1-25
  uint8_t attribute = 0x07;
  CursorShape cursorShape = CursorShape::Underline;
  // Bells sounded so far; the terminal rings once for each new one.
  uint32_t bells = 0;

  // column 1-80, row 1-25.
  Cell& At(int column, int row) { return cells[(row - 1) * kColumns + (column - 1)]; }
  const Cell& At(int column, int row) const { return cells[(row - 1) * kColumns + (column - 1)]; }
  // The 80 characters of a row, as code page 437 bytes.
  std::string RowText(int row) const;
  // The 80 attributes of a row, two hex digits each ("07", "1f" ...).
  std::string RowAttributes(int row) const;
  bool operator==(const Screen&) const = default;
};

// The one process-wide screen.
Screen& TheScreen();

// Teletype output on TheScreen(): bell, backspace, line feed (scrolls on
// row 25), carriage return; every other byte is stored with the current
// attribute and moves the cursor on, wrapping to the next line.
void WriteRawChar(uint8_t ch);
// The bytes that WriteRawChar carries out instead of showing a glyph.
constexpr bool IsTeletypeControl(uint8_t ch) {
  return ch == 7 || ch == 8 || ch == 10 || ch == 13;
}
void WriteRaw(std::string_view text);
// The cursor a row down; on row 25 the screen scrolls up a row instead.
void LineFeed();
// Every row up one; row 25 blank in the current attribute.
void ScrollUp();

}  // namespace platform
