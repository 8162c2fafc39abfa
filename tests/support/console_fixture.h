#pragma once
// A test fixture that starts every test from the program's start state: a
// blank console, a fake clock, a scripted keyboard, no memory limit.
#include <gtest/gtest.h>

#include "common/files.h"
#include "console/console.h"
#include "platform/clock.h"
#include "platform/keyboard.h"
#include "platform/memory.h"

namespace testing_support {

class ConsoleTest : public ::testing::Test {
 protected:
  void SetUp() override {
    console::ResetConsole();
    common::ResetFilesModule();
    platform::SetClock(&clock);
    platform::SetKeySource(&keys);
    platform::SetFreeMemoryLimit(-1);
  }
  void TearDown() override {
    platform::SetClock(nullptr);
    platform::SetKeySource(nullptr);
    platform::SetFreeMemoryLimit(-1);
  }
  console::Screen& screen() { return console::TheScreen(); }

  platform::FakeClock clock;
  platform::ScriptedKeys keys;
};

}  // namespace testing_support
