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
// (DECSCUSR), mouse reporting (?1002, ?1006), bracketed paste (?2004), Alt
// as ESC (?1036), the cursor position report (DSR 6). The cursor is never
// saved or restored (DECSC/DECRC, CSI s/u): the alternate screen's own save,
// which gives the shell its cursor back, shares that slot on many
// terminals. Output is UTF-8 when the locale says so; code page 437 bytes
// when its character set is code page 437; otherwise the terminal is asked
// once at start whether it takes UTF-8 anyway, and if not, each glyph goes
// out as its nearest equivalent in the locale's 8-bit set (or ASCII).
#include <sys/types.h>

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/frame_writer.h"
#include "platform/keyboard.h"
#include "platform/screen.h"

namespace platform {

// The character set from the locale (setlocale(LC_ALL, "") and its
// CODESET, the program's own locale left as it was) and the colour count
// from TERM.
TerminalTraits DetectTerminalTraits();

// Takes the first whole cursor position report for row (CSI row ; column R)
// out of bytes: its column, or 0 when there is none.
int TakeCursorReport(std::string& bytes, int row);

// The program the terminal is handed to (the operator's editor), 0 when
// none. Should k2cfg be ended by a signal meanwhile, that program is ended
// first (SIGHUP, as a closing terminal would), then the terminal given back.
void SetProgramOnTerminal(pid_t pid);

// Ctrl+Z typed where it has no other meaning: the program stops as a shell's
// Ctrl+Z stops it (the terminal given back, taken again on fg). Nothing
// when the terminal is not taken.
void SuspendAsShellWould();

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
