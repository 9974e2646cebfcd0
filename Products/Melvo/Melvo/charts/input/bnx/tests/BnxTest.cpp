// The chart container: bytes written against the layout worked out by hand, hand-made files of
// the older versions, the header checks, every S-58 cell through writer and reader, and
// damaged containers.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "BnxReader.h"
#include "BnxWriter.h"
#include "Catalog.h"
#include "FileException.h"
#include "S57Reader.h"
#include "TempFolder.h"
#include "TestData.h"

namespace {

using Vyk::CBnxReader;
using Vyk::CBnxWriter;
using Vyk::S57::CCell;
using Bytes = std::vector<uint8_t>;

// Appends little-endian values, for containers laid out by hand.
struct Layout {
  // Bytes gathered so far. Each method appends here and returns the object, so a whole record can
  // be laid out in one chained expression.
  Bytes b;
  Layout& u8(uint8_t v) { b.push_back(v); return *this; }
  // The low byte goes first: 540 is 0x021C and becomes 1C 02. u32 builds on this, low half before
  // high half.
  Layout& u16(uint16_t v) { return u8(v & 0xFF).u8(v >> 8); }
  Layout& u32(uint32_t v) { return u16(v & 0xFFFF).u16(v >> 16); }
  // Copies the double as the machine holds it, so the bytes are little-endian only on a
  // little-endian host.
  Layout& f64(double v) { uint8_t t[8]; std::memcpy(t, &v, 8); b.insert(b.end(), t, t + 8); return *this; }
  // A string is its byte count in 32 bits and then its characters without a terminator, so an
  // empty one still takes four zero bytes.
  Layout& str(const std::string& s) { u32(static_cast<uint32_t>(s.size())); b.insert(b.end(), s.begin(), s.end()); return *this; }
  Layout& raw(std::initializer_list<uint8_t> v) { b.insert(b.end(), v); return *this; }
  Layout& append(const Layout& o) { b.insert(b.end(), o.b.begin(), o.b.end()); return *this; }
};

// Gives each test a freshly read catalogue and a temporary folder of its own. The catalogue is a
// process-wide instance, so it is reset on both sides of a test: one test adds codes and a class
// to it, and these must not reach the next.
class BnxTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Vyk::S57::CCatalog::ResetInstance();
    Vyk::S57::CCatalog::Instance()->ReadGdalCatalogs(Vyk::Test::TestDataFile("s57catalog"));
  }
  void TearDown() override { Vyk::S57::CCatalog::ResetInstance(); }

  // Fills the header values that HandHead spells out as bytes; a value changed here has to change
  // there too. Each value's type matters as well as its number, because a missing or mistyped
  // header value makes the writer throw.
  static void SetHeader(CCell& cell) {
    auto& h = cell.Header();
    h[64005] = std::string("T1");
    h[64006] = 2;
    h[64007] = 1;
    h[64004] = 5;
    h[64008] = std::string("U");
    h[64009] = std::string("I");
    h[64010] = std::string("03.1");
    h[64015] = 540;
    h[64016] = std::string("");
    h[64051] = 1;
    h[64052] = 2;
    h[64102] = 2;
    h[64103] = 17;
    h[64104] = 23;
    h[64105] = 52000;
    // The coordinate factor: a position is stored as its value times 10000000, so 4.5 becomes
    // 45000000.
    h[64110] = 10000000;
    h[64112] = std::string("");
  }
  // Writes in binary mode, since a text stream could alter the line-end bytes that the signature
  // holds on purpose. A second call with the same name replaces the file.
  std::string WriteBytes(const Bytes& bytes, const std::string& name = "hand.bnx") {
    const std::string path = m_folder.File(name);
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    return path;
  }
  Vyk::Test::CTempFolder m_folder;
};

