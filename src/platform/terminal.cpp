#include "platform/terminal.h"

#include <fcntl.h>
#include <langinfo.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <clocale>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <vector>

#include "platform/clock.h"
#include "platform/cp437.h"
#include "platform/keydecode.h"
#include "platform/stop.h"

namespace platform {
namespace {

void AppendNumber(std::string& out, int n) {
  if (n >= 10) AppendNumber(out, n / 10);
  out += static_cast<char>('0' + n % 10);
}

int64_t MonotonicMs() {
  timespec ts{};
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return static_cast<int64_t>(ts.tv_sec) * 1000 + ts.tv_nsec / 1000000;
}

// How long the terminal may take to say where its cursor is.
constexpr int kProbeTimeoutMs = 500;

}  // namespace

// ---------------------------------------------------------------------------
// The terminal

namespace {

// Given back on every way out, also from a signal handler: plain colours,
// cursor shown in the terminal's own shape, autowrap on, normal screen.
// Mouse reporting off first: a shell must never get mouse reports typed in;
// nor pastes in brackets, nor Alt sent as ESC where xterm sent meta before.
constexpr char kRestoreBytes[] =
    "\x1b[?1002l\x1b[?1006l\x1b[?2004l\x1b[?1036l\x1b[0m\x1b[?25h\x1b[0 q\x1b[?7h\x1b[?1049l";
constexpr char kMouseOnBytes[] = "\x1b[?1002h\x1b[?1006h";
constexpr char kMouseOffBytes[] = "\x1b[?1002l\x1b[?1006l";
constexpr char kClosedMessage[] = "k2cfg: the terminal was closed; changes not yet saved are lost.";

struct TerminalState {
  bool open = false;
  const Screen* screen = nullptr;
  TerminalTraits traits;
  FrameWriter writer;
  KeyDecoder decoder;
  int columns = 0;
  int rows = 0;
  int signalPipe[2] = {-1, -1};
  bool atexitInstalled = false;
  // savedTermios holds the modes found when the terminal was first taken.
  bool startModesKnown = false;
  // Given to another program by HandOver(), to be taken back.
  bool handedOver = false;
  // traits hold what the first open found (and the probe answered).
  bool traitsKnown = false;
  // Screens that take the mouse now (MouseReporting objects alive).
  int mouseUsers = 0;
};
TerminalState state;

// Read by the signal handlers.
termios savedTermios;
termios rawTermios;
volatile sig_atomic_t rawActive = 0;
volatile sig_atomic_t signalPipeWrite = -1;
// Given back by a stop signal, to be taken again when the program goes on.
volatile sig_atomic_t suspended = 0;
// A screen that takes clicks is open: mouse reporting goes on again after a stop.
volatile sig_atomic_t mouseWanted = 0;
// The program that has the terminal now (the operator's editor), or 0.
volatile sig_atomic_t programOnTerminal = 0;

// Alternate screen, no autowrap (a write in the last column must not
// scroll), pastes in brackets (so that a paste is never taken as keys),
// Alt+key as ESC and the key (xterm would otherwise set the eighth bit), a
// clean page.
constexpr char kTakeBytes[] = "\x1b[?1049h\x1b[?7l\x1b[?2004h\x1b[?1036h\x1b[0m\x1b[2J";

// Async-signal-safe: a write that gives up when the terminal takes nothing.
void WriteFromHandler(const char* p, size_t left) {
  while (left > 0) {
    ssize_t n = write(STDOUT_FILENO, p, left);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    p += n;
    left -= static_cast<size_t>(n);
  }
}

// Wakes the key wait, which then repaints the whole screen.
void WakeForRepaint() {
  if (signalPipeWrite >= 0) {
    char c = 'w';
    ssize_t ignored = write(signalPipeWrite, &c, 1);
    (void)ignored;
  }
}

// While a frame is written, a stop or continue waits for its end, so the
// bytes that give the terminal back never land inside a sequence.
class HoldStops {
 public:
  HoldStops() {
    sigset_t stops;
    sigemptyset(&stops);
    sigaddset(&stops, SIGTSTP);
    sigaddset(&stops, SIGCONT);
    sigprocmask(SIG_BLOCK, &stops, &before_);
  }
  ~HoldStops() { sigprocmask(SIG_SETMASK, &before_, nullptr); }
  HoldStops(const HoldStops&) = delete;
  HoldStops& operator=(const HoldStops&) = delete;

