/*
 * Supplies the time and the waits: TheClock() returns a clock set with SetClock, or else the
 * system clock. FakeClock keeps a millisecond count that moves only when a test advances it or
 * when code sleeps on it. A system sleep first runs the before-wait hook.
 */
#include "platform/clock.h"

#include <sys/time.h>
#include <time.h>

#include <ctime>

namespace platform {
namespace {

class SystemClock : public Clock {
 public:
  TimeOfDay Now() override {
    timespec ts{};
    clock_gettime(CLOCK_REALTIME, &ts);
    tm local{};
    time_t seconds = ts.tv_sec;
    localtime_r(&seconds, &local);
    TimeOfDay t;
    t.hour = local.tm_hour;
    t.minute = local.tm_min;
    // localtime_r can report second 60 during a leap second, so it is held at 59.
    t.second = local.tm_sec > 59 ? 59 : local.tm_sec;  // leap second
    // Nanoseconds to hundredths, truncated: 987,654,321 ns gives 98.
    t.hundredths = static_cast<int>(ts.tv_nsec / 10000000);
    t.month = local.tm_mon + 1;
    t.day = local.tm_mday;
    t.year = local.tm_year + 1900;
    return t;
  }
  void SleepMs(int timeMs) override {
    // The hook runs even for a zero or negative wait.
    BeforeWait();
    if (timeMs <= 0) return;
    timespec request{timeMs / 1000, (timeMs % 1000) * 1000000L};
    // If a signal cuts the sleep short, nanosleep writes the time still left into request, so the
    // loop sleeps only the remainder.
    while (nanosleep(&request, &request) != 0) {
    }
  }
};

struct ClockState {
  SystemClock system;
  Clock* current = nullptr;
  WaitHook beforeWait = nullptr;
};
ClockState state;

constexpr int64_t kMsPerDay = 24LL * 60 * 60 * 1000;

}  // namespace

Clock& TheClock() {
  return state.current ? *state.current : state.system;
}
void SetClock(Clock* clock) {
  state.current = clock;
}

void SetBeforeWaitHook(WaitHook hook) {
  state.beforeWait = hook;
}
void BeforeWait() {
  if (state.beforeWait) state.beforeWait();
}

FakeClock::FakeClock() {
  Set(12, 0, 0, 0);
}

TimeOfDay FakeClock::Now() {
  TimeOfDay t;
  int64_t ms = msOfDay_;
  // Example: 45,296,789 ms gives 12:34:56.78.
  t.hour = static_cast<int>(ms / 3600000);
  t.minute = static_cast<int>(ms / 60000 % 60);
  t.second = static_cast<int>(ms / 1000 % 60);
  t.hundredths = static_cast<int>(ms / 10 % 100);
  t.month = month_;
  t.day = day_;
  t.year = year_;
  return t;
}

void FakeClock::SleepMs(int timeMs) {
  if (timeMs <= 0) timeMs = 1;  // a sleep always lets some time pass
  sleptMs_ += timeMs;
  AdvanceMs(timeMs);
}

void FakeClock::Set(int hour, int minute, int second, int hundredths) {
  msOfDay_ = ((hour * 60LL + minute) * 60 + second) * 1000 + hundredths * 10LL;
}

void FakeClock::AdvanceMs(int64_t timeMs) {
  // Wraps at midnight: 86,399,000 plus 2,000 gives 1,000 (00:00:01.00), and the date stays the
  // same.
  msOfDay_ = (msOfDay_ + timeMs) % kMsPerDay;
  if (onAdvance) onAdvance(*this, onAdvanceContext);
}

}  // namespace platform
