// S-57 updates: the update reader on hand-made files, and whole update sequences of the S-58
// cells applied to their base cells, against GDAL's application of the same updates and the
// refusals the faulty updates must give.

#include "ApplyUpdateVisitor.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "../../iso8211/tests/Iso8211Notation.h"
#include "Catalog.h"
#include "FileException.h"
#include "S57CellComparison.h"
#include "S57Reader.h"
#include "S57UpdateReader.h"
#include "TempFolder.h"
#include "TestData.h"

namespace {

using Vyk::CS57Reader;
using Vyk::CS57UpdateReader;
using Vyk::S57::CApplyUpdateVisitor;
using Vyk::S57::CCell;
using Vyk::S57::CUpdate;
using Vyk::S57::UpdateNote;
using Vyk::Test::CNotationWriter;
using Vyk::Test::CTempFolder;

class S57UpdateTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Vyk::S57::CCatalog::ResetInstance();
    Vyk::S57::CCatalog::Instance()->ReadGdalCatalogs(Vyk::Test::TestDataFile("s57catalog"));
  }
  void TearDown() override { Vyk::S57::CCatalog::ResetInstance(); }
};

// Reads the base cell and applies the updates in order with one visitor; returns the notes of
// each update (the last entry: those of Finish).
std::vector<std::vector<UpdateNote>> ReadWithUpdates(CCell& cell, const std::string& base, int updates) {
  CS57Reader reader(cell);
  reader.Read(base);
  std::vector<std::vector<UpdateNote>> notes;
  CApplyUpdateVisitor visitor(cell);
  const auto comf = std::get<int32_t>(cell.Header().Get(64110));
  for (int u = 1; u <= updates; ++u) {
    std::string path = base;
    path.replace(path.size() - 3, 3, "00" + std::to_string(u));
    CUpdate update;
    CS57UpdateReader updateReader(update);
    updateReader.SetCoordinateFactor(static_cast<uint32_t>(comf));
    updateReader.Read(path);
    visitor.notes.clear();
    static_cast<const CUpdate&>(update).Accept(visitor);
    notes.push_back(visitor.notes);
  }
  visitor.notes.clear();
  visitor.Finish();
  notes.push_back(visitor.notes);
  return notes;
}

std::string S58(const std::string& name) { return Vyk::Test::TestDataFile("s57/S-58/" + name); }

struct SequenceCase {
  std::string name;
  std::string base;
  int updates;
};

void PrintTo(const SequenceCase& c, std::ostream* os) { *os << c.name; }

std::vector<SequenceCase> Sequences() {
  std::vector<SequenceCase> cases;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(Vyk::Test::TestDataFile("s57/S-58"))) {
    if (entry.path().extension() != ".000") continue;
    int updates = 0;
    while (true) {
      auto next = entry.path();
      next.replace_extension(".00" + std::to_string(updates + 1));
      if (!std::filesystem::exists(next)) break;
      ++updates;
    }
    if (updates == 0) continue;
    std::string name = entry.path().stem().string();
    if (entry.path().parent_path().filename().string().rfind("case", 0) == 0)
      name += "_" + entry.path().parent_path().filename().string();
    cases.push_back({name, entry.path().string(), updates});
  }
  std::sort(cases.begin(), cases.end(), [](const SequenceCase& a, const SequenceCase& b) { return a.name < b.name; });
  return cases;
}

