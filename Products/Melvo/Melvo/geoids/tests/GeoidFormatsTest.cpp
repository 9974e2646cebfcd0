// The geoid data formats: EGM96 (proj-data's egm96_15.gtx) in every binary form the models
// read, against GDAL's headers and PROJ's vgridshift; hand-made files of each kind laid out from
// the formats' definitions; golden bytes of the model grid and the Surfer grid; line files; and
// a sweep of cut and damaged files that must fail cleanly, never crash.

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <memory>
#include <random>
#include <regex>

#include "FileException.h"
#include "FormatString.h"
#include "GeoidFormats.h"
#include "GeoidInfo.h"
#include "GeoidModel.h"
#include "GeoidTestSupport.h"
#include "TempFolder.h"
#include "TestNames.h"
#include "UserInterface.h"

using namespace Vyk::Geoid;
using Vyk::Geoid::Test::CBytes;
using Vyk::Geoid::Test::CDataFolder;
using Vyk::Geoid::Test::Entry;

namespace {

// ---- EGM96 in each form ----

struct sEgm96 {
  // Both poles have a row, so 180 / 0.25 + 1 = 721. The column at +180 would repeat the one at
  // -180 and is not stored, so 360 / 0.25 = 1440 and the last column lies at 179.75.
  int rows = 721, cols = 1440;  // from -90 north and -180 east, 0.25 degree
  std::vector<float> values;     // rows from the south, as the .gtx stores them
  // Row 0 is the south pole and column 0 is 180 west. For 52 north, 5 east the row is (52 + 90) *
  // 4 = 568 and the column (5 + 180) * 4 = 740, so the index is 568 * 1440 + 740 = 818660.
  float At(int row, int col) const { return values[static_cast<std::size_t>(row) * cols + col]; }
};

// Decodes the grid once and hands out the same copy afterwards. The result is null when the file
// is absent or has another size, and callers must check for that; the tests then skip.
const sEgm96* Egm96() {
  static std::unique_ptr<sEgm96> grid = [] {
    std::unique_ptr<sEgm96> g;
    const auto bytes = Vyk::Test::ReadBytes(Vyk::Geoid::Test::kEgm96);
    // A 40-byte header and four bytes per node, 4153000 bytes in total. Checking the exact size
    // here means the decoding loop cannot read past the end.
    if (bytes.size() != 40 + 721u * 1440u * 4u) return g;
    g = std::make_unique<sEgm96>();
    g->values.resize(721u * 1440u);
    for (std::size_t k = 0; k < g->values.size(); ++k) {
      uint32_t raw = 0;
      for (int b = 0; b < 4; ++b) raw = (raw << 8) | bytes[40 + 4 * k + b];  // big-endian
      float v;
      // The bits are copied rather than read through a cast pointer, which would break the
      // aliasing rules of C++.
      std::memcpy(&v, &raw, 4);
      g->values[k] = v;
    }
    return g;
  }();
  return grid.get();
}

struct sFormatCase {
  const char* name;
  const char* key;     // FileOption / DataOption
  bool modelFile;      // read on demand (model file) or loaded (data file)
  const char* factor;  // catalogue Factor
};

// GoogleTest finds this by its name and argument type, so it has to stay in the same namespace as
// the struct. Without it a failing case would be printed as raw bytes.
void PrintTo(const sFormatCase& c, std::ostream* os) { *os << c.name; }

class Egm96Formats : public ::testing::TestWithParam<sFormatCase> {
 protected:
  // Writes the files once for all cases, since each holds more than a million nodes. Without the
  // source grid it returns early and leaves the folder empty, so each test has to check Egm96()
  // before using a file.
  static void SetUpTestSuite() {
    s_data = std::make_unique<CDataFolder>();
    const sEgm96* egm = Egm96();
    if (!egm) return;
    // ngs: header, then rows from the south (scan order 1): the .gtx order.
    CBytes ngs;
    ngs.Put(-90.0).Put(-180.0).Put(0.25).Put(0.25).Put<int32_t>(721).Put<int32_t>(1440).Put<int32_t>(1);
    for (float v : egm->values) ngs.Put(v);
    ngs.Write(s_data->Geoid("egm.ngs"));
    // ife: six values as degrees, minutes, seconds in the ife order; millimetres as int32,
    // rows from the north (scan order 0).
    CBytes ife;
    // Minimum and maximum latitude, minimum and maximum longitude, then the two steps. 179 degrees
    // 45 minutes is the last column at 179.75, and 15 minutes is the 0.25 degree step.
    const int dms[6][3] = {{-90, 0, 0}, {90, 0, 0}, {-180, 0, 0}, {179, 45, 0}, {0, 15, 0}, {0, 15, 0}};
    for (const auto& v : dms) ife.Put<int32_t>(v[0]).Put<int32_t>(v[1]).Put<int32_t>(v[2]);
    // At() counts rows from the south, so running the row down to 0 writes the file from the
    // north.
    for (int r = egm->rows - 1; r >= 0; --r)
      for (int c = 0; c < egm->cols; ++c) ife.Put<int32_t>(static_cast<int32_t>(std::lround(egm->At(r, c) * 1000.0)));
    ife.Write(s_data->Geoid("egm.ife"));
    // The model grid: arc-seconds, rows from the north.
    CBytes model;
    // Degrees times 3600: 90 gives 324000, 179.75 gives 647100 and 0.25 gives 900. Whole numbers
    // of this size are exact in a float.
    model.Put(-324000.0f).Put(324000.0f).Put(900.0f).Put(-648000.0f).Put(647100.0f).Put(900.0f);
    for (int r = egm->rows - 1; r >= 0; --r)
      for (int c = 0; c < egm->cols; ++c) model.Put(egm->At(r, c));
    model.Write(s_data->Geoid("egm.bin"));
    if (Vyk::Geoid::Test::HaveTool("gdal_translate")) {
      const std::string in = Vyk::Geoid::Test::kEgm96;
      Vyk::Geoid::Test::RunCommand("gdal_translate -q -of GSBG '" + in + "' '" + s_data->Geoid("egm.grd") + "' 2>/dev/null");
      // The scaling stores thousandths of a metre as integers, so 43.255 m becomes 43255. The
      // matching scale of 0.001 lets the reader turn them back into metres.
      Vyk::Geoid::Test::RunCommand("gdal_translate -q -of BYN -ot Int32 -scale -1000 1000 -1000000 1000000 -a_scale 0.001 '" +
                                   in + "' '" + s_data->Geoid("egm.byn") + "' 2>/dev/null");
    }
  }
  // Releases the folder when the last case is done, instead of leaving it to the destruction of
  // static objects at program exit.
  static void TearDownTestSuite() { s_data.reset(); }

