#pragma once
// Runs the real k2cfg binary in a pseudo-terminal and lets a test look at
// it as the operator would: the screen as decoded by a terminal emulator
// (see vt_screen.h), keys typed as a terminal sends them, and the exit code.
//
// Every wait has a deadline and returns false (or -1) when it passes, so a
// test fails with the screen in its message instead of hanging; nothing
// waits on a fixed sleep.
//
// Typical use:
//   e2e::TempDir dir;                                  // the data directory
//   e2e::PtySession k2(e2e::PtySession::InDirectory(dir.path()));
//   ASSERT_TRUE(k2.PassToMainMenu()) << k2.screen().Dump();
//   k2.Send("Q");
//   EXPECT_EQ(k2.WaitExit(), 0);
//   EXPECT_TRUE(e2e::Exists(dir.File("GAME.DAT")));
#include <sys/types.h>
#include <termios.h>

#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "e2e/vt_screen.h"
#include "support/temp_dir.h"

namespace e2e {

// Keys as an xterm sends them.
namespace keys {
inline constexpr std::string_view kUp = "\x1b[A", kDown = "\x1b[B", kRight = "\x1b[C",
                                  kLeft = "\x1b[D", kHome = "\x1b[H", kEnd = "\x1b[F",
                                  kInsert = "\x1b[2~", kDelete = "\x1b[3~", kPageUp = "\x1b[5~",
                                  kPageDown = "\x1b[6~", kEnter = "\r", kEsc = "\x1b",
                                  kBackspace = "\x7f", kTab = "\t";
// F1-F10.
std::string F(int n);
}  // namespace keys

// Generous enough for a sanitizer build on a loaded machine.
constexpr int kDefaultTimeoutMs = 10000;

// A fresh directory for one test (ending in "/"), removed with all it holds.
using TempDir = testing_support::TempDir;

using testing_support::Exists;
using testing_support::ReadWholeFile;
using testing_support::WriteWholeFile;

struct SessionOptions {
  std::string program;                 // the binary to run
  std::string argv0;                   // its argv[0]; the program's path when empty
  std::vector<std::string> arguments;  // argv[1] on
  std::string cwd;                     // the current directory; the program's directory when empty
  int columns = 80;
  int rows = 25;
  // Set in the child's environment over the defaults TERM=xterm-256color and
  // LC_ALL=C (the program must show UTF-8 also under the plain C locale).
  std::vector<std::pair<std::string, std::string>> environment;
  // Runs the program as a shell with job control runs it: in its own
  // process group, the terminal's foreground job, under a parent that
  // waits for it. Only then does a stop signal (Ctrl+Z) stop it; a session
  // leader's stop would be dropped by the kernel.
  bool jobControl = false;
  // The terminal reads each byte as one character (an xterm without UTF-8),
  // and the locale says nothing of UTF-8 either.
  bool eightBitTerminal = false;
};

class PtySession {
 public:
  // The k2cfg binary this test build made.
  static std::string BuiltProgram();
  // Copies k2cfg into directory; returns the copy's full path.
  static std::string InstallProgram(const std::string& directory);
  // Options that copy k2cfg into directory and start it there by its full
  // path: the directory is then its data directory.
  static SessionOptions InDirectory(const std::string& directory);

  explicit PtySession(SessionOptions options);
  ~PtySession();
  PtySession(const PtySession&) = delete;
  PtySession& operator=(const PtySession&) = delete;

  // Types bytes as the terminal would send them.
  void Send(std::string_view bytes);
  // Waits until condition holds on the screen; false at the deadline.
  bool WaitUntil(const std::function<bool(const VtScreen&)>& condition,
                 int timeoutMs = kDefaultTimeoutMs);
  // Waits for text (code page 437) anywhere on the screen / at a place.
  bool WaitForText(std::string_view text, int timeoutMs = kDefaultTimeoutMs);
  bool WaitForTextAt(int column, int row, std::string_view text, int timeoutMs = kDefaultTimeoutMs);
  // Waits until the program has written something more than it had when
  // called with mark = output().size() — it reacted to a key — and then
  // until its output has been quiet for quietMs.
  bool WaitForOutputAfter(size_t mark, int quietMs = 50, int timeoutMs = kDefaultTimeoutMs);

  // On a first run the program shows the GAME.DAT and ITEMS.DAT screens,
  // each ending at a [MORE] prompt: presses a key at each until the main
  // menu shows. False if the menu never came.
  bool PassToMainMenu(int timeoutMs = kDefaultTimeoutMs);
  static bool MainMenuShown(const VtScreen& screen);

  // Waits for the program to end: its exit code, 128 + the signal when a
  // signal ended it, or -1 when it was still running at the deadline.
  int WaitExit(int timeoutMs = kDefaultTimeoutMs);
  bool Running();

  // Changes the terminal's size (the program gets SIGWINCH).
  void Resize(int columns, int rows);
  // Sends a signal to the program.
  void Signal(int signalNumber);
  // Waits until the program is stopped (by SIGTSTP, say); false at the
  // deadline.
  bool WaitStopped(int timeoutMs = kDefaultTimeoutMs);
  // The terminal's modes (termios), as the program left them or as a shell
  // sets them while the program is stopped.
  termios Modes() const;
  void SetModes(const termios& modes);
  // Closes the terminal, as when the operator's connection drops.
  void HangUp();

  const VtScreen& screen() const { return screen_; }
  // The screen as text, for failure messages.
  std::string Dump() const { return screen_.Dump(); }
  // Everything the program wrote, as bytes.
  const std::string& output() const { return output_; }
  // The program's process (under jobControl, not the parent that waits).
  pid_t pid() const { return programPid_; }

 private:
  // Reads what the program wrote, waiting at most timeoutMs for the first
  // bytes. False when nothing came.
  bool Pump(int timeoutMs);

  VtScreen screen_;
  std::string output_;
  int master_ = -1;
  pid_t pid_ = -1;         // the process started on the terminal
  pid_t programPid_ = -1;  // k2cfg itself
  bool exited_ = false;
  int exitCode_ = -1;
};

}  // namespace e2e
