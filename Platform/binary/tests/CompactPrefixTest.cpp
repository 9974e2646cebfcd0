#include "CompactPrefix.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <stdexcept>
#include <vector>

#include "ByteLists.h"

using namespace Vyk;

namespace {

using Vyk::Test::Bytes;

auto AppendTo(Bytes& out) {
  return [&out](uint64_t v, int width) {
    for (int i = 0; i < width; ++i) out.push_back(static_cast<uint8_t>(v >> (8 * i)));
  };
}

Bytes WriteLength(uint64_t length, const Prefix::sLengthForm& form) {
  Bytes out;
  Prefix::WriteLength(length, form, AppendTo(out));
  return out;
}

// Reads from bytes; a read past the end throws, as each archive's own reader does.
struct sSource {
  const Bytes& bytes;
  std::size_t at = 0;
  uint64_t operator()(int width) {
    if (at + width > bytes.size()) throw std::out_of_range("past the end");
    uint64_t v = 0;
    for (int i = 0; i < width; ++i) v |= static_cast<uint64_t>(bytes[at + i]) << (8 * i);
    at += width;
    return v;
  }
};

}  // namespace

// Both forms write the same bytes for every length a 32-bit length can hold; only the MFC form
// has the 64-bit tier.
TEST(CompactPrefix, LengthTiersByteForByte) {
  struct sCase {
    uint64_t length;
    Bytes bytes;
  } cases[] = {
      {0, {0x00}},
      {254, {0xFE}},
      {255, {0xFF, 0xFF, 0x00}},
      {0xFFFD, {0xFF, 0xFD, 0xFF}},
      {0xFFFE, {0xFF, 0xFF, 0xFF, 0xFE, 0xFF, 0x00, 0x00}},  // never the 16-bit 0xFFFE
      {0x12345678, {0xFF, 0xFF, 0xFF, 0x78, 0x56, 0x34, 0x12}},
  };
  for (const auto* form : {&Prefix::kByteArchiveForm, &Prefix::kMfcForm}) {
    for (const auto& c : cases) {
      SCOPED_TRACE(testing::Message() << "wide tag " << form->wideTag << ", length " << c.length);
      EXPECT_EQ(WriteLength(c.length, *form), c.bytes);
      sSource source{c.bytes};
      bool wide = true;
      EXPECT_EQ(Prefix::ReadLength(*form, source, wide), c.length);
      EXPECT_FALSE(wide);
      EXPECT_EQ(source.at, c.bytes.size());
    }
  }
  // 2^32 - 1: the byte archive's last length; in the MFC form it escapes to 64 bits.
  EXPECT_EQ(WriteLength(0xFFFFFFFFu, Prefix::kByteArchiveForm), Bytes({0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}));
  const Bytes longForm = {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0, 0, 0, 0};
  EXPECT_EQ(WriteLength(0xFFFFFFFFu, Prefix::kMfcForm), longForm);
  sSource source{longForm};
  bool wide = false;
  EXPECT_EQ(Prefix::ReadLength(Prefix::kMfcForm, source, wide), 0xFFFFFFFFu);
  EXPECT_THROW(WriteLength(0x100000000ull, Prefix::kByteArchiveForm), std::length_error);
}

// The one place the forms differ: 0xFF, 0xFFFE is the length 65534 in the byte archive and the
// Unicode tag in the MFC archive, after which the length starts over.
TEST(CompactPrefix, SixteenBitFFFEIsALengthOrTheWideTag) {
  const Bytes bytes = {0xFF, 0xFE, 0xFF, 0x05};
  {
    sSource source{bytes};
    bool wide = true;
    EXPECT_EQ(Prefix::ReadLength(Prefix::kByteArchiveForm, source, wide), 0xFFFEu);
    EXPECT_FALSE(wide);
    EXPECT_EQ(source.at, 3u);
  }
  {
    sSource source{bytes};
    bool wide = false;
    EXPECT_EQ(Prefix::ReadLength(Prefix::kMfcForm, source, wide), 5u);
    EXPECT_TRUE(wide);
    EXPECT_EQ(source.at, 4u);
  }
  // After the tag, 0xFFFE is a length.
  const Bytes twice = {0xFF, 0xFE, 0xFF, 0xFF, 0xFE, 0xFF};
  sSource source{twice};
  bool wide = false;
  EXPECT_EQ(Prefix::ReadLength(Prefix::kMfcForm, source, wide), 0xFFFEu);
  EXPECT_TRUE(wide);
}

// A cut prefix fails in the archive's own reader: nothing is read beyond the bytes.
TEST(CompactPrefix, EveryCutOfTheLongestPrefixFails) {
  // wide tag, then the escapes of the 8-, 16- and 32-bit tiers, then a 64-bit length
  const Bytes full = {0xFF, 0xFE, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 1, 0, 0, 0, 1, 0, 0, 0};
  for (std::size_t n = 0; n < full.size(); ++n) {
    SCOPED_TRACE(n);
    const Bytes cut(full.begin(), full.begin() + static_cast<std::ptrdiff_t>(n));
    sSource source{cut};
    bool wide = false;
    EXPECT_THROW(Prefix::ReadLength(Prefix::kMfcForm, source, wide), std::out_of_range);
  }
  sSource source{full};
  bool wide = false;
  EXPECT_EQ(Prefix::ReadLength(Prefix::kMfcForm, source, wide), 0x100000001ull);
  EXPECT_TRUE(wide);
}

TEST(CompactPrefix, CountTiers) {
  struct sCase {
    uint32_t count;
    Bytes bytes;
  } cases[] = {
      {0, {0x00, 0x00}},
      {0xFFFE, {0xFE, 0xFF}},
      {0xFFFF, {0xFF, 0xFF, 0xFF, 0xFF, 0x00, 0x00}},
      {0x01020304, {0xFF, 0xFF, 0x04, 0x03, 0x02, 0x01}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.count);
    Bytes out;
    Prefix::WriteCount(c.count, AppendTo(out));
    EXPECT_EQ(out, c.bytes);
    sSource source{c.bytes};
    EXPECT_EQ(Prefix::ReadCount(source), c.count);
    EXPECT_EQ(source.at, c.bytes.size());
  }
}
