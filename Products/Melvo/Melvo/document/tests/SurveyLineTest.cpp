// Survey lines: positions along straight and arc sections, section search, chainage, parallel
// lines, and hand-made archives of every stored version.

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "ByteVectorArchive.h"
#include "SurveyLine.h"

namespace {

// Writes fields into a byte vector in the stored order, independently of the records.
struct Bytes {
  std::vector<uint8_t> b;
  Bytes& i32(int32_t v) {
    for (int i = 0; i < 4; ++i) b.push_back(static_cast<uint8_t>(static_cast<uint32_t>(v) >> (8 * i)));
    return *this;
  }
  Bytes& f64(double v) {
    uint64_t u;
    std::memcpy(&u, &v, 8);
    for (int i = 0; i < 8; ++i) b.push_back(static_cast<uint8_t>(u >> (8 * i)));
    return *this;
  }
  // A compact string of fewer than 255 bytes: one length byte, then the bytes.
  Bytes& str(const std::string& s) {
    b.push_back(static_cast<uint8_t>(s.size()));
    b.insert(b.end(), s.begin(), s.end());
    return *this;
  }
};

template <class T>
int LoadError(const std::vector<uint8_t>& bytes, T& record, std::string* text = nullptr) {
  Vyk::ByteVectorArchive archive(bytes);
  try {
    record.Load(archive);
  } catch (const Vyk::IArchiveException& e) {
    if (text) *text = e.what();
    return e.code();
  }
  return 0;
}

}  // namespace

TEST(Section, StraightPositionsAndSideCodes) {
  CSection s(0, 0, 0, 0, 100, 10, 0, 1000, 1100, 0, 0, false, false);  // due north, chainage +1/m
  EXPECT_DOUBLE_EQ(s.Length(), 100.0);
  const auto& p = s.Locate(5, 30);
  EXPECT_NEAR(p.along, 30.0, 1e-12);
  EXPECT_NEAR(p.offset, 5.0, 1e-12);  // east of a northward line is to the right
  EXPECT_NEAR(p.chainage, 1030.0, 1e-12);
  EXPECT_NEAR(p.height, 3.0, 1e-12);
  EXPECT_EQ(s.SideCode(0.009, 50), 0);
  EXPECT_EQ(s.SideCode(5, 50), 2);   // east
  EXPECT_EQ(s.SideCode(-5, 50), 4);  // west
  double x, y;
  s.PointAt(1050, -2, x, y);
  EXPECT_NEAR(x, -2.0, 1e-12);
  EXPECT_NEAR(y, 50.0, 1e-12);
  // A point section: the code from the bearing of the position seen from the point.
  CSection point(10, 10, 0, 10, 10, 0, 0, 0, 1, 0, 0, false, false);
  EXPECT_EQ(point.SideCode(10.005, 10), 0);
  EXPECT_EQ(point.SideCode(10, 5), 3);
}

TEST(Section, ArcGeometry) {
  // A quarter circle of radius 10 turning right (centre to the right of the chord) from (0,0)
  // heading north to (10,10) heading east.
  CSection arc(0, 0, 0, 10, 10, 0, 10, 0, 0, 0, 0, false, false);
  ASSERT_TRUE(arc.IsValid());
  EXPECT_NEAR(arc.CentreX(), 10.0, 1e-9);
  EXPECT_NEAR(arc.CentreY(), 0.0, 1e-9);
  EXPECT_NEAR(arc.StartTangent(), 0.0, 1e-9);
  EXPECT_NEAR(arc.EndTangent(), 90.0, 1e-9);
  EXPECT_NEAR(arc.Length(), 10 * M_PI / 2, 1e-9);
  const double h = 10 / std::sqrt(2.0);
  const auto& p = arc.Locate(10 - h, h);  // the arc's midpoint
  EXPECT_NEAR(p.along, arc.Length() / 2, 1e-9);
  EXPECT_NEAR(p.offset, 0.0, 1e-9);
  EXPECT_NEAR(arc.Locate(10 - h / 2, h / 2).offset, 5.0, 1e-9);  // toward the centre: right
  // A parallel copy keeps the centre.
  const CSection inner = arc.Parallel(2.0);
  EXPECT_NEAR(inner.Radius(), 8.0, 1e-12);
  EXPECT_NEAR(inner.StartX(), 2.0, 1e-12);
  EXPECT_NEAR(inner.CentreX(), 10.0, 1e-9);
  // No circle of radius 4 passes through both ends of a chord of 14.1.
  EXPECT_FALSE(CSection(0, 0, 0, 10, 10, 0, 4, 0, 0, 0, 0, false, false).IsValid());
  CSurveyLine line;
  EXPECT_FALSE(line.SetStraight(0, 0, 0, 10, 10, 0, 0, 1, 4));
}

