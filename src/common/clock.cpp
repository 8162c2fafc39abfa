#include "common/clock.h"

#include <algorithm>

#include "platform/clock.h"

namespace common {
namespace {

constexpr double kSecondsPerDay = 86400.0;
constexpr int32_t kHundredthsPerDay = 8640000;
// The pause looks at the clock at least this often.
constexpr int32_t kPauseStepMs = 10;

}  // namespace

int32_t HundredthsSinceMidnight() {
  platform::TimeOfDay t = platform::TheClock().Now();
  return ((t.hour * 60 + t.minute) * 60 + t.second) * 100 + t.hundredths;
}

double SecondsSinceMidnight() {
  platform::TimeOfDay t = platform::TheClock().Now();
  double seconds = static_cast<double>(t.hour) * 3600.0;
  seconds += static_cast<double>(t.minute) * 60.0;
  seconds += static_cast<double>(t.second);
  seconds += static_cast<double>(t.hundredths) / 100.0;
  return seconds;
}

bool SecondsHavePassed(double start, int16_t n) {
  double now = SecondsSinceMidnight();
  if (now < start) start -= kSecondsPerDay;  // midnight came in between
  auto elapsed = static_cast<int32_t>(now - start);
  return n <= elapsed;
}

int32_t PauseHundredths(int32_t n) {
  const int32_t first = HundredthsSinceMidnight();
  if (n <= 0) return first;
  int32_t now = first;
  for (;;) {
    int32_t passed = now - first;
    if (passed < 0) passed += kHundredthsPerDay;
    if (passed > n) return now;
    // Sleep until about the hundredth that ends the pause, in short steps.
    int32_t remainingMs = (n + 1 - passed) * 10;
    platform::TheClock().SleepMs(std::min(remainingMs, kPauseStepMs));
    now = HundredthsSinceMidnight();
  }
}

}  // namespace common
