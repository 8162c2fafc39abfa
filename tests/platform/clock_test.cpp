/*
 * Checks that sleeping the fake clock advances its time of day past midnight and totals the
 * milliseconds slept.
 */
#include "platform/clock.h"

#include <gtest/gtest.h>

namespace {

TEST(FakeClock, SleepsAdvanceTimeAcrossMidnight) {
  platform::FakeClock clock;
  clock.Set(23, 59, 59, 80);
  // 400 ms is 40 hundredths, so 23:59:59.80 wraps to 00:00:00.20.
  clock.SleepMs(400);
  platform::TimeOfDay t = clock.Now();
  EXPECT_EQ(t.hour, 0);
  EXPECT_EQ(t.minute, 0);
  EXPECT_EQ(t.second, 0);
  EXPECT_EQ(t.hundredths, 20);
  EXPECT_EQ(clock.SleptMs(), 400);
}

}  // namespace
