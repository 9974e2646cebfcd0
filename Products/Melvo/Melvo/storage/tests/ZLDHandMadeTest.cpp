// Files laid out by hand from the record tables (not by our writer) open and give back what
// they hold, with either magic.

#include <gtest/gtest.h>

#include "ZLD.h"
#include "ZLDSection.h"
#include "ZLDTestSupport.h"

using namespace VYK::ZLD2;
using namespace ZLDTest;

namespace ZLDTest {

// A model of three soundings in two sections (a root at column 2, row -1 and one child in its
// lower-right quadrant), two pings and one string; with the model information only when asked.
std::vector<uint8_t> HandMadeModel(int32_t magic, bool withInfo, uint8_t spotFlag = 1) {
  CHandFile f(magic);
  std::vector<uint8_t> header = EmptyModelHeader();
  Put<double>(header, 12, 10000.5);
  Put<double>(header, 20, 13000.0);
  Put<double>(header, 28, -4000.0);
  Put<double>(header, 36, -1000.0);
  Put<double>(header, 44, -12.5);
  Put<double>(header, 52, -3.0);
  Put<double>(header, 60, -23.0);
  Put<uint8_t>(header, 68, 1);
  Put<int64_t>(header, 69, 3);
  Put<int32_t>(header, 77, 2);
  f.AddBlock(100, 20050225, header);

  std::vector<uint8_t> directory(34004, 0);
  const int64_t directoryAt = f.AddBlock(101, 20040427, directory);
  std::vector<uint8_t> root(150004, 0), child(150004, 0);
  Put<int32_t>(root, 0, 2);
  PutSounding(root, 4, 429496729u /* 0.1 */, 3435973836u /* 0.8 */, -12.5f, 50, (300u << 16) | 150u, 1, 7, 0, 0);
  PutSounding(root, 34, 0u, 4294967295u, -7.5f, -25, 0, 0, 3, 1 << 23, 0x0201);
  Put<int32_t>(child, 0, 1);
  PutSounding(child, 4, 2576980377u /* 0.6 */, 858993459u /* 0.2 */, -3.0f, 0, 0, -1, 0, 0, 0x0081);
  const int64_t rootAt = f.AddBlock(102, 20050225, root);
  const int64_t childAt = f.AddBlock(102, 20050225, child);
  std::vector<uint8_t>& bytes = f.Bytes();
  Put<int32_t>(bytes, static_cast<std::size_t>(directoryAt), 2);
  PutDescriptor(bytes, static_cast<std::size_t>(directoryAt) + 4, 0, -1, 10000.0, -5000.0, rootAt, 0);
  PutDescriptor(bytes, static_cast<std::size_t>(directoryAt) + 38, 1, 0, 12500.0, -5000.0, childAt, 1);

  std::vector<uint8_t> pings(32004, 0);
  Put<int32_t>(pings, 0, 2);
  for (int i = 0; i < 2; ++i) {
    const std::size_t p = 4 + 32 * static_cast<std::size_t>(i);
    Put<int16_t>(pings, p + 0, static_cast<int16_t>(i));
    Put<int16_t>(pings, p + 2, 1);
    Put<int32_t>(pings, p + 4, 1000 + i);
    Put<int32_t>(pings, p + 8, 2000 + i);
    Put<double>(pings, p + 12, 3600.5 + i);
    Put<double>(pings, p + 20, 0.25);
    Put<uint16_t>(pings, p + 28, 5);
    Put<int16_t>(pings, p + 30, 250);
  }
  f.AddBlock(107, 20050225, pings);

  std::vector<uint8_t> strings(41044, 0);
  Put<int32_t>(strings, 0, 1);
  const std::u16string text = u"Hafen Süd";
  for (std::size_t i = 0; i < text.size(); ++i) Put<char16_t>(strings, 4 + 2 * i, text[i]);
  Put<int32_t>(strings, 4 + 4096, static_cast<int32_t>(text.size() * 2));
  Put<int32_t>(strings, 4 + 4100, 42);
  f.AddBlock(109, 20060111, strings);

  if (withInfo) {
    std::vector<uint8_t> info(256, 0);
    Put<uint8_t>(info, 41, spotFlag);
    f.AddBlock(111, 20101021, info);
  }
  return f.Finish();
}

}  // namespace ZLDTest

