// The terminal as the program takes and gives it back: a terminal too
// small, a signal, a stop from the shell, a dropped connection.
#include <gtest/gtest.h>
#include <pty.h>
#include <unistd.h>

#include <csignal>
#include <cstring>

#include "e2e/pty_session.h"

namespace {

using e2e::PtySession;
using e2e::TempDir;

// The modes a new terminal starts in, as the shell has them.
termios FreshModes() {
  int master = -1, slave = -1;
  termios modes{};
  if (openpty(&master, &slave, nullptr, nullptr, nullptr) == 0) {
    tcgetattr(slave, &modes);
    close(slave);
    close(master);
  }
  return modes;
}

// The terminal as the shell had it: modes, normal screen, cursor shown.
void ExpectGivenBack(const PtySession& k2) {
  const termios want = FreshModes();
  const termios got = k2.Modes();
  EXPECT_EQ(got.c_iflag, want.c_iflag);
  EXPECT_EQ(got.c_oflag, want.c_oflag);
  EXPECT_EQ(got.c_lflag, want.c_lflag);
  EXPECT_EQ(got.c_cflag, want.c_cflag);
  EXPECT_EQ(got.c_cc[VMIN], want.c_cc[VMIN]);
  EXPECT_FALSE(k2.screen().AltScreen());
  EXPECT_TRUE(k2.screen().CursorVisible());
}

TEST(Terminal, TooSmallShowsANoticeAndRepaintsWhenGrown) {
  TempDir dir;
  e2e::SessionOptions options = PtySession::InDirectory(dir.path());
  options.columns = 70;
  options.rows = 20;
  PtySession k2(options);
  ASSERT_TRUE(k2.WaitForText("at least 80 x 25")) << k2.Dump();
  k2.Resize(80, 25);
  EXPECT_TRUE(k2.PassToMainMenu()) << k2.Dump();
  EXPECT_EQ(k2.screen().FindRow("at least 80 x 25"), 0) << k2.Dump();
}

TEST(Terminal, GlyphsAreUtf8UnderTheCLocale) {
  // The session runs under LC_ALL=C.
  TempDir dir;
  PtySession k2(PtySession::InDirectory(dir.path()));
  ASSERT_TRUE(k2.PassToMainMenu()) << k2.Dump();
  EXPECT_NE(k2.output().find("\u221A"), std::string::npos) << "the marker √ as UTF-8";
}

// Every signal whose default action ends the program, sent while the first
// screen waits for a key: the terminal comes back, and the program ends as
// that signal ends it.
TEST(Terminal, EveryEndingSignalGivesTheTerminalBack) {
  const int signals[] = {SIGTERM,   SIGHUP,  SIGINT,  SIGQUIT,   SIGABRT,  SIGSEGV,
                         SIGBUS,    SIGFPE,  SIGILL,  SIGTRAP,   SIGSYS,   SIGXCPU,
                         SIGXFSZ,   SIGUSR1, SIGUSR2, SIGALRM,   SIGPIPE,  SIGIO,
                         SIGVTALRM, SIGPROF, SIGPWR,  SIGSTKFLT, SIGRTMIN, SIGRTMAX};
  for (int signalNumber : signals) {
    SCOPED_TRACE(std::to_string(signalNumber) + " " + strsignal(signalNumber));
    TempDir dir;
    PtySession k2(PtySession::InDirectory(dir.path()));
    ASSERT_TRUE(k2.WaitForText("[MORE]")) << k2.Dump();
    ASSERT_TRUE(k2.screen().AltScreen());
    k2.Signal(signalNumber);
    EXPECT_EQ(k2.WaitExit(), 128 + signalNumber);
    ExpectGivenBack(k2);
  }
}

// Ctrl+Z from the shell and then fg: stopped, the terminal is the shell's;
// going on, the program takes it again whatever the shell left set, and
// repaints.
TEST(Terminal, StopGivesTheTerminalBackAndGoingOnTakesItAgain) {
  TempDir dir;
  e2e::SessionOptions options = PtySession::InDirectory(dir.path());
  options.jobControl = true;
  PtySession k2(options);
  ASSERT_TRUE(k2.PassToMainMenu()) << k2.Dump();

  k2.Signal(SIGTSTP);
  ASSERT_TRUE(k2.WaitStopped()) << k2.Dump();
  k2.WaitUntil([](const e2e::VtScreen& s) { return !s.AltScreen(); });
  ExpectGivenBack(k2);

  // The shell's line editor: no echo, no lines, but CR still read as LF.
  termios shell = k2.Modes();
  shell.c_lflag &= ~static_cast<tcflag_t>(ICANON | ECHO);
  k2.SetModes(shell);

  k2.Signal(SIGCONT);
  ASSERT_TRUE(k2.WaitUntil([](const e2e::VtScreen& s) {
    return s.AltScreen() && PtySession::MainMenuShown(s);
  })) << k2.Dump();
  const termios modes = k2.Modes();
  EXPECT_EQ(modes.c_lflag & (ICANON | ECHO | ISIG), 0u);
  EXPECT_EQ(modes.c_iflag & ICRNL, 0u);
  EXPECT_EQ(modes.c_oflag & OPOST, 0u);
  // Enter is a CR again: it opens the marked entry.
  k2.Send("\r");
  EXPECT_TRUE(k2.WaitForText("KELP II OPTION EDITOR")) << k2.Dump();
}

// A terminal that cannot take full-screen sequences: one line on standard
// error, nothing sent to the screen.
TEST(Terminal, DumbTerminalIsRefused) {
  TempDir dir;
  e2e::SessionOptions options = PtySession::InDirectory(dir.path());
  options.environment = {{"TERM", "dumb"}};
  PtySession k2(options);
  EXPECT_EQ(k2.WaitExit(), 2);
  EXPECT_EQ(k2.output().find('\x1b'), std::string::npos) << k2.output();
  EXPECT_NE(k2.output().find("TERM is dumb"), std::string::npos) << k2.output();
  EXPECT_FALSE(e2e::Exists(dir.File("GAME.DAT")));
}

// A paste at the main menu is no keys ("Try" holds R for Reset Game, and
// "y" would answer its question): it is dropped whole with one bell. The
// terminal brackets pastes while the program has it, and no longer after.
TEST(Terminal, APasteAtTheMenuRunsNothing) {
  TempDir dir;
  e2e::WriteWholeFile(dir.File("TRADER.DAT"), std::string(100, 'p'));
  e2e::WriteWholeFile(dir.File("UPDATE.TMP"), std::string(10, 'u'));
  PtySession k2(PtySession::InDirectory(dir.path()));
  ASSERT_TRUE(k2.PassToMainMenu()) << k2.Dump();
  EXPECT_NE(k2.output().find("\x1b[?2004h"), std::string::npos);
  EXPECT_NE(k2.output().find("\x1b[?1036h"), std::string::npos);
  const int bells = k2.screen().Bells();
  k2.Send("\x1b[200~Try your luck at the Tollgate\r\nyes\x1b[201~");
  ASSERT_TRUE(k2.WaitUntil([&](const e2e::VtScreen& s) { return s.Bells() == bells + 1; }))
      << k2.Dump();
  // The menu still waits: Q quits, nothing was reset.
  k2.Send("Q");
  EXPECT_EQ(k2.WaitExit(), 0) << k2.Dump();
  EXPECT_EQ(k2.screen().Bells(), bells + 1);
  EXPECT_TRUE(e2e::Exists(dir.File("TRADER.DAT")));
  EXPECT_TRUE(e2e::Exists(dir.File("UPDATE.TMP")));
  const std::string& out = k2.output();
  EXPECT_GT(out.rfind("\x1b[?2004l"), out.rfind("\x1b[?2004h"));
  EXPECT_GT(out.rfind("\x1b[?1036l"), out.rfind("\x1b[?1036h"));
}

// Ctrl+Z typed at the menu stops the program as the shell's Ctrl+Z does;
// the shell's kill %1 (SIGTERM, then SIGCONT to a stopped job) then ends it
// without a fg first, and without taking the terminal from the shell again.
TEST(Terminal, CtrlZTypedSuspendsAndAKillEndsTheStoppedProgram) {
  TempDir dir;
  e2e::SessionOptions options = PtySession::InDirectory(dir.path());
  options.jobControl = true;
  PtySession k2(options);
  ASSERT_TRUE(k2.PassToMainMenu()) << k2.Dump();
  k2.Send("\x1a");
  ASSERT_TRUE(k2.WaitStopped()) << k2.Dump();
  k2.WaitUntil([](const e2e::VtScreen& s) { return !s.AltScreen(); });
  ExpectGivenBack(k2);
  const size_t mark = k2.output().size();
  k2.Signal(SIGTERM);
  k2.Signal(SIGCONT);
  EXPECT_EQ(k2.WaitExit(), 128 + SIGTERM);
  ExpectGivenBack(k2);
  EXPECT_EQ(k2.output().find("\x1b[?1049h", mark), std::string::npos);
}

// An xterm without UTF-8 under LC_ALL=C: asked once, it shows the glyphs as
// 8-bit characters; no UTF-8 and no C1 control byte is sent after the probe.
TEST(Terminal, AnEightBitTerminalGetsNoUtf8) {
  TempDir dir;
  e2e::SessionOptions options = PtySession::InDirectory(dir.path());
  options.eightBitTerminal = true;
  PtySession k2(options);
  ASSERT_TRUE(k2.PassToMainMenu()) << k2.Dump();
  const std::string& out = k2.output();
  const size_t probe = out.find("\x1b[6n");
  ASSERT_NE(probe, std::string::npos);
  for (size_t i = probe; i < out.size(); ++i) {
    const uint8_t b = static_cast<uint8_t>(out[i]);
    ASSERT_FALSE(b >= 0x80 && b < 0xA0) << "byte " << i << ": " << int(b);
  }
  // The menu's marker, a check mark, as a "v".
  EXPECT_EQ(out.find("\xe2\x88\x9a"), std::string::npos);
  k2.Send("Q");
  EXPECT_EQ(k2.WaitExit(), 0) << k2.Dump();
}

TEST(Terminal, HangUpEndsTheProgramWithoutSuccess) {
  TempDir dir;
  PtySession k2(PtySession::InDirectory(dir.path()));
  ASSERT_TRUE(k2.PassToMainMenu()) << k2.Dump();
  k2.HangUp();
  int code = k2.WaitExit();
  EXPECT_NE(code, -1) << "still running after the terminal closed";
  EXPECT_NE(code, 0);
}

}  // namespace
