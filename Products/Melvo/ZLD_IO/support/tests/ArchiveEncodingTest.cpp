// The compact length, count and string encodings, byte for byte at every boundary.

#include <gtest/gtest.h>

#include "Archive.h"
#include "ByteLists.h"

using namespace Vyk::Test;

namespace {

// Checks the compact encodings in both directions against hand-written byte lists: a value is
// written into an empty vector and compared, and listed or just written bytes are read back
// through a separate archive. Two shared tables of value and bytes drive the length and count
// tests; the string tests keep their own, because there text follows the prefix. Besides the
// value, the checks look at Remaining() or GetPosition(), so a reader that returns the right value
// but stops at the wrong byte still fails.
struct PrefixCase {
  uint32_t value;
  Bytes bytes;
};

// Length prefix (also the three-tier count): 1 byte below 255, FF + 16 bits below 65534,
// FF FFFF + 32 bits from there on.
const std::vector<PrefixCase> kLengthCases = {
    {0, B({0x00})},
    {1, B({0x01})},
    {254, B({0xFE})},
    {255, B({0xFF, 0xFF, 0x00})},
    {256, B({0xFF, 0x00, 0x01})},
    {65533, B({0xFF, 0xFD, 0xFF})},
    {65534, B({0xFF, 0xFF, 0xFF, 0xFE, 0xFF, 0x00, 0x00})},
    {65535, B({0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x00, 0x00})},
    {70000, B({0xFF, 0xFF, 0xFF, 0x70, 0x11, 0x01, 0x00})},
    {0xFFFFFFFFu, B({0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF})},
};

// Count: 16 bits up to 65534, FFFF + 32 bits from 65535.
const std::vector<PrefixCase> kCountCases = {
    {0, B({0x00, 0x00})},
    {254, B({0xFE, 0x00})},
    {255, B({0xFF, 0x00})},
    {0xFFFE, B({0xFE, 0xFF})},
    {0xFFFF, B({0xFF, 0xFF, 0xFF, 0xFF, 0x00, 0x00})},
    {70000, B({0xFF, 0xFF, 0x70, 0x11, 0x01, 0x00})},
};

}  // namespace

TEST(ArchiveLength, WritesAndReadsEveryTier) {
  for (const auto& c : kLengthCases) {
    SCOPED_TRACE(c.value);
    Bytes out;
    Vyk::ByteVectorArchive writer(out);
    Vyk::WriteArchiveLength(writer, c.value);
    // Worked row: 70000 is 0x00011170, too large for the 16-bit tier, so three FF bytes are
    // followed by 70 11 01 00, low byte first.
    EXPECT_EQ(out, c.bytes);

    Bytes out3;
    Vyk::ByteVectorArchive writer3(out3);
    Vyk::WriteArchiveCount3(writer3, c.value);
    EXPECT_EQ(out3, c.bytes) << "the three-tier count is the same encoding";

    // Reads the table's bytes, not the writer's output, so a mistake shared by writer and reader
    // cannot cancel out.
    Vyk::ByteVectorArchive reader(c.bytes);
    EXPECT_EQ(Vyk::ReadArchiveLength(reader), c.value);
    EXPECT_EQ(reader.Remaining(), 0u);
    Vyk::ByteVectorArchive reader3(c.bytes);
    EXPECT_EQ(Vyk::ReadArchiveCount3(reader3), c.value);
  }
}

TEST(ArchiveLength, ReaderAcceptsTheSixteenBitFormOf65534) {
  // Never written (the writer takes the 32-bit tier), but read as a length.
  const Bytes bytes = B({0xFF, 0xFE, 0xFF, 0x99});
  Vyk::ByteVectorArchive reader(bytes);
  EXPECT_EQ(Vyk::ReadArchiveLength(reader), 65534u);
  // One FF and two value bytes make 3. The 0x99 must stay unread: 0xFFFE is a plain value here,
  // and only 0xFFFF leads on to the 32-bit tier.
  EXPECT_EQ(reader.GetPosition(), 3u);
}

// Unlike the length prefix, this count has no one-byte tier, so even 0 takes two bytes. 65535
// cannot use the short form because FF FF is the mark of the long one; it becomes six bytes.
TEST(ArchiveCount, WritesAndReadsEveryTier) {
  for (const auto& c : kCountCases) {
    SCOPED_TRACE(c.value);
    Bytes out;
    Vyk::ByteVectorArchive writer(out);
    Vyk::WriteArchiveCount(writer, c.value);
    EXPECT_EQ(out, c.bytes);
    Vyk::ByteVectorArchive reader(c.bytes);
    EXPECT_EQ(Vyk::ReadArchiveCount(reader), c.value);
    EXPECT_EQ(reader.Remaining(), 0u);
  }
}