 private:
  sigset_t before_;
};

void WriteAll(int fd, const char* data, size_t size) {
  while (size > 0) {
    ssize_t n = write(fd, data, size);
    if (n < 0) {
      if (errno == EINTR) continue;
      if (errno == EAGAIN) {
        pollfd p{fd, POLLOUT, 0};
        poll(&p, 1, 100);
        continue;
      }
      return;  // a terminal that is gone takes nothing more
    }
    data += n;
    size -= static_cast<size_t>(n);
  }
}
void WriteAll(const std::string& bytes) {
  HoldStops hold;
  WriteAll(STDOUT_FILENO, bytes.data(), bytes.size());
}

void GiveBackTerminal() {
  HoldStops hold;
  if (!rawActive) return;
  WriteAll(STDOUT_FILENO, kRestoreBytes, sizeof kRestoreBytes - 1);
  tcsetattr(STDIN_FILENO, TCSADRAIN, &savedTermios);
  rawActive = 0;
}

// The program run on the terminal is ended as a closing terminal would end
// it: SIGHUP (and SIGCONT, should it be stopped), then, when it has not gone
// within a second, SIGKILL; then the terminal is given back whatever that
// program left set. Only when it is still our child and still running.
void EndProgramOnTerminal() {
  const pid_t pid = static_cast<pid_t>(programOnTerminal);
  if (pid <= 0) return;
  programOnTerminal = 0;
  int status = 0;
  if (waitpid(pid, &status, WNOHANG) != 0) return;
  kill(pid, SIGHUP);
  kill(pid, SIGCONT);
  for (int tries = 0;; ++tries) {
    if (waitpid(pid, &status, WNOHANG) != 0) break;
    if (tries == 100) {
      kill(pid, SIGKILL);
      waitpid(pid, &status, 0);
      break;
    }
    const timespec tenMs{0, 10 * 1000 * 1000};
    nanosleep(&tenMs, nullptr);
  }
  WriteFromHandler(kRestoreBytes, sizeof kRestoreBytes - 1);
  tcsetattr(STDIN_FILENO, TCSANOW, &savedTermios);
}

// Only async-signal-safe calls in the handlers: write, tcsetattr,
// sigaction, sigprocmask, kill, waitpid, nanosleep and raise.
void OnFatalSignal(int signalNumber) {
  EndProgramOnTerminal();
  if (rawActive) {
    WriteFromHandler(kRestoreBytes, sizeof kRestoreBytes - 1);
    tcsetattr(STDIN_FILENO, TCSANOW, &savedTermios);
    rawActive = 0;
  }
  // The handler was installed with SA_RESETHAND: this raise takes the
  // default action.
  raise(signalNumber);
}

// The program goes on after a stop: raw mode, the alternate screen and a
// clean page again; the key wait repaints. A stop that could not be caught
// (SIGSTOP) gave nothing back, but the shell may have set its own modes.
void TakeAfterStop() {
  if (suspended) {
    suspended = 0;
    tcsetattr(STDIN_FILENO, TCSANOW, &rawTermios);
    WriteFromHandler(kTakeBytes, sizeof kTakeBytes - 1);
    if (mouseWanted) WriteFromHandler(kMouseOnBytes, sizeof kMouseOnBytes - 1);
    rawActive = 1;
  } else if (rawActive) {
    tcsetattr(STDIN_FILENO, TCSANOW, &rawTermios);
    constexpr char kClean[] = "\x1b[?7l\x1b[0m\x1b[2J";
    WriteFromHandler(kClean, sizeof kClean - 1);
  } else {
    return;
  }
  WakeForRepaint();
}

// Every signal whose default action ends the program (SIGKILL aside, which
// cannot be caught); the real-time signals are added at run time.
constexpr int kEndingSignals[] = {
    SIGHUP,    SIGINT,  SIGQUIT, SIGILL,  SIGTRAP, SIGABRT, SIGBUS,    SIGFPE,  SIGUSR1, SIGSEGV,
    SIGUSR2,   SIGPIPE, SIGALRM, SIGTERM, SIGXCPU, SIGXFSZ, SIGVTALRM, SIGPROF, SIGIO,   SIGSYS,
#ifdef SIGSTKFLT
    SIGSTKFLT,
#endif
#ifdef SIGPWR
    SIGPWR,
#endif
};

// While the program is stopped, the ending signals take their default
// action: a stopped process runs no handler until it is continued, so
// `kill %1` would otherwise leave it stopped until `fg`. The terminal is
// given back already; nothing is left to do before the end.
struct sigaction endingActions[NSIG];
void EndingSignalsToDefault() {
  struct sigaction byDefault {};
  byDefault.sa_handler = SIG_DFL;
  sigemptyset(&byDefault.sa_mask);
  for (int s : kEndingSignals) sigaction(s, &byDefault, &endingActions[s]);
  for (int s = SIGRTMIN; s <= SIGRTMAX && s < NSIG; ++s)
    sigaction(s, &byDefault, &endingActions[s]);
}
void EndingSignalsBack() {
  for (int s : kEndingSignals) sigaction(s, &endingActions[s], nullptr);
  for (int s = SIGRTMIN; s <= SIGRTMAX && s < NSIG; ++s) sigaction(s, &endingActions[s], nullptr);
}

// Ctrl+Z from the shell: the terminal goes back as on exit, then the
// program stops as the signal's default action would stop it.
void OnStop(int) {
  const int savedErrno = errno;
  if (rawActive) {
    WriteFromHandler(kRestoreBytes, sizeof kRestoreBytes - 1);
    tcsetattr(STDIN_FILENO, TCSANOW, &savedTermios);
    rawActive = 0;
    suspended = 1;
  }
  struct sigaction stop {};
  struct sigaction mine {};
  stop.sa_handler = SIG_DFL;
  sigemptyset(&stop.sa_mask);
  sigaction(SIGTSTP, &stop, &mine);
  sigset_t tstp, before;
  sigemptyset(&tstp);
  sigaddset(&tstp, SIGTSTP);
  EndingSignalsToDefault();
  sigprocmask(SIG_UNBLOCK, &tstp, &before);
  raise(SIGTSTP);  // stopped here until continued (OnContinue runs first)
  sigprocmask(SIG_SETMASK, &before, nullptr);
  EndingSignalsBack();
  sigaction(SIGTSTP, &mine, nullptr);
  // The kernel drops the stop in an orphaned process group (no shell to
  // continue us): then nothing continued us and the terminal is taken here.
  if (suspended) TakeAfterStop();
  errno = savedErrno;
}

void OnContinue(int) {
  const int savedErrno = errno;
  TakeAfterStop();
  errno = savedErrno;
}

void OnResize(int) {
  int saved = errno;
  WakeForRepaint();
  errno = saved;
}

void InstallSignalHandlers() {
  struct sigaction fatal {};
  fatal.sa_handler = OnFatalSignal;
  sigemptyset(&fatal.sa_mask);
  fatal.sa_flags = SA_RESETHAND | SA_NODEFER;
  for (int s : kEndingSignals) sigaction(s, &fatal, nullptr);
  for (int s = SIGRTMIN; s <= SIGRTMAX; ++s) sigaction(s, &fatal, nullptr);

  struct sigaction stop {};
  stop.sa_handler = OnStop;
  sigemptyset(&stop.sa_mask);
  stop.sa_flags = SA_RESTART;
  sigaction(SIGTSTP, &stop, nullptr);

  struct sigaction resume {};
  resume.sa_handler = OnContinue;
  sigemptyset(&resume.sa_mask);
  resume.sa_flags = SA_RESTART;
  sigaction(SIGCONT, &resume, nullptr);

  struct sigaction resize {};
  resize.sa_handler = OnResize;
  sigemptyset(&resize.sa_mask);
  resize.sa_flags = SA_RESTART;
  sigaction(SIGWINCH, &resize, nullptr);
}

void QuerySize() {
  winsize ws{};
  if (ioctl(STDOUT_FILENO, TIOCGWINSZ, &ws) == 0 && ws.ws_col > 0 && ws.ws_row > 0) {
    state.columns = ws.ws_col;
    state.rows = ws.ws_row;
  } else {
    state.columns = kColumns;  // a terminal that does not tell is taken as big enough
    state.rows = kRows;
  }
}

bool TooSmall() {
  return state.columns < kColumns || state.rows < kRows;
}

[[noreturn]] void TerminalClosed() {
  StopProgram(1, {kClosedMessage});
}

// Reads what the terminal sent into the decoder. False when nothing could
// be read just now; ends the program when the terminal is gone.
bool ReadInput(bool keep) {
  char buffer[256];
  ssize_t n = read(STDIN_FILENO, buffer, sizeof buffer);
  if (n == 0) TerminalClosed();
  if (n < 0) {
    if (errno == EINTR || errno == EAGAIN) return false;
    TerminalClosed();
  }
  if (keep) state.decoder.Feed(std::string_view(buffer, static_cast<size_t>(n)));
  return true;
}

// Empties the self-pipe; true when a resize was signalled.
bool DrainSignals() {
  bool any = false;
  char buffer[64];
  while (read(state.signalPipe[0], buffer, sizeof buffer) > 0) any = true;
  return any;
}

// After a resize the terminal may have moved or cleared what it showed.
void AfterResize() {
  QuerySize();
  WriteAll(std::string("\x1b[0m\x1b[2J"));
  state.writer.Invalidate();
}

// Waits for the input or a signal, up to timeoutMs (-1: no limit). Returns
// the poll events of the input, 0 on time-out or a signal.
short WaitInput(int timeoutMs) {
  pollfd fds[2] = {{STDIN_FILENO, POLLIN, 0}, {state.signalPipe[0], POLLIN, 0}};
  int n = poll(fds, 2, timeoutMs);
  if (n < 0) return 0;  // EINTR: the caller looks again
  if (fds[1].revents & POLLIN) {
    if (DrainSignals()) AfterResize();
  }
  if (fds[0].revents & (POLLERR | POLLNVAL)) TerminalClosed();
  return fds[0].revents;
}

void ShowTooSmallNotice() {
  std::string notice = "\x1b[0m\x1b[?25l\x1b[2J";
  const std::vector<std::string> lines = TooSmallNotice(state.columns, state.rows);
  for (size_t i = 0; i < lines.size(); ++i) {
    notice += "\x1b[";
    AppendNumber(notice, static_cast<int>(i + 1));
    notice += 'H';
    notice += lines[i];
  }
  WriteAll(notice);
  state.writer.Invalidate();
}

// The locale does not say UTF-8, yet many terminals take it anyway: one
// glyph of two UTF-8 bytes is written on row 2 of the clean page, and the
// cursor position report says whether the terminal moved one column (UTF-8)
// or two. With no answer in time the locale is believed. Keys typed
// meanwhile are kept in typedAhead.
void ProbeForUtf8(std::string& typedAhead) {
  WriteAll(std::string("\x1b[2;1H\xc3\xa9\x1b[6n"));
  const int64_t deadline = MonotonicMs() + kProbeTimeoutMs;
  int column = 0;
  for (;;) {
    const int64_t left = deadline - MonotonicMs();
    if (left <= 0) break;
    pollfd p{STDIN_FILENO, POLLIN, 0};
    if (poll(&p, 1, static_cast<int>(left)) <= 0 || !(p.revents & POLLIN)) continue;
    char buffer[256];
    const ssize_t n = read(STDIN_FILENO, buffer, sizeof buffer);
    if (n <= 0) break;
    typedAhead.append(buffer, static_cast<size_t>(n));
    column = TakeCursorReport(typedAhead, 2);
    if (column > 0) break;
  }
  if (column == 2) state.traits.utf8 = true;
  WriteAll(std::string("\x1b[2;1H  \x1b[H"));
}

void PresentHook() {
  TheTerminal().Present();
}

void AtExit() {
  GiveBackTerminal();
}

// The locale's character set (setlocale(LC_ALL, "") and its CODESET, the
// program's own locale left as it was), upper-cased.
std::string LocaleCodeset() {
  std::string saved;
  if (const char* s = setlocale(LC_ALL, nullptr)) saved = s;
  std::string codeset;
  if (setlocale(LC_ALL, "")) codeset = nl_langinfo(CODESET);
  for (char& c : codeset) c = static_cast<char>(toupper(static_cast<unsigned char>(c)));
  // The rest of the program keeps the locale it started with.
  setlocale(LC_ALL, saved.empty() ? "C" : saved.c_str());
  return codeset;
}

bool TermHasEightColours() {
  const char* term = getenv("TERM");
  if (!term) return false;
  std::string t = term;
  if (getenv("COLORTERM")) return false;
  static const char* const kEight[] = {"vt100",       "vt102",        "vt220",  "vt320",
                                       "vt420",       "ansi",         "cons25", "sun",
                                       "xterm-color", "xterm-8color", "dumb"};
  for (const char* name : kEight)
    if (t == name) return true;
  return false;
}

}  // namespace

std::vector<std::string> TooSmallNotice(int columns, int rows) {
  const std::string need = std::to_string(kColumns) + " x " + std::to_string(kRows);
  const std::string have = std::to_string(columns) + " x " + std::to_string(rows);
  // Word-wrapped to the width, the sizes kept whole.
  auto wrap = [columns](const std::vector<std::string>& words) {
    std::vector<std::string> lines;
    for (const std::string& word : words) {
      if (!lines.empty() && lines.back().size() + 1 + word.size() <= static_cast<size_t>(columns))
        lines.back() += " " + word;
      else
        lines.push_back(word);
    }
    return lines;
  };
  std::vector<std::string> lines =
      wrap({"Please", "make", "the", "terminal", "at", "least", need, "(it", "is", have + ")."});
  if (lines.size() > static_cast<size_t>(rows))
    lines = wrap({"Need", need + ",", "have", have + "."});
  if (lines.size() > static_cast<size_t>(std::max(rows, 1))) lines.resize(std::max(rows, 1));
  for (std::string& line : lines)
    if (line.size() > static_cast<size_t>(std::max(columns, 1))) line.resize(std::max(columns, 1));
  return lines;
}

TerminalTraits DetectTerminalTraits() {
  TerminalTraits traits;
  const std::string codeset = LocaleCodeset();
  if (codeset == "UTF-8" || codeset == "UTF8") {
    traits.utf8 = true;
  } else if (codeset == "CP437" || codeset == "IBM437" || codeset == "IBM-437" ||
             codeset == "437") {
    traits.utf8 = false;
    traits.eightBit = EightBitSet::Cp437;
  } else {
    traits.utf8 = false;
    // The C locale's plain ASCII says nothing of the terminal: an 8-bit
    // xterm shows Latin-1.
    traits.eightBit = codeset == "ISO-8859-15"                                 ? EightBitSet::Latin9
                      : codeset == "ISO-8859-1" || codeset == "ANSI_X3.4-1968" ? EightBitSet::Latin1
                                                                               : EightBitSet::Ascii;
  }
  traits.colours16 = !TermHasEightColours();
  return traits;
}

int TakeCursorReport(std::string& bytes, int row) {
  const std::string start = "\x1b[" + std::to_string(row) + ";";
  for (size_t at = bytes.find(start); at != std::string::npos; at = bytes.find(start, at + 1)) {
    size_t end = at + start.size();
    int column = 0;
    while (end < bytes.size() && bytes[end] >= '0' && bytes[end] <= '9' && column < 10000)
      column = column * 10 + (bytes[end++] - '0');
    if (end < bytes.size() && bytes[end] == 'R' && end > at + start.size()) {
      bytes.erase(at, end + 1 - at);
      return column;
    }
  }
  return 0;
}

bool TerminalIsDumb() {
  const char* term = getenv("TERM");
  return term && std::string_view(term) == "dumb";
}

Terminal::OpenResult Terminal::Open(const Screen* screen) {
  if (state.open) return OpenResult::kOpen;
  if (!isatty(STDIN_FILENO) || !isatty(STDOUT_FILENO)) return OpenResult::kNoTerminal;
  if (TerminalIsDumb()) return OpenResult::kDumbTerminal;
  // The modes given back on every hand-over and at the end are those found
  // at the start, whatever a program run meanwhile (the operator's editor)
  // left set.
  termios found{};
  if (tcgetattr(STDIN_FILENO, &found) != 0) return OpenResult::kNoTerminal;
  if (!state.startModesKnown) {
    savedTermios = found;
    state.startModesKnown = true;
  }
  if (state.signalPipe[0] < 0) {
    if (pipe2(state.signalPipe, O_CLOEXEC | O_NONBLOCK) != 0) return OpenResult::kNoTerminal;
    signalPipeWrite = state.signalPipe[1];
  }
  termios raw = savedTermios;
  raw.c_iflag &=
      ~static_cast<tcflag_t>(IGNBRK | BRKINT | PARMRK | ISTRIP | INLCR | IGNCR | ICRNL | IXON);
  raw.c_oflag &= ~static_cast<tcflag_t>(OPOST);
  raw.c_lflag &= ~static_cast<tcflag_t>(ECHO | ECHONL | ICANON | ISIG | IEXTEN);
  raw.c_cflag = (raw.c_cflag & ~static_cast<tcflag_t>(CSIZE | PARENB)) | CS8;
  raw.c_cc[VMIN] = 1;
  raw.c_cc[VTIME] = 0;
  rawTermios = raw;
  suspended = 0;

  // The character set is settled at the first open and kept: the probe
  // asks the terminal only once.
  const bool firstOpen = !state.traitsKnown;
  if (firstOpen) state.traits = DetectTerminalTraits();
  state.screen = screen;

  InstallSignalHandlers();
  if (!state.atexitInstalled) {
    std::atexit(AtExit);
    state.atexitInstalled = true;
  }
  {
    // A stop before the terminal is fully taken waits until it is.
    HoldStops hold;
    rawActive = 1;
    if (tcsetattr(STDIN_FILENO, TCSANOW, &raw) != 0) {
      rawActive = 0;
      return OpenResult::kNoTerminal;
    }
    WriteAll(STDOUT_FILENO, kTakeBytes, sizeof kTakeBytes - 1);
  }
  std::string typedAhead;
  if (firstOpen && !state.traits.utf8 && state.traits.eightBit != EightBitSet::Cp437)
    ProbeForUtf8(typedAhead);
  state.traitsKnown = true;
  state.writer = FrameWriter(state.traits);
  state.writer.SetBellsRung(screen->bells);
  state.decoder = KeyDecoder(state.traits.utf8, state.traits.eightBit);
  state.decoder.Feed(typedAhead);
  // Taken back from the operator's editor in a screen that takes clicks.
  if (state.mouseUsers > 0) WriteAll(std::string(kMouseOnBytes));
  QuerySize();
  state.open = true;
  SetBeforeWaitHook(&PresentHook);
  return OpenResult::kOpen;
}

void Terminal::Present() {
  if (!state.open) return;
  if (DrainSignals()) AfterResize();
  while (TooSmall()) {
    ShowTooSmallNotice();
    // Keys typed while nothing can be shown are not taken.
    short events = WaitInput(-1);
    if (events & POLLIN)
      ReadInput(false);
    else if (events & POLLHUP)
      TerminalClosed();
  }
  std::string out;
  state.writer.Frame(*state.screen, out);
  if (!out.empty()) WriteAll(out);
}

void Terminal::Restore() {
  if (!state.open) return;
  state.open = false;
  SetBeforeWaitHook(nullptr);
  GiveBackTerminal();
}

bool Terminal::HandOver() {
  if (!state.open) return false;
  Restore();
  state.handedOver = true;
  return true;
}

void Terminal::TakeBack() {
  if (!state.handedOver) return;
  state.handedOver = false;
  // Restore() leaves the screen in place: it is the one shown before.
  Open(state.screen);
}

Key Terminal::WaitKey() {
  Present();
  // When the bytes of an unfinished key came: a lone Esc is decided by the
  // time since then, not by a wait that a signal cut short.
  int64_t pendingSinceMs = -1;
  for (;;) {
    if (state.decoder.HasKey()) return state.decoder.NextKey();
    if (!state.open) TerminalClosed();
    int timeoutMs = -1;
    if (state.decoder.Pending()) {
      if (pendingSinceMs < 0) pendingSinceMs = MonotonicMs();
      int64_t left = state.decoder.TimeoutMs() - (MonotonicMs() - pendingSinceMs);
      if (left <= 0) {
        state.decoder.Timeout();
        pendingSinceMs = -1;
        continue;
      }
      timeoutMs = static_cast<int>(left);
    }
    short events = WaitInput(timeoutMs);
    if (events & POLLIN) {
      ReadInput(true);
      pendingSinceMs = -1;
    } else if (events & POLLHUP) {
      TerminalClosed();
    }
    Present();  // a resize repaints at once; otherwise nothing to send
  }
}

bool Terminal::KeyWaiting() {
  if (state.decoder.HasKey()) return true;
  if (!state.open) return false;
  pollfd p{STDIN_FILENO, POLLIN, 0};
  if (poll(&p, 1, 0) > 0) {
    if (p.revents & POLLIN)
      ReadInput(true);
    else if (p.revents & (POLLHUP | POLLERR | POLLNVAL))
      TerminalClosed();
  }
  return state.decoder.HasKey() || state.decoder.Pending();
}

void SetProgramOnTerminal(pid_t pid) {
  programOnTerminal = pid > 0 ? pid : 0;
}

void SuspendAsShellWould() {
  // The stop handler gives the terminal back and takes it again.
  if (rawActive) raise(SIGTSTP);
}

MouseReporting::MouseReporting() {
  mouseWanted = 1;
  if (state.mouseUsers++ == 0 && state.open) WriteAll(std::string(kMouseOnBytes));
}

MouseReporting::~MouseReporting() {
  if (--state.mouseUsers == 0) {
    mouseWanted = 0;
    if (state.open) WriteAll(std::string(kMouseOffBytes));
  }
}

bool MouseReportingOn() {
  return state.mouseUsers > 0;
}

Terminal& TheTerminal() {
  static Terminal terminal;
  return terminal;
}

void PrintToShell(std::string_view line) {
  TerminalTraits traits = state.traitsKnown ? state.traits : DetectTerminalTraits();
  std::string out;
  for (char c : line) {
    uint8_t b = static_cast<uint8_t>(c);
    if (b < 0x20 || b == 0x7F)
      out += ' ';
    else if (b < 0x80 || !traits.utf8)
      out += c;
    else
      AppendUtf8(out, Cp437ToUnicode(b));
  }
  out += '\n';
  WriteAll(out);
}

}  // namespace platform
