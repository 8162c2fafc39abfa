#pragma once
// The time of day as the configurator reads it, and the waits it makes.
// Everything that reads the time or pauses goes through TheClock(), so a
// test can put a FakeClock in its place and nothing waits in real time.
#include <cstdint>

namespace platform {

struct TimeOfDay {
  int hour = 0;        // 0-23
  int minute = 0;      // 0-59
  int second = 0;      // 0-59
  int hundredths = 0;  // 0-99
  int month = 1;       // 1-12
  int day = 1;         // 1-31
  int year = 2000;     // e.g. 2026
};

class Clock {
 public:
  virtual ~Clock() = default;
  virtual TimeOfDay Now() = 0;
  // Blocks for about timeMs milliseconds without using the CPU.
  virtual void SleepMs(int timeMs) = 0;
};

// The clock in force: the system's unless a test installed another.
Clock& TheClock();
// Installs clock (nullptr puts the system clock back). The caller keeps it alive.
void SetClock(Clock* clock);

// A clock that stands still until told to move, and moves when the program
// sleeps on it. Starts at 12:00:00.00 on 01/01.
class FakeClock : public Clock {
 public:
  FakeClock();
  TimeOfDay Now() override;
  void SleepMs(int timeMs) override;

  void Set(int hour, int minute, int second, int hundredths);
  void SetDate(int month, int day) {
    month_ = month;
    day_ = day;
  }
  void SetYear(int year) { year_ = year; }
  // Moves the clock on; passes midnight into the next day (date unchanged).
  void AdvanceMs(int64_t timeMs);
  int64_t MsSinceMidnight() const { return msOfDay_; }
  // Total milliseconds slept on this clock, for tests that check a wait.
  int64_t SleptMs() const { return sleptMs_; }
  // Called after every clock move (sleep or advance), with the new time;
  // lets a test change the world at a given moment (release a held file...).
  void (*onAdvance)(FakeClock&, void*) = nullptr;
  void* onAdvanceContext = nullptr;

 private:
  int64_t msOfDay_ = 0;
  int64_t sleptMs_ = 0;
  int month_ = 1;
  int day_ = 1;
  int year_ = 2000;
};

// A hook run just before the program blocks (a sleep on the system clock);
// the terminal presents the screen there.
using WaitHook = void (*)();
void SetBeforeWaitHook(WaitHook hook);
void BeforeWait();

}  // namespace platform
