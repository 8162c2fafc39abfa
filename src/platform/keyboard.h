#pragma once
// Where key presses come from. The terminal is one source; tests use a
// script. A key is either an ordinary character (ch != 0) or an extended key
// (ch == 0) with its PC scan code.
#include <cstdint>
#include <deque>
#include <initializer_list>
#include <stdexcept>
#include <string_view>

namespace platform {

// A mouse report of the terminal (xterm's SGR form): which button, where
// (the terminal's column and row, from 1), and whether the button went
// down, moved while held, or came up.
struct MouseEvent {
  enum Button : uint8_t { Left = 0, Middle = 1, Right = 2, None = 3, WheelUp = 64, WheelDown = 65 };
  enum Action : uint8_t { Press, Drag, Release };
  uint8_t button = Left;  // the report's button number, modifier bits removed
  Action action = Press;
  uint16_t column = 1;
  uint16_t row = 1;
  bool operator==(const MouseEvent&) const = default;
};

struct Key {
  uint8_t ch = 0;
  uint8_t scan = 0;
  // Only for the extended key scan::kMouse.
  MouseEvent mouse{};
  bool operator==(const Key&) const = default;
};

// PC scan codes of the extended keys the configurator uses.
namespace scan {
constexpr uint8_t kHome = 71, kUp = 72, kPageUp = 73, kLeft = 75, kRight = 77, kEnd = 79,
                  kDown = 80, kPageDown = 81, kInsert = 82, kDelete = 83;
constexpr uint8_t kF1 = 59, kF10 = 68;
constexpr uint8_t kAlt1 = 120, kAlt0 = 129;
constexpr uint8_t kAltY = 21, kAltZ = 44;
// No PC key has this code: a mouse report, given only to the screens that
// ask for the mouse (console::ReadKeyOrMouse).
constexpr uint8_t kMouse = 0xFE;
// Nor these: the start and end of a paste, with the characters of its first
// line between them (console::ReadKeyOrPaste).
constexpr uint8_t kPasteStart = 0xFC, kPasteEnd = 0xFD;
}  // namespace scan

constexpr Key Extended(uint8_t scanCode) {
  return Key{0, scanCode};
}
constexpr Key Char(uint8_t ch) {
  return Key{ch, 0};
}
constexpr Key Mouse(MouseEvent event) {
  return Key{0, scan::kMouse, event};
}

class KeySource {
 public:
  virtual ~KeySource() = default;
  // Waits for the next key. Never returns without one: a source that can
  // have no more keys ends the program (terminal) or fails the test (script).
  virtual Key WaitKey() = 0;
  // True when a key is waiting, without blocking.
  virtual bool KeyWaiting() = 0;
};

KeySource& Keys();
// Installs source (nullptr: no keyboard; reading a key then fails loudly).
void SetKeySource(KeySource* source);

// Thrown by a ScriptedKeys source when a test's script has run out: the code
// under test asked for a key that the test never meant to give.
struct ScriptExhausted : std::logic_error {
  ScriptExhausted() : std::logic_error("the key script ran out") {}
};

class ScriptedKeys : public KeySource {
 public:
  ScriptedKeys() = default;
  ScriptedKeys(std::initializer_list<Key> keys) : keys_(keys) {}
  // Every byte of text as an ordinary key.
  ScriptedKeys& Type(std::string_view text);
  ScriptedKeys& Press(Key key);
  ScriptedKeys& Press(std::initializer_list<Key> keys);
  // A paste of text as the terminal's decoder gives it: its start, each
  // byte, its end.
  ScriptedKeys& Paste(std::string_view text);
  Key WaitKey() override;
  bool KeyWaiting() override { return !keys_.empty(); }
  size_t Remaining() const { return keys_.size(); }

 private:
  std::deque<Key> keys_;
};

}  // namespace platform
