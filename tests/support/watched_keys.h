#pragma once
// A key source for tests that look at the screen while the program waits:
// it hands out the scripted keys and keeps the screen as it stood each time
// a key was asked for.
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

}  // namespace testing_support