  static std::unique_ptr<CDataFolder> s_data;
};
std::unique_ptr<CDataFolder> Egm96Formats::s_data;

// Maps a format key to the file written by SetUpTestSuite. Any key not listed gets the model grid,
// so a new format needs its own line here.
const char* FileOf(const std::string& key) {
  if (key == "ngs") return "egm.ngs";
  if (key == "ife") return "egm.ife";
  if (key == "dsbb") return "egm.grd";
  if (key == "nrcan") return "egm.byn";
  return "egm.bin";
}

TEST_P(Egm96Formats, HeightsEqualVgridshift) {
  const auto& c = GetParam();
  if (!Egm96()) GTEST_SKIP() << "proj-data's egm96_15.gtx is not installed";
  const std::string file = FileOf(c.key);
  // The two forms made by gdal_translate are missing when the tool is not installed. The case is
  // then skipped, not failed.
  if (!std::filesystem::exists(s_data->Geoid(file))) GTEST_SKIP() << "gdal_translate (gdal-bin) is not installed";
  // Elements in the catalogue's order (Factor near the end).
  const std::string children = std::string("<CalcOption>bilinear</CalcOption>") +
                               (c.modelFile ? "<GeoidFile>" + file + "</GeoidFile><FileOption>" + c.key + "</FileOption>"
                                            : "<GeoidData>" + file + "</GeoidData><DataOption>" + c.key +
                                                  "</DataOption><DataType>binary</DataType>") +
                               "<Factor>" + c.factor + "</Factor>";
  s_data->Catalogue(Entry("GeoidModel", 20, "enabled", children));
  // The last argument is 1 for a model file, which is opened at once and read on demand. With 0
  // the entry names a data file, and LoadData has to be called before the model is ready.
  CGeoidModel model(20, 0, -1, {}, 0, 0, c.modelFile ? 1 : 0);
  if (!c.modelFile) {
    ASSERT_EQ(model.LoadData(-1, -1, {}, 0, 0, nullptr), 1);
  }
  ASSERT_TRUE(model.IsReady());
  const CGeoidGrid* grid = model.Grid();
  ASSERT_NE(grid, nullptr);
  EXPECT_EQ(grid->IsLoaded(), !c.modelFile);
  // The node extents that gdalinfo gives for the .gtx: origin (-180.125, 90.125), 0.25 pixels.
  const std::array<double, 6> expected = {-90, 90, 0.25, -180, 179.75, 0.25};
  for (int k = 0; k < 6; ++k) EXPECT_NEAR(grid->extents[k], expected[k], 1e-9) << k;
  EXPECT_EQ(grid->nodesFirst, 721);
  EXPECT_EQ(grid->nodesSecond, 1440);
  // For the files written by GDAL, its own reading of the header serves as a second opinion on the
  // extents.
  if (std::string(c.key) == "dsbb" || std::string(c.key) == "nrcan") {
    const std::string info = Vyk::Geoid::Test::RunCommand("gdalinfo '" + s_data->Geoid(file) + "' 2>/dev/null");
    std::smatch m;
    ASSERT_TRUE(std::regex_search(info, m, std::regex(R"(Origin = \(([-0-9.]+),([-0-9.]+)\))"))) << info;
    // GDAL gives the outer corner of the north-west pixel, while the grid holds node positions.
    // Half a step lies between them: -180.125 + 0.125 = -180 and 90.125 - 0.125 = 90.
    EXPECT_NEAR(std::stod(m[1]) + 0.125, grid->extents[3], 1e-9);
    EXPECT_NEAR(std::stod(m[2]) - 0.125, grid->extents[1], 1e-9);
    EXPECT_NE(info.find("Size is 1440, 721"), std::string::npos);
  }

  // The tool is asked for this late so that the geometry checks above still run on a machine
  // without it.
  if (!Vyk::Geoid::Test::HaveTool("cct")) GTEST_SKIP() << "cct (proj-bin) is not installed";
  // A fixed seed gives the same points in each run, so a failure can be repeated. The ranges stay
  // a degree away from the poles and the date line, where the edge of the grid would come into
  // play.
  std::mt19937 random(43);
  std::uniform_real_distribution<double> lat(-89.0, 89.0), lon(-179.0, 179.0);
  std::vector<std::array<double, 2>> points;
  for (int k = 0; k < 300; ++k) points.push_back({lat(random), lon(random)});
  points.push_back({52.0, 5.0});
  points.push_back({-33.25, 151.5});  // a node
  const auto oracle = Vyk::Geoid::Test::CctGeoidHeights(points);
  // The loop below uses one index for both lists, so a short answer from the tool has to stop the
  // test here.
  ASSERT_EQ(oracle.size(), points.size());
  for (std::size_t k = 0; k < points.size(); ++k)
    ASSERT_NEAR(model.GetHeight(points[k][0], points[k][1], 0), oracle[k], 0.001)
        << points[k][0] << ", " << points[k][1];
  // Longitudes in 0..360 are brought into the grid's range.
  EXPECT_NEAR(model.GetHeight(points[0][0], points[0][1] + 360, 0), oracle[0], 0.001);
}

// Only the ife file needs a catalogue Factor, because its values are plain integer millimetres.
// The nrcan file carries its scale of 1000 in its own header and therefore uses 1 here.
const sFormatCase kFormatCases[] = {
    {"model grid on demand", "lldlld", true, "1"},
    {"ngs on demand", "ngs", true, "1"},
    {"ngs loaded", "ngs", false, "1"},
    {"ife loaded in millimetres", "ife", false, "0.001"},
    {"dsbb by gdal on demand", "dsbb", true, "1"},
    {"dsbb by gdal loaded", "dsbb", false, "1"},
    {"nrcan by gdal factor 1000 on demand", "nrcan", true, "1"},
    {"nrcan by gdal factor 1000 loaded", "nrcan", false, "1"},
};
INSTANTIATE_TEST_SUITE_P(Formats, Egm96Formats, ::testing::ValuesIn(kFormatCases), Vyk::Test::NameOfCase());

// ---- Hand-made files ----

// Loads a data file of a kind into a grid (no catalogue needed).
std::unique_ptr<CGeoidGrid> LoadData(const std::string& path, int kind, const CGeoidInfo* entry = nullptr,
                                     std::function<bool(double, double)> onError = {}) {
  auto grid = std::make_unique<CGeoidGrid>(path);
  // The kind is set on the grid itself, because LoadGridDataFile receives no separate kind
  // argument.
  grid->kind = kind;
  sGridLoad load;
  load.entry = entry;
  load.dataError = std::move(onError);
  // A false result means the load was stopped, as when the error callback answers false, and
  // becomes a null pointer. Damaged files are reported by an exception instead, so callers meet
  // two kinds of failure.
  if (!LoadGridDataFile(*grid, load)) return nullptr;
  return grid;
}

TEST(GeoidFormats, ModelGridSpacingBelowOneIsDegrees) {
  Vyk::Test::CTempFolder folder("geoid-formats");
  CBytes b;
  // A model grid header is normally in arc-seconds, but a step below 1 marks it as degrees. The
  // step 0.0083333 * 3600 = 29.99988 is then rounded to 30 arc-seconds, so that the nodes do not
  // drift.
  b.Put(50.0f).Put(50.0166666f).Put(0.0083333f).Put(4.0f).Put(4.0166666f).Put(0.0083333f);
  for (int k = 0; k < 9; ++k) b.Put(static_cast<float>(k));
  b.Write(folder.File("deg.bin"));
  CGeoidGrid grid(folder.File("deg.bin"));
  OpenGridModel(grid, KindLLDLLD);
  EXPECT_DOUBLE_EQ(grid.extents[2] * 3600, 30.0);
  EXPECT_DOUBLE_EQ(grid.extents[5] * 3600, 30.0);
  EXPECT_NEAR(grid.extents[1], 50 + 60.0 / 3600, 1e-6);
  EXPECT_EQ(grid.nodesFirst, 3);
  EXPECT_EQ(grid.nodesSecond, 3);
  // Scan order 0: the first value is the north-west node.
  EXPECT_EQ(grid.NodeValue(2, 0), 0.0f);
  // The last of the nine values is the south-east node. In NodeValue the first index counts from
  // the south and the second from the west, however the file is ordered.
  EXPECT_EQ(grid.NodeValue(0, 2), 8.0f);
}

TEST(GeoidFormats, AsciiHeaderMayBeSplitOverLines) {
  Vyk::Test::CTempFolder folder("geoid-formats");
  Vyk::Test::WriteText(folder.File("one.txt"), "1000 1200 100 5000 5100 100\n1 2 3\n4 5 6\n");
  // The same numbers with other line breaks, a comma and a CR LF ending. The reader has to count
  // numbers, not lines, to arrive at the same grid.
  Vyk::Test::WriteText(folder.File("three.txt"), "1000 1200\n100, 5000\r\n5100 100\n1 2 3 4 5 6\n");
  const auto one = LoadData(folder.File("one.txt"), KindEEDNND);
  const auto three = LoadData(folder.File("three.txt"), KindEEDNND);
  ASSERT_TRUE(one && three);
  EXPECT_EQ(one->extents, three->extents);
  EXPECT_EQ(one->values, three->values);
  // With this flag the first index runs along eastings. The grid has 3 eastings and 2 northings,
  // so the first value belongs to easting 1000, northing 5100, which is node (0, 1).
  EXPECT_EQ(one->axisFlag, 1);
  // Grid coordinates, scan order 0: rows of northings from the north, each running east.
  EXPECT_EQ(one->NodeValue(0, 1), 1.0f);
  EXPECT_EQ(one->NodeValue(2, 0), 6.0f);
}

TEST(GeoidFormats, SecondsUnitsAndIgnOrder) {
  Vyk::Test::CTempFolder folder("geoid-formats");
  CGeoidInfo seconds;
  // The unit comes from the catalogue entry, not from the file. Here 180000 / 3600 = 50 and 180 /
  // 3600 = 0.05, which gives 3 latitudes and 2 longitudes, 6 nodes in all.
  seconds.DataUnit = UnitSeconds;
  Vyk::Test::WriteText(folder.File("sec.txt"), "180000 180360 180 10800 11160 360\n1 2\n3 4\n5 6\n");
  const auto grid = LoadData(folder.File("sec.txt"), KindLLDLLD, &seconds);
  ASSERT_TRUE(grid);
  EXPECT_NEAR(grid->extents[0], 50.0, 1e-9);
  EXPECT_NEAR(grid->extents[2], 0.05, 1e-9);
  EXPECT_EQ(grid->nodeCount, 6);
  // ign: longitudes first; order code 1 is scan order 3; the 11th number is the offset;
  // values come with precisions.
  Vyk::Test::WriteText(folder.File("g.mnt"),
                       "4 5 50 51 1 0.5 1 0 0 0 10.0 RAF09 something\n"
                       "1 0.01\n2 0.01\n3 0.01\n4 0.01\n5 0.01\n6 0.01\n");
  const auto ign = LoadData(folder.File("g.mnt"), KindIgn);
  ASSERT_TRUE(ign);
  // Order 3 starts in the south-west and runs north up each column. The values 1, 2, 3 fill
  // longitude 4 and the fourth starts longitude 5; with the offset 10 added they read 11 to 14.
  EXPECT_EQ(ign->scanOrder, 3);
  EXPECT_EQ(ign->nodesFirst, 3);  // latitude 50, 50.5, 51
  EXPECT_EQ(ign->nodesSecond, 2);
  EXPECT_EQ(ign->NodeValue(0, 0), 11.0f);
  EXPECT_EQ(ign->NodeValue(2, 0), 13.0f);
  EXPECT_EQ(ign->NodeValue(0, 1), 14.0f);
}

TEST(GeoidFormats, NgsOfAnotherKindIsRefused) {
  Vyk::Test::CTempFolder folder("geoid-formats");
  CBytes b;
  // The last integer of the header is the kind. 0 is refused even though the rest of the header
  // and the node count are in order.
  b.Put(40.0).Put(350.0).Put(0.5).Put(0.5).Put<int32_t>(2).Put<int32_t>(2).Put<int32_t>(0);
  for (int k = 0; k < 4; ++k) b.Put(1.0f);
  b.Write(folder.File("k0.bin"));
  CGeoidGrid grid(folder.File("k0.bin"));
  try {
    OpenGridModel(grid, KindNgs);
    // Without this line the test would pass if nothing were thrown.
    FAIL() << "kind 0 accepted";
  } catch (const Vyk::File::FormatError& e) {
    EXPECT_NE(std::string(e.what()).find("Binary format not little-endian " + folder.File("k0.bin")), std::string::npos);
  }
}

TEST(GeoidFormats, NrcanFactorAndValueSize) {
  Vyk::Test::CTempFolder folder("geoid-formats");
  // Builds an 80-byte header and four values; the size in bytes of one stored value is the part
  // that varies. The padding loops put the byte-order field at offset 44 and the first value at
  // offset 80.
  const auto nrcan = [](int16_t size) {
    CBytes b;
    b.Put<int32_t>(180000).Put<int32_t>(180360).Put<int32_t>(10800).Put<int32_t>(11160);
    b.Put<int16_t>(360).Put<int16_t>(360).Put<int16_t>(0).Put<int16_t>(0).Put(1000.0).Put<int16_t>(size);
    while (b.Bytes().size() < 44) b.Put<uint8_t>(0);
    b.Put<int16_t>(1);  // little-endian values
    while (b.Bytes().size() < 80) b.Put<uint8_t>(0);
    // Stored integers are divided by the header factor of 1000: 25000 is 25 m, -1500 is -1.5 m and
    // 1 is 0.001 m. The -999 is there to show how the two ways of reading differ.
    for (int32_t v : {25000, -1500, -999, 1}) b.Put(v);
    return b;
  };
  nrcan(4).Write(folder.File("ok.byn"));
  const auto grid = LoadData(folder.File("ok.byn"), KindNrcan);
  ASSERT_TRUE(grid);
  EXPECT_FLOAT_EQ(grid->NodeValue(1, 0), 25.0f);  // north-west node first
  EXPECT_FLOAT_EQ(grid->NodeValue(1, 1), -1.5f);
  // A stored -999 is the catalogue's default no-data mark of a data file; read on demand from a
  // model file it is -0.999 m.
  EXPECT_EQ(grid->NodeValue(0, 0), kNoValue);
  CGeoidGrid onDemand(folder.File("ok.byn"));
  OpenGridModel(onDemand, KindNrcan);
  EXPECT_FLOAT_EQ(onDemand.NodeValue(0, 0), -0.999f);
  EXPECT_FLOAT_EQ(onDemand.NodeValue(1, 0), 25.0f);
  // Bilinear takes its position in node steps, so (0.5, 0.5) is the middle of the cell and the
  // result is the mean of the four nodes, 5.6255. The -0.999 takes part as a real height.
  EXPECT_NEAR(onDemand.Bilinear(0.5, 0.5), (25 - 1.5 - 0.999 + 0.001) / 4, 1e-6);
  // The file still holds four-byte values and differs only in the declared size of 2, so the
  // refusal rests on that header field.
  nrcan(2).Write(folder.File("bad.byn"));
  EXPECT_THROW(LoadData(folder.File("bad.byn"), KindNrcan), Vyk::File::FormatError);
}

TEST(GeoidFormats, NgaRowsWrapAroundTheWorld) {
  Vyk::Test::CTempFolder folder("geoid-formats");
  // 360 degrees in steps of 1/24 make 8640 columns, and 180 * 24 + 1 = 4321 rows reach from pole
  // to pole.
  const uint32_t n = 8640, rows = n / 2 + 1;
  {
    // The stream lives in its own block so that it is flushed and closed before the file is read
    // back. One record buffer is reused for all rows, because the file comes to about 149 MB.
    std::ofstream out(folder.File("nga.bin"), std::ios::binary);
    std::vector<uint8_t> record(8 + 4 * n);
    for (uint32_t r = 0; r < rows; ++r) {
      Vyk::LE::Put<uint32_t>(record.data(), 4 * n);
      // Each value encodes its row and column, so a node read from the wrong place shows where it
      // came from.
      for (uint32_t c = 0; c < n; ++c) Vyk::LE::Put<float>(record.data() + 4 + 4 * c, static_cast<float>(r + c * 0.001));
      Vyk::LE::Put<uint32_t>(record.data() + 4 + 4 * n, 4 * n);
      out.write(reinterpret_cast<const char*>(record.data()), static_cast<std::streamsize>(record.size()));
    }
  }
  const auto grid = LoadData(folder.File("nga.bin"), KindNga);
  ASSERT_TRUE(grid);
  // The file holds 8640 values per row and the grid has one more: the first column is repeated at
  // 360, so that interpolation works across the seam.
  EXPECT_EQ(grid->nodesSecond, 8641);
  EXPECT_EQ(grid->nodesFirst, 4321);
  EXPECT_EQ(grid->NodeValue(4320, 8640), grid->NodeValue(4320, 0));  // the north row, 360 = 0
  EXPECT_EQ(grid->NodeValue(4320, 1), 0.001f);
  EXPECT_EQ(grid->NodeValue(0, 0), 4320.0f);  // the south row comes last
  // A first record of another length is refused.
  CBytes other;
  other.Put<uint32_t>(4 * 100);
  // A first record of 400 bytes instead of 34560 marks another kind of file.
  other.Write(folder.File("short.bin"));
  EXPECT_THROW(LoadData(folder.File("short.bin"), KindNga), Vyk::File::FormatError);
}

TEST(GeoidFormats, PointFilesFindTheirSpacing) {
  Vyk::Test::CTempFolder folder("geoid-formats");
  std::string text;
  // Latitudes every 0.01 degree with rows 50.03 and 50.06 missing, longitudes every 0.02.
  for (int r = 0; r <= 8; ++r) {
    // Leaves gaps of 0.02 in latitude. The smallest gap, 0.01, must be taken as the spacing, which
    // gives (50.08 - 50.00) / 0.01 + 1 = 9 rows, and the absent rows read as kNoValue.
    if (r == 3 || r == 6) continue;
    for (int c = 0; c <= 3; ++c) text += Vyk::FormatString("%.2f %.2f %d\n", 50 + r * 0.01, 4 + c * 0.02, r * 10 + c);
  }
  Vyk::Test::WriteText(folder.File("p.llh"), text);
  const auto grid = LoadData(folder.File("p.llh"), KindLLH);
  ASSERT_TRUE(grid);
  EXPECT_NEAR(grid->extents[2], 0.01, 1e-9);
  EXPECT_NEAR(grid->extents[5], 0.02, 1e-9);
  EXPECT_EQ(grid->nodesFirst, 9);
  EXPECT_EQ(grid->NodeValue(8, 3), 83.0f);
  EXPECT_EQ(grid->NodeValue(3, 0), kNoValue);
  // A line with too few numbers asks; Cancel stops, OK goes on.
  Vyk::Test::WriteText(folder.File("bad.llh"), "50 4 1\n50 4.5\n51 4 2\n51 4.5 3\n50 4.5 4\n");
  // A callback that answers false ends the load, and the helper then returns null.
  EXPECT_EQ(LoadData(folder.File("bad.llh"), KindLLH, nullptr, [](double, double) { return false; }), nullptr);
  double at[2] = {};
  const auto goOn = LoadData(folder.File("bad.llh"), KindLLH, nullptr, [&](double a, double b) {
    at[0] = a, at[1] = b;
    return true;
  });
  ASSERT_TRUE(goOn);
  EXPECT_EQ(at[0], 50.0);
  // The callback receives the position of the last good point, 50 and 4, which stands just before
  // the short line.
  EXPECT_EQ(at[1], 4.0);
  // The short line is dropped and the four remaining points fill a 2 x 2 grid. They are not in row
  // order, so each is placed by its coordinates.
  EXPECT_EQ(goOn->nodeCount, 4);
}

TEST(GeoidFormats, Ostn02WritesItsShiftGrids) {
  CDataFolder data;
  // record, easting, northing, east shift, north shift, geoid, flag
  Vyk::Test::WriteText(data.Geoid("ostn.txt"),
                       "1,0,0,91.1,-81.2,43.1,1\n2,1000,0,91.2,-81.3,43.2,1\n"
                       "3,0,1000,91.3,-81.4,43.3,1\n4,1000,1000,91.4,-81.5,43.4,1\n");
  // Loading this kind also writes the two shift files into the data folder, which is why the test
  // needs a CDataFolder and not a plain temporary one.
  const auto grid = LoadData(data.Geoid("ostn.txt"), KindOSTN02);
  ASSERT_TRUE(grid);
  EXPECT_FLOAT_EQ(grid->NodeValue(1, 1), 43.4f);
  // 24-byte header (x min, x max, dx, y min, y max, dy), rows from the north, each east.
  const auto east = Vyk::Test::ReadBytes(data.Shift("OSTN02E.BIN"));
  const auto north = Vyk::Test::ReadBytes(data.Shift("OSTN02N.BIN"));
  // 24 header bytes and four floats. Checking the size first keeps the reads below inside the
  // buffer.
  ASSERT_EQ(east.size(), 40u);
  ASSERT_EQ(north.size(), 40u);
  const float header[6] = {0, 1000, 1000, 0, 1000, 1000};
  for (int k = 0; k < 6; ++k) EXPECT_EQ(Vyk::LE::Get<float>(east.data() + 4 * k), header[k]);
  // The text file starts in the south and the shift file in the north, so records 3 and 4 come
  // before records 1 and 2.
  const float eastValues[4] = {91.3f, 91.4f, 91.1f, 91.2f};
  for (int k = 0; k < 4; ++k) EXPECT_EQ(Vyk::LE::Get<float>(east.data() + 24 + 4 * k), eastValues[k]);
  EXPECT_EQ(Vyk::LE::Get<float>(north.data() + 24), -81.4f);
}

TEST(GeoidFormats, AusGeoidLines) {
  Vyk::Test::CTempFolder folder("geoid-formats");
  // value from the 4th character to four before "S"; latitude "%2d%3d%lf"; longitude "%3d%3d%lf".
  const auto line = [](double value, int latDeg, int lonDeg) {
    return Vyk::FormatString("GEO %8.3f  0.000S%2d  0  0.000E%3d  0  0.000  pad pad pad\n", value, latDeg, lonDeg);
  };
  Vyk::Test::WriteText(folder.File("aus.dat"), "header line\n" + line(10, 30, 140) + line(11, 30, 141) + line(12, 31, 140) +
                                                   line(13, 31, 141));
  const auto grid = LoadData(folder.File("aus.dat"), KindAusGeoid);
  ASSERT_TRUE(grid);
  // Latitudes marked S become negative, so the line with 31 degrees is the minimum and the first
  // row, although it stands later in the file.
  EXPECT_DOUBLE_EQ(grid->extents[0], -31);
  EXPECT_DOUBLE_EQ(grid->extents[1], -30);
  EXPECT_EQ(grid->NodeValue(1, 1), 11.0f);  // -30, 141
  EXPECT_EQ(grid->NodeValue(0, 0), 12.0f);  // -31, 140
}

TEST(GeoidFormats, ScanOrderTable) {
  // (i, j) on a 3 x 4 grid (i along the first axis) and where each order stores it.
  struct sCase {
    int order, axis, i, j;
    int64_t index;
  };
  // With axis 0 the four orders give (2 - i) * 4 + j, i * 4 + j, j * 3 + (2 - i) and j * 3 + i.
  // With axis 1 the first index runs east and the second north, so order 0 becomes (3 - j) * 3 + i
  // and node (0, 3) is stored first.
  const sCase cases[] = {
      {0, 0, 2, 0, 0}, {0, 0, 0, 3, 11}, {1, 0, 0, 0, 0}, {1, 0, 1, 2, 6},  {2, 0, 2, 0, 0}, {2, 0, 0, 1, 5},
      {3, 0, 1, 1, 4}, {0, 1, 0, 3, 0},  {0, 1, 2, 0, 11}, {1, 1, 2, 1, 5}, {2, 1, 0, 3, 0}, {3, 1, 1, 2, 6},
  };
  for (const auto& c : cases)
    EXPECT_EQ(NodeIndexOf(c.order, c.axis, 3, 4, c.i, c.j), c.index) << c.order << " " << c.axis << " " << c.i << c.j;
  EXPECT_STREQ(ScanOrderText(1), "[south-west to north-east]  \n");
}

// ---- Golden bytes ----

TEST(GeoidFormats, ModelGridGoldenBytes) {
  Vyk::Test::CTempFolder folder("geoid-formats");
  // Latitude 50..50.5 step 0.25 (3 rows), longitude 4..4.5 step 0.5 (2 columns); the ASCII
  // file lists rows from the north.
  Vyk::Test::WriteText(folder.File("g.txt"), "50 50.5 0.25 4 4.5 0.5\n1 2\n3 4\n5 6\n");
  auto grid = LoadData(folder.File("g.txt"), KindLLDLLD);
  ASSERT_TRUE(grid);
  EXPECT_EQ(WriteGridModelFile(*grid, folder.File("g.bin"), nullptr, nullptr), 24 + 6 * 4);
  // Header in arc-seconds: 180000 181800 900 14400 16200 1800, then the nodes from the north.
  const std::vector<uint8_t> expected = {
      0x00, 0xC8, 0x2F, 0x48,  // 180000
      0x00, 0x8A, 0x31, 0x48,  // 181800
      0x00, 0x00, 0x61, 0x44,  // 900
      0x00, 0x00, 0x61, 0x46,  // 14400
      0x00, 0x20, 0x7D, 0x46,  // 16200
      0x00, 0x00, 0xE1, 0x44,  // 1800
      0x00, 0x00, 0x80, 0x3F, 0x00, 0x00, 0x00, 0x40, 0x00, 0x00, 0x40, 0x40,
      0x00, 0x00, 0x80, 0x40, 0x00, 0x00, 0xA0, 0x40, 0x00, 0x00, 0xC0, 0x40,
  };
  EXPECT_EQ(Vyk::Test::ReadBytes(folder.File("g.bin")), expected);
  // Clipped to the two northern rows and the eastern column.
  const std::array<double, 6> clip = {50.2, 51, 0, 4.4, 5, 0};
  EXPECT_EQ(WriteGridModelFile(*grid, folder.File("c.bin"), &clip, nullptr), 24 + 2 * 4);
  const auto clipped = Vyk::Test::ReadBytes(folder.File("c.bin"));
  ASSERT_EQ(clipped.size(), 32u);
  // The header describes the clipped grid, not the whole one: 50.25 * 3600 = 180900 and 4.5 * 3600
  // = 16200. The two values are the eastern column from north to south.
  EXPECT_EQ(Vyk::LE::Get<float>(clipped.data()), 180900.0f);
  EXPECT_EQ(Vyk::LE::Get<float>(clipped.data() + 12), 16200.0f);
  EXPECT_EQ(Vyk::LE::Get<float>(clipped.data() + 24), 2.0f);
  EXPECT_EQ(Vyk::LE::Get<float>(clipped.data() + 28), 4.0f);
  // Read back on demand, the nodes are where they were.
  CGeoidGrid back(folder.File("g.bin"));
  OpenGridModel(back, KindLLDLLD);
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 2; ++j) EXPECT_EQ(back.NodeValue(i, j), grid->NodeValue(i, j));
}

