// The screen editor through a real terminal: a screen painted from the
// world editor reaches MAP.DAT, and the operator's editor gets the terminal
// and gives it back.
#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <string>

#include "e2e/pty_session.h"

namespace {

using e2e::PtySession;
using e2e::TempDir;
namespace keys = e2e::keys;

constexpr size_t kRecordSize = 11451;

size_t CellOffset(int x, int y) {
  return 31 + 120 * static_cast<size_t>(x - 1) + 6 * static_cast<size_t>(y - 1);
}

std::string CellBytes(const std::string& map, int x, int y) {
  return map.substr(CellOffset(x, y), 6);
}

std::string Cell(int foreground, int background, int glyph, int terrain) {
  return std::string{static_cast<char>(foreground),
                     static_cast<char>(background),
                     static_cast<char>(glyph),
                     '\0',
                     '\0',
                     static_cast<char>(terrain)};
}

class ScreenEditorE2e : public ::testing::Test {
 protected:
  void Start() {
    k2 = std::make_unique<PtySession>(PtySession::InDirectory(dir.path()));
    ASSERT_TRUE(k2->PassToMainMenu()) << k2->Dump();
  }
  // From the main menu: the editor's path set on the settings screen, and
  // back to the menu.
  void SetEditor(const std::string& editor) {
    k2->Send("G");
    ASSERT_TRUE(k2->WaitForText("(A) Path to favorite text editor:")) << k2->Dump();
    k2->Send("A");
    k2->Send(editor);
    k2->Send(keys::kEnter);
    ASSERT_TRUE(k2->WaitForText(editor)) << k2->Dump();
    k2->Send("Q");
    ASSERT_TRUE(k2->WaitUntil(PtySession::MainMenuShown)) << k2->Dump();
  }
  // From the main menu: the world editor, a new screen for block 1, and
  // that screen opened in the screen editor.
  void OpenBlockOne() {
    k2->Send("W");
    ASSERT_TRUE(k2->WaitForText("Enter to edit/create map.")) << k2->Dump();
    k2->Send(keys::kEnter);
    ASSERT_TRUE(k2->WaitForText("Block: 1 Map: 1")) << k2->Dump();
    k2->Send(keys::kEnter);
    ASSERT_TRUE(k2->WaitForTextAt(1, 24, "  Map editor - ? for help")) << k2->Dump();
    ASSERT_TRUE(k2->WaitForTextAt(1, 21, "X: 1 Y: 1")) << k2->Dump();
  }
  // q to the world editor, Q to the menu, Q to quit.
  void LeaveAndQuit() {
    k2->Send("q");
    ASSERT_TRUE(k2->WaitForText("Enter to edit/create map.")) << k2->Dump();
    k2->Send("Q");
    ASSERT_TRUE(k2->WaitUntil(PtySession::MainMenuShown)) << k2->Dump();
    k2->Send("Q");
    EXPECT_EQ(k2->WaitExit(), 0) << k2->Dump();
  }

