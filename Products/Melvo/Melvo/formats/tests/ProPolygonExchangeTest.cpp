// Polygons to and from Terramodel projects: the export's bytes against records laid out by hand
// from the project store's tables, its refusals (each naming the file), and the import's element
// list read from a project laid out by hand.

#include "ProPolygonExchange.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "ByteLists.h"
#include "ScopedEnvironment.h"
#include "TempFolder.h"
#include "UserInterface.h"

using namespace Vyk::Melvo::Imports;
using Vyk::Test::B;
using Vyk::Test::Bytes;
using Vyk::Test::Cat;
using Vyk::Test::Of;

namespace {

// Little-endian pieces of a hand-laid record.
Bytes I32(int32_t v) {
  Bytes b(4);
  for (int i = 0; i < 4; ++i) b[i] = static_cast<uint8_t>(static_cast<uint32_t>(v) >> (8 * i));
  return b;
}
Bytes F64(double v) {
  uint64_t u = 0;
  std::memcpy(&u, &v, 8);
  Bytes b(8);
  for (int i = 0; i < 8; ++i) b[i] = static_cast<uint8_t>(u >> (8 * i));
  return b;
}
Bytes Text(const std::string& s) { return Cat({I32(static_cast<int32_t>(s.size())), Of(s)}); }

// CRC-32 of ISO 3309 (reflected polynomial 0xEDB88320), bit by bit.
uint32_t Crc32(const Bytes& bytes) {
  uint32_t crc = 0xFFFFFFFFu;
  for (uint8_t byte : bytes) {
    crc ^= byte;
    for (int k = 0; k < 8; ++k) crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
  }
  return ~crc;
}

Bytes ReadAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

bool Contains(const Bytes& haystack, const Bytes& needle) {
  return std::search(haystack.begin(), haystack.end(), needle.begin(), needle.end()) != haystack.end();
}

CRealPolygon Ring(std::initializer_list<std::array<double, 3>> points) {
  CRealPolygon ring;
  for (const auto& p : points) ring.AddPoint(p[0], p[1], p[2]);
  return ring;
}

class ProPolygonExchangeTest : public ::testing::Test {
 protected:
  void SetUp() override { environment.Set("VYK_DATA_DIR", data.Path().c_str()); }  // no template
  Vyk::Test::CTempFolder folder{"proexchange"};
  Vyk::Test::CTempFolder data{"proexchangedata"};
  Vyk::Test::CScopedEnvironment environment;
  Vyk::Ui::CRecordingUserInterface ui;
  Vyk::Ui::CScopedUserInterface scoped{ui};
};

TEST_F(ProPolygonExchangeTest, ColourNamesAreTheEnginesSixteen) {
  const auto names = CExportPolyToProModel::ColourNames();
  ASSERT_EQ(names.size(), 16u);
  EXPECT_EQ(names[0], "Black");
  EXPECT_EQ(names[7], "Light gray");
  EXPECT_EQ(names[12], "Red");
  EXPECT_EQ(names[15], "White");
}

// A one-point ring becomes a point element, a longer ring a set of new points, all on the layer
// named as entered in the chosen colour; the records are compared with bytes laid out by hand.
TEST_F(ProPolygonExchangeTest, ExportWritesRingsAsPointAndSetRecords) {
  CExportPolyToProModel model({Ring({{10, 20, -3}}), Ring({{0, 0, 0}, {5, 0, 1}, {5, 2.5, 2}}), CRealPolygon()}, "Hull");
  model.path = folder.File("hull.pro");
  model.colour = 12;
  std::string message;
  ASSERT_TRUE(model.Write(message)) << message;
  const Bytes file = ReadAll(model.path);
  ASSERT_GT(file.size(), 224u);
  EXPECT_EQ(Bytes(file.begin(), file.begin() + 8), B({0x56, 0x59, 0x4B, 0x54, 0x50, 0x52, 0x4A, 0x1A}));
  // The check sum closes the file.
  const Bytes body(file.begin(), file.end() - 4);
  EXPECT_EQ(Bytes(file.end() - 4, file.end()), I32(static_cast<int32_t>(Crc32(body))));

  // Layer "Hull": colour 12, second colour, line style, visible, not locked, no terrain model.
  EXPECT_TRUE(Contains(file, Cat({Text("Hull"), I32(12)})));
  // The lone point: type 1, its layer, colour 12, and after its name point number and x y z.
  const Bytes pointTail = Cat({Text("Hull"), I32(0), /* point number */ I32(1), F64(10), F64(20), F64(-3)});
  EXPECT_TRUE(Contains(file, pointTail));
  // The ring's three points, numbered on, then the set naming them.
  for (const auto& [number, x, y, z] : {std::tuple{2, 0.0, 0.0, 0.0}, {3, 5.0, 0.0, 1.0}, {4, 5.0, 2.5, 2.0}}) {
    SCOPED_TRACE(number);
    EXPECT_TRUE(Contains(file, Cat({I32(0), I32(number), F64(x), F64(y), F64(z)})));
  }
  EXPECT_TRUE(Contains(file, Cat({Text("Hull"), I32(0), /* count */ I32(3), I32(2), I32(3), I32(4)})));
  // Without the attribute definition file (none in this data folder) the writer writes the
  // records without attributes, as laid out above, and shows nothing: its caller asked for no
  // messages.
  EXPECT_TRUE(ui.Messages().empty()) << ui.Messages().front().text;
}

TEST_F(ProPolygonExchangeTest, ExportRefusalsNameTheFile) {
  {
    std::ofstream(folder.File("notes.pro")) << "not a project\n";
  }
  struct Case {
    const char* name;
    std::string path;
    std::string layer;
    std::string named;  // what the message must name
  } cases[] = {
      {"no file", "", "Hull", "No PRO file"},
      {"empty name", folder.File("a.pro"), "", folder.File("a.pro")},
      {"missing folder", folder.File("missing/b.pro"), "Hull", folder.File("missing/b.pro")},
      {"not a project", folder.File("notes.pro"), "Hull", folder.File("notes.pro")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CExportPolyToProModel model({Ring({{1, 2, 3}})}, c.layer);
    model.path = c.path;
    std::string message;
    EXPECT_FALSE(model.Write(message));
    EXPECT_NE(message.find(c.named), std::string::npos) << message;
  }
  // The text file is left as it was.
  EXPECT_EQ(ReadAll(folder.File("notes.pro")), Of("not a project\n"));
}

// A project laid out by hand: one layer "QUAY" with a polyline "Wall" (3 vertices), a free point
// and a set "Route A" over two points.
Bytes HandMadeProject() {
  Bytes header = Cat({B({0x56, 0x59, 0x4B, 0x54, 0x50, 0x52, 0x4A, 0x1A}), I32(1), I32(1), I32(0)});
  header = Cat({header, F64(1.0), F64('M')});
  for (int i = 0; i < 10; ++i) header = Cat({header, F64(0)});
  for (int i = 0; i < 15; ++i) header = Cat({header, I32(0)});
  for (int i = 0; i < 4; ++i) header = Cat({header, F64(0)});
  header = Cat({header, I32(0), I32(-1), I32(1)});
  const Bytes layer = Cat({Text("QUAY"), I32(3), I32(3), I32(0), I32(1), I32(0), I32(0)});
  auto common = [](int type, const std::string& name) {
    return Cat({B({type}), I32(0), I32(3), I32(0), I32(0), I32(0), I32(0), I32(0), Text(name), I32(0)});
  };
  const Bytes wall = Cat({common(3, "Wall"), I32(3), F64(0), F64(0), F64(0), F64(10), F64(0), F64(0), F64(10), F64(5), F64(0)});
  const Bytes p1 = Cat({common(1, ""), I32(1), F64(100), F64(200), F64(0)});
  const Bytes p2 = Cat({common(1, ""), I32(2), F64(110), F64(200), F64(0)});
  const Bytes free = Cat({common(1, "Buoy"), I32(3), F64(50), F64(50), F64(0)});
  const Bytes route = Cat({common(5, "Route A"), I32(2), I32(1), I32(2)});
  Bytes all = Cat({header, layer, I32(5), wall, p1, p2, free, route});
  return Cat({all, I32(static_cast<int32_t>(Crc32(all)))});
}

TEST_F(ProPolygonExchangeTest, ImportListsLinesAndRoutesOfAHandMadeProject) {
  const std::string path = folder.File("quay.pro");
  {
    const Bytes bytes = HandMadeProject();
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  }
  CImportProToPolyModel model;
  std::string message;
  ASSERT_TRUE(model.Load(path, message)) << message;
  ASSERT_EQ(model.Elements().size(), 2u);
  EXPECT_EQ(model.Elements()[0].name, "Wall");
  EXPECT_EQ(model.Elements()[0].type, "Line");
  EXPECT_EQ(model.Elements()[0].layer, "QUAY");
  EXPECT_EQ(model.Elements()[1].name, "Route A");
  EXPECT_EQ(model.Elements()[1].type, "Route");
  EXPECT_FALSE(model.Choose(2));
  EXPECT_FALSE(model.Choose(-1));
  ASSERT_TRUE(model.Choose(0));
  EXPECT_EQ(model.ChosenName(), "Wall");
  ASSERT_EQ(model.ChosenPolygon().GetCount(), 3u);
  EXPECT_EQ(model.ChosenPolygon()[2].x, 10.0);
  EXPECT_EQ(model.ChosenPolygon()[2].y, 5.0);
  ASSERT_TRUE(model.Choose(1));
  ASSERT_EQ(model.ChosenPolygon().GetCount(), 2u);
  EXPECT_EQ(model.ChosenPolygon()[1].x, 110.0);

  // A damaged copy (a byte changed) and a missing file are refused, naming the file.
  Bytes damaged = HandMadeProject();
  damaged[230] ^= 0x40;
  const std::string bad = folder.File("damaged.pro");
  std::ofstream(bad, std::ios::binary).write(reinterpret_cast<const char*>(damaged.data()), static_cast<std::streamsize>(damaged.size()));
  for (const std::string& p : {bad, folder.File("missing.pro")}) {
    SCOPED_TRACE(p);
    CImportProToPolyModel refused;
    EXPECT_FALSE(refused.Load(p, message));
    EXPECT_NE(message.find(p), std::string::npos) << message;
    EXPECT_TRUE(refused.Elements().empty());
  }
}

}  // namespace
