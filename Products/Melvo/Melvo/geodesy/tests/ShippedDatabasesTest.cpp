/*
 * Checks the shipped geodetic databases and catalogues as bytes, as records read back and as
 * coordinates computed through them. The tests of files write the whole set into a temporary
 * folder of their own with WriteShippedGeodeticData; the tests of coordinates build a database in
 * memory with BuildShippedDatabase and run it through CDatumShift or a CChartDatumTransformSet.
 * Their expected positions come from PROJ, run through CCct, or from DutchGridTrans, and a test is
 * skipped where its reference can't be had. The tests share no state and can run in any order.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <numbers>
#include <set>
#include <string>
#include <vector>

#include "../../storage/tests/HdrTestDatabase.h"
#include "CctRunner.h"
#include "ChartDatum.h"
#include "ChartDatumTransform.h"
#include "DynamicLibrary.h"
#include "ProjStereo.h"
#include "DatumShift.h"
#include "Ellipsoid.h"
#include "HdrList.h"
#include "ShiftList.h"
#include "ShippedDatabases.h"
#include "SpheroidList.h"
#include "SurveyDatabaseWriter.h"
#include "TempFolder.h"
#include "VYKFile.h"

namespace {

using Vyk::Test::CTempFolder;
constexpr double kDeg = std::numbers::pi / 180.0;

// default.db laid out by hand from the record tables: datum 1 (13), projection (16, 17), unit
// (153), each with value 0, in one header block.
std::vector<uint8_t> HandMadeDefaultDatabase() {
  using HdrTest::CRecord;
  const CRecord datum = CRecord(72)
                            .Put<int32_t>(0, 1)
                            .Text(4, "WGS 84")
                            .Text(23, "WGS 84")
                            .Put<double>(48, 1.0)
                            .Put<double>(56, 6378137.0)
                            .Put<double>(64, 298.257223563);
  const CRecord projection = CRecord(80).Put<int32_t>(0, 1).Text(16, "UTM zone 31N").Put<int16_t>(76, 31);
  // Zone 31 has its central meridian at -183 + 6 * 31 = 3 degrees, stored as 3 with the letter 'E'
  // and not as a signed number. The doubles at 40, 48 and 56 are the false northing, the false
  // easting and the scale on the meridian.
  const CRecord parameters = CRecord(64)
                                 .Put<int32_t>(4, 0)  // latitude of origin 0 0 0.0 N
                                 .Put<float>(12, 0.0f)
                                 .Put<uint8_t>(16, 'N')
                                 .Put<int32_t>(20, 3)  // longitude of origin 3 0 0.0 E
                                 .Put<float>(28, 0.0f)
                                 .Put<uint8_t>(32, 'E')
                                 .Put<double>(40, 0.0)
                                 .Put<double>(48, 500000.0)
                                 .Put<double>(56, 0.9996);
  const CRecord unit = CRecord(48).Text(0, "Meters").Put<double>(40, 1.0);
  HdrTest::CHeaderBlock block;
  block.Current(13, datum).Current(16, projection).Current(17, parameters).Current(153, unit);
  return HdrTest::CDatabase().Block(33, block).Bytes();
}

TEST(ShippedDatabases, DefaultDatabaseEqualsTheHandMadeBytes) {
  CTempFolder folder("shipped");
  std::string error;
  ASSERT_TRUE(WriteShippedGeodeticData(folder.Path().string(), error)) << error;
  EXPECT_EQ(Vyk::Test::ReadBytes(folder.File("default.db")), HandMadeDefaultDatabase());

  // Written again with the same content: nothing changes, nothing fails.
  const auto before = std::filesystem::last_write_time(folder.File("default.db"));
  ASSERT_TRUE(WriteShippedGeodeticData(folder.Path().string(), error)) << error;
  // The write time tells a file left alone from one rewritten with the same bytes, which comparing
  // the contents couldn't.
  EXPECT_EQ(std::filesystem::last_write_time(folder.File("default.db")), before);
}

TEST(ShippedDatabases, EveryDatabaseReadsBackWithItsDatumsAndZone) {
  CTempFolder folder("shipped");
  std::string error;
  ASSERT_TRUE(WriteShippedGeodeticData(folder.Path().string(), error)) << error;
  const auto all = ShippedDatabases();
  // The default database, WGS 84 with 60 zones in two hemispheres, ETRS89 and ED50 with zones 28
  // to 38 each, and RD: 144 in all.
  ASSERT_EQ(all.size(), 1u + 120u + 11u + 11u + 1u);
  std::set<std::string> names;
  for (const sShippedDatabase& d : all) {
    SCOPED_TRACE(d.path);
    EXPECT_TRUE(names.insert(d.path).second);
    Vyk::CVYKFile file;
    ASSERT_TRUE(file.Open(folder.File(d.path)));
    Vyk::CHdrList list;
    ASSERT_TRUE(list.Load(file, false)) << list.LoadError();
    EXPECT_TRUE(list.HasSurveyDatum());
    // Datum 1 is the survey datum in each database; wgs receives the number of the datum that
    // passes as WGS 84, which is 1 itself or the link's target 2.
    const sEllipsoid survey = MakeEllipsoidFromHeader(list.FindDatum(1));
    int32_t wgs = 0;
    ASSERT_TRUE(list.FindWgs84Datum(wgs));
    if (d.datum == "RD") {
      // ETRS89 (on GRS 80, within the WGS 84 test's tolerance) is datum 2.
      EXPECT_EQ(wgs, 2);
      EXPECT_TRUE(list.HasDatumTransformation(1, 2));
      EXPECT_NEAR(survey.a, 6377397.155, 1e-9);
      EXPECT_EQ(Vyk::LE::Get<int32_t>(list.FindRecord(16, 1)), 14);
      EXPECT_EQ(Vyk::LE::Get<int32_t>(list.FindRecord(206, 1) + 20), 4);
      EXPECT_EQ(Vyk::LE::Get<int32_t>(list.FindRecord(188, 1) + 8), 1);
      EXPECT_EQ(Vyk::LE::Get<int32_t>(list.FindRecord(228, 1) + 16 + 8), 2);
      continue;
    }
    if (d.datum == "WGS84") {
      EXPECT_EQ(survey.IsWGS84(), 2);
      EXPECT_EQ(wgs, 1);
      EXPECT_EQ(list.CountRecords(206), 0);
    } else {
      EXPECT_EQ(wgs, 2);
      EXPECT_TRUE(list.HasDatumTransformation(1, 2));
      EXPECT_EQ(d.datum == "ED50" ? survey.IsInternational1924() : survey.IsGRS80(), 2);
    }
    const uint8_t* projection = list.FindRecord(16, 1);
    ASSERT_TRUE(projection);
    EXPECT_EQ(Vyk::LE::Get<int32_t>(projection), d.north ? 1 : 2);
    EXPECT_EQ(Vyk::LE::Get<int16_t>(projection + 76), d.zone);
    const uint8_t* parameters = list.FindRecord(17, 1);
    ASSERT_TRUE(parameters);
    // The sign sits in the letter at offset 32. Zone 1 stores 177 and 'W', which gives -177 = -183
    // + 6 * 1. Whole degrees are enough, since each UTM meridian is a multiple of three.
    const double lon0 = Vyk::LE::Get<int32_t>(parameters + 20) * (parameters[32] == 'W' ? -1 : 1);
    EXPECT_EQ(lon0, -183 + 6 * d.zone);
    EXPECT_EQ(Vyk::LE::Get<double>(parameters + 40), d.north ? 0.0 : 10000000.0);
    EXPECT_EQ(list.GetMetresPerUnit(), 1.0);
  }
  EXPECT_TRUE(names.count("Geodetic/WGS84 UTM zone 01N.db"));
  EXPECT_TRUE(names.count("Geodetic/WGS84 UTM zone 60S.db"));
  EXPECT_TRUE(names.count("Geodetic/ED50 UTM zone 38N.db"));
}

TEST(ShippedDatabases, CataloguesNameWhatTheDatabasesUse) {
  CTempFolder folder("shipped");
  std::string error;
  ASSERT_TRUE(WriteShippedGeodeticData(folder.Path().string(), error)) << error;
  CShiftList shifts;
  ASSERT_TRUE(shifts.Load(folder.File("SHIFTS.DAT")));
  EXPECT_EQ(shifts.Version(), 1);
  const CShiftInfo* epsg1311 = shifts.FindById(1311);
  ASSERT_TRUE(epsg1311);
  EXPECT_EQ(epsg1311->type, 0);
  CSpheroidList spheroids;
  ASSERT_TRUE(spheroids.Load(folder.File("SPHEROID.DAT")));
  // The shift refers to its ellipsoid only by number, so the two catalogues must agree: the number
  // has to lead to an entry in SPHEROID.DAT, and to the right one.
  const CSpheroidInfo* intl = spheroids.FindByNumber(epsg1311->ellipsoidNumber);
  ASSERT_TRUE(intl);
  EXPECT_EQ(intl->name, "International 1924");
  // WGS 84, GRS 80, International 1924 and Bessel 1841 as semi-major axis and inverse flattening.
  // The first two share the axis and differ in the flattening only from the sixth decimal on, so
  // both numbers are needed to tell them apart.
  for (const auto& [a, invf] : {std::pair{6378137.0, 298.257223563}, std::pair{6378137.0, 298.257222101},
                                std::pair{6378388.0, 297.0}, std::pair{6377397.155, 299.1528128}})
    EXPECT_TRUE(spheroids.FindByAxis(a, invf)) << a << " " << invf;
}

// The ED50 databases' link, run as stored from ED50 to WGS 84, equals PROJ's EPSG 1311.
TEST(ShippedDatabases, Ed50LinkEqualsEpsg1311) {
  if (!Vyk::Test::CCct::Available()) GTEST_SKIP() << Vyk::Test::CCct::kMissing;
  Vyk::CHdrList list;
  BuildShippedDatabase({"Geodetic/ED50 UTM zone 31N.db", "ED50", 31, true}, list);
  const sEllipsoid ed50 = MakeEllipsoidFromHeader(list.FindDatum(1));
  const sEllipsoid wgs84 = MakeEllipsoidFromHeader(list.FindDatum(2));
  CDatumShift shift;
  shift.SetEllipsoids(&ed50, &wgs84);
  shift.SetParameters(DecodeTransformationBlock(list.FindRecord(206, 1)));
  // Each point is longitude, latitude and height, in degrees and metres; sGeographicPoint below
  // takes the latitude first and in radians.
  const std::vector<Vyk::Test::CCct::Point> points = {
      {3.0, 52.0, 0.0, 0.0}, {-15.0, 40.0, 100.0, 0.0}, {20.0, 60.0, -50.0, 0.0}, {8.0, 56.5, 0.0, 0.0}};
  // Translations are in metres, rz in arc seconds and s in parts per million. The convention
  // matters: read as a coordinate-frame rotation, rz would turn the other way.
  const auto expected = Vyk::Test::CCct::Run(
      "+proj=pipeline +step +proj=cart +ellps=intl +step +proj=helmert +x=-89.5 +y=-93.8 +z=-123.1 +rx=0 +ry=0 "
      "+rz=-0.156 +s=1.2 +convention=position_vector +step +inv +proj=cart +ellps=WGS84",
      points);
  ASSERT_TRUE(expected);
  for (std::size_t i = 0; i < points.size(); ++i) {
    sGeographicPoint in{points[i][1] * kDeg, points[i][0] * kDeg, points[i][2], &ed50}, out;
    ASSERT_TRUE(shift.ShiftGeographic(in, out));
    // A degree of latitude is about 111 km, so the difference becomes metres and the limit of 1 mm
    // is about 9e-9 degree. Longitude is also scaled by the cosine of the latitude, because
    // meridians converge.
    EXPECT_NEAR((out.lat / kDeg - (*expected)[i][1]) * 111e3, 0.0, 1e-3);
    EXPECT_NEAR((out.lon / kDeg - (*expected)[i][0]) * 111e3 * std::cos(out.lat), 0.0, 1e-3);
    EXPECT_NEAR(out.h, (*expected)[i][2], 1e-3);
  }
}

// Every shipped database, through the chart-datum transform of kind 0 (WGS 84 latitude and
// longitude to the database's grid) equals PROJ, and kind 3 takes PROJ's grid position with its
// height back to the starting point: EPSG 32601-32760 on
// WGS 84, 25828-25838 (ETRS89, the null link: GRS 80), 23028-23038 through EPSG 1311.
TEST(ShippedDatabases, EveryDatabaseMatchesProj) {
  if (!Vyk::Test::CCct::Available()) GTEST_SKIP() << Vyk::Test::CCct::kMissing;
  int checked = 0;
  for (const sShippedDatabase& d : ShippedDatabases()) {
    if (d.datum == "RD") continue;  // against its own library below
    SCOPED_TRACE(d.path);
    Vyk::CHdrList list;
    BuildShippedDatabase(d, list);
    CChartDatumTransformSet set;
    ASSERT_TRUE(set.SetChartDatum(list, d.path));
    const std::string zone = "+zone=" + std::to_string(d.zone) + (d.north ? "" : " +south");
    std::string pipeline;
    // The grid is reached from WGS 84. ETRS89 has a null link, so only the ellipsoid changes; ED50
    // needs the inverse of EPSG 1311, hence +inv before the Helmert step whose numbers run from
    // ED50 to WGS 84.
    if (d.datum == "WGS84")
      pipeline = "+proj=utm " + zone + " +ellps=WGS84";
    else if (d.datum == "ETRS89")
      pipeline = "+proj=utm " + zone + " +ellps=GRS80";
    else
      pipeline =
          "+proj=pipeline +step +proj=cart +ellps=WGS84 +step +inv +proj=helmert +x=-89.5 +y=-93.8 +z=-123.1 "
          "+rx=0 +ry=0 +rz=-0.156 +s=1.2 +convention=position_vector +step +inv +proj=cart +ellps=intl "
          "+step +proj=utm " + zone + " +ellps=intl";
    const double meridian = -183.0 + 6.0 * d.zone;
    std::vector<Vyk::Test::CCct::Point> points;
    // Seven latitudes from 1 to 79 times five offsets make 35 points a database. 2.9 degrees stays
    // inside the half zone of 3 and off the 180th meridian: zone 60 reaches 177 + 2.9 = 179.9.
    for (double lat = 1.0; lat <= 79.0; lat += 13.0)
      for (double dl : {-2.9, -1.0, 0.0, 1.7, 2.9}) points.push_back({meridian + dl, d.north ? lat : -lat, 0.0, 0.0});
    const auto expected = Vyk::Test::CCct::Run(pipeline, points);
    ASSERT_TRUE(expected);
    for (std::size_t i = 0; i < points.size(); ++i) {
      SCOPED_TRACE(testing::Message() << points[i][1] << " " << points[i][0]);
      double e = 0, n = 0, h = 0, lat = 0, lon = 0, back = 0;
      ASSERT_TRUE(set.Get(0)->Forward(points[i][1], points[i][0], 0.0, e, n, h));
      EXPECT_NEAR(e, (*expected)[i][0], 0.001);
      EXPECT_NEAR(n, (*expected)[i][1], 0.001);
      EXPECT_NEAR(h, (*expected)[i][2], 0.001);  // the survey datum's ellipsoidal height: no geoid
      // The height goes with the position: the shift between the datums depends on it.
      ASSERT_TRUE(set.Get(3)->Inverse((*expected)[i][0], (*expected)[i][1], (*expected)[i][2], lat, lon, back));
      EXPECT_NEAR(back, 0.0, 0.001);
      EXPECT_NEAR((lat - points[i][1]) * 111e3, 0.0, 0.001);
      EXPECT_NEAR((lon - points[i][0]) * 111e3 * std::cos(lat * kDeg), 0.0, 0.001);
      // Stops at the first bad point; otherwise one wrong parameter could fail for 35 points in
      // each of 143 databases.
      if (HasFailure()) return;
    }
    ++checked;
  }
  EXPECT_EQ(checked, 1 + 120 + 11 + 11);
}

// "RD New NAP": WGS 84 (ETRS89) latitude and longitude through the similarity about Amersfoort
// and the RD projection with its correction grids equal DutchGridTrans's own TransformETRS2RD.
TEST(ShippedDatabases, RdNewNapEqualsTheLibrarysEtrsToRd) {
  Vyk::CHdrList list;
  BuildShippedDatabase({"Geodetic/RD New NAP.db", "RD", 0, true}, list);
  CChartDatumTransformSet set;
  ASSERT_TRUE(set.SetChartDatum(list, "RD New NAP.db"));
  const auto datum = set.Get(0)->GetChartDatum();
  ASSERT_TRUE(datum->DatumShift());
  const auto* rd = dynamic_cast<const ProjRDNAPTRANS*>(datum->PrimaryProjection());
  ASSERT_TRUE(rd);
  // Without the correction grids the projection differs from the library by up to decimetres, far
  // beyond the 1 mm asked for here, so there is nothing to compare.
  if (!rd->IsCorrectionBound()) GTEST_SKIP() << "DutchGridTrans.so is not in " << Vyk::DynLib::ProgramFolder();
  Vyk::DynLib::CLibrary library;
  ASSERT_TRUE(library.Load("DutchGridTrans.dll")) << library.ErrorText();
  using EtrsToRd = int (*)(double, double, double, double*, double*, double*);
  auto etrs2Rd = library.Function<EtrsToRd>("TransformETRS2RD");
  ASSERT_TRUE(etrs2Rd);
  int compared = 0, beyondGeoid = 0;
  for (double lat = 50.8; lat <= 53.5; lat += 0.3)
    for (double lon = 3.4; lon <= 7.2; lon += 0.4) {
      SCOPED_TRACE(testing::Message() << lat << " " << lon);
      double x = 0, y = 0, hb = 0;
      if (etrs2Rd(lat, lon, 0.0, &x, &y, &hb) != 0) continue;  // outside the correction grids
      double e = 0, n = 0;
      // Beyond NLGEO2004 the position is converted and the missing chart height makes it a failure.
      if (!set.Get(0)->Forward(lat, lon, e, n)) {
        ASSERT_EQ(datum->VerticalReference().state, sChartVerticalReference::kGeoidHeightFailed);
        ++beyondGeoid;
      }
      EXPECT_NEAR(e, x, 0.001);
      EXPECT_NEAR(n, y, 0.001);
      double backLat = 0, backLon = 0;
      set.Get(3)->Inverse(e, n, backLat, backLon);
      EXPECT_NEAR((backLat - lat) * 111e3, 0.0, 0.001);
      EXPECT_NEAR((backLon - lon) * 111e3 * std::cos(lat * kDeg), 0.0, 0.001);
      ++compared;
      if (HasFailure()) return;
    }
  // If the library refused every point, the loop would compare nothing and pass, so more than 50
  // of the at most 100 points must have been compared.
  EXPECT_GT(compared, 50);
  // Forward's failure is accepted above only for a missing geoid height; were the geoid model not
  // loaded at all, every point would take that path, and this limit catches it.
  EXPECT_LT(beyondGeoid, compared / 2) << "NLGEO2004 gave no heights";
}

}  // namespace
