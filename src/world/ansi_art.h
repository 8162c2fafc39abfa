#pragma once
// A screen's cells as .ANS art, the form BBS artists trade 80-column code
// page 437 pictures in, and back: code page 437 bytes with SGR colour
// sequences, read at the picture's width (80 columns unless its SAUCE record
// names another; a character written in the last column moves the cursor to
// the next line, as DOS ANSI.SYS and ansilove do), ended by the end-of-file
// mark and a SAUCE record that names the picture and its size.
// Pure functions over bytes; the commands and the screen editor read and
// write the files.
#include <cstdint>
#include <string>
#include <string_view>

#include "world/map_file.h"

namespace world {

struct AnsiExport {
  std::string bytes;
  // Cells whose glyph an .ANS file cannot hold as itself (7, 8, 9, 10,
  // 13, 26, 27: a terminal or viewer carries them out), written as blanks.
  int blanked = 0;
};

// The screen's 80 x 20 cells as .ANS art with a SAUCE record: title the
// screen's name, 80 x 20 characters, dated date (CCYYMMDD, 8 characters).
AnsiExport ExportAnsi(const MapScreen& screen, std::string_view date);

struct AnsiImport {
  // Cells given a bright background (iCE colours), written with the
  // background's dark form.
  int brightBackgrounds = 0;
};

// Puts the art's top-left 80 x 20 cells into the screen's glyphs and colours;
// cells the art does not reach become blank (glyph 32, foreground 7,
// background 0). Terrain, hot spots, name, general information and the
// reserved bytes stay as they were. The SAUCE record, and whatever follows
// the end-of-file mark, are no art; a SAUCE record that asks for iCE colours
// makes blink a bright background.
AnsiImport ImportAnsi(std::string_view art, MapScreen& screen);

// The glyphs an .ANS file cannot hold as themselves.
bool AnsiCannotHold(uint8_t glyph);

// Red, green and blue of PC colour 0-15 as a VGA shows it.
struct Rgb {
  uint8_t r = 0, g = 0, b = 0;
};
Rgb PcColourRgb(int colour);

// The PC text attribute of a cell as the screen shows it: foreground 16 or
// more blinks, backgrounds 0-7.
uint8_t CellAttribute(const MapScreen& screen, int x, int y);

}  // namespace world
