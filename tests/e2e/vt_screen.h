#pragma once
// A terminal emulator in a box (libvterm) that reads what k2cfg writes and
// answers what a person would see: per cell the code page 437 character, the
// PC colours and blink; the cursor's place, visibility and shape; the bells.
// Columns and rows count from 1, as on the operator's screen.
#include <cstdint>
#include <string>
#include <string_view>

struct VTerm;
struct VTermScreen;

namespace e2e {

struct VtCell {
  uint8_t ch = ' ';  // code page 437; '?' for a character it does not hold
  uint8_t fg = 7;    // PC colour 0-15 (bold on a dark colour counts as bright)
  uint8_t bg = 0;    // PC colour 0-7
  bool blink = false;
  // The PC attribute byte these make.
  uint8_t Attribute() const { return static_cast<uint8_t>(fg | (bg << 4) | (blink ? 0x80 : 0)); }
};

enum class VtCursorShape { Block, Underline, Bar };

class VtScreen {
 public:
  // utf8: the terminal reads UTF-8; otherwise each byte is one character.
  explicit VtScreen(int columns = 80, int rows = 25, bool utf8 = true);
  ~VtScreen();
  VtScreen(const VtScreen&) = delete;
  VtScreen& operator=(const VtScreen&) = delete;

  void Feed(std::string_view bytes);
  // What the terminal answers to what was fed (a cursor position report),
  // taken: the bytes it would send back.
  std::string TakeReplies();
  // The terminal window changed size.
  void Resize(int columns, int rows);

  int columns() const { return columns_; }
  int rows() const { return rows_; }
  VtCell CellAt(int column, int row) const;
  // The characters of a row as code page 437 bytes (all columns).
  std::string RowText(int row) const;
  // The attributes of a row, two hex digits each, as platform::Screen gives them.
  std::string RowAttributes(int row) const;
  // The first row holding text (code page 437) anywhere, or 0.
  int FindRow(std::string_view text) const;
  // The whole screen as UTF-8 lines, for failure messages.
  std::string Dump() const;

  int CursorColumn() const;
  int CursorRow() const;
  bool CursorVisible() const { return cursorVisible_; }
  VtCursorShape CursorShape() const { return cursorShape_; }
  bool CursorBlinks() const { return cursorBlink_; }
  int Bells() const { return bells_; }
  bool AltScreen() const { return altScreen_; }

 private:
  friend struct VtCallbacks;

  int columns_;
  int rows_;
  VTerm* vt_ = nullptr;
  VTermScreen* screen_ = nullptr;
  bool cursorVisible_ = true;
  VtCursorShape cursorShape_ = VtCursorShape::Block;
  bool cursorBlink_ = true;
  bool altScreen_ = false;
  int bells_ = 0;
};

}  // namespace e2e
