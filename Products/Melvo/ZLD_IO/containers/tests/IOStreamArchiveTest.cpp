// The archive over a binary file stream: every primitive laid out by hand, and reads that run
// past the end of the file refused with the archive error.

#include "IOStreamArchive.h"

#include <gtest/gtest.h>

#include <fstream>

#include "TempFolder.h"

namespace Vyk {
namespace {

using Bytes = std::vector<uint8_t>;
using Vyk::Test::CTempFolder;
using Vyk::Test::ReadBytes;
using Vyk::Test::WriteBytes;

TEST(IOStreamArchiveTest, PrimitivesInTheirFileForm) {
  CTempFolder folder("iostream");
  const std::string path = folder.File("a.bin");
  {
    // The inner scope closes the stream, which flushes it, before the file is read back as raw
    // bytes.
    std::fstream stream(path, std::ios::out | std::ios::binary | std::ios::trunc);
    IOStreamArchive archive(stream);
    archive.WriteString("ab").WriteBool(true).WriteDouble(1.0).WriteFloat(-2.0f).WriteInt64(-2).WriteUInt64(3);
    archive.WriteInt32(-4).WriteUInt32(0x01020304).WriteInt16(-5).WriteUInt16(0x0607).WriteInt8(-8).WriteUInt8(9);
    archive.WriteBytes("xyz", 3);
  }
  // Multi-byte values lie lowest byte first, and the string carries a 4-byte length ahead of its
  // characters. Negative integers are in two's complement: -5 as an int16 is 0xFFFB, stored FB FF.
  const Bytes expected = {2, 0, 0, 0, 'a', 'b', 1,                         // string, bool
                          0, 0, 0, 0, 0, 0, 0xF0, 0x3F,                    // double 1.0
                          0, 0, 0, 0xC0,                                   // float -2.0
                          0xFE, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF,  // int64 -2
                          3, 0, 0, 0, 0, 0, 0, 0,                          // uint64 3
                          0xFC, 0xFF, 0xFF, 0xFF, 4, 3, 2, 1,              // int32, uint32
                          0xFB, 0xFF, 7, 6, 0xF8, 9, 'x', 'y', 'z'};
  ASSERT_EQ(ReadBytes(path), expected);

  std::fstream stream(path, std::ios::in | std::ios::binary);
  IOStreamArchive archive(stream);
  // Each start value differs from the one written, so a read that left its argument untouched
  // would fail the comparisons below.
  std::string s;
  bool b = false;
  double d = 0;
  float f = 0;
  int64_t i64 = 0;
  uint64_t u64 = 0;
  int32_t i32 = 0;
  uint32_t u32 = 0;
  int16_t i16 = 0;
  uint16_t u16 = 0;
  int8_t i8 = 0;
  uint8_t u8 = 0;
  archive.ReadString(s).ReadBool(b).ReadDouble(d).ReadFloat(f).ReadInt64(i64).ReadUInt64(u64);
  archive.ReadInt32(i32).ReadUInt32(u32).ReadInt16(i16).ReadUInt16(u16).ReadInt8(i8).ReadUInt8(u8);
  // The file has 52 bytes and the reads so far consumed 49, which leaves the raw tail "xyz".
  EXPECT_EQ(archive.RemainingBytes(), 3u);
  char tail[3];
  archive.ReadBytes(tail, 3);
  EXPECT_EQ(s, "ab");
  EXPECT_TRUE(b);
  EXPECT_EQ(d, 1.0);
  EXPECT_EQ(f, -2.0f);
  EXPECT_EQ(i64, -2);
  EXPECT_EQ(u64, 3u);
  EXPECT_EQ(i32, -4);
  EXPECT_EQ(u32, 0x01020304u);
  EXPECT_EQ(i16, -5);
  EXPECT_EQ(u16, 0x0607);
  EXPECT_EQ(i8, -8);
  EXPECT_EQ(u8, 9);
  EXPECT_EQ(archive.RemainingBytes(), 0u);
  EXPECT_THROW(archive.ReadUInt8(u8), IArchiveException) << "a read at the end is refused";
}

TEST(IOStreamArchiveTest, ShortReadsAndOverlongStringsAreRefused) {
  CTempFolder folder("iostream");
  const std::string path = folder.File("a.bin");
  // The second case claims a length of 0x7FFFFFFF, which is 2147483647 characters, with a single
  // byte behind it. The refusal must come from the length check or the read, not from a missing
  // prefix.
  struct Case {
    const char* what;
    Bytes bytes;
  } cases[] = {{"int32 with 3 bytes", {1, 2, 3}}, {"string longer than the file", {0xFF, 0xFF, 0xFF, 0x7F, 'a'}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    WriteBytes(path, c.bytes);
    std::fstream stream(path, std::ios::in | std::ios::binary);
    IOStreamArchive archive(stream);
    try {
      std::string s;
      // The size picks the read: 3 bytes go to the int32, which needs 4, and the 5-byte case goes
      // to the string.
      if (c.bytes.size() == 3) {
        int32_t v = 0;
        archive.ReadInt32(v);
      } else {
        archive.ReadString(s);
      }
      // Reached only when the read did not throw. FAIL returns from the test, so a later case
      // would not run.
      FAIL() << "no error";
    } catch (const IArchiveException& e) {
      // Both kinds of short read must report the same code.
      EXPECT_EQ(e.code(), 7);
    }
  }
}

}  // namespace
}  // namespace Vyk
