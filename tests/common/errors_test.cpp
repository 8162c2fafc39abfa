/*
 * Tests the error reports: ErrorText's name for each code, CheckFileResult's time window for a
 * file step that keeps failing, and RuntimeError and Halt. A failure that outlasts the window is
 * written on the screen, appended to ERROR.LOG in the data directory and ends the program by
 * throwing ProgramStop. Each test runs with the fake clock of the console fixture. The fixture
 * moves the current directory to a second scratch directory, so TearDown can check that no log
 * ever lands there.
 */
#include "common/errors.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "common/file_helpers.h"
#include "console/console.h"
#include "platform/stop.h"
#include "support/console_fixture.h"

namespace {

using testing_support::ReadWholeFile;

// ERROR.LOG lands in the data directory (a scratch directory of the test's
// own), never in the current directory (another).
class Errors : public testing_support::ConsoleTest {
 protected:
  void SetUp() override {
    ConsoleTest::SetUp();
    // getcwd with a null buffer allocates the string, hence the free after the copy.
    char* cwd = getcwd(nullptr, 0);
    oldDirectory = cwd;
    free(cwd);
    ASSERT_EQ(chdir(elsewhere.path().c_str()), 0);
    common::SetErrorLogDirectory(dir.path());
  }
  void TearDown() override {
    common::SetErrorLogDirectory("");
    EXPECT_FALSE(testing_support::Exists(elsewhere / "ERROR.LOG"));
    EXPECT_EQ(chdir(oldDirectory.c_str()), 0);
    ConsoleTest::TearDown();
  }
  std::string Row(int row) {
    std::string text = screen().RowText(row);
    text.erase(text.find_last_not_of(' ') + 1);
    return text;
  }
  // Attempts of a map read that keep failing with code, each taking 10 ms.
  platform::ProgramStop FailUntilStop(int32_t code) {
    // A zero result first, as AStepThatRecoversWritesNothing also does, so the failures below are
    // timed from this point.
    common::CheckFileResult(0, 0, "");
    for (int attempt = 0; attempt < 100000; ++attempt) {
      clock.AdvanceMs(10);
      try {
        // True means the step succeeded; stopping the loop here leads to the failure below, since
        // this helper wants a stop.
        if (common::CheckFileResult(300, code, "MAP.DAT")) break;
      } catch (const platform::ProgramStop& stop) {
        return stop;
      }
    }
    // 100000 attempts of 10 ms each is 1000 s of fake time without a stop.
    ADD_FAILURE() << "the check never stopped";
    return {};
  }

