#pragma once
// Records of the game's files are kept as the bytes of the file, with named
// accessors reading and writing little-endian fields at their offsets, so
// every byte the configurator does not know survives a load and a save.
#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <span>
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

// The bytes of one field the operator can change.
struct FieldRange {
  size_t offset;
  size_t size;
};

// Saving a record that the game's nodes also write: the caller reads the
// record as it is on disk now into current, this puts in each field (whole,
// never mixed with a node's) in which edited differs from loaded, the
// record as it was read when the operator began, and the caller writes
// current. Every other byte stays as the file has it now.
template <size_t N>
void PutChangedFields(RecordBytes<N>& current, const RecordBytes<N>& edited,
                      const RecordBytes<N>& loaded, std::span<const FieldRange> fields) {
  for (const FieldRange& f : fields) {
    const auto mine = edited.bytes.begin() + static_cast<std::ptrdiff_t>(f.offset);
    const auto end = mine + static_cast<std::ptrdiff_t>(f.size);
    if (!std::equal(mine, end, loaded.bytes.begin() + static_cast<std::ptrdiff_t>(f.offset)))
      std::copy(mine, end, current.bytes.begin() + static_cast<std::ptrdiff_t>(f.offset));
  }
}

}  // namespace common
