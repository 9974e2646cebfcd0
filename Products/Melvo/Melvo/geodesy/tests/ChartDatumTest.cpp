// The chart datum: the vertical reference read from record 228, its models found and failing,
// heights to and from chart datum through the transforms (one datum and two), failed height
// lookups reported, and a later load swapping the chart datum for all six transforms.

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "../../geoids/tests/GeoidTestSupport.h"
#include "ChartDatum.h"
#include "ChartDatumTransform.h"
#include "HdrList.h"
#include "LittleEndian.h"
#include "ShippedDatabases.h"
#include "SurveyDatabaseWriter.h"
#include "TestNames.h"
#include "UserInterface.h"

namespace {

using Vyk::Geoid::Test::CBytes;
using Vyk::Geoid::Test::CDataFolder;
using Vyk::Geoid::Test::Entry;

// A model grid file (kind lldlld, arc-seconds header) of f(lat, lon), rows from the north.
void WriteModelGrid(const std::string& path, double lat0, double lat1, double d, double lon0, double lon1,
                    const std::function<float(double, double)>& f) {
  CBytes b;
  for (double v : {lat0, lat1, d, lon0, lon1, d}) b.Put(static_cast<float>(v * 3600));
  const int rows = static_cast<int>(std::lround((lat1 - lat0) / d)) + 1;
  const int cols = static_cast<int>(std::lround((lon1 - lon0) / d)) + 1;
  for (int r = rows - 1; r >= 0; --r)
    for (int c = 0; c < cols; ++c) b.Put(f(lat0 + r * d, lon0 + c * d));
  b.Write(path);
}

// The geoid of the tests: linear, so bilinear interpolation is exact.
double TestGeoid(double lat, double lon) { return 40.0 + (lat - 50.0) + 0.5 * (lon - 2.0); }

std::string GridEntry(int id, const char* file, const char* fileDatum) {
  return Entry("GeoidModel", id, "enabled",
               std::string("<CalcOption>bilinear</CalcOption><GeoidFile>") + file +
                   "</GeoidFile><FileOption>lldlld</FileOption><FileDatum>" + fileDatum + "</FileDatum>");
}

// The chart datum half of record 228 (the mean water level half empty).
void AddVertical(Vyk::CHdrList& list, int32_t datum, int32_t geoid, const std::string& geoidFile, int32_t level,
                 double offset) {
  std::vector<uint8_t> r(1192, 0);
  uint8_t* half = &r[16];
  Vyk::LE::Put<int32_t>(half + 0, datum);
  Vyk::LE::Put<int32_t>(half + 8, geoid);
  std::memcpy(half + 12, geoidFile.data(), std::min<std::size_t>(geoidFile.size(), 260));
  Vyk::LE::Put<int32_t>(half + 280, level);
  Vyk::LE::Put<double>(half + 552, offset);
  list.AddRecord(228, 1192, r.data(), -1);
}

// The header of a shipped database: "default.db", or the ED50 one of a zone.
void ShippedHeader(Vyk::CHdrList& list, const char* datum = "WGS84", int zone = 31) {
  for (const sShippedDatabase& d : ShippedDatabases())
    if (d.datum == datum && d.zone == zone && d.north) {
      BuildShippedDatabase(d, list);
      return;
    }
  FAIL() << "no shipped database " << datum << " " << zone;
}

class ChartDatumTest : public ::testing::Test {
 protected:
  void SetUp() override {
    WriteModelGrid(m_data.Geoid("g.bin"), 48, 56, 0.5, 0, 8, [](double lat, double lon) {
      return static_cast<float>(TestGeoid(lat, lon));
    });
    m_data.Catalogue(GridEntry(30, "g.bin", "WGS84") + GridEntry(31, "nowhere.bin", "WGS84") +
                     Entry("GeoidModel", 32, "enabled", "<CalcOption>manual</CalcOption><Offset>0</Offset>"));
    SetChartDatumProjectFolders({}, m_temporary.Path().string());
  }
  void TearDown() override { SetChartDatumProjectFolders({}, {}); }

