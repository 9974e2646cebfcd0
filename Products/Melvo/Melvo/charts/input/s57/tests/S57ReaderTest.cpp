// The S-57 base cell and header readers: every S-58 base cell against GDAL's reading of it,
// header values of a known cell, and hand-made cells for the refusals and notes.

#include "S57Reader.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "Catalog.h"
#include "FileException.h"
#include "../../iso8211/tests/Iso8211Notation.h"
#include "Notifier.h"
#include "S57CellComparison.h"
#include "S57HeaderReader.h"
#include "TempFolder.h"
#include "TestData.h"

namespace {

using Vyk::CS57HeaderReader;
using Vyk::CS57Reader;
using Vyk::S57ConversionNote;
using Vyk::S57::CCell;
using Vyk::Test::CNotationWriter;
using Vyk::Test::CTempFolder;

// Gives each test a catalogue loaded from the test data and drops it afterwards, so that nothing a
// test does to the singleton reaches the next one.
class S57Test : public ::testing::Test {
 protected:
  void SetUp() override {
    Vyk::S57::CCatalog::ResetInstance();
    Vyk::S57::CCatalog::Instance()->ReadGdalCatalogs(Vyk::Test::TestDataFile("s57catalog"));
  }
  void TearDown() override { Vyk::S57::CCatalog::ResetInstance(); }
};

struct CellCase {
  std::string name;
  std::string path;
};

// GoogleTest finds this overload when it prints a parameter and shows the name, where it would
// otherwise dump the bytes of the struct.
void PrintTo(const CellCase& c, std::ostream* os) { *os << c.name; }

// Collects the base cells, extension .000, from the whole S-58 tree. The result feeds the test
// registration, so the test data must be in place before the tests run.
std::vector<CellCase> BaseCells() {
  std::vector<CellCase> cases;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(Vyk::Test::TestDataFile("s57/S-58"))) {
    if (entry.path().extension() != ".000") continue;
    std::string name = entry.path().stem().string();
    // Cells in folders named case... can share a file name, while GoogleTest wants unique test
    // names. Cell X in folder case1 becomes X_case1.
    if (entry.path().parent_path().filename().string().rfind("case", 0) == 0)
      name += "_" + entry.path().parent_path().filename().string();
    cases.push_back({name, entry.path().string()});
  }
  // Directory iteration has no fixed order, so sorting keeps the test order the same between runs
  // and machines.
  std::sort(cases.begin(), cases.end(), [](const CellCase& a, const CellCase& b) { return a.name < b.name; });
  return cases;
}

class S57BaseCellTest : public S57Test, public ::testing::WithParamInterface<CellCase> {};

// Features (class, id, object identifier, attributes, spatial and feature pointers), nodes,
// soundings and edges as GDAL reads them.
TEST_P(S57BaseCellTest, EqualsGdalsReading) {
  if (!Vyk::S57::Test::OgrInfoAvailable()) GTEST_SKIP() << "ogrinfo (gdal-bin) is not installed";
  CCell cell;
  CS57Reader reader(cell);
  // Differences kept: 00400013 gives the application profile 2 (ENC revision) and AA400009 has
  // an edge whose pointer names an isolated node; GDAL reads both, we refuse them by name.
  // AA500001 likewise; AA500005 has an area whose first pointer is an interior boundary, and
  // AA500004 a field (ARCC) without description, which GDAL refuses too.
  if (GetParam().name == "00400013" || GetParam().name == "AA400009" || GetParam().name == "AA500001" ||
      GetParam().name == "AA500005") {
    // Leaves before GDAL is asked, as a refused cell has nothing to compare.
    EXPECT_THROW(reader.Read(GetParam().path), Vyk::File::FormatError);
    return;
  }
  reader.Read(GetParam().path);
  // The false stands for UPDATES=IGNORE: GDAL must not apply update files lying next to the cell,
  // since our reader takes the base file alone.
  const auto gdal = Vyk::S57::Test::ParseOgrInfo(Vyk::S57::Test::RunOgrInfo(GetParam().path, false));
  if (GetParam().name == "AA500004") {
    // GDAL refuses the field without description; we skip it as ISO 8211 allows.
    EXPECT_TRUE(gdal.empty());
    EXPECT_FALSE(cell.children.empty());
    return;
  }
  ASSERT_FALSE(gdal.empty());
  // Only rejected feature values are excused in the comparison. Values converted with a remark are
  // kept in the cell and still have to equal GDAL's.
  std::set<std::pair<uint32_t, int>> rejected;
  for (const auto& note : reader.Notes())
    if (note.kind == S57ConversionNote::FeatureValueRejected) rejected.insert({note.recordId, note.attribute});
  auto diffs = Vyk::S57::Test::CompareWithGdal(cell, gdal, rejected);
  // Kept: edge 84 of AA400006 has one pointer, to its end node (TOPI 2); we make the first
  // pointer of an edge its start node whatever its TOPI.
  if (GetParam().name == "AA400006") {
    // Compares the whole list, so the test fails on a new difference and also when the known one
    // disappears.
    EXPECT_EQ(diffs, std::vector<std::string>{"Edge 84: node 0 differs"});
    return;
  }
  // One failure per difference, so a run shows them all and not just the first.
  for (const std::string& d : diffs) ADD_FAILURE() << d;
}

