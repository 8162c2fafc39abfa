#pragma once
// Time-of-day readings, the elapsed-time test and the pause, over the
// replaceable platform clock.
#include <cstdint>

namespace common {

int32_t HundredthsSinceMidnight();
double SecondsSinceMidnight();
bool SecondsHavePassed(double start, int16_t n);
// Waits until more than n hundredths have passed (across midnight too);
// returns the last reading. Sleeps between readings instead of spinning.
int32_t PauseHundredths(int32_t n);

}  // namespace common
