#pragma once
// The fields of a record, described once as a table next to the record's
// accessors: the name the game's documentation gives each field, how it is
// stored and where. The text form of the game (dump, load, diff, check) and
// the save merges read these tables, so a field is named and placed in one
// place only.
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "common/record.h"

namespace common {

enum class FieldType : uint8_t {
  Int8,   // signed 8-bit
  Byte,   // unsigned 8-bit
  Int16,  // signed 16-bit, little-endian
  Int32,  // signed 32-bit, little-endian
  Flag,   // a Boolean byte: 0 false, 1 true (any other value kept as it is)
  Text,   // a length-prefixed string of at most size characters
  Bytes,  // size bytes this program keeps as read and never edits
};

struct RecordField {
  std::string_view name;
  FieldType type;
  size_t offset;    // from the start of the record (or of the part of it described)
  size_t size = 0;  // Text: its capacity; Bytes: its length; unused otherwise
  int count = 1;    // more than 1: that many values one after another, numbered from 1
  int columns = 0;  // an array of many values shown as rows of this many
};

using FieldTable = std::span<const RecordField>;

// The bytes one value of the field takes.
constexpr size_t ValueWidth(const RecordField& field) {
  switch (field.type) {
    case FieldType::Int8:
    case FieldType::Byte:
    case FieldType::Flag:
      return 1;
    case FieldType::Int16:
      return 2;
    case FieldType::Int32:
      return 4;
    case FieldType::Text:
      return field.size + 1;
    case FieldType::Bytes:
      return field.size;
  }
  return 0;
}

constexpr bool IsNumber(FieldType type) {
  return type == FieldType::Int8 || type == FieldType::Byte || type == FieldType::Int16 ||
         type == FieldType::Int32;
}

// The limits of a number (or flag) field's stored type.
int64_t FieldMinimum(FieldType type);
int64_t FieldMaximum(FieldType type);

// Value index (1..count) of field in the record that starts at record.
size_t ValueOffset(const RecordField& field, int index);
int64_t NumberAt(const uint8_t* record, const RecordField& field, int index = 1);
void SetNumberAt(uint8_t* record, const RecordField& field, int index, int64_t value);
// The text as stored (a length over the capacity reads as the capacity).
std::string TextAt(const uint8_t* record, const RecordField& field);
// The text must fit; the bytes after it stay as they were.
void SetTextAt(uint8_t* record, const RecordField& field, std::string_view text);
// Whether the value's bytes equal in two records.
bool SameValue(const uint8_t* a, const uint8_t* b, const RecordField& field, int index = 1);

// One byte range per value of every field of table, offset by base: what a
// save puts in whole when the operator (or a document) changed it.
std::vector<FieldRange> FieldRanges(FieldTable table, size_t base = 0);

}  // namespace common