TEST(GeoidFormats, SurferGoldenBytes) {
  Vyk::Test::CTempFolder folder("geoid-formats");
  const std::array<double, 6> e = {50, 51, 1, 4, 6, 1};
  // The counts are passed as rows, then columns, while the file stores columns first, hence 3
  // before 2 in the expected bytes. The return value is the file size: a 56-byte header and six
  // floats.
  EXPECT_EQ(WriteSurferGrid(folder.File("s.grd"), e, 2, 3, {1, 2, 3, 4, 5, 6}), 56 + 24);
  std::vector<uint8_t> expected = {'D', 'S', 'B', 'B', 3, 0, 2, 0};
  const auto dbl = [&](std::initializer_list<uint8_t> bytes) { expected.insert(expected.end(), bytes); };
  dbl({0, 0, 0, 0, 0, 0, 0x10, 0x40});  // x lo 4
  dbl({0, 0, 0, 0, 0, 0, 0x18, 0x40});  // x hi 6
  dbl({0, 0, 0, 0, 0, 0, 0x49, 0x40});  // y lo 50
  dbl({0, 0, 0, 0, 0, 0x80, 0x49, 0x40});  // y hi 51
  dbl({0, 0, 0, 0, 0, 0, 0, 0});
  dbl({0, 0, 0, 0, 0, 0, 0, 0});
  // The values are written in the order they are passed in. The Surfer format starts with the
  // lowest y, so the caller has to supply the rows from the south.
  for (float v : {1.0f, 2.0f, 3.0f, 4.0f, 5.0f, 6.0f}) {
    uint8_t b[4];
    Vyk::LE::Put(b, v);
    expected.insert(expected.end(), b, b + 4);
  }
  EXPECT_EQ(Vyk::Test::ReadBytes(folder.File("s.grd")), expected);
}

