#pragma once
// The operator's terminal in place of the PC's text screen and keyboard.
// Shows a Screen in the top-left 80 x 25 cells, sending only what
// changed since the last frame, and decodes the terminal's key sequences
// into the PC's two-step key form.
//
// What the terminal is taken to understand: xterm/ANSI control sequences
// (cursor positioning CUP/CUF/CUB/CUU/CUD, CR, BS, LF after CR, RI; SGR
// 0/1/5/22/25/30-37/40-47 and, on a 16-colour terminal, 90-97), the
// alternate screen (?1049), autowrap (?7), cursor visibility (?25) and shape
// (DECSCUSR), mouse reporting (?1002, ?1006). The cursor is never saved or restored (DECSC/DECRC,
// CSI s/u): the alternate screen's own save, which gives the shell its cursor back, shares that
// slot on many terminals. Output is UTF-8 unless the locale's character set is code page 437
// itself.
#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/keyboard.h"
#include "platform/screen.h"

namespace platform {

// What the driver knows of the terminal at the other end.
struct TerminalTraits {
  // UTF-8 (the default), or code page 437 bytes as they are.
  bool utf8 = true;
  // Bright colours as SGR 90-97; an 8-colour terminal gets bold instead.
  bool colours16 = true;
};

// The character set from the locale (setlocale(LC_ALL, "") and its
// CODESET, the program's own locale left as it was) and the colour count
// from TERM.
TerminalTraits DetectTerminalTraits();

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

// The lines of the notice shown while the terminal is smaller than 80 x 25:
// what is needed and what there is, wrapped to fit columns x rows (down to
// 20 x 5 whole; below that as much as fits).
std::vector<std::string> TooSmallNotice(int columns, int rows);

// TERM says the terminal cannot take full-screen sequences.
bool TerminalIsDumb();

class Terminal : public KeySource {
 public:
  enum class OpenResult { kOpen, kNoTerminal, kDumbTerminal };
  // Takes the terminal on standard input/output: raw mode, alternate screen,
  // signal handlers that give it back on every signal that ends the program
  // and on a stop (Ctrl+Z from the shell), and take it again on going on.
  // Not when they are not a terminal, or TERM is "dumb".
  OpenResult Open(const Screen* screen);
  // Sends what changed on the screen since the last frame. While the
  // terminal is smaller than 80 x 25 it shows a notice (TooSmallNotice) and
  // waits for the terminal to grow.
  void Present();
  // Gives the terminal back: raw mode off, colours reset, cursor shown,
  // alternate screen left. Safe to call more than once.
  void Restore();
  // Hands the terminal to another program as Restore() does, remembering
  // the screen it showed; false (and nothing done) when it was not open.
  bool HandOver();
  // Takes it back after HandOver(): raw mode, alternate screen, and the
  // screen repainted whole.
  void TakeBack();

  // Presents the screen, then waits for a key without using the CPU. End of
  // input or a hang-up ends the program (a ProgramStop).
  Key WaitKey() override;
  bool KeyWaiting() override;
};

Terminal& TheTerminal();

// xterm mouse reporting (button-event tracking, SGR form) for the screens
// that take clicks: on while at least one MouseReporting lives, off again
// when the last one goes. Giving the terminal back (a way out, or the
// operator's editor) always turns it off; taking it back turns it on again
// for a screen still open.
class MouseReporting {
 public:
  MouseReporting();
  ~MouseReporting();
  MouseReporting(const MouseReporting&) = delete;
  MouseReporting& operator=(const MouseReporting&) = delete;
};
bool MouseReportingOn();

// Writes one line of code page 437 text to standard output as the terminal's
// character set wants it, with a new line: for the closing messages printed
// after the terminal has been given back.
void PrintToShell(std::string_view line);

}  // namespace platform