TEST(SurveyLine, ChainageSelectsSectionsAndClamps) {
  CSurveyLine line;
  line.AppendPoint(0, 0, 0);
  line.AppendPoint(0, 100, 0);
  line.AppendPoint(100, 100, 0);
  ASSERT_EQ(line.type, CSurveyLine::kPolyline);
  line.AssignChainageSteps(0.0);
  EXPECT_TRUE(line.flags & CSurveyLine::kOneToOne);
  double x, y;
  ASSERT_TRUE(line.FromLine(0.0, 0.0, x, y));  // on the first start value: the first section
  EXPECT_NEAR(y, 0.0, 1e-12);
  ASSERT_TRUE(line.FromLine(0.250, 0.0, x, y));  // beyond the last end value: the last section
  EXPECT_NEAR(x, 150.0, 1e-9);
  EXPECT_NEAR(y, 100.0, 1e-9);
  double chainage, offset;
  ASSERT_TRUE(line.ToLine(150, 90, chainage, offset));
  EXPECT_NEAR(chainage, 0.200, 1e-12);  // clamped to the last end value, in kilometres
  EXPECT_NEAR(offset, 10.0, 1e-12);
  ASSERT_TRUE(line.ToLine(-3, 40, chainage, offset));
  EXPECT_NEAR(chainage, 0.040, 1e-12);
  EXPECT_NEAR(offset, -3.0, 1e-12);

  // Decreasing chainage: the clamp works on the reversed range.
  line.AssignChainage(500, 300);
  EXPECT_TRUE(line.flags & CSurveyLine::kOneToOne);
  ASSERT_TRUE(line.ToLine(150, 90, chainage, offset));
  EXPECT_NEAR(chainage, 0.300, 1e-12);
  ASSERT_TRUE(line.ToLine(0, -20, chainage, offset));
  EXPECT_NEAR(chainage, 0.500, 1e-12);
  line.AssignChainage(0, 400);
  EXPECT_TRUE(line.flags & CSurveyLine::kScaled);
}

TEST(SurveyLine, SearchSurvivesAZeroLengthStoredSection) {
  // Built by hand as a damaged file could hold it: a zero-length section inside the line.
  Bytes b;
  b.i32(4).str("n").str("f").i32(2).i32(0).i32(0).i32(CSurveyLine::kDefaultFlags).i32(3);
  auto section = [&](double sx, double sy, double ex, double ey, double c0, double c1) {
    b.i32(3).f64(sx).f64(sy).f64(0).f64(ex).f64(ey).f64(0).f64(0).f64(c0).f64(c1).f64(0).f64(0).i32(0);
  };
  section(0, 0, 0, 100, 0, 100);
  section(0, 100, 0, 100, 100, 100);
  section(0, 100, 100, 100, 100, 200);
  CSurveyLine line;
  ASSERT_EQ(LoadError(b.b, line), 0);
  EXPECT_EQ(line.FindSection(-1, 100.5), 1);  // the zero-length section becomes the cached one
  EXPECT_EQ(line.FindSection(50, 101), 2);     // a window would divide by its zero length
}

