#pragma once
// A key source for tests that look at the screen while the program waits:
// it hands out the scripted keys and keeps the screen as it stood each time
// a key was asked for.
#include <functional>
#include <string>
#include <vector>

#include "console/console.h"
#include "platform/keyboard.h"

namespace testing_support {

class WatchedKeys : public platform::KeySource {
 public:
  explicit WatchedKeys(platform::ScriptedKeys& keys) : keys_(keys) {}
  platform::Key WaitKey() override {
    seen.push_back(console::TheScreen());
    return keys_.WaitKey();
  }
  bool KeyWaiting() override { return keys_.KeyWaiting(); }

  std::vector<console::Screen> seen;

 private:
  platform::ScriptedKeys& keys_;
};

// Runs action with a key pressed for each window it may open, and gives the
// rows 9 to 13 (a window's place) of the screen at every key wait, joined.
inline std::string WindowTextWhile(platform::ScriptedKeys& keys,
                                   const std::function<void()>& action) {
  WatchedKeys watched(keys);
  platform::SetKeySource(&watched);
  keys.Press(platform::Char(' ')).Press(platform::Char(' '));
  action();
  platform::SetKeySource(&keys);
  std::string text;
  for (const console::Screen& screen : watched.seen)
    for (int row = 9; row <= 13; ++row) text += screen.RowText(row) + "\n";
  return text;
}

}  // namespace testing_support