INSTANTIATE_TEST_SUITE_P(S58, S57BaseCellTest, ::testing::ValuesIn(BaseCells()),
                         [](const ::testing::TestParamInfo<CellCase>& info) { return info.param.name; });

std::string S58(const std::string& name) { return Vyk::Test::TestDataFile("s57/S-58/" + name); }

// Reads the same file with both readers. The cell reader's header, checked by value first, then
// serves as the expected result for the header reader.
TEST_F(S57Test, HeaderValuesAndFirstSoundingOfAA400008) {
  CCell cell;
  CS57Reader reader(cell);
  reader.Read(S58("AA400008/AA400008.000"));
  const auto& h = cell.Header();
  EXPECT_EQ(h.Get(64005), Vyk::AttributeValue(std::string("AA400008.000")));
  EXPECT_EQ(h.Get(64006), Vyk::AttributeValue(int32_t(1)));
  EXPECT_EQ(h.Get(64007), Vyk::AttributeValue(int32_t(0)));
  EXPECT_EQ(h.Get(64105), Vyk::AttributeValue(int32_t(45000)));
  EXPECT_EQ(h.Get(64110), Vyk::AttributeValue(int32_t(10000000)));
  EXPECT_EQ(h.Get(64111), Vyk::AttributeValue(int32_t(10)));
  EXPECT_EQ(h.Get(64001), Vyk::AttributeValue(int32_t(10)));
  EXPECT_EQ(h.Get(64050), Vyk::AttributeValue(int32_t(2)));
  EXPECT_FALSE(h.Has(64100));
  EXPECT_FALSE(h.Has(64101));
  const auto& node = cell.isolatedNodes.at(71);
  ASSERT_FALSE(node.soundings.empty());
  // The seven decimals fit the coordinate factor of 10000000 checked above: a stored 610074477
  // gives 61.0074477.
  EXPECT_DOUBLE_EQ(node.soundings[0].x, 61.0074477);
  EXPECT_DOUBLE_EQ(node.soundings[0].y, -32.4891216);
  EXPECT_EQ(node.soundings[0].depth, 33.0f);

  // The header reader: the same values without 64001, 64002 and 64050, and nothing past the
  // first vector record.
  CCell header;
  CS57HeaderReader headerReader(header);
  headerReader.Read(S58("AA400008/AA400008.000"));
  // A copy, so that removing the values which only the full reader sets leaves the cell's own
  // header as it was.
  Vyk::CAttributes<int> expected = cell.Header();
  expected.erase(64001);
  expected.erase(64002);
  expected.erase(64050);
  using Map = std::map<int, Vyk::AttributeValue>;
  // Compares the two as plain maps, keys and values alike, so an extra or missing header value
  // fails as well.
  EXPECT_TRUE(static_cast<const Map&>(header.Header()) == static_cast<const Map&>(expected));
  EXPECT_EQ(header.Header().size(), expected.size());
  EXPECT_TRUE(header.isolatedNodes.empty());
  EXPECT_TRUE(header.children.empty());
  // Shows that the header reader stops early: it may use less than a quarter of the file.
  EXPECT_LT(headerReader.BytesRead(), std::filesystem::file_size(S58("AA400008/AA400008.000")) / 4);
}

// Records each notification as its key and number of arguments, such as "FILE_READ_ISO8211/1", so
// one vector comparison checks both content and order.
class CHeardKeys : public INotificationListener {
 public:
  void OnNotification(const CNotification& n) override { keys.push_back(n.key + "/" + std::to_string(n.arguments.size())); }
  std::vector<std::string> keys;
};