// Where our application of the S-58 updates differs from GDAL's, and why.
const std::map<std::string, std::vector<std::string>>& KnownDifferences() {
  static const std::map<std::string, std::vector<std::string>> known = {
      // Deletions of records still in use are refused (notes 42 to 44); GDAL deletes them.
      {"AA400010.1", {"isolated nodes: ours 38, GDAL 36", "connected nodes: ours 15, GDAL 12", "edges: ours 18, GDAL 15"}},
      // A modify carrying FOID sets the object identifier; GDAL keeps the old one.
      {"AA400011.1", {"LNDMRK 110: FOID differs"}},
      // Node 30 is still used by a point (note 43); node 100 is inserted without coordinates
      // (note 21): GDAL deletes the one and makes the other.
      {"AA500006.1", {"isolated nodes: ours 32, GDAL 31"}},
      {"AA500006.2", {"IsolatedNode 100: missing", "isolated nodes: ours 33, GDAL 32"}},
      // NSPT 3 with two pointers: we insert the two; GDAL refuses the instruction.
      {"AA500007.1", {"DEPARE 2: FSPT linkages differ"}},
      // Pointers with RCNM 255: we refuse the edge modify (note 30) and the spatial pointer
      // insert (note 48) whole; GDAL applies them in part.
      {"AA500015.1", {"Edge 28: node 1 differs", "Edge 28: geometry differs", "LNDARE 6: FSPT linkages differ"}},
  };
  return known;
}

class S57SequenceTest : public S57UpdateTest, public ::testing::WithParamInterface<SequenceCase> {};

// After each update of the sequence the feature counts per class equal GDAL's (GDAL applies
// the updates it finds beside the cell, so each step is read from a folder holding the base
// cell and the updates up to that step).
TEST_P(S57SequenceTest, CountsPerClassEqualGdalsAfterEachUpdate) {
  if (!Vyk::S57::Test::OgrInfoAvailable()) GTEST_SKIP() << "ogrinfo (gdal-bin) is not installed";
  const SequenceCase& c = GetParam();
  CTempFolder folder("s57sequence");
  const std::filesystem::path source(c.base);
  const std::string base = folder.File(source.filename().string());
  std::filesystem::copy_file(source, base);
  for (int step = 1; step <= c.updates; ++step) {
    SCOPED_TRACE("after update " + std::to_string(step));
    auto update = source;
    update.replace_extension(".00" + std::to_string(step));
    std::filesystem::copy_file(update, folder.File(update.filename().string()));
    CCell cell;
    ReadWithUpdates(cell, base, step);
    const auto gdal = Vyk::S57::Test::ParseOgrInfo(Vyk::S57::Test::RunOgrInfo(base, true));
    if (c.name == "AA500010") {
      // Kept: GDAL refuses to open this cell with its update applied; we apply it.
      EXPECT_TRUE(gdal.empty());
      EXPECT_FALSE(cell.children.empty());
      continue;
    }
    ASSERT_FALSE(gdal.empty());
    EXPECT_EQ(Vyk::S57::Test::CountsByClass(cell), Vyk::S57::Test::CountsByClass(gdal));
    // Feature by feature and record by record, with the differences we keep.
    const auto known = KnownDifferences().find(c.name + "." + std::to_string(step));
    EXPECT_EQ(Vyk::S57::Test::CompareWithGdal(cell, gdal),
              known == KnownDifferences().end() ? std::vector<std::string>{} : known->second);
  }
}

INSTANTIATE_TEST_SUITE_P(S58, S57SequenceTest, ::testing::ValuesIn(Sequences()),
                         [](const ::testing::TestParamInfo<SequenceCase>& info) { return info.param.name; });

bool Has(const std::vector<UpdateNote>& notes, int kind, uint32_t id) {
  return std::find(notes.begin(), notes.end(), UpdateNote{kind, id}) != notes.end();
}

// Deletions of records still in use are refused at the end; modifications whose RVER is not
// the record's version plus 1 are refused at once.
TEST_F(S57UpdateTest, AA400010RefusesDeletionsOfRecordsInUseAndStaleVersions) {
  CCell cell;
  const auto notes = ReadWithUpdates(cell, S58("AA400010/AA400010.000"), 1);
  const auto& finish = notes.back();
  for (const uint32_t edge : {2u, 17u, 18u}) EXPECT_TRUE(Has(finish, 42, edge)) << "edge " << edge;
  for (const uint32_t node : {13u, 14u, 15u}) EXPECT_TRUE(Has(finish, 44, node)) << "connected node " << node;
  for (const uint32_t node : {1u, 20u}) EXPECT_TRUE(Has(finish, 43, node)) << "isolated node " << node;
  EXPECT_TRUE(Has(notes[0], 45, 8));
  EXPECT_TRUE(Has(notes[0], 45, 10));
  for (const uint32_t edge : {2u, 17u, 18u}) EXPECT_TRUE(cell.edges.count(edge));
  for (const uint32_t node : {13u, 14u, 15u}) EXPECT_TRUE(cell.connectedNodes.count(node));
  for (const uint32_t node : {1u, 20u}) EXPECT_TRUE(cell.isolatedNodes.count(node));
  EXPECT_EQ(finish.size(), 8u);
}

