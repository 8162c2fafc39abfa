/*
 * Reads and writes single values of table-described fields directly in a record's raw bytes.
 * ValueOffset places each value of a field one ValueWidth after the previous one. Every accessor
 * here goes through it, so arrays and single values share one path. SameValue and FieldRanges work
 * value by value, so a save can compare and merge one array element without touching the rest.
 */
#include "common/record_fields.h"

#include <algorithm>
#include <cstring>

namespace common {

// Byte and Flag, like Text and Bytes, fall to the default and get the unsigned byte range 0..255.
int64_t FieldMinimum(FieldType type) {
  switch (type) {
    case FieldType::Int8:
      return INT8_MIN;
    case FieldType::Int16:
      return INT16_MIN;
    case FieldType::Int32:
      return INT32_MIN;
    default:
      return 0;
  }
}

int64_t FieldMaximum(FieldType type) {
  switch (type) {
    case FieldType::Int8:
      return INT8_MAX;
    case FieldType::Int16:
      return INT16_MAX;
    case FieldType::Int32:
      return INT32_MAX;
    default:
      return UINT8_MAX;
  }
}

// Index counts from 1: an Int16 field at offset 10 puts value 3 at 10 + 2 * 2 = 14.
size_t ValueOffset(const RecordField& field, int index) {
  return field.offset + ValueWidth(field) * static_cast<size_t>(index - 1);
}

// Int8, Int16 and Int32 are sign-extended through their signed casts; every other type reads one
// unsigned byte.
int64_t NumberAt(const uint8_t* record, const RecordField& field, int index) {
  const uint8_t* p = record + ValueOffset(field, index);
  switch (field.type) {
    case FieldType::Int8:
      return static_cast<int8_t>(p[0]);
    case FieldType::Int16:
      return static_cast<int16_t>(p[0] | (p[1] << 8));
    case FieldType::Int32:
      return static_cast<int32_t>(uint32_t{p[0]} | uint32_t{p[1]} << 8 | uint32_t{p[2]} << 16 |
                                  uint32_t{p[3]} << 24);
    default:
      return p[0];
  }
}

void SetNumberAt(uint8_t* record, const RecordField& field, int index, int64_t value) {
  uint8_t* p = record + ValueOffset(field, index);
  // Only the low 32 bits are kept and at most width bytes (never more than four) are written, so
  // 300 stored in a Byte field becomes 44.
  const auto v = static_cast<uint32_t>(value);
  const size_t width = ValueWidth(field);
  for (size_t i = 0; i < width && i < 4; ++i) p[i] = static_cast<uint8_t>(v >> (8 * i));
}

std::string TextAt(const uint8_t* record, const RecordField& field) {
  const uint8_t* p = record + field.offset;
  // A length byte larger than the capacity reads as the capacity, as RecordBytes::PString does.
  const size_t length = std::min<size_t>(p[0], field.size);
  return std::string(reinterpret_cast<const char*>(p + 1), length);
}

void SetTextAt(uint8_t* record, const RecordField& field, std::string_view text) {
  uint8_t* p = record + field.offset;
  const size_t length = std::min(text.size(), field.size);
  p[0] = static_cast<uint8_t>(length);
  std::memcpy(p + 1, text.data(), length);
}

bool SameValue(const uint8_t* a, const uint8_t* b, const RecordField& field, int index) {
  const size_t offset = ValueOffset(field, index);
  return std::memcmp(a + offset, b + offset, ValueWidth(field)) == 0;
}

// A Text value's range includes its length byte, so a changed text is merged whole.
std::vector<FieldRange> FieldRanges(FieldTable table, size_t base) {
  std::vector<FieldRange> ranges;
  for (const RecordField& field : table)
    for (int index = 1; index <= field.count; ++index)
      ranges.push_back({base + ValueOffset(field, index), ValueWidth(field)});
  return ranges;
}

}  // namespace common
