// Files written by the program, compared byte for byte with files laid out by hand from the
// record tables: the offsets below are summed from the block sizes (header 1408, block header
// 28, payloads 82, 256, 128004, 5324, 364, 32004, 32004, 34004 and 4 + 30 x section size), the
// field values and coordinate fractions are worked out by hand.

#include <gtest/gtest.h>

#include "ZLD.h"
#include "ZLDTestSupport.h"

using namespace VYK::ZLD2;
using namespace ZLDTest;

namespace {

void PutText(std::vector<uint8_t>& b, std::size_t at, const std::u16string& text) {
  for (std::size_t i = 0; i < text.size(); ++i) Put<char16_t>(b, at + 2 * i, text[i]);
}

void ExpectSameBytes(const std::vector<uint8_t>& actual, const std::vector<uint8_t>& expected) {
  ASSERT_EQ(actual.size(), expected.size());
  for (std::size_t i = 0; i < expected.size(); ++i)
    ASSERT_EQ(actual[i], expected[i]) << "first difference at byte " << i;
}

}  // namespace

// The calls of one import, in the order the import plug-in makes them: a line file, a system, a
// transducer, a ping with its transducer position, two soundings (one with a TPE quality word
// and ping, one by the short form), the first sounding's height changed before the save.
TEST(ZLDGolden, ImportSequenceIsByteForByteTheLayout) {
  CTempFolder dir;
  const std::string path = dir.File("import.zld");
  {
    CZLD model;
    ASSERT_TRUE(model.Create(path));
    ASSERT_TRUE(model.IsOpen());
    ASSERT_TRUE(model.IsTpeEnabled());
    const int line = model.AddLineFile("Line 7", "D:\\survey\\line7.kvd", "Harbour", "J\xC3\xB8rn", "Vessel A");
    ASSERT_EQ(line, 0);
    const int system = model.AddSystem(line, 12, 0x41, 0.25, "EM 2040");
    ASSERT_EQ(system, 0);
    const int transducer = model.AddTransducer(system, 3, 400, 0.5, -0.25, 1.75);
    ASSERT_EQ(transducer, 0);
    const int ping = model.AddPing(system, transducer, 1000, 0x40000, 3600.5, 0.125, 5, 399);
    ASSERT_EQ(ping, 0);
    ASSERT_EQ(model.AddTransducerPosition(10500.0, -2600.0, -1.5f), 0);
    const uint32_t tpe = (300u << 16) | 150u;  // vertical 3.00, horizontal 1.50
    ASSERT_TRUE(model.AddSounding(11250.0, -2500.0, -12.5, &tpe, ping, 17, 0x00800000, 0x0100));
    ASSERT_TRUE(model.AddSounding(10000.0, -1250.0, 3.25, 1));
    // Bit 23: the correction round(0.25 x 100) = 25 is stored divided by 10, toward zero: 2.
    ASSERT_TRUE(model.SetHeight(0, 0, false, -12.25));
    EXPECT_TRUE(model.FlushBlocks());
    EXPECT_TRUE(model.EndImport());
  }

  CHandFile f(20090618);
  // Model header: both soundings in root column 2, row -1.
  std::vector<uint8_t> header(82, 0);
  Put<double>(header, 0, 5000.0);
  Put<int32_t>(header, 8, 5000);
  Put<double>(header, 12, 10000.0);
  Put<double>(header, 20, 11250.0);
  Put<double>(header, 28, -2500.0);
  Put<double>(header, 36, -1250.0);
  Put<double>(header, 44, -12.5);
  Put<double>(header, 52, 3.25);
  Put<double>(header, 60, -9.25);
  Put<uint8_t>(header, 68, 0);
  Put<int64_t>(header, 69, 2);
  Put<int32_t>(header, 77, 1);
  EXPECT_EQ(f.AddBlock(100, 20050225, header), 1436);
  EXPECT_EQ(f.AddBlock(111, 20101021, std::vector<uint8_t>(256, 0)), 1546);

  std::vector<uint8_t> lines(128004, 0);
  Put<int32_t>(lines, 0, 1);
  PutText(lines, 4 + 0, u"Line 7");
  PutText(lines, 4 + 512, u"D:\\survey\\line7.kvd");
  PutText(lines, 4 + 1024, u"Harbour");
  PutText(lines, 4 + 1536, u"J\u00F8rn");
  PutText(lines, 4 + 2048, u"Vessel A");
  EXPECT_EQ(f.AddBlock(104, 20050225, lines), 1830);

  std::vector<uint8_t> systems(5324, 0);
  Put<int32_t>(systems, 0, 1);
  Put<int32_t>(systems, 4 + 0, 0);
  Put<int32_t>(systems, 4 + 4, 12);
  Put<int32_t>(systems, 4 + 8, 0x41);
  Put<double>(systems, 4 + 12, 0.25);
  PutText(systems, 4 + 20, u"EM 2040");
  EXPECT_EQ(f.AddBlock(105, 20050225, systems), 129862);

  std::vector<uint8_t> transducers(364, 0);
  Put<int32_t>(transducers, 0, 1);
  Put<int32_t>(transducers, 4 + 0, 0);
  Put<int32_t>(transducers, 4 + 4, 3);
  Put<int32_t>(transducers, 4 + 8, 400);
  Put<double>(transducers, 4 + 12, 0.5);
  Put<double>(transducers, 4 + 20, -0.25);
  Put<double>(transducers, 4 + 28, 1.75);
  EXPECT_EQ(f.AddBlock(106, 20050225, transducers), 135214);

  std::vector<uint8_t> pings(32004, 0);
  Put<int32_t>(pings, 0, 1);
  Put<int16_t>(pings, 4 + 0, 0);
  Put<int16_t>(pings, 4 + 2, 0);
  Put<int32_t>(pings, 4 + 4, 1000);
  Put<int32_t>(pings, 4 + 8, 0x40000);
  Put<double>(pings, 4 + 12, 3600.5);
  Put<double>(pings, 4 + 20, 0.125);
  Put<uint16_t>(pings, 4 + 28, 5);
  Put<int16_t>(pings, 4 + 30, 399);
  EXPECT_EQ(f.AddBlock(107, 20050225, pings), 135606);

  std::vector<uint8_t> positions(32004, 0);
  Put<int32_t>(positions, 0, 1);
  Put<double>(positions, 4 + 0, 10500.0);
  Put<double>(positions, 4 + 8, -2600.0);
  Put<float>(positions, 4 + 16, -1.5f);
  EXPECT_EQ(f.AddBlock(110, 20060606, positions), 167638);

  // The directory is appended when the first section is registered, then its sounding block.
  std::vector<uint8_t> directory(34004, 0);
  Put<int32_t>(directory, 0, 1);
  PutDescriptor(directory, 4, 0, -1, 10000.0, -5000.0, 233702, 0);
  EXPECT_EQ(f.AddBlock(101, 20040427, directory), 199670);

  // x 11250 in the root square [10000, 15000): 0.25 x 4294967295 = 1073741823.75, truncated;
  // y -2500 in [-5000, 0): 0.5 x 4294967295 -> 2147483647; y -1250: 0.75 x ... -> 3221225471.
  // The first sounding was changed before its first write: it goes out as it is, bit 7 set.
  std::vector<uint8_t> soundings(150004, 0);
  Put<int32_t>(soundings, 0, 2);
  PutSounding(soundings, 4, 1073741823u, 2147483647u, -12.5f, 2, 0x012C0096u, 0, 17, 0x00800000, 0x0180);
  PutSounding(soundings, 34, 0u, 3221225471u, 3.25f, 0, 0u, -1, 0, 0, 0x0001);
  EXPECT_EQ(f.AddBlock(102, 20050225, soundings), 233702);

  const std::vector<uint8_t> expected = f.Finish();
  EXPECT_EQ(expected.size(), 383706u);
  ExpectSameBytes(ReadBytes(path), expected);

  // Read back, the flags come without bit 7 and the height with the scaled correction.
  CZLD model;
  ASSERT_TRUE(model.Open(path, true));
  SZLDSounding s;
  ASSERT_TRUE(model.GetSounding(0, 0, s));
  EXPECT_EQ(s.flags, 0x0100);
  EXPECT_DOUBLE_EQ(s.height, -12.5 + 2 * 10 / 100.0);
  EXPECT_EQ(s.tpeH, 1.5);
  EXPECT_EQ(s.tpeV, 3.0);
}

