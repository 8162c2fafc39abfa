// Pop-up windows drawn straight into the screen's cells. Each window saves
// the cells under its box and shadow before drawing; closing puts them back,
// newest window first, so nested windows restore exactly.
//
// For a window at column, row of height x width the box is:
//   border      columns column-2 .. column+width+1, rows row-1 .. row+height
//   inside      columns column-1 .. column+width,   rows row   .. row+height-1
//   shadow      column column+width+2 and row row+height+1
// Nothing is drawn outside the saved cells (the box and its shadow) or off
// the 80 x 25 screen, whatever the arguments.
#include "console/windows.h"

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "common/errors.h"
#include "console/console.h"
#include "console/state.h"
#include "platform/clock.h"
#include "platform/memory.h"

namespace console {
namespace {

// The cells under one window, as far as they lie on the screen.
struct SavedArea {
  int left = 1;
  int top = 1;
  int rowCount = 0;
  int columnCount = 0;
  std::vector<Cell> cells;  // row by row from the top, each row left to right
};

struct WindowsState {
  std::vector<SavedArea> stack;  // the newest window last
};
WindowsState state;

// A rectangle of cells, both corners included, cut to the screen.
struct Rect {
  int left = 1, top = 1, right = 0, bottom = 0;
  bool Empty() const { return right < left || bottom < top; }
  bool operator==(const Rect&) const = default;
};

Rect OnScreen(int left, int top, int right, int bottom) {
  return Rect{std::max(left, 1), std::max(top, 1), std::min(right, kColumns),
              std::min(bottom, kRows)};
}

// The cells the window being opened may draw on: those it saved.
Rect drawArea;

Rect InDrawArea(int left, int top, int right, int bottom) {
  return Rect{std::max(left, drawArea.left), std::max(top, drawArea.top),
              std::min(right, drawArea.right), std::min(bottom, drawArea.bottom)};
}

bool IsInDrawArea(int column, int row) {
  return column >= drawArea.left && column <= drawArea.right && row >= drawArea.top &&
         row <= drawArea.bottom;
}

void PutCell(int column, int row, uint8_t ch) {
  if (IsInDrawArea(column, row)) TheScreen().At(column, row) = Cell{ch, TextAttribute()};
}

void ClearRect(const Rect& rect) {
  for (int row = rect.top; row <= rect.bottom; ++row)
    for (int column = rect.left; column <= rect.right; ++column)
      TheScreen().At(column, row) = Cell{' ', TextAttribute()};
}

SavedArea SaveArea(int left, int top, int rowCount, int columnCount) {
  SavedArea area;
  const Rect rect = OnScreen(left, top, left + columnCount - 1, top + rowCount - 1);
  if (rect.Empty()) return area;
  area.left = rect.left;
  area.top = rect.top;
  area.rowCount = rect.bottom - rect.top + 1;
  area.columnCount = rect.right - rect.left + 1;
  area.cells.reserve(static_cast<size_t>(area.rowCount) * area.columnCount);
  for (int row = rect.top; row <= rect.bottom; ++row)
    for (int column = rect.left; column <= rect.right; ++column)
      area.cells.push_back(TheScreen().At(column, row));
  return area;
}

void RestoreArea(const SavedArea& area) {
  size_t i = 0;
  for (int row = 0; row < area.rowCount; ++row)
    for (int column = 0; column < area.columnCount; ++column)
      TheScreen().At(area.left + column, area.top + row) = area.cells[i++];
}

// The box grows from its middle to its full size, one cell a side per step,
// pausing a little at each step when it is narrow enough for the eye to
// follow. Along one axis, step k spans lo..hi, where each end moves out one
// cell per step until it reaches its edge.
struct OpeningAxis {
  int edgeLow, edgeHigh;  // where the ends stop
  int startLow;           // where the low end starts; the high end is one past it

