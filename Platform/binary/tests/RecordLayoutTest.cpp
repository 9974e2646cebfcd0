/*
 * Checks a table that ties struct members to byte offsets in a fixed-size record. The compile-time
 * checks cover its shape; the test then writes and reads through one table, comparing with literal
 * bytes.
 */
#include "RecordLayout.h"

#include <gtest/gtest.h>

#include <array>
#include <vector>

namespace {

struct SSample {
  int16_t a = 0;
  double b = 0.0;
  std::array<char16_t, 2> name{};
  int32_t small = 0;  // stored in one byte
  uint8_t c = 0;
};

// The entries take bytes 0-1, 2, 3-10, 11-14, 15, 16-18 and 19, which fills all 20 without a gap,
// as Covers() demands.
constexpr auto kSample = Vyk::Record::Layout<SSample>(20,
    Vyk::Record::Field(&SSample::a, 0), Vyk::Record::Zeros<SSample>(2, 1), Vyk::Record::Field(&SSample::b, 3),
    Vyk::Record::ArrayField(&SSample::name, 11), Vyk::Record::FieldAs<uint8_t>(&SSample::small, 15),
    Vyk::Record::Zeros<SSample>(16, 3), Vyk::Record::Field(&SSample::c, 19));
static_assert(kSample.Covers());

// Overlapping fields, a field past the end, a gap: what the checks beside a table catch.
static_assert(!Vyk::Record::Layout<SSample>(20, Vyk::Record::Field(&SSample::b, 0), Vyk::Record::Field(&SSample::a, 6))
                   .Fits());
// Eight bytes from offset 1 end at 9, one beyond the record.
static_assert(!Vyk::Record::Layout<SSample>(8, Vyk::Record::Field(&SSample::b, 1)).Fits());
static_assert(Vyk::Record::Layout<SSample>(20, Vyk::Record::Field(&SSample::b, 1)).Fits());
// Byte 0 and bytes 9 to 19 belong to no entry.
static_assert(!Vyk::Record::Layout<SSample>(20, Vyk::Record::Field(&SSample::b, 1)).Covers());

}  // namespace

TEST(RecordLayout, OneTableWritesTheBytesAndReadsThemBack) {
  SSample s;
  s.a = -2;
  s.b = 1.0;
  s.name = {u'A', u'\u00E9'};
  s.small = 0x1FF;  // the stored byte keeps 0xFF
  s.c = 7;
  // The 0xEE filling shows that Write sets the Zeros bytes itself.
  std::vector<uint8_t> bytes(20, 0xEE);
  kSample.Write(bytes.data(), s);
  const std::vector<uint8_t> expected = {0xFE, 0xFF, 0x00, 0, 0, 0, 0, 0, 0, 0xF0, 0x3F, 0x41, 0x00,
                                         0xE9, 0x00, 0xFF, 0x00, 0x00, 0x00, 0x07};
  EXPECT_EQ(bytes, expected);

  SSample back;
  kSample.Read(bytes.data(), back);
  EXPECT_EQ(back.a, -2);
  EXPECT_EQ(back.b, 1.0);
  EXPECT_EQ(back.name, s.name);
  // 0x1FF comes back as 255, not -1, because the stored type is unsigned.
  EXPECT_EQ(back.small, 0xFF);
  EXPECT_EQ(back.c, 7);
}
