#pragma once
// Colour-coded output. A backquote and one character select colours, clear
// the screen or end a line; ANSI escape sequences (ESC [ ... final letter) are
// collected here and carried out by CarryOutSequence.
#include <cstdint>
#include <string>
#include <string_view>

namespace console {

struct AnsiState {
  bool inEscape = false;
  bool afterEscape = false;
  std::string sequence;  // since the ESC, starting with "[", at most 255 characters
  bool bold = false;
  bool blink = false;
  int16_t foregroundIndex = 0;  // ANSI colour 0-7 of the last foreground a sequence chose
  int16_t savedColumn = 0;
  int16_t savedRow = 0;
  // Per "m"/"J" sequence.
  bool resetSeen = false;
  bool attributeSet = false;
  bool foregroundSet = false;
  bool backgroundSet = false;
};

AnsiState& TheAnsiState();

// The characters that Print carries out instead of showing their glyphs:
// bell, backspace, tab, line feed, form feed, carriage return and the
// escape that starts a sequence. A text field takes none of them, so that a
// value never moves or clears the screen wherever it is shown.
constexpr bool IsPrinterControl(uint8_t ch) {
  return ch == 7 || ch == 8 || ch == 9 || ch == 10 || ch == 12 || ch == 13 || ch == 27;
}

void Print(std::string_view text);
void PrintLine(std::string_view text);
void PutAnsiChar(uint8_t ch);
void ResetAnsiState();

// Carries out one collected sequence ("[" ... final letter).
void CarryOutSequence(std::string_view sequence);

}  // namespace console