  int Low(int step) const {
    return startLow > edgeLow ? std::max(edgeLow, startLow - step) : startLow;
  }
  int High(int step) const {
    const int startHigh = startLow + 1;
    return startHigh < edgeHigh ? std::min(edgeHigh, startHigh + step) : startHigh;
  }
  bool Full(int step) const { return High(step) - Low(step) >= edgeHigh - edgeLow; }
};

void AnimateOpening(int column, int row, int height, int width) {
  const OpeningAxis across{column, column + width, column + width / 2};
  const OpeningAxis down{row, row + height, row + height / 2};
  // The cells step shows; every step that shows none is the same.
  const auto stepRect = [&](int step) {
    const Rect rect =
        InDrawArea(across.Low(step), down.Low(step), across.High(step), down.High(step));
    return rect.Empty() ? Rect{1, 1, 0, 0} : rect;
  };
  // Steps 0 .. steps-1 are drawn: steps is the first step, from 1 on, at
  // which the box is full both ways. Fullness only grows, so it is found by
  // halving; the ends stop after at most the whole size (under 2^16).
  int below = 0, steps = 1 << 17;
  while (steps - below > 1) {
    const int middle = below + (steps - below) / 2;
    (across.Full(middle) && down.Full(middle) ? steps : below) = middle;
  }
  // Each step holds the one before it, so without pauses the last step
  // drawn covers everything the steps would have cleared.
  if (width >= 20) {
    const Rect rect = stepRect(steps - 1);
    if (!rect.Empty()) ClearRect(rect);
    return;
  }
  // A run of steps that show the same cells (off the screen, or past its
  // edge) is cleared once and paused for in one go; such a run ends where
  // the next step differs, again found by halving.
  for (int step = 0; step < steps;) {
    const Rect rect = stepRect(step);
    if (!rect.Empty()) ClearRect(rect);
    int last = step, after = steps;
    while (after - last > 1) {
      const int middle = last + (after - last) / 2;
      (stepRect(middle) == rect ? last : after) = middle;
    }
    platform::TheClock().SleepMs(20 * (last - step + 1));
    step = last + 1;
  }
}

void DrawBorder(int column, int row, int height, int width) {
  const int leftEdge = column - 2;
  const int rightEdge = column + width + 1;
  const int topEdge = row - 1;
  const int bottomEdge = row + height;
  PutCell(leftEdge, topEdge, 218);
  PutCell(leftEdge, bottomEdge, 192);
  // Only the cells in the draw area are visited, however large the box.
  for (int c = std::max(column - 1, drawArea.left); c <= std::min(column + width, drawArea.right);
       ++c) {
    PutCell(c, topEdge, 196);
    PutCell(c, bottomEdge, 196);
  }
  PutCell(rightEdge, topEdge, 191);
  PutCell(rightEdge, bottomEdge, 217);
  for (int r = std::max(row, drawArea.top); r <= std::min(row + height - 1, drawArea.bottom); ++r) {
    PutCell(leftEdge, r, 179);
    PutCell(rightEdge, r, 179);
  }
  // Where a teletype drawing of the box would have left the cursor.
  MoveCursor(rightEdge + 1, bottomEdge);
}

// Dims the cells right of and below the box: the character stays, the
// colour drops to its dark form on black.
void DrawShadow(int column, int row, int height, int width) {
  auto dim = [](int c, int r) {
    if (IsInDrawArea(c, r)) TheScreen().At(c, r).attr &= 0x07;
  };
  for (int r = std::max(row, drawArea.top); r <= std::min(row + height + 1, drawArea.bottom); ++r)
    dim(column + width + 2, r);
  for (int c = std::max(column - 1, drawArea.left);
       c <= std::min(column + width + 1, drawArea.right); ++c)
    dim(c, row + height + 1);
}

void DrawTitle(int column, int row, int width, std::string_view title) {
  constexpr size_t kMaxTitle = 30;
  if (title.size() > kMaxTitle) title = title.substr(0, kMaxTitle);
  const int length = static_cast<int>(title.size());
  const int start = column - 1 + (width - length) / 2;
  const std::string shown = " " + std::string(title) + " ";
  for (int i = 0; i < static_cast<int>(shown.size()); ++i)
    PutCell(start + i, row - 1, static_cast<uint8_t>(shown[i]));
  MoveCursor(start + static_cast<int>(shown.size()), row - 1);
}

}  // namespace

void ResetWindowsModule() {
  state = WindowsState{};
}

void InitWindows() {
  state.stack.clear();
}

int OpenWindowCount() {
  return static_cast<int>(state.stack.size());
}

void OpenWindow(int column, int row, int height, int width, uint8_t foreground, uint8_t background,
                std::string_view title, bool noShadow) {
  // Callers keep the box on the screen; anything else is at least kept to
  // sizes whose arithmetic cannot overflow.
  constexpr int kLimit = 32767;
  column = std::clamp(column, -kLimit, kLimit);
  row = std::clamp(row, -kLimit, kLimit);
  height = std::clamp(height, -kLimit, kLimit);
  width = std::clamp(width, -kLimit, kLimit);

  const int rowCount = height + 3;
  const int columnCount = width + 5;
  const int64_t needed = 10 + 2 * int64_t{rowCount} * columnCount;
  if (platform::FreeMemory() < needed) {
    WriteRaw("\r\n");
    common::Halt(1, {"Program out of memory"});
  }
  state.stack.push_back(SaveArea(column - 2, row - 1, rowCount, columnCount));
  drawArea = OnScreen(column - 2, row - 1, column + width + 2, row + height + 1);

  SetForeground(foreground);
  SetBackground(background != 0 ? background : 7);
  AnimateOpening(column, row, height, width);

  SetBackground(background);
  ClearRect(InDrawArea(column - 1, row, column + width, row + height));
  SetForeground(foreground);

  DrawBorder(column, row, height, width);
  if (!noShadow) DrawShadow(column, row, height, width);
  if (!title.empty()) {
    SetForeground(foreground);
    DrawTitle(column, row, width, title);
  }
}

void CloseWindow() {
  if (state.stack.empty()) return;
  RestoreArea(state.stack.back());
  state.stack.pop_back();
}

}  // namespace console