TEST(GeoidFormats, GridTextForm) {
  Vyk::Test::CTempFolder folder("geoid-formats");
  // Two latitudes and a single longitude; a minimum equal to the maximum is accepted and gives one
  // column.
  Vyk::Test::WriteText(folder.File("g.txt"), "50 50.5 0.5 4 4 1\n-1.25\n2.5\n");
  auto grid = LoadData(folder.File("g.txt"), KindLLDLLD);
  ASSERT_TRUE(grid);
  // Returns the number of nodes, where WriteGridModelFile returns bytes. The six header numbers
  // stay in degrees with twelve decimals, and the numbering starts again at 1 for the nodes.
  EXPECT_EQ(WriteGridTextFile(*grid, folder.File("out.txt"), nullptr), 2);
  EXPECT_EQ(Vyk::Test::ReadText(folder.File("out.txt")),
            "000000000001    50.000000000000\n000000000002    50.500000000000\n000000000003     0.500000000000\n"
            "000000000004     4.000000000000\n000000000005     4.000000000000\n000000000006     1.000000000000\n"
            "000000000001    -1.250000\n000000000002     2.500000\n");
}

// ---- Line files ----

TEST(GeoidFormats, LineKindsAndSzRecords) {
  EXPECT_EQ(LineKindFromExtension("a\\b.DAT"), KindLineText);
  EXPECT_EQ(LineKindFromExtension("x.geoid"), KindLineSimrad);
  EXPECT_EQ(LineKindFromExtension("x.sz"), KindLineSZ);
  // The dot belongs to the folder, so the file has no extension and -1 is returned, as for an
  // unknown one.
  EXPECT_EQ(LineKindFromExtension("dir.d/file"), -1);
  EXPECT_EQ(LineKindFromExtension("x.xyz"), -1);
  Vyk::Test::CTempFolder folder("geoid-formats");
  // SZ2051 gives the chainage, 1234500 / 100000 = 12.345, and SZ2060 two points in hundredths,
  // 10000 / 100 = 100. The height 150 / 100 = 1.5 comes in a later record, so the points must be
  // held until then. SZ9999 is skipped.
  Vyk::Test::WriteText(folder.File("x.sz"), "SZ2051 1234500\nSZ2060 10000 20000 12000 21000\nSZ9999 5 5\nSZ2070 0 150\n");
  const auto sz = ReadLinePoints(folder.File("x.sz"), KindLineSZ);
  ASSERT_EQ(sz.size(), 2u);
  EXPECT_DOUBLE_EQ(sz[0].east, 100);
  EXPECT_DOUBLE_EQ(sz[0].north, 200);
  EXPECT_DOUBLE_EQ(sz[1].east, 120);
  EXPECT_DOUBLE_EQ(sz[1].north, 210);
  for (const auto& p : sz) {
    EXPECT_DOUBLE_EQ(p.height, 1.5);
    EXPECT_NEAR(p.chainage, 12.345, 1e-12);
  }
  // The code depends on the place of the point within its record: 2 for the first and 4 for the
  // second.
  EXPECT_EQ(sz[0].code, 2);
  EXPECT_EQ(sz[1].code, 4);
  // Lines without numbers are no points; a token that is not a number ends its line.
  Vyk::Test::WriteText(folder.File("l.txt"), "East North Height\n\n100 200 1.5 0.1 2 9\n101,201 x 7\n");
  const auto text = ReadLinePoints(folder.File("l.txt"), KindLineText);
  ASSERT_EQ(text.size(), 2u);
  EXPECT_EQ(text[0].code, 2);
  EXPECT_DOUBLE_EQ(text[1].north, 201);
  // The x ends the line, so the 7 behind it is not read and the height stays 0. East and north
  // were complete by then, so the line still counts as a point.
  EXPECT_DOUBLE_EQ(text[1].height, 0);
  Vyk::Test::WriteText(folder.File("s.geoid"), "\n1 2 12.5 3 0 0 100 200 1.25\n");
  const auto simrad = ReadLinePoints(folder.File("s.geoid"), KindLineSimrad);
  ASSERT_EQ(simrad.size(), 1u);
  EXPECT_DOUBLE_EQ(simrad[0].chainage, 12.5);
  EXPECT_EQ(simrad[0].code, 3);
  EXPECT_DOUBLE_EQ(simrad[0].height, 1.25);
  // A missing file throws, so an empty result means that the file was read and held no points.
  EXPECT_THROW(ReadLinePoints(folder.File("none.txt"), KindLineText), Vyk::File::OpenReadError);
}

