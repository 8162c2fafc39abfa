/*
 * Checks that RecordBytes accessors read and write fixed little-endian fields at given offsets in
 * a byte buffer, touching no byte outside the field. A patterned copy is changed through one
 * setter and compared byte by byte with the original. Direct reads then pin the byte order, which
 * bytes read as a set flag, and the capacity rule of the length-prefixed string.
 */
#include "common/record.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace {

using Record = common::RecordBytes<24>;

// Fills every byte with a pattern, runs change, and returns the offsets of
// the bytes that changed.
std::vector<size_t> ChangedBytes(const std::function<void(Record&)>& change) {
  Record before;
  // Distinct bytes 0xA0 to 0xB7 make any write of a differing value show up at its offset.
  for (size_t i = 0; i < Record::kSize; ++i) before.bytes[i] = static_cast<uint8_t>(0xA0 + i);
  Record after = before;
  change(after);
  std::vector<size_t> changed;
  for (size_t i = 0; i < Record::kSize; ++i) {
    if (before.bytes[i] != after.bytes[i]) changed.push_back(i);
  }
  return changed;
}

TEST(RecordBytes, AnAccessorTouchesOnlyItsField) {
  using V = std::vector<size_t>;
  EXPECT_EQ(ChangedBytes([](Record& r) { r.SetU8(3, 0x11); }), V({3}));
  EXPECT_EQ(ChangedBytes([](Record& r) { r.SetI16(5, -2); }), V({5, 6}));
  EXPECT_EQ(ChangedBytes([](Record& r) { r.SetI32(8, 0x01020304); }), V({8, 9, 10, 11}));
  EXPECT_EQ(ChangedBytes([](Record& r) { r.SetFlag(12, true); }), V({12}));
  // Capacity 5 means one length byte plus five characters, offsets 14 to 19; the rest of
  // "abcdefgh" is dropped.
  EXPECT_EQ(ChangedBytes([](Record& r) { r.SetPString(14, 5, "abcdefgh"); }),
            V({14, 15, 16, 17, 18, 19}));
}

TEST(RecordBytes, FieldsAreLittleEndianAndStringsKeepToCapacity) {
  Record r;
  r.SetI32(0, -123456);
  EXPECT_EQ(r.I32(0), -123456);
  EXPECT_EQ(r.bytes[0], 0xC0);  // 0xFFFE1DC0
  EXPECT_EQ(r.bytes[3], 0xFF);
  r.SetI16(4, 0x1234);
  EXPECT_EQ(r.bytes[4], 0x34);
  EXPECT_EQ(r.I16(4), 0x1234);
  r.SetU8(6, 7);
  // A byte of 7 reads as a set flag, so the flag does not have to be 1.
  EXPECT_TRUE(r.Flag(6));

  r.SetPString(10, 5, "abcdefgh");
  EXPECT_EQ(r.U8(10), 5);
  EXPECT_EQ(r.PString(10, 5), "abcde");
  r.SetU8(10, 200);  // a length byte over the capacity reads as the capacity
  EXPECT_EQ(r.PString(10, 5), "abcde");
}

}  // namespace
