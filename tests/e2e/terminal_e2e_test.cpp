// The terminal as the program takes and gives it back: a terminal too
// small, a signal, a dropped connection.
#include <gtest/gtest.h>

#include <csignal>

#include "e2e/pty_session.h"

namespace {

using e2e::PtySession;
using e2e::TempDir;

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

TEST(Terminal, SignalGivesTheTerminalBack) {
  TempDir dir;
  PtySession k2(PtySession::InDirectory(dir.path()));
  ASSERT_TRUE(k2.PassToMainMenu()) << k2.Dump();
  ASSERT_TRUE(k2.screen().AltScreen());
  k2.Signal(SIGTERM);
  EXPECT_EQ(k2.WaitExit(), 128 + SIGTERM);
  EXPECT_FALSE(k2.screen().AltScreen());
  EXPECT_TRUE(k2.screen().CursorVisible());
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
