// The DXF drawing reader on hand-made files: the layer table in order, entities of model and
// paper space with handle, layer, colour, extrusion and data, polyface faces, entities the
// library skips, and the files it must refuse.
#include "DxfDrawing.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "ScopedLocale.h"
#include "TempFolder.h"

namespace Vyk::CadIo {
namespace {

using Pairs = std::vector<std::pair<int, std::string>>;

// A DXF text from group code / value pairs, codes right-aligned in three columns as AutoCAD writes.
std::string Dxf(const Pairs& pairs) {
  std::string out;
  for (const auto& [code, value] : pairs) {
    std::string c = std::to_string(code);
    out += std::string(c.size() < 3 ? 3 - c.size() : 0, ' ') + c + "\n" + value + "\n";
  }
  return out;
}

// A drawing: two layers (the first switched off: colour -3), a block whose line must not count,
// then in ENTITIES a line with a long handle and a -z extrusion, a polyface mesh of three
// vertices and one face, a bulged closed lightweight polyline, a hatch (which the library does
// not pass on), a text, and a line in paper space.
Pairs Sample() {
  return {
      {0, "SECTION"}, {2, "TABLES"}, {0, "TABLE"}, {2, "LAYER"},
      {0, "LAYER"}, {2, "Roads"}, {70, "0"}, {62, "-3"}, {6, "CONTINUOUS"},
      {0, "LAYER"}, {2, "Depth"}, {70, "0"}, {62, "5"}, {6, "CONTINUOUS"},
      {0, "ENDTAB"}, {0, "ENDSEC"},
      {0, "SECTION"}, {2, "BLOCKS"},
      {0, "BLOCK"}, {8, "0"}, {2, "B1"}, {70, "0"}, {10, "0"}, {20, "0"}, {30, "0"},
      {0, "LINE"}, {5, "99"}, {8, "Depth"}, {10, "7"}, {20, "7"}, {30, "0"}, {11, "8"}, {21, "8"}, {31, "0"},
      {0, "ENDBLK"}, {0, "ENDSEC"},
      {0, "SECTION"}, {2, "ENTITIES"},
      {0, "LINE"}, {5, "1A2B3C4D5E6F7081"}, {8, "Roads"}, {62, "1"},
      {10, "1.5"}, {20, "2.5"}, {30, "0.25"}, {11, "3"}, {21, "4"}, {31, "0"},
      {210, "0"}, {220, "0"}, {230, "-1"},
      {0, "POLYLINE"}, {5, "2F"}, {8, "Depth"}, {66, "1"}, {10, "0"}, {20, "0"}, {30, "0"},
      {70, "64"}, {71, "3"}, {72, "1"},
      {0, "VERTEX"}, {5, "30"}, {8, "Depth"}, {10, "0"}, {20, "0"}, {30, "-1"}, {70, "192"},
      {0, "VERTEX"}, {5, "31"}, {8, "Depth"}, {10, "10"}, {20, "0"}, {30, "-2"}, {70, "192"},
      {0, "VERTEX"}, {5, "32"}, {8, "Depth"}, {10, "10"}, {20, "10"}, {30, "-3"}, {70, "192"},
      {0, "VERTEX"}, {5, "33"}, {8, "Depth"}, {10, "0"}, {20, "0"}, {30, "0"}, {70, "128"},
      {71, "1"}, {72, "-2"}, {73, "3"},
      {0, "SEQEND"}, {5, "34"}, {8, "Depth"},
      {0, "LWPOLYLINE"}, {5, "40"}, {100, "AcDbEntity"}, {8, ""}, {62, "256"}, {100, "AcDbPolyline"},
      {90, "3"}, {70, "1"}, {38, "-4.5"},
      {10, "0"}, {20, "0"}, {42, "1"}, {10, "2"}, {20, "0"}, {10, "2"}, {20, "2"},
      {0, "HATCH"}, {5, "41"}, {8, "Roads"}, {62, "3"}, {10, "0"}, {20, "0"}, {30, "0"},
      {2, "SOLID"}, {70, "1"}, {71, "0"}, {91, "0"}, {75, "0"}, {76, "1"}, {98, "0"},
      {0, "TEXT"}, {5, "42"}, {8, "Roads"}, {10, "5"}, {20, "6"}, {30, "0"}, {40, "2.5"},
      {1, "Buoy 3"}, {50, "30"},
      {0, "LINE"}, {5, "43"}, {67, "1"}, {8, "Sheet"}, {10, "0"}, {20, "0"}, {30, "0"},
      {11, "1"}, {21, "1"}, {31, "0"},
      {0, "ENDSEC"}, {0, "EOF"}};
}

class DxfDrawingTest : public ::testing::Test {
 protected:
  std::string Write(const std::string& name, const std::string& text) {
    const std::string path = m_folder.File(name);
    Vyk::Test::WriteText(path, text);
    return path;
  }
  Vyk::Test::CTempFolder m_folder{"cadio"};
};

TEST_F(DxfDrawingTest, ReadsLayersAndEntitiesOfBothSpacesInOrder) {
  // Numbers must not follow the program's locale.
  Vyk::Test::CScopedGlobalLocale german("de_DE.UTF-8");
  sDxfDrawing d;
  std::string error;
  ASSERT_TRUE(ReadDxfDrawing(Write("a.dxf", Dxf(Sample())), d, error)) << error;

  ASSERT_EQ(d.layers.size(), 2u);
  EXPECT_EQ(d.layers[0].name, "Roads");
  EXPECT_EQ(d.layers[0].colour, 3);  // switched off, colour kept
  EXPECT_EQ(d.layers[1].name, "Depth");
  EXPECT_EQ(d.layers[1].colour, 5);

  const auto& model = d.entities[0];
  ASSERT_EQ(model.size(), 5u);  // the block's line is not part of the drawing
  std::vector<std::string> types;
  for (const auto& e : model) types.push_back(e.type);
  EXPECT_EQ(types, (std::vector<std::string>{"LINE", "POLYLINE", "LWPOLYLINE", "HATCH", "TEXT"}));

  const sDxfEntity& line = model[0];
  EXPECT_TRUE(line.supported);
  EXPECT_EQ(line.handle, 0x5E6F7081u);  // the low four bytes of the eight
  EXPECT_EQ(line.layer, "Roads");
  EXPECT_EQ(line.colour, 1);
  EXPECT_TRUE(line.hasExtrusion);
  EXPECT_EQ(line.extrusionZ, -1.0);
  ASSERT_EQ(line.points.size(), 2u);
  EXPECT_EQ(line.points[0].x, 1.5);
  EXPECT_EQ(line.points[0].y, 2.5);
  EXPECT_EQ(line.points[0].z, 0.25);
  EXPECT_EQ(line.points[1].x, 3.0);
  EXPECT_EQ(line.points[1].y, 4.0);

  const sDxfEntity& mesh = model[1];
  EXPECT_EQ(mesh.handle, 0x2Fu);
  EXPECT_EQ(mesh.flags, 64);
  EXPECT_FALSE(mesh.hasExtrusion);
  EXPECT_EQ(mesh.extrusionZ, 1.0);
  ASSERT_EQ(mesh.points.size(), 3u);  // the face record is no vertex
  EXPECT_EQ(mesh.points[2].x, 10.0);
  EXPECT_EQ(mesh.points[2].z, -3.0);
  ASSERT_EQ(mesh.faces.size(), 1u);
  EXPECT_EQ(mesh.faces[0], (std::array<int, 4>{1, -2, 3, 0}));

  const sDxfEntity& lw = model[2];
  EXPECT_EQ(lw.layer, "0");  // an empty layer name
  EXPECT_EQ(lw.colour, 256);
  EXPECT_EQ(lw.flags, 1);
  EXPECT_EQ(lw.elevation, -4.5);
  ASSERT_EQ(lw.points.size(), 3u);
  EXPECT_EQ(lw.points[0].bulge, 1.0);
  EXPECT_EQ(lw.points[1].bulge, 0.0);
  EXPECT_EQ(lw.points[2].y, 2.0);

  const sDxfEntity& hatch = model[3];
  EXPECT_FALSE(hatch.supported);
  EXPECT_EQ(hatch.handle, 0x41u);
  EXPECT_EQ(hatch.layer, "Roads");
  EXPECT_EQ(hatch.colour, 3);

  const sDxfEntity& text = model[4];
  EXPECT_EQ(text.text, "Buoy 3");
  EXPECT_EQ(text.height, 2.5);
  EXPECT_EQ(text.rotation, 30.0);
  EXPECT_EQ(text.points[0].x, 5.0);
  EXPECT_EQ(text.points[0].y, 6.0);

  ASSERT_EQ(d.entities[1].size(), 1u);
  EXPECT_EQ(d.entities[1][0].type, "LINE");
  EXPECT_EQ(d.entities[1][0].layer, "Sheet");
  EXPECT_EQ(d.entities[1][0].handle, 0x43u);
}

TEST_F(DxfDrawingTest, CurvesKeepTheirParameters) {
  const Pairs pairs = {
      {0, "SECTION"}, {2, "ENTITIES"},
      {0, "CIRCLE"}, {5, "A"}, {8, "0"}, {10, "1"}, {20, "2"}, {30, "3"}, {40, "4.5"},
      {0, "ARC"}, {5, "B"}, {8, "0"}, {10, "0"}, {20, "0"}, {30, "0"}, {40, "2"}, {50, "350"}, {51, "10"},
      {0, "ELLIPSE"}, {5, "C"}, {8, "0"}, {10, "1"}, {20, "1"}, {30, "0"}, {11, "0"}, {21, "3"}, {31, "0"},
      {40, "0.5"}, {41, "0"}, {42, "6.283185307179586"},
      {0, "POINT"}, {5, "D"}, {8, "0"}, {10, "-1"}, {20, "-2"}, {30, "-3"},
      {0, "3DFACE"}, {5, "E"}, {8, "0"}, {10, "0"}, {20, "0"}, {30, "0"}, {11, "1"}, {21, "0"}, {31, "0"},
      {12, "1"}, {22, "1"}, {32, "0"}, {13, "0"}, {23, "1"}, {33, "0"},
      {0, "ENDSEC"}, {0, "EOF"}};
  sDxfDrawing d;
  std::string error;
  ASSERT_TRUE(ReadDxfDrawing(Write("c.dxf", Dxf(pairs)), d, error)) << error;
  const auto& e = d.entities[0];
  ASSERT_EQ(e.size(), 5u);
  EXPECT_EQ(e[0].radius, 4.5);
  EXPECT_EQ(e[0].points[0].z, 3.0);
  EXPECT_EQ(e[1].start, 350.0);
  EXPECT_EQ(e[1].end, 10.0);
  EXPECT_EQ(e[2].points[1].y, 3.0);
  EXPECT_EQ(e[2].ratio, 0.5);
  EXPECT_DOUBLE_EQ(e[2].end, 6.283185307179586);
  EXPECT_EQ(e[3].points[0].z, -3.0);
  ASSERT_EQ(e[4].points.size(), 4u);
  EXPECT_EQ(e[4].points[2].y, 1.0);
  EXPECT_TRUE(d.layers.empty());
}

TEST_F(DxfDrawingTest, RefusesWhatItCannotReadNamingTheFile) {
  std::string whole = Dxf(Sample());
  struct Case {
    const char* name;
    std::string content;
    const char* says;
  };
  const std::vector<Case> cases = {
      {"cut.dxf", whole.substr(0, whole.size() * 2 / 3), "cut short"},
      {"noend.dxf", whole.substr(0, whole.find("  0\nEOF")), "cut short"},
      {"plan.dwg", whole, "not supported"},
      {"disguised.dxf", std::string("AC1015") + std::string(200, '\0'), "not supported"},
      {"binary.dxf", std::string("AutoCAD Binary DXF\r\n\x1a") + std::string(40, '\0'), "not supported"},
      {"text.dxf", "just some words\nof a letter\n", "not a DXF file"},
      {"empty.dxf", "", "not a DXF file"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string path = Write(c.name, c.content);
    sDxfDrawing d;
    d.layers.push_back({"stale", 1});
    std::string error;
    EXPECT_FALSE(ReadDxfDrawing(path, d, error));
    EXPECT_NE(error.find(path), std::string::npos) << error;
    EXPECT_NE(error.find(c.says), std::string::npos) << error;
    EXPECT_TRUE(d.layers.empty() && d.entities[0].empty());
  }
  sDxfDrawing d;
  std::string error;
  EXPECT_FALSE(ReadDxfDrawing(m_folder.File("missing.dxf"), d, error));
  EXPECT_NE(error.find("missing.dxf: cannot open"), std::string::npos) << error;
}

TEST_F(DxfDrawingTest, TruncationAtAnyLineNeverCrashesOrPassesAsWhole) {
  const std::string whole = Dxf(Sample());
  for (std::size_t cut = 0; cut < whole.size(); cut += 7) {
    const std::string path = Write("t.dxf", whole.substr(0, cut));
    sDxfDrawing d;
    std::string error;
    // A cut before "EOF" is refused; one inside the marker's own line may still read it.
    if (cut < whole.rfind("EOF")) EXPECT_FALSE(ReadDxfDrawing(path, d, error)) << cut;
    else ReadDxfDrawing(path, d, error);
  }
}

TEST_F(DxfDrawingTest, DamagedValuesNeverCrash) {
  // Counts that lie (a vertex count far beyond the vertices, or negative), and numbers that are
  // none, in the places the library reads them.
  for (const char* count : {"2000000000", "-5", "0", "x"}) {
    SCOPED_TRACE(count);
    Pairs pairs = Sample();
    for (auto& [code, value] : pairs)
      if (code == 90 || code == 71 || code == 72 || code == 91 || code == 40) value = count;
    sDxfDrawing d;
    std::string error;
    const bool read = ReadDxfDrawing(Write("lie.dxf", Dxf(pairs)), d, error);
    if (std::string(count) == "2000000000" || std::string(count) == "-5") {
      EXPECT_FALSE(read);
      EXPECT_NE(error.find("lie.dxf: damaged drawing: a LWPOLYLINE at line"), std::string::npos) << error;
      EXPECT_NE(error.find("declares " + std::string(count) + " items (group 90)"), std::string::npos) << error;
    }
  }
  // Single bytes changed anywhere.
  const std::string whole = Dxf(Sample());
  unsigned seed = 12345;
  for (int round = 0; round < 1500; ++round) {
    std::string damaged = whole;
    seed = seed * 1103515245u + 12345u;
    const std::size_t at = (seed >> 8) % damaged.size();
    seed = seed * 1103515245u + 12345u;
    static const char kBytes[] = "0123456789-.eE \n\rAZ\x01\xff";
    damaged[at] = kBytes[(seed >> 8) % (sizeof kBytes - 1)];
    sDxfDrawing d;
    std::string error;
    ReadDxfDrawing(Write("flip.dxf", damaged), d, error);
  }
}

}  // namespace
}  // namespace Vyk::CadIo
