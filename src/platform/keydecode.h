#pragma once
// Turns the bytes a terminal sends for key presses into the PC's keys: an
// ordinary character, or an extended key (character 0 and a scan code).
//
// Understood: printable ASCII, Enter, Tab and the Ctrl+letters as their byte;
// Backspace (DEL or ^H) as 8; a lone Esc as 27; the cursor block and F1-F10
// in their xterm, vt220, rxvt and Linux console forms (CSI and SS3, with any
// modifier ignored: xterm's parameter, rxvt's "$" / "^" / "@" endings and
// its Shift+arrow CSI a-d and Ctrl+arrow SS3 a-d, and the ESC prefix that
// PuTTY and rxvt put before a key held with Alt); the keypad in application
// mode (SS3 M for Enter, SS3 j to y for * + , - . / and 0-9) as its ordinary
// characters; Alt+digit and Alt+letter sent as ESC and the key; UTF-8
// characters that code page 437 holds, as their code page 437 byte; SGR
// mouse reports (CSI < b ; x ; y M or m) as the extended key scan::kMouse
// with the event; a bracketed paste (CSI 200 ~ ... CSI 201 ~) as the
// extended key scan::kPasteStart, the characters of its first line (controls
// dropped, at most kMaxPasteChars), and scan::kPasteEnd. Everything else
// (X10 mouse reports, unknown sequences, broken UTF-8, Alt+punctuation) is
// dropped whole. An xterm that sends Alt as the eighth bit ("meta") gives
// characters (Alt+1 is "±"), so the terminal is asked for the ESC form.
//
// The decoder never reads the clock. A lone Esc (and ESC O, which is Alt+O
// as well as the start of an SS3 key) cannot be told from the start of a
// sequence until a short time has passed with no further byte; the caller
// waits TimeoutMs() and then calls Timeout(). A paste whose end never comes
// ends after kPasteTimeoutMs without a byte.
#include <cstdint>
#include <deque>
#include <string>

#include "platform/cp437.h"
#include "platform/keyboard.h"

namespace platform {

class KeyDecoder {
 public:
  // How long an Esc may wait for the rest of its sequence.
  static constexpr int kEscTimeoutMs = 25;
  // How long the rest of a started sequence may take before it is dropped.
  static constexpr int kSequenceTimeoutMs = 500;
  // How long a paste may pause before it is taken as ended.
  static constexpr int kPasteTimeoutMs = 2000;
  // The characters of a paste's first line that are given; a field holds
  // no more.
  static constexpr int kMaxPasteChars = 255;

  // utf8: the terminal sends UTF-8; otherwise bytes 128-255 are characters
  // of eightBit (code page 437 as they are, or Latin-1 ...).
  explicit KeyDecoder(bool utf8 = true, EightBitSet eightBit = EightBitSet::Cp437)
      : utf8_(utf8), eightBit_(eightBit) {}

  void Feed(uint8_t byte);
  void Feed(std::string_view bytes) {
    for (char c : bytes) Feed(static_cast<uint8_t>(c));
  }
  // No byte arrived within TimeoutMs(): a lone Esc becomes the Esc key (two
  // of them two Escs, and ESC O the Alt+O key); an unfinished sequence is
  // dropped.
  void Timeout();
  // -1 when nothing is pending, else how long to wait for more bytes.
  int TimeoutMs() const;
  bool Pending() const { return state_ != State::Ground || inPaste_; }

  bool HasKey() const { return !keys_.empty(); }
  Key NextKey();

 private:
  enum class State {
    Ground,
    Escape,
    // ESC ESC: Esc twice, or Alt with a key that starts with ESC.
    EscapeEscape,
    Csi,
    Ss3,
    LinuxFunction,
    // The three bytes of an X10 mouse report (ESC [ M b x y).
    MouseX10,
    Utf8
  };
  void Ground(uint8_t byte);
  void AfterEscape(uint8_t byte);
  void FinishCsi(uint8_t final);
  // Within a paste only printable characters of its first line are given.
  void Emit(Key key);

  bool utf8_;
  EightBitSet eightBit_;
  bool inPaste_ = false;
  bool pasteLineEnded_ = false;
  int pasteChars_ = 0;
  State state_ = State::Ground;
  std::string params_;  // parameter bytes of a CSI sequence, capped
  char32_t codePoint_ = 0;
  int utf8Left_ = 0;  // bytes still to come of a UTF-8 character or X10 report
  char32_t utf8Min_ = 0;
  std::deque<Key> keys_;
};

// The PC scan code of a letter key (either case), or 0 for anything else.
uint8_t LetterScanCode(uint8_t letter);

}  // namespace platform
