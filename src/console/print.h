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

void Print(std::string_view text);
void PrintLine(std::string_view text);
void PutAnsiChar(uint8_t ch);
void ResetAnsiState();

// Carries out one collected sequence ("[" ... final letter).
void CarryOutSequence(std::string_view sequence);

}  // namespace console
