/*
 * Checks fixed-width values against their little-endian byte images, through free functions on raw
 * buffers and through a writer and reader that keep a position. Expected bytes are spelled out, so
 * a matching mistake in both directions cannot pass as a clean round trip. The last test covers
 * reads, skips and seeks beyond the buffer.
 */
#include "LittleEndian.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace Vyk::LE;

TEST(LittleEndian, UnalignedSixtyFourBitFieldsAtEveryOffset) {
  const uint64_t v = 0x0102030405060708ull;
  for (std::size_t offset = 0; offset < 8; ++offset) {
    SCOPED_TRACE(offset);
    uint8_t buf[16] = {};
    Put<uint64_t>(buf + offset, v);
    // least significant byte first
    for (int i = 0; i < 8; ++i) EXPECT_EQ(buf[offset + i], 8 - i);
    EXPECT_EQ(Get<uint64_t>(buf + offset), v);
    EXPECT_EQ(Get<int64_t>(buf + offset), static_cast<int64_t>(v));
    // The hot-loop forms agree with the byte-wise ones.
    EXPECT_EQ(Load<uint64_t>(buf + offset), v);
    uint8_t stored[16] = {};
    Store<uint64_t>(stored + offset, v);
    EXPECT_EQ(0, std::memcmp(stored, buf, sizeof buf));
  }
}

TEST(LittleEndian, DoublesAndFloatsByTheirIeeeBytes) {
  struct Case {
    double value;
    uint8_t bytes[8];
  } cases[] = {
      {1.0, {0, 0, 0, 0, 0, 0, 0xF0, 0x3F}},
      {-2.5, {0, 0, 0, 0, 0, 0, 0x04, 0xC0}},
      {0.1, {0x9A, 0x99, 0x99, 0x99, 0x99, 0x99, 0xB9, 0x3F}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.value);
    uint8_t buf[9] = {};
    // The value takes bytes 1 to 8, which is why the buffer holds nine.
    Put<double>(buf + 1, c.value);  // odd offset
    EXPECT_EQ(0, std::memcmp(buf + 1, c.bytes, 8));
    EXPECT_EQ(Get<double>(c.bytes), c.value);
    EXPECT_EQ(Load<double>(c.bytes), c.value);
    uint8_t stored[9] = {};
    Store<double>(stored + 1, c.value);
    EXPECT_EQ(0, std::memcmp(stored + 1, c.bytes, 8));
  }
  uint8_t f[4];
  Put<float>(f, 1.0f);
  EXPECT_EQ(f[3], 0x3F);
  EXPECT_EQ(f[2], 0x80);
  const double nan = std::numeric_limits<double>::quiet_NaN();
  uint8_t n[8];
  Put<double>(n, nan);
  // NaN compares unequal even to itself, so EXPECT_EQ would fail here.
  EXPECT_TRUE(std::isnan(Get<double>(n)));
}

TEST(LittleEndian, SignedNarrowFields) {
  uint8_t b[2];
  Put<int16_t>(b, -2);
  EXPECT_EQ(b[0], 0xFE);
  EXPECT_EQ(b[1], 0xFF);
  EXPECT_EQ(Get<int16_t>(b), -2);
  EXPECT_EQ(Get<uint16_t>(b), 0xFFFE);
}

TEST(LittleEndian, WriterAndReaderAgreeFieldByField) {
  CWriter w;
  w.Write<uint8_t>(7).Write<int32_t>(-1).Write<double>(3.25).Write<uint64_t>(1ull << 40);
  // Offset 1 is the low half of the int32_t: FF FF FF FF becomes CD AB FF FF, read below as
  // 0xFFFFABCD. Patching leaves the size at 21.
  w.PatchAt<uint16_t>(1, 0xABCD);
  ASSERT_EQ(w.Size(), 1u + 4 + 8 + 8);
  EXPECT_EQ(w.Bytes()[1], 0xCD);
  EXPECT_EQ(w.Bytes()[2], 0xAB);

  CReader r(w.Bytes());
  EXPECT_EQ(r.Read<uint8_t>(), 7);
  EXPECT_EQ(r.Read<uint32_t>(), 0xFFFFABCDu);
  EXPECT_EQ(r.Read<double>(), 3.25);
  EXPECT_EQ(r.Read<uint64_t>(), 1ull << 40);
  EXPECT_TRUE(r.AtEnd());
}

TEST(LittleEndian, ReaderNeverReadsPastTheEnd) {
  const uint8_t bytes[5] = {1, 2, 3, 4, 5};
  CReader r(bytes, sizeof bytes);
  r.Skip(2);
  try {
    r.Read<uint32_t>();
    FAIL() << "expected OutOfRange";
  } catch (const OutOfRange& e) {
    EXPECT_EQ(e.Offset(), 2u);
  }
  EXPECT_EQ(r.Position(), 2u);  // a failed read consumes nothing
  // From position 2, adding SIZE_MAX wraps to 1, so a bounds check on the plain sum would let this
  // through.
  EXPECT_THROW(r.Skip(SIZE_MAX), OutOfRange);
  EXPECT_THROW(r.Seek(6), OutOfRange);
  // Bytes 3 and 4 come out, so the position is still 2 after all three failures.
  EXPECT_EQ(r.Read<uint16_t>(), 0x0403);
}
