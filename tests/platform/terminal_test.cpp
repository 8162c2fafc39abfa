// The frame writer checked through a terminal emulator: whatever sequence of
// screens it is given, the emulated terminal must end up showing exactly the
// Screen — every character (control-range glyphs too), colour and blink,
// the cursor's place, visibility and shape — and nothing is sent for a
// frame that did not change.
#include "platform/terminal.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <random>
#include <regex>

#include "e2e/vt_screen.h"
#include "platform/cp437.h"

namespace {

using platform::CursorShape;
using platform::FrameWriter;
using platform::Screen;
using platform::TerminalTraits;

// Byte 0 shows as a blank, as on the PC.
uint8_t Shown(uint8_t ch) {
  return ch == 0 ? ' ' : ch;
}

void ExpectShows(const e2e::VtScreen& vt, const Screen& screen, const std::string& context) {
  for (int row = 1; row <= platform::kRows; ++row) {
    for (int column = 1; column <= platform::kColumns; ++column) {
      const platform::Cell& want = screen.At(column, row);
      e2e::VtCell got = vt.CellAt(column, row);
      if (got.ch != Shown(want.ch) || got.Attribute() != want.attr) {
        ADD_FAILURE() << context << ": cell " << column << "," << row << " shows char "
                      << int(got.ch) << " attr " << int(got.Attribute()) << ", screen has char "
                      << int(want.ch) << " attr " << int(want.attr) << "\n"
                      << vt.Dump();
        return;
      }
    }
  }
  const bool visible = screen.cursorShape != CursorShape::Hidden;
  EXPECT_EQ(vt.CursorVisible(), visible) << context;
  if (visible) {
    EXPECT_EQ(vt.CursorColumn(), screen.cursorColumn) << context;
    EXPECT_EQ(vt.CursorRow(), screen.cursorRow) << context;
    EXPECT_EQ(vt.CursorShape(), screen.cursorShape == CursorShape::Block
                                    ? e2e::VtCursorShape::Block
                                    : e2e::VtCursorShape::Underline)
        << context;
    EXPECT_FALSE(vt.CursorBlinks()) << context;
  }
}

// A run of frames as the console kit makes them: scattered single cells,
// short runs on one row, whole random repaints, cursor moves and shapes;
// and frames that change a few cells near or far from a visible cursor that
// stays or moves a little, as typing into a field does.
void RunRandomFrames(TerminalTraits traits) {
  std::mt19937 rng(1234);
  e2e::VtScreen vt;
  FrameWriter writer(traits);
  Screen screen;
  auto pick = [&](int n) { return static_cast<int>(rng() % static_cast<unsigned>(n)); };
  auto randomCell = [&] {
    return platform::Cell{static_cast<uint8_t>(pick(256)), static_cast<uint8_t>(pick(256))};
  };
  // Frames that went up with RI, back with BS, to the next line with CR LF:
  // the random frames must reach them.
  std::array<std::string, 3> moves = {"\x1bM", "\b", "\r\n"};
  std::array<int, 3> framesWith{};
  // The cursor is never saved or restored: leaving the alternate screen
  // restores the same slot on many terminals (DECSC/DECRC, CSI s/u).
  const std::regex savesCursor("\x1b[78]|\x1b\\[[0-9;]*[su]");
  for (int frame = 0; frame < 160; ++frame) {
    switch (frame % 8) {
      case 0:  // a few single cells
        for (int i = 0; i < 1 + pick(4); ++i)
          screen.At(1 + pick(80), 1 + pick(25)) = {static_cast<uint8_t>(pick(256)),
                                                   static_cast<uint8_t>(pick(256))};
        break;
      case 1: {  // a run of text in one colour, often reaching the last column
        int row = 1 + pick(25), from = 1 + pick(80), to = pick(2) ? 80 : from + pick(81 - from);
        uint8_t attr = static_cast<uint8_t>(pick(256));
        for (int c = from; c <= to; ++c)
          screen.At(c, row) = {static_cast<uint8_t>(pick(256)), attr};
        break;
      }
      case 2:  // cells with gaps between them on one row
        for (int c = 1 + pick(4); c <= 80; c += 1 + pick(6))
          screen.At(c, 12) = {static_cast<uint8_t>('A' + pick(26)),
                              static_cast<uint8_t>(pick(256))};
        break;
      case 3:  // everything new
        if (frame % 3 == 0)
          for (auto& cell : screen.cells)
            cell = {static_cast<uint8_t>(pick(256)), static_cast<uint8_t>(pick(256))};
        break;
      case 5:  // a few cells anywhere, the cursor stays
        for (int i = 0; i < 1 + pick(3); ++i) screen.At(1 + pick(80), 1 + pick(25)) = randomCell();
        break;
      case 6:  // cells near the cursor, which moves a little or stays
        for (int i = 0; i < 1 + pick(4); ++i)
          screen.At(std::clamp(screen.cursorColumn + pick(13) - 6, 1, 80),
                    std::clamp(screen.cursorRow + pick(7) - 3, 1, 25)) = randomCell();
        if (pick(2)) {
          screen.cursorColumn = std::clamp(screen.cursorColumn + pick(9) - 4, 1, 80);
          screen.cursorRow = std::clamp(screen.cursorRow + pick(3) - 1, 1, 25);
        }
        break;
      case 7: {  // a short column of cells, then the cursor back at the start of a line
        const int column = 1 + pick(80), top = 1 + pick(20);
        for (int row = top; row < top + 1 + pick(5); ++row) screen.At(column, row) = randomCell();
        if (pick(2)) screen.cursorColumn = 1;
        break;
      }
      default:  // 4: only the cursor moves
        break;
    }
    // Frames 5-7 keep the cursor where it is or move it a little.
    if (frame % 8 < 5) {
      screen.cursorColumn = 1 + pick(80);
      screen.cursorRow = 1 + pick(25);
      screen.cursorShape = static_cast<CursorShape>(pick(3));
    } else {  // shown, in a shape that may change with the cursor in place
      screen.cursorShape = pick(2) ? CursorShape::Block : CursorShape::Underline;
    }
    std::string out;
    writer.Frame(screen, out);
    vt.Feed(out);
    ExpectShows(vt, screen, "frame " + std::to_string(frame));
    if (testing::Test::HasFailure()) return;
    for (size_t i = 0; i < moves.size(); ++i)
      if (out.find(moves[i]) != std::string::npos) ++framesWith[i];
    EXPECT_FALSE(std::regex_search(out, savesCursor)) << "frame " << frame;

    std::string again;
    writer.Frame(screen, again);
    EXPECT_EQ(again, "") << "an unchanged frame sends nothing (frame " << frame << ")";
  }
  for (size_t i = 0; i < moves.size(); ++i)
    EXPECT_GT(framesWith[i], 0) << "no frame used move " << i;
}

TEST(FrameWriter, TerminalShowsEveryFrameExactly) {
  RunRandomFrames(TerminalTraits{});
}

TEST(FrameWriter, EightColourTerminalGetsBrightColoursAsBold) {
  RunRandomFrames(TerminalTraits{true, false});
  // And no 16-colour codes are used there.
  FrameWriter writer(TerminalTraits{true, false});
  Screen screen;
  for (int i = 0; i < 16; ++i) screen.At(1 + i, 1) = {'X', static_cast<uint8_t>(i)};
  std::string out;
  writer.Frame(screen, out);
  std::regex brightCode("\x1b\\[([0-9]*;)*9[0-7](;[0-9]*)*m");
  EXPECT_FALSE(std::regex_search(out, brightCode)) << out;
}

TEST(FrameWriter, ControlRangeShowsAsPcGlyphs) {
  Screen screen;
  for (int b = 0; b < 32; ++b) screen.At(1 + b, 1).ch = static_cast<uint8_t>(b);
  screen.At(33, 1).ch = 0x7F;
  screen.At(34, 1).ch = 0xFB;
  FrameWriter writer;
  std::string out;
  writer.Frame(screen, out);
  EXPECT_NE(out.find("\u263A\u263B\u2665"), std::string::npos);  // ☺☻♥ for 1, 2, 3
  EXPECT_NE(out.find("\u2302\u221A"), std::string::npos);        // ⌂ for 127, √ for 251
  e2e::VtScreen vt;
  vt.Feed(out);
  ExpectShows(vt, screen, "control range");
}

TEST(FrameWriter, RingsOnceForEachNewBell) {
  Screen screen;
  screen.bells = 5;  // rung before the terminal was taken
  FrameWriter writer;
  writer.SetBellsRung(5);
  e2e::VtScreen vt;
  std::string out;
  writer.Frame(screen, out);
  screen.bells += 2;
  writer.Frame(screen, out);
  vt.Feed(out);
  EXPECT_EQ(vt.Bells(), 2);
  std::string again;
  writer.Frame(screen, again);
  EXPECT_EQ(again, "");
}

TEST(FrameWriter, InvalidateRepaintsAll) {
  Screen screen;
  screen.At(5, 5) = {'Q', 0x1F};
  FrameWriter writer;
  std::string first;
  writer.Frame(screen, first);
  writer.Invalidate();
  std::string repaint;
  writer.Frame(screen, repaint);
  e2e::VtScreen fresh;
  fresh.Feed("\x1b[31;44mjunk everywhere\x1b[5;5HZ");
  fresh.Feed(repaint);
  ExpectShows(fresh, screen, "after invalidate");
}

TEST(FrameWriter, Cp437TerminalGetsBytesAsTheyAre) {
  Screen screen;
  screen.At(1, 1).ch = 0xB0;  // ░
  screen.At(2, 1).ch = 0xFB;  // √
  screen.At(3, 1).ch = 0x03;  // ♥: a control byte, must not go out as it is
  screen.At(4, 1).ch = 0x1B;  // ←: would start an escape sequence
  FrameWriter writer(TerminalTraits{false, true});
  std::string out;
  writer.Frame(screen, out);
  EXPECT_NE(out.find("\xB0\xFB"), std::string::npos);
  for (char c : out) {
    uint8_t b = static_cast<uint8_t>(c);
    if (b < 0x20) {
      EXPECT_TRUE(b == 0x1B || b == '\r' || b == '\n') << int(b);
    }
  }
  EXPECT_EQ(std::count(out.begin(), out.end(), '\x1b'), std::count(out.begin(), out.end(), '['))
      << "every ESC starts a sequence of ours";
}

// With autowrap off, a line wider than the terminal is cut: the notice must
// fit, and say both sizes whole, on every terminal down to 20 x 5.
TEST(TooSmallNotice, FitsAndSaysBothSizes) {
  struct Size {
    int columns, rows;
  };
  for (Size size : {Size{79, 25}, Size{58, 24}, Size{40, 10}, Size{20, 5}, Size{24, 2}}) {
    const std::vector<std::string> lines = platform::TooSmallNotice(size.columns, size.rows);
    const std::string have = std::to_string(size.columns) + " x " + std::to_string(size.rows);
    SCOPED_TRACE(have);
    ASSERT_LE(lines.size(), static_cast<size_t>(size.rows));
    bool needShown = false, haveShown = false;
    for (const std::string& line : lines) {
      EXPECT_LE(line.size(), static_cast<size_t>(size.columns)) << line;
      needShown = needShown || line.find("80 x 25") != std::string::npos;
      haveShown = haveShown || line.find(have) != std::string::npos;
    }
    EXPECT_TRUE(needShown);
    EXPECT_TRUE(haveShown);
  }
  // Smaller still, it shows what fits and never more.
  for (const std::string& line : platform::TooSmallNotice(5, 1)) EXPECT_LE(line.size(), 5u);
  EXPECT_EQ(platform::TooSmallNotice(5, 1).size(), 1u);
}

TEST(Cp437, EveryByteHasOneUnicodeGlyphAndBack) {
  for (int b = 1; b < 256; ++b)
    EXPECT_EQ(platform::UnicodeToCp437(platform::Cp437ToUnicode(static_cast<uint8_t>(b))), b) << b;
  EXPECT_EQ(platform::Cp437ToUnicode(0x01), U'\u263A');
  EXPECT_EQ(platform::Cp437ToUnicode(0x16), U'\u25AC');  // ▬, the start-up bar
  EXPECT_EQ(platform::Cp437ToUnicode(0x7F), U'\u2302');
  EXPECT_EQ(platform::Cp437ToUnicode(0xFB), U'\u221A');
  EXPECT_EQ(platform::UnicodeToCp437(U'\u20AC'), -1);  // the euro sign is not on the PC
}

}  // namespace