// ---- Cut and damaged files ----

struct sDamageCase {
  const char* name;
  int kind;
  // Chooses the code under test: OpenGridModel for files read on demand, LoadGridDataFile for
  // files loaded as a whole.
  bool modelFile;
  CBytes file;
};

TEST(GeoidFormats, CutAndDamagedFilesFailCleanly) {
  std::vector<sDamageCase> cases;
  // Takes the bytes by value and returns the extended copy, so a header passed in is not changed.
  // The grids built here all have 3 x 3 nodes, hence the count of 9.
  const auto floats = [](CBytes b, int n) {
    for (int k = 0; k < n; ++k) b.Put(static_cast<float>(k));
    return b;
  };
  cases.push_back({"model grid", KindLLDLLD, true,
                   floats(CBytes().Put(180000.0f).Put(180360.0f).Put(180.0f).Put(14400.0f).Put(14760.0f).Put(180.0f), 9)});
  cases.push_back({"ngs", KindNgs, true,
                   floats(CBytes().Put(50.0).Put(4.0).Put(0.5).Put(0.5).Put<int32_t>(3).Put<int32_t>(3).Put<int32_t>(1), 9)});
  CBytes surfer;
  surfer.Text("DSBB").Put<int16_t>(3).Put<int16_t>(3).Put(4.0).Put(5.0).Put(50.0).Put(51.0).Put(0.0).Put(0.0);
  cases.push_back({"dsbb", KindSurfer, true, floats(surfer, 9)});
  CBytes byn;
  byn.Put<int32_t>(180000).Put<int32_t>(181800).Put<int32_t>(14400).Put<int32_t>(16200);
  byn.Put<int16_t>(900).Put<int16_t>(900).Put<int16_t>(0).Put<int16_t>(0).Put(1000.0).Put<int16_t>(4);
  while (byn.Bytes().size() < 80) byn.Put<uint8_t>(0);
  for (int k = 0; k < 9; ++k) byn.Put<int32_t>(k * 1000);
  cases.push_back({"nrcan", KindNrcan, false, byn});
  CBytes ife;
  for (int v : {50, 0, 0, 51, 0, 0, 4, 0, 0, 5, 0, 0, 0, 30, 0, 0, 30, 0}) ife.Put<int32_t>(v);
  for (int k = 0; k < 9; ++k) ife.Put<int32_t>(k);
  cases.push_back({"ife", KindIfe, false, ife});
  cases.push_back({"ascii", KindLLDLLD, false, CBytes().Text("50 51 0.5 4 5 0.5\n1 2 3\n4 5 6\n7 8 9\n")});
  cases.push_back({"llh", KindLLH, false, CBytes().Text("50 4 1\n50 4.5 2\n50.5 4 3\n50.5 4.5 4\n")});

  Vyk::Test::CTempFolder folder("geoid-damage");
  const std::string path = folder.File("f.bin");
  // Writes the bytes and opens them. Two outcomes are accepted: an exception of the file family
  // that names this file, or a grid whose nodes can all be read. Any other exception escapes and
  // fails the test.
  const auto attempt = [&](const sDamageCase& c, const std::vector<uint8_t>& bytes) {
    Vyk::Test::WriteBytes(path, bytes);
    // A new grid for each attempt, so nothing is left over from the previous one when the same
    // path is written again.
    CGeoidGrid grid(path);
    grid.kind = c.kind;
    try {
      if (c.modelFile) OpenGridModel(grid, c.kind);
      else LoadGridDataFile(grid, sGridLoad{nullptr, nullptr, [](double, double) { return true; }, folder.Path().string()});
    } catch (const Vyk::File::Exception& e) {
      EXPECT_EQ(e.fileName(), path);
      return;
    }
    // Accepted: every node the geometry names is readable.
    for (int i = 0; i < grid.nodesFirst; ++i)
      for (int j = 0; j < grid.nodesSecond; ++j) (void)grid.NodeValue(i, j);
    (void)grid.Bilinear(0.5, 0.5);
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const auto& whole = c.file.Bytes();
    // Tries every length from an empty file up to one byte short of the whole.
    for (std::size_t size = 0; size < whole.size(); ++size)
      attempt(c, std::vector<uint8_t>(whole.begin(), whole.begin() + static_cast<std::ptrdiff_t>(size)));
    // The generator is seeded again for each case, so adding or removing a case leaves the damage
    // done to the others unchanged.
    std::mt19937 random(7);
    for (int round = 0; round < 300; ++round) {
      auto bytes = whole;
      // Overwrites one to four bytes in each round, chosen from the first 96. The headers fit in
      // that range, the longest being the 80 bytes of nrcan, so counts, steps and kinds are hit
      // most often.
      const int flips = 1 + round % 4;
      for (int f = 0; f < flips; ++f)
        bytes[random() % std::min<std::size_t>(bytes.size(), 96)] = static_cast<uint8_t>(random());
      attempt(c, bytes);
    }
  }
}