  TempDir dir;
  std::unique_ptr<PtySession> k2;
};

TEST_F(ScreenEditorE2e, PaintedCellsAreShownAndWrittenToMapDat) {
  Start();
  OpenBlockOne();
  k2->Send("g");
  k2->Send(keys::kRight);
  k2->Send("w");
  k2->Send(keys::kRight);
  k2->Send("$");
  k2->Send(keys::kDown);
  ASSERT_TRUE(k2->WaitForTextAt(1, 21, "X: 3 Y: 2")) << k2->Dump();
  const e2e::VtScreen& s = k2->screen();
  EXPECT_EQ(s.CellAt(1, 1).ch, ' ');
  EXPECT_EQ(s.CellAt(1, 1).Attribute(), 0x2E);
  EXPECT_EQ(s.CellAt(2, 1).ch, 219);
  EXPECT_EQ(s.CellAt(2, 1).Attribute(), 0x19);
  EXPECT_EQ(s.CellAt(3, 1).ch, 25);  // the marker above the cursor
  EXPECT_EQ(s.CellAt(4, 1).ch, 176);
  LeaveAndQuit();

  const std::string map = e2e::ReadWholeFile(dir.File("MAP.DAT"));
  ASSERT_EQ(map.size(), kRecordSize);
  EXPECT_EQ(CellBytes(map, 1, 1), Cell(14, 2, 32, 1));
  EXPECT_EQ(CellBytes(map, 2, 1), Cell(9, 1, 219, 3));
  EXPECT_EQ(CellBytes(map, 3, 1), Cell(14, 0, 176, 0));
  EXPECT_EQ(CellBytes(map, 3, 2), Cell(3, 0, 176, 0));
  EXPECT_EQ(map.substr(1, 8), "Screen 1");
}

// The editor named in GAME.DAT runs on the terminal with the hot spot's
// file; afterwards the whole screen is back.
TEST_F(ScreenEditorE2e, TheOperatorsEditorGetsTheTerminalAndGivesItBack) {
  const std::string editor = dir.File("EDIT");
  std::filesystem::copy_file(K2_EDITOR_PROBE, editor);
  Start();
  SetEditor(editor);
  OpenBlockOne();
  // A hot spot on cell 1, 1 that runs town.ref, which lies there as TOWN.REF.
  e2e::WriteWholeFile(dir.File("TOWN.REF"), "@#START\r\n");
  k2->Send("m");
  ASSERT_TRUE(k2->WaitForText(" Hot Spot editing ")) << k2->Dump();
  for (int i = 0; i < 5; ++i) k2->Send(keys::kEnter);
  k2->Send("town.ref");
  k2->Send(keys::kEnter);
  k2->Send(keys::kEnter);
  ASSERT_TRUE(k2->WaitUntil([](const e2e::VtScreen& s) {
    return s.FindRow(" Hot Spot editing ") == 0 && s.RowText(21).find("X: 1 Y: 1") == 0;
  })) << k2->Dump();
  const size_t beforeEditor = k2->output().size();
  k2->Send("e");
  ASSERT_TRUE(k2->WaitUntil([&](const e2e::VtScreen& s) {
    return e2e::ReadWholeFile(dir.File("PROBE.LOG")).find("TOWN.REF") != std::string::npos &&
           s.AltScreen() && s.RowText(24).find("  Map editor - ? for help") == 0 &&
           s.CellAt(5, 5).ch == 176;
  })) << k2->Dump();
  // The mouse is off while the operator's editor has the terminal, and on
  // again afterwards.
  const size_t off = k2->output().find("\x1b[?1002l", beforeEditor);
  ASSERT_NE(off, std::string::npos);
  EXPECT_NE(k2->output().find("\x1b[?1002h\x1b[?1006h", off), std::string::npos);
  const std::string cwd = dir.path().substr(0, dir.path().size() - 1);
  EXPECT_EQ(e2e::ReadWholeFile(dir.File("PROBE.LOG")), cwd + "\n1\n" + dir.File("TOWN.REF") + "\n");
  LeaveAndQuit();
}

// An editor from $VISUAL in place of the one in GAME.DAT (a DOS path here):
// the status line names it, and the raw modes it leaves behind are not
// what the shell gets at the end: the modes found at the start are.
TEST_F(ScreenEditorE2e, AFallbackEditorIsNamedAndItsModesAreNotKept) {
  const std::string editor = dir.File("rawedit");
  e2e::WriteWholeFile(editor, "#!/bin/sh\nstty raw -echo\n");
  std::filesystem::permissions(editor, std::filesystem::perms::owner_all);
  e2e::SessionOptions options = PtySession::InDirectory(dir.path());
  options.environment.push_back({"VISUAL", editor});
  k2 = std::make_unique<PtySession>(options);
  const termios start = k2->Modes();
  ASSERT_NE(start.c_lflag & ICANON, 0u);
  ASSERT_TRUE(k2->PassToMainMenu()) << k2->Dump();
  OpenBlockOne();
  k2->Send("e");
  ASSERT_TRUE(k2->WaitForTextAt(3, 24, "Editor not found: ran " + editor + " instead."))
      << k2->Dump();
  LeaveAndQuit();
  const termios end = k2->Modes();
  EXPECT_EQ(end.c_lflag, start.c_lflag);
  EXPECT_EQ(end.c_iflag, start.c_iflag);
  EXPECT_EQ(end.c_oflag, start.c_oflag);
}

// k2cfg ended by a signal while the operator's editor runs: the editor is
// ended first (SIGHUP, as a closing terminal would), so that it never keeps
// reading the keys meant for the shell, and then the terminal is given back.
TEST_F(ScreenEditorE2e, AnEndingSignalEndsTheOperatorsEditorFirst) {
  const std::string editor = dir.File("EDIT");
  e2e::WriteWholeFile(editor, "#!/bin/sh\ntrap 'echo hup > \"" + dir.File("HUP.LOG") +
                                  "\"; exit 1' HUP\necho up > \"" + dir.File("UP.LOG") +
                                  "\"\nwhile :; do sleep 0.05; done\n");
  std::filesystem::permissions(editor, std::filesystem::perms::owner_all);
  Start();
  SetEditor(editor);
  OpenBlockOne();
  k2->Send("e");
  ASSERT_TRUE(k2->WaitUntil([&](const e2e::VtScreen&) { return e2e::Exists(dir.File("UP.LOG")); }))
      << k2->Dump();
  const size_t before = k2->output().size();
  k2->Signal(SIGTERM);
  EXPECT_EQ(k2->WaitExit(), 128 + SIGTERM);
  EXPECT_TRUE(e2e::Exists(dir.File("HUP.LOG")));
  EXPECT_NE(k2->output().find("\x1b[?1049l", before), std::string::npos);
  EXPECT_FALSE(k2->screen().AltScreen());
}

// The mouse in the world and screen editors: reporting is on only while
// they are open; a click moves the cursor, a drag paints with the last cell
// key as one step to undo, and other buttons, the wheel and clicks off the
// cells change nothing.
TEST_F(ScreenEditorE2e, ClicksMoveTheCursorAndADragPaintsOneUndoStep) {
  constexpr std::string_view kMouseOn = "\x1b[?1002h\x1b[?1006h", kMouseOff = "\x1b[?1002l";
  Start();
  EXPECT_EQ(k2->output().find(kMouseOn), std::string::npos);
  k2->Send("W");
  ASSERT_TRUE(k2->WaitForText("Enter to edit/create map.")) << k2->Dump();
  // A click on block (7, 3) of the map.
  k2->Send("\x1b[<0;7;3M\x1b[<0;7;3m");
  ASSERT_TRUE(k2->WaitForText("X:7 Y:3  Block: 167")) << k2->Dump();
  EXPECT_NE(k2->output().find(kMouseOn), std::string::npos);
  k2->Send(keys::kEnter);
  ASSERT_TRUE(k2->WaitForText("Block: 167 Map: 1")) << k2->Dump();
  k2->Send(keys::kEnter);
  ASSERT_TRUE(k2->WaitForTextAt(1, 21, "X: 1 Y: 1")) << k2->Dump();

  k2->Send("g");
  k2->Send("\x1b[<0;10;5M");
  ASSERT_TRUE(k2->WaitForTextAt(1, 21, "X: 10 Y: 5")) << k2->Dump();
  k2->Send("\x1b[<32;11;5M\x1b[<32;12;5M\x1b[<0;12;5m");
  ASSERT_TRUE(k2->WaitForTextAt(1, 21, "X: 12 Y: 5")) << k2->Dump();
  for (int x = 10; x <= 12; ++x) {
    EXPECT_EQ(k2->screen().CellAt(x, 5).ch, ' ') << x;
    EXPECT_EQ(k2->screen().CellAt(x, 5).Attribute(), 0x2E) << x;
  }
  // Right button, wheel, a click below the cells: nothing moves.
  k2->Send("\x1b[<2;30;10M\x1b[<2;30;10m\x1b[<64;30;10M\x1b[<0;30;22M\x1b[<0;30;22m");
  k2->Send(keys::kLeft);
  ASSERT_TRUE(k2->WaitForTextAt(1, 21, "X: 11 Y: 5")) << k2->Dump();
  // Ctrl+Z takes the whole drag back; the g on cell 1, 1 stays.
  k2->Send("\x1a");
  ASSERT_TRUE(k2->WaitUntil([](const e2e::VtScreen& s) {
    return s.CellAt(10, 5).ch == 176 && s.CellAt(12, 5).ch == 176;
  })) << k2->Dump();

  k2->Send("q");
  ASSERT_TRUE(k2->WaitForText("Enter to edit/create map.")) << k2->Dump();
  const size_t leaving = k2->output().size();
  k2->Send("Q");
  ASSERT_TRUE(k2->WaitUntil(PtySession::MainMenuShown)) << k2->Dump();
  EXPECT_NE(k2->output().find(kMouseOff, leaving), std::string::npos);
  k2->Send("Q");
  EXPECT_EQ(k2->WaitExit(), 0) << k2->Dump();

  const std::string map = e2e::ReadWholeFile(dir.File("MAP.DAT"));
  ASSERT_EQ(map.size(), kRecordSize);
  EXPECT_EQ(CellBytes(map, 1, 1), Cell(14, 2, 32, 1));
  EXPECT_EQ(CellBytes(map, 10, 5), Cell(3, 0, 176, 0));
  EXPECT_EQ(CellBytes(map, 12, 5), Cell(3, 0, 176, 0));
}

}  // namespace