// The header block and description block of SetHeader's cell (no long name, extent zero).
Layout HandHead(bool tail) {
  // The first byte carries the version in its low bits with the top bit set: 0x83 is version 3,
  // and the tests for older versions overwrite it with 0x82 or 0x81.
  Layout head;
  head.raw({0x83, 'B', 'N', 'X', 0x0D, 0x0A, 0x1A, 0x0A});
  Layout block;
  // This block is built apart because its length goes in front of it, in 32 bits. Here it is 59
  // bytes long.
  block.str("T1").str("").u16(2).u16(1).u8(5).f64(0).f64(0).f64(0).f64(0).u32(0).u8(0).str("").u8(0).u8(0).u8(0);
  head.u32(static_cast<uint32_t>(block.b.size())).append(block);
  Layout description;
  description.str("U").str("I").str("03.1").u16(540).str("").u8(1).u8(2).u16(2).u16(17).u16(23).u32(52000)
      .u32(10000000).str("");
  // The tail lies inside the description's 16-bit length, which is 44 without it and 59 with it.
  // SetHeader sets none of these three values, so the expected bytes also pin what the writer puts
  // in for absent ones.
  if (tail) description.u32(1).str("").str("2.0");
  head.u16(static_cast<uint16_t>(description.b.size())).append(description);
  return head;
}