TEST(SurveyLine, ParallelLineAndLabels) {
  CSurveyLine source;
  source.AppendPoint(0, 0, 0);
  source.AppendPoint(0, 100, 0);
  source.AppendPoint(100, 100, 0);
  CSurveyLine parallel;
  parallel.MakeParallel(source, 10.0, false);
  EXPECT_EQ(parallel.fileName, "Bargetrack (10)");
  EXPECT_EQ(parallel.offset, 10);
  EXPECT_NEAR(parallel.Sections()[0].StartX(), 10.0, 1e-12);
  EXPECT_NEAR(parallel.Sections()[1].StartX(), parallel.Sections()[0].EndX(), 1e-12);
  parallel.name = "edited";
  parallel.MakeParallel(source, 10.001, false);  // the same parallel line: nothing changes
  EXPECT_EQ(parallel.name, "edited");
  parallel.MakeParallel(source, 10.0, true);
  EXPECT_NEAR(parallel.Sections()[0].StartX(), -10.0, 1e-12);

  struct { int type; const char* first; const char* second; } labels[] = {
      {CSurveyLine::kPoint, "DtP", "BtP (\xC2\xB0)"}, {CSurveyLine::kStraight, "MP", "DX"}, {CSurveyLine::kPolyline, "KP", "DX"}};
  for (const auto& l : labels) {
    CSurveyLine line;
    line.type = l.type;
    std::string a, b;
    line.Labels(a, b);
    EXPECT_EQ(a, l.first);
    EXPECT_EQ(b, l.second);
  }
  // A point line answers distance and bearing to the point, and back.
  CSurveyLine point;
  point.SetPoint(100, 100, 0);
  double d, bearing, x, y;
  ASSERT_TRUE(point.ToLine(100, 90, d, bearing));
  EXPECT_NEAR(d, 10.0, 1e-12);
  EXPECT_NEAR(bearing, 0.0, 1e-12);
  ASSERT_TRUE(point.FromLine(d, bearing, x, y));
  EXPECT_NEAR(y, 90.0, 1e-12);
}

