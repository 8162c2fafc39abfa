// Carrying out a collected ANSI escape sequence on the local screen.
//
// The sequence is the text gathered since the ESC: "[", parameters, and a
// final letter. Positions below count from 1, position 1 holding the "[".
// Numbers are one or two decimal digits; a third digit starts a new number.
// Cursor moves that would leave the 80 x 25 screen are not made; "m" and "J"
// share one parameter reader and set PC colours through two fixed tables.
#include <array>
#include <cstdint>

#include "console/console.h"
#include "console/print.h"

namespace console {
namespace {

// ANSI colour number (0 black, 1 red, 2 green, 3 yellow, 4 blue, 5 magenta,
// 6 cyan, 7 white) to the PC palette.
constexpr std::array<uint8_t, 8> AnsiNormalColours = {0, 4, 2, 6, 1, 5, 3, 7};
constexpr std::array<uint8_t, 8> AnsiBrightColours = {8, 12, 10, 14, 9, 13, 11, 15};
constexpr uint8_t kBlinkBit = 128;

// The sequence with 1-based positions; outside it every position reads as 0.
class Sequence {
 public:
  explicit Sequence(std::string_view text) : text_(text) {}
  int Length() const { return static_cast<int>(text_.size()); }
  uint8_t At(int position) const {
    if (position < 1 || position > Length()) return 0;
    return static_cast<uint8_t>(text_[position - 1]);
  }
  bool IsDigit(int position) const { return At(position) >= '0' && At(position) <= '9'; }
  // The number at position: one digit, or two when the next is a digit too.
  // digits tells how many were read.
  int NumberAt(int position, int& digits) const {
    int value = At(position) - '0';
    digits = 1;
    if (IsDigit(position + 1)) {
      value = value * 10 + (At(position + 1) - '0');
      digits = 2;
    }
    return value;
  }
  // The count of a cursor move: the number at position 2, or 1 without one.
  int Count() const {
    int digits = 0;
    return IsDigit(2) ? NumberAt(2, digits) : 1;
  }

 private:
  std::string_view text_;
};

// The index into the tables, kept in range whatever a caller left there.
int ForegroundIndex(const AnsiState& state) {
  return state.foregroundIndex & 7;
}

void ClearLine(const Sequence&) {
  ClearToEndOfLine();
}

void SavePosition(const Sequence&) {
  AnsiState& state = TheAnsiState();
  state.savedColumn = static_cast<int16_t>(CursorColumn());
  state.savedRow = static_cast<int16_t>(CursorRow());
}

void RestorePosition(const Sequence&) {
  const AnsiState& state = TheAnsiState();
  MoveCursor(state.savedColumn, state.savedRow);
}

// MoveCursor leaves the cursor where it is when the target is off the
// screen, which is exactly the rule for these moves.
void CursorUp(const Sequence& s) {
  MoveCursor(CursorColumn(), CursorRow() - s.Count());
}
void CursorDown(const Sequence& s) {
  MoveCursor(CursorColumn(), CursorRow() + s.Count());
}
void CursorRight(const Sequence& s) {
  MoveCursor(CursorColumn() + s.Count(), CursorRow());
}
void CursorLeft(const Sequence& s) {
  MoveCursor(CursorColumn() - s.Count(), CursorRow());
}

void CursorPosition(const Sequence& s) {
  int row = 1;
  int columnAt = 3;
  if (s.IsDigit(2)) {
    int digits = 0;
    row = s.NumberAt(2, digits);
    columnAt = 3 + digits;
  }
  int column = 1;
  if (columnAt < s.Length() && s.IsDigit(columnAt)) {
    int digits = 0;
    column = s.NumberAt(columnAt, digits);
  }
  MoveCursor(column, row);
}

void SetParameter(int n) {
  AnsiState& state = TheAnsiState();
  if (n == 0) {
    state.resetSeen = true;
    state.bold = false;
    state.blink = false;
    state.attributeSet = true;
  } else if (n == 1) {
    state.bold = true;
  } else if (n == 2) {
    ClearScreen();
    state.attributeSet = true;
  } else if (n == 5) {
    state.blink = true;
    state.attributeSet = true;
  } else if (n >= 30 && n <= 37) {
    state.attributeSet = true;
    state.foregroundSet = true;
    state.foregroundIndex = static_cast<int16_t>(n - 30);
    const auto& table = state.bold ? AnsiBrightColours : AnsiNormalColours;
    SetForeground(table[ForegroundIndex(state)] + (state.blink ? kBlinkBit : 0));
  } else if (n >= 40 && n <= 47) {
    state.attributeSet = true;
    state.backgroundSet = true;
    SetBackground(AnsiNormalColours[n - 40]);
  }
}

// "m" and "J": every number is a parameter; ";" and other non-digits are
// skipped. Afterwards the colours are settled from what the sequence held.
void SetAttributes(const Sequence& s) {
  AnsiState& state = TheAnsiState();
  for (int p = 2; p < s.Length(); ++p) {
    if (!s.IsDigit(p)) continue;
    int digits = 0;
    const int n = s.NumberAt(p, digits);
    p += digits - 1;
    SetParameter(n);
  }

  if (state.resetSeen) {
    if (!state.foregroundSet && !state.backgroundSet) {
      SetForeground(7);
      SetBackground(0);
      state.foregroundIndex = 7;
    } else if (state.backgroundSet && !state.foregroundSet) {
      SetForeground(7);
      state.foregroundIndex = 7;
    }
    const int index = ForegroundIndex(state);
    if (!state.foregroundSet) {
      if (state.bold) SetForeground(AnsiBrightColours[index]);
      if (state.blink) SetForeground(AnsiNormalColours[index] + kBlinkBit);
      if (state.bold && state.blink) SetForeground(AnsiBrightColours[index] + kBlinkBit);
    } else if (!state.backgroundSet) {
      SetBackground(0);
    }
  }
  if (!state.attributeSet) SetForeground(AnsiBrightColours[ForegroundIndex(state)]);
  if (state.bold && !state.foregroundSet) SetForeground(AnsiBrightColours[ForegroundIndex(state)]);
  state.resetSeen = false;
  state.attributeSet = false;
  state.foregroundSet = false;
  state.backgroundSet = false;
}

using Handler = void (*)(const Sequence&);
struct FinalLetter {
  char letter;
  Handler handler;
};

constexpr std::array<FinalLetter, 12> kFinalLetters = {{
    {'A', CursorUp},
    {'B', CursorDown},
    {'C', CursorRight},
    {'D', CursorLeft},
    {'H', CursorPosition},
    {'f', CursorPosition},
    {'J', SetAttributes},
    {'m', SetAttributes},
    {'K', ClearLine},
    {'k', ClearLine},
    {'s', SavePosition},
    {'u', RestorePosition},
}};

}  // namespace

void CarryOutSequence(std::string_view sequence) {
  if (sequence.empty()) return;
  const Sequence s(sequence);
  const char last = sequence.back();
  for (const FinalLetter& entry : kFinalLetters) {
    if (entry.letter == last) {
      entry.handler(s);
      return;
    }
  }
}

}  // namespace console