  testing_support::ScratchDirectory dir;
  testing_support::ScratchDirectory elsewhere;
  std::string oldDirectory;
};

TEST_F(Errors, ErrorTexts) {
  // Codes in the gaps of the table and past 255, and 0, all expect "Unknown Error".
  const std::pair<int, const char*> cases[] = {
      {2, "File not found"},
      {5, "File access denied"},
      {18, "No more files"},
      {100, "Disk read error"},
      {106, "Invalid numeric format"},
      {150, "Disk is write-protected"},
      {158, "Sector Not Found"},
      {163, "Strange Ass Error?! (unknown)"},
      {203, "Heap overflow error"},
      {216, "General Protection fault"},
      {255, "Control Break Exit"},
      {0, "Unknown Error"},
      {7, "Unknown Error"},
      {99, "Unknown Error"},
      {153, "Unknown Error"},
      {155, "Unknown Error"},
      {217, "Unknown Error"},
      {256, "Unknown Error"},
  };
  for (auto [code, text] : cases) EXPECT_EQ(common::ErrorText(code), text) << code;
}

TEST_F(Errors, AStepThatRecoversWritesNothing) {
  common::CheckFileResult(0, 0, "");
  EXPECT_FALSE(common::CheckFileResult(300, 5, "MAP.DAT"));
  clock.AdvanceMs(1000);
  EXPECT_FALSE(common::CheckFileResult(300, 5, "MAP.DAT"));
  // The failures last 2.99 s in all, and the step succeeds before 3 s: the screen stays empty and
  // ReadWholeFile reports the log as missing.
  clock.AdvanceMs(1990);  // 2.99 s into the step
  EXPECT_TRUE(common::CheckFileResult(300, 0, "MAP.DAT"));
  EXPECT_EQ(Row(1), "");
  EXPECT_EQ(Row(2), "");
  EXPECT_EQ(ReadWholeFile(dir / "ERROR.LOG"), "<missing>");
}

TEST_F(Errors, AStepThatKeepsFailingIsReportedLoggedAndStops) {
  clock.Set(15, 7, 0, 0);
  clock.SetDate(4, 9);
  console::MoveCursor(5, 4);
  const platform::ProgramStop stop = FailUntilStop(2);
  const std::string message = "  ERROR 2 with file MAP.DAT File not found";
  EXPECT_EQ(stop.exitCode, 1);  // a failure, never success
  EXPECT_EQ(stop.shellLines, std::vector<std::string>({message}));
  // The first failure comes at 15:07:00.010, and the stop comes 3 s after it, at 15:07:03.010.
  EXPECT_EQ(clock.MsSinceMidnight(), ((15 * 60 + 7) * 60 + 3) * 1000 + 10);
  EXPECT_EQ(Row(5), message);
  EXPECT_EQ(console::CursorRow(), 6);
  EXPECT_EQ(console::CursorColumn(), 1);
  // Each log line holds the time in 12-hour form, the month and day, the same report, and ends
  // with CR LF.
  EXPECT_EQ(ReadWholeFile(dir / "ERROR.LOG"),
            "3:07 PM on 04/09    ERROR 2 with file MAP.DAT File not found\r\n");

  // A second stop adds a line; at column 1 the report leaves an empty line.
  console::ClearScreen();
  console::MoveCursor(1, 1);
  // The ProgramStop returned here is not needed; only the screen and the log are checked.
  FailUntilStop(5);
  EXPECT_EQ(Row(1), "");
  EXPECT_EQ(Row(2), "  ERROR 5 with file MAP.DAT File access denied");
  EXPECT_EQ(ReadWholeFile(dir / "ERROR.LOG"),
            "3:07 PM on 04/09    ERROR 2 with file MAP.DAT File not found\r\n"
            "3:07 PM on 04/09    ERROR 5 with file MAP.DAT File access denied\r\n");
}

TEST_F(Errors, TheWindowRunsAcrossMidnight) {
  clock.Set(23, 59, 59, 0);
  const platform::ProgramStop stop = FailUntilStop(2);
  EXPECT_EQ(stop.exitCode, 1);
  // The first failure at 23:59:59.010 plus 3 s ends at 00:00:02.010, so the window wraps at
  // midnight rather than waiting for a whole day.
  EXPECT_EQ(clock.MsSinceMidnight(), 2010);  // 00:00:02.01, not a day later
  EXPECT_EQ(ReadWholeFile(dir / "ERROR.LOG"),
            "0:00 AM on 01/01    ERROR 2 with file MAP.DAT File not found\r\n");
}

TEST_F(Errors, RuntimeErrorAndHaltStopWithTheirCodes) {
  try {
    common::RuntimeError(101, "writing TRADER.DAT");
    // Reached only if RuntimeError returned instead of throwing.
    FAIL();
  } catch (const platform::ProgramStop& stop) {
    EXPECT_EQ(stop.exitCode, 101);
    EXPECT_EQ(stop.shellLines,
              std::vector<std::string>({"Runtime error 101 at writing TRADER.DAT."}));
  }
  // The shell line is also written on the screen.
  EXPECT_EQ(Row(1), "Runtime error 101 at writing TRADER.DAT.");

  try {
    common::Halt(1, {"TRADER.DAT not found!", "Halting!!!"});
    FAIL();
  } catch (const platform::ProgramStop& stop) {
    EXPECT_EQ(stop.exitCode, 1);
    EXPECT_EQ(stop.shellLines, std::vector<std::string>({"TRADER.DAT not found!", "Halting!!!"}));
  }
  EXPECT_EQ(Row(2), "TRADER.DAT not found!");
  EXPECT_EQ(Row(3), "Halting!!!");
  // The two Halt lines fill rows 2 and 3 and leave the cursor on the next row.
  EXPECT_EQ(console::CursorRow(), 4);
}

}  // namespace