TEST(GeoidFormats, AbsurdHeadersAllocateNothing) {
  Vyk::Test::CTempFolder folder("geoid-formats");
  // A header that claims 10^9 nodes in a 40-byte file.
  CBytes b;
  b.Put(-324000.0f).Put(324000.0f).Put(0.01f).Put(-648000.0f).Put(648000.0f).Put(0.01f).Put(1.0f).Put(2.0f);
  b.Write(folder.File("big.bin"));
  CGeoidGrid grid(folder.File("big.bin"));
  // The claimed node count has to be held against the file before any memory is reserved;
  // otherwise this would end in a huge allocation instead of a format error.
  EXPECT_THROW(OpenGridModel(grid, KindLLDLLD), Vyk::File::FormatError);
  // 90 / 0.0001 + 1 = 900001 rows by 1800001 columns, about 1.6 * 10^12 nodes, with three values
  // to fill them.
  Vyk::Test::WriteText(folder.File("big.txt"), "0 90 0.0001 0 180 0.0001\n1 2 3\n");
  EXPECT_THROW(LoadData(folder.File("big.txt"), KindLLDLLD), Vyk::File::FormatError);
  // Three points can also imply an enormous grid. The smallest latitude gap is 0.000001 over a
  // range of 300, which would make 300000001 rows.
  Vyk::Test::WriteText(folder.File("far.llh"), "0 0 1\n0.000001 80 2\n300 0 3\n");
  EXPECT_THROW(LoadData(folder.File("far.llh"), KindLLH), Vyk::File::FormatError);
}

}  // namespace