TEST(SurveyLine, HandMadeArchivesOfEveryVersion) {
  const double v[11] = {1, 2, 3, 4, 6, 7, 0, 10, 20, 0.5, 0.25};
  // Sections: version 1 (nine doubles), 2 (nine doubles and two flags), 3 (eleven and flags).
  Bytes s1, s2, s3;
  s1.i32(1);
  s2.i32(2);
  s3.i32(3);
  for (int i = 0; i < 9; ++i) s1.f64(v[i]), s2.f64(v[i]);
  for (double d : v) s3.f64(d);
  s2.i32(0).i32(7);
  s3.i32(3);
  CSection a, b, c;
  ASSERT_EQ(LoadError(s1.b, a), 0);
  ASSERT_EQ(LoadError(s2.b, b), 0);
  ASSERT_EQ(LoadError(s3.b, c), 0);
  EXPECT_DOUBLE_EQ(a.EndY(), 6.0);
  EXPECT_EQ(a.Flags(), 0);
  EXPECT_EQ(b.Flags(), CSection::kBeyondEnd);
  EXPECT_EQ(c.Flags(), 3);
  EXPECT_DOUBLE_EQ(c.Extra2(), 0.25);
  EXPECT_DOUBLE_EQ(c.Length(), 5.0);
  // What our writer writes is version 3 in the same field order.
  std::vector<uint8_t> written;
  Vyk::ByteVectorArchive out(written);
  c.Save(out, 0);
  EXPECT_EQ(written, s3.b);

  Bytes l1, l2, l3, l4;
  l1.i32(1).str("file").f64(0).f64(0).f64(0).f64(50).f64(0).f64(50);
  l2.i32(2).str("name").str("file").i32(1).i32(5).i32(9).i32(1);
  l2.b.insert(l2.b.end(), s3.b.begin(), s3.b.end());
  l3.i32(3).str("name").str("file").i32(1).i32(5).i32(9).i32(1).i32(1);
  l3.b.insert(l3.b.end(), s1.b.begin(), s1.b.end());
  l4.i32(4).str("name").str("file").i32(1).i32(5).i32(9).i32(CSurveyLine::kOtherSide | 4).i32(1);
  l4.b.insert(l4.b.end(), s2.b.begin(), s2.b.end());
  CSurveyLine one, two, three, four;
  ASSERT_EQ(LoadError(l1.b, one), 0);
  EXPECT_EQ(one.fileName, "file");
  EXPECT_EQ(one.name, "");
  EXPECT_DOUBLE_EQ(one.Length(), 50.0);
  // A version-1 line whose two points coincide has no section.
  Bytes l1empty;
  l1empty.i32(1).str("file").f64(7).f64(8).f64(7).f64(8).f64(0).f64(50);
  CSurveyLine pointLike;
  ASSERT_EQ(LoadError(l1empty.b, pointLike), 0);
  EXPECT_EQ(pointLike.fileName, "file");
  EXPECT_TRUE(pointLike.Sections().empty());
  ASSERT_EQ(LoadError(l2.b, two), 0);
  EXPECT_EQ(two.offset, 5);
  EXPECT_EQ(two.further, 9);
  EXPECT_FALSE(two.flags & CSurveyLine::kOtherSide);
  ASSERT_EQ(LoadError(l3.b, three), 0);
  EXPECT_TRUE(three.flags & CSurveyLine::kOtherSide);
  ASSERT_EQ(LoadError(l4.b, four), 0);
  EXPECT_TRUE(four.flags & CSurveyLine::kOtherSide);
  EXPECT_EQ(four.Sections()[0].Flags(), CSection::kBeyondEnd);
  // Written back as version 4, it reads the same.
  std::vector<uint8_t> again;
  Vyk::ByteVectorArchive w(again);
  four.Save(w, 0);
  CSurveyLine reread;
  ASSERT_EQ(LoadError(again, reread), 0);
  std::vector<uint8_t> third;
  Vyk::ByteVectorArchive w3(third);
  reread.Save(w3, 0);
  EXPECT_EQ(third, again);
  EXPECT_EQ(reread.name, "name");
}

TEST(SurveyLine, DamagedArchivesFailCleanly) {
  std::string text;
  Bytes badSection;
  badSection.i32(4);
  CSection s;
  EXPECT_EQ(LoadError(badSection.b, s, &text), 7);
  EXPECT_NE(text.find("Section"), std::string::npos);
  Bytes badLine;
  badLine.i32(5);
  CSurveyLine line;
  EXPECT_EQ(LoadError(badLine.b, line, &text), 7);
  EXPECT_NE(text.find("Survey line"), std::string::npos);
  // A section count far beyond the bytes present, and an arc without a centre.
  Bytes huge;
  huge.i32(4).str("").str("").i32(1).i32(0).i32(0).i32(5).i32(0x7FFFFFFF);
  EXPECT_EQ(LoadError(huge.b, line), 7);
  Bytes arc;
  arc.i32(3).f64(0).f64(0).f64(0).f64(10).f64(10).f64(0).f64(4).f64(0).f64(1).f64(0).f64(0).i32(0);
  EXPECT_EQ(LoadError(arc.b, s), 7);
  // Truncated anywhere: an archive error, never a crash.
  Bytes full;
  full.i32(4).str("n").str("f").i32(1).i32(0).i32(0).i32(5).i32(1);
  full.i32(3);
  for (int i = 0; i < 11; ++i) full.f64(i == 4 ? 5.0 : 0.0);
  full.i32(0);
  for (std::size_t cut = 0; cut < full.b.size(); ++cut) {
    std::vector<uint8_t> part(full.b.begin(), full.b.begin() + static_cast<long>(cut));
    CSurveyLine l;
    EXPECT_EQ(LoadError(part, l), 7) << cut;
  }
}