TEST_F(S57Test, HeaderReaderReadsUpdatesAndPostsItsNotification) {
  CHeardKeys heard;
  CNotifier::Instance().AddListener(&heard);
  CCell header;
  CS57HeaderReader reader(header);
  reader.Read(S58("AA500006/AA500006.002"));
  // The notifier was given the address of a local object, which has to be removed before that
  // object goes out of scope.
  CNotifier::Instance().RemoveListener(&heard);
  EXPECT_EQ(heard.keys, (std::vector<std::string>{"FILE_READ_S57_HEADER/0", "FILE_READ_ISO8211/1"}));
  EXPECT_EQ(header.Header().Get(64003), Vyk::AttributeValue(int32_t(2)));
  // 64007 is 0 for the base cell in the test above and 2 here, for the .002 file.
  EXPECT_EQ(header.Header().Get(64007), Vyk::AttributeValue(int32_t(2)));
  EXPECT_EQ(header.Header().Get(64052), Vyk::AttributeValue(int32_t(2)));
}

// The DDR of the hand-made cells.
const std::vector<std::string> kDdr = {
    "DSID:\t1600;&   Data Set Identification Field!RCNM!RCID!EXPP!INTU!DSNM!EDTN!UPDN!UADT!ISDT!STED!PRSP!PSDN!PRED!PROF!AGEN!COMT!(b11,b14,2b11,3A,2A(8),R(4),b11,2A,b11,b12,A)",
    "DSSI:\t1600;&   Data Set Structure Information Field!DSTR!AALL!NALL!NOMR!NOCR!NOGR!NOLR!NOIN!NOCN!NOED!NOFA!(3b11,8b14)",
    "DSPM:\t1600;&   Data Set Parameter Field!RCNM!RCID!HDAT!VDAT!SDAT!CSCL!DUNI!HUNI!PUNI!COUN!COMF!SOMF!COMT!(b11,b14,3b11,b14,4b11,2b14,A)",
    "DSPR:\t1600;&   Data Set Projection Field!PROJ!PRP1!(b11,b24)",
    "FRID:\t1600;&   Feature Record Identifier Field!RCNM!RCID!PRIM!GRUP!OBJL!RVER!RUIN!(b11,b14,2b11,2b12,b11)",
    "FOID:\t1600;&   Feature Object Identifier Field!AGEN!FIDN!FIDS!(b12,b14,b12)",
    "ATTF:\t2600;&-A Feature Record Attribute Field!*ATTL!ATVL!(b12,A)",
    "NATF:\t2600;&-A Feature Record National Attribute Field!*ATTL!ATVL!(b12,A)",
    "FSPT:\t2000;&   Feature Record To Spatial Record Pointer Field!*NAME!ORNT!USAG!MASK!(B(40),3b11)",
    "VRID:\t1600;&   Vector Record Identifier Field!RCNM!RCID!RVER!RUIN!(b11,b14,b12,b11)",
    "ATTV:\t2600;&   Vector Record Attribute Field!*ATTL!ATVL!(b12,A)",
    "VRPT:\t2000;&   Vector Record Pointer Field!*NAME!ORNT!USAG!TOPI!MASK!(B(40),4b11)",
    "SG2D:\t2200;&   2-D Coordinate Field!*YCOO!XCOO!(2b24)",
    "SG3D:\t2200;&   3-D Coordinate Field!*YCOO!XCOO!VE3D!(3b24)",
};

// Writes the data set identification in the notation of CNotationWriter: <n> is a binary number
// and ! ends a text of open length. The two A(8) dates and the R(4) edition "03.1" have fixed
// widths and therefore run together without a separator. expp and updn are the parts a caller can
// vary.
std::string Dsid(int expp, const char* updn = "0") {
  return "DSID:\t<10><1><" + std::to_string(expp) + "><4>HAND0001.000!1!" + updn + "!201801012018010103.1<1>!2.0!<1><1810>!";
}
// The second and third values set the text levels; NALL 2 makes national texts two-byte. The
// record counts after them are the same for every hand-made cell and need not match its records:
// GoodCell has one feature where NOGR says 3, and still reads.
const char* kDssi = "DSSI:\t<2><1><2><0><0><3><0><2><2><1><0>";
// The coordinate factor is 10000000 and the sounding factor 10, so "SG2D <10><20>" means y 10e-7
// and x 20e-7.
const char* kDspm = "DSPM:\t<20><1><2><17><10><45000><1><1><1><1><10000000><10>!";