TEST(ZLDHandMade, OpensWithEitherMagicAndYieldsItsContent) {
  struct Case {
    int32_t magic;
    bool withInfo;
    int spotState;
  };
  const Case cases[] = {{20050315, false, 2}, {20090618, true, 1}, {20050315, true, 1}};
  CTempFolder dir;
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.magic) + (c.withInfo ? " with" : " without") + " model information");
    const std::string path = dir.File("hand.zld");
    const std::vector<uint8_t> bytes = HandMadeModel(c.magic, c.withInfo);
    WriteBytes(path, bytes);
    {
      CZLD model;
      bool isModel = false;
      int32_t magic = 0;
      ASSERT_TRUE(model.OpenAndProbe(path, true, isModel, magic));
      EXPECT_TRUE(isModel);
      EXPECT_EQ(magic, c.magic);
      EXPECT_EQ(model.GetSoundingCount(), 3);
      EXPECT_EQ(model.GetSectionCount(), 2);
      EXPECT_EQ(model.GetSpotSoundingState(), c.spotState);
      EXPECT_TRUE(model.IsTpeEnabled());
      double lo, hi;
      model.GetHeightRange(lo, hi);
      EXPECT_EQ(lo, -12.5);
      EXPECT_EQ(hi, -3.0);

      SZLDSounding s;
      ASSERT_TRUE(model.GetSounding(0, 0, s));
      EXPECT_NEAR(s.x, 10500.0, 1e-5);
      EXPECT_NEAR(s.y, -1000.0, 1e-5);
      EXPECT_EQ(s.storedHeight, -12.5);
      EXPECT_EQ(s.height, -12.0);
      EXPECT_EQ(s.tpeH, 1.5);
      EXPECT_EQ(s.tpeV, 3.0);
      EXPECT_EQ(s.ping, 1);
      EXPECT_EQ(s.beam, 7);
      ASSERT_TRUE(model.GetSounding(0, 1, s));
      EXPECT_EQ(s.x, 10000.0);
      EXPECT_EQ(s.y, 0.0);
      EXPECT_EQ(s.height, -7.5 - 2.5);  // -25 hundredths x 10 (attribute bit 23)
      EXPECT_EQ(s.flags, 0x0201);
      ASSERT_TRUE(model.GetSounding(1, 0, s));
      EXPECT_NEAR(s.x, 13000.0, 1e-5);  // relative to the root square, also in a child
      EXPECT_NEAR(s.y, -4000.0, 1e-5);
      EXPECT_EQ(s.flags, 0x0001);  // the stored bit 7 is not handed out
      EXPECT_FALSE(model.GetSounding(1, 1, s));

      CZLDSection* root = model.FindRoot(2, -1);
      ASSERT_NE(root, nullptr);
      EXPECT_EQ(root->Child(2), model.FindSection(1));

      ASSERT_EQ(model.GetPingCount(), 2);
      int32_t system, transducer, v1, v2, first, last;
      double time, tide;
      ASSERT_TRUE(model.GetPing(1, system, transducer, v1, v2, time, tide, first, last));
      EXPECT_EQ(system, 1);
      EXPECT_EQ(transducer, 1);
      EXPECT_EQ(v1, 1001);
      EXPECT_EQ(v2, 2001);
      EXPECT_EQ(time, 3601.5);
      EXPECT_EQ(tide, 0.25);
      EXPECT_EQ(first, 5);
      EXPECT_EQ(last, 250);
      int32_t tag;
      std::string text;
      ASSERT_TRUE(model.GetString(0, tag, text));
      EXPECT_EQ(tag, 42);
      EXPECT_EQ(text, "Hafen Süd");
      EXPECT_EQ(model.GetLineFileCount(), 0);
    }
    EXPECT_EQ(ReadBytes(path), bytes);  // read-only: untouched
  }
}

// Opened for writing, a hand-made file of the earlier magic takes new soundings after its
// stored ones and keeps its magic.
TEST(ZLDHandMade, EarlierFileContinuesAfterItsStoredSoundings) {
  CTempFolder dir;
  const std::string path = dir.File("hand.zld");
  WriteBytes(path, HandMadeModel(20050315, false));
  {
    CZLD model;
    ASSERT_TRUE(model.Open(path, false));
    ASSERT_TRUE(model.AddSounding(13500.0, -4500.0, -1.0, 0));  // lower-right: the child
    EXPECT_EQ(model.AddPing(0, 0, 0, 0, 0, 0, 0, 0), 2);
    EXPECT_TRUE(model.SetFlags(1, 0, 0x0004));
  }
  const std::vector<uint8_t> b = ReadBytes(path);
  EXPECT_EQ(Get<int32_t>(b, 0), 20050315);
  CZLD model;
  ASSERT_TRUE(model.Open(path, true));
  EXPECT_EQ(model.GetSoundingCount(), 4);
  EXPECT_EQ(model.GetSectionCount(), 2);
  EXPECT_EQ(model.FindSection(1)->Count(), 2);
  SZLDSounding s;
  ASSERT_TRUE(model.GetSounding(1, 1, s));
  EXPECT_NEAR(s.x, 13500.0, 1e-5);
  EXPECT_NEAR(s.y, -4500.0, 1e-5);
  ASSERT_TRUE(model.GetSounding(0, 0, s));
  EXPECT_EQ(s.ping, 1);
  ASSERT_TRUE(model.GetSounding(1, 0, s));
  EXPECT_EQ(s.flags, 0x0004);
  EXPECT_EQ(model.GetPingCount(), 3);
}

