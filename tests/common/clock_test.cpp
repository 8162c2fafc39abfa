/*
 * Tests the common clock readings against a fake platform clock: hundredths and seconds since
 * midnight, SecondsHavePassed when midnight falls inside the interval, and how long
 * PauseHundredths sleeps. SetUp installs the fake clock and TearDown removes it, so that a test
 * not using the fixture reads the system clock.
 */
#include "common/clock.h"

#include <gtest/gtest.h>

#include "platform/clock.h"

namespace {

class ClockServices : public ::testing::Test {
 protected:
  void SetUp() override { platform::SetClock(&clock); }
  void TearDown() override { platform::SetClock(nullptr); }
  platform::FakeClock clock;
};

TEST_F(ClockServices, Readings) {
  // 13:45:30.25 is ((13*60+45)*60+30)*100+25 = 49530*100+25 = 4953025 hundredths.
  clock.Set(13, 45, 30, 25);
  EXPECT_EQ(common::HundredthsSinceMidnight(), 4953025);
  EXPECT_DOUBLE_EQ(common::SecondsSinceMidnight(), 49530.25);
  // The last reading of a day, one below the 8640000 hundredths in a day.
  clock.Set(23, 59, 59, 99);
  EXPECT_EQ(common::HundredthsSinceMidnight(), 8639999);
  clock.Set(0, 0, 0, 0);
  EXPECT_EQ(common::HundredthsSinceMidnight(), 0);
}

TEST_F(ClockServices, SecondsHavePassed) {
  struct Case {
    int startH, startM, startS, startC;
    int64_t afterMs;
    int16_t n;
    bool passed;
  };
  // 9.99 s is short of 10 s and 10.00 s is enough; the cases from 23:59:58 end past midnight, so
  // the elapsed time must wrap rather than go negative; n of 0 counts as passed at once.
  const Case cases[] = {
      {12, 0, 0, 0, 9990, 10, false},   {12, 0, 0, 0, 10000, 10, true},
      {23, 59, 58, 0, 9990, 10, false}, {23, 59, 58, 0, 10000, 10, true},
      {23, 59, 55, 0, 10000, 10, true}, {12, 0, 0, 0, 0, 0, true},
  };
  for (const Case& c : cases) {
    clock.Set(c.startH, c.startM, c.startS, c.startC);
    double start = common::SecondsSinceMidnight();
    clock.AdvanceMs(c.afterMs);
    EXPECT_EQ(common::SecondsHavePassed(start, c.n), c.passed)
        << c.startH << ":" << c.startM << ":" << c.startS << " +" << c.afterMs << "ms";
  }
}

TEST_F(ClockServices, PauseSleepsAcrossMidnight) {
  clock.Set(23, 59, 59, 80);
  int32_t last = common::PauseHundredths(40);
  EXPECT_EQ(last, 21);  // 00:00:00.21, just after 00:00:00.20
  EXPECT_EQ(clock.SleptMs(), 410);
}

TEST_F(ClockServices, PauseOfNothingReturnsAtOnce) {
  clock.Set(10, 0, 0, 0);
  // A zero or negative length returns the current reading, 10:00 = 3600000 hundredths, without
  // sleeping.
  EXPECT_EQ(common::PauseHundredths(0), 3600000);
  EXPECT_EQ(common::PauseHundredths(-5), 3600000);
  EXPECT_EQ(clock.SleptMs(), 0);
}

TEST(ClockServicesReal, PauseOnTheSystemClockEnds) {
  platform::SetClock(nullptr);
  int32_t first = common::HundredthsSinceMidnight();
  int32_t last = common::PauseHundredths(3);
  int32_t passed = last - first;
  // A pause that ran over midnight gives a negative difference, so a day's 8640000 hundredths is
  // added back.
  if (passed < 0) passed += 8640000;
  EXPECT_GT(passed, 3);
}

}  // namespace