  CDataFolder m_data;
  Vyk::Test::CTempFolder m_temporary{"chart-datum-temporary"};
  Vyk::Ui::CRecordingUserInterface m_ui;
  Vyk::Ui::CScopedUserInterface m_scope{m_ui};
};

TEST(ChartDatum, DecodeModelNumber) {
  struct sCase {
    int32_t value, level;
  };
  const sCase cases[] = {{-5, 1000}, {0, 1000}, {999, 1000}, {1000, 1000}, {1005, 1005}, {1999, 1999},
                         {2000, 0},  {1010 * 65536 + 5, 1010}, {1000 * 65536 + 2, 1000}};
  for (const sCase& c : cases) EXPECT_EQ(CChartDatum::DecodeModelNumber(c.value), c.level) << c.value;
}

TEST_F(ChartDatumTest, ReadsTheVerticalReferenceAndLoadsTheGeoid) {
  Vyk::CHdrList list;
  ShippedHeader(list);
  AddVertical(list, 0, 30, "", 1000, 0.0);
  CChartDatum datum(list, nullptr, 0, 1, 0);
  ASSERT_TRUE(datum.IsBuilt());
  const sChartVerticalReference& r = datum.VerticalReference();
  EXPECT_EQ(r.geoidNumber, 30);
  EXPECT_EQ(r.levelNumber, 1000);
  EXPECT_EQ(r.modelCode, 1000 * 65536 + 30);
  ASSERT_TRUE(r.geoidModel);
  EXPECT_EQ(r.geoidKind, 0);
  EXPECT_EQ(r.state, 0u);
  EXPECT_TRUE(datum.IsVerticalReferenceUsable());
  EXPECT_EQ(std::filesystem::path(r.geoidFile).filename(), "g.bin");
}

// A model file that is nowhere: no geoid, heights uncorrected; an unknown level model the same.
TEST_F(ChartDatumTest, AMissingModelLeavesHeightsUncorrected) {
  Vyk::CHdrList list;
  ShippedHeader(list);
  AddVertical(list, 0, 31, "", 1000, 0.0);
  CChartDatum datum(list, nullptr, 0, 1, 0);
  ASSERT_TRUE(datum.IsBuilt());
  const sChartVerticalReference& r = datum.VerticalReference();
  EXPECT_EQ(r.geoidNumber, 0);
  EXPECT_EQ(r.state, sChartVerticalReference::kGeoidFailed);
  EXPECT_TRUE(r.geoidFile.empty());
  EXPECT_FALSE(datum.IsVerticalReferenceUsable());
  {
    Vyk::CHdrList withLevel;
    ShippedHeader(withLevel);
    AddVertical(withLevel, 0, 30, "", 1007, 0.0);
    CChartDatum levelMissing(withLevel, nullptr, 0, 1, 0);
    EXPECT_EQ(levelMissing.VerticalReference().levelNumber, 1000);
    EXPECT_EQ(levelMissing.VerticalReference().state, sChartVerticalReference::kLevelFailed);
    EXPECT_TRUE(levelMissing.VerticalReference().geoidModel);
  }
  double p[3] = {52, 3, 40};
  bool ok = false;
  datum.ToChart(p, CDatumTrafo::kGeographic, CDatumTrafo::kGrid, CDatumTrafo::kWgs84, 0, false, &ok);
  EXPECT_TRUE(ok);
  EXPECT_NEAR(p[0], 500000.000, 0.0005);
  EXPECT_NEAR(p[1], 5761038.213, 0.0005);
  EXPECT_EQ(p[2], 40);
}

// The six transforms of a set: kinds 0 and 1 to chart datum and back, kind 2 plainly; a manual
// offset; two datums with the geoid on WGS 84 and the vertical datum on ED50.
struct sHeightCase {
  const char* name;
  const char* datum;
  int32_t geoid;
  double offset;
  double expected;  // chart height of (52N, 3E, 40 m) on WGS 84
};
void PrintTo(const sHeightCase& c, std::ostream* out) { *out << c.name; }

class ChartDatumHeightTest : public ChartDatumTest, public ::testing::WithParamInterface<sHeightCase> {};

TEST_P(ChartDatumHeightTest, HeightsToChartDatumAndBack) {
  const sHeightCase& c = GetParam();
  Vyk::CHdrList list;
  ShippedHeader(list, c.datum);
  AddVertical(list, 0, c.geoid, "", 1000, c.offset);
  CChartDatumTransformSet set;
  ASSERT_TRUE(set.SetChartDatum(list, "test.db"));
  // Kind 0: WGS 84 to grid, the height to chart datum; kind 3 back.
  double e = 0, n = 0, h = 0;
  ASSERT_TRUE(set.Get(0)->Forward(52, 3, 40, e, n, h));
  EXPECT_NEAR(h, c.expected, 0.001);
  double lat = 0, lon = 0, back = 0;
  ASSERT_TRUE(set.Get(3)->Inverse(e, n, h, lat, lon, back));
  EXPECT_NEAR(lat, 52, 1e-9);
  EXPECT_NEAR(lon, 3, 1e-9);
  EXPECT_NEAR(back, 40, 0.001);
  // Kind 1: WGS 84 to the survey datum's geographic, the same chart height.
  ASSERT_TRUE(set.Get(1)->Forward(52, 3, 40, lat, lon, h));
  EXPECT_NEAR(h, c.expected, 0.001);
  ASSERT_TRUE(set.Get(4)->Inverse(lat, lon, h, lat, lon, back));
  EXPECT_NEAR(back, 40, 0.001);
  // Kind 2: survey geographic to grid, heights untouched by the vertical reference.
  ASSERT_TRUE(set.Get(2)->Forward(52, 3, 40, e, n, h));
  EXPECT_EQ(h, 40);
  // Through the function objects (x = longitude).
  const Vyk::CVertex3D grid = (*set.Get(0))(Vyk::CVertex3D{3.0, 52.0, 40.0});
  EXPECT_NEAR(grid.z, c.expected, 0.001);
  const Vyk::CVertex3D wgs = (*set.Get(3))(grid);
  EXPECT_NEAR(wgs.z, 40, 0.001);
  EXPECT_NEAR(wgs.y, 52, 1e-9);
}

const sHeightCase kHeightCases[] = {
    {"geoid on WGS 84", "WGS84", 30, 0.0, 40 - TestGeoid(52, 3)},
    {"manual offset", "WGS84", 32, 12.5, 40 - 12.5},
    {"geoid on WGS 84 below ED50", "ED50", 30, 0.0, 40 - TestGeoid(52, 3)},
};

INSTANTIATE_TEST_SUITE_P(Models, ChartDatumHeightTest, ::testing::ValuesIn(kHeightCases), Vyk::Test::NameOfCase());

// Without a geoid the chart height is the ellipsoidal height of the vertical datum (ED50 here).
TEST_F(ChartDatumTest, WithoutAGeoidTheChartHeightIsTheVerticalDatumsEllipsoidalHeight) {
  Vyk::CHdrList list;
  ShippedHeader(list, "ED50");
  CChartDatumTransformSet set;
  ASSERT_TRUE(set.SetChartDatum(list, "ed50.db"));
  const auto datum = set.Get(0)->GetChartDatum();
  double p[3] = {52, 3, 40};
  bool ok = false;
  datum->Convert(p, CDatumTrafo::kGeographic, CDatumTrafo::kGeographic, CDatumTrafo::kWgs84, 0, false, &ok);
  ASSERT_TRUE(ok);
  ASSERT_GT(std::fabs(p[2] - 40), 1.0);  // ED50 sits tens of metres off
  double e = 0, n = 0, h = 0;
  ASSERT_TRUE(set.Get(0)->Forward(52, 3, 40, e, n, h));
  EXPECT_NEAR(h, p[2], 0.001);
}

// A point the geoid does not cover: the position is converted, the height is not corrected, and
// the transform says it failed.
TEST_F(ChartDatumTest, AFailedGeoidLookupIsAFailure) {
  Vyk::CHdrList list;
  ShippedHeader(list);
  AddVertical(list, 0, 30, "", 1000, 0.0);
  CChartDatumTransformSet set;
  ASSERT_TRUE(set.SetChartDatum(list, "test.db"));
  double e = 0, n = 0, h = 0;
  EXPECT_FALSE(set.Get(0)->Forward(58, 3, 40, e, n, h));
  EXPECT_NEAR(e, 500000.0, 0.001);
  EXPECT_GT(n, 6400000.0);
  EXPECT_EQ(h, 40);
  const auto datum = set.Get(0)->GetChartDatum();
  EXPECT_TRUE(datum->VerticalReference().state & sChartVerticalReference::kGeoidHeightFailed);
  // Inside again: fine, the state cleared.
  EXPECT_TRUE(set.Get(0)->Forward(52, 3, 40, e, n, h));
  EXPECT_EQ(datum->VerticalReference().state & sChartVerticalReference::kPointFailures, 0u);
}

// A terrain project (".pro") is used through a copy in the temporary folder; the copy goes with
// the model (here at once: a terrain project without its bridge is no usable model).
TEST_F(ChartDatumTest, AProjectModelsCopyGoesWithIt) {
  Vyk::Test::WriteText(m_data.Geoid("terrain.pro"), "not a terrain project");
  m_data.Catalogue(Entry("GeoidModel", 33, "enabled",
                         "<CalcOption>bilinear</CalcOption><GeoidFile>terrain.pro</GeoidFile>"));
  Vyk::CHdrList list;
  ShippedHeader(list);
  AddVertical(list, 0, 33, "", 1000, 0.0);
  {
    CChartDatum datum(list, nullptr, 0, 1, 0);
    ASSERT_TRUE(datum.IsBuilt());
  }
  EXPECT_TRUE(std::filesystem::is_empty(m_temporary.Path()));
  EXPECT_TRUE(std::filesystem::exists(m_data.Geoid("terrain.pro")));
}

// A later load swaps the chart datum in for all six transforms and for their clones; a database
// that gives none keeps the one in place, with one message naming the database and the reason.
TEST_F(ChartDatumTest, ALaterLoadSwapsForAllOrKeepsTheOldAndWarns) {
  Vyk::Test::CTempFolder folder;
  const auto write = [&folder](const std::string& name, const Vyk::CHdrList& list) {
    std::vector<uint8_t> bytes;
    EXPECT_TRUE(Vyk::CSurveyDatabaseWriter::DatabaseBytes(list, bytes));
    Vyk::Test::WriteBytes(folder.File(name), bytes);
    return folder.File(name);
  };
  Vyk::CHdrList utm31, utm32, empty;
  ShippedHeader(utm31);
  ShippedHeader(utm32, "WGS84", 32);
  CChartDatumTransformSet set;
  std::string error, warning;
  ASSERT_TRUE(set.LoadDatabase(write("31.db", utm31), error, &warning)) << error;
  EXPECT_TRUE(warning.empty());
  EXPECT_TRUE(set.Get(0)->IsOwner());
  EXPECT_FALSE(set.Get(3)->IsOwner());
  std::unique_ptr<CChartDatumTransform> clone(set.Get(0)->Clone());
  EXPECT_FALSE(clone->IsOwner());
  const auto first = set.Get(0)->GetChartDatum();
  for (int kind = 1; kind < 6; ++kind) EXPECT_EQ(set.Get(kind)->GetChartDatum(), first);

  ASSERT_TRUE(set.LoadDatabase(write("32.db", utm32), error, &warning)) << error;
  const auto second = set.Get(0)->GetChartDatum();
  EXPECT_NE(second, first);
  for (int kind = 1; kind < 6; ++kind) EXPECT_EQ(set.Get(kind)->GetChartDatum(), second);
  EXPECT_EQ(clone->GetChartDatum(), second);
  double e = 0, n = 0;
  ASSERT_TRUE(clone->Forward(52, 9, e, n));
  EXPECT_NEAR(e, 500000.0, 0.001);  // zone 32's meridian

  const std::string broken = write("empty.db", empty);
  ASSERT_TRUE(set.LoadDatabase(broken, error, &warning));
  EXPECT_NE(warning.find(broken), std::string::npos) << warning;
  EXPECT_NE(warning.find(CDatumTrafo::kNoSurveyDatum), std::string::npos) << warning;
  for (int kind = 0; kind < 6; ++kind) {
    EXPECT_EQ(set.Get(kind)->GetChartDatum(), second);
    EXPECT_EQ(set.Get(kind)->LastDatum().source, folder.File("32.db"));
  }

  CChartDatumTransformRegistry::ResetInstance();
  auto& registry = CChartDatumTransformRegistry::Instance();
  registry.LoadDatabaseHeader(folder.File("31.db"));
  EXPECT_TRUE(m_ui.Messages().empty());
  registry.LoadDatabaseHeader(broken);
  ASSERT_EQ(m_ui.Messages().size(), 1u);
  EXPECT_NE(m_ui.Messages()[0].text.find("empty.db"), std::string::npos);
  EXPECT_TRUE(registry.Get(0)->HasChartDatum());
  CChartDatumTransformRegistry::ResetInstance();
}

}  // namespace
