// DXF drawings into CAD layers: hand-made drawings whose primitives are worked out by hand.
#include "DxfReader.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <utility>
#include <vector>

#include "TempFolder.h"

namespace Vyk::CadLib {
namespace {

using namespace Vyk::Cad;
using Pairs = std::vector<std::pair<int, std::string>>;

// Writes each pair as two lines, the group code padded on the left to three characters and then
// the value, so code 10 gets one leading blank and code 0 two. An empty value still takes up its
// line, which keeps the pairs in step.
std::string Dxf(const Pairs& pairs) {
  std::string out;
  for (const auto& [code, value] : pairs) {
    std::string c = std::to_string(code);
    // The size test keeps the unsigned subtraction from wrapping for a code of more than three
    // digits.
    out += std::string(c.size() < 3 ? 3 - c.size() : 0, ' ') + c + "\n" + value + "\n";
  }
  return out;
}

// A drawing of the given layers (name, colour) and entity pairs.
std::string Drawing(const std::vector<std::pair<std::string, int>>& layers, const Pairs& entities) {
  // The LAYER table is opened here and closed after the loop, so the layers stand in it in the
  // order given, which decides their keys in the file read.
  Pairs p = {{0, "SECTION"}, {2, "TABLES"}, {0, "TABLE"}, {2, "LAYER"}};
  for (const auto& [name, colour] : layers) {
    p.push_back({0, "LAYER"});
    p.push_back({2, name});
    p.push_back({70, "0"});
    p.push_back({62, std::to_string(colour)});
  }
  // The entity pairs go in unchecked between these fixed parts, so a caller must supply whole
  // entities, each starting with code 0.
  p.insert(p.end(), {{0, "ENDTAB"}, {0, "ENDSEC"}, {0, "SECTION"}, {2, "ENTITIES"}});
  p.insert(p.end(), entities.begin(), entities.end());
  p.insert(p.end(), {{0, "ENDSEC"}, {0, "EOF"}});
  return Dxf(p);
}

// Calls to Read within a test share one folder and one reader, so Error() has to be looked at
// before the next Read.
class DxfReaderTest : public ::testing::Test {
 protected:
  bool Read(const std::string& text, CCadFile& file, const std::string& name = "d.dxf") {
    // Kept as a member because tests compare it with the file's name and search for it in error
    // messages. The ending matters too: a .dwg name is refused even when the text is a valid DXF
    // drawing.
    m_path = m_folder.File(name);
    Vyk::Test::WriteText(m_path, text);
    return m_reader.Read(m_path, file);
  }
  static const CLine& LineAt(const CCadFile& f, int32_t layer, std::size_t i) {
    const auto* line = dynamic_cast<const CLine*>(f.layers.at(layer)->children.at(i).get());
    EXPECT_NE(line, nullptr);
    return *line;
  }
  Vyk::Test::CTempFolder m_folder{"dxfreader"};
  CDxfReader m_reader;
  std::string m_path;
};

TEST_F(DxfReaderTest, LayersKeepTableOrderNamesAndPaletteColours) {
  CCadFile f;
  // If "harbour" did not match the table's "Harbour", it would open a layer of its own and the
  // count below would be 5.
  ASSERT_TRUE(Read(Drawing({{"Harbour", 1}, {"", 8}, {"Grey", 256}},
                           {{0, "LINE"}, {5, "FF"}, {8, "harbour"}, {62, "256"}, {10, "0"}, {20, "0"}, {30, "2"},
                            {11, "1"}, {21, "1"}, {31, "0"},
                            {0, "POINT"}, {5, "100"}, {8, "Piers"}, {62, "1"}, {10, "3"}, {20, "4"}, {30, "-7"}}),
                   f))
      << m_reader.Error();
  EXPECT_EQ(f.name, m_path);
  EXPECT_EQ(f.sourceKind, 3);
  ASSERT_EQ(f.layers.size(), 4u);  // three of the table, then "Piers" which only an entity names
  const auto& harbour = *f.layers.at(0);
  EXPECT_EQ(harbour.identifier, 0);
  EXPECT_EQ(std::get<std::string>(harbour.attributes.at(CadAttrName)), "Harbour");
  EXPECT_EQ(std::get<int32_t>(harbour.attributes.at(CadAttrColor)), 0x0000FF);  // red in the low byte
  EXPECT_EQ(std::get<int32_t>(harbour.attributes.at(CadAttrSourceColor)), 0x0000FF);
  EXPECT_EQ(std::get<std::string>(f.layers.at(1)->attributes.at(CadAttrName)), "0");
  EXPECT_EQ(std::get<int32_t>(f.layers.at(1)->attributes.at(CadAttrColor)), 0x414141);  // (65, 65, 65)
  EXPECT_EQ(f.layers.at(2)->attributes.count(CadAttrColor), 0u);  // 256 is no palette colour
  EXPECT_EQ(std::get<std::string>(f.layers.at(3)->attributes.at(CadAttrName)), "Piers");

  // The line (layer named in another case) has no colour of its own: by layer.
  ASSERT_EQ(harbour.children.size(), 1u);
  const CLine& line = LineAt(f, 0, 0);
  // Handles are read as hexadecimal: FF is 255, and the 100 of the point below is 256.
  EXPECT_EQ(line.identifier, 0xFF);
  EXPECT_EQ(line.attributes.count(CadAttrColor), 0u);
  EXPECT_EQ(std::get<float>(line.attributes.at(CadAttrElevation)), 2.0f);
  EXPECT_EQ(line.points, (std::vector<Point>{{0, 0}, {1, 1}}));

  const auto* point = dynamic_cast<const CPoint*>(f.layers.at(3)->children.at(0).get());
  ASSERT_NE(point, nullptr);
  EXPECT_EQ(point->identifier, 0x100);
  EXPECT_EQ(std::get<int32_t>(point->attributes.at(CadAttrColor)), 0x0000FF);
  EXPECT_EQ(std::get<float>(point->attributes.at(CadAttrElevation)), -7.0f);
}

TEST_F(DxfReaderTest, CurvesAndPolylinesBecomeTheirVertexLists) {
  CCadFile f;
  ASSERT_TRUE(Read(Drawing({{"0", 7}},
                           {// circle r 10 at (100, 200)
                            {0, "CIRCLE"}, {8, "0"}, {10, "100"}, {20, "200"}, {30, "0"}, {40, "10"},
                            // arc r 1 from 350 to 10 degrees: a sweep of 20
                            {0, "ARC"}, {8, "0"}, {10, "0"}, {20, "0"}, {30, "0"}, {40, "1"}, {50, "350"}, {51, "10"},
                            // closed and open three-vertex polylines
                            {0, "POLYLINE"}, {8, "0"}, {66, "1"}, {70, "1"},
                            {0, "VERTEX"}, {8, "0"}, {10, "0"}, {20, "0"}, {30, "1"},
                            {0, "VERTEX"}, {8, "0"}, {10, "5"}, {20, "0"}, {30, "2"},
                            {0, "VERTEX"}, {8, "0"}, {10, "5"}, {20, "5"}, {30, "3"},
                            {0, "SEQEND"}, {8, "0"},
                            {0, "LWPOLYLINE"}, {8, "0"}, {90, "3"}, {70, "0"}, {38, "-12.5"},
                            {10, "0"}, {20, "0"}, {10, "5"}, {20, "0"}, {10, "5"}, {20, "5"},
                            // a half circle by bulge 1 from (0, 0) to (2, 0), counter-clockwise: below
                            {0, "LWPOLYLINE"}, {8, "0"}, {90, "2"}, {70, "0"},
                            {10, "0"}, {20, "0"}, {42, "1"}, {10, "2"}, {20, "0"},
                            {0, "3DFACE"}, {8, "0"}, {10, "0"}, {20, "0"}, {30, "0"}, {11, "1"}, {21, "0"}, {31, "0"},
                            {12, "1"}, {22, "1"}, {32, "0"}, {13, "0"}, {23, "1"}, {33, "0"}}),
                   f))
      << m_reader.Error();
  const auto& layer = *f.layers.at(0);
  // The VERTEX and SEQEND records feed the POLYLINE before them and add no child of their own.
  ASSERT_EQ(layer.children.size(), 6u);

  const CLine& circle = LineAt(f, 0, 0);
  // Steps of 5 degrees give 350 / 5 + 1 = 71 points. No point is made at 355, so the closing
  // segment spans the last 10 degrees.
  ASSERT_EQ(circle.points.size(), 72u);  // 71 points from bearing 0 to 350, then the first
  EXPECT_EQ(circle.points.front(), circle.points.back());
  EXPECT_NEAR(circle.points[0].x, 100.0, 1e-12);
  EXPECT_NEAR(circle.points[0].y, 210.0, 1e-12);
  EXPECT_NEAR(circle.points[18].x, 110.0, 1e-12);  // bearing 90: east
  EXPECT_NEAR(circle.points[70].x, 100.0 + 10.0 * std::sin(350.0 * M_PI / 180.0), 1e-12);

  // Sweep 20, radius 1: 24 segments of 5/6 degree; bearings from 100 (angle 350) down to 80.
  const CLine& arc = LineAt(f, 0, 1);
  ASSERT_EQ(arc.points.size(), 25u);
  // A bearing runs clockwise from +y, so x takes the sine and y the cosine. An angle a has the
  // bearing 90 - a, which turns 350 into -260, the same as 100.
  EXPECT_NEAR(arc.points.front().x, std::sin(100.0 * M_PI / 180.0), 1e-12);
  EXPECT_NEAR(arc.points.front().y, std::cos(100.0 * M_PI / 180.0), 1e-12);
  EXPECT_NEAR(arc.points.back().x, std::cos(10.0 * M_PI / 180.0), 1e-12);
  EXPECT_NEAR(arc.points.back().y, std::sin(10.0 * M_PI / 180.0), 1e-12);
  EXPECT_NEAR(arc.points[12].x, 1.0, 1e-12);  // halfway: angle 0

  const CLine& closed = LineAt(f, 0, 2);
  // Flag 1 in code 70 closes the line by repeating its first vertex, so three vertices give four
  // points; the open line below keeps its three.
  EXPECT_EQ(closed.points, (std::vector<Point>{{0, 0}, {5, 0}, {5, 5}, {0, 0}}));
  EXPECT_EQ(std::get<float>(closed.attributes.at(CadAttrElevation)), 3.0f);  // the last vertex
  const CLine& open = LineAt(f, 0, 3);
  EXPECT_EQ(open.points.size(), 3u);
  // The vertices of an LWPOLYLINE have x and y alone, so the height comes from code 38 for the
  // whole line.
  EXPECT_EQ(std::get<float>(open.attributes.at(CadAttrElevation)), -12.5f);

  // Bulge 1: 180 degrees of radius 1 round (1, 0), 24 segments of 7.5 degrees, through (1, -1).
  const CLine& bulge = LineAt(f, 0, 4);
  // A bulge is the tangent of a quarter of the arc's angle: 4 * atan(1) is 180 degrees.
  ASSERT_EQ(bulge.points.size(), 25u);
  // Exact, unlike the checks on the points between: the ends must be the drawing's own vertices,
  // without rounding from sine and cosine.
  EXPECT_EQ(bulge.points.front(), (Point{0, 0}));
  EXPECT_EQ(bulge.points.back(), (Point{2, 0}));
  EXPECT_NEAR(bulge.points[12].x, 1.0, 1e-12);
  EXPECT_NEAR(bulge.points[12].y, -1.0, 1e-12);
  for (const Point& p : bulge.points) EXPECT_NEAR(std::hypot(p.x - 1.0, p.y), 1.0, 1e-12);

  const CLine& face = LineAt(f, 0, 5);
  EXPECT_EQ(face.points, (std::vector<Point>{{0, 0}, {1, 0}, {1, 1}, {0, 1}, {0, 0}}));
  EXPECT_EQ(face.attributes.count(CadAttrElevation), 0u);
}

TEST_F(DxfReaderTest, EllipsesTextsMirroredEntitiesAndPolyfaces) {
  CCadFile f;
  ASSERT_TRUE(Read(Drawing({{"0", 7}},
                           {// an ellipse, major axis 2 along +y, ratio 0.5, from pi/2 to an end below it
                            {0, "ELLIPSE"}, {8, "0"}, {10, "10"}, {20, "0"}, {30, "0"}, {11, "0"}, {21, "2"}, {31, "0"},
                            {40, "0.5"}, {41, "1.5707963267948966"}, {42, "0"},
                            {0, "TEXT"}, {8, "0"}, {10, "1"}, {20, "2"}, {30, "0"}, {40, "3"}, {1, "Pier A"}, {50, "30"},
                            // a line seen from below: x mirrored
                            {0, "LINE"}, {8, "0"}, {10, "1"}, {20, "2"}, {30, "0"}, {11, "3"}, {21, "4"}, {31, "0"},
                            {210, "0"}, {220, "0"}, {230, "-1"},
                            {0, "POLYLINE"}, {8, "0"}, {66, "1"}, {70, "64"}, {71, "3"}, {72, "1"},
                            {0, "VERTEX"}, {8, "0"}, {10, "0"}, {20, "0"}, {30, "0"}, {70, "192"},
                            {0, "VERTEX"}, {8, "0"}, {10, "4"}, {20, "0"}, {30, "0"}, {70, "192"},
                            {0, "VERTEX"}, {8, "0"}, {10, "4"}, {20, "3"}, {30, "0"}, {70, "192"},
                            {0, "VERTEX"}, {8, "0"}, {10, "0"}, {20, "0"}, {30, "0"}, {70, "128"},
                            {71, "1"}, {72, "-2"}, {73, "3"},
                            {0, "SEQEND"}, {8, "0"}}),
                   f))
      << m_reader.Error();
  const auto& layer = *f.layers.at(0);
  ASSERT_EQ(layer.children.size(), 4u);

  // The end raised by 2 pi: three quarters of a turn, 54 points 5 degrees apart, then the end.
  const CLine& ellipse = LineAt(f, 0, 0);
  // The major axis (0, 2) is given relative to the centre (10, 0). The minor axis is that vector
  // turned left by 90 degrees and scaled by the ratio 0.5, so (-1, 0).
  ASSERT_EQ(ellipse.points.size(), 55u);
  // Parameter pi/2 lies on the minor axis, left of the major axis (+y): at (10 - 1, 0).
  EXPECT_NEAR(ellipse.points.front().x, 9.0, 1e-12);
  EXPECT_NEAR(ellipse.points.front().y, 0.0, 1e-12);
  EXPECT_NEAR(ellipse.points[18].x, 10.0, 1e-12);  // parameter pi: the major axis' far end
  EXPECT_NEAR(ellipse.points[18].y, -2.0, 1e-12);
  EXPECT_NEAR(ellipse.points.back().x, 10.0, 1e-12);  // parameter 2 pi: the major axis' end
  EXPECT_NEAR(ellipse.points.back().y, 2.0, 1e-12);

  const auto* text = dynamic_cast<const CPoint*>(layer.children[1].get());
  ASSERT_NE(text, nullptr);
  EXPECT_EQ(std::get<std::string>(text->attributes.at(CadAttrText)), "Pier A");
  // The height of 3 in the drawing is divided by 1000.
  EXPECT_EQ(std::get<float>(text->attributes.at(CadAttrTextHeight)), 0.003f);
  // The sign turns: 30 in code 50 is counter-clockwise, and the attribute holds -30.
  EXPECT_EQ(std::get<float>(text->attributes.at(CadAttrAngle)), -30.0f);
  EXPECT_EQ(std::get<int32_t>(text->attributes.at(CadAttrTextGround)), 1);

  // Codes 210 to 230 give the direction (0, 0, -1), for which x changes sign and y stays: (1, 2)
  // becomes (-1, 2).
  EXPECT_EQ(LineAt(f, 0, 2).points, (std::vector<Point>{{-1, 2}, {-3, 4}}));
  // The last VERTEX adds no corner but refers to the three before it by position, counting from 1,
  // in codes 71 to 73. The minus on -2 does not change which vertex is meant, and the face closes
  // with its first corner.
  EXPECT_EQ(LineAt(f, 0, 3).points, (std::vector<Point>{{0, 0}, {4, 0}, {4, 3}, {0, 0}}));
}

TEST_F(DxfReaderTest, UnsupportedEntitiesAreReportedOnceByName) {
  CCadFile f;
  const Pairs hatch = {{0, "HATCH"}, {8, "0"}, {10, "0"}, {20, "0"}, {30, "0"}, {2, "SOLID"}, {70, "1"},
                       {71, "0"}, {91, "0"}, {75, "0"}, {76, "1"}, {98, "0"}};
  // HATCH goes in twice and MTEXT once, so three skipped entities must give two notes, in order of
  // first appearance.
  Pairs entities = hatch;
  entities.insert(entities.end(), hatch.begin(), hatch.end());
  entities.insert(entities.end(), {{0, "MTEXT"}, {8, "0"}, {10, "0"}, {20, "0"}, {30, "0"}, {1, "x"}});
  // An unsupported entity is no failure: the read succeeds and the layer is there, but empty.
  ASSERT_TRUE(Read(Drawing({{"0", 7}}, entities), f)) << m_reader.Error();
  EXPECT_EQ(m_reader.Notes(), (std::vector<std::string>{"DXF/DWG Reader : Unsupported entity type : HATCH",
                                                        "DXF/DWG Reader : Unsupported entity type : MTEXT"}));
  EXPECT_TRUE(f.layers.at(0)->children.empty());
}

TEST_F(DxfReaderTest, RefusedDrawingsLeaveTheFileAlone) {
  struct Case {
    const char* name;
    std::string text;
    const char* says;
  };
  // Valid by itself, so the first two cases fail for the name or the cut and not for the content.
  const std::string good = Drawing({{"0", 7}}, {{0, "POINT"}, {8, "0"}, {10, "1"}, {20, "1"}, {30, "0"}});
  // The first case keeps the good text and changes just the file ending. The second loses 10
  // characters: the last pair, code 0 with EOF, takes 8 with its line ends, so the cut also
  // removes the line end and the C of the ENDSEC before it. The third is complete but has no
  // TABLES section.
  const std::vector<Case> cases = {
      {"plan.dwg", good, "not supported"},
      {"cut.dxf", good.substr(0, good.size() - 10), "cut short"},
      {"bare.dxf", Dxf({{0, "SECTION"}, {2, "ENTITIES"}, {0, "ENDSEC"}, {0, "EOF"}}), "no layers"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CCadFile f;
    f.name = "kept";
    // The name and layer 5 are set before the read, so a reader that filled the file as it went
    // and then failed would be noticed.
    f.Layer(5);
    EXPECT_FALSE(Read(c.text, f, c.name));
    EXPECT_NE(m_reader.Error().find(m_path), std::string::npos) << m_reader.Error();
    EXPECT_NE(m_reader.Error().find(c.says), std::string::npos) << m_reader.Error();
    EXPECT_EQ(f.name, "kept");
    EXPECT_EQ(f.layers.size(), 1u);
  }
}

}  // namespace
}  // namespace Vyk::CadLib