TEST_F(BnxTest, WritesTheLayoutByHand) {
  CCell cell;
  SetHeader(cell);
  // The gap between 3 and 7 is deliberate: it splits the table into two runs, one from 1 with
  // length 3 and one from 7 with length 2.
  for (uint32_t id : {1u, 2u, 3u, 7u, 8u}) {
    auto& node = cell.isolatedNodes[id];
    node.recordId = id;
    node.recordVersion = 1;
  }
  cell.isolatedNodes[1].x = 4.5;
  // Scaled by the factor this is minus one half, and the expected bytes are FF FF FF FF, which is
  // -1. The writer must therefore round halves away from zero; cutting the fraction off would give
  // 0.
  cell.isolatedNodes[1].y = -0.00000005;
  // Depths are stored in tenths: 12.34 becomes 123, the 7B 00 00 00 of the expected bytes.
  cell.isolatedNodes[3].soundings.push_back({4.5, 0.0, 12.34f});
  cell.isolatedNodes[7].attributes[0] = Vyk::UnknownValue{};
  // This code does not fit in 16 bits. It goes out as the marker FF FF, the code in 32 bits (70000
  // is 0x00011170), a kind byte and the value.
  cell.isolatedNodes[7].attributes[70000] = int32_t(9);

  Layout expected = HandHead(true);
  // The node count comes first, then each run as first identifier and length, then for each node
  // its version, x and y. The identifiers inside a run are not stored, only implied by their
  // place.
  expected.u32(5)
      .u32(1).u32(3)
      .u16(1).raw({0x40, 0xA5, 0xAE, 0x02}).raw({0xFF, 0xFF, 0xFF, 0xFF})
      .u16(1).u32(0).u32(0)
      .u16(1).u32(0).u32(0)
      .u32(7).u32(2)
      .u16(1).u32(0).u32(0)
      .u16(1).u32(0).u32(0);
  // Soundings stand apart from the node records: one node has them, it is node 3, and it has one,
  // given as x, y and depth.
  expected.u32(1).u32(3).u32(1).raw({0x40, 0xA5, 0xAE, 0x02}).u32(0).raw({0x7B, 0x00, 0x00, 0x00});
  // Attributes also follow apart: one node, number 7, with two of them. The unknown value of code
  // 0 is the bare code with nothing after it.
  expected.u32(1).u32(7).u8(2).raw({0x00, 0x00}).raw({0xFF, 0xFF, 0x70, 0x11, 0x01, 0x00, 0x01}).u32(9);
  expected.u32(0).u32(0);          // connected nodes
  expected.u32(0).u32(0);          // edges
  expected.u32(0).u32(0);          // features, relations

  const std::string path = m_folder.File("out.bnx");
  CBnxWriter(cell).Write(path);
  // Read back in binary mode for the same reason it is written so: a translated line end would
  // shift the comparison.
  std::ifstream in(path, std::ios::binary);
  const Bytes written((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_EQ(written, expected.b);
}

TEST_F(BnxTest, ReadsHandMadeVersion2WithoutDescriptionTail) {
  Layout file = HandHead(false);
  file.b[0] = 0x82;
  file.u32(0).u32(0).u32(0);                                  // isolated nodes
  // Two nodes in one run from 1. The second has x 10000000, which is 1.0 after division by the
  // factor. The last zero says that no node has attributes.
  file.u32(2).u32(1).u32(2).u16(1).u32(0).u32(0).u16(1).u32(10000000).u32(0).u32(0);  // connected 1, 2
  // An edge record holds its version, start node, end node and a point count followed by the
  // points. Edge 1 leads from 1 to 2 and edge 2 back again, so together they close the ring used
  // by the area below.
  file.u32(2).u32(1).u32(2)
      .u16(1).u32(1).u32(2).u32(1).u32(5000000).u32(5000000)   // edge 1: 1 -> 2 via (0.5, 0.5)
      .u16(1).u32(2).u32(1).u32(0)                            // edge 2: 2 -> 1
      .u32(0);
  // The byte before each edge identifier holds the orientation: the line has 1 there and its edge
  // must come back as reverse.
  file.u32(2);
  // An area of one ring by count (no assembled flag), object identifier, one attribute.
  file.u8(3).u16(1).u8(0).u32(1).u8(0).u32(2).u16(1).u16(42).u32(77).u16(540).u32(1234).u16(1).u8(0);
  // A line over an edge that is not in the table.
  file.u8(2).u16(1).u8(1).u32(9).u16(1).u16(109).u32(78).u16(540).u32(1235).u16(1).u8(1).u16(0);
  // One link, from the feature with record identifier 77 to the object named 540, 1235, 1, which
  // is the line above. It ends with the kind of relation and a comment.
  file.u32(1).u32(77).u16(540).u32(1235).u16(1).u8(2).str("c");
  const std::string path = WriteBytes(file.b);

  CCell cell;
  CBnxReader reader(cell);
  reader.Read(path);
  EXPECT_EQ(reader.Version(), 2);
  // The file lacks the description tail, so these three values come from the reader. They equal
  // the ones the writer puts in when the cell has none.
  EXPECT_EQ(cell.Header().Get(64011), Vyk::AttributeValue(int32_t(1)));
  EXPECT_EQ(cell.Header().Get(64012), Vyk::AttributeValue(std::string()));
  EXPECT_EQ(cell.Header().Get(64013), Vyk::AttributeValue(std::string("2.0")));
  ASSERT_EQ(cell.children.size(), 2u);
  const auto* area = dynamic_cast<const Vyk::S57::CArea*>(cell.children[0].get());
  ASSERT_NE(area, nullptr);
  // Version 2 stores no assembled flag for an area, yet the area must be marked as assembled after
  // reading.
  EXPECT_TRUE(area->assembled);
  ASSERT_EQ(area->rings.size(), 1u);
  EXPECT_EQ(area->rings[0].size(), 2u);
  EXPECT_EQ(area->fidn, 1234u);
  EXPECT_EQ(cell.edges.at(1).points.at(0).x, 0.5);
  ASSERT_EQ(area->links.size(), 1u);
  EXPECT_EQ(area->links[0].comment, "c");
  const auto* line = dynamic_cast<const Vyk::S57::CLine*>(cell.children[1].get());
  ASSERT_NE(line, nullptr);
  EXPECT_TRUE(line->assembled);
  EXPECT_EQ(line->edges.at(0).orientation, Vyk::S57::OrientationReverse);
  // Edge 9 was only named by the line. The reader has to add a record for it so that the line's
  // reference has something to point to.
  EXPECT_TRUE(cell.edges.count(9));
  EXPECT_EQ(line->attributes.at(0), Vyk::AttributeValue(Vyk::UnknownValue{}));

  // Reading the header alone must fill the header values and stop before any feature is made.
  CCell head;
  CBnxReader(head).ReadHeader(path);
  EXPECT_EQ(head.Header().Get(64105), Vyk::AttributeValue(int32_t(52000)));
  EXPECT_TRUE(head.children.empty());
}

// Version 1: no object identifier, and one value for each attribute code of the class in
// ascending order, without codes.
TEST_F(BnxTest, ReadsHandMadeVersion1InCatalogueOrder) {
  auto* catalog = Vyk::S57::CCatalog::Instance();
  catalog->attributes.GetOrInsert(60001).valueType = Vyk::S57::ValueTypeEnumerated;
  catalog->attributes.GetOrInsert(60002).valueType = Vyk::S57::ValueTypeFreeText;
  catalog->attributes.GetOrInsert(60003).valueType = Vyk::S57::ValueTypeFloat;
  auto& desc = catalog->features.GetOrInsert(600);
  // The codes are given out of order and spread over both lists. The reader has to merge and sort
  // them to 60001, 60002, 60003, because the file names no codes: another order would read the
  // values with the wrong types.
  desc.optional = {60003, 60001};
  desc.mandatory = {60002};
  Layout file = HandHead(false);
  file.b[0] = 0x81;
  // One run of one node, number 4, at (1.0, 2.0), followed by zero counts for soundings and
  // attributes.
  file.u32(1).u32(4).u32(1).u16(1).u32(10000000).u32(20000000).u32(0).u32(0);  // isolated node 4
  file.u32(0).u32(0).u32(0).u32(0);                                           // connected, edges
  file.u32(1).u8(1).u8(0).u32(4).u16(1).u16(600).u32(31);
  // An enumerated value takes 16 bits, a text its length and characters, a float four bytes: 1.5
  // is 0x3FC00000, stored low byte first.
  file.u16(7).str("abc").raw({0x00, 0x00, 0xC0, 0x3F});  // 60001 = 7, 60002 = "abc", 60003 = 1.5
  file.u32(0);
  const std::string path = WriteBytes(file.b);
  CCell cell;
  CBnxReader(cell).Read(path);
  ASSERT_EQ(cell.children.size(), 1u);
  const auto& point = dynamic_cast<const Vyk::S57::CPoint&>(*cell.children[0]);
  // Compares addresses, not values: the point must refer to the record in the cell's own table.
  EXPECT_EQ(point.node, &cell.isolatedNodes.at(4));
  EXPECT_EQ(point.node->y, 2.0);
  EXPECT_EQ(point.recordId, 31u);
  EXPECT_EQ(point.attributes.at(60001), Vyk::AttributeValue(int32_t(7)));
  EXPECT_EQ(point.attributes.at(60002), Vyk::AttributeValue(std::string("abc")));
  EXPECT_EQ(point.attributes.at(60003), Vyk::AttributeValue(1.5f));

  // A class the catalogue lacks is refused, naming the file.
  file.b[file.b.size() - 4 - 7 - 4 - 2 - 2 - 4] = 0x59;
  // The byte just changed lies 23 bytes before the end, past the link count, the three values and
  // the record identifier. It is the low byte of class 600 (0x0258), so the class now reads as
  // 601.
  const std::string bad = WriteBytes(file.b, "bad.bnx");
  CCell other;
  try {
    CBnxReader(other).Read(bad);
    ADD_FAILURE() << "no exception";
  } catch (const Vyk::File::FormatError& e) {
    EXPECT_EQ(e.fileName(), bad);
  }
}

TEST_F(BnxTest, HeaderChecksInOrder) {
  // The first and third heads carry two faults each, so the expected message shows which check
  // runs first. With 'Y' and a lost top bit the name wins; with version 4 and a changed line end
  // the version wins.
  struct Case {
    std::vector<uint8_t> head;
    std::string message;
  } cases[] = {
      {{0x03, 'B', 'N', 'Y', 0x0D, 0x0A, 0x1A, 0x0A}, "Is not a BNX file"},
      {{0x03, 'B', 'N', 'X', 0x0D, 0x0A, 0x1A, 0x0A}, "File was garbled by 7-bit ASCII transmission"},
      {{0x84, 'B', 'N', 'X', 0x0A, 0x0A, 0x1A, 0x0A}, "Cannot read version 4 BNX files"},
      {{0x83, 'B', 'N', 'X', 0x0A, 0x0A, 0x1A, 0x0A}, "File was garbled by converting it to ASCII"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.message);
    Bytes bytes = c.head;
    // Padding with zeros keeps the file from ending within the signature, so a short read cannot
    // be what raises the exception.
    bytes.resize(64, 0);
    const std::string path = WriteBytes(bytes);
    // Both entry points must apply the same checks and name the file.
    for (bool headerOnly : {false, true}) {
      CCell cell;
      CBnxReader reader(cell);
      try {
        headerOnly ? reader.ReadHeader(path) : reader.Read(path);
        ADD_FAILURE() << "no exception";
      } catch (const Vyk::File::Exception& e) {
        EXPECT_EQ(std::string(e.what()), c.message);
        EXPECT_EQ(e.fileName(), path);
      }
    }
  }
}

TEST_F(BnxTest, AssembledFlags) {
  CCell cell;
  for (uint32_t id : {1u, 2u, 3u, 4u}) cell.connectedNodes[id].recordId = id;
  cell.connectedNodes[1].x = 0; cell.connectedNodes[1].y = 0;
  cell.connectedNodes[2].x = 1; cell.connectedNodes[2].y = 0;
  cell.connectedNodes[3].x = 1; cell.connectedNodes[3].y = 1;
  // Rings and lines hold pointers to these records while further edges are added, so the test
  // relies on the table keeping its records in place.
  auto edge = [&](uint32_t id, uint32_t a, uint32_t b) {
    auto& e = cell.edges[id];
    e.recordId = id;
    e.startNode = &cell.connectedNodes[a];
    e.endNode = &cell.connectedNodes[b];
    return &e;
  };
  Vyk::S57::CArea area;
  area.rings.push_back({{edge(1, 1, 2)}, {edge(2, 2, 3)}, {edge(3, 3, 1)}});  // counter-clockwise
  EXPECT_FALSE(CBnxWriter::AreaIsAssembled(area));
  // Walking the ring the other way needs both steps: each edge turned and their order reversed.
  // The path becomes 1, 3, 2, 1, still closed but clockwise. With only one of the steps the edges
  // would no longer join.
  for (auto& ref : area.rings[0]) ref.orientation = Vyk::S57::OrientationReverse;
  std::reverse(area.rings[0].begin(), area.rings[0].end());
  EXPECT_TRUE(CBnxWriter::AreaIsAssembled(area));

  Vyk::S57::CLine line;
  // The first edge ends at node 2 and the next starts at node 3, so the chain breaks. Replacing
  // the second with an edge from 2 to 4 mends it.
  line.edges = {{edge(4, 1, 2)}, {edge(5, 3, 4)}};
  EXPECT_FALSE(CBnxWriter::LineIsChained(line));
  line.edges[1].edge = edge(6, 2, 4);
  EXPECT_TRUE(CBnxWriter::LineIsChained(line));
}

// Values a catalogue code cannot carry in its own form (unknown, deleted, another kind, a too
// large enumeration) go in the extended form and come back as they were; a code the catalogue
// lacks is refused by name; an overlong list is refused rather than cut.
TEST_F(BnxTest, AttributeValuesComeBackOrAreRefused) {
  const auto& table = Vyk::S57::CCatalog::Instance()->attributes;
  int enumerated = 0, text = 0;
  for (const auto& [code, desc] : table) {
    // Takes the first code of each kind found in the catalogue. Zero stands for not found yet,
    // which the assertion after the loop relies on.
    if (!enumerated && desc.valueType == Vyk::S57::ValueTypeEnumerated) enumerated = static_cast<int>(code);
    if (!text && desc.valueType == Vyk::S57::ValueTypeFreeText) text = static_cast<int>(code);
  }
  ASSERT_TRUE(enumerated && text);
  CCell cell;
  SetHeader(cell);
  auto& point = dynamic_cast<Vyk::S57::CPoint&>(**cell.AddNewPoint());
  point.attributes[enumerated] = Vyk::UnknownValue{};
  point.attributes[text] = Vyk::DeletedValue{};
  point.attributes[70000] = std::string("x");
  point.attributes[0] = Vyk::UnknownValue{};
  const std::string path = m_folder.File("values.bnx");
  CBnxWriter(cell).Write(path);
  CCell back;
  CBnxReader(back).Read(path);
  ASSERT_EQ(back.children.size(), 1u);
  EXPECT_EQ(back.children[0]->attributes, point.attributes);

  // An enumerated value has 16 bits in its usual form, at most 65535, so 70000 needs the extended
  // form. The next line does the same with a number under a text code.
  point.attributes[enumerated] = int32_t(70000);
  point.attributes[text] = int32_t(5);
  CBnxWriter(cell).Write(path);
  CCell again;
  CBnxReader(again).Read(path);
  EXPECT_EQ(again.children.at(0)->attributes, point.attributes);

  // Unlike 70000, which is written in the extended form without a catalogue entry, this code fits
  // in 16 bits and needs one.
  point.attributes[64999] = int32_t(1);
  try {
    CBnxWriter(cell).Write(path);
    ADD_FAILURE() << "no exception";
  } catch (const Vyk::File::ModelError& e) {
    EXPECT_EQ(e.fileName(), path);
    EXPECT_EQ(std::string(e.what()), "error in data model: don't know how to write attribute type 64999");
  }
  // Removed so that the next refusal can only come from the list. Its 256 entries are one more
  // than an 8-bit count can hold.
  point.attributes.erase(64999);
  point.attributes[70001] = Vyk::AttributeList(256, 1);
  EXPECT_THROW(CBnxWriter(cell).Write(path), Vyk::File::ModelError);
  // The failed writes left the last good container.
  CCell kept;
  // The target must still hold the second write, the one that stored 5 under the text code,
  // although two writes to the same path have failed since.
  CBnxReader(kept).Read(path);
  EXPECT_EQ(kept.children.at(0)->attributes.at(text), Vyk::AttributeValue(int32_t(5)));
}

// The name serves twice, as the test's name suffix and as the container's file name, so it must
// suit both and be unique.
struct CellCase {
  std::string name;
  std::string path;
};

void PrintTo(const CellCase& c, std::ostream* os) { *os << c.name; }

// Runs while the tests are being registered, before any fixture exists. If the folder is missing,
// the directory iterator throws at that point.
std::vector<CellCase> BaseCells() {
  std::vector<CellCase> cases;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(Vyk::Test::TestDataFile("s57/S-58"))) {
    if (entry.path().extension() != ".000") continue;
    std::string name = entry.path().stem().string();
    // Cells in folders whose names start with "case" may share a file name, so the folder's name
    // is appended; GoogleTest does not accept duplicate parameter names.
    if (entry.path().parent_path().filename().string().rfind("case", 0) == 0)
      name += "_" + entry.path().parent_path().filename().string();
    cases.push_back({name, entry.path().string()});
  }
  // Directory order is unspecified. Sorting keeps the tests in the same order on each machine.
  std::sort(cases.begin(), cases.end(), [](const CellCase& a, const CellCase& b) { return a.name < b.name; });
  return cases;
}

class BnxS58Test : public BnxTest, public ::testing::WithParamInterface<CellCase> {};

// S-57 -> container -> cell: the same features, nodes, edges, attributes and links; written
// again, the same bytes.
TEST_P(BnxS58Test, RoundTripKeepsEveryFeature) {
  CCell source;
  try {
    Vyk::CS57Reader(source).Read(GetParam().path);
  } catch (const std::exception&) {
    GTEST_SKIP() << "the S-57 reader refuses this cell";
  }
  // The writer takes its coordinate factor from this value when constructed, so a cell without it
  // cannot be written.
  if (!source.Header().Has(64110)) GTEST_SKIP();
  // The container keeps orientation 2 and forward only: AA400010 has an area edge of orientation
  // 3 and a line of orientation 255, which come back forward. An area stored as not assembled comes back as one ring of all
  // its edges. Compare with both already applied.
  for (auto& feature : source.children) {
    if (auto* line = dynamic_cast<Vyk::S57::CLine*>(feature.get()))
      for (auto& ref : line->edges)
        if (ref.orientation != Vyk::S57::OrientationReverse) ref.orientation = Vyk::S57::OrientationForward;
    if (auto* area = dynamic_cast<Vyk::S57::CArea*>(feature.get())) {
      for (auto& ring : area->rings)
        for (auto& ref : ring) {
          if (ref.orientation != Vyk::S57::OrientationReverse) ref.orientation = Vyk::S57::OrientationForward;
          if (ref.usage == Vyk::S57::UsageNull) ref.usage = Vyk::S57::UsageExterior;
        }
      // Judged only after the orientations have been normalised, because the flag depends on them
      // and the writer will see the same normalised cell.
      if (!CBnxWriter::AreaIsAssembled(*area)) {
        Vyk::S57::EdgeReferences all;
        for (const auto& ring : area->rings) all.insert(all.end(), ring.begin(), ring.end());
        area->rings.assign(1, all);
      }
    }
  }
  const std::string path = m_folder.File(GetParam().name + ".bnx");
  CBnxWriter(source).Write(path);
  CCell back;
  CBnxReader(back).Read(path);
  // Must stop the test on a mismatch: the loop below uses one index for both lists.
  ASSERT_EQ(back.children.size(), source.children.size());
  EXPECT_EQ(back.isolatedNodes.size(), source.isolatedNodes.size());
  EXPECT_EQ(back.connectedNodes.size(), source.connectedNodes.size());
  EXPECT_EQ(back.edges.size(), source.edges.size());
  const double comf = std::get<int32_t>(source.Header().Get(64110));
  for (std::size_t i = 0; i < source.children.size(); ++i) {
    const auto& a = *source.children[i];
    const auto& b = *back.children[i];
    SCOPED_TRACE(a.recordId);
    EXPECT_EQ(a.Type(), b.Type());
    EXPECT_EQ(a.objectClass, b.objectClass);
    EXPECT_EQ(a.recordId, b.recordId);
    EXPECT_EQ(a.fidn, b.fidn);
    EXPECT_EQ(a.attributes, b.attributes);
    EXPECT_EQ(a.links, b.links);
    if (const auto* area = dynamic_cast<const Vyk::S57::CArea*>(&a)) {
      const auto& other = dynamic_cast<const Vyk::S57::CArea&>(b);
      ASSERT_EQ(area->rings.size(), other.rings.size());
      for (std::size_t r = 0; r < area->rings.size(); ++r) {
        ASSERT_EQ(area->rings[r].size(), other.rings[r].size());
        for (std::size_t e = 0; e < area->rings[r].size(); ++e) {
          EXPECT_EQ(area->rings[r][e].edge->recordId, other.rings[r][e].edge->recordId);
          EXPECT_EQ(area->rings[r][e].orientation, other.rings[r][e].orientation);
          EXPECT_EQ(area->rings[r][e].usage, other.rings[r][e].usage);
          EXPECT_EQ(area->rings[r][e].mask, other.rings[r][e].mask);
        }
      }
    }
  }
  for (const auto& [id, node] : source.isolatedNodes) {
    const auto& other = back.isolatedNodes.at(id);
    // Compared as the whole numbers the container stores, since digits beyond the factor are lost
    // in writing.
    EXPECT_EQ(std::llround(node.x * comf), std::llround(other.x * comf));
    ASSERT_EQ(node.soundings.size(), other.soundings.size());
    // Storing tenths moves a depth by up to 0.05: 12.34 comes back as 12.3.
    for (std::size_t i = 0; i < node.soundings.size(); ++i)
      EXPECT_NEAR(node.soundings[i].depth, other.soundings[i].depth, 0.05);
    EXPECT_EQ(node.attributes, other.attributes);
  }
  for (const auto& [id, edge] : source.edges) {
    const auto& other = back.edges.at(id);
    EXPECT_EQ(edge.points.size(), other.points.size());
    EXPECT_EQ(edge.startNode ? edge.startNode->recordId : 0, other.startNode ? other.startNode->recordId : 0);
  }
  // An edge of the source whose node is not the connected-node record of that id (an isolated
  // node of the same id) is tied to the connected node on reading, which can close a ring the
  // source left open: the assembled flags may then differ.
  bool foreignNodes = false;
  for (const auto& [id, edge] : source.edges)
    for (const auto* node : {edge.startNode, edge.endNode})
      if (node && (!source.connectedNodes.count(node->recordId) || &source.connectedNodes.at(node->recordId) != node))
        foreignNodes = true;
  if (foreignNodes) return;
  const Bytes first = CBnxWriter(source).Assemble();
  const Bytes second = CBnxWriter(back).Assemble();
  // With both ends given, the search stops at the end of the shorter one. Both iterators must have
  // reached their ends, or containers where one is a prefix of the other would pass.
  const auto diff = std::mismatch(first.begin(), first.end(), second.begin(), second.end());
  EXPECT_TRUE(diff.first == first.end() && diff.second == second.end())
      << "written again, the container differs from byte " << (diff.first - first.begin());
}

INSTANTIATE_TEST_SUITE_P(S58, BnxS58Test, ::testing::ValuesIn(BaseCells()),
                         [](const ::testing::TestParamInfo<CellCase>& info) { return info.param.name; });

// Every truncation and many single-byte changes of a real container: an exception naming the
// file or a cell, never a crash.
TEST_F(BnxTest, DamagedContainersFailByName) {
  CCell source;
  Vyk::CS57Reader(source).Read(Vyk::Test::TestDataFile("s57/S-58/AA400008/AA400008.000"));
  const Bytes good = CBnxWriter(source).Assemble();
  // A damaged file may still read without complaint, as not every byte is checked. What is
  // required is that a file exception names the path; an exception of another type leaves the
  // lambda and fails the test.
  auto attempt = [&](const Bytes& bytes) {
    const std::string path = WriteBytes(bytes, "damaged.bnx");
    for (bool headerOnly : {false, true}) {
      CCell cell;
      CBnxReader reader(cell);
      try {
        headerOnly ? reader.ReadHeader(path) : reader.Read(path);
      } catch (const Vyk::File::Exception& e) {
        EXPECT_EQ(e.fileName(), path);
      }
    }
  };
  // The first 200 bytes, where the header lies, are tried one by one and the rest in about 500
  // steps. For 100000 bytes the step is 200, which makes some 700 truncations.
  const std::size_t step = std::max<std::size_t>(1, good.size() / 500);
  for (std::size_t n = 0; n < good.size(); n += (n < 200 ? 1 : step)) {
    SCOPED_TRACE("truncated to " + std::to_string(n));
    attempt(Bytes(good.begin(), good.begin() + static_cast<std::ptrdiff_t>(n)));
  }
  for (std::size_t i = 0; i < good.size(); i += (i < 200 ? 1 : step)) {
    // FF inflates counts and lengths, 00 empties them, and 81 in the first byte makes the reader
    // take a version 3 body for version 1.
    for (uint8_t value : {uint8_t(0xFF), uint8_t(0x00), uint8_t(0x81)}) {
      SCOPED_TRACE("byte " + std::to_string(i) + " set to " + std::to_string(value));
      Bytes bytes = good;
      bytes[i] = value;
      attempt(bytes);
    }
  }
}

}  // namespace
