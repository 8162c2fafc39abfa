#pragma once
// The commands of the command line that make pictures of the world's
// screens and move them as .ANS art, without a terminal. Each returns the
// exit code (0 done) and, on a failure, writes one line to standard error.
// The game's files are shared as everywhere else: a MAP.DAT or WORLD.DAT
// that a node holds is waited for under the retry rule. A FILE written
// passes the output check (game/outputs.h): one of the game's files is
// never written, and a file already there only with force; a FILE read is
// refused at once when it is a directory, FIFO or device.
#include <string>

#include "world/picture.h"

namespace world {

// Screen n of MAP.DAT as an .ANS file.
int ExportAnsiCommand(const std::string& dataDirectory, int screen, const std::string& file,
                      bool force = false);
// The .ANS art of file as screen n's glyphs and colours.
int ImportAnsiCommand(const std::string& dataDirectory, int screen, const std::string& file);
// Screen n as a PNG.
int PngCommand(const std::string& dataDirectory, int screen, const std::string& file,
               bool force = false);
// The whole world as one PNG: the blocks from the top-left to the
// bottom-right one that names a screen, at style's scale. Blocks that name
// a record past MAP.DAT's end are drawn as crossed boxes and counted on
// standard error.
int AtlasCommand(const std::string& dataDirectory, const std::string& file,
                 const AtlasStyle& style = {}, bool force = false);

// Whole files for the art: read (others may go on reading and writing) and
// written as an export file is (created or replaced, waited for while held).
// DOS error codes.
int ReadWholeFile(const std::string& path, std::string& bytes);
int WriteWholeFile(const std::string& path, const std::string& bytes);

// Today as CCYYMMDD.
std::string TodayForSauce();

}  // namespace world
