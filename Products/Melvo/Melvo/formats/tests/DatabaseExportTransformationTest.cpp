// The export's transformation into another survey database: an ED50 / UTM 31N survey exported
// into the shipped WGS 84 / UTM 31N database equals PROJ's pipeline through EPSG 1311, in two and
// three dimensions, directly and through the ASCII export; databases that give nothing are refused.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "CctRunner.h"
#include "ASCIIPointExport.h"
#include "DatabaseExportTransformation.h"
#include "HdrList.h"
#include "LittleEndian.h"
#include "ShippedDatabases.h"
#include "SurveyDatabaseWriter.h"
#include "TempFolder.h"
#include "ZLD.h"

namespace {

using Vyk::Format::CDatabaseExportTransformation;
using Vyk::Test::CCct;

// Writes the first shipped database of the given datum in zone 31 north into the folder and
// returns its path. When none matches, the test is marked as failed and the path is empty.
std::string WriteShipped(const Vyk::Test::CTempFolder& folder, const std::string& name, const char* datum) {
  for (const sShippedDatabase& d : ShippedDatabases()) {
    if (d.datum != datum || d.zone != 31 || !d.north) continue;
    Vyk::CHdrList list;
    BuildShippedDatabase(d, list);
    std::vector<uint8_t> bytes;
    // ASSERT macros return without a value and do not compile in a function that returns a string,
    // hence EXPECT here and ADD_FAILURE below.
    EXPECT_TRUE(Vyk::CSurveyDatabaseWriter::DatabaseBytes(list, bytes));
    Vyk::Test::WriteBytes(folder.File(name), bytes);
    return folder.File(name);
  }
  ADD_FAILURE() << "no shipped database " << datum;
  return {};
}

// ED50 / UTM 31N grid to WGS 84 geographic, as EPSG 1311 (position vector) defines it.
const char* kEd50ToWgs84 =
    "+proj=pipeline +step +inv +proj=utm +zone=31 +ellps=intl +step +proj=cart +ellps=intl "
    "+step +proj=helmert +x=-89.5 +y=-93.8 +z=-123.1 +rx=0 +ry=0 +rz=-0.156 +s=1.2 +convention=position_vector "
    "+step +inv +proj=cart +ellps=WGS84";

// The ED50 database is loaded as the survey's configuration, while of the WGS 84 one just the path
// is kept: each test loads it into its own transformation, since loading is part of what is
// tested.
class DatabaseExportTransformationTest : public ::testing::Test {
 protected:
  void SetUp() override {
    m_survey.LoadDatabase(WriteShipped(m_folder, "ed50.db", "ED50"));
    m_export = WriteShipped(m_folder, "wgs84.db", "WGS84");
  }
  Vyk::Test::CTempFolder m_folder;
  CMelvoChartDatumTransform m_survey;
  std::string m_export;
};

TEST_F(DatabaseExportTransformationTest, MatchesProjInTwoAndThreeDimensions) {
  // The reference values come from an external PROJ tool; a machine without it skips the test and
  // does not fail it.
  if (!CCct::Available()) GTEST_SKIP() << CCct::kMissing;
  std::vector<CCct::Point> points;
  // Eleven eastings by eleven northings give 121 points across the zone, all at height -25.
  for (double e = 300000; e <= 700000; e += 40000)
    for (double n = 5300000; n <= 6900000; n += 160000) points.push_back({e, n, -25.0, 0.0});
  const auto geographic = CCct::Run(kEd50ToWgs84, points);
  // The pipeline ends in geographic coordinates, so one more step projects them into the WGS 84
  // UTM grid; both runs share the datum shift.
  const auto grid = CCct::Run(std::string(kEd50ToWgs84) + " +step +proj=utm +zone=31 +ellps=WGS84", points);
  ASSERT_TRUE(geographic && grid);
  for (bool threeDimensional : {false, true}) {
    CDatabaseExportTransformation transformation(m_survey.Get(3), threeDimensional);
    ASSERT_TRUE(transformation.LoadTransformationDatabase(m_export)) << transformation.Error();
    EXPECT_EQ(transformation.IsThreeDimensional(), threeDimensional);
    for (std::size_t i = 0; i < points.size(); ++i) {
      SCOPED_TRACE(testing::Message() << threeDimensional << " " << points[i][0] << " " << points[i][1]);
      // Transform overwrites x, y and h, so it works on copies and the points stay intact for the
      // second round.
      double x = points[i][0], y = points[i][1], h = points[i][2], latitude = 0, longitude = 0;
      ASSERT_TRUE(transformation.Transform(x, y, h, latitude, longitude));
      // Grid coordinates and height must agree within 1 mm.
      EXPECT_NEAR(x, (*grid)[i][0], 0.001);
      EXPECT_NEAR(y, (*grid)[i][1], 0.001);
      // In two dimensions the height must pass through unchanged as -25; in three it follows PROJ.
      EXPECT_NEAR(h, threeDimensional ? (*grid)[i][2] : -25.0, 0.001);
      // PROJ puts longitude first and latitude second, the reverse of Transform's parameters. The
      // limit of 1e-8 degrees is about 1 mm on the ground, in line with the grid check.
      EXPECT_NEAR(latitude, (*geographic)[i][1], 1e-8);
      EXPECT_NEAR(longitude, (*geographic)[i][0], 1e-8);
      // Stops at the first point that fails, so a wrong transformation does not report all the
      // others as well.
      if (HasFailure()) return;
    }
  }
}

TEST_F(DatabaseExportTransformationTest, DatabasesThatGiveNothingAreRefused) {
  CDatabaseExportTransformation transformation(m_survey.Get(3), true);
  double x = 500000, y = 5800000, h = 0, latitude = 0, longitude = 0;
  EXPECT_FALSE(transformation.Transform(x, y, h, latitude, longitude));  // nothing loaded
  EXPECT_FALSE(transformation.LoadTransformationDatabase(m_folder.File("missing.db")));
  EXPECT_NE(transformation.Error().find("missing.db"), std::string::npos);
  std::vector<uint8_t> bytes;
  // These 12 bytes make a file that exists and can be opened but is still refused, unlike the
  // missing one above.
  for (int32_t v : {1, 33, 0}) Vyk::LE::Append<int32_t>(bytes, v);
  Vyk::Test::WriteBytes(m_folder.File("empty.db"), bytes);
  EXPECT_FALSE(transformation.LoadTransformationDatabase(m_folder.File("empty.db")));
  EXPECT_NE(transformation.Error().find("empty.db"), std::string::npos);
  // A refused load must leave the object without a target, so Transform keeps failing.
  EXPECT_FALSE(transformation.Transform(x, y, h, latitude, longitude));
  // A survey without a configuration gives nothing to start from.
  CMelvoChartDatumTransform none;
  CDatabaseExportTransformation unplaced(none.Get(3), false);
  // Loading succeeds although the survey has no configuration; the lack shows only in Transform. A
  // caller therefore has to check both results.
  ASSERT_TRUE(unplaced.LoadTransformationDatabase(m_export));
  EXPECT_FALSE(unplaced.Transform(x, y, h, latitude, longitude));
}

// Through the ASCII export: easting, northing and height replaced, latitude and longitude filled.
TEST_F(DatabaseExportTransformationTest, TheAsciiExportWritesTheTransformedPositions) {
  using namespace Vyk::Format::ASCII;
  VYK::ZLD2::CZLD model;
  ASSERT_TRUE(model.Create(m_folder.File("m.zld")));
  ASSERT_TRUE(model.AddSounding(500000.0, 5761000.0, -25.0, 0));
  CDatabaseExportTransformation transformation(m_survey.Get(3), true);
  ASSERT_TRUE(transformation.LoadTransformationDatabase(m_export));
  double x = 500000.0, y = 5761000.0, h = -25.0, latitude = 0, longitude = 0;
  // The expected text comes from the same transformation, so this test shows that the export
  // applies it; its accuracy is compared with PROJ above.
  ASSERT_TRUE(transformation.Transform(x, y, h, latitude, longitude));
  const auto field = [](int id, int category, int valueType, int format) {
    CField f;
    f.id = id;
    f.category = category;
    f.valueType = valueType;
    f.formatType = format;
    return f;
  };
  CLayout layout;
  layout.categories = DefaultCategories();
  layout.separation = ',';
  layout.fields.Add(field(1, kEasting, kReal, 33));
  layout.fields.Add(field(2, kNorthing, kReal, 33));
  layout.fields.Add(field(3, kHeight, kReal, 33));
  AsciiExportSettings settings;
  settings.layouts = {layout};
  // The settings hold a pointer, so the transformation must live until ExportAscii returns.
  settings.transformation = &transformation;
  settings.target = m_folder.File("out.pts");
  const sExportResult r = ExportAscii(model, settings, nullptr);
  ASSERT_TRUE(r.ok);
  EXPECT_EQ(r.written, 1);
  const auto bytes = Vyk::Test::ReadBytes(settings.target);
  const std::string text(bytes.begin(), bytes.end());
  char expected[96];
  std::snprintf(expected, sizeof expected, "%.3f,%.3f,%.3f", x, y, h);
  // Comparing the start of the file leaves the line end open; the expected text needs format 33 to
  // print three decimals.
  EXPECT_EQ(text.substr(0, std::strlen(expected)), expected) << text;
}

}  // namespace
