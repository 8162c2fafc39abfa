#pragma once
// The plain keys the screens act on, as the keyboard gives their character
// codes (an extended key is a 0 followed by its scan code, see keys.h). Also
// the bell, which the screens write to warn the operator.
#include <cstdint>

namespace console {

constexpr uint8_t kBell = 7;
constexpr uint8_t kBackspace = 8;
constexpr uint8_t kTab = 9;
constexpr uint8_t kEnter = 13;
constexpr uint8_t kEsc = 27;

}  // namespace console
