/*
 * Checks how entries of an XML geoid catalogue become geoid objects, how these hand out shifts and
 * operations, and how starting and stopping the library loads the settings behind them. The
 * fixture writes a catalogue into a temporary folder and points the settings at it; a test then
 * asks the catalogue singleton for a geoid by code, reads its fields and may run its operation on
 * a point. Settings, grid values and catalogue are process-wide, so settings are changed first and
 * the old catalogue is destroyed before its next use.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "Geo2GridFiles.h"
#include "Geo2Shifts.h"
#include "ScopedRegistryFolder.h"

namespace Vyk::geo2::test {
namespace {

// Entry 5 has an upper-case format and Mask 1, entry 6 a unit and Mask 0; 7, 999 and 1000 are
// present but give no geoid, 8 gives a TIN, and 1001 shows that a LevelModel is accepted too. The
// expectations repeat these texts literally.
const char* const kCatalogue =
    "<?xml version=\"1.0\"?>\n"
    "<GEOIDMODELS version=\"1.0\" date=\"2020-01-01\">\n"
    "  <GeoidModel id=\"5\" status=\"enabled\">\n"
    "    <GeoidName>Spline model</GeoidName>\n"
    "    <CalcOption>Spline</CalcOption>\n"
    "    <GeoidFile>model5.enh</GeoidFile>\n"
    "    <FileOption>EEDNND</FileOption>\n"
    "    <FileDatum>RD</FileDatum>\n"
    "    <Mask>1</Mask>\n"
    "    <StDev>0.01</StDev>\n"
    "  </GeoidModel>\n"
    "  <GeoidModel id=\"6\" status=\"enabled\">\n"
    "    <GeoidName>Bilinear model</GeoidName>\n"
    "    <CalcOption>bilinear</CalcOption>\n"
    "    <GeoidFile>model6.lld</GeoidFile>\n"
    "    <FileOption>lldlld</FileOption>\n"
    "    <FileUnit>Seconds</FileUnit>\n"
    "    <Mask>0</Mask>\n"
    "  </GeoidModel>\n"
    "  <GeoidModel id=\"7\"><GeoidName>Unknown method</GeoidName><CalcOption>cubic</CalcOption></GeoidModel>\n"
    "  <GeoidModel id=\"8\"><GeoidName>Network</GeoidName><CalcOption>TWB</CalcOption><FileOption>eednnd</FileOption></GeoidModel>\n"
    "  <GeoidModel id=\"999\"><CalcOption>bilinear</CalcOption></GeoidModel>\n"
    "  <LevelModel id=\"1000\"><CalcOption>bilinear</CalcOption></LevelModel>\n"
    "  <LevelModel id=\"1001\"><GeoidName>Level</GeoidName><CalcOption>bilinear</CalcOption>"
    "<FileOption>eednnd</FileOption><GeoidFile>level.enh</GeoidFile></LevelModel>\n"
    "</GEOIDMODELS>\n";

class Geo2GeoidTest : public Geo2Test {
 protected:
  // The base goes first because it resets the settings, which would drop what Point sets.
  void SetUp() override {
    Geo2Test::SetUp();
    std::filesystem::create_directories(m_dir.Path() / "Geoid");
    Vyk::Test::WriteText(File("Geoid/GEOIDMODELS.xml"), kCatalogue);
    Point();
  }
  // The base resets settings, grid values and loader registry but not the catalogue, so the
  // singleton is destroyed here; it could otherwise carry this test's temporary path into the next
  // one.
  void TearDown() override {
    destroy_geoid_catalogue();
    Geo2Test::TearDown();
  }
  // The settings' search folder and geoid folder lead to the test's catalogue.
  void Point() {
    settings::set_path_variable("$DATA$", m_dir.Path().string());
    settings::set_directory("geoid", "Geoid");
    destroy_geoid_catalogue();
  }
};

TEST_F(Geo2GeoidTest, CatalogueEntriesBecomeGeoids) {
  auto& catalogue = geoid_catalogue::instance();
  EXPECT_EQ(catalogue.file_name(), File("Geoid/GEOIDMODELS.xml"));
  auto spline = catalogue.create_geoid_by_code(5, "");
  ASSERT_TRUE(spline);
  EXPECT_NE(dynamic_cast<geoid_grid_spline*>(spline.get()), nullptr);
  EXPECT_EQ(spline->name, "Spline model");
  EXPECT_EQ(spline->code, 5);
  EXPECT_EQ(spline->auth.name, "VYK");
  EXPECT_EQ(spline->auth.code, 5);
  EXPECT_EQ(spline->format, "eednnd");
  EXPECT_EQ(spline->value_kind, 3);
  EXPECT_EQ(spline->unit.name, "meter");
  EXPECT_EQ(spline->method_name, "spline");
  EXPECT_EQ(spline->file_datum, "RD");
  // Mask 1 picks the configured grid mask value, -999 after the fixture's reset, while Mask 0 in
  // model 6 gives a plain 0.0. The shift gets the same number as null_value.
  EXPECT_EQ(spline->mask, -999.0);
  auto* s = dynamic_cast<shift_grid*>(spline->get_shift());
  ASSERT_NE(s, nullptr);
  // Method and fallback go together: spline is 1 with fallback 0, bilinear is 0 with fallback -1.
  EXPECT_EQ(s->method, 1);
  EXPECT_EQ(s->fallback, 0);
  EXPECT_EQ(s->unit_flags, 0x1004);
  EXPECT_EQ(s->kind, kHeightKind);
  EXPECT_EQ(s->format, "eednnd");
  EXPECT_EQ(s->height_file, "model5.enh");
  EXPECT_EQ(s->null_value, -999.0);
  EXPECT_EQ(s->operation_type(), 10);

  auto bilinear = catalogue.create_geoid_by_code(6, "");
  ASSERT_TRUE(bilinear);
  EXPECT_NE(dynamic_cast<geoid_grid_bilinear*>(bilinear.get()), nullptr);
  EXPECT_EQ(bilinear->value_kind, 2);
  EXPECT_EQ(bilinear->unit.name, "arcsecond");
  EXPECT_EQ(bilinear->mask, 0.0);
  auto* b = dynamic_cast<shift_grid*>(bilinear->get_shift());
  EXPECT_EQ(b->method, 0);
  EXPECT_EQ(b->fallback, -1);
  EXPECT_EQ(b->unit_flags, kDegrees);
  EXPECT_EQ(b->null_value, 0.0);

  auto network = catalogue.create_geoid_by_code(8, "");
  ASSERT_TRUE(network);
  EXPECT_NE(dynamic_cast<geoid_tin*>(network.get()), nullptr);
  auto* t = dynamic_cast<shift_tin*>(network->get_shift());
  ASSERT_NE(t, nullptr);
  EXPECT_EQ(t->unit_flags, kMetres);
  EXPECT_EQ(t->operation_type(), 12);

  auto level = catalogue.create_geoid_by_code(1001, "");
  ASSERT_TRUE(level);
  EXPECT_EQ(level->name, "Level");
}

TEST_F(Geo2GeoidTest, CodesOutsideTheRangesUnknownMethodsAndOtherAuthoritiesGiveNone) {
  auto& catalogue = geoid_catalogue::instance();
  // 999 and 1000 have entries and still give nothing, 1 and 4 have no entry, and 7 names a method,
  // cubic, that makes no geoid.
  EXPECT_FALSE(catalogue.create_geoid_by_code(999, ""));
  EXPECT_FALSE(catalogue.create_geoid_by_code(1000, ""));
  EXPECT_FALSE(catalogue.create_geoid_by_code(1, ""));
  EXPECT_FALSE(catalogue.create_geoid_by_code(4, ""));
  EXPECT_FALSE(catalogue.create_geoid_by_code(7, ""));
  EXPECT_FALSE(catalogue.create_geoid(authority("EPSG", 0), 5, ""));
  EXPECT_TRUE(catalogue.create_geoid(authority("vyk", 0), 5, ""));
  EXPECT_TRUE(catalogue.create_geoid(authority("VYK models", 0), 5, ""));
  // Without the catalogue file there is nothing.
  std::filesystem::remove(File("Geoid/GEOIDMODELS.xml"));
  // The same catalogue object served code 5 just before, so creation depends on the file at the
  // time of the call, not on entries kept from earlier.
  EXPECT_FALSE(catalogue.create_geoid_by_code(5, ""));
}

TEST_F(Geo2GeoidTest, TheMaskSelectsTheConfiguredGridMaskValue) {
  // UseSettings also resets the settings, which drops the folders set by the fixture, so Point has
  // to follow. The reset puts the grid values back to -999 and 1000000 as well; load_grid_settings
  // must come after it to bring in -500 and 2000.
  UseSettings({{"grid_mask_value", "-500"}, {"grid_max_value_m", "2000"}});
  Point();
  load_grid_settings();
  EXPECT_EQ(grid_mask_value(), -500.0);
  EXPECT_EQ(grid_max_value(), 2000.0);
  auto spline = geoid_catalogue::instance().create_geoid_by_code(5, "");
  ASSERT_TRUE(spline);
  EXPECT_EQ(dynamic_cast<shift_grid*>(spline->get_shift())->null_value, -500.0);
  // The catalogue file name is a setting.
  std::filesystem::copy_file(File("Geoid/GEOIDMODELS.xml"), File("Geoid/OTHER.xml"));
  UseSettings({{"geoid_models_file", "OTHER.xml"}});
  Point();
  EXPECT_EQ(geoid_catalogue::instance().file_name(), File("Geoid/OTHER.xml"));
}

TEST_F(Geo2GeoidTest, AGivenFileIsSearchedUnderTheGeoidFolder) {
  Vyk::Test::WriteText(File("Geoid/mine.enh"), "x");
  // The folder /elsewhere is dropped and the bare name is looked up in the geoid folder. A miss is
  // no failure: the geoid is still made, but its directory stays empty.
  auto g = geoid_catalogue::instance().create_geoid_by_code(5, "/elsewhere/mine.enh");
  ASSERT_TRUE(g);
  EXPECT_EQ(g->file, "mine.enh");
  EXPECT_EQ(g->directory, File("Geoid") + "/");
  EXPECT_EQ(dynamic_cast<shift_grid*>(g->get_shift())->height_file, File("Geoid/mine.enh"));
  auto missing = geoid_catalogue::instance().create_geoid_by_code(5, "/elsewhere/none.enh");
  ASSERT_TRUE(missing);
  EXPECT_EQ(missing->directory, "");
  EXPECT_EQ(missing->file, "none.enh");
}

TEST_F(Geo2GeoidTest, ParametersReadBack) {
  auto g = geoid_catalogue::instance().create_geoid_by_code(5, "");
  ASSERT_TRUE(g);
  std::vector<std::pair<int, std::string>> list;
  g->get_parameters(list);
  const std::vector<std::pair<int, std::string>> expected = {
      {0, "5"}, {1, "Spline model"}, {4, "RD"}, {10, "spline"}, {5, ""}, {6, "model5.enh"}, {7, "eednnd"}, {8, "metres"}, {11, "-999"}};
  EXPECT_EQ(list, expected);
  g->set_parameter(geoid_value_unit, "Degree");
  EXPECT_EQ(g->value_kind, 1);
  // An unknown unit name is ignored and leaves the kind at 1, degrees.
  g->set_parameter(geoid_value_unit, "furlongs");
  EXPECT_EQ(g->value_kind, 1);
  g->set_parameter(geoid_value_unit, "units");
  std::string text;
  ASSERT_TRUE(g->get_parameter(geoid_value_unit, text));
  EXPECT_EQ(text, "units");
  g->set_unit(arcsecond_unit());
  EXPECT_EQ(g->value_kind, 2);
  int32_t code = 0;
  EXPECT_TRUE(g->get_int_parameter(0, code));
  EXPECT_EQ(code, 5);
  double mask = 0;
  EXPECT_TRUE(g->get_double_parameter(11, mask));
  EXPECT_EQ(mask, -999.0);
  EXPECT_FALSE(g->get_parameter(16, text));
  g->set_parameter(geoid_format, "");
  EXPECT_EQ(g->value_kind, -1);
}

TEST_F(Geo2GeoidTest, AGeoidGridMakesItsHeightOperation) {
  // A model grid in metres: east 0..300 by 100, north 0..200 by 100, heights 10 + east / 100.
  const float header[6] = {0, 300, 100, 0, 200, 100};
  ModelGrid(header, 4, 3, [](int i, int) { return 10.0f + i; }).write(File("Geoid/model5.enh"));
  auto g = geoid_catalogue::instance().create_geoid_by_code(5, File("Geoid/model5.enh"));
  ASSERT_TRUE(g);
  operation* op = g->create_operation();
  ASSERT_NE(op, nullptr);
  EXPECT_EQ(op->type(), 10);
  EXPECT_EQ(g->operation_type(), 10);
  operation_position p({}, -1, kMetres);
  p.x = 150;
  p.y = 100;
  p.z = 50;
  op->forward(p);
  // x = 150 lies halfway between the columns with heights 11 and 12. The surface is linear, so the
  // spline also gives 11.5, and forward subtracts it from z: 50 - 11.5 = 38.5.
  EXPECT_NEAR(op->target().z, 50 - 11.5, 1e-9);
}

TEST_F(Geo2GeoidTest, ShiftsMakeTheOperationOfTheirKind) {
  shift_grid none;
  EXPECT_EQ(none.create_operation(), nullptr);
  EXPECT_EQ(none.operation_type(), 0);
  EXPECT_EQ(none.name, "grid shift");
  EXPECT_EQ(none.format, "invalid");
  none.set_method(1);
  EXPECT_EQ(none.fallback, 0);
  none.set_method(0);
  EXPECT_EQ(none.fallback, -1);
  shift_ntv2 ntv2("BETA2007.gsb");
  EXPECT_EQ(ntv2.format, "ntv2");
  EXPECT_EQ(ntv2.unit_flags, kDegrees);
  EXPECT_EQ(ntv2.kind, kPositionKind);
  EXPECT_EQ(ntv2.operation_type(), 9);
  shift_geographic geographic;
  EXPECT_EQ(geographic.format, "lldlld");
  shift_tin tin;
  EXPECT_EQ(tin.name, "TIN shift");
  EXPECT_EQ(tin.value, 3);
  operation* t = tin.create_operation();
  ASSERT_NE(t, nullptr);
  EXPECT_EQ(t->type(), 12);
  // No TIN loader: points pass through.
  operation_position p({}, -1, kMetres);
  p.z = 3;
  t->forward(p);
  EXPECT_EQ(t->target().z, 3.0);
  // Runs where PROJ's copy of the grid is installed and is passed over silently elsewhere.
  if (HaveProjGrid("BETA2007.gsb")) {
    shift_ntv2 beta(ProjGrid("BETA2007.gsb"));
    operation* op = beta.create_operation();
    ASSERT_NE(dynamic_cast<grid_position_operation*>(op), nullptr);
    EXPECT_TRUE(static_cast<grid_position_operation*>(op)->source_ellipsoid_equals(ellipsoid(6377397.155, 299.1528128)));
  }
}

class Geo2AdminTest : public Geo2GeoidTest {
 protected:
  Vyk::Registry::CScopedRegistryFolder m_registry;
};

TEST_F(Geo2AdminTest, StartInitialisesOnceStopReleases) {
  std::filesystem::create_directories(m_data.Path() / "Geo");
  Vyk::Test::WriteText((m_data.Path() / "Geo" / "settings.xml").string(),
                       "<geo_settings version=\"1\" date=\"d\"><grid_mask_value>-77</grid_mask_value>"
                       "<directories><geoid>" + m_dir.Path().string() + "/Geoid</geoid></directories></geo_settings>");
  // Drops the values Point set in SetUp, so that what is seen below comes from geo2_start.
  settings::reset();
  geo2_start();
  EXPECT_EQ(geo2_start_count(), 1);
  EXPECT_EQ(settings::path(), (m_data.Path() / "Geo" / "settings.xml").string());
  EXPECT_EQ(grid_mask_value(), -77.0);
  EXPECT_EQ(geoid_catalogue::instance().file_name(), File("Geoid/GEOIDMODELS.xml"));
  // A marker: a second initialisation would bring -77 back from the settings, so -1 surviving the
  // next start shows that it was skipped.
  set_grid_values(-1, 1);
  geo2_start();  // counted, not initialised again
  EXPECT_EQ(geo2_start_count(), 2);
  EXPECT_EQ(grid_mask_value(), -1.0);
  // One stop takes the count from 2 to 0, so stops are not paired with starts; a further stop
  // leaves it at 0.
  geo2_stop();
  EXPECT_EQ(geo2_start_count(), 0);
  geo2_stop();
  EXPECT_EQ(geo2_start_count(), 0);
}

TEST_F(Geo2AdminTest, WithoutASettingsFileTheAdministratorsDefaults) {
  // SetUp has already set the geoid folder to the same text, so without this reset the first
  // expectation would hold even if initialize did nothing.
  settings::reset();
  db::geo2_db_admin admin;
  admin.initialize();
  EXPECT_EQ(settings::get_directory("geoid"), "Geoid");
  EXPECT_EQ(settings::get_directory("nadcon"), "NadCon");
  admin.release();
}

}  // namespace
}  // namespace Vyk::geo2::test