// One hand-made cell and its outcome. expp stands last with a default, so only a case that needs
// another purpose value has to give it.
struct HandCase {
  std::string name;
  std::vector<std::vector<std::string>> records;  // after the DSID/DSSI and DSPM records
  std::string expected;                           // error text, or "" for a good read
  int expp = 1;
};

void PrintTo(const HandCase& c, std::ostream* os) { *os << c.name; }

// Puts the common records first, since the cases rely on the data set records having been read.
// The file lies in the caller's folder, which must live as long as the path is used.
std::string WriteHandCell(const CTempFolder& folder, const HandCase& c) {
  CNotationWriter writer(kDdr);
  writer.AddRecord({Dsid(c.expp), kDssi});
  writer.AddRecord({kDspm});
  for (const auto& record : c.records) writer.AddRecord(record);
  const std::string path = folder.File("HAND0001.000");
  Vyk::Test::WriteText(path, writer.Bytes());
  return path;
}

class S57HandCellTest : public S57Test, public ::testing::WithParamInterface<HandCase> {};

TEST_P(S57HandCellTest, RefusesByNameOrReads) {
  const HandCase& c = GetParam();
  CTempFolder folder("s57");
  const std::string path = WriteHandCell(folder, c);
  // Stays empty when nothing is thrown, which is how a case with an empty expected text demands a
  // good read. Exceptions outside Vyk::File are not caught here and fail the test.
  std::string seen;
  try {
    CCell cell;
    CS57Reader reader(cell);
    reader.Read(path);
  } catch (const Vyk::File::Exception& e) {
    EXPECT_EQ(e.fileName(), path);
    seen = e.what();
  }
  EXPECT_EQ(seen, c.expected);
}

// The first number of a VRID or of a pointer is the record name: 110 isolated node, 120 connected
// node, 130 edge, 140 face; FRID records have 100. The third FRID value is the primitive: 1 point,
// 2 line, 3 area. AreaWithoutOuterEdge, for example, has primitive 3 and a single pointer with
// usage 2, an interior boundary. The refusal cases hold just the records that lead to the error,
// so edge 5 may be named without being defined.
const HandCase kHandCases[] = {
    {"UpdateCell", {}, "error in file format: cannot read update cells", 2},
    {"FaceRecord", {{"VRID:\t<140><1><1><1>"}}, "error in file format: VRID-RCID without RCNM encountered"},
    {"EdgeFromIsolatedNode",
     {{"VRID:\t<130><5><1><1>", "VRPT:\t<<110><1>><255><255><1><255>"}},
     "error in file format: attempt to build edge from isolated node"},
    {"FieldWithoutHandler", {{"DSPR:\t<1><5>"}}, "error in file format: unknown field name: DSPR"},
    {"AreaWithoutOuterEdge",
     {{"FRID:\t<100><7><3><1><42><1><1>", "FSPT:\t<<130><5>><1><2><255>"}},
     "error in file format: area without outer edge found (FSPT #5, Area #7)"},
    {"LineOnANode",
     {{"FRID:\t<100><7><2><1><30><1><1>", "FSPT:\t<<120><5>><1><1><255>"}},
     "error in file format: point feature must relate to point object (FSPT #5)"},
    {"AttfBeforeAnyFeature", {{"ATTF:\t<116>x!"}}, "error in file format: ATTF record without corresponding feature record"},
    {"AttvBeforeAnyVector", {{"ATTV:\t<402>1!"}}, "error in file format: ATTV record without corresponding vector record"},
    {"UnknownPrimitive", {{"FRID:\t<100><7><4><1><30><1><1>"}}, "error in file format: unknown feature type"},
    {"GoodCell",
     {{"VRID:\t<120><1><1><1>", "SG2D:\t<10><20>"},
      {"VRID:\t<120><2><1><1>", "SG2D:\t<30><40>"},
      {"VRID:\t<130><5><1><1>", "VRPT:\t<<120><1>><255><255><1><255>", "\t<<120><2>><255><255><2><255>"},
      {"FRID:\t<100><7><2><1><30><1><1>", "FSPT:\t<<130><5>><1><255><255>"}},
     ""},
};

INSTANTIATE_TEST_SUITE_P(Hand, S57HandCellTest, ::testing::ValuesIn(kHandCases),
                         [](const ::testing::TestParamInfo<HandCase>& info) { return info.param.name; });

