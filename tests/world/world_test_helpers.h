#pragma once
// Small helpers shared by the world tests: whole-file patterns, screens as
// the file holds them, and the stop a call ends in.
#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

#include "platform/stop.h"
#include "world/map_file.h"

namespace world_testing {

// Bytes that differ from their neighbours and from a fresh record.
inline std::vector<uint8_t> Pattern(size_t size, unsigned seed = 1) {
  std::vector<uint8_t> bytes(size);
  for (size_t i = 0; i < size; ++i) bytes[i] = static_cast<uint8_t>(i * 7 + seed * 31 + 3);
  return bytes;
}

// count screens of MAP.DAT's format, each its own pattern.
inline std::vector<uint8_t> MapFile(int count) {
  std::vector<uint8_t> bytes;
  for (int k = 1; k <= count; ++k) {
    auto record = Pattern(world::kMapScreenSize, static_cast<unsigned>(k));
    bytes.insert(bytes.end(), record.begin(), record.end());
  }
  return bytes;
}

inline std::vector<uint8_t> RecordOf(const std::vector<uint8_t>& file, int n) {
  auto begin = file.begin() + static_cast<std::ptrdiff_t>((n - 1) * world::kMapScreenSize);
  return {begin, begin + static_cast<std::ptrdiff_t>(world::kMapScreenSize)};
}

inline std::vector<uint8_t> BufferBytes() {
  const auto& b = world::TheMapScreen().bytes;
  return {b.begin(), b.end()};
}

// The stop that action ends in, or nothing when it returns.
inline std::optional<platform::ProgramStop> StopOf(const std::function<void()>& action) {
  try {
    action();
  } catch (const platform::ProgramStop& stop) {
    return stop;
  }
  return std::nullopt;
}

}  // namespace world_testing
