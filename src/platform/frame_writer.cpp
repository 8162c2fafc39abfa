#include "platform/frame_writer.h"

#include <algorithm>

#include "platform/cp437.h"

namespace platform {
namespace {

// PC colour number (0-7) to ANSI colour number: the PC counts blue, green,
// red in its bits, ANSI counts red, green, blue.
constexpr uint8_t kAnsiOfPc[8] = {0, 4, 2, 6, 1, 5, 3, 7};

// On a code page 437 terminal the control range cannot be sent as it is;
// these printable bytes stand in for the glyphs.
constexpr uint8_t kCp437ControlStandIn[32] = {
    ' ', '*', '*', '*', '*', '*', '*',  0xF9, 0xDB, 'o', 0xDB, '*', '*',  '*', '*', '*',
    '>', '<', '|', '!', 'P', 'S', 0xDC, '|',  '^',  'v', '>',  '<', 0xC0, '-', '^', 'v'};

void AppendNumber(std::string& out, int n) {
  if (n >= 10) AppendNumber(out, n / 10);
  out += static_cast<char>('0' + n % 10);
}

// A cursor move by n: CSI n final, the 1 left out.
std::string Csi(int n, char final) {
  std::string s = "\x1b[";
  if (n != 1) AppendNumber(s, n);
  s += final;
  return s;
}

}  // namespace

FrameWriter::FrameWriter(TerminalTraits traits) : traits_(traits) {
  for (int b = 0; b < 256; ++b) {
    std::string& g = glyphs_[b];
    if (traits_.utf8) {
      AppendUtf8(g, Cp437ToUnicode(static_cast<uint8_t>(b)));
    } else if (traits_.eightBit != EightBitSet::Cp437) {
      g = std::string(1, Cp437ToEightBit(static_cast<uint8_t>(b), traits_.eightBit));
    } else if (b < 0x20) {
      g = std::string(1, static_cast<char>(kCp437ControlStandIn[b]));
    } else if (b == 0x7F) {
      g = "^";
    } else {
      g = std::string(1, static_cast<char>(b));
    }
  }
}

void FrameWriter::Invalidate() {
  valid_ = false;
  pen_.known = false;
  rowKnown_ = false;
  columnKnown_ = false;
  decscusr_ = 0;
  cursorVisible_ = -1;
}

// Sets the colours for attr: only the parts that change, or a reset and all
// of them when that is shorter or the terminal's colours are not known.
void FrameWriter::AppendAttribute(std::string& out, Pen& pen, uint8_t attr) const {
  if (pen.known && pen.attr == attr) return;
  const int fg = attr & 15, bg = (attr >> 4) & 7;
  const bool blink = (attr & 0x80) != 0;
  auto fgCode = [&](int colour) {
    if (traits_.colours16 && colour >= 8) return 90 + kAnsiOfPc[colour - 8];
    return 30 + kAnsiOfPc[colour & 7];
  };
  // An empty first parameter is the reset (0), one byte shorter.
  std::string full = ";";
  AppendNumber(full, fgCode(fg));
  full += ';';
  AppendNumber(full, 40 + kAnsiOfPc[bg]);
  if (blink) full += ";5";
  if (!traits_.colours16 && fg >= 8) full += ";1";

  std::string change;
  if (pen.known) {
    const int oldFg = pen.attr & 15, oldBg = (pen.attr >> 4) & 7;
    const bool oldBlink = (pen.attr & 0x80) != 0;
    auto add = [&](int code) {
      if (!change.empty()) change += ';';
      AppendNumber(change, code);
    };
    if (!traits_.colours16 && (oldFg >= 8) != (fg >= 8)) add(fg >= 8 ? 1 : 22);
    if (fgCode(oldFg) != fgCode(fg)) add(fgCode(fg));
    if (oldBg != bg) add(40 + kAnsiOfPc[bg]);
    if (oldBlink != blink) add(blink ? 5 : 25);
  }
  out += "\x1b[";
  out += (pen.known && change.size() <= full.size()) ? change : full;
  out += 'm';
  pen.known = true;
  pen.attr = attr;
}

void FrameWriter::AppendCell(std::string& out, Pen& pen, const Cell& cell) const {
  AppendAttribute(out, pen, cell.attr);
  out += glyphs_[cell.ch];
}

FrameWriter::Step FrameWriter::Along(int row, int from, int column) const {
  Step step{"", pen_};
  if (from == column) return step;
  if (column > from) {
    step.bytes = Csi(column - from, 'C');
    // Rewriting the few cells in between can be cheaper.
    if (valid_) {
      std::string rewrite;
      Pen pen = pen_;
      for (int c = from; c < column && rewrite.size() < step.bytes.size(); ++c)
        AppendCell(rewrite, pen, shown_.At(c, row));
      if (rewrite.size() < step.bytes.size()) step = {std::move(rewrite), pen};
    }
  } else {
    const size_t back = static_cast<size_t>(from - column);
    step.bytes = Csi(from - column, 'D');
    if (back < step.bytes.size()) step.bytes.assign(back, '\b');
  }
  return step;
}

void FrameWriter::MoveTo(std::string& out, int column, int row) {
  if (columnKnown_ && cursorColumn_ == column && cursorRow_ == row) return;
  std::string best = "\x1b[";
  if (row != 1 || column != 1) AppendNumber(best, row);
  if (column != 1) {
    best += ';';
    AppendNumber(best, column);
  }
  best += 'H';
  Pen bestPen = pen_;
  if (rowKnown_) {
    auto consider = [&](std::string candidate, const Pen& pen) {
      if (candidate.size() < best.size()) {
        best = std::move(candidate);
        bestPen = pen;
      }
    };
    // Up or down in the same column. Reverse index scrolls only on the top
    // row, and the cursor goes up from row 2 at least.
    const int down = row - cursorRow_;
    std::string vertical;
    if (down > 0) vertical = Csi(down, 'B');
    if (down == -1) vertical = "\x1bM";
    if (down < -1) vertical = Csi(-down, 'A');
    if (columnKnown_) {
      Step step = Along(row, cursorColumn_, column);
      consider(vertical + step.bytes, step.pen);
    }
    // From the start of the line. Line feeds after CR land in column 1
    // whether or not the terminal's new-line mode adds a CR of its own, and
    // never scroll: the terminal has 25 rows at least.
    if (down > 0 && static_cast<size_t>(down) < vertical.size()) vertical.assign(down, '\n');
    Step step = Along(row, 1, column);
    consider("\r" + vertical + step.bytes, step.pen);
  }
  out += best;
  pen_ = bestPen;
  rowKnown_ = columnKnown_ = true;
  cursorColumn_ = column;
  cursorRow_ = row;
}

void FrameWriter::Frame(const Screen& screen, std::string& out) {
  const bool wantVisible = screen.cursorShape != CursorShape::Hidden;
  // Hide the cursor before drawing, show it only once the frame is done.
  if (!wantVisible && cursorVisible_ != 0) {
    out += "\x1b[?25l";
    cursorVisible_ = 0;
  }
  for (int row = 1; row <= kRows; ++row) {
    int column = 1;
    while (column <= kColumns) {
      if (valid_ && shown_.At(column, row) == screen.At(column, row)) {
        ++column;
        continue;
      }
      int end = column + 1;
      while (end <= kColumns && !(valid_ && shown_.At(end, row) == screen.At(end, row))) ++end;
      MoveTo(out, column, row);
      for (int c = column; c < end; ++c) {
        const Cell& cell = screen.At(c, row);
        AppendCell(out, pen_, cell);
        shown_.At(c, row) = cell;
      }
      cursorColumn_ = end;
      // After the last column the cursor is in column 80 or 81, as wide as
      // the terminal is; its row stays.
      if (end > kColumns) columnKnown_ = false;
      column = end;
    }
  }
  valid_ = true;
  if (wantVisible) {
    // Moved back, never saved and restored (DECSC/DECRC, CSI s/u): many
    // terminals keep one saved-cursor slot, which leaving the alternate
    // screen restores as well, and the shell's cursor would then stand
    // wherever this frame saved it.
    MoveTo(out, screen.cursorColumn, screen.cursorRow);
    const int shape = screen.cursorShape == CursorShape::Block ? 2 : 4;
    if (decscusr_ != shape) {
      out += shape == 2 ? "\x1b[2 q" : "\x1b[4 q";
      decscusr_ = shape;
    }
    if (cursorVisible_ != 1) {
      out += "\x1b[?25h";
      cursorVisible_ = 1;
    }
  }
  if (!bellsKnown_) {
    bellsKnown_ = true;
    bellsRung_ = screen.bells;
  }
  for (; bellsRung_ != screen.bells; ++bellsRung_) out += '\a';
}

}  // namespace platform
