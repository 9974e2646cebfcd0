// The geodetic configuration built from hand-made survey database headers: the messages of a
// failed or doubtful build, the definition it reads, the datum selectors and the conversions,
// the two-datum ones against PROJ's cct.

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "CctRunner.h"
#include "DatumShift.h"
#include "DatumTrafo.h"
#include "HdrList.h"
#include "LittleEndian.h"
#include "ScopedEnvironment.h"
#include "ShiftList.h"
#include "TempFolder.h"
#include "TestNames.h"
#include "UserInterface.h"

namespace {

using Vyk::Test::CCct;

// A survey database header written record by record, the fields at the offsets of the database
// format (by hand, not through the configuration's own offsets).
class CHeader {
 public:
  // Public because the tests pass it straight to CDatumTrafo.
  Vyk::CHdrList list;

  void Datum(int32_t number, const char* datumName, const char* ellipsoidName, double a, double inverseF,
             int16_t shiftNumber = 0, int16_t shiftType = 0) {
    // Starts zeroed, so whatever is not written below reads as zero, the ends of the names
    // included.
    std::vector<uint8_t> r(72, 0);
    Vyk::LE::Put<int32_t>(&r[0], number);
    // Copied without a terminator and capped, so a zero byte always follows: 18 characters from
    // offset 4 end at 21 and leave 22 free before the next name at 23. The 20 characters of the
    // ellipsoid name end at 42 and leave 43 free.
    std::memcpy(&r[4], datumName, std::min<std::size_t>(std::strlen(datumName), 18));
    std::memcpy(&r[23], ellipsoidName, std::min<std::size_t>(std::strlen(ellipsoidName), 20));
    Vyk::LE::Put<int16_t>(&r[44], shiftNumber);
    Vyk::LE::Put<int16_t>(&r[46], shiftType);
    Vyk::LE::Put<double>(&r[48], 1.0);  // metres per axis unit
    Vyk::LE::Put<double>(&r[56], a);
    Vyk::LE::Put<double>(&r[64], inverseF);
    list.AddRecord(13, 72, r.data(), -1);
  }
  // The kind stands at offset 0 and the name at 16. The name is not capped, so it has to fit into
  // the remaining 64 bytes with room for a closing zero. The parameters go into a separate record,
  // which the caller adds to match the kind.
  void Projection(int32_t kind, const char* name = "Test") {
    std::vector<uint8_t> r(80, 0);
    Vyk::LE::Put<int32_t>(&r[0], kind);
    std::memcpy(&r[16], name, std::strlen(name));
    list.AddRecord(16, 80, r.data(), -1);
  }
  // A header angle: degrees, minutes, seconds, hemisphere.
  static void PutAngle(uint8_t* at, int32_t degrees, int32_t minutes, float seconds, char hemisphere) {
    // Writes 13 bytes, and the angles in these records start 16 bytes apart. Degrees are given
    // without a sign; the hemisphere letter carries it, so 10, 30, 'S' is read as -10.5 degrees.
    Vyk::LE::Put<int32_t>(at, degrees);
    Vyk::LE::Put<int32_t>(at + 4, minutes);
    Vyk::LE::Put<float>(at + 8, seconds);
    at[12] = static_cast<uint8_t>(hemisphere);
  }
  // Record 17: origin angles at 4 and 20, false northing, false easting, scale.
  void Record17(int latD, char latH, int lonD, char lonH, double fn, double fe, double k) {
    std::vector<uint8_t> r(64, 0);
    PutAngle(&r[4], latD, 0, 0.0f, latH);
    PutAngle(&r[20], lonD, 0, 0.0f, lonH);
    // The record holds the northing before the easting, while the definition built from it has the
    // easting first, in projection[2]. The arguments follow the record.
    Vyk::LE::Put<double>(&r[40], fn);
    Vyk::LE::Put<double>(&r[48], fe);
    Vyk::LE::Put<double>(&r[56], k);
    list.AddRecord(17, 64, r.data(), -1);
  }
  // For records that a test lays out itself; the length is taken from the vector, so the vector
  // must already have the full record size.
  void Add(int32_t id, const std::vector<uint8_t>& r) { list.AddRecord(id, static_cast<int32_t>(r.size()), r.data(), -1); }
  // Record 206: datums, flags (bit 0 coordinate frame), rotation unit, shift number and type,
  // rotation convention, translations, rotations, scale (ppm).
  void Link(int32_t a, int32_t b, int32_t flags, int32_t shiftType, int32_t convention, const double t[3],
            const double rot[3], double ppm) {
    // Offset 12, the rotation unit, is written as 0, and the shift number at 16 simply stays zero.
    // A link that needs a catalogue number is therefore laid out by hand, as DhdnGaussKrueger
    // does.
    std::vector<uint8_t> r(88, 0);
    Vyk::LE::Put<int32_t>(&r[0], a);
    Vyk::LE::Put<int32_t>(&r[4], b);
    Vyk::LE::Put<int32_t>(&r[8], flags);
    Vyk::LE::Put<int32_t>(&r[12], 0);
    Vyk::LE::Put<int32_t>(&r[20], shiftType);
    Vyk::LE::Put<int32_t>(&r[24], convention);
    for (int i = 0; i < 3; ++i) {
      // The two triples lie one after the other: translations at 32, 40 and 48, rotations at 56,
      // 64 and 72, which leaves the last eight bytes of the 88 for the scale.
      Vyk::LE::Put<double>(&r[32 + 8 * i], t[i]);
      Vyk::LE::Put<double>(&r[56 + 8 * i], rot[i]);
    }
    Vyk::LE::Put<double>(&r[80], ppm);
    list.AddRecord(206, 88, r.data(), -1);
  }
  // Record 228: the geoid model numbers of the chart datum and mean water level halves.
  void Vertical(int32_t chartGeoid, int32_t meanWaterLevelGeoid) {
    // The halves begin at 16 and 592, and each has its model number 8 bytes in. Zero stands for no
    // model, which lets a case set one half alone.
    std::vector<uint8_t> r(1192, 0);
    Vyk::LE::Put<int32_t>(&r[16 + 8], chartGeoid);
    Vyk::LE::Put<int32_t>(&r[592 + 8], meanWaterLevelGeoid);
    list.AddRecord(228, 1192, r.data(), -1);
  }
};

// With a number other than 1 only the datum is written, which yields a header without a survey
// datum. The projection belongs to datum 1 and is left out then.
void Wgs84Utm31(CHeader& h, int32_t number = 1) {
  h.Datum(number, "WGS84", "WGS 84", 6378137.0, 298.257223563);
  if (number == 1) {
    h.Projection(1, "UTM 31N");
    h.Record17(0, 'N', 3, 'E', 0.0, 500000.0, 0.9996);
  }
}

// RD on Bessel as the survey datum, WGS 84 as datum 2.
void BesselRd(CHeader& h) {
  // Writes datum 1 and its projection and nothing more; a test that needs WGS 84 adds datum 2, and
  // a link if it wants one, after this call.
  h.Datum(1, "Amersfoort", "Bessel 1841", 6377397.155, 299.1528128);
  h.Projection(10, "RD");
  // Record 22 has the northing at 32 before the easting at 40. The angle at 56, an extra parallel,
  // stays zero, so the projection works from its origin and scale alone.
  std::vector<uint8_t> r(72, 0);
  CHeader::PutAngle(&r[0], 52, 9, 22.178f, 'N');
  CHeader::PutAngle(&r[16], 5, 23, 15.5f, 'E');
  Vyk::LE::Put<double>(&r[32], 463000.0);
  Vyk::LE::Put<double>(&r[40], 155000.0);
  Vyk::LE::Put<double>(&r[48], 0.9999079);
  h.Add(22, r);
}

// Stands in for the survey's list of systems. Tests without GNSS pass a null pointer instead of an
// object that answers false.
struct sSystems : IGnssSystems {
  bool gnss = true;
  bool HasGnssSystem() const override { return gnss; }
};

class DatumTrafoTest : public ::testing::Test {
 protected:
  void SetUp() override { Vyk::Ui::SetCurrent(&ui); }
  // Withdraws the pointer before the member ui is destroyed, so no later message can reach a dead
  // recorder.
  void TearDown() override { Vyk::Ui::SetCurrent(nullptr); }
  // Keeps the texts only. A test that needs the caption or the kind of a message has to go through
  // ui.Messages() itself.
  std::vector<std::string> Messages() const {
    std::vector<std::string> texts;
    for (const auto& m : ui.Messages()) texts.push_back(m.text);
    return texts;
  }
  Vyk::Ui::CRecordingUserInterface ui;
};

// --- the build and its messages -------------------------------------------------------------------

struct sBuildCase {
  const char* name;
  // A plain function pointer, so the lambdas in the table cannot capture anything; shared values
  // such as kWgsToBesselT must be constants at namespace scope.
  void (*make)(CHeader&);
  // Decides whether a system is passed in, and is at the same time the expected state of kGnssFlag
  // in a definition that was built.
  bool gnss;
  // At 0 a failing build stays silent, at 1 the errors are shown, and at 2 the doubt about the
  // mean water level model is added.
  int level;
  const char* message;  // "" for none
  // Independent of the message: the mean water level case at level 2 warns and still builds, and
  // the quiet cases fail without a word.
  bool built;
  int catalogueReports = 0;  // reports of the model catalogue check before the message
};
void PrintTo(const sBuildCase& c, std::ostream* out) { *out << c.name; }

const double kNoTranslation[3] = {0, 0, 0};
// Translations in metres, and below them rotations in arc seconds, for the coordinate frame
// convention. The PROJ pipeline of the two-datum test repeats these numbers as text, so a change
// here must be made there as well.
const double kWgsToBesselT[3] = {-565.2369, -50.0087, -465.658};
const double kWgsToBesselR[3] = {0.406857, -0.350733, 1.87035};

// Several cases come in pairs that differ in one thing, such as the level or the link between the
// datums, so that a changed result points to that one condition. A new case should keep to this.
const sBuildCase kBuildCases[] = {
    {"no survey datum", [](CHeader& h) { Wgs84Utm31(h, 2); h.Projection(1); h.Record17(0, 'N', 3, 'E', 0, 500000, 0.9996); },
     false, 1, CDatumTrafo::kNoSurveyDatum, false},
    {"no survey datum quietly", [](CHeader& h) { Wgs84Utm31(h, 2); }, false, 0, "", false},
    {"survey datum without ellipsoid",
     [](CHeader& h) { h.Datum(1, "X", "None", 0.0, 0.0); h.Projection(1); h.Record17(0, 'N', 3, 'E', 0, 500000, 0.9996); },
     false, 1, CDatumTrafo::kNoSurveyEllipsoid, false},
    {"projection kind 0", [](CHeader& h) { h.Datum(1, "WGS84", "WGS 84", 6378137.0, 298.257223563); h.Projection(0); },
     false, 1, CDatumTrafo::kInvalidProjection, false},
    {"projection kind 23",
     [](CHeader& h) { h.Datum(1, "WGS84", "WGS 84", 6378137.0, 298.257223563); h.Projection(23); h.Record17(0, 'N', 3, 'E', 0, 500000, 0.9996); },
     false, 1, CDatumTrafo::kInvalidProjection, false},
    {"projection without its parameter record",
     [](CHeader& h) { h.Datum(1, "WGS84", "WGS 84", 6378137.0, 298.257223563); h.Projection(1); },
     false, 1, CDatumTrafo::kInvalidProjection, false},
    {"GNSS with WGS 84 as the survey datum", [](CHeader& h) { Wgs84Utm31(h); }, true, 1, "", true},
    {"GNSS with WGS 84 not linked",
     [](CHeader& h) { BesselRd(h); h.Datum(2, "WGS84", "WGS 84", 6378137.0, 298.257223563); }, true, 1,
     CDatumTrafo::kGnssNeedsWgs84, false},
    {"GNSS with WGS 84 linked",
     [](CHeader& h) {
       BesselRd(h);
       h.Datum(2, "WGS84", "WGS 84", 6378137.0, 298.257223563);
       // This link is the sole difference from the case above, where WGS 84 exists but cannot be
       // reached from the survey datum and the build fails for it.
       h.Link(2, 1, 1, 0, 1, kWgsToBesselT, kWgsToBesselR, -4.0812);
     },
     true, 1, "", true},
    {"chart datum geoid without WGS 84",
     [](CHeader& h) { BesselRd(h); h.Vertical(5, 0); }, false, 1, CDatumTrafo::kChartDatumNeedsWgs84, false, 1},
    {"chart datum geoid without WGS 84 quietly", [](CHeader& h) { BesselRd(h); h.Vertical(5, 0); }, false, 0, "",
     false},
    {"chart datum geoid on WGS 84", [](CHeader& h) { Wgs84Utm31(h); h.Vertical(5, 0); }, false, 1, "", true, 1},
    {"mean water level model at level 1", [](CHeader& h) { BesselRd(h); h.Vertical(0, 5); }, false, 1, "", true},
    {"mean water level model at level 2", [](CHeader& h) { BesselRd(h); h.Vertical(0, 5); }, false, 2,
     CDatumTrafo::kMeanWaterLevelNeedsWgs84, true},
};

class DatumTrafoBuildTest : public DatumTrafoTest, public ::testing::WithParamInterface<sBuildCase> {};

TEST_P(DatumTrafoBuildTest, ShowsItsMessageAndBuildsOrNot) {
  const sBuildCase& c = GetParam();
  CHeader h;
  c.make(h);
  sSystems systems;
  {
    // The inner block ends the life of the configuration before the last two checks, which look at
    // what its destructor leaves behind.
    CDatumTrafo trafo(h.list, c.gnss ? &systems : nullptr, 0, 0, c.level);
    EXPECT_EQ(trafo.IsBuilt(), c.built);
    // The model catalogue's own report (its caption) comes first when the chart datum names a
    // model the catalogue lacks.
    std::vector<std::string> messages;
    int catalogueReports = 0;
    for (const auto& m : ui.Messages()) {
      // Told apart by the caption. What remains in messages is the build's own report, at most
      // one, whatever the catalogue has said.
      if (m.caption == "GEOIDMODELS.xml") ++catalogueReports;
      else messages.push_back(m.text);
    }
    EXPECT_EQ(catalogueReports, c.catalogueReports);
    if (*c.message) {
      ASSERT_EQ(messages.size(), 1u);
      EXPECT_EQ(messages[0], c.message);
      // The catalogue reports while the build is still running, so the last message is the one
      // that states the result.
      EXPECT_EQ(ui.Messages().back().kind, Vyk::Ui::MessageKind::Warning);
    } else {
      EXPECT_TRUE(messages.empty());
    }
    if (!c.built) {
      // A failed build leaves nothing: zeroed definitions, no objects, no process-wide defaults.
      sGeodeticDefinition zero;
      // Compares whole definitions with a zeroed one, so a field that a failed build has left half
      // filled shows up without being listed here.
      zero.Zero();
      EXPECT_TRUE(trafo.Definition() == zero);
      EXPECT_TRUE(trafo.StoredDefinition() == zero);
      EXPECT_EQ(trafo.GetDatumsInUse(), 0);
      EXPECT_EQ(GetCurrentEllipsoid(), nullptr);
      EXPECT_EQ(GetCurrentProjection(), nullptr);
    } else {
      EXPECT_EQ((trafo.Definition().flags & sGeodeticDefinition::kGnssFlag) != 0, c.gnss);
    }
  }
  // Holds for the built cases too: the process-wide defaults go away with the configuration that
  // set them.
  EXPECT_EQ(GetCurrentEllipsoid(), nullptr);
  EXPECT_EQ(GetCurrentProjection(), nullptr);
}

INSTANTIATE_TEST_SUITE_P(Headers, DatumTrafoBuildTest, ::testing::ValuesIn(kBuildCases), Vyk::Test::NameOfCase());

TEST_F(DatumTrafoTest, ReadsTheDefinitionFromTheHeader) {
  CHeader h;
  BesselRd(h);
  h.Datum(2, "WGS84", "WGS 84", 6378137.0, 298.257223563);
  h.Link(2, 1, 1, 0, 1, kWgsToBesselT, kWgsToBesselR, -4.0812);
  // A secondary selector that names no slot takes the WGS 84 datum.
  CDatumTrafo trafo(h.list, nullptr, 0, -1, 1);
  ASSERT_TRUE(trafo.IsBuilt());
  const sGeodeticDefinition& d = trafo.Definition();
  // The working and the stored definition are equal straight after a build.
  EXPECT_TRUE(d == trafo.StoredDefinition());
  EXPECT_EQ(d.projectionKind, 10);
  EXPECT_STREQ(d.projectionName, "RD");
  // The seconds are stored as a float, which near 22 is good to about 1e-6 arc seconds or 5e-12
  // radians. The tolerance leaves room for that, so an exact comparison would not do here.
  EXPECT_NEAR(d.projection[0], (52 + 9 / 60.0 + 22.178 / 3600.0) * M_PI / 180.0, 1e-10);
  EXPECT_NEAR(d.projection[1], (5 + 23 / 60.0 + 15.5 / 3600.0) * M_PI / 180.0, 1e-10);
  // Easting first, although record 22 holds the northing first.
  EXPECT_EQ(d.projection[2], 155000.0);
  EXPECT_EQ(d.projection[3], 463000.0);
  EXPECT_EQ(d.projection[4], 0.9999079);
  EXPECT_EQ(d.DatumNumber(0), 1);
  EXPECT_EQ(d.DatumNumber(1), 2);
  EXPECT_EQ(d.EllipsoidName(0), "Bessel 1841");
  EXPECT_EQ(d.CountDatums(), 2);
  // A slot counted from 0, not a datum number: WGS 84 is datum 2 in the header and sits in slot 1.
  EXPECT_EQ(d.wgs84Index, 1);
  EXPECT_FLOAT_EQ(d.timeCorrection, 17.0f);
  EXPECT_EQ(d.metresPerUnit, 1.0);
  // The link into the survey datum in block 0.
  EXPECT_EQ(Vyk::LE::Get<int32_t>(d.transformations[0]), 2);
  EXPECT_EQ(Vyk::LE::Get<int32_t>(d.transformations[0] + 4), 1);
  EXPECT_EQ(trafo.PrimaryIndex(), 0);
  EXPECT_EQ(trafo.SecondaryIndex(), 1);
  EXPECT_EQ(trafo.GetDatumsInUse(), 2);
  // A selector that finds its datum gives that slot. The others fall back on the primary slot 0:
  // GRS 80 is not in the header, and no slot 3 exists.
  EXPECT_EQ(trafo.ResolveDatum(CDatumTrafo::kWgs84), 1);
  EXPECT_EQ(trafo.ResolveDatum(CDatumTrafo::kGnssWgs84), 0);  // no GNSS system
  EXPECT_EQ(trafo.ResolveDatum(CDatumTrafo::kGrs80), 0);
  EXPECT_EQ(trafo.ResolveDatum(3), 0);
  EXPECT_FALSE(trafo.IsEllipsoidGridReady(0, 2));
  // A link whose first datum is the survey datum is turned around into block 0.
  CHeader turned;
  BesselRd(turned);
  turned.Datum(2, "WGS84", "WGS 84", 6378137.0, 298.257223563);
  turned.Link(1, 2, 1, 0, 1, kWgsToBesselT, kWgsToBesselR, -4.0812);
  CDatumTrafo other(turned.list, nullptr, 0, 0, 1);
  ASSERT_TRUE(other.IsBuilt());
  EXPECT_EQ(Vyk::LE::Get<int32_t>(other.Definition().transformations[0]), 2);
  // Turning a link around also inverts its parameters. The X translation was written as -565.2369
  // for 1 to 2 and comes out positive for 2 to 1.
  EXPECT_EQ(Vyk::LE::Get<double>(other.Definition().transformations[0] + 32), 565.2369);
}

// The parameter record of each family of kinds, laid out by hand: origin angles, false easting
// and northing, scale and the extra parameters land in the definition's seven parameters.
TEST_F(DatumTrafoTest, ParametersOfEachRecordKind) {
  // kAngle is a header angle with hemisphere, kDegrees a double that the build converts to
  // radians, and kDouble a double taken as it stands. kNone writes nothing, so the parameter is
  // expected to be zero.
  enum Extra { kNone, kAngle, kDouble, kDegrees };  // how an extra parameter is stored
  struct sExtra {
    Extra how;
    int offset;
    double value;  // degrees for kAngle and kDegrees
  };
  struct sRecordCase {
    const char* name;
    int kind, id, length;
    // Byte offsets in the record. Their order here is northing before easting, as in the records
    // themselves.
    std::size_t lat, lon, fn, fe, k;
    sExtra extra1, extra2;
  };
  const sRecordCase cases[] = {
      {"Mercator 18", 7, 18, 56, 0, 16, 32, 40, 48, {kNone, 0, 0}, {kNone, 0, 0}},
      {"Cassini 19", 8, 19, 88, 32, 48, 64, 72, 80, {kNone, 0, 0}, {kNone, 0, 0}},
      {"Albers 19", 19, 19, 88, 32, 48, 64, 72, 80, {kAngle, 0, 30}, {kAngle, 16, 40}},
      {"Hotine A 20", 13, 20, 104, 0, 16, 80, 88, 96, {kDegrees, 64, 53.5}, {kDegrees, 72, 52.25}},
      {"tangent plane 21", 12, 21, 72, 0, 16, 48, 56, 64, {kDouble, 32, 35.5}, {kDegrees, 40, 12.5}},
      {"Lambert azimuthal 22", 18, 22, 72, 0, 16, 32, 40, 48, {kAngle, 56, 30}, {kNone, 0, 0}},
      {"equirectangular 237", 16, 237, 104, 0, 16, 32, 40, 48, {kAngle, 56, 30}, {kDouble, 88, 6371234.5}},
  };
  const double d = M_PI / 180.0;
  for (const sRecordCase& c : cases) {
    SCOPED_TRACE(c.name);
    CHeader h;
    h.Datum(1, "WGS84", "WGS 84", 6378137.0, 298.257223563);
    h.Projection(c.kind);
    std::vector<uint8_t> r(static_cast<std::size_t>(c.length), 0);
    // Every field gets a value of its own, so a wrong offset cannot pass by chance. The southern
    // latitude also tests the sign: 10 degrees 30 minutes S must arrive as -10.5 degrees in
    // radians.
    CHeader::PutAngle(&r[c.lat], 10, 30, 0.0f, 'S');
    CHeader::PutAngle(&r[c.lon], 20, 15, 0.0f, 'E');
    Vyk::LE::Put<double>(&r[c.fn], 2000.0);
    Vyk::LE::Put<double>(&r[c.fe], 1000.0);
    Vyk::LE::Put<double>(&r[c.k], 0.9995);
    double expected[2] = {0.0, 0.0};
    const sExtra* extras[2] = {&c.extra1, &c.extra2};
    for (int i = 0; i < 2; ++i) {
      const sExtra& e = *extras[i];
      uint8_t* at = &r[static_cast<std::size_t>(e.offset)];
      if (e.how == kAngle) CHeader::PutAngle(at, static_cast<int32_t>(e.value), 0, 0.0f, 'N');
      if (e.how == kDouble || e.how == kDegrees) Vyk::LE::Put<double>(at, e.value);
      // Both angle forms are expected in radians, for example 53.5 degrees as 0.93375, while a
      // plain double such as the radius 6371234.5 must arrive unchanged.
      expected[i] = e.how == kAngle || e.how == kDegrees ? e.value * d : e.value;
    }
    h.Add(c.id, r);
    CDatumTrafo trafo(h.list, nullptr, 0, 0, 1);
    ASSERT_TRUE(trafo.IsBuilt());
    const double* p = trafo.Definition().projection;
    EXPECT_NEAR(p[0], -10.5 * d, 1e-12);
    EXPECT_NEAR(p[1], 20.25 * d, 1e-12);
    EXPECT_EQ(p[2], 1000.0);
    EXPECT_EQ(p[3], 2000.0);
    EXPECT_EQ(p[4], 0.9995);
    EXPECT_NEAR(p[5], expected[0], 1e-12);
    EXPECT_NEAR(p[6], expected[1], 1e-9);
  }
}

TEST_F(DatumTrafoTest, LambertOneParallelFromItsParameterRecord) {
  CHeader h;
  h.Datum(1, "JAD69", "Clarke 1866", 6378206.4, 294.9786982139);
  h.Projection(5, "Jamaica");
  std::vector<uint8_t> r(88, 0);
  CHeader::PutAngle(&r[0], 18, 0, 0.0f, 'N');   // standard parallel
  CHeader::PutAngle(&r[32], 18, 0, 0.0f, 'N');  // latitude of origin
  CHeader::PutAngle(&r[48], 77, 0, 0.0f, 'W');  // longitude of origin
  // The northing 150000 precedes the easting 250000 in record 19. Swapped, the result would miss
  // the expected position by 100 km on both axes.
  Vyk::LE::Put<double>(&r[64], 150000.0);
  Vyk::LE::Put<double>(&r[72], 250000.0);
  Vyk::LE::Put<double>(&r[80], 1.0);
  h.Add(19, r);
  CDatumTrafo trafo(h.list, nullptr, 0, 0, 1);
  ASSERT_TRUE(trafo.IsBuilt());
  // Latitude comes first and west is negative. Convert works in place: the same array holds
  // easting and northing afterwards.
  double p[3] = {17 + 55 / 60.0 + 55.80 / 3600.0, -(76 + 56 / 60.0 + 37.26 / 3600.0), 0};
  bool ok = false;
  trafo.Convert(p, CDatumTrafo::kGeographic, CDatumTrafo::kGrid, 0, 0, false, &ok);
  ASSERT_TRUE(ok);
  EXPECT_NEAR(p[0], 255966.582, 0.0005);
  EXPECT_NEAR(p[1], 142493.511, 0.0005);
}

TEST_F(DatumTrafoTest, ASecondBuildKeepsTheFirstDefaults) {
  CHeader h;
  Wgs84Utm31(h);
  CDatumTrafo first(h.list, nullptr, 0, 0, 1);
  ASSERT_TRUE(first.IsBuilt());
  // Kept to compare identity. The second configuration comes from the same header, so equal
  // contents would not tell whose objects are the defaults.
  const sEllipsoid* ellipsoid = GetCurrentEllipsoid();
  const CProjection* projection = GetCurrentProjection();
  ASSERT_TRUE(ellipsoid && projection);
  {
    CDatumTrafo second(h.list, nullptr, 0, 0, 1);
    EXPECT_TRUE(second.IsBuilt());
    EXPECT_EQ(GetCurrentEllipsoid(), ellipsoid);
    EXPECT_EQ(GetCurrentProjection(), projection);
  }
  // The second configuration has been destroyed by now. It did not set the defaults, so its end
  // must not clear them.
  EXPECT_EQ(GetCurrentEllipsoid(), ellipsoid);
  // Building again into an object that already holds the defaults must work as well as a first
  // build.
  EXPECT_TRUE(first.Rebuild(h.list, nullptr, 0, 0, 1));
  EXPECT_TRUE(first.IsBuilt());
}

// --- conversions ----------------------------------------------------------------------------------

TEST_F(DatumTrafoTest, OneDatumConversions) {
  CHeader h;
  Wgs84Utm31(h);
  CDatumTrafo trafo(h.list, nullptr, 0, 0, 1);
  ASSERT_TRUE(trafo.IsBuilt());
  EXPECT_EQ(trafo.GetDatumsInUse(), 1);
  // Latitude and longitude in degrees, then the height. The point lies on the central meridian, so
  // its easting is just the false easting of 500000.
  double p[3] = {52, 3, 10};
  bool ok = false;
  // Convert returns the change in height, which is zero as long as both sides use the same datum.
  EXPECT_EQ(trafo.Convert(p, CDatumTrafo::kGeographic, CDatumTrafo::kGrid, 0, 0, false, &ok), 0.0);
  ASSERT_TRUE(ok);
  EXPECT_NEAR(p[0], 500000.000, 0.0005);
  EXPECT_NEAR(p[1], 5761038.213, 0.0005);
  EXPECT_EQ(p[2], 10);
  trafo.Convert(p, CDatumTrafo::kGrid, CDatumTrafo::kGeographic, -2, -2, false, &ok);
  ASSERT_TRUE(ok);
  EXPECT_NEAR(p[0], 52, 1e-9);
  EXPECT_NEAR(p[1], 3, 1e-9);
  // Through the earth-centred position and back.
  double c[3] = {52, 3, 10};
  trafo.Convert(c, CDatumTrafo::kGeographic, CDatumTrafo::kCartesian, 0, 0, false, &ok);
  ASSERT_TRUE(ok);
  // The expected distance from the earth's axis is (N + h) * cos(latitude), with N = a / sqrt(1 -
  // e2 * sin2(latitude)). The height of 10 m enters here and must come back in c[2] after the
  // second conversion.
  EXPECT_NEAR(std::hypot(c[0], c[1]), (6378137.0 / std::sqrt(1 - 0.00669437999014 * std::pow(std::sin(52 * M_PI / 180), 2)) + 10) * std::cos(52 * M_PI / 180), 1e-3);
  trafo.Convert(c, CDatumTrafo::kCartesian, CDatumTrafo::kGrid, 0, 0, false, &ok);
  ASSERT_TRUE(ok);
  EXPECT_NEAR(c[1], 5761038.213, 0.0005);
  EXPECT_NEAR(c[2], 10, 1e-6);
}

TEST_F(DatumTrafoTest, TheCentreOfTheEarthStandsForThePointOnTheEquator) {
  CHeader h;
  Wgs84Utm31(h);
  CDatumTrafo trafo(h.list, nullptr, 0, 0, 1);
  // A few centimetres from the centre, where latitude and longitude have no meaning. Such a
  // position is replaced by (a, 0, 0), even if the conversion is from cartesian to cartesian.
  double p[3] = {0.05, -0.05, 0.0};
  bool ok = false;
  trafo.Convert(p, CDatumTrafo::kCartesian, CDatumTrafo::kCartesian, 0, 0, false, &ok);
  ASSERT_TRUE(ok);
  // Exact equality works because the point is replaced, not computed. Read as a geographic
  // position, the replacement is latitude 0, longitude 0 and height 0, as the second half checks.
  EXPECT_EQ(p[0], 6378137.0);
  EXPECT_EQ(p[1], 0.0);
  EXPECT_EQ(p[2], 0.0);
  double q[3] = {0.05, -0.05, 0.0};
  trafo.Convert(q, CDatumTrafo::kCartesian, CDatumTrafo::kGeographic, 0, 0, false, &ok);
  ASSERT_TRUE(ok);
  EXPECT_NEAR(q[0], 0.0, 1e-12);
  EXPECT_NEAR(q[1], 0.0, 1e-12);
  EXPECT_NEAR(q[2], 0.0, 1e-6);
}

TEST_F(DatumTrafoTest, WithoutWgs84TheWgs84SelectorIsThePrimary) {
  CHeader h;
  BesselRd(h);
  CDatumTrafo trafo(h.list, nullptr, 0, 0, 1);
  ASSERT_TRUE(trafo.IsBuilt());
  EXPECT_EQ(trafo.ResolveDatum(CDatumTrafo::kWgs84), 0);
  double a[3] = {53, 6, 0}, b[3] = {53, 6, 0};
  bool okA = false, okB = false;
  trafo.Convert(a, CDatumTrafo::kGeographic, CDatumTrafo::kGrid, -2, 0, false, &okA);
  trafo.Convert(b, CDatumTrafo::kGeographic, CDatumTrafo::kGrid, 0, 0, false, &okB);
  ASSERT_TRUE(okA && okB);
  // Compared exactly, since both selectors resolve to slot 0 and run through the same arithmetic.
  EXPECT_EQ(a[0], b[0]);
  EXPECT_EQ(a[1], b[1]);
  EXPECT_NEAR(a[0], 196105.283, 0.0005);
  EXPECT_NEAR(a[1], 557057.739, 0.0005);
}

TEST_F(DatumTrafoTest, FailuresLeaveThePointAndSaySo) {
  double p[3] = {52, 3, 1};
  // Starts as true, so the first check proves that the failing call writes the flag and does not
  // just leave it.
  bool ok = true;
  // A configuration that was never built may be called: it returns 0, reports failure and leaves
  // the point untouched.
  CDatumTrafo empty;
  EXPECT_EQ(empty.Convert(p, 0, 1, 0, 0, false, &ok), 0.0);
  EXPECT_FALSE(ok);
  EXPECT_EQ(p[0], 52);
  EXPECT_EQ(empty.GetDatumsInUse(), 0);
  CHeader h;
  Wgs84Utm31(h);
  CDatumTrafo trafo(h.list, nullptr, 0, 0, 1);
  trafo.Convert(p, 0, 5, 0, 0, false, &ok);  // unknown type
  EXPECT_FALSE(ok);
  double bad[3] = {NAN, 3, 0};
  trafo.Convert(bad, 0, 1, 0, 0, false, &ok);
  EXPECT_FALSE(ok);
  // NaN is not equal to itself, so EXPECT_EQ could not show that the point was left as it was.
  EXPECT_TRUE(std::isnan(bad[0]));
  // A null point counts as a failed conversion and returns 0 like the others, with ok still being
  // set.
  EXPECT_EQ(trafo.Convert(nullptr, 0, 1, 0, 0, false, &ok), 0.0);
  EXPECT_FALSE(ok);
}

TEST_F(DatumTrafoTest, TwoDatumsWithoutAShiftMethodFailAcrossAndWorkWithin) {
  CHeader h;
  BesselRd(h);
  h.Datum(2, "WGS84", "WGS 84", 6378137.0, 298.257223563);
  h.Link(2, 1, 0, 13, 0, kNoTranslation, kNoTranslation, 0.0);  // a grid shift without its grid
  CDatumTrafo trafo(h.list, nullptr, 0, 1, 1);
  ASSERT_TRUE(trafo.IsBuilt());
  EXPECT_EQ(trafo.GetDatumsInUse(), 2);
  // A missing method does not fail the build. It shows as a null shift here and as a failed
  // conversion once two different datums are involved.
  EXPECT_EQ(trafo.DatumShift(), nullptr);
  double p[3] = {53, 6, 0};
  bool ok = true;
  trafo.Convert(p, CDatumTrafo::kGeographic, CDatumTrafo::kGrid, -2, 0, false, &ok);
  EXPECT_FALSE(ok);
  EXPECT_EQ(p[0], 53);
  // Equal selectors never need the shift.
  trafo.Convert(p, CDatumTrafo::kGeographic, CDatumTrafo::kGrid, -2, -2, false, &ok);
  EXPECT_TRUE(ok);
  // Takes up the grid position left by the call before, so the two together form a round trip
  // inside one datum.
  trafo.Convert(p, CDatumTrafo::kGrid, CDatumTrafo::kGeographic, 1, 1, false, &ok);
  EXPECT_TRUE(ok);
  EXPECT_NEAR(p[0], 53, 1e-9);
}

TEST_F(DatumTrafoTest, LocalGridToGlobalUndoesToLocal) {
  CHeader h;
  Wgs84Utm31(h);
  // The twelve doubles from offset 80 fill the record exactly: 80 + 12 * 8 = 176.
  std::vector<uint8_t> r(176, 0);
  Vyk::LE::Put<int32_t>(&r[0], 1001);
  // Of these, the first two are the local origin, the fourth the rotation in degrees, the fifth
  // the scale, and the seventh and eighth the global origin. The rotation of 10 reaches
  // localGrid[3] in radians.
  const double sets[12] = {1000, 2000, 0, 10, 1.0, 0, 500100, 5761000, 0, 40, 0, 0};
  for (int i = 0; i < 12; ++i) Vyk::LE::Put<double>(&r[80 + 8 * i], sets[i]);
  h.Add(236, r);
  CDatumTrafo trafo(h.list, nullptr, 0, 0, 1);
  ASSERT_TRUE(trafo.IsBuilt());
  ASSERT_TRUE(trafo.PrimaryProjection()->IsLocalGrid());
  EXPECT_NEAR(trafo.Definition().localGrid[3], 10 * M_PI / 180, 1e-15);
  double p[3] = {5761234.5, 500321.25, 3};
  p[0] = 500321.25;
  p[1] = 5761234.5;
  bool ok = false;
  // kGrid means the local grid in this configuration and kGlobalGrid the UTM grid beneath it, so
  // this call applies the local transformation and the next one undoes it.
  trafo.Convert(p, CDatumTrafo::kGlobalGrid, CDatumTrafo::kGrid, 0, 0, false, &ok);
  ASSERT_TRUE(ok);
  trafo.Convert(p, CDatumTrafo::kGrid, CDatumTrafo::kGlobalGrid, 0, 0, false, &ok);
  ASSERT_TRUE(ok);
  EXPECT_NEAR(p[0], 500321.25, 1e-9);
  EXPECT_NEAR(p[1], 5761234.5, 1e-9);
  // The global origin is the local origin.
  double o[3] = {500100, 5761000, 0};
  trafo.Convert(o, CDatumTrafo::kGlobalGrid, CDatumTrafo::kGrid, 0, 0, false, &ok);
  EXPECT_NEAR(o[0], 1000, 1e-9);
  EXPECT_NEAR(o[1], 2000, 1e-9);
  // Geographic to the global grid skips the local grid.
  double g[3] = {52, 3, 0};
  trafo.Convert(g, CDatumTrafo::kGeographic, CDatumTrafo::kGlobalGrid, 0, 0, false, &ok);
  // The same northing as in a configuration without a local grid, which shows that the local step
  // was left out.
  EXPECT_NEAR(g[1], 5761038.213, 0.0005);
}

TEST_F(DatumTrafoTest, SetDefinitionMakesTheSameConfiguration) {
  CHeader h;
  Wgs84Utm31(h);
  CDatumTrafo built(h.list, nullptr, 0, 0, 1);
  CDatumTrafo copy;
  // Works from a finished definition without any header, so the copy has to create its own
  // ellipsoid and projection from those values.
  ASSERT_TRUE(copy.SetDefinition(&built.Definition(), 0, 0));
  double p[3] = {52, 3, 0};
  bool ok = false;
  copy.Convert(p, 0, 1, 0, 0, false, &ok);
  ASSERT_TRUE(ok);
  EXPECT_NEAR(p[1], 5761038.213, 0.0005);
}

// WGS 84 positions through the Helmert shift onto Bessel and the RD grid, as PROJ does it.
TEST_F(DatumTrafoTest, TwoDatumConversionsMatchCct) {
  if (!CCct::Available()) GTEST_SKIP() << CCct::kMissing;
  CHeader h;
  BesselRd(h);
  h.Datum(2, "WGS84", "WGS 84", 6378137.0, 298.257223563);
  // Small-angle rotations with an exact inverse (PROJ's helmert without +exact), coordinate frame.
  h.Link(2, 1, 1, 0, 1, kWgsToBesselT, kWgsToBesselR, -4.0812);
  CDatumTrafo trafo(h.list, nullptr, 0, 1, 1);
  ASSERT_TRUE(trafo.IsBuilt());
  ASSERT_TRUE(trafo.DatumShift());
  // The steps follow the route of Convert: geographic to earth-centred on WGS 84, the Helmert
  // shift, back to geographic on Bessel, then the RD projection. The origin is the one BesselRd
  // writes: 52 degrees 9' 22.178" is 52.1561605 degrees.
  const std::string pipeline =
      "+proj=pipeline +step +proj=cart +ellps=WGS84 +step +proj=helmert +x=-565.2369 +y=-50.0087 +z=-465.658 "
      "+rx=0.406857 +ry=-0.350733 +rz=1.87035 +s=-4.0812 +convention=coordinate_frame +step +inv +proj=cart "
      "+ellps=bessel +step +proj=sterea +lat_0=52.156160555555555 +lon_0=5.387638888888889 +k_0=0.9999079 "
      "+x_0=155000 +y_0=463000 +ellps=bessel";
  std::vector<CCct::Point> points;
  for (double lat = 50.8; lat <= 53.6; lat += 0.2)
    for (double lon = 3.3; lon <= 7.2; lon += 0.3) points.push_back({lon, lat, 40.0, 0.0});
  const auto expected = CCct::Run(pipeline, points);
  ASSERT_TRUE(expected);
  for (std::size_t i = 0; i < points.size(); ++i) {
    SCOPED_TRACE(testing::Message() << points[i][1] << " " << points[i][0]);
    // cct takes longitude before latitude and Convert the other way round, hence the swapped
    // indices here and in the check of the way back.
    double p[3] = {points[i][1], points[i][0], points[i][2]};
    bool ok = false;
    const double dh = trafo.Convert(p, CDatumTrafo::kGeographic, CDatumTrafo::kGrid, CDatumTrafo::kWgs84, 0, false, &ok);
    ASSERT_TRUE(ok);
    EXPECT_NEAR(p[0], (*expected)[i][0], 0.001);
    EXPECT_NEAR(p[1], (*expected)[i][1], 0.001);
    EXPECT_NEAR(p[2], (*expected)[i][2], 0.001);
    // The returned value must be the change of the ellipsoidal height, that is the new height less
    // the 40 m put in.
    EXPECT_NEAR(dh, (*expected)[i][2] - 40.0, 0.001);
    // And back onto WGS 84.
    trafo.Convert(p, CDatumTrafo::kGrid, CDatumTrafo::kGeographic, 0, CDatumTrafo::kWgs84, false, &ok);
    ASSERT_TRUE(ok);
    // 1e-8 degrees is about a millimetre on the ground, in line with the tolerance used for the
    // heights.
    EXPECT_NEAR(p[0], points[i][1], 1e-8);
    EXPECT_NEAR(p[1], points[i][0], 1e-8);
    EXPECT_NEAR(p[2], 40.0, 0.001);
    // Stops at the first bad point, since a systematic error would otherwise be reported for each
    // point of the grid.
    if (HasFailure()) break;
  }
}


// --- grid shifts the shift catalogue attaches -------------------------------------------------------

// A data folder of its own with SHIFTS.DAT and SPHEROID.DAT and proj-data's BETA2007.gsb in Shift/.
class DatumTrafoGridTest : public DatumTrafoTest {
 protected:
  void SetUp() override {
    DatumTrafoTest::SetUp();
    m_env.Set("VYK_DATA_DIR", m_data.Path().string());
    std::filesystem::create_directories(m_data.Path() / "Shift");
    // Rows 500 and 501 are alike but for the grid name, so the two NTv2 tests differ just in
    // whether a file is found. The last field of row 503 packs degrees, minutes and seconds:
    // 2.201395 is 2 degrees 20' 13.95".
    Vyk::Test::WriteText(m_data.File("SHIFTS.DAT"),
                         "V1\n"
                         "500,A,12,7,4,BETA2007,DHDN to ETRS89 (BETA2007),0\n"
                         "501,A,12,7,4,missing,DHDN to ETRS89 (missing grid),0\n"
                         "502,A,3,7,0,test,Test ellipsoid grid,0\n"
                         "503,A,8900,7,0,,Paris,2.201395\n");
    Vyk::Test::WriteText(m_data.File("SPHEROID.DAT"),
                         "V1\n7*Bessel 1841*6377397.155*299.1528128\n4*GRS 1980*6378137*298.257222101\n");
    // Comes after the variable is set and both files are written, so that a catalogue read from
    // here on finds them.
    SetShiftsFilePath({});
    SetSpheroidFilePath({});
  }
  void TearDown() override {
    SetShiftsFilePath({});
    SetSpheroidFilePath({});
    DatumTrafoTest::TearDown();
  }
  // DHDN / Gauss-Krueger zone 3 as the survey datum, ETRS89 as datum 2, linked by the catalogue's
  // NTv2 shift of the number.
  static void DhdnGaussKrueger(CHeader& h, int16_t shiftNumber) {
    h.Datum(1, "DHDN", "Bessel 1841", 6377397.155, 299.1528128);
    h.Projection(1, "GK 3");
    h.Record17(0, 'N', 9, 'E', 0.0, 3500000.0, 1.0);
    h.Datum(2, "ETRS89", "GRS 1980", 6378137.0, 298.257222101);
    // Laid out by hand because CHeader::Link leaves the shift number at zero. Type 12 selects the
    // NTv2 shift and the number its catalogue row. The translations, rotations and scale stay
    // zero, so the shift can come from nowhere but the grid.
    std::vector<uint8_t> r(88, 0);
    Vyk::LE::Put<int32_t>(&r[0], 2);
    Vyk::LE::Put<int32_t>(&r[4], 1);
    Vyk::LE::Put<int32_t>(&r[16], shiftNumber);
    Vyk::LE::Put<int32_t>(&r[20], 12);
    h.Add(206, r);
  }
  Vyk::Test::CTempFolder m_data{"datum-trafo-grids"};
  // Members are destroyed in reverse order, so the environment object goes before the folder its
  // variable points to.
  Vyk::Test::CScopedEnvironment m_env;
};

// A NADCON pair (".las", ".los") of 24 x 3 nodes from (40N, 100W) by 0.25 degree, constant shifts.
void WriteNadConPair(const std::filesystem::path& folder, const std::string& name) {
  std::filesystem::create_directories(folder);
  for (const char* extension : {".las", ".los"}) {
    std::vector<uint8_t> b;
    // The title takes 56 + 8 = 64 bytes. Three integers and five floats bring the header to 96,
    // and the loop further down pads it to 100.
    const std::string title = std::string(56, ' ').replace(0, 10, "TEST GRID ") + "NADCON  ";
    b.insert(b.end(), title.begin(), title.end());
    for (int32_t v : {24, 3, 1}) Vyk::LE::Append<int32_t>(b, v);
    // First longitude and its step, then first latitude and its step, with west negative.
    for (float v : {-100.0f, 0.25f, 40.0f, 0.25f, 0.0f}) Vyk::LE::Append<float>(b, v);
    while (b.size() < 25 * 4u) b.push_back(0);
    for (int r = 0; r < 3; ++r) {
      // Each row opens with a four-byte integer before its values, so 4 + 24 * 4 = 100 bytes
      // equals the length of the header. That fixed record length is why the header is padded and
      // why the column count cannot be changed alone.
      Vyk::LE::Append<int32_t>(b, 0);
      for (int c = 0; c < 24; ++c) Vyk::LE::Append<float>(b, 1.5f);
    }
    Vyk::Test::WriteBytes((folder / (name + extension)).string(), b);
  }
}

// Datums of shift type 3 get the catalogue's grid on their ellipsoid, of type 8900 the prime
// meridian.
TEST_F(DatumTrafoGridTest, EllipsoidGridsAndPrimeMeridiansFromTheCatalogue) {
  // The name must match the grid name in row 502, and the files must exist before the
  // configuration is built.
  WriteNadConPair(m_data.Path() / "NadCon", "test");
  CHeader h;
  // Row 502 and type 3 stand in the datum record itself, since this grid belongs to the ellipsoid
  // and no link is involved.
  h.Datum(1, "Local", "Bessel 1841", 6377397.155, 299.1528128, 502, 3);
  h.Projection(1, "TM");
  h.Record17(0, 'N', 3, 'E', 0.0, 500000.0, 0.9996);
  h.Datum(2, "Paris", "Bessel 1841", 6377397.155, 299.1528128, 503, 8900);
  CDatumTrafo trafo(h.list, nullptr, 0, 1, 1);
  ASSERT_TRUE(trafo.IsBuilt());
  EXPECT_TRUE(trafo.IsEllipsoidGridReady(0, 3));
  EXPECT_FALSE(trafo.IsEllipsoidGridReady(0, 4));
  EXPECT_FALSE(trafo.IsEllipsoidGridReady(1, 0));
  ASSERT_TRUE(trafo.SecondaryEllipsoid() && trafo.SecondaryEllipsoid()->prime_meridian);
  // The meridian is held in radians, so it is turned back into degrees to compare it with the
  // packed 2.201395 of row 503, which is 2.3372083 degrees.
  EXPECT_NEAR(trafo.SecondaryEllipsoid()->prime_meridian->longitude * 180 / M_PI, 2 + 20 / 60.0 + 13.95 / 3600, 1e-9);
  // Without the grid files the grid is attached but not ready.
  std::filesystem::remove_all(m_data.Path() / "NadCon");
  CDatumTrafo without(h.list, nullptr, 0, 1, 1);
  EXPECT_FALSE(without.IsEllipsoidGridReady(0, 3));
}

// ETRS89 positions onto DHDN and its Gauss-Krueger grid through the NTv2 grid, as PROJ's
// hgridshift does it, and back.
TEST_F(DatumTrafoGridTest, NTv2ThroughTheConfigurationMatchesHgridshift) {
  const std::string beta = "/usr/share/proj/BETA2007.gsb";
  if (!std::filesystem::exists(beta)) GTEST_SKIP() << "proj-data's BETA2007.gsb is not installed";
  if (!CCct::Available()) GTEST_SKIP() << CCct::kMissing;
  // Links the installed file under the name row 500 gives it. This has to happen before the build,
  // which looks for the grid.
  std::filesystem::create_symlink(beta, m_data.Path() / "Shift" / "BETA2007.gsb");
  CHeader h;
  DhdnGaussKrueger(h, 500);
  CDatumTrafo trafo(h.list, nullptr, 0, 1, 1);
  ASSERT_TRUE(trafo.IsBuilt());
  ASSERT_TRUE(trafo.DatumShift());
  // The streamed text is evaluated only if the check fails, so front() is not called on an empty
  // vector.
  EXPECT_TRUE(Messages().empty()) << Messages().front();
  std::vector<CCct::Point> points;
  for (double lat = 47.5; lat <= 54.9; lat += 0.37)
    for (double lon = 6.1; lon <= 14.9; lon += 0.53) points.push_back({lon, lat, 40.0, 0.0});
  const std::string grid = " +step +proj=tmerc +lat_0=0 +lon_0=9 +k=1 +x_0=3500000 +y_0=0 +ellps=bessel";
  // The grid file leads from DHDN to ETRS89. The test goes from ETRS89 to DHDN, so PROJ has to
  // apply it inversely.
  const auto onGrid = CCct::Run("+proj=pipeline +step +inv +proj=hgridshift +grids=BETA2007.gsb" + grid, points);
  const auto onDhdn = CCct::Run("+proj=hgridshift +grids=BETA2007.gsb", points, true);
  ASSERT_TRUE(onGrid && onDhdn);
  for (std::size_t i = 0; i < points.size(); ++i) {
    SCOPED_TRACE(testing::Message() << points[i][1] << " " << points[i][0]);
    bool ok = false;
    double g[3] = {points[i][1], points[i][0], points[i][2]};
    trafo.Convert(g, CDatumTrafo::kGeographic, CDatumTrafo::kGeographic, 1, 0, false, &ok);
    ASSERT_TRUE(ok);
    EXPECT_NEAR(g[0], (*onDhdn)[i][1], 1e-8);
    EXPECT_NEAR(g[1], (*onDhdn)[i][0], 1e-8);
    // The grid shifts latitude and longitude only, so the height must come through unchanged.
    EXPECT_NEAR(g[2], 40.0, 0.001);
    double p[3] = {points[i][1], points[i][0], points[i][2]};
    trafo.Convert(p, CDatumTrafo::kGeographic, CDatumTrafo::kGrid, 1, 0, false, &ok);
    ASSERT_TRUE(ok);
    EXPECT_NEAR(p[0], (*onGrid)[i][0], 0.001);
    EXPECT_NEAR(p[1], (*onGrid)[i][1], 0.001);
    // And back onto ETRS89.
    trafo.Convert(p, CDatumTrafo::kGrid, CDatumTrafo::kGeographic, 0, 1, false, &ok);
    ASSERT_TRUE(ok);
    EXPECT_NEAR(p[0], points[i][1], 1e-8);
    EXPECT_NEAR(p[1], points[i][0], 1e-8);
    if (HasFailure()) break;
  }
}

// Without its grid the NTv2 shift falls back on the block's parameters (here none) and the build
// says once which file it missed.
TEST_F(DatumTrafoGridTest, AMissingGridIsNamedOnce) {
  CHeader h;
  // Row 501 names a grid for which the data folder holds no file.
  DhdnGaussKrueger(h, 501);
  CDatumTrafo trafo(h.list, nullptr, 0, 1, 1);
  ASSERT_TRUE(trafo.IsBuilt());
  ASSERT_TRUE(trafo.DatumShift());
  double p[3] = {52, 9, 0};
  bool ok = false;
  // Both directions are used so that a message repeated on use, and not just in the build, would
  // show up in the count below.
  trafo.Convert(p, CDatumTrafo::kGeographic, CDatumTrafo::kGeographic, 1, 0, false, &ok);
  trafo.Convert(p, CDatumTrafo::kGeographic, CDatumTrafo::kGeographic, 0, 1, false, &ok);
  EXPECT_TRUE(ok);
  const auto shown = Messages();
  ASSERT_EQ(shown.size(), 1u);
  // Looks for the grid's name rather than the whole sentence, so the wording of the message may
  // change without breaking the test.
  EXPECT_NE(shown[0].find("missing"), std::string::npos) << shown[0];
}

}  // namespace
