#pragma once
// Records of the game's files are kept as the bytes of the file, with named
// accessors reading and writing little-endian fields at their offsets, so
// every byte the configurator does not know survives a load and a save.
#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

namespace common {

template <size_t N>
struct RecordBytes {
  static constexpr size_t kSize = N;
  std::array<uint8_t, N> bytes{};

  uint8_t* data() { return bytes.data(); }
  const uint8_t* data() const { return bytes.data(); }

  uint8_t U8(size_t offset) const { return bytes[offset]; }
  void SetU8(size_t offset, uint8_t value) { bytes[offset] = value; }

  int16_t I16(size_t offset) const {
    return static_cast<int16_t>(bytes[offset] | (bytes[offset + 1] << 8));
  }
  void SetI16(size_t offset, int16_t value) {
    auto v = static_cast<uint16_t>(value);
    bytes[offset] = v & 0xff;
    bytes[offset + 1] = v >> 8;
  }

  int32_t I32(size_t offset) const {
    uint32_t v = uint32_t{bytes[offset]} | uint32_t{bytes[offset + 1]} << 8 |
                 uint32_t{bytes[offset + 2]} << 16 | uint32_t{bytes[offset + 3]} << 24;
    return static_cast<int32_t>(v);
  }
  void SetI32(size_t offset, int32_t value) {
    auto v = static_cast<uint32_t>(value);
    for (int i = 0; i < 4; ++i) bytes[offset + i] = (v >> (8 * i)) & 0xff;
  }

  // A Boolean byte: any non-zero value reads as true; true is written as 1.
  bool Flag(size_t offset) const { return bytes[offset] != 0; }
  void SetFlag(size_t offset, bool value) { bytes[offset] = value ? 1 : 0; }

  // A length-prefixed string of at most capacity characters at offset
  // (capacity + 1 bytes). A length byte over the capacity reads as the capacity.
  std::string PString(size_t offset, size_t capacity) const {
    size_t length = std::min<size_t>(bytes[offset], capacity);
    return std::string(reinterpret_cast<const char*>(&bytes[offset + 1]), length);
  }
  // Writing cuts to the capacity; the bytes after the text are left as they were.
  void SetPString(size_t offset, size_t capacity, std::string_view text) {
    size_t length = std::min(text.size(), capacity);
    bytes[offset] = static_cast<uint8_t>(length);
    std::memcpy(&bytes[offset + 1], text.data(), length);
  }

  bool operator==(const RecordBytes&) const = default;
};

}  // namespace common
