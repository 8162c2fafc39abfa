#pragma once
// The operator's terminal in place of the PC's text screen and keyboard.
// Shows a console::Screen in the top-left 80 x 25 cells, sending only what
// changed since the last frame, and decodes the terminal's key sequences
// into the PC's two-step key form.
#include <cstdint>
#include <string>
#include <string_view>

#include "console/screen.h"
#include "platform/keyboard.h"

namespace platform {

class Terminal : public KeySource {
 public:
  // Takes the terminal on standard input/output: raw mode, alternate screen,
  // signal handlers that give it back. False when they are not a terminal.
  bool Open(const console::Screen* screen);
  // Sends what changed on the screen since the last frame.
  void Present();
  // Gives the terminal back: raw mode off, colours reset, cursor shown,
  // alternate screen left. Safe to call more than once.
  void Restore();

  // Presents the screen, then waits for a key without using the CPU. End of
  // input or a hang-up ends the program (a ProgramStop).
  Key WaitKey() override;
  bool KeyWaiting() override;
};

Terminal& TheTerminal();

// Writes one line of code page 437 text to standard output as the terminal's
// character set wants it, with a new line: for the closing messages printed
// after the terminal has been given back.
void PrintToShell(std::string_view line);

}  // namespace platform