// Notes: a repeated isolated node (kind 0), a value converted with a remark (4) and one not
// converted (6), an invalid UCS-2 text under NALL 2 (6, "Utf16 error"); an FSPT naming an edge
// not read yet makes the edge empty, and its later VRID fills it without a note.
TEST_F(S57Test, ConversionNotesAndEdgesNamedBeforeTheirRecord) {
  CTempFolder folder("s57");
  CNotationWriter writer(kDdr);
  writer.AddRecord({Dsid(1), kDssi});
  writer.AddRecord({kDspm});
  // The line comes first and names edge 5, whose own record is the last one written.
  writer.AddRecord({"FRID:\t<100><7><2><1><30><1><1>", "FSPT:\t<<130><5>><1><255><255>"});
  writer.AddRecord({"FRID:\t<100><8><1><2><129><1><1>", "ATTF:\t<187>3m!", "\t<179>abc!", "\t<116>name!"});
  // Written as raw bytes to get the invalid national text into the file. The explicit lengths are
  // needed because the data contains zero bytes, at which a string built from the bare literal
  // would end.
  writer.AddRawRecord({{"0001", std::string("\x09\x00\x1e", 3)},
                       {"FRID", std::string("\x64\x09\x00\x00\x00\x01\x02\x1e\x00\x01\x00\x01\x1e", 13)},
                       {"NATF", std::string("\x2c\x01\x00\xd8\x41\x00\x1f\x00\x1e\x00", 10)}});
  writer.AddRecord({"VRID:\t<110><3><1><1>", "SG2D:\t<10><20>"});
  // The same record id again with another position. It produces the note, and the position checked
  // at the end is this one.
  writer.AddRecord({"VRID:\t<110><3><1><1>", "SG2D:\t<30><40>"});
  writer.AddRecord({"VRID:\t<120><1><1><1>", "SG2D:\t<10><20>"});
  writer.AddRecord({"VRID:\t<120><2><1><1>", "SG2D:\t<30><40>"});
  writer.AddRecord({"VRID:\t<130><5><1><1>", "VRPT:\t<<120><1>><255><255><1><255>", "\t<<120><2>><255><255><2><255>",
                    "SG2D:\t<25><35>"});
  const std::string path = folder.File("notes.000");
  Vyk::Test::WriteText(path, writer.Bytes());
  CCell cell;
  CS57Reader reader(cell);
  reader.Read(path);
  // The notes are expected in file order. Each names the record, the attribute code and the
  // original text or the error; the repeated node has code 0 and no text.
  const std::vector<S57ConversionNote> expected = {
      {S57ConversionNote::FeatureValueRemark, 8, 187, "3m"},
      {S57ConversionNote::FeatureValueRejected, 8, 179, "abc"},
      {S57ConversionNote::FeatureValueRejected, 9, 300, "Utf16 error"},
      {S57ConversionNote::RepeatedIsolatedNode, 3, 0, ""},
  };
  EXPECT_EQ(reader.Notes(), expected);
  ASSERT_EQ(cell.children.size(), 3u);
  const auto& line = dynamic_cast<const Vyk::S57::CLine&>(*cell.children[0]);
  ASSERT_EQ(line.edges.size(), 1u);
  // Compares addresses: the entry created when the feature named the edge must be the one its VRID
  // record filled, otherwise the line would keep pointing to an empty edge.
  EXPECT_EQ(line.edges[0].edge, &cell.edges.at(5));
  // Only the SG2D point between the ends counts here; the two nodes are held as pointers.
  EXPECT_EQ(cell.edges.at(5).points.size(), 1u);
  EXPECT_EQ(cell.edges.at(5).startNode, &cell.connectedNodes.at(1));
  // "3m" is kept as 3 with a remark, whereas "abc" has no usable number and leaves no attribute
  // behind.
  EXPECT_EQ(cell.children[1]->attributes.Get(187), Vyk::AttributeValue(int32_t(3)));
  EXPECT_FALSE(cell.children[1]->attributes.Has(179));
  EXPECT_EQ(cell.children[1]->attributes.Get(116), Vyk::AttributeValue(std::string("name")));
  // Unlike the rejected number, the bad national text stays under its code as a fixed replacement
  // text, although its note is also of the rejected kind.
  EXPECT_EQ(cell.children[2]->attributes.Get(300), Vyk::AttributeValue(std::string("Invalid utf16 value")));
  // SG2D gives y before x, so <30><40> of the second record makes x 40e-7.
  EXPECT_DOUBLE_EQ(cell.isolatedNodes.at(3).x, 40e-7);
}

}  // namespace