// Section size 2: the third sounding of a root square goes to a new child in the lower-right
// quadrant; the directory gets its second descriptor and the header the deepest level 1.
TEST(ZLDGolden, ChildSectionIsByteForByteTheLayout) {
  CTempFolder dir;
  const std::string path = dir.File("child.zld");
  {
    CZLD model;
    ASSERT_TRUE(model.Create(path, 5000.0, 2));
    ASSERT_TRUE(model.AddSounding(625.0, 625.0, -1.0, 0));
    ASSERT_TRUE(model.AddSounding(1250.0, 625.0, -2.0, 0));
    ASSERT_TRUE(model.AddSounding(3750.0, 1250.0, -3.0, 0x0001));
  }

  CHandFile f(20090618);
  std::vector<uint8_t> header(82, 0);
  Put<double>(header, 0, 5000.0);
  Put<int32_t>(header, 8, 2);
  Put<double>(header, 12, 625.0);
  Put<double>(header, 20, 3750.0);
  Put<double>(header, 28, 625.0);
  Put<double>(header, 36, 1250.0);
  Put<double>(header, 44, -3.0);
  Put<double>(header, 52, -1.0);
  Put<double>(header, 60, -6.0);
  Put<uint8_t>(header, 68, 1);
  Put<int64_t>(header, 69, 3);
  Put<int32_t>(header, 77, 2);
  EXPECT_EQ(f.AddBlock(100, 20050225, header), 1436);
  EXPECT_EQ(f.AddBlock(111, 20101021, std::vector<uint8_t>(256, 0)), 1546);

  std::vector<uint8_t> directory(34004, 0);
  Put<int32_t>(directory, 0, 2);
  PutDescriptor(directory, 4, 0, -1, 0.0, 0.0, 35862, 0);
  PutDescriptor(directory, 4 + 34, 1, 0, 2500.0, 0.0, 35954, 1);
  EXPECT_EQ(f.AddBlock(101, 20040427, directory), 1830);

  // Fractions of the root square (0, 0), also in the child: 625 -> 0.125 x 4294967295 =
  // 536870911.875 -> 536870911; 1250 -> 1073741823; 3750 -> 3221225471.
  std::vector<uint8_t> root(64, 0), child(64, 0);
  Put<int32_t>(root, 0, 2);
  PutSounding(root, 4, 536870911u, 536870911u, -1.0f, 0, 0u, -1, 0, 0, 0);
  PutSounding(root, 34, 1073741823u, 536870911u, -2.0f, 0, 0u, -1, 0, 0, 0);
  Put<int32_t>(child, 0, 1);
  PutSounding(child, 4, 3221225471u, 1073741823u, -3.0f, 0, 0u, -1, 0, 0, 0x0001);
  EXPECT_EQ(f.AddBlock(102, 20050225, root), 35862);
  EXPECT_EQ(f.AddBlock(102, 20050225, child), 35954);

  const std::vector<uint8_t> expected = f.Finish();
  EXPECT_EQ(expected.size(), 36018u);
  ExpectSameBytes(ReadBytes(path), expected);
}
