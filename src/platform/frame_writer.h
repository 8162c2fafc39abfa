#pragma once
// Turns successive PC text screens into the xterm/ANSI bytes that show them,
// sending only what changed. Pure: it writes into a string, never to the
// terminal, so tests and benchmarks drive it directly.
#include <array>
#include <cstdint>
#include <string>

#include "platform/cp437.h"
#include "platform/screen.h"

namespace platform {

// What the driver knows of the terminal at the other end.
struct TerminalTraits {
  // UTF-8 (the default), or bytes of eightBit.
  bool utf8 = true;
  // Bright colours as SGR 90-97; an 8-colour terminal gets bold instead.
  bool colours16 = true;
  // The 8-bit set of a terminal that does not take UTF-8: code page 437
  // bytes as they are, or each glyph's nearest equivalent in another set.
  EightBitSet eightBit = EightBitSet::Cp437;
};

// Turns successive Screens into the bytes that bring the terminal from the
// last frame to the new one. It remembers what the terminal shows, where
// its cursor is and which colours are in force, and sends only the
// difference: an unchanged frame costs nothing.
class FrameWriter {
 public:
  explicit FrameWriter(TerminalTraits traits = {});

  // Appends to out what shows screen (top-left 80 x 25) on the terminal.
  void Frame(const Screen& screen, std::string& out);
  // Forgets what the terminal shows: the next frame repaints every cell and
  // sets colours, cursor position and shape afresh (at start, after a
  // resize or anything else that disturbed the terminal).
  void Invalidate();
  // Bells up to count are taken as rung; a frame rings one BEL per bell
  // beyond that.
  void SetBellsRung(uint32_t count) { bellsRung_ = count; }

  const TerminalTraits& traits() const { return traits_; }

 private:
  struct Pen {
    bool known = false;
    uint8_t attr = 0;
  };
  // Bytes that take the cursor somewhere, and the colours in force after
  // them (rewriting cells that are already shown changes the colours).
  struct Step {
    std::string bytes;
    Pen pen;
  };
  void AppendCell(std::string& out, Pen& pen, const Cell& cell) const;
  void AppendAttribute(std::string& out, Pen& pen, uint8_t attr) const;
  // The cheapest way along row from column from (known) to column.
  Step Along(int row, int from, int column) const;
  void MoveTo(std::string& out, int column, int row);

  TerminalTraits traits_;
  std::array<std::string, 256> glyphs_;
  Screen shown_;
  bool valid_ = false;
  Pen pen_;
  // After a write in the last column the cursor is still on its row, but in
  // column 80 or beyond it depending on the terminal's width.
  bool rowKnown_ = false;
  bool columnKnown_ = false;
  int cursorColumn_ = 1;
  int cursorRow_ = 1;
  // 0 unknown, else the DECSCUSR shape in force (2 block, 4 underline).
  int decscusr_ = 0;
  // -1 unknown, 0 hidden, 1 shown.
  int cursorVisible_ = -1;
  uint32_t bellsRung_ = 0;
  bool bellsKnown_ = false;
};

}  // namespace platform