TEST(ArchiveString, PrefixBoundariesByteForByte) {
  struct Case {
    std::size_t length;
    Bytes prefix;
  } cases[] = {
      {0, B({0x00})},
      {254, B({0xFE})},
      {255, B({0xFF, 0xFF, 0x00})},
      {65533, B({0xFF, 0xFD, 0xFF})},
      {65534, B({0xFF, 0xFF, 0xFF, 0xFE, 0xFF, 0x00, 0x00})},
      {70000, B({0xFF, 0xFF, 0xFF, 0x70, 0x11, 0x01, 0x00})},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.length);
    std::string text(c.length, 'x');
    // A running alphabet makes a lost or shifted byte visible, and it holds no zero byte, at which
    // the reader would cut the text.
    for (std::size_t i = 0; i < text.size(); ++i) text[i] = static_cast<char>('a' + i % 26);
    Bytes out;
    Vyk::ByteVectorArchive writer(out);
    Vyk::WriteArchiveString(writer, text);
    EXPECT_EQ(out, Cat({c.prefix, Of(text)}));

    Vyk::ByteVectorArchive reader(out);
    // The old content must be replaced even by a string of length 0.
    std::string back = "previous";
    Vyk::ReadArchiveString(reader, back);
    EXPECT_EQ(back, text);
    EXPECT_EQ(reader.Remaining(), 0u);
  }
}

TEST(ArchiveString, ReaderStopsAtFirstZeroButConsumesAllBytes) {
  const Bytes bytes = B({0x05, 0x61, 0x62, 0x00, 0x63, 0x64, 0x07});
  Vyk::ByteVectorArchive reader(bytes);
  std::string value;
  Vyk::ReadArchiveString(reader, value);
  EXPECT_EQ(value, "ab");
  // The prefix 05 plus five bytes make 6, although only "ab" is kept. Whatever follows, here 07,
  // then starts at the right place.
  EXPECT_EQ(reader.GetPosition(), 6u);
}

// The prefix holds the width and not the text length: "abc" in width 5 gives 05, the three letters
// and two zeros. Text that fills the width, such as "abcd" in 4, has no closing zero.
TEST(ArchiveFixedString, PadsCutsAndWritesNothingForWidthZero) {
  struct Case {
    std::string text;
    uint32_t width;
    Bytes bytes;
    std::string readBack;
  } cases[] = {
      {"abc", 5, B({0x05, 0x61, 0x62, 0x63, 0x00, 0x00}), "abc"},
      {"abcdef", 4, B({0x04, 0x61, 0x62, 0x63, 0x64}), "abcd"},
      {"AB", 4, B({0x04, 0x41, 0x42, 0x00, 0x00}), "AB"},
      {"abc", 0, B({}), ""},
      {"", 0, B({}), ""},
      {"", 2, B({0x02, 0x00, 0x00}), ""},
      // the width of the KVD records
      {"AB", 128, Cat({B({0x80, 0x41, 0x42}), Repeat(0, 126)}), "AB"},
      // a width at the first two-byte prefix
      {"Z", 255, Cat({B({0xFF, 0xFF, 0x00, 0x5A}), Repeat(0, 254)}), "Z"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text + " width " + std::to_string(c.width));
    Bytes out;
    Vyk::ByteVectorArchive writer(out);
    Vyk::WriteArchiveFixedString(writer, c.text, c.width);
    EXPECT_EQ(out, c.bytes);
    // Width 0 wrote not even a prefix, so there is nothing a reader could take.
    if (c.width == 0) continue;
    Vyk::ByteVectorArchive reader(out);
    std::string back;
    Vyk::ReadArchiveString(reader, back);
    EXPECT_EQ(back, c.readBack);
    EXPECT_EQ(reader.Remaining(), 0u);
  }
}

TEST(ArchiveEncodings, TruncatedInputRaisesCodeSevenAndLeavesStringEmpty) {
  // The target is emptied once the prefix is read; a cut prefix leaves it as it was.
  struct Case {
    const char* what;
    Bytes bytes;
    std::string after;
  } cases[] = {
      {"empty", B({}), "previous"},
      {"16-bit tier cut", B({0xFF, 0x01}), "previous"},
      {"32-bit tier cut", B({0xFF, 0xFF, 0xFF, 0x01, 0x00}), "previous"},
      {"bytes missing", B({0x05, 0x61, 0x62}), ""},
      // a corrupt 4 GiB length over no bytes: refused, never allocated
      {"absurd length", B({0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}), ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Vyk::ByteVectorArchive reader(c.bytes);
    // This start value shows how far the reader got: still there after a cut prefix, gone once the
    // prefix was complete.
    std::string value = "previous";
    try {
      Vyk::ReadArchiveString(reader, value);
      // FAIL returns from the test function instead of throwing, so the catch below does not see
      // it and the remaining cases are not run.
      FAIL() << "no exception";
    } catch (const Vyk::IArchiveException& e) {
      EXPECT_EQ(e.code(), 7);
      EXPECT_STREQ(e.what(), "Vyk archive exception: Tried to serialize outside block - code: \"7\"");
    }
    EXPECT_EQ(value, c.after);
  }
  // FF FF announces four more bytes, and none follow.
  const Bytes cut = B({0xFF, 0xFF});
  Vyk::ByteVectorArchive countReader(cut);
  EXPECT_THROW(Vyk::ReadArchiveCount(countReader), Vyk::IArchiveException);
}