// The body of the KVD "Survey Line" stream as our writer makes it, against bytes written out by
// hand: int32 version 4, name and file name as compact strings (one length byte below 255, the
// byte FF and a uint16 length from 255 on), the three values, the flags, the section count and
// each section's version-3 body.
TEST(SurveyLine, WriterGoldenBytes) {
  CSurveyLine line;
  ASSERT_TRUE(line.SetStraight(0, 0, 0, 0, 100, 0, 1000, 1100));
  line.name = "L7";
  line.fileName = std::string(255, 'f');
  line.type = CSurveyLine::kPolyline;
  line.offset = -3;
  line.further = 9;
  line.flags = 5;
  std::vector<uint8_t> expected = {
      0x04, 0x00, 0x00, 0x00,  // version 4
      0x02, 'L', '7',          // name: length 2, "L7"
      0xFF, 0xFF, 0x00,        // file name: byte FF, then uint16 255 ...
  };
  expected.insert(expected.end(), 255, 'f');  // ... and its 255 bytes
  const std::vector<uint8_t> tail = {
      0x02, 0x00, 0x00, 0x00,                          // type 2
      0xFD, 0xFF, 0xFF, 0xFF,                          // offset -3
      0x09, 0x00, 0x00, 0x00,                          // further value 9
      0x05, 0x00, 0x00, 0x00,                          // flags 5
      0x01, 0x00, 0x00, 0x00,                          // one section
      0x03, 0x00, 0x00, 0x00,                          // section version 3
      0, 0, 0, 0, 0, 0, 0, 0,                          // start x 0
      0, 0, 0, 0, 0, 0, 0, 0,                          // start y 0
      0, 0, 0, 0, 0, 0, 0, 0,                          // start z 0
      0, 0, 0, 0, 0, 0, 0, 0,                          // end x 0
      0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x59, 0x40,  // end y 100.0
      0, 0, 0, 0, 0, 0, 0, 0,                          // end z 0
      0, 0, 0, 0, 0, 0, 0, 0,                          // radius 0 (straight)
      0x00, 0x00, 0x00, 0x00, 0x00, 0x40, 0x8F, 0x40,  // start chainage 1000.0
      0x00, 0x00, 0x00, 0x00, 0x00, 0x30, 0x91, 0x40,  // end chainage 1100.0
      0, 0, 0, 0, 0, 0, 0, 0,                          // further value 1: 0
      0, 0, 0, 0, 0, 0, 0, 0,                          // further value 2: 0
      0x00, 0x00, 0x00, 0x00,                          // section flags 0
  };
  expected.insert(expected.end(), tail.begin(), tail.end());
  std::vector<uint8_t> written;
  Vyk::ByteVectorArchive out(written);
  line.Save(out, 0);
  EXPECT_EQ(written, expected);

  // Empty names are one zero byte each.
  CSurveyLine empty;
  std::vector<uint8_t> bare;
  Vyk::ByteVectorArchive w(bare);
  empty.Save(w, 0);
  const std::vector<uint8_t> bareExpected = {4, 0, 0, 0, 0x00, 0x00, 1, 0, 0, 0, 0, 0, 0, 0,
                                             0, 0, 0, 0, 5, 0, 0, 0, 0, 0, 0, 0};
  EXPECT_EQ(bare, bareExpected);

  // The same bytes read back give the same line.
  CSurveyLine back;
  ASSERT_EQ(LoadError(expected, back), 0);
  EXPECT_EQ(back.name, "L7");
  EXPECT_EQ(back.fileName, std::string(255, 'f'));
  EXPECT_EQ(back.offset, -3);
  EXPECT_DOUBLE_EQ(back.Sections()[0].EndY(), 100.0);
}

