/*
 * Wraps a libvterm terminal and its screen layer: bytes passed to Feed update the emulated screen,
 * and any replies the terminal would send back wait in libvterm's output buffer until TakeReplies
 * drains them. The callbacks copy cursor visibility, blink and shape, the alternate-screen state
 * and a bell count into the VtScreen fields. Every read turns the caller's 1-based column and row
 * into libvterm's 0-based position, maps Unicode to code page 437, and maps ANSI colour indexes to
 * PC colour numbers.
 */
#include "e2e/vt_screen.h"

#include <vterm.h>

#include <cstdio>

#include "platform/cp437.h"

namespace e2e {

// ANSI colour number to PC colour number.
static constexpr uint8_t kPcOfAnsi[8] = {0, 4, 2, 6, 1, 5, 3, 7};

// A friend of VtScreen, so these callbacks can set its private fields through the user pointer
// registered in the constructor.
struct VtCallbacks {
  static int SetTermProp(VTermProp prop, VTermValue* value, void* user) {
    auto* self = static_cast<VtScreen*>(user);
    switch (prop) {
      case VTERM_PROP_CURSORVISIBLE:
        self->cursorVisible_ = value->boolean;
        break;
      case VTERM_PROP_CURSORBLINK:
        self->cursorBlink_ = value->boolean;
        break;
      case VTERM_PROP_ALTSCREEN:
        self->altScreen_ = value->boolean;
        break;
      case VTERM_PROP_CURSORSHAPE:
        self->cursorShape_ =
            value->number == VTERM_PROP_CURSORSHAPE_UNDERLINE  ? VtCursorShape::Underline
            : value->number == VTERM_PROP_CURSORSHAPE_BAR_LEFT ? VtCursorShape::Bar
                                                               : VtCursorShape::Block;
        break;
      default:
        break;
    }
    return 1;
  }
  static int Bell(void* user) {
    ++static_cast<VtScreen*>(user)->bells_;
    return 1;
  }
};

// The slots follow the struct's field order, so only the term-property and bell callbacks are set
// and the rest stay null.
static const VTermScreenCallbacks kCallbacks = {
    nullptr,           nullptr, nullptr, VtCallbacks::SetTermProp,
    VtCallbacks::Bell, nullptr, nullptr, nullptr,
};

VtScreen::VtScreen(int columns, int rows, bool utf8) : columns_(columns), rows_(rows) {
  vt_ = vterm_new(rows, columns);
  vterm_set_utf8(vt_, utf8 ? 1 : 0);
  screen_ = vterm_obtain_screen(vt_);
  vterm_screen_set_callbacks(screen_, &kCallbacks, this);
  // Without this, a switch to the alternate screen would not be tracked and AltScreen would stay
  // false.
  vterm_screen_enable_altscreen(screen_, 1);
  vterm_screen_reset(screen_, 1);
}

VtScreen::~VtScreen() {
  vterm_free(vt_);
}

void VtScreen::Feed(std::string_view bytes) {
  if (!bytes.empty()) vterm_input_write(vt_, bytes.data(), bytes.size());
}

std::string VtScreen::TakeReplies() {
  std::string replies;
  char buffer[256];
  // Reads in 256-byte pieces until the output buffer is empty, so one call returns every queued
  // reply.
  for (size_t n; (n = vterm_output_read(vt_, buffer, sizeof buffer)) > 0;)
    replies.append(buffer, n);
  return replies;
}

void VtScreen::Resize(int columns, int rows) {
  columns_ = columns;
  rows_ = rows;
  vterm_set_size(vt_, rows, columns);
}

VtCell VtScreen::CellAt(int column, int row) const {
  VTermScreenCell cell{};
  // Column 1, row 1 becomes position {0, 0}.
  VTermPos pos{row - 1, column - 1};
  vterm_screen_get_cell(screen_, pos, &cell);
  VtCell out;
  // A cell that was never written reads as a space, and a character code page 437 lacks reads as
  // '?'.
  if (cell.chars[0] == 0) {
    out.ch = ' ';
  } else {
    int ch = platform::UnicodeToCp437(cell.chars[0]);
    out.ch = ch < 0 ? '?' : static_cast<uint8_t>(ch);
  }
  if (VTERM_COLOR_IS_DEFAULT_FG(&cell.fg) || !VTERM_COLOR_IS_INDEXED(&cell.fg)) {
    out.fg = 7;
  } else {
    int idx = cell.fg.indexed.idx;
    // Index 9 becomes kPcOfAnsi[1] | 8, which is 12. Indexes 16 and up and RGB colours fall back
    // to 7.
    out.fg = idx < 16 ? static_cast<uint8_t>(kPcOfAnsi[idx & 7] | (idx & 8)) : 7;
  }
  // An 8-colour terminal shows the bright colours as bold.
  if (cell.attrs.bold) out.fg |= 8;
  if (VTERM_COLOR_IS_DEFAULT_BG(&cell.bg) || !VTERM_COLOR_IS_INDEXED(&cell.bg)) {
    out.bg = 0;
  } else {
    int idx = cell.bg.indexed.idx;
    // Only indexes below 8 map directly. Index 12 keeps its low bits, giving kPcOfAnsi[4], which
    // is 1.
    out.bg = idx < 16 ? kPcOfAnsi[idx & 7] : 0;
  }
  out.blink = cell.attrs.blink;
  return out;
}

std::string VtScreen::RowText(int row) const {
  std::string text;
  for (int column = 1; column <= columns_; ++column)
    text += static_cast<char>(CellAt(column, row).ch);
  return text;
}

std::string VtScreen::RowAttributes(int row) const {
  static const char kHex[] = "0123456789abcdef";
  std::string text;
  for (int column = 1; column <= columns_; ++column) {
    uint8_t a = CellAt(column, row).Attribute();
    text += kHex[a >> 4];
    text += kHex[a & 15];
  }
  return text;
}

int VtScreen::FindRow(std::string_view text) const {
  for (int row = 1; row <= rows_; ++row)
    if (RowText(row).find(text) != std::string::npos) return row;
  return 0;
}

std::string VtScreen::Dump() const {
  std::string out;
  for (int row = 1; row <= rows_; ++row) {
    std::string line;
    for (int column = 1; column <= columns_; ++column)
      platform::AppendUtf8(line, platform::Cp437ToUnicode(CellAt(column, row).ch));
    while (!line.empty() && line.back() == ' ') line.pop_back();
    char label[16];
    snprintf(label, sizeof label, "%2d|", row);
    out += label + line + "\n";
  }
  return out;
}

int VtScreen::CursorColumn() const {
  VTermPos pos;
  vterm_state_get_cursorpos(vterm_obtain_state(vt_), &pos);
  return pos.col + 1;
}

int VtScreen::CursorRow() const {
  VTermPos pos;
  vterm_state_get_cursorpos(vterm_obtain_state(vt_), &pos);
  return pos.row + 1;
}

}  // namespace e2e
