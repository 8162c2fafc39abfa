/*
 * Keys are read through one process-wide pointer; when it is null, a fallback throws on WaitKey
 * and reports no key waiting. ScriptedKeys queues keys through chained builder calls, and WaitKey
 * pops them in order.
 */
#include "platform/keyboard.h"

namespace platform {
namespace {

class NoKeyboard : public KeySource {
 public:
  Key WaitKey() override { throw std::logic_error("no keyboard is attached"); }
  bool KeyWaiting() override { return false; }
};

struct KeyboardState {
  NoKeyboard none;
  KeySource* current = nullptr;
};
KeyboardState state;

}  // namespace

KeySource& Keys() {
  return state.current ? *state.current : state.none;
}
// Only the pointer is stored, so source must outlive its installation.
void SetKeySource(KeySource* source) {
  state.current = source;
}

ScriptedKeys& ScriptedKeys::Type(std::string_view text) {
  for (char c : text) keys_.push_back(Char(static_cast<uint8_t>(c)));
  return *this;
}
ScriptedKeys& ScriptedKeys::Press(Key key) {
  keys_.push_back(key);
  return *this;
}
ScriptedKeys& ScriptedKeys::Press(std::initializer_list<Key> keys) {
  keys_.insert(keys_.end(), keys);
  return *this;
}
ScriptedKeys& ScriptedKeys::Paste(std::string_view text) {
  // Paste("ab") queues kPasteStart, 'a', 'b', kPasteEnd.
  keys_.push_back(Extended(scan::kPasteStart));
  Type(text);
  keys_.push_back(Extended(scan::kPasteEnd));
  return *this;
}
Key ScriptedKeys::WaitKey() {
  if (keys_.empty()) throw ScriptExhausted();
  Key k = keys_.front();
  keys_.pop_front();
  return k;
}

}  // namespace platform
