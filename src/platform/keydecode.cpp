#include "platform/keydecode.h"

#include <algorithm>
#include <cstdlib>

#include "platform/cp437.h"

namespace platform {
namespace {

constexpr size_t kMaxParams = 32;

// The first number of a CSI parameter string ("15;2" gives 15), 0 if none.
int FirstParam(const std::string& params) {
  int value = 0;
  for (char c : params) {
    if (c < '0' || c > '9') break;
    value = value * 10 + (c - '0');
    if (value > 1000) return 0;
  }
  return value;
}

// The cursor keys and F1-F4 by the final letter of their CSI or SS3 form.
uint8_t ScanOfFinal(uint8_t final) {
  switch (final) {
    case 'A':
      return scan::kUp;
    case 'B':
      return scan::kDown;
    case 'C':
      return scan::kRight;
    case 'D':
      return scan::kLeft;
    case 'H':
      return scan::kHome;
    case 'F':
      return scan::kEnd;
    case 'P':
      return scan::kF1;
    case 'Q':
      return scan::kF1 + 1;
    case 'R':
      return scan::kF1 + 2;
    case 'S':
      return scan::kF1 + 3;
    default:
      return 0;
  }
}

// The keys of the vt220 form CSI n ~.
uint8_t ScanOfTilde(int n) {
  switch (n) {
    case 1:
    case 7:
      return scan::kHome;
    case 2:
      return scan::kInsert;
    case 3:
      return scan::kDelete;
    case 4:
    case 8:
      return scan::kEnd;
    case 5:
      return scan::kPageUp;
    case 6:
      return scan::kPageDown;
    case 11:
    case 12:
    case 13:
    case 14:
    case 15:
      return static_cast<uint8_t>(scan::kF1 + n - 11);
    case 17:
    case 18:
    case 19:
    case 20:
    case 21:
      return static_cast<uint8_t>(scan::kF1 + 5 + n - 17);
    default:
      return 0;
  }
}

}  // namespace

uint8_t LetterScanCode(uint8_t letter) {
  static constexpr uint8_t kScan[26] = {30, 48, 46, 32, 18, 33, 34, 35, 23, 36, 37, 38, 50,
                                        49, 24, 25, 16, 19, 31, 20, 22, 47, 17, 45, 21, 44};
  if (letter >= 'a' && letter <= 'z') return kScan[letter - 'a'];
  if (letter >= 'A' && letter <= 'Z') return kScan[letter - 'A'];
  return 0;
}

void KeyDecoder::Emit(Key key) {
  if (inPaste_) {
    if (key.ch < 0x20 || key.ch == 0x7F) {
      // Controls and keys are dropped; a line end ends what is given.
      if (key.ch == 13 || key.ch == 10) pasteLineEnded_ = true;
      return;
    }
    if (pasteLineEnded_ || pasteChars_ >= kMaxPasteChars) return;
    ++pasteChars_;
  }
  keys_.push_back(key);
}

Key KeyDecoder::NextKey() {
  Key k = keys_.front();
  keys_.pop_front();
  return k;
}

int KeyDecoder::TimeoutMs() const {
  // Within a paste every pause may be as long as a paste's: an ESC in the
  // pasted text waits for the rest as long as the paste's end does.
  if (inPaste_) return kPasteTimeoutMs;
  switch (state_) {
    case State::Ground:
      return -1;
    case State::Escape:
    case State::EscapeEscape:
      return kEscTimeoutMs;
    case State::Ss3:
      // ESC O alone is Alt+O: the rest of an SS3 key comes in the same burst.
      return params_.empty() ? kEscTimeoutMs : kSequenceTimeoutMs;
    default:
      return kSequenceTimeoutMs;
  }
}

void KeyDecoder::Timeout() {
  if (state_ == State::EscapeEscape) Emit(Char(27));
  if (state_ == State::Escape || state_ == State::EscapeEscape) Emit(Char(27));
  if (state_ == State::Ss3 && params_.empty()) Emit(Extended(LetterScanCode('O')));
  state_ = State::Ground;
  params_.clear();
  if (inPaste_) {
    // The end of the paste was lost: what came is the paste.
    inPaste_ = false;
    keys_.push_back(Extended(scan::kPasteEnd));
  }
}

void KeyDecoder::Ground(uint8_t byte) {
  if (byte == 0x1B) {
    state_ = State::Escape;
  } else if (byte == 0x7F || byte == 0x08) {
    Emit(Char(8));
  } else if (byte == 0) {
    // Ctrl+Space: no PC key of ours
  } else if (byte < 0x80) {
    Emit(Char(byte));
  } else if (!utf8_) {
    if (eightBit_ == EightBitSet::Cp437) {
      Emit(Char(byte));
    } else if (int ch = UnicodeToCp437(EightBitToUnicode(byte, eightBit_)); ch > 0) {
      Emit(Char(static_cast<uint8_t>(ch)));
    }
  } else if (byte >= 0xC2 && byte <= 0xDF) {
    state_ = State::Utf8, codePoint_ = byte & 0x1F, utf8Left_ = 1, utf8Min_ = 0x80;
  } else if (byte >= 0xE0 && byte <= 0xEF) {
    state_ = State::Utf8, codePoint_ = byte & 0x0F, utf8Left_ = 2, utf8Min_ = 0x800;
  } else if (byte >= 0xF0 && byte <= 0xF4) {
    state_ = State::Utf8, codePoint_ = byte & 0x07, utf8Left_ = 3, utf8Min_ = 0x10000;
  }
  // a stray continuation byte or an invalid lead byte is dropped
}

namespace {

// An SGR mouse report, CSI < b ; column ; row M (button down or moved) or
// m (button up). The modifier bits of b (4 shift, 8 meta, 16 ctrl) are
// dropped, 32 marks a move. A malformed report is no event.
bool DecodeSgrMouse(const std::string& params, uint8_t final, MouseEvent& event) {
  if (params.size() < 2 || params[0] != '<' || (final != 'M' && final != 'm')) return false;
  int values[3] = {0, 0, 0};
  int count = 0;
  bool digit = false;
  for (size_t i = 1; i < params.size(); ++i) {
    const char c = params[i];
    if (c >= '0' && c <= '9') {
      if (count >= 3) return false;
      values[count] = std::min(values[count] * 10 + (c - '0'), 100000);
      digit = true;
    } else if (c == ';' && digit && count < 2) {
      ++count;
      digit = false;
    } else {
      return false;
    }
  }
  if (!digit || count != 2 || values[1] < 1 || values[2] < 1) return false;
  const int b = values[0];
  event.button = static_cast<uint8_t>(b & ~(4 | 8 | 16 | 32) & 0xFF);
  event.action = final == 'm' ? MouseEvent::Release
                 : (b & 32)   ? MouseEvent::Drag
                              : MouseEvent::Press;
  event.column = static_cast<uint16_t>(std::min(values[1], 0xFFFF));
  event.row = static_cast<uint16_t>(std::min(values[2], 0xFFFF));
  return true;
}

}  // namespace

void KeyDecoder::FinishCsi(uint8_t final) {
  // SGR mouse reports (CSI < b ; x ; y M or m) go to the screens that take
  // clicks; X10 reports (CSI M and three bytes), which a terminal sends when a
  // program before us left tracking on, are taken whole by their own state.
  if (MouseEvent event; DecodeSgrMouse(params_, final, event)) {
    Emit(Mouse(event));
    return;
  }
  if (!params_.empty() && params_[0] == '<') return;
  // Bracketed paste: its start and end are keys of their own, outside the
  // filter that a paste's characters pass.
  if (final == '~' && (params_ == "200" || params_ == "201")) {
    const bool start = params_ == "200";
    if (start != inPaste_) {
      inPaste_ = start;
      pasteLineEnded_ = false;
      pasteChars_ = 0;
      keys_.push_back(Extended(start ? scan::kPasteStart : scan::kPasteEnd));
    }
    return;
  }
  // Private-mode and intermediate-byte sequences (focus, reports) are no keys.
  const bool plain = params_.empty() || (params_[0] >= '0' && params_[0] <= ';');
  if (!plain) return;
  // A cursor position report (CSI row ; column R) that came late; F3 with a
  // modifier has the row's place at 1.
  if (final == 'R' && params_.find(';') != std::string::npos && FirstParam(params_) != 1) return;
  uint8_t scanCode = 0;
  if (final == '~' || final == '$' || final == '^' || final == '@') {
    // vt220 CSI n ~; rxvt ends the same keys in $ (Shift), ^ (Ctrl) or @
    // (Ctrl+Shift).
    scanCode = ScanOfTilde(FirstParam(params_));
  } else if (final >= 'a' && final <= 'd') {
    // rxvt Shift+arrow
    if (params_.empty()) scanCode = ScanOfFinal(static_cast<uint8_t>(final - 'a' + 'A'));
  } else {
    scanCode = ScanOfFinal(final);
  }
  if (scanCode != 0) Emit(Extended(scanCode));
}

// The byte after an ESC.
void KeyDecoder::AfterEscape(uint8_t byte) {
  state_ = State::Ground;
  if (byte == '[') {
    state_ = State::Csi;
    params_.clear();
  } else if (byte == 'O') {
    state_ = State::Ss3;
    params_.clear();
  } else if (byte == 0x1B) {
    state_ = State::EscapeEscape;
  } else if (byte >= '1' && byte <= '9') {
    Emit(Extended(static_cast<uint8_t>(scan::kAlt1 + byte - '1')));
  } else if (byte == '0') {
    Emit(Extended(scan::kAlt0));
  } else if (LetterScanCode(byte) != 0) {
    Emit(Extended(LetterScanCode(byte)));
  } else if (byte < 0x20) {
    // Esc followed by a control key: the Esc, then that key
    Emit(Char(27));
    Ground(byte);
  }
}

void KeyDecoder::Feed(uint8_t byte) {
  switch (state_) {
    case State::Ground:
      Ground(byte);
      return;
    case State::Escape:
      AfterEscape(byte);
      return;
    case State::EscapeEscape:
      if (byte == '[' || byte == 'O') {
        // PuTTY and rxvt send Alt+key as ESC and the key's own sequence:
        // the key, the Alt ignored (as in xterm's ESC [ 1 ; 3 B).
        AfterEscape(byte);
      } else {
        // Esc pressed twice, or Esc and then Alt+key
        Emit(Char(27));
        AfterEscape(byte);
      }
      return;
    case State::Csi:
      if (byte == '[' && params_.empty()) {
        state_ = State::LinuxFunction;  // ESC [ [ A .. E
      } else if (byte == 'M' && params_.empty()) {
        state_ = State::MouseX10;
        utf8Left_ = 3;
      } else if (byte == '$' && !params_.empty() &&
                 params_.find_first_not_of("0123456789") == std::string::npos) {
        // rxvt's Shift+key ending, where a terminal's reports would carry
        // an intermediate "$" before their final byte
        state_ = State::Ground;
        FinishCsi(byte);
        params_.clear();
      } else if (byte >= 0x20 && byte <= 0x3F) {
        if (params_.size() < kMaxParams) params_ += static_cast<char>(byte);
      } else if (byte >= 0x40 && byte <= 0x7E) {
        state_ = State::Ground;
        FinishCsi(byte);
        params_.clear();
      } else {
        // A control byte breaks the sequence off and counts by itself.
        state_ = State::Ground;
        params_.clear();
        Ground(byte);
      }
      return;
    case State::Ss3:
      if (byte >= '0' && byte <= '9' && params_.size() < kMaxParams) {
        params_ += static_cast<char>(byte);  // a modifier, as in ESC O 5 A
      } else if (byte >= 0x40 && byte <= 0x7E) {
        state_ = State::Ground;
        params_.clear();
        if (uint8_t s = ScanOfFinal(byte)) {
          Emit(Extended(s));
        } else if (byte >= 'a' && byte <= 'd') {
          // rxvt Ctrl+arrow
          Emit(Extended(ScanOfFinal(static_cast<uint8_t>(byte - 'a' + 'A'))));
        } else if (byte == 'M') {
          Emit(Char(13));  // keypad Enter in application keypad mode
        } else if (byte >= 'j' && byte <= 'y') {
          // The rest of that keypad, * + , - . / and 0-9: the final byte
          // less 0x40 is the character printed on the key.
          Emit(Char(static_cast<uint8_t>(byte - 0x40)));
        }
      } else {
        state_ = State::Ground;
        params_.clear();
        Ground(byte);
      }
      return;
    case State::LinuxFunction:
      state_ = State::Ground;
      if (byte >= 'A' && byte <= 'E')
        Emit(Extended(static_cast<uint8_t>(scan::kF1 + byte - 'A')));
      else if (byte < 0x20 || byte >= 0x80)
        Ground(byte);
      return;
    case State::MouseX10:
      // Button, column and row, one byte each, whatever their value.
      if (--utf8Left_ == 0) state_ = State::Ground;
      return;
    case State::Utf8:
      if ((byte & 0xC0) != 0x80) {
        state_ = State::Ground;
        Ground(byte);
        return;
      }
      codePoint_ = (codePoint_ << 6) | (byte & 0x3F);
      if (--utf8Left_ > 0) return;
      state_ = State::Ground;
      if (codePoint_ < utf8Min_ || codePoint_ > 0x10FFFF) return;  // overlong or out of range
      if (codePoint_ < 0x80) return;
      if (int ch = UnicodeToCp437(codePoint_); ch > 0) Emit(Char(static_cast<uint8_t>(ch)));
      return;
  }
}

}  // namespace platform
