/*
 * Checks the reader of binary exchange files against files built byte by byte. CWdx starts with a
 * header and two tables, and each test chains records onto it. The fixture's Read writes those
 * bytes to a temporary folder, clears the result and runs the reader, after which the tests
 * inspect layers and primitives. Records follow the tables without a count, so the reader has to
 * consume each one exactly to find the next. The last test cuts and flips a file with all the
 * record kinds used here, expecting a result or an error that names the file.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>

#include "GreatCircle.h"
#include "LittleEndian.h"
#include "TempFolder.h"
#include "WdxReader.h"

using namespace Vyk::Cad;
using namespace Vyk::CadLib;

namespace {

constexpr double kDegree = 1.0 / 57.29577951308232;  // radians

// An exchange file laid out by hand: header, two line styles (solid, dashed), two layers.
struct CWdx {
  // The 32 header bytes hold a filler, and the reads still have to succeed: the reader must not
  // depend on their content.
  std::vector<uint8_t> b = std::vector<uint8_t>(32, 0xAB);
  CWdx() {
    // Both tables open with a 0 and a count of 2. A style is its name, a number of values and the
    // values: none for "solid", two for "dash". A layer is its name and colour.
    I32(0).I32(2).Text("solid").I32(0).Text("dash").I32(2).I32(5).I32(5);
    I32(0).I32(2).Text("Quay").I32(0x0000FF).Text("Depth").I32(0x00FF00);
  }
  // The comma operator appends first and then yields *this, which lets the calls be chained in
  // file order.
  CWdx& I32(int32_t v) { return Vyk::LE::Append<int32_t>(b, v), *this; }
  CWdx& F64(double v) { return Vyk::LE::Append<double>(b, v), *this; }
  CWdx& U8(int v) { return b.push_back(static_cast<uint8_t>(v)), *this; }
  // Text is stored as a 32-bit byte count followed by the bytes, with no terminator.
  CWdx& Text(const std::string& t) {
    I32(static_cast<int32_t>(t.size()));
    b.insert(b.end(), t.begin(), t.end());
    return *this;
  }
  // Positions are stored in radians, longitude first, while the reader returns degrees: Pos(5, 53)
  // must come back as x = 5, y = 53.
  CWdx& Pos(double lonDegrees, double latDegrees) { return F64(lonDegrees * kDegree).F64(latDegrees * kDegree); }
  // Layer and style are positions in the tables, counted from 0, so layer 1 is "Depth" and style 1
  // is "dash".
  CWdx& Header(int32_t type, int32_t layer, int32_t colour, int32_t style) {
    return I32(type).I32(layer).I32(colour).I32(style);
  }
};

class WdxReaderTest : public ::testing::Test {
 protected:
  // The result is replaced before each read but the reader is kept, so repeated reads also show
  // that nothing carries over from the one before.
  bool Read(const std::vector<uint8_t>& bytes, const std::string& name = "d.wdx") {
    path = folder.File(name);
    Vyk::Test::WriteBytes(path, bytes);
    file = CCadFile();
    return reader.Read(path, file);
  }
  const CPrimitiveCollection& Layer(int32_t key) { return *file.layers.at(key); }
  Vyk::Test::CTempFolder folder;
  std::string path;
  CWdxReader reader;
  CCadFile file;
};

TEST_F(WdxReaderTest, LayersPolylinesAndTheLineStyleClass) {
  CWdx w;
  w.Header(2, 1, 0x123456, 1).I32(2).Pos(4, 52).Pos(5, 53);
  w.Header(2, 7, 1, 0).I32(1).Pos(1, 1);             // a layer the table lacks: skipped whole
  w.Header(2, 0, 9, 5).I32(3).Pos(1, 2).Pos(200, 0).Pos(3, 4);  // style 5 not in the table
  ASSERT_TRUE(Read(w.b)) << reader.Error();
  EXPECT_EQ(file.name, path);
  EXPECT_EQ(file.sourceKind, 1);
  EXPECT_EQ(file.sourceCount, 0);
  EXPECT_GT(file.sourceTime, 0.0);
  ASSERT_EQ(file.layers.size(), 2u);
  EXPECT_EQ(std::get<std::string>(Layer(0).attributes.Get(CadAttrName)), "Quay");
  EXPECT_EQ(std::get<int32_t>(Layer(1).attributes.Get(CadAttrSourceColor)), 0x00FF00);
  ASSERT_EQ(Layer(1).children.size(), 1u);
  const auto& dashed = dynamic_cast<const CLine&>(*Layer(1).children[0]);
  EXPECT_EQ(dashed.identifier, 1);
  EXPECT_EQ(std::get<int32_t>(dashed.attributes.Get(CadAttrColor)), 0x123456);
  EXPECT_EQ(std::get<int32_t>(dashed.attributes.Get(CadAttrLineStyle)), 1);
  ASSERT_EQ(dashed.points.size(), 2u);
  EXPECT_NEAR(dashed.points[1].x, 5, 1e-12);
  EXPECT_NEAR(dashed.points[1].y, 53, 1e-12);
  const auto& other = dynamic_cast<const CLine&>(*Layer(0).children.at(0));
  // The line before has identifier 1 and this one 2, so the record skipped for its unknown layer
  // used up no number.
  EXPECT_EQ(other.identifier, 2);
  // Style 5 is outside the table and falls back to style 0; the line itself is kept.
  EXPECT_EQ(std::get<int32_t>(other.attributes.Get(CadAttrLineStyle)), 0);
  ASSERT_EQ(other.points.size(), 2u);  // the vertex at longitude 200 left out
  EXPECT_NEAR(other.points[1].x, 3, 1e-12);
}

TEST_F(WdxReaderTest, AVersionRecordAddsTheBoxAndTheTextFlag) {
  CWdx w;
  // The two positions lie 2 arc minutes apart, and the text height must come out as 1.0. The angle
  // is in degrees and turns the other way: 30 becomes 330, and -30 below becomes 30.
  w.Header(5, 0, 7, 0).Text("A").Pos(4, 52).Pos(4, 52 + 2.0 / 60).F64(30).I32(3);  // version 0
  // From this record on, text records carry two box positions and a flag before the text. The
  // record read before it had neither.
  w.I32(6).I32(3);
  // The flag of 1 announces two alignment numbers at the end, here 11 and 12. The next record has
  // flag 0 and none, and it reads correctly only if these were consumed.
  w.Header(5, 1, 8, 0).Pos(0, 0).Pos(9, 9).U8(1).Text("B").Pos(5, 53).Pos(5, 53).F64(-30).I32(4).I32(11).I32(12);
  w.Header(5, 1, 8, 0).Pos(0, 0).Pos(9, 9).U8(0).Text("C").Pos(6, 53).Pos(6, 53).F64(0).I32(5);
  ASSERT_TRUE(Read(w.b)) << reader.Error();
  const auto& a = dynamic_cast<const CPoint&>(*Layer(0).children.at(0));
  EXPECT_NEAR(a.x, 4, 1e-12);
  EXPECT_EQ(std::get<std::string>(a.attributes.Get(CadAttrText)), "A");
  EXPECT_NEAR(std::get<float>(a.attributes.Get(CadAttrTextHeight)), 1.0f, 1e-5);
  EXPECT_EQ(std::get<float>(a.attributes.Get(CadAttrAngle)), 330.0f);
  EXPECT_EQ(std::get<int32_t>(a.attributes.Get(CadAttrTextParam3)), 3);
  EXPECT_EQ(std::get<int32_t>(a.attributes.Get(CadAttrTextGround)), 1);
  EXPECT_FALSE(a.attributes.Has(CadAttrTextAlign1));
  ASSERT_EQ(Layer(1).children.size(), 2u);
  const auto& b = *Layer(1).children[0];
  EXPECT_EQ(std::get<std::string>(b.attributes.Get(CadAttrText)), "B");
  EXPECT_EQ(std::get<float>(b.attributes.Get(CadAttrAngle)), 30.0f);
  EXPECT_EQ(std::get<int32_t>(b.attributes.Get(CadAttrTextAlign1)), 11);
  EXPECT_EQ(std::get<int32_t>(b.attributes.Get(CadAttrTextAlign2)), 12);
  EXPECT_EQ(std::get<std::string>(Layer(1).children[1]->attributes.Get(CadAttrText)), "C");
  EXPECT_FALSE(Layer(1).children[1]->attributes.Has(CadAttrTextAlign1));
}

TEST_F(WdxReaderTest, CirclesAndArcs) {
  CWdx w;
  w.Header(3, 0, 1, 0).Pos(4, 52).Pos(4, 52);     // coinciding positions
  w.Header(3, 0, 1, 0).Pos(4, 0).Pos(4, 1);       // radius 60 arc minutes
  w.Header(4, 0, 1, 0).Pos(4, 0).Pos(4, 1).F64(270 * kDegree).F64(360 * kDegree);  // 0 to 90 degrees
  ASSERT_TRUE(Read(w.b)) << reader.Error();
  const auto& children = Layer(0).children;
  ASSERT_EQ(children.size(), 3u);
  const auto& dot = dynamic_cast<const CLine&>(*children[0]).points;
  // A radius of zero still gives the full 25 vertices, all on the centre, and no invalid
  // coordinates.
  ASSERT_EQ(dot.size(), 25u);
  for (const auto& p : dot) {
    EXPECT_NEAR(p.x, 4, 1e-12);
    EXPECT_NEAR(p.y, 52, 1e-12);
  }
  const auto& circle = dynamic_cast<const CLine&>(*children[1]).points;
  ASSERT_EQ(circle.size(), 25u);  // 24 segments of 15 degrees, closed
  for (std::size_t i = 0; i < circle.size(); ++i) {
    double distance = 0, course = 0;
    // Measuring back from the centre at latitude 0, longitude 4 checks each vertex by its distance
    // in arc minutes and its course.
    Vyk::GreatCircleInverse(0, 4, circle[i].y, circle[i].x, distance, course);
    EXPECT_NEAR(distance, 60, 1e-9) << i;
    // Bearings run down from 360 by 15; the longitude mirrored about the centre turns them.
    EXPECT_NEAR(std::remainder(course - i * 15.0, 360.0), 0.0, 1e-6) << i;
  }
  const auto& arc = dynamic_cast<const CLine&>(*children[2]).points;
  ASSERT_EQ(arc.size(), 25u);  // at least 24 segments, whatever the sweep: 3.75 degrees each
  EXPECT_NEAR(arc.front().x, 3, 1e-9);  // the end angle 90, east, mirrored about the centre
  EXPECT_NEAR(arc.front().y, 0, 1e-9);
  EXPECT_NEAR(arc.back().x, 4, 1e-9);   // the start angle 0: due north
  EXPECT_NEAR(arc.back().y, 1, 1e-9);
}

TEST_F(WdxReaderTest, AMissingOrCutFileIsRefusedNamingIt) {
  CCadFile untouched;
  // A layer put in beforehand shows that a missing file leaves the caller's data as it was.
  untouched.Layer(3);
  EXPECT_FALSE(reader.Read(folder.File("none.wdx"), untouched));
  EXPECT_NE(reader.Error().find("none.wdx"), std::string::npos) << reader.Error();
  EXPECT_EQ(untouched.layers.size(), 1u);
  CWdx w;
  // The record announces three vertices but holds one.
  w.Header(2, 0, 1, 0).I32(3).Pos(1, 1);
  EXPECT_FALSE(Read(w.b, "cut.wdx"));
  EXPECT_NE(reader.Error().find("cut.wdx"), std::string::npos) << reader.Error();
  // Both tables were complete before the cut, yet a refused read must not hand over their layers.
  EXPECT_TRUE(file.layers.empty());
  // An unknown record type ends the records without error.
  CWdx ended;
  ended.Header(2, 0, 1, 0).I32(1).Pos(1, 1).I32(99).I32(1234567);
  ASSERT_TRUE(Read(ended.b)) << reader.Error();
  EXPECT_EQ(Layer(0).children.size(), 1u);
}

TEST_F(WdxReaderTest, TruncationsAndByteFlipsNeverCrash) {
  CWdx w;
  w.Header(2, 0, 1, 1).I32(2).Pos(1, 1).Pos(2, 2);
  w.Header(3, 1, 1, 0).Pos(4, 52).Pos(4, 52.5);
  w.Header(4, 1, 1, 0).Pos(4, 52).Pos(4, 52.5).F64(1).F64(2);
  w.I32(6).I32(3);
  w.Header(5, 0, 7, 0).Pos(0, 0).Pos(1, 1).U8(1).Text("T").Pos(4, 52).Pos(4, 52).F64(30).I32(3).I32(1).I32(2);
  const auto good = w.b;
  ASSERT_TRUE(Read(good));
  // Tries each shorter length, from an empty file to one byte missing.
  for (std::size_t n = 0; n < good.size(); ++n) {
    SCOPED_TRACE(n);
    const bool read = Read({good.begin(), good.begin() + static_cast<std::ptrdiff_t>(n)}, "sweep.wdx");
    // A cut exactly between two records reads what came before it.
    if (!read) {
      ASSERT_NE(reader.Error().find("sweep.wdx"), std::string::npos) << reader.Error();
    }
  }
  for (std::size_t i = 0; i < good.size(); ++i) {
    // The masks flip the lowest bit, a high bit and the whole byte. A flipped count or length can
    // ask for far more data than the file holds.
    for (uint8_t mask : {0x01, 0x40, 0xFF}) {
      auto bytes = good;
      bytes[i] ^= mask;
      // A flip may leave a readable file, so only a refusal is checked for its message.
      if (!Read(bytes, "sweep.wdx")) {
        ASSERT_NE(reader.Error().find("sweep.wdx"), std::string::npos) << i << ": " << reader.Error();
      }
    }
  }
  // Two files are expected, d.wdx from the first read and sweep.wdx, rewritten on each pass: the
  // reader leaves nothing else in the folder.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder.Path()), std::filesystem::directory_iterator()), 2);
}

}  // namespace