TEST_F(S57UpdateTest, AA500006TwoFaultyUpdates) {
  CCell cell;
  const auto notes = ReadWithUpdates(cell, S58("AA500006/AA500006.000"), 2);
  ASSERT_EQ(notes.size(), 3u);
  std::vector<UpdateNote> all;
  for (const auto& n : notes) all.insert(all.end(), n.begin(), n.end());
  EXPECT_TRUE(Has(all, 43, 30)) << "node 30 is still used by a point";
  EXPECT_TRUE(cell.isolatedNodes.count(30));
  EXPECT_TRUE(Has(notes[1], 21, 100));
  EXPECT_TRUE(Has(notes[1], 1, 1126821585u));
  const auto counts = Vyk::S57::Test::CountsByClass(cell);
  EXPECT_EQ(counts.count("RIVERS"), 0u);
  EXPECT_EQ(counts.at("SOUNDG"), 27);
}

const std::vector<std::string> kDdr = {
    "DSID:\t1600;&   Data Set Identification Field!RCNM!RCID!EXPP!INTU!DSNM!EDTN!UPDN!UADT!ISDT!STED!PRSP!PSDN!PRED!PROF!AGEN!COMT!(b11,b14,2b11,3A,2A(8),R(4),b11,2A,b11,b12,A)",
    "DSSI:\t1600;&   Data Set Structure Information Field!DSTR!AALL!NALL!NOMR!NOCR!NOGR!NOLR!NOIN!NOCN!NOED!NOFA!(3b11,8b14)",
    "FRID:\t1600;&   Feature Record Identifier Field!RCNM!RCID!PRIM!GRUP!OBJL!RVER!RUIN!(b11,b14,2b11,2b12,b11)",
    "ATTF:\t2600;&-A Feature Record Attribute Field!*ATTL!ATVL!(b12,A)",
    "NATF:\t2600;&-A Feature Record National Attribute Field!*ATTL!ATVL!(b12,A)",
    "VRID:\t1600;&   Vector Record Identifier Field!RCNM!RCID!RVER!RUIN!(b11,b14,b12,b11)",
    "SG2D:\t2200;&   2-D Coordinate Field!*YCOO!XCOO!(2b24)",
};

std::string UpdateMessage(const CTempFolder& folder, const std::vector<std::vector<std::string>>& records,
                          CUpdate* out = nullptr, uint32_t comf = 0) {
  CNotationWriter writer(kDdr);
  for (const auto& r : records) writer.AddRecord(r);
  const std::string path = folder.File("HAND0001.001");
  Vyk::Test::WriteText(path, writer.Bytes());
  CUpdate local;
  CUpdate& update = out ? *out : local;
  try {
    CS57UpdateReader reader(update);
    reader.SetCoordinateFactor(comf);
    reader.Read(path);
  } catch (const Vyk::File::Exception& e) {
    EXPECT_EQ(e.fileName(), path);
    return e.what();
  }
  return "";
}

const char* kDsid = "DSID:\t<10><1><2><4>HAND0001.001!1!1!201801012018010103.1<1>!2.0!<1><1810>!";

