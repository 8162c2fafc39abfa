/*
 * Starts the program on a pseudo-terminal with forkpty, in a child whose signals, environment and
 * current directory are reset first, and optionally through a middle process that makes it the
 * terminal's foreground job. On the test's side Pump reads the master end, appends to output_,
 * feeds the VtScreen and sends back its replies. Every wait loops over Pump against a deadline
 * from MsLeft. Running and WaitExit reap pid_ and keep exitCode_, and the destructor kills and
 * reaps a process still running.
 */
#include "e2e/pty_session.h"

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace e2e {
namespace fs = std::filesystem;

namespace {

using Clock = std::chrono::steady_clock;

// Clamps to 0, so a passed deadline reads as 0, which callers take as time up and poll takes as no
// wait.
int MsLeft(Clock::time_point deadline) {
  auto left =
      std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
  return left < 0 ? 0 : static_cast<int>(left);
}

// In the child, before the program starts: every signal at its default and
// none blocked, whatever the test runner had set; no core files.
void CleanStart() {
  struct sigaction defaults {};
  defaults.sa_handler = SIG_DFL;
  sigemptyset(&defaults.sa_mask);
  // Starts at 1; sigaction fails for SIGKILL and SIGSTOP, and that result is ignored.
  for (int s = 1; s < NSIG; ++s) sigaction(s, &defaults, nullptr);
  sigset_t none;
  sigemptyset(&none);
  sigprocmask(SIG_SETMASK, &none, nullptr);
  rlimit noCore{0, 0};
  // A zero limit keeps a crashing program from leaving core files in the test's directory.
  setrlimit(RLIMIT_CORE, &noCore);
}

// In the child on the terminal: starts the program as a shell's foreground
// job, tells the test its pid, and ends as the program ends.
[[noreturn]] void RunAsJob(const char* program, char* const* argv, int pidPipe) {
  // The job's own failures show up in WaitExit as 125 (fork), 127 (exec) or 126 (ended without an
  // exit status).
  const pid_t job = fork();
  if (job < 0) _exit(125);
  if (job == 0) {
    setpgid(0, 0);
    // A background process may take the terminal only with SIGTTOU held.
    sigset_t ttou, before;
    sigemptyset(&ttou);
    sigaddset(&ttou, SIGTTOU);
    sigprocmask(SIG_BLOCK, &ttou, &before);
    // The child also takes the foreground before execv, so the program never starts as a
    // background job even if the parent has not run yet.
    tcsetpgrp(STDIN_FILENO, getpid());
    sigprocmask(SIG_SETMASK, &before, nullptr);
    execv(program, argv);
    _exit(127);
  }
  setpgid(job, job);  // whichever comes first
  tcsetpgrp(STDIN_FILENO, job);
  // The constructor waits on this pipe for the program's pid.
  ssize_t ignored = write(pidPipe, &job, sizeof job);
  (void)ignored;
  close(pidPipe);
  int status = 0;
  // Retries only on EINTR; any other error leaves status at 0.
  while (waitpid(job, &status, 0) < 0 && errno == EINTR) {
  }
  // CleanStart left every signal at its default, so raising the same signal on itself makes this
  // parent end the way the program did. If that default does not end it, it exits 126.
  if (WIFSIGNALED(status)) kill(getpid(), WTERMSIG(status));
  _exit(WIFEXITED(status) ? WEXITSTATUS(status) : 126);
}

}  // namespace

// F1 to F4 use the three-byte form and F5 to F10 use the numbered form with a tilde; any other n
// gives an empty string, so Send writes nothing.
std::string keys::F(int n) {
  static const char* const kKeys[10] = {"\x1bOP",   "\x1bOQ",   "\x1bOR",   "\x1bOS",   "\x1b[15~",
                                        "\x1b[17~", "\x1b[18~", "\x1b[19~", "\x1b[20~", "\x1b[21~"};
  return (n >= 1 && n <= 10) ? kKeys[n - 1] : "";
}

std::string PtySession::BuiltProgram() {
  // K2CFG_PATH comes from the build, not from this file.
  return K2CFG_PATH;
}

std::string PtySession::InstallProgram(const std::string& directory) {
  std::string target = (fs::path(directory) / "k2cfg").string();
  // Overwriting lets a directory be installed into again; adding owner_all keeps the copy
  // executable.
  fs::copy_file(BuiltProgram(), target, fs::copy_options::overwrite_existing);
  fs::permissions(target, fs::perms::owner_all, fs::perm_options::add);
  return target;
}

SessionOptions PtySession::InDirectory(const std::string& directory) {
  SessionOptions options;
  options.program = InstallProgram(directory);
  options.cwd = directory;
  return options;
}

PtySession::PtySession(SessionOptions options)
    : screen_(options.columns, options.rows, !options.eightBitTerminal) {
  if (options.argv0.empty()) options.argv0 = options.program;
  if (options.cwd.empty()) options.cwd = fs::path(options.program).parent_path().string();
  winsize ws{};
  ws.ws_col = static_cast<unsigned short>(options.columns);
  ws.ws_row = static_cast<unsigned short>(options.rows);
  // Everything the child needs is made before the fork.
  // The holders these tests start in their own process speak the pre9
  // scheme (the share layer's choice until told otherwise); tests of the
  // nodes' other protocols set K2CFG_LOCKS themselves.
  std::vector<std::string> env = {"TERM=xterm-256color", "LC_ALL=C", "K2CFG_LOCKS=pre9"};
  for (auto& [name, value] : options.environment) env.push_back(name + "=" + value);
  // The pointers point into the constructor's own copy of options, which stays alive across the
  // fork and exec.
  std::vector<char*> argv = {options.argv0.data()};
  for (std::string& argument : options.arguments) argv.push_back(argument.data());
  argv.push_back(nullptr);
  int pidPipe[2] = {-1, -1};
  // With O_CLOEXEC neither pipe end is inherited by the program through execv.
  if (options.jobControl && pipe2(pidPipe, O_CLOEXEC) != 0) throw std::runtime_error("pipe failed");

  pid_ = forkpty(&master_, nullptr, nullptr, &ws);
  if (pid_ < 0) throw std::runtime_error("forkpty failed");
  if (pid_ == 0) {
    // A failed chdir ends the child with 126 before the program ever runs.
    if (chdir(options.cwd.c_str()) != 0) _exit(126);
    unsetenv("COLORTERM");
    unsetenv("LANG");
    for (std::string& e : env) putenv(e.data());
    CleanStart();
    if (options.jobControl) RunAsJob(options.program.c_str(), argv.data(), pidPipe[1]);
    execv(options.program.c_str(), argv.data());
    _exit(127);
  }
  // The master end is marked close-on-exec, so programs started later by other sessions do not
  // inherit it.
  fcntl(master_, F_SETFD, FD_CLOEXEC);
  programPid_ = pid_;
  if (options.jobControl) {
    close(pidPipe[1]);
    pollfd p{pidPipe[0], POLLIN, 0};
    pid_t job = -1;
    // A timeout or a short read both count as no pid and lead to the throw below.
    if (poll(&p, 1, kDefaultTimeoutMs) <= 0 || read(pidPipe[0], &job, sizeof job) != sizeof job)
      job = -1;
    close(pidPipe[0]);
    if (job <= 0) throw std::runtime_error("the job was not started");
    // pid_ stays the middle process, which Running and WaitExit reap; signals go to programPid_.
    programPid_ = job;
  }
}

PtySession::~PtySession() {
  // The process is killed and reaped only if Running never saw it end.
  if (!exited_ && pid_ > 0) {
    kill(pid_, SIGKILL);
    int status = 0;
    waitpid(pid_, &status, 0);
  }
  if (master_ >= 0) close(master_);
}

// Polls up to timeoutMs for the first bytes, then keeps reading while a zero-timeout poll reports
// more. It returns true when any bytes were read.
bool PtySession::Pump(int timeoutMs) {
  if (master_ < 0) return false;
  pollfd p{master_, POLLIN, 0};
  int n = poll(&p, 1, timeoutMs);
  if (n <= 0) return false;
  bool any = false;
  for (;;) {
    char buffer[8192];
    ssize_t got = read(master_, buffer, sizeof buffer);
    if (got > 0) {
      std::string_view bytes(buffer, static_cast<size_t>(got));
      output_.append(bytes);
      screen_.Feed(bytes);
      // A terminal answers what it is asked (where its cursor is).
      if (std::string replies = screen_.TakeReplies(); !replies.empty()) Send(replies);
      any = true;
      pollfd again{master_, POLLIN, 0};
      if (poll(&again, 1, 0) <= 0) break;
      continue;
    }
    if (got < 0 && errno == EINTR) continue;
    // EIO: every process holding the terminal has gone.
    if (!any && (p.revents & (POLLHUP | POLLERR))) {
      pollfd idle{master_, POLLIN, 0};
      poll(&idle, 1, timeoutMs > 20 ? 20 : timeoutMs);  // no busy loop on a hung-up pty
    }
    break;
  }
  return any;
}

// Loops over partial writes; any error other than EINTR drops the rest without notice.
void PtySession::Send(std::string_view bytes) {
  while (!bytes.empty()) {
    ssize_t n = write(master_, bytes.data(), bytes.size());
    if (n < 0) {
      if (errno == EINTR) continue;
      return;
    }
    bytes.remove_prefix(static_cast<size_t>(n));
  }
}

// Checks once after a non-blocking pump, so a condition already true returns at once. After that
// it waits at most 100 ms between checks; with 250 ms left it waits up to 100, 100, then 50.
bool PtySession::WaitUntil(const std::function<bool(const VtScreen&)>& condition, int timeoutMs) {
  auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
  for (;;) {
    Pump(0);
    if (condition(screen_)) return true;
    int left = MsLeft(deadline);
    if (left == 0) return false;
    Pump(left > 100 ? 100 : left);
  }
}

bool PtySession::WaitForText(std::string_view text, int timeoutMs) {
  return WaitUntil([&](const VtScreen& s) { return s.FindRow(text) != 0; }, timeoutMs);
}

// column is 1-based, so column 1 compares from the row's first character.
bool PtySession::WaitForTextAt(int column, int row, std::string_view text, int timeoutMs) {
  return WaitUntil(
      [&](const VtScreen& s) { return s.RowText(row).compare(column - 1, text.size(), text) == 0; },
      timeoutMs);
}

// The first loop waits for growth past mark; the second keeps reading while bytes keep coming
// within quietMs and returns at the first quiet gap.
bool PtySession::WaitForOutputAfter(size_t mark, int quietMs, int timeoutMs) {
  auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
  while (output_.size() <= mark) {
    int left = MsLeft(deadline);
    if (left == 0) return false;
    Pump(left);
  }
  while (Pump(quietMs)) {
    if (MsLeft(deadline) == 0) return false;
  }
  return true;
}

// Both the title row and the last entry must be drawn, so a menu only half painted does not count.
bool PtySession::MainMenuShown(const VtScreen& screen) {
  return screen.RowText(3).find("KELP II: CONFIGURE") != std::string::npos &&
         screen.RowText(12).find("(Q)uit & Save") != std::string::npos;
}

// At most four screens share one deadline. After each space it waits for new output, so the same
// [MORE] screen is not answered twice.
bool PtySession::PassToMainMenu(int timeoutMs) {
  auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
  for (int prompts = 0; prompts < 4; ++prompts) {
    bool shown =
        WaitUntil([](const VtScreen& s) { return MainMenuShown(s) || s.FindRow("[MORE]") != 0; },
                  MsLeft(deadline));
    if (!shown) return false;
    // The whole frame, not just its first bytes.
    while (Pump(50)) {
    }
    if (MainMenuShown(screen_)) return true;
    size_t mark = output_.size();
    Send(" ");
    if (!WaitForOutputAfter(mark, 50, MsLeft(deadline))) return false;
  }
  return MainMenuShown(screen_);
}

// Uses WNOHANG. Once the process is reaped, exited_ stops any later waitpid on pid_.
bool PtySession::Running() {
  if (exited_) return false;
  int status = 0;
  pid_t r = waitpid(pid_, &status, WNOHANG);
  if (r == pid_) {
    exited_ = true;
    exitCode_ = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    return false;
  }
  return true;
}

// Keeps reading while it waits, so the program is not held up writing into a full terminal buffer.
int PtySession::WaitExit(int timeoutMs) {
  auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
  while (Running()) {
    int left = MsLeft(deadline);
    if (left == 0) return -1;
    Pump(left > 20 ? 20 : left);
  }
  // What it wrote last (the closing lines) is still to be read.
  while (Pump(20)) {
  }
  return exitCode_;
}

void PtySession::Resize(int columns, int rows) {
  winsize ws{};
  ws.ws_col = static_cast<unsigned short>(columns);
  ws.ws_row = static_cast<unsigned short>(rows);
  // The screen is resized before the ioctl, so the redraw that SIGWINCH brings is decoded at the
  // new size.
  screen_.Resize(columns, rows);
  ioctl(master_, TIOCSWINSZ, &ws);
}

void PtySession::Signal(int signalNumber) {
  // Goes to programPid_, which under jobControl is the program and not the parent that waits for
  // it.
  if (!exited_) kill(programPid_, signalNumber);
}

bool PtySession::WaitStopped(int timeoutMs) {
  auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
  const std::string statPath = "/proc/" + std::to_string(programPid_) + "/stat";
  for (;;) {
    // The state follows the command name in parentheses: T when stopped.
    std::ifstream stat(statPath);
    std::string line;
    std::getline(stat, line);
    const size_t close = line.rfind(')');
    // Searching from the last ')' copes with spaces or parentheses in the command name. For "1234
    // (k2cfg) T 1", the T stands two characters after the ')'.
    if (close != std::string::npos && close + 2 < line.size() && line[close + 2] == 'T')
      return true;
    int left = MsLeft(deadline);
    if (left == 0) return false;
    Pump(left > 10 ? 10 : left);
  }
}

termios PtySession::Modes() const {
  termios modes{};
  tcgetattr(master_, &modes);
  return modes;
}

void PtySession::SetModes(const termios& modes) {
  tcsetattr(master_, TCSANOW, &modes);
}

void PtySession::HangUp() {
  // Setting master_ to -1 makes Pump return false and keeps the destructor from closing the
  // descriptor again.
  if (master_ >= 0) close(master_);
  master_ = -1;
}

}  // namespace e2e