// A compact string keeps the bytes before its first zero byte and consumes all of them, so a
// name padded with zeros by another writer reads as its text and the fields after it stay aligned.
TEST(SurveyLine, PaddedCompactNameReadsAsItsText) {
  Bytes b;
  b.i32(4);
  b.b.insert(b.b.end(), {0x05, 'a', 'b', 0x00, 0x00, 0x00});
  b.str("x.dat").i32(2).i32(7).i32(0).i32(5).i32(0);
  CSurveyLine line;
  ASSERT_EQ(LoadError(b.b, line), 0);
  EXPECT_EQ(line.name, "ab");
  EXPECT_EQ(line.fileName, "x.dat");
  EXPECT_EQ(line.type, CSurveyLine::kPolyline);
  EXPECT_EQ(line.offset, 7);
}

// The calls the level models make: a line reset with its numbers, points added with chainage
// continued, sections appended from records, and sections read back into the outputs given.
TEST(SurveyLine, LevelModelCallsBuildAndReadSections) {
  CSurveyLine line;
  line.AddPoint(1, 1, 1, 0, 0, 0);
  line.Reset("Center Line ", "note", 2, -1, 11);
  EXPECT_EQ(line.GetSectionCount(), 0);
  EXPECT_EQ(line.name, "Center Line ");
  EXPECT_EQ(line.fileName, "note");
  EXPECT_EQ(line.type, 2);
  EXPECT_EQ(line.offset, -1);
  EXPECT_EQ(line.further, 11);

  // Three points: two sections; chainage 0 continues by the length, a given one is kept.
  line.AddPoint(0, 0, 5, 100, 7, 8);
  line.AddPoint(3, 4, 6, 0, 1, 2);
  line.AddPoint(3, 10, 7, 250, 3, 4);
  ASSERT_EQ(line.GetSectionCount(), 2);
  double s[3], e[3], cs = -1, ce = -1, v1 = -1, v2 = -1;
  ASSERT_TRUE(line.GetSection(0, s, e, &cs, &ce, &v1, &v2));
  EXPECT_DOUBLE_EQ(s[0], 0);
  EXPECT_DOUBLE_EQ(s[2], 5);
  EXPECT_DOUBLE_EQ(e[0], 3);
  EXPECT_DOUBLE_EQ(e[1], 4);
  EXPECT_DOUBLE_EQ(cs, 100);
  EXPECT_DOUBLE_EQ(ce, 105);
  EXPECT_DOUBLE_EQ(v1, 1);
  EXPECT_DOUBLE_EQ(v2, 2);
  ASSERT_TRUE(line.GetSection(1, nullptr, e, nullptr, &ce, nullptr, nullptr));
  EXPECT_DOUBLE_EQ(e[1], 10);
  EXPECT_DOUBLE_EQ(ce, 250);

  // Outside the sections the outputs stay as they were.
  for (int index : {-1, 2, 99}) {
    SCOPED_TRACE(index);
    double out[3] = {-5, -5, -5}, c = -5;
    EXPECT_FALSE(line.GetSection(index, out, out, &c, &c, &c, &c));
    EXPECT_EQ(out[0], -5);
    EXPECT_EQ(c, -5);
  }

  // Appended records: the one without length is passed over.
  CSurveyLine::sSectionRecord a, b, c;
  a.start[0] = 0, a.end[0] = 10, a.startChainage = 0, a.endChainage = 10, a.value1 = 4;
  b.start[0] = 10, b.end[0] = 10;  // no length
  c.start[0] = 10, c.end[0] = 10, c.end[1] = 5, c.startChainage = 10, c.endChainage = 15;
  CSurveyLine appended;
  EXPECT_EQ(appended.AppendSections({a, b, c}), 2);
  ASSERT_EQ(appended.GetSectionCount(), 2);
  ASSERT_TRUE(appended.GetSection(1, s, e, &cs, &ce, &v1, nullptr));
  EXPECT_DOUBLE_EQ(s[0], 10);
  EXPECT_DOUBLE_EQ(e[1], 5);
  EXPECT_DOUBLE_EQ(cs, 10);
  EXPECT_DOUBLE_EQ(ce, 15);
}