// The record lists of a hand-made file of the earlier magic: line file, system, validation node
// and transducer position, and transducers in two blocks (a full one of 10 and one of 3).
TEST(ZLDHandMade, RecordListsComeFromTheirTables) {
  CHandFile f(20050315);
  f.AddBlock(100, 20050225, EmptyModelHeader());

  std::vector<uint8_t> lines(128004, 0);
  Put<int32_t>(lines, 0, 1);
  const std::u16string texts[] = {u"L\u00E4nge 3", u"C:\\kvd\\l3.kvd", u"Rhein", u"M\u00FCller", u"Zeebries"};
  for (int t = 0; t < 5; ++t)
    for (std::size_t i = 0; i < texts[t].size(); ++i)
      Put<char16_t>(lines, 4 + 512 * static_cast<std::size_t>(t) + 2 * i, texts[t][i]);
  f.AddBlock(104, 20050225, lines);

  std::vector<uint8_t> systems(5324, 0);
  Put<int32_t>(systems, 0, 1);
  Put<int32_t>(systems, 4, 0);
  Put<int32_t>(systems, 8, 77);
  Put<int32_t>(systems, 12, 0x2001);
  Put<double>(systems, 16, 0.75);
  const std::u16string systemName = u"Sonar \u2603";
  for (std::size_t i = 0; i < systemName.size(); ++i) Put<char16_t>(systems, 24 + 2 * i, systemName[i]);
  f.AddBlock(105, 20050225, systems);

  for (int block = 0; block < 2; ++block) {
    const int count = block == 0 ? 10 : 3;
    std::vector<uint8_t> transducers(364, 0);
    Put<int32_t>(transducers, 0, count);
    for (int i = 0; i < count; ++i) {
      const std::size_t p = 4 + 36 * static_cast<std::size_t>(i);
      const int id = block * 10 + i;
      Put<int32_t>(transducers, p + 0, 0);
      Put<int32_t>(transducers, p + 4, id);
      Put<int32_t>(transducers, p + 8, 100 + id);
      Put<double>(transducers, p + 12, id * 0.5);
      Put<double>(transducers, p + 20, -id * 0.25);
      Put<double>(transducers, p + 28, id * 2.0);
    }
    f.AddBlock(106, 20050225, transducers);
  }

  std::vector<uint8_t> nodes(3604, 0);
  Put<int32_t>(nodes, 0, 1);
  Put<double>(nodes, 4 + 0, 1.0);   // A
  Put<double>(nodes, 4 + 8, 3.0);   // C
  Put<double>(nodes, 4 + 16, 2.0);  // B
  Put<double>(nodes, 4 + 24, 4.0);  // D
  Put<int32_t>(nodes, 4 + 32, -1);
  f.AddBlock(108, 20050908, nodes);

  std::vector<uint8_t> positions(32004, 0);
  Put<int32_t>(positions, 0, 1);
  Put<double>(positions, 4, 123456.25);
  Put<double>(positions, 12, -654321.5);
  Put<float>(positions, 20, -7.75f);
  f.AddBlock(110, 20060606, positions);

  const std::vector<uint8_t> bytes = f.Finish();
  CTempFolder dir;
  const std::string path = dir.File("lists.zld");
  WriteBytes(path, bytes);
  {
    CZLD model;
    ASSERT_TRUE(model.Open(path, true));
    EXPECT_EQ(model.GetSpotSoundingState(), 2);
    EXPECT_TRUE(model.IsTpeEnabled());
    std::string a, b, c, d, e;
    ASSERT_TRUE(model.GetLineFile(0, a, b, c, d, e));
    EXPECT_EQ(std::vector<std::string>({a, b, c, d, e}),
              std::vector<std::string>({"L\xC3\xA4nge 3", "C:\\kvd\\l3.kvd", "Rhein", "M\xC3\xBCller", "Zeebries"}));
    int32_t lineFile, id, type;
    double pipe;
    std::string name;
    ASSERT_TRUE(model.GetSystem(0, lineFile, id, type, pipe, name));
    EXPECT_EQ(lineFile, 0);
    EXPECT_EQ(id, 77);
    EXPECT_EQ(type, 0x2001);
    EXPECT_EQ(pipe, 0.75);
    EXPECT_EQ(name, "Sonar \xE2\x98\x83");
    ASSERT_EQ(model.GetTransducerCount(), 13);  // (2 - 1) x 10 + 3
    for (int i : {0, 9, 10, 12}) {
      SCOPED_TRACE(i);
      int32_t system, tid, beams;
      double roll, pitch, heading;
      ASSERT_TRUE(model.GetTransducer(i, system, tid, beams, roll, pitch, heading));
      EXPECT_EQ(tid, i);
      EXPECT_EQ(beams, 100 + i);
      EXPECT_EQ(roll, i * 0.5);
      EXPECT_EQ(pitch, -i * 0.25);
      EXPECT_EQ(heading, i * 2.0);
    }
    double va, vb, vc, vd;
    int32_t state;
    ASSERT_TRUE(model.GetValidationNode(0, va, vb, vc, vd, state));
    EXPECT_EQ(std::vector<double>({va, vb, vc, vd}), std::vector<double>({1.0, 2.0, 3.0, 4.0}));
    EXPECT_EQ(state, -1);
    double x, y;
    float z;
    ASSERT_TRUE(model.GetTransducerPosition(0, x, y, z));
    EXPECT_EQ(x, 123456.25);
    EXPECT_EQ(y, -654321.5);
    EXPECT_EQ(z, -7.75f);
  }
  EXPECT_EQ(ReadBytes(path), bytes);

  // Opened for writing, the next transducer goes into slot 3 of the second block.
  {
    CZLD model;
    ASSERT_TRUE(model.Open(path, false));
    EXPECT_EQ(model.AddTransducer(0, 99, 1, 0, 0, 0), 13);
  }
  const std::vector<uint8_t> after = ReadBytes(path);
  CZLDFile file;
  ASSERT_TRUE(file.Open(path, true));
  const SBlockTypeEntry* entry = file.GetEntry(106);
  ASSERT_NE(entry, nullptr);
  EXPECT_EQ(entry->blockCount, 2);
  const std::size_t second = static_cast<std::size_t>(entry->last) + 28;
  EXPECT_EQ(Get<int32_t>(after, second), 4);
  EXPECT_EQ(Get<int32_t>(after, second + 4 + 3 * 36 + 4), 99);
  EXPECT_EQ(Get<int32_t>(after, second + 4 + 2 * 36 + 4), 12);
}

