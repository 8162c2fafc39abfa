#pragma once
// A fixture for the configurator's own screens: the console start state of
// ConsoleTest, plus a fresh data directory that the shell uses.
#include <string>

#include "game/data_directory.h"
#include "support/console_fixture.h"
#include "support/temp_dir.h"

namespace testing_support {

class ShellTest : public ConsoleTest {
 protected:
  void SetUp() override {
    ConsoleTest::SetUp();
    game::SetDataDirectory(dir.path());
  }
  std::string File(const std::string& name) const { return dir / name; }

  TempDir dir;
};

}  // namespace testing_support
