/*
 * Checks the grid loaders against small files that the helpers of Geo2GridFiles.h write with known
 * node values, and against gdalinfo where it is installed. A test writes a file, gets a loader by
 * its format key, gives it path and units, reads the header and then compares geometry and values.
 * Limits are triples of minimum, maximum and step, and a full read returns node (i, j) at index j
 * * nx + i. The later tests cover NTv2 sub-grid selection, moving windows and the search for files
 * through the settings, which are shared state and must be set before the loader that should see
 * them is made.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <regex>

#include "Geo2GridFiles.h"
#include "Geo2Loaders.h"

namespace Vyk::geo2::test {
namespace {

class Geo2LoadersTest : public Geo2Test {
 protected:
  // A configured loader of the format with its header read, as grid_2d_loader makes it.
  std::unique_ptr<grid_loader> Open(const std::string& key, const std::string& path, uint16_t flags = 0,
                                    std::array<double, 3> scale = {1, 1, 1}, double null = 0.0) {
    auto l = clone_loader(key);
    EXPECT_TRUE(l);
    // Path and units go in before the header is read, because the limits come out of the header
    // already in the requested unit. The result of read_header is left to the caller, so tests of
    // rejected files can use this helper too and look at header_read().
    l->set_file(path);
    l->set_units(flags, scale, null);
    l->read_header();
    return l;
  }
};

// A window has 2 * half + 1 nodes a side, and its bytes must fit the budget. With 1 MiB = 1048576
// bytes, a half of 180 gives 361 * 361 * 8 = 1042568, which fits at 8 bytes a node, while 181
// would give 363 * 363 * 8 = 1054152. The result does not drop below 2, even with no budget at
// all.
TEST_F(Geo2LoadersTest, WindowHalfFitsTheBudget) {
  const struct {
    const char* label;
    const char* megabytes;
    const char* half;
    unsigned expected;
  } cases[] = {
      {"1 MiB keeps 16", "1", "16", 16},
      {"1 MiB turns 400 into 180", "1", "400", 180},
      {"no budget keeps 2", "0", "16", 2},
      {"a half of 0 becomes 2", "10", "0", 2},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    UseSettings({{"geoid_max_size_mb", c.megabytes}, {"grid_dynamic_grid_size", c.half}});
    auto l = clone_loader("lldlld");
    EXPECT_EQ(l->window_half(), c.expected);
    EXPECT_EQ(l->max_bytes(), std::stoull(c.megabytes) << 20);
  }
  // NTv2 windows read 16-byte records: the budget is counted in those.
  UseSettings({{"geoid_max_size_mb", "1"}, {"grid_dynamic_grid_size", "400"}});
  auto ntv2 = clone_loader("ntv2");
  // A half of 127 gives 255 nodes a side and 1040400 bytes; 128 would give 257 a side and 1056784,
  // over the 1048576 allowed. The two comparisons below pin the limit from both sides.
  EXPECT_EQ(ntv2->window_half(), 127u);
  EXPECT_LE(255u * 255u * 16u, ntv2->max_bytes());
  EXPECT_GT(257u * 257u * 16u, ntv2->max_bytes());
}

TEST_F(Geo2LoadersTest, DefaultsWithoutSettings) {
  auto l = clone_loader("dsbb");
  EXPECT_EQ(l->window_half(), 16u);
  EXPECT_EQ(l->max_bytes(), 10u << 20);
  EXPECT_EQ(l->min_buffer(), 2u);
  // No header has been read at this point, so the ellipsoid axes still hold -1 in place of a
  // length.
  EXPECT_EQ(l->source_ellipsoid().a, -1.0);
  EXPECT_EQ(l->target_ellipsoid().b, -1.0);
}

// Without a loader the pair throws from the calls in the table, and the message names the method.
// The plain getters nx() and subgrid_name() answer 0 and an empty string instead, so they can be
// asked at any time.
TEST_F(Geo2LoadersTest, UnknownFormatAndMissingLoaderErrors) {
  grid_2d_loader pair;
  try {
    pair.create("xyz", "a.grd");
    FAIL() << "no error";
  } catch (const std::runtime_error& e) {
    EXPECT_STREQ(e.what(), "grid_2d_loader::create - Could not create loader for format: 'xyz'");
  }
  EXPECT_FALSE(pair.has_loader());
  // The text serves as both the expected message and the trace label. The entry that calls
  // read_block expects the name read_data in its message, so the two calls cannot be told apart by
  // the error.
  const struct {
    const char* text;
    std::function<void()> call;
  } calls[] = {
      {"grid_2d_loader::initialize - No loader exists for grid file!", [&] { pair.initialize(0, {1, 1, 1}, 0); }},
      {"grid_2d_loader::x_limits - No loader exists for grid file!", [&] { pair.x_limits(); }},
      {"grid_2d_loader::y_limits - No loader exists for grid file!", [&] { pair.y_limits(); }},
      {"grid_2d_loader::x_limits_loaded - No loader exists for grid file!", [&] { pair.x_limits_loaded(); }},
      {"grid_2d_loader::y_limits_loaded - No loader exists for grid file!", [&] { pair.y_limits_loaded(); }},
      {"grid_2d_loader::source_ellipsoid - No loader exists for grid file!", [&] { pair.source_ellipsoid(); }},
      {"grid_2d_loader::target_ellipsoid - No loader exists for grid file!", [&] { pair.target_ellipsoid(); }},
      {"grid_2d_loader::read_data - No loader exists for grid file!",
       [&] {
         std::vector<vertex> v;
         pair.read_data(v);
       }},
      {"grid_2d_loader::read_data - No loader exists for grid file!",
       [&] {
         std::vector<vertex> v;
         pair.read_block(0, 0, v);
       }},
      {"grid_2d_loader::read_data_around - No loader exists for grid file!",
       [&] {
         std::vector<vertex> v;
         pair.read_data_around(0, 0, v);
       }},
  };
  for (const auto& c : calls) {
    SCOPED_TRACE(c.text);
    try {
      c.call();
      // ADD_FAILURE records the failure and goes on, where FAIL would return from the test and
      // leave the remaining calls of the table untried.
      ADD_FAILURE() << "no error";
    } catch (const std::runtime_error& e) {
      EXPECT_STREQ(e.what(), c.text);
    }
  }
  EXPECT_EQ(pair.nx(), 0u);
  EXPECT_EQ(pair.subgrid_name(), "");
  // An empty file name leaves the pair empty.
  pair.create("ntv2", "");
  EXPECT_FALSE(pair.has_loader());
}

// Giving a loader a path that does not exist is accepted; the error comes when read_header opens
// the file. It carries the full path, and the loader stays unloaded afterwards.
TEST_F(Geo2LoadersTest, MissingFileThrowsTheOpenError) {
  const std::string path = File("none.gsb");
  auto l = clone_loader("ntv2");
  l->set_file(path);
  try {
    l->read_header();
    FAIL() << "no error";
  } catch (const file_open_error& e) {
    EXPECT_EQ(std::string(e.what()), "cannot open " + path + " for reading");
  }
  EXPECT_FALSE(l->loaded());
}

TEST_F(Geo2LoadersTest, SurferGridGoldenRead) {
  const std::string path = File("grid.grd");
  // Four columns from 5.0 to 6.5 give a step of 1.5 / 3 = 0.5, and three rows from 50 to 51 give 1
  // / 2 = 0.5. The value 10 * j + i names its own node, so a swapped row or column shows up at
  // once.
  SurferGrid(4, 3, 5.0, 6.5, 50.0, 51.0, -1.5, 2.5, [](int i, int j) { return static_cast<float>(10 * j + i); }).write(path);
  auto l = Open("dsbb", path);
  ASSERT_TRUE(l->header_read());
  EXPECT_EQ(l->nx(), 4u);
  EXPECT_EQ(l->ny(), 3u);
  EXPECT_EQ(l->x_limits(), (std::array<double, 3>{5.0, 6.5, 0.5}));
  EXPECT_EQ(l->y_limits(), (std::array<double, 3>{50.0, 51.0, 0.5}));
  EXPECT_EQ(l->value_min(), -1.5);
  EXPECT_EQ(l->value_max(), 2.5);
  std::vector<double> values;
  ASSERT_TRUE(l->read_all(values));
  ASSERT_EQ(values.size(), 12u);
  EXPECT_EQ(values[0], 0.0);
  EXPECT_EQ(values[3], 3.0);
  EXPECT_EQ(values[4], 10.0);
  // Index 11 is 2 * 4 + 3, the last column of the last row, hence 10 * 2 + 3 = 23.
  EXPECT_EQ(values[11], 23.0);
  // Degrees become radians under the angular flag.
  auto radians = Open("dsbb", path, 0x0202);
  EXPECT_DOUBLE_EQ(radians->x_limits()[0], 5.0 * kDeg);
}

TEST_F(Geo2LoadersTest, ModelGridsStoreRowsFromTheNorth) {
  // Arc-seconds: latitude 50..51 by 0.5 degree, longitude 5..6.5 by 0.5 degree.
  const float seconds[6] = {180000, 183600, 1800, 18000, 23400, 1800};
  const auto value = [](int i, int j) { return static_cast<float>(10 * j + i); };
  const std::string lld = File("geo.lld");
  // The six header numbers are south, north, latitude step, west, east, longitude step. The node
  // counts follow from them: (23400 - 18000) / 1800 + 1 = 4 columns and (183600 - 180000) / 1800 +
  // 1 = 3 rows.
  ModelGrid(seconds, 4, 3, value).write(lld);
  auto l = Open("lldlld", lld);
  ASSERT_TRUE(l->header_read());
  EXPECT_EQ(l->nx(), 4u);
  EXPECT_EQ(l->ny(), 3u);
  EXPECT_EQ(l->x_limits(), (std::array<double, 3>{18000, 23400, 1800}));
  EXPECT_EQ(l->y_limits(), (std::array<double, 3>{180000, 183600, 1800}));
  std::vector<double> values;
  ASSERT_TRUE(l->read_all(values));
  // Whatever order the rows have in the file, read_all must hand them back with j = 0 first, so
  // that index j * nx + i holds for this format as for the others.
  EXPECT_EQ(values, (std::vector<double>{0, 1, 2, 3, 10, 11, 12, 13, 20, 21, 22, 23}));
  // The same header in degrees: a spacing below 1 is taken as degrees.
  const float degrees[6] = {50.0f, 51.0f, 0.5f, 5.0f, 6.5f, 0.5f};
  const std::string lldDegrees = File("geo-degrees.lld");
  ModelGrid(degrees, 4, 3, value).write(lldDegrees);
  auto d = Open("lldlld", lldDegrees);
  // A header in degrees is brought to arc-seconds, 5.0 * 3600 = 18000 and 0.5 * 3600 = 1800, so
  // both files yield identical limits. Code that uses the limits need not know which form the file
  // had.
  EXPECT_EQ(d->x_limits(), l->x_limits());
  EXPECT_EQ(d->y_limits(), l->y_limits());
  auto radians = Open("lldlld", lldDegrees, 0x0202);
  EXPECT_DOUBLE_EQ(radians->x_limits()[0], 5.0 * kDeg);
  // Grid coordinates: east then north.
  const float metres[6] = {1000, 1300, 100, 2000, 2200, 100};
  const std::string enh = File("geo.enh");
  ModelGrid(metres, 4, 3, value).write(enh);
  // For this key the first three header numbers belong to x, the reverse of the geographic model
  // grid above. Reading them in the wrong order would give 3 columns and 4 rows instead of 4 and
  // 3.
  auto e = Open("eednnd", enh);
  EXPECT_EQ(e->x_limits(), (std::array<double, 3>{1000, 1300, 100}));
  EXPECT_EQ(e->y_limits(), (std::array<double, 3>{2000, 2200, 100}));
  ASSERT_TRUE(e->read_all(values));
  EXPECT_EQ(values[4], 10.0);
}

TEST_F(Geo2LoadersTest, NgsGridGoldenReadAndKindCheck) {
  const std::string path = File("geoid.bin");
  // The row count 5 comes before the column count 4 in this call, and latitude before longitude.
  // The maxima are derived: 5.0 + 3 * 0.5 = 6.5 and 50.0 + 4 * 0.25 = 51.0.
  NgsGrid(50.0, 5.0, 0.25, 0.5, 5, 4, [](int i, int j) { return static_cast<float>(100 * j + i); }).write(path);
  auto l = Open("ngs", path);
  ASSERT_TRUE(l->header_read());
  EXPECT_EQ(l->nx(), 4u);
  EXPECT_EQ(l->ny(), 5u);
  EXPECT_EQ(l->x_limits(), (std::array<double, 3>{5.0, 6.5, 0.5}));
  EXPECT_EQ(l->y_limits(), (std::array<double, 3>{50.0, 51.0, 0.25}));
  std::vector<double> values;
  ASSERT_TRUE(l->read_all(values));
  EXPECT_EQ(values[5], 101.0);
  // The extra last argument changes the kind stored in the header. The loader then refuses the
  // file by leaving header_read() false, not by throwing, so callers must test that flag.
  NgsGrid(50.0, 5.0, 0.25, 0.5, 5, 4, [](int, int) { return 0.0f; }, 2).write(path);
  EXPECT_FALSE(Open("ngs", path)->header_read());
}

TEST_F(Geo2LoadersTest, NrcanGridScalesByItsDivisorAndMarksItsNulls) {
  const std::string path = File("geoid.byn");
  // Latitude 50..51 by 0.25 degree, longitude 5..7 by 0.5 degree; node (1, 2) holds no value.
  NrcanGrid(180000, 183600, 18000, 25200, 900, 1800, 1000.0,
            [](int i, int j) { return i == 1 && j == 2 ? 9999000 : 1000 * j + i; })
      .write(path);
  auto l = Open("nrcan", path);
  ASSERT_TRUE(l->header_read());
  // The divisor 1000 becomes a factor of 0.001 on both value components. The stored 1003 of node
  // (3, 1) therefore reads as 1.003.
  EXPECT_EQ(l->scale()[0], 0.001);
  EXPECT_EQ(l->scale()[1], 0.001);
  EXPECT_EQ(l->null_value(), 9999000.0);
  EXPECT_TRUE(l->has_null());
  EXPECT_EQ(l->nx(), 5u);
  EXPECT_EQ(l->ny(), 5u);
  EXPECT_EQ(l->x_limits(), (std::array<double, 3>{18000, 25200, 1800}));
  std::vector<double> values;
  ASSERT_TRUE(l->read_all(values));
  EXPECT_DOUBLE_EQ(values[5 * 1 + 3], 1.003);
  // A null node keeps its marker unscaled. Multiplied by 0.001 it would become 9999, would no
  // longer equal null_value() and would pass for a real height.
  EXPECT_EQ(values[5 * 2 + 1], 9999000.0);
  auto radians = Open("nrcan", path, 0x0202);
  EXPECT_DOUBLE_EQ(radians->y_limits()[0], 50.0 * kDeg);
  // A header word that does not match leaves the loader unread.
  Bytes wrong = NrcanGrid(180000, 183600, 18000, 25200, 900, 1800, 1000.0, [](int, int) { return 0; });
  wrong.set<int16_t>(32, 2);
  wrong.write(path);
  EXPECT_FALSE(Open("nrcan", path)->header_read());
}

TEST_F(Geo2LoadersTest, NadconGridSkipsTheRowWordAndNeedsOneValuePerNode) {
  const std::string path = File("grid.las");
  NadconGrid(25, 3, 1, -100.0f, 0.25f, 30.0f, 0.25f, [](int i, int j) { return static_cast<float>(100 * j + i); }).write(path);
  auto l = Open("nadcon", path);
  ASSERT_TRUE(l->header_read());
  // The data start at 104 = (1 + 25) * 4 bytes, the length of one row of 25 floats with its
  // leading word.
  EXPECT_EQ(l->data_offset(), 104u);
  EXPECT_EQ(l->row_skip(), 1u);
  EXPECT_EQ(l->nx(), 25u);
  EXPECT_EQ(l->x_limits(), (std::array<double, 3>{-100.0, -94.0, 0.25}));
  std::vector<double> values;
  ASSERT_TRUE(l->read_all(values));
  EXPECT_EQ(values[0], 0.0);
  EXPECT_EQ(values[24], 24.0);
  // Index 25 is the first node of the second row. If the word in front of the row were not
  // skipped, it would turn up here and push the later values along by one more place with each
  // row.
  EXPECT_EQ(values[25], 100.0);
  EXPECT_EQ(values[74], 224.0);
  // Windows skip the row words too.
  std::vector<double> window;
  ASSERT_TRUE(l->read_block(12, 1, window));
  // A window is first column, first row, columns, rows. The default half of 16 asks for 33 nodes a
  // side, more than the grid has in either direction, so the window becomes the whole grid of 25
  // by 3.
  EXPECT_EQ(l->window(), (std::array<unsigned, 4>{0, 0, 25, 3}));
  // The third argument is the number of values per node. With 2 the header is rejected quietly,
  // and the loader counts as neither read nor loaded.
  NadconGrid(25, 3, 2, -100.0f, 0.25f, 30.0f, 0.25f, [](int, int) { return 0.0f; }).write(path);
  auto two = Open("nadcon", path);
  EXPECT_FALSE(two->header_read());
  EXPECT_FALSE(two->loaded());
}

// Builds a sub-grid with equal steps both ways. Longitudes are seconds counted positive to the
// west, so eLong is the smaller of the two. The shift returns latitude first, j + 0.5, then
// longitude, i + 0.25; the different fractions reveal a swap of the components.
NtSub SimpleSub(const std::string& name, double sLat, double nLat, double eLong, double wLong, double inc) {
  NtSub s;
  s.name = name;
  s.sLat = sLat;
  s.nLat = nLat;
  s.eLong = eLong;
  s.wLong = wLong;
  s.latInc = inc;
  s.longInc = inc;
  s.shift = [](int i, int j) { return std::make_pair(static_cast<float>(j + 0.5), static_cast<float>(i + 0.25)); };
  return s;
}

TEST_F(Geo2LoadersTest, Ntv2OverviewScalesAndSigns) {
  // W_LONG 360000 seconds west positive is 100 degrees west.
  const std::string path = File("grid.gsb");
  Ntv2File({SimpleSub("ONE", 180000, 183600, 356400, 360000, 1800)}).write(path);
  auto degrees = Open("ntv2", path);
  ASSERT_TRUE(degrees->header_read());
  EXPECT_EQ(degrees->x_limits()[0], -100.0);
  EXPECT_EQ(degrees->x_limits()[1], -99.0);
  EXPECT_EQ(degrees->x_limits()[2], 0.5);
  EXPECT_EQ(degrees->y_limits()[0], 50.0);
  // The first factor is negative because it turns west positive longitudes into east positive
  // ones: 360000 * -1 / 3600 = -100. The steps and latitudes keep their sign.
  EXPECT_EQ(degrees->scale(), (std::array<double, 3>{-1.0 / 3600, 1.0 / 3600, 1.0 / 3600}));
  EXPECT_EQ(degrees->subgrid_name(), "ONE");
  EXPECT_EQ(degrees->parent_name(), "");
  EXPECT_EQ(degrees->subgrid_count(), 1u);
  EXPECT_NEAR(degrees->source_ellipsoid().a, 6378137.0, 1e-9);
  EXPECT_NEAR(degrees->target_ellipsoid().b, 6356752.314245179, 1e-9);
  auto radians = Open("ntv2", path, 0x0202);
  EXPECT_EQ(radians->x_limits()[0], -1.7453292519943295);
  // The first value is the longitude shift as stored (west positive), the second the latitude
  // shift negated, both in the coordinate unit.
  std::vector<vertex> shifts;
  // These signs suit an operation that subtracts the offset going forward. Taking away a west
  // positive shift moves the longitude west, and taking away the negated latitude shift adds it.
  // Index 5 is i = 2, j = 1 on the 3 by 3 grid, hence 2.25 and -1.5 seconds.
  ASSERT_TRUE(degrees->read_all(shifts));
  ASSERT_EQ(shifts.size(), 9u);
  EXPECT_DOUBLE_EQ(shifts[0].x, 0.25 / 3600);
  EXPECT_DOUBLE_EQ(shifts[0].y, -0.5 / 3600);
  EXPECT_DOUBLE_EQ(shifts[5].x, 2.25 / 3600);
  EXPECT_DOUBLE_EQ(shifts[5].y, -1.5 / 3600);
  // Another GS_TYPE keeps the scales: no division by 3600.
  Ntv2File({SimpleSub("ONE", 180000, 183600, 356400, 360000, 1800)}, "MINUTES").write(path);
  auto minutes = Open("ntv2", path);
  EXPECT_EQ(minutes->scale(), (std::array<double, 3>{-1.0, 1.0, 1.0}));
  EXPECT_EQ(minutes->x_limits()[0], -360000.0);
}

TEST_F(Geo2LoadersTest, Ntv2SubgridSelection) {
  const std::string path = File("three.gsb");
  NtSub child = SimpleSub("CHILD", 180000, 181800, 357300, 359100, 900);
  child.parent = "PARENT";
  Ntv2File({SimpleSub("PARENT", 176400, 187200, 352800, 363600, 3600), child, SimpleSub("OTHER", 0, 3600, 0, 3600, 1800)})
      .write(path);
  auto l = Open("ntv2", path);
  ASSERT_EQ(l->subgrid_count(), 3u);
  l->compute_geometry(16);
  const auto x = l->x_limits();
  const auto offset = l->data_offset();
  // An index past the end or below zero is ignored: the sub-grid selected so far, here the first,
  // keeps its limits, data offset and name.
  l->select_subgrid(5);
  l->select_subgrid(-1);
  EXPECT_EQ(l->x_limits(), x);
  EXPECT_EQ(l->data_offset(), offset);
  EXPECT_EQ(l->subgrid_name(), "PARENT");
  l->select_subgrid(1);
  EXPECT_EQ(l->subgrid_name(), "CHILD");
  EXPECT_EQ(l->parent_name(), "PARENT");
  // The limits swap ends as the sign turns: the west edge 359100 becomes -99.75 and the east edge
  // 357300 becomes -99.25. With a step of 900 seconds, or 0.25 degree, that makes 3 columns.
  EXPECT_EQ(l->x_limits(), (std::array<double, 3>{-99.75, -99.25, 0.25}));
  EXPECT_EQ(l->nx(), 3u);
  // The first sub-grid's data begin at 352. It has 4 by 4 nodes of 16 bytes, and the next sub-grid
  // header takes 176 bytes, so the child's data begin at 352 + 256 + 176 = 784.
  EXPECT_EQ(l->data_offset(), 352u + 16u * 16u + 176u);
  l->select_subgrid(2);
  EXPECT_EQ(l->subgrid_name(), "OTHER");
  std::vector<vertex> shifts;
  ASSERT_TRUE(l->read_all(shifts));
  // A full read covers the selected sub-grid alone: 3 by 3 nodes here, not the 16 of the first
  // one.
  EXPECT_EQ(shifts.size(), 9u);
  EXPECT_DOUBLE_EQ(shifts[8].x, 2.25 / 3600);
}

TEST_F(Geo2LoadersTest, WindowsFollowThePointAndKeepTheirBuffer) {
  UseSettings({{"geoid_max_size_mb", "0"}, {"grid_dynamic_grid_size", "2"}});
  const std::string path = File("big.grd");
  // The value 100 * j + i lets the checks below read the column and row of a node straight from
  // its value.
  SurferGrid(20, 10, 0.0, 19.0, 0.0, 9.0, 0.0, 0.0, [](int i, int j) { return static_cast<float>(100 * j + i); }).write(path);
  grid_2d_loader pair;
  pair.create("dsbb", path);
  // Needs the loader that create made. After it the geometry is known, and with it whether the
  // grid is read whole or in windows, which partial() reports.
  pair.initialize(0, {1, 1, 1}, 0.0);
  EXPECT_TRUE(pair.partial());
  std::vector<offset_height> values;
  ASSERT_TRUE(pair.read_data_around(7.4, 3.6, values));
  // Centred on node (7, 4), 5 x 5 nodes.
  EXPECT_EQ(pair.first()->window(), (std::array<unsigned, 4>{5, 2, 5, 5}));
  EXPECT_EQ(pair.x_limits_loaded(), (std::array<double, 3>{5.0, 9.0, 1.0}));
  ASSERT_EQ(values.size(), 25u);
  // The first node of the window is column 5, row 2, hence 205; the last is column 9, row 6, hence
  // 609.
  EXPECT_EQ(values[0].value, 205.0);
  EXPECT_EQ(values[24].value, 609.0);
  // Two nodes must stay between the node and the window's first column, and the node plus two
  // must not pass the window's end.
  EXPECT_TRUE(pair.in_window(7, 4));
  EXPECT_TRUE(pair.in_window(8, 4));
  EXPECT_FALSE(pair.in_window(9, 4));
  EXPECT_FALSE(pair.in_window(6, 4));
  EXPECT_TRUE(pair.in_window(7, 5));
  EXPECT_FALSE(pair.in_window(7, 6));
  EXPECT_FALSE(pair.in_window(7, 3));
  // Shifted back inside at the grid's corner, whose edges need no buffer.
  ASSERT_TRUE(pair.read_data_around(19.0, 9.0, values));
  // Centred on node (19, 9) the window would run to column 21 and row 11. It is moved back, not
  // cut, so it keeps its 5 by 5 nodes and ends at column 19 and row 9.
  EXPECT_EQ(pair.first()->window(), (std::array<unsigned, 4>{15, 5, 5, 5}));
  EXPECT_TRUE(pair.in_window(19, 9));
  EXPECT_EQ(values[24].value, 919.0);
  // One read for each of the two read_data_around calls; asking in_window does not load anything.
  EXPECT_EQ(pair.window_reads(), 2u);
}

TEST_F(Geo2LoadersTest, FilesAreSearchedThroughTheSettings) {
  std::filesystem::create_directories(m_dir.Path() / "Shift");
  std::filesystem::create_directories(m_dir.Path() / "NadCon");
  const auto value = [](int, int) { return 0.0f; };
  SurferGrid(4, 3, 5.0, 6.5, 50.0, 51.0, 0, 0, value).write(File("Shift/grid.grd"));
  NadconGrid(25, 3, 1, -100.0f, 0.25f, 30.0f, 0.25f, value).write(File("NadCon/grid.las"));
  // Relative names are looked up below this folder, and the folder set for the nadcon key is
  // itself relative to it. Both must be in place before set_file, which does the search.
  settings::set_path_variable("$DATA$", m_dir.Path().string());
  settings::set_directory("nadcon", "NadCon");
  const struct {
    const char* key;
    const char* name;
    std::string expected;
  } cases[] = {
      {"dsbb", "Shift/grid.grd", File("Shift/grid.grd")},
      {"dsbb", "Shift\\grid.grd", File("Shift/grid.grd")},
      {"nadcon", "grid.las", File("NadCon/grid.las")},
      {"dsbb", "grid.las", "grid.las"},  // the NADCON folder is the NADCON loader's only
      {"dsbb", "none.grd", "none.grd"},
  };
  const std::string otherCase = File("Shift") + "\\Grid.GRD";
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto l = clone_loader(c.key);
    l->set_file(c.name);
    // After a successful search file() is the path found, with backslashes turned into slashes. A
    // name without a match stays as it was given, so the failure appears later, when the header is
    // read.
    EXPECT_EQ(l->file(), c.expected);
  }
  // A name that differs only in case, as the Windows file system found it.
  auto l = clone_loader("dsbb");
  l->set_file(otherCase);
  EXPECT_EQ(l->file(), File("Shift/grid.grd"));
}

// What gdalinfo reads of a grid: size, the first node's centre and the spacing.
struct GdalGrid {
  int nx = 0, ny = 0;
  // Both steps are kept positive, and north belongs to the first row, since GDAL counts rows
  // downwards from the north.
  double west = 0, north = 0, dx = 0, dy = 0;
  std::string driver;
  std::string text;
};

// Runs gdalinfo and picks the numbers out of its text report. No output, or a report without size,
// origin or pixel size, gives an empty result; a missing driver line only leaves that name empty.
// The match object is reused, so its groups are copied out before the next search.
std::optional<GdalGrid> GdalInfo(const std::string& path) {
  const auto out = Run("gdalinfo '" + path + "' 2>/dev/null");
  if (!out) return std::nullopt;
  GdalGrid g;
  g.text = *out;
  std::smatch m;
  const std::regex size("Size is ([0-9]+), ([0-9]+)");
  const std::regex origin("Origin = \\(([-0-9.e+]+),([-0-9.e+]+)\\)");
  const std::regex pixel("Pixel Size = \\(([-0-9.e+]+),([-0-9.e+]+)\\)");
  const std::regex driver("Driver: ([A-Za-z0-9]+)/");
  if (!std::regex_search(*out, m, size)) return std::nullopt;
  g.nx = std::stoi(m[1]);
  g.ny = std::stoi(m[2]);
  if (!std::regex_search(*out, m, origin)) return std::nullopt;
  const double ox = std::strtod(m[1].str().c_str(), nullptr), oy = std::strtod(m[2].str().c_str(), nullptr);
  if (!std::regex_search(*out, m, pixel)) return std::nullopt;
  g.dx = std::strtod(m[1].str().c_str(), nullptr);
  g.dy = -std::strtod(m[2].str().c_str(), nullptr);
  // GDAL reports the outer corner of the first pixel, while the loaders report nodes, which are
  // pixel centres. For a grid from 5.0 E and 51.0 N with steps of 0.5 the origin is (4.75, 51.25),
  // and half a step inwards gives the node again.
  g.west = ox + g.dx / 2;
  g.north = oy - g.dy / 2;
  if (std::regex_search(*out, m, driver)) g.driver = m[1];
  return g;
}

struct GdalCase {
  const char* name;
  const char* key;
  const char* file;
  const char* driver;
  double unitToDegrees;  // our coordinate unit (without the angular flag) in degrees
};

class Geo2GdalTest : public Geo2LoadersTest, public ::testing::WithParamInterface<GdalCase> {};

// The first four formats are written on the spot, and the NTv2 cases use installed proj-data grids
// or are skipped. Geometry, driver and NTv2 metadata are compared; node values are not.
TEST_P(Geo2GdalTest, ExtentsAndStepsAsGdalReadsThem) {
  if (!HaveTool("gdalinfo")) GTEST_SKIP() << "GDAL's gdalinfo is not installed";
  const GdalCase c = GetParam();
  std::string path;
  const auto value = [](int i, int j) { return static_cast<float>(j + 0.01 * i); };
  if (std::string(c.key) == "dsbb") {
    path = File(c.file);
    SurferGrid(4, 3, 5.0, 6.5, 50.0, 51.0, -1.5, 2.5, value).write(path);
  } else if (std::string(c.key) == "ngs") {
    path = File(c.file);
    NgsGrid(50.0, 5.0, 0.25, 0.5, 5, 4, value).write(path);
  } else if (std::string(c.key) == "nrcan") {
    path = File(c.file);
    NrcanGrid(180000, 183600, 18000, 25200, 900, 1800, 1000.0, [](int i, int j) { return 1000 * j + i; }).write(path);
  } else if (std::string(c.key) == "nadcon") {
    path = File(c.file);
    NadconGrid(25, 3, 1, -100.0f, 0.25f, 30.0f, 0.25f, value).write(path);
  } else {
    if (!HaveProjGrid(c.file)) GTEST_SKIP() << "proj-data's " << c.file << " is not installed";
    path = ProjGrid(c.file);
  }
  const auto g = GdalInfo(path);
  ASSERT_TRUE(g) << "gdalinfo cannot read " << path;
  EXPECT_EQ(g->driver, c.driver);
  auto l = Open(c.key, path);
  ASSERT_TRUE(l->header_read());
  EXPECT_EQ(static_cast<int>(l->nx()), g->nx);
  EXPECT_EQ(static_cast<int>(l->ny()), g->ny);
  const double u = c.unitToDegrees;
  EXPECT_NEAR(l->x_limits()[0] * u, g->west, 1e-9);
  // The maximum latitude is compared, because GDAL's first row is the northern one.
  EXPECT_NEAR(l->y_limits()[1] * u, g->north, 1e-9);
  EXPECT_NEAR(l->x_limits()[2] * u, g->dx, 1e-12);
  EXPECT_NEAR(l->y_limits()[2] * u, g->dy, 1e-12);
  if (std::string(c.key) == "ntv2") {
    std::smatch m;
    // Finds KEY=value in the gdalinfo text and returns an empty string when the key is absent. For
    // the axes std::stod then throws, so missing metadata fails the test and does not slip
    // through.
    const auto metadata = [&](const char* key) {
      const std::regex r(std::string(key) + "=([-0-9.e+A-Za-z_]+)");
      return std::regex_search(g->text, m, r) ? m[1].str() : std::string();
    };
    EXPECT_EQ(l->subgrid_name(), metadata("SUB_NAME"));
    EXPECT_NEAR(l->source_ellipsoid().a, std::stod(metadata("MAJOR_F")), 1e-6);
    EXPECT_NEAR(l->source_ellipsoid().b, std::stod(metadata("MINOR_F")), 1e-6);
    EXPECT_NEAR(l->target_ellipsoid().a, std::stod(metadata("MAJOR_T")), 1e-6);
    EXPECT_NEAR(l->target_ellipsoid().b, std::stod(metadata("MINOR_T")), 1e-6);
  }
}

// The name of a case becomes the suffix of its test name, so it must be unique and made of letters
// and digits. The Nrcan factor is 1 / 3600 because that loader's limits are arc-seconds: 18000 /
// 3600 = 5 degrees.
INSTANTIATE_TEST_SUITE_P(
    Formats, Geo2GdalTest,
    ::testing::Values(GdalCase{"Surfer", "dsbb", "grid.grd", "GSBG", 1.0}, GdalCase{"Ngs", "ngs", "geoid.bin", "NGSGEOID", 1.0},
                      GdalCase{"Nrcan", "nrcan", "geoid.byn", "BYN", 1.0 / 3600},
                      GdalCase{"Nadcon", "nadcon", "grid.las", "LOSLAS", 1.0},
                      GdalCase{"Beta2007", "ntv2", "BETA2007.gsb", "NTv2", 1.0},
                      GdalCase{"NtfR93", "ntv2", "ntf_r93.gsb", "NTv2", 1.0},
                      GdalCase{"Nzgd2k", "ntv2", "nzgd2kgrid0005.gsb", "NTv2", 1.0}),
    [](const ::testing::TestParamInfo<GdalCase>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace Vyk::geo2::test