// The spot-sounding state reads the version date of the model-information entry: before
// 20101021 the flag is not trusted (2). Setting the state stamps the entry with 20101021, and
// both reach the file with the save.
TEST(ZLDHandMade, SpotSoundingStateFollowsTheVersionDate) {
  struct Case {
    int32_t version;
    uint8_t flag;
    int state;
  };
  const Case cases[] = {{20090101, 1, 2}, {20101020, 0, 2}, {20101021, 1, 1}, {20101021, 0, 0}, {20200101, 1, 1}};
  CTempFolder dir;
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.version) + " flag " + std::to_string(c.flag));
    CHandFile f(20090618);
    f.AddBlock(100, 20050225, EmptyModelHeader());
    std::vector<uint8_t> info(256, 0);
    Put<uint8_t>(info, 41, c.flag);
    f.AddBlock(111, c.version, info);
    const std::string path = dir.File("spot.zld");
    WriteBytes(path, f.Finish());
    {
      CZLD model;
      ASSERT_TRUE(model.Open(path, false));
      EXPECT_EQ(model.GetSpotSoundingState(), c.state);
      model.SetSpotSoundingState(true);
      EXPECT_EQ(model.GetSpotSoundingState(), 1);
    }
    const std::vector<uint8_t> b = ReadBytes(path);
    EXPECT_EQ(Get<int32_t>(b, 8 + 28 + 4), 111);       // entry 1: type
    EXPECT_EQ(Get<int32_t>(b, 8 + 28 + 8), 20101021);  // its version date, stamped
    EXPECT_EQ(Get<int32_t>(b, 1518 + 20), c.version);  // the block keeps the date it was written with
    EXPECT_EQ(b[1546 + 41], 1);
  }
}
