/*
 * Checks how a CCadFile is saved, loaded, measured and copied, mostly against bytes laid out by
 * hand rather than bytes the class wrote itself. GoldenDrawing and GoldenBytes describe the same
 * drawing, once as objects and once as a file, so a change to one needs the matching change to the
 * other. CBytes builds the further files, valid and damaged, and the fixture writes them to a
 * temporary folder. The last tests work in memory and cover extents, metadata, deep copies and
 * progress forwarding.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <functional>

#include "CadFile.h"
#include "LittleEndian.h"
#include "TempFolder.h"

using namespace Vyk::Cad;
using namespace Vyk::CadLib;

namespace {

// Byte builder for files laid out by hand from the format's tables.
struct CBytes {
  // The calls append here in the order they are chained, so an expression reads like the file from
  // left to right.
  std::vector<uint8_t> b;
  // The comma operator appends and then yields the builder itself, which is what makes chaining
  // possible.
  CBytes& U8(int v) { return b.push_back(static_cast<uint8_t>(v)), *this; }
  CBytes& I16(int16_t v) { return Vyk::LE::Append<int16_t>(b, v), *this; }
  CBytes& I32(int32_t v) { return Vyk::LE::Append<int32_t>(b, v), *this; }
  CBytes& F32(float v) { return Vyk::LE::Append<float>(b, v), *this; }
  CBytes& F64(double v) { return Vyk::LE::Append<double>(b, v), *this; }
  CBytes& Text(const std::string& t) {
    // The length counts bytes and comes first; no terminator follows the text.
    I32(static_cast<int32_t>(t.size()));
    b.insert(b.end(), t.begin(), t.end());
    return *this;
  }
  // Record type, version 1, identifier, then an attribute count.
  CBytes& Head(int type, int32_t id, int32_t attributes) { return U8(type).U8(1).I32(id).I32(attributes); }
};

// The drawing the golden test saves: layer 7 named "Quay" holding a line, an area set with an
// outer ring and a hole, and a waypoint with one labelled item.
CCadFile GoldenDrawing() {
  CCadFile file;
  file.name = "quay.dxf";
  file.sourceTime = 1.5;
  file.sourceKind = 3;
  file.sourceCount = 10;
  auto& layer = file.Layer(7);
  layer.attributes[CadAttrName] = std::string("Quay");
  auto line = std::make_unique<CLine>(std::vector<Point>{{1, 2}, {3, 4}});
  line->identifier = 11;
  line->attributes[CadAttrColor] = int32_t{0x0000FF};
  line->attributes[CadAttrTextHeight] = 2.5f;
  // Stored as a counted list of int16 values, hence the negative entry, which checks that the sign
  // survives.
  line->attributes[CadAttrSegmentEnds] = Vyk::AttributeList{1, -2};
  line->attributes[CadAttrComment] = Vyk::DeletedValue{};  // left out of the count and the entries
  // Not stored either, so the file holds three of the five attributes set here.
  line->attributes[CadAttrHyperlink] = Vyk::UnknownValue{};
  layer.Add(std::move(line));
  auto set = std::make_unique<CAreaSet>();
  set->identifier = 12;
  // The first flag marks a hole. In the file it becomes the second byte of the ring, 1 for an
  // outer ring and 2 for a hole.
  set->rings.push_back({{{0, 0}, {1, 0}, {0, 1}}, false, false});
  set->rings.push_back({{{0.1, 0.1}}, true, false});
  layer.Add(std::move(set));
  auto waypoint = std::make_unique<CWaypoint>(5, 6);
  waypoint->identifier = 13;
  waypoint->items.push_back({{5.5, 6}, "R1"});
  layer.Add(std::move(waypoint));
  return file;
}

// An attribute entry is a kind byte, a code and a value. The kinds used here are 1 for int32, 2
// for float, 3 for text and 4 for a list.
std::vector<uint8_t> GoldenBytes() {
  CBytes f;
  // The header in the current version: version, name, source time, source kind and source count.
  f.I32(20100324).Text("quay.dxf").F64(1.5).I32(3).I32(10);
  f.Head(1, 0, 0).I32(1);                                    // drawing: one layer
  f.Head(1, 7, 1).U8(3).I32(2000003).Text("Quay").I32(3);    // layer 7, three children
  f.Head(3, 11, 3)                                            // the line, entries in code order
      .U8(1).I32(2000002).I32(0x0000FF)
      .U8(2).I32(2000013).F32(2.5f)
      .U8(4).I32(2000080).I32(2).I16(1).I16(-2)
      .I32(2).F64(1).F64(2).F64(3).F64(4);
  f.Head(6, 12, 0).I32(2)                                     // area set: version 1, hole flag
      .U8(1).U8(1).I32(3).F64(0).F64(0).F64(1).F64(0).F64(0).F64(1)
      .U8(1).U8(2).I32(1).F64(0.1).F64(0.1);
  // A waypoint has its position, then an item count, and for each item a position and a label.
  f.Head(7, 13, 0).F64(5).F64(6).I32(1).F64(5.5).F64(6).Text("R1");
  return f.b;
}

class CadFileTest : public ::testing::Test {
 protected:
  // Returns the path, so that a call can stand directly as the argument of Load. Writing twice
  // under one name in a test reuses the same file.
  std::string Write(const std::vector<uint8_t>& bytes, const std::string& name = "d.wcd") {
    const std::string path = folder.File(name);
    Vyk::Test::WriteBytes(path, bytes);
    return path;
  }
  Vyk::Test::CTempFolder folder;
};

// Comparing whole files pins the field order, the sizes and the omission of the two marker
// attributes at once.
TEST_F(CadFileTest, SavesTheDrawingByteForByte) {
  const std::string path = folder.File("quay.wcd");
  CCadFile file = GoldenDrawing();
  file.version = 1;  // always written as 20100324
  file.metadata[5] = 1;  // the metadata is not stored
  ASSERT_TRUE(file.Save(path));
  EXPECT_EQ(Vyk::Test::ReadBytes(path), GoldenBytes());
}

// The input does not come from Save, so a mistake made alike in writing and reading cannot cancel
// itself out here.
TEST_F(CadFileTest, ReadsAHandMadeFile) {
  CCadFile file;
  std::string error;
  ASSERT_TRUE(file.Load(Write(GoldenBytes()), error)) << error;
  EXPECT_EQ(file.name, "quay.dxf");
  EXPECT_EQ(file.version, 20100324);
  EXPECT_EQ(file.sourceTime, 1.5);
  EXPECT_EQ(file.sourceKind, 3);
  EXPECT_EQ(file.sourceCount, 10);
  // The drawing record in the bytes has an attribute count of 0, and that record is where the
  // metadata comes from.
  EXPECT_TRUE(file.metadata.empty());
  ASSERT_EQ(file.layers.size(), 1u);
  const auto& layer = *file.layers.at(7);
  EXPECT_EQ(layer.identifier, 7);
  EXPECT_EQ(std::get<std::string>(layer.attributes.Get(CadAttrName)), "Quay");
  // An ASSERT rather than an EXPECT, because the lines below index into the children and would run
  // past the end of a shorter list.
  ASSERT_EQ(layer.children.size(), 3u);
  const auto* line = dynamic_cast<const CLine*>(layer.children[0].get());
  ASSERT_NE(line, nullptr);
  EXPECT_EQ(line->identifier, 11);
  EXPECT_EQ(line->points, (std::vector<Point>{{1, 2}, {3, 4}}));
  EXPECT_EQ(line->attributes.size(), 3u);  // the two markers were not stored
  EXPECT_EQ(std::get<int32_t>(line->attributes.Get(CadAttrColor)), 0xFF);
  EXPECT_EQ(std::get<float>(line->attributes.Get(CadAttrTextHeight)), 2.5f);
  EXPECT_EQ(std::get<Vyk::AttributeList>(line->attributes.Get(CadAttrSegmentEnds)), (Vyk::AttributeList{1, -2}));
  const auto* set = dynamic_cast<const CAreaSet*>(layer.children[1].get());
  ASSERT_NE(set, nullptr);
  ASSERT_EQ(set->rings.size(), 2u);
  EXPECT_FALSE(set->rings[0].hole);
  EXPECT_TRUE(set->rings[1].hole);
  EXPECT_EQ(set->rings[0].points.size(), 3u);
  const auto* waypoint = dynamic_cast<const CWaypoint*>(layer.children[2].get());
  ASSERT_NE(waypoint, nullptr);
  EXPECT_EQ(waypoint->x, 5);
  EXPECT_EQ(waypoint->y, 6);
  EXPECT_EQ(waypoint->items, (std::vector<CWaypoint::Item>{{{5.5, 6}, "R1"}}));
}

TEST_F(CadFileTest, ReadsPointsPolygonsAndAreas) {
  CBytes f;
  f.I32(20100324).Text("").F64(0).I32(0).I32(0);
  // The drawing record announces one layer, and layer 2 announces three children, which follow
  // directly.
  f.Head(1, 0, 0).I32(1).Head(1, 2, 0).I32(3);
  f.Head(2, 1, 0).F64(7).F64(8);
  f.Head(4, 2, 0).I32(1).F64(1).F64(1);
  // A ring of a plain area has just a kind byte before its point count, unlike a ring of an area
  // set, which has a version byte as well.
  f.Head(5, 3, 0).I32(2).U8(1).I32(1).F64(2).F64(2).U8(2).I32(2).F64(3).F64(3).F64(4).F64(4);
  CCadFile file;
  std::string error;
  ASSERT_TRUE(file.Load(Write(f.b), error)) << error;
  const auto& children = file.layers.at(2)->children;
  ASSERT_EQ(children.size(), 3u);
  const auto* point = dynamic_cast<const CPoint*>(children[0].get());
  // The second cast rules out a waypoint, so record type 2 must give a plain point.
  ASSERT_TRUE(point && !dynamic_cast<const CWaypoint*>(point));
  EXPECT_EQ(point->x, 7);
  EXPECT_EQ(dynamic_cast<const CPolygon&>(*children[1]).points, (std::vector<Point>{{1, 1}}));
  const auto& area = dynamic_cast<const CArea&>(*children[2]);
  EXPECT_EQ(area.rings, (std::vector<std::vector<Point>>{{{2, 2}}, {{3, 3}, {4, 4}}}));
  // Written back: area rings are kinds 1 then 2, a plain point is type 2.
  const std::string again = folder.File("again.wcd");
  // The input already has the current version and no source data, so saving must give back exactly
  // the same bytes.
  ASSERT_TRUE(file.Save(again));
  EXPECT_EQ(Vyk::Test::ReadBytes(again), f.b);
}

// Header of each version, then a drawing with one layer holding one point with codes 3 and
// 2000005.
std::vector<uint8_t> VersionFile(int32_t version) {
  CBytes f;
  f.I32(version).Text("v");
  // The header grows with the version: version 1 has the name alone, the two middle versions add
  // kind and count, and the current one puts the time before them.
  if (version == 20100324) f.F64(2.0);
  if (version != 1) f.I32(4).I32(77);
  f.Head(1, 0, 0).I32(1).Head(1, 1, 0).I32(1);
  f.Head(2, 9, 2).U8(1).I32(3).I32(30).U8(1).I32(2000005).I32(40).F64(1).F64(1);
  return f.b;
}

TEST_F(CadFileTest, EachVersionReadsItsHeaderAndCodes) {
  struct Case {
    int32_t version;
    double time;
    int32_t kind, count, movedCode;
  };
  // Version 1 stores no count, and 20100324 is expected in its place. Code 3 moves to 2000003 in
  // version 20061003 alone, while 2000005 stays as it is in all four.
  for (const Case c : {Case{1, 0.0, 0, 20100324, 3}, Case{20061003, 0.0, 4, 77, 2000003},
                       Case{20070327, 0.0, 4, 77, 3}, Case{20100324, 2.0, 4, 77, 3}}) {
    SCOPED_TRACE(c.version);
    CCadFile file;
    std::string error;
    ASSERT_TRUE(file.Load(Write(VersionFile(c.version)), error)) << error;
    EXPECT_EQ(file.version, c.version);
    EXPECT_EQ(file.sourceTime, c.time);
    EXPECT_EQ(file.sourceKind, c.kind);
    EXPECT_EQ(file.sourceCount, c.count);
    const auto& attributes = file.layers.at(1)->children.at(0)->attributes;
    EXPECT_EQ(std::get<int32_t>(attributes.Get(c.movedCode)), 30);
    EXPECT_EQ(std::get<int32_t>(attributes.Get(2000005)), 40);
  }
}

TEST_F(CadFileTest, RefusesUnknownVersionsAndFilesOfEarlierBuildsNamingThem) {
  auto two = VersionFile(20100324);
  // Only the version number changes; the rest remains a valid current file, so nothing else can be
  // the reason for the refusal.
  Vyk::LE::Put<int32_t>(two.data(), 2);
  // The first four letters stand where the version number is expected and give a value that is no
  // known version.
  const std::vector<uint8_t> earlier = {'V', 'Y', 'K', 'C', 'A', 'D', '0', '1', 1, 0, 0, 0};
  for (const auto& [name, bytes] : {std::pair{"two.wcd", two}, std::pair{"earlier.wcd", earlier}}) {
    SCOPED_TRACE(name);
    // Starts from a filled drawing to show that a failed load leaves it empty instead of keeping
    // the old content.
    CCadFile file = GoldenDrawing();
    std::string error;
    EXPECT_FALSE(file.Load(Write(bytes, name), error));
    EXPECT_NE(error.find(name), std::string::npos) << error;
    EXPECT_NE(error.find("version"), std::string::npos) << error;
    EXPECT_TRUE(file.IsEmpty());
    EXPECT_TRUE(file.name.empty());
  }
  CCadFile file;
  std::string error;
  EXPECT_FALSE(file.Load(folder.File("none.wcd"), error));
  EXPECT_NE(error.find("none.wcd"), std::string::npos) << error;
}

TEST_F(CadFileTest, LayersOfOneIdentifierKeepTheLaterAndMetadataComesFromTheDrawing) {
  CBytes f;
  f.I32(1).Text("n");
  // One attribute, code 2000001 with value 1, then three children. The attribute belongs to the
  // drawing record and so ends up in the metadata.
  f.Head(1, 0, 1).U8(1).I32(2000001).I32(1).I32(3);
  f.Head(1, 4, 0).I32(1).Head(2, 100, 0).F64(0).F64(0);
  f.Head(2, 5, 0).F64(0).F64(0);  // not a collection: no layer
  f.Head(1, 4, 0).I32(0);         // the later layer 4, empty
  CCadFile file;
  std::string error;
  ASSERT_TRUE(file.Load(Write(f.b), error)) << error;
  ASSERT_EQ(file.layers.size(), 1u);
  EXPECT_TRUE(file.layers.at(4)->children.empty());
  EXPECT_EQ(std::get<int32_t>(file.metadata.Get(CadAttrVisible)), 1);
}

TEST_F(CadFileTest, ARecordTypeOutsideTheTableEndsTheBody) {
  auto bytes = GoldenBytes();
  // The record types in use run from 1 to 7, so 8 is the first value beyond them. The load must
  // stop there, succeed and keep the layers already read.
  bytes.push_back(8);
  bytes.push_back(0xAA);
  CCadFile file;
  std::string error;
  ASSERT_TRUE(file.Load(Write(bytes), error)) << error;
  EXPECT_EQ(file.layers.at(7)->children.size(), 3u);
}

TEST_F(CadFileTest, BodiesThatCannotBeReadWholeAreRefusedWithTheOffset) {
  struct Case {
    const char* what;
    std::vector<uint8_t> bytes;
  };
  // The version 1 header is the shortest. Each case copies it before appending, so the cases do
  // not affect one another.
  CBytes header;
  header.I32(1).Text("x");
  std::vector<Case> cases;
  cases.push_back({"no body", header.b});
  cases.push_back({"drawing without layers", CBytes(header).Head(1, 0, 0).I32(0).b});
  cases.push_back({"first record not a collection", CBytes(header).Head(2, 0, 0).F64(0).F64(0).b});
  cases.push_back({"unknown attribute kind",
                   CBytes(header).Head(1, 0, 0).I32(1).Head(1, 1, 1).U8(9).I32(5).I32(0).I32(0).b});
  // Two children are announced and one is present, so the data ends where the second record should
  // start.
  cases.push_back({"children missing", CBytes(header).Head(1, 0, 0).I32(1).Head(1, 1, 0).I32(2).Head(2, 0, 0).F64(0).F64(0).b});
  // At 16 bytes a point this count would need about 34 GB, so it has to be refused before memory
  // is set aside for it.
  cases.push_back({"absurd point count", CBytes(header).Head(1, 0, 0).I32(1).Head(1, 1, 0).I32(1).Head(3, 0, 0).I32(0x7FFFFFFF).b});
  cases.push_back({"negative point count", CBytes(header).Head(1, 0, 0).I32(1).Head(1, 1, 0).I32(1).Head(3, 0, 0).I32(-1).b});
  cases.push_back({"absurd child count", CBytes(header).Head(1, 0, 0).I32(0x40000000).b});
  CBytes deep(header);
  // Each of the 300 collections announces one child and the innermost holds a point. The data is
  // complete, so the nesting depth is the only ground for refusal.
  for (int i = 0; i < 300; ++i) deep.Head(1, i, 0).I32(1);
  deep.Head(2, 0, 0).F64(0).F64(0);
  cases.push_back({"nested too deep", deep.b});
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    CCadFile file = GoldenDrawing();
    std::string error;
    EXPECT_FALSE(file.Load(Write(c.bytes, "bad.wcd"), error));
    EXPECT_NE(error.find("bad.wcd"), std::string::npos) << error;
    EXPECT_TRUE(file.IsEmpty());
  }
  // A body cut inside a record names the offset of the field that does not fit.
  auto cut = GoldenBytes();
  // The last label is "R1": four bytes of length and two of text. With one byte gone, one text
  // byte remains, so the length field starts at the shortened size minus 1 minus 4, and that is
  // the offset expected in the message.
  cut.resize(cut.size() - 1);  // inside the last label
  CCadFile file;
  std::string error;
  EXPECT_FALSE(file.Load(Write(cut, "cut.wcd"), error));
  EXPECT_NE(error.find("offset " + std::to_string(cut.size() - 1 - 4)), std::string::npos) << error;
}

// Every prefix and every single-bit flip of a small file: false with the file's name or a
// load, never a crash, and nothing written beside it.
TEST_F(CadFileTest, TruncationsAndByteFlipsNeverCrash) {
  const auto good = GoldenBytes();
  const std::string path = folder.File("sweep.wcd");
  // The last record ends on the last byte, so each shorter prefix, the empty file included, lacks
  // something and must fail.
  for (std::size_t n = 0; n < good.size(); ++n) {
    SCOPED_TRACE(n);
    Vyk::Test::WriteBytes(path, {good.begin(), good.begin() + static_cast<std::ptrdiff_t>(n)});
    CCadFile file;
    std::string error;
    ASSERT_FALSE(file.Load(path, error));
    ASSERT_NE(error.find("sweep.wcd"), std::string::npos) << error;
  }
  for (std::size_t i = 0; i < good.size(); ++i) {
    // Three changes per byte: the lowest bit, the highest bit and all eight.
    for (uint8_t mask : {0x01, 0x80, 0xFF}) {
      auto bytes = good;
      bytes[i] ^= mask;
      Vyk::Test::WriteBytes(path, bytes);
      CCadFile file;
      std::string error;
      // Success is allowed here, because a changed coordinate or letter still makes a valid file.
      // A failure has to name the file.
      if (!file.Load(path, error)) {
        ASSERT_NE(error.find("sweep.wcd"), std::string::npos) << i << ": " << error;
      }
    }
  }
  // The folder must hold sweep.wcd and nothing else after all these loads.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder.Path()), std::filesystem::directory_iterator()), 1);
}

TEST_F(CadFileTest, SaveReplacesTheFileWholeAndFailsNamingIt) {
  const std::string path = folder.File("keep.wcd");
  // The old file is much longer than the new one, so a save that wrote over it without shortening
  // it would leave a tail of 0xEE bytes.
  Vyk::Test::WriteBytes(path, std::vector<uint8_t>(5000, 0xEE));
  ASSERT_TRUE(GoldenDrawing().Save(path));
  EXPECT_EQ(Vyk::Test::ReadBytes(path), GoldenBytes());
  std::string error;
  // The parent folder does not exist, so the file cannot be created, and the message has to say
  // which file it was.
  EXPECT_FALSE(GoldenDrawing().Save(folder.File("missing/dir/x.wcd"), error));
  EXPECT_NE(error.find("x.wcd"), std::string::npos) << error;
}

TEST_F(CadFileTest, SavedAndLoadedAgainKeepsHeaderAndLayers) {
  const std::string path = folder.File("r.wcd");
  CCadFile file = GoldenDrawing();
  // Set so that the check for empty metadata below means something: Save leaves it out, and it
  // must not come back.
  file.metadata[CadAttrName] = std::string("m");
  ASSERT_TRUE(file.Save(path));
  CCadFile read;
  ASSERT_TRUE(read.Load(path));
  EXPECT_EQ(read.name, file.name);
  EXPECT_EQ(read.sourceTime, file.sourceTime);
  EXPECT_EQ(read.sourceCount, file.sourceCount);
  EXPECT_TRUE(read.metadata.empty());
  EXPECT_EQ(read.layers.at(7)->children.size(), 3u);
}

TEST(CadFileExtents, PointsWaypointsAndRings) {
  struct Case {
    const char* what;
    std::function<void(CPrimitiveCollection&)> fill;
    double minX, minY, maxX, maxY;
  };
  // An empty drawing gives a tiny box around the origin, and a single point is widened by 1e-6 on
  // each side, so the box never has zero width.
  const std::vector<Case> cases = {
      {"nothing", [](CPrimitiveCollection&) {}, -1e-6, -1e-6, 1e-6, 1e-6},
      {"one point", [](CPrimitiveCollection& l) { l.Add(std::make_unique<CPoint>(4, 5)); }, 4 - 1e-6, 5 - 1e-6,
       4 + 1e-6, 5 + 1e-6},
      {"waypoint at 60 with an item 0.1 away",
       [](CPrimitiveCollection& l) {
         // The item lies 0.1 degrees north, which sets the reach in latitude. In longitude the
         // reach is 0.1 / cos 60 = 0.2, hence 9.8 to 10.2.
         auto w = std::make_unique<CWaypoint>(10, 60);
         w->items.push_back({{10, 60.1}, ""});
         l.Add(std::move(w));
       },
       9.8, 59.9, 10.2, 60.1},
      {"waypoint at the pole spans every longitude",
       [](CPrimitiveCollection& l) {
         // At latitude 90 the cosine is 0 and no finite reach in longitude exists, so the full
         // range is expected. The latitude is simply 90 plus and minus 0.5.
         auto w = std::make_unique<CWaypoint>(10, 90);
         w->items.push_back({{10, 89.5}, ""});
         l.Add(std::move(w));
       },
       -180, 89.5, 180, 90.5},
      {"area: outer ring only; area set: no holes",
       [](CPrimitiveCollection& l) {
         // The second ring of an area must not count, or the box would start at -5. In the area
         // set the hole at 9 must not count, which leaves 2 and 3 as the upper limits.
         auto a = std::make_unique<CArea>();
         a->rings = {{{0, 0}, {1, 1}}, {{-5, -5}}};
         l.Add(std::move(a));
         auto s = std::make_unique<CAreaSet>();
         s->rings.push_back({{{2, 3}}, false, false});
         s->rings.push_back({{{9, 9}}, true, false});
         // The set sits one collection deeper, so the box is right only if nested collections are
         // searched too.
         auto nested = std::make_unique<CPrimitiveCollection>();
         nested->Add(std::move(s));
         l.Add(std::move(nested));
       },
       0, 0, 2, 3},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    CCadFile file;
    c.fill(file.Layer(1));
    file.ComputeExtents();
    // The tolerance is far below the widening of 1e-6, so a box without that widening fails.
    EXPECT_NEAR(file.minX, c.minX, 1e-12);
    EXPECT_NEAR(file.minY, c.minY, 1e-12);
    EXPECT_NEAR(file.maxX, c.maxX, 1e-12);
    EXPECT_NEAR(file.maxY, c.maxY, 1e-12);
  }
}

TEST(CadFileMetaData, CopiedWithoutCoordinatesAndAppliedBack) {
  CCadFile file = GoldenDrawing();
  auto& layer = file.Layer(7);
  layer.Add(std::make_unique<CPolygon>());  // not kept in the metadata
  file.Layer(8);
  CCadFile meta;
  file.CopyMetaData(meta);
  EXPECT_EQ(meta.name, file.name);
  EXPECT_EQ(meta.sourceKind, 3);
  const auto& metaLayer = *meta.layers.at(7);
  // Line, area set and waypoint remain as empty shells in their old order; the polygon added above
  // has no counterpart.
  ASSERT_EQ(metaLayer.children.size(), 3u);
  EXPECT_TRUE(dynamic_cast<const CLine&>(*metaLayer.children[0]).points.empty());
  EXPECT_EQ(metaLayer.children[0]->identifier, 11);
  // All five attributes are copied, the two markers included, although a saved file holds just
  // three of them.
  EXPECT_EQ(metaLayer.children[0]->attributes.size(), 5u);
  EXPECT_NE(dynamic_cast<const CWaypoint*>(metaLayer.children[2].get()), nullptr);

  // The polygon makes layer 7 of the full file not match its metadata: nothing applied.
  meta.metadata[1] = 1;
  // Layer 8 matches by itself. Its attributes must still stay empty after the refusal, which shows
  // that matching is settled before anything is applied.
  meta.layers.at(8)->attributes[CadAttrColor] = int32_t{5};
  EXPECT_FALSE(file.ApplyMetaData(meta));
  EXPECT_TRUE(file.metadata.empty());
  EXPECT_TRUE(file.layers.at(8)->attributes.empty());

  // Removing the polygon makes layer 7 match again, so the same metadata is now accepted.
  layer.children.pop_back();
  meta.layers.at(7)->children[0]->attributes.clear();
  meta.layers.at(7)->children[0]->attributes[CadAttrColor] = int32_t{9};
  ASSERT_TRUE(file.ApplyMetaData(meta));
  EXPECT_EQ(file.metadata.size(), 1u);
  EXPECT_EQ(std::get<int32_t>(file.layers.at(8)->attributes.Get(CadAttrColor)), 5);
  const auto& line = dynamic_cast<const CLine&>(*layer.children[0]);
  // Attributes are replaced, not merged: the five old ones give way to the single new one, while
  // the two points stay.
  EXPECT_EQ(line.attributes.size(), 1u);
  EXPECT_EQ(line.points.size(), 2u);

  // A different name alone is enough for a refusal, and the one metadata entry applied earlier
  // must survive it.
  meta.name = "other";
  meta.metadata.clear();
  EXPECT_FALSE(file.ApplyMetaData(meta));
  EXPECT_EQ(file.metadata.size(), 1u);
}

TEST(CadFileCopy, LayersAreDeepCopies) {
  CCadFile file = GoldenDrawing();
  CCadFile copy(file);
  CCadFile assigned;
  assigned = file;
  // Emptying the source shows that neither copy shares its layers or their children.
  file.layers.clear();
  EXPECT_EQ(copy.layers.at(7)->children.size(), 3u);
  EXPECT_EQ(assigned.layers.at(7)->children.size(), 3u);
  EXPECT_EQ(assigned.name, "quay.dxf");
}

// Packs three kinds of call into one list of numbers: a range is positive, a position negative and
// a step 0. The call order can then be compared in one go.
struct CRecorder : IFileProgressListener {
  std::vector<int> calls;
  void SetRange(int total) override { calls.push_back(total); }
  void SetPosition(int position) override { calls.push_back(-position); }
  void Step() override { calls.push_back(0); }
};

TEST(FileProgress, ForwardsToEveryListenerInOrder) {
  // Declared before the progress object, which is given their addresses, so both recorders outlive
  // it.
  CRecorder a, b;
  CFileProgress progress;
  progress.AddListener(&a);
  progress.AddListener(&b);
  progress.SetRange(10);
  progress.SetPosition(3);
  progress.Step();
  EXPECT_EQ(a.calls, (std::vector<int>{10, -3, 0}));
  EXPECT_EQ(b.calls, a.calls);
}

}  // namespace