TEST_F(S57UpdateTest, UpdateReaderRefusals) {
  CTempFolder folder("s57update");
  EXPECT_EQ(UpdateMessage(folder, {{"DSID:\t<20><1><2><4>X!1!1!201801012018010103.1<1>!2.0!<1><1810>!"}}),
            "error in file format: DSID-RCNM must be '10'");
  EXPECT_EQ(UpdateMessage(folder, {{kDsid}, {"ATTF:\t<116>x!"}}), "error in file format: ATTF without associated primitive");
  EXPECT_EQ(UpdateMessage(folder, {{kDsid}, {"NATF:\t<300>x!"}}), "error in file format: NATF without associated primitive");
}

// Under NALL 2 an NATF text is UCS-2; an unpaired surrogate there refuses the file by name.
TEST_F(S57UpdateTest, InvalidUcs2InNatfIsAFormatError) {
  CTempFolder folder("s57update");
  CNotationWriter writer(kDdr);
  writer.AddRecord({kDsid, "DSSI:\t<2><1><2><0><0><1><0><0><0><0><0>"});
  writer.AddRawRecord({{"0001", std::string("\x05\x00\x1e", 3)},
                       {"FRID", std::string("\x64\x09\x00\x00\x00\x01\x02\x1e\x00\x02\x00\x03\x1e", 13)},
                       {"NATF", std::string("\x2c\x01\x00\xd8\x41\x00\x1f\x00\x1e\x00", 10)}});
  const std::string path = folder.File("HAND0001.001");
  Vyk::Test::WriteText(path, writer.Bytes());
  CUpdate update;
  CS57UpdateReader reader(update);
  try {
    reader.Read(path);
    ADD_FAILURE() << "no error";
  } catch (const Vyk::File::FormatError& e) {
    EXPECT_EQ(e.fileName(), path);
    EXPECT_STREQ(e.what(), "error in file format: invalid UCS-2 text in NATF of feature record 9");
  }
}

// 0x7F deletes; a remark keeps the value (and notes it); a text that does not convert is
// dropped; coordinates use the factor set before reading.
TEST_F(S57UpdateTest, UpdateReaderValues) {
  CTempFolder folder("s57update");
  CUpdate update;
  ASSERT_EQ(UpdateMessage(folder,
                          {{kDsid},
                           {"FRID:\t<100><7><1><2><129><2><3>", "ATTF:\t<187>\x7f!", "\t<187>3m!", "\t<179>abc!", "\t<116>!"},
                           {"VRID:\t<110><3><2><3>", "SG2D:\t<20><10>"}},
                          &update, 10),
            "");
  ASSERT_EQ(update.items.size(), 2u);
  EXPECT_EQ(update.header.Get(64007), Vyk::AttributeValue(int32_t(1)));
  const auto& f = dynamic_cast<const Vyk::S57::CUpdateFRID&>(*update.items[0]);
  EXPECT_EQ(f.ruin, 3);
  EXPECT_EQ(f.rver, 2);
  ASSERT_EQ(f.attf.size(), 3u);
  EXPECT_EQ(f.attf[0].second, Vyk::AttributeValue(Vyk::DeletedValue{}));
  EXPECT_EQ(f.attf[1].second, Vyk::AttributeValue(int32_t(3)));
  EXPECT_EQ(f.attf[2], (std::pair<int, Vyk::AttributeValue>(116, std::string())));
  const auto& v = dynamic_cast<const Vyk::S57::CUpdateVRID&>(*update.items[1]);
  ASSERT_EQ(v.coordinates2D.size(), 1u);
  EXPECT_DOUBLE_EQ(v.coordinates2D[0].x, 1.0);
  EXPECT_DOUBLE_EQ(v.coordinates2D[0].y, 2.0);
  // A clone is a plain collection with default record fields holding copies of the items.
  std::unique_ptr<Vyk::S57::CUpdateItemBase> clone(update.Clone());
  const auto& collection = dynamic_cast<const Vyk::S57::CUpdateCollection&>(*clone);
  EXPECT_EQ(typeid(collection), typeid(Vyk::S57::CUpdateCollection));
  ASSERT_EQ(collection.items.size(), 2u);
  EXPECT_NE(collection.items[0].get(), update.items[0].get());
}

}  // namespace
