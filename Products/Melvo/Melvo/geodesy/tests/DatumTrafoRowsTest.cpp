// The rows of text that describe a geodetic configuration, read from configurations built from
// hand-made survey database headers: datums, the datum shift and the projection of every kind.

#include <gtest/gtest.h>

#include <clocale>
#include <string>
#include <utility>
#include <vector>

#include "DatumTrafo.h"
#include "GeodeticSheetTestSupport.h"
#include "ShiftList.h"
#include "TempFolder.h"
#include "TestNames.h"
#include "UserInterface.h"

namespace {

using Vyk::Test::CHandHeader;
using Row = std::pair<std::string, std::string>;

// Walks the rows from 1 up to the count, which is one number for both datum slots. Each call is
// also checked for returning the length of the value text, so a test that uses this helper covers
// that rule too. The check is an EXPECT because gtest's fatal ASSERT macros do not compile in a
// function that returns a value.
std::vector<Row> DatumRows(const CDatumTrafo& t, int slot) {
  std::vector<Row> rows;
  for (int r = 1; r <= t.GetDatumRowCount(); ++r) {
    Row row;
    const int length = t.GetDatumRow(slot, r, row.first, row.second);
    EXPECT_EQ(length, static_cast<int>(row.second.size()));
    rows.push_back(row);
  }
  return rows;
}
// The caller gives the count instead of GetShiftRowCount, so a test can read a row past the
// reported ones: the seven-parameter test asks for 10 where the count is 9. Blocks are numbered
// from 1 here, while GetLinkName counts them from 0.
std::vector<Row> ShiftRows(const CDatumTrafo& t, int count) {
  std::vector<Row> rows;
  for (int r = 1; r <= count; ++r) {
    Row row;
    t.GetShiftRow(1, r, row.first, row.second);
    rows.push_back(row);
  }
  return rows;
}
std::vector<Row> ProjectionRows(const CDatumTrafo& t) {
  std::vector<Row> rows;
  for (int r = 1; r <= t.GetProjectionRowCount(); ++r) {
    Row row;
    t.GetProjectionRow(0, r, row.first, row.second);
    rows.push_back(row);
  }
  return rows;
}

// The recorder and the folder are members, so they outlive TearDown; that lets TearDown withdraw
// the pointer to ui before ui is destroyed.
class DatumTrafoRows : public ::testing::Test {
 protected:
  void SetUp() override {
    Vyk::Ui::SetCurrent(&ui);
    // The tests lean on these two entries: 7 supplies the option text of the geographic shift, and
    // 12 the meridian name that replaces a bracketed part of a datum name. Number 99 must stay
    // absent, because one case of kDatumNames needs a miss.
    Vyk::Test::WriteText(folder.File("SHIFTS.DAT"),
                         "# shifts of the row tests\nV1\n7,A,1,0,0,,ED50 to WGS84 North Sea,0\n"
                         "12,A,8900,0,0,,Paris meridian,2.201395\n");
    // The path is held outside the fixture, so it has to be reset in TearDown; otherwise a later
    // test would still look for its catalogue in this test's folder.
    SetShiftsFilePath(folder.File("SHIFTS.DAT"));
  }
  void TearDown() override {
    SetShiftsFilePath("");
    Vyk::Ui::SetCurrent(nullptr);
  }
  Vyk::Ui::CRecordingUserInterface ui;
  Vyk::Test::CTempFolder folder{"datumrows"};
};

// --- one datum: WGS 84 / UTM 31N ----------------------------------------------------------------------

TEST_F(DatumTrafoRows, Wgs84Utm31HasDatumAndProjectionRowsAndNoShift) {
  CHandHeader h;
  Vyk::Test::Wgs84Utm31(h);
  // The arguments after the list are the GNSS systems (null for none), the primary and secondary
  // datum selectors and the message level. Secondary slot 1 is asked for although the header holds
  // a single datum, and the result is still a configuration with one datum in use.
  CDatumTrafo t(h.list, nullptr, 0, 1, 0);
  ASSERT_TRUE(t.IsBuilt());
  // The semi-minor axis is not in the header but derived from the axis and the flattening: 6378137
  // * (1 - 1/298.257223563) = 6356752.314. The inverse flattening is shown with ten significant
  // digits, hence 298.2572236.
  EXPECT_EQ(DatumRows(t, 0), (std::vector<Row>{{"Datum name", "WGS84"},
                                               {"Spheroid name", "WGS 84"},
                                               {"Semi-major axis (a)", "6378137.000"},
                                               {"Semi-minor axis (b)", "6356752.314"},
                                               {"Inverse flattening (1/f)", "298.2572236"},
                                               {"Conversion factor to meters", "1.00000000000000"}}));
  // Six rows are the base that a kind without extra parameters shows. Angles read
  // degrees;minutes;seconds with five decimals and a hemisphere letter, the degrees padded to two
  // digits for a latitude and to three for a longitude.
  EXPECT_EQ(ProjectionRows(t), (std::vector<Row>{{"Projection name", "Universal Transverse Mercator (North Hemisphere)"},
                                                 {"Latitude of grid origin", "00;00;00.00000N"},
                                                 {"Longitude of grid origin", "003;00;00.00000E"},
                                                 {"Grid Easting at grid origin", "500000.000"},
                                                 {"Grid Northing at grid origin", "0.000"},
                                                 {"Scale factor at longitude of origin", "0.999600"}}));
  // One datum in use: no shift rows, and a shift row asked for anyway is empty.
  EXPECT_EQ(t.GetShiftRowCount(), 0);
  // Both texts start as "x" so that the check proves the call clears them; with empty strings a
  // call that left its outputs alone would pass too.
  std::string label = "x", value = "x";
  EXPECT_EQ(t.GetShiftRow(1, 2, label, value), 0);
  EXPECT_EQ(label + value, "");
  // Slots and rows outside the groups are empty.
  for (auto [slot, row] : {std::pair{5, 1}, std::pair{-1, 1}, std::pair{0, 0}, std::pair{0, 7}}) {
    // The pairs probe both ends of each range: a slot above and one below the valid ones, then row
    // 0 before the first row and row 7 after the sixth. The trace tells which pair failed.
    SCOPED_TRACE(std::to_string(slot) + "/" + std::to_string(row));
    // Filled again in every round, since the round before has emptied them.
    label = value = "x";
    EXPECT_EQ(t.GetDatumRow(slot, row, label, value), 0);
    EXPECT_EQ(label + value, "");
  }
  EXPECT_EQ(t.GetProjectionRow(0, 7, label, value), 0);
}

TEST_F(DatumTrafoRows, AnEmptyConfigurationHasNoRowsAndNoTexts) {
  CDatumTrafo t;
  EXPECT_EQ(t.GetDatumRowCount(), 0);
  EXPECT_EQ(t.GetShiftRowCount(), 0);
  EXPECT_EQ(t.GetProjectionRowCount(), 0);
  std::string label = "x", value = "x";
  EXPECT_EQ(t.GetDatumRow(0, 1, label, value), 0);
  EXPECT_EQ(label + value, "");
  // A failed build (no survey datum) likewise.
  CHandHeader h;
  // The projection is complete and only datum 1 is absent, so the failure can come from nothing
  // but the lack of a survey datum.
  h.Wgs84(2).Projection(1).Record17({0, 3, 500000, 0, 0.9996});
  CDatumTrafo failed(h.list, nullptr, 0, 1, 0);
  EXPECT_EQ(failed.GetDatumRowCount(), 0);
  EXPECT_EQ(failed.GetProjectionRowCount(), 0);
}

TEST_F(DatumTrafoRows, NumbersIgnoreTheProcessLocale) {
  // Copied into a string at once, because the pointer setlocale returns may be overwritten by the
  // next setlocale call.
  const std::string saved = std::setlocale(LC_NUMERIC, nullptr);
  // A null return means the locale was not changed, so the skip has nothing to restore.
  if (!std::setlocale(LC_NUMERIC, "de_DE.utf8")) GTEST_SKIP() << "no de_DE.utf8 locale";
  CHandHeader h;
  Vyk::Test::Wgs84Utm31(h);
  CDatumTrafo t(h.list, nullptr, 0, 1, 0);
  // The rows are read while the decimal comma is in force, when a locale-dependent formatter would
  // give "6378137,000". The checks wait until the locale is back, because a failing ASSERT returns
  // at once and would leave the German setting to the tests that follow.
  const auto datum = DatumRows(t, 0);
  const auto projection = ProjectionRows(t);
  std::setlocale(LC_NUMERIC, saved.c_str());
  ASSERT_EQ(datum.size(), 6u);
  EXPECT_EQ(datum[2].second, "6378137.000");
  ASSERT_EQ(projection.size(), 6u);
  EXPECT_EQ(projection[1].second, "00;00;00.00000N");
  EXPECT_EQ(projection[5].second, "0.999600");
}

// --- two datums and the shift between them -------------------------------------------------------------

CHandHeader& Ed50WithWgs84(CHandHeader& h, const CHandHeader::sLink& link) {
  // The survey datum is number 1 and carries the projection; WGS 84 comes second. The semi-minor
  // axis expected further down follows from these figures: 6378388 * (1 - 1/297) = 6356911.946.
  h.Datum(1, "ED50", "International 1924", 6378388.0, 297.0);
  h.Projection(1, "UTM 31N").Record17({0.0, 3.0, 500000.0, 0.0, 0.9996});
  h.Wgs84(2);
  return h.Link(link);
}

TEST_F(DatumTrafoRows, SevenParameterLinkShowsNineShiftRows) {
  // Fields not set here keep the defaults of sLink. The expected rows show what that means: zero X
  // and Y rotations and the position vector convention.
  CHandHeader::sLink link;
  link.t[0] = 89.5;
  link.t[1] = 93.8;
  link.t[2] = 123.1;
  link.r[2] = -0.156;
  link.ppm = 1.2;
  CHandHeader h;
  Ed50WithWgs84(h, link);
  CDatumTrafo t(h.list, nullptr, 0, 1, 0);
  ASSERT_TRUE(t.IsBuilt());
  ASSERT_EQ(t.GetDatumsInUse(), 2);
  EXPECT_EQ(t.GetShiftRowCount(), 9);
  // Asks for ten rows although nine are counted. The tenth can be read even so and says "Not
  // Used", so the count, not an empty text, tells a caller where to stop. Numbers carry an
  // explicit sign, with six decimals for shifts, eight for rotations and ten for the scale.
  EXPECT_EQ(ShiftRows(t, 10), (std::vector<Row>{{"From datum to datum", "WGS84 to ED50"},
                                                {"X shift (dX)", "+89.500000"},
                                                {"Y shift (dY)", "+93.800000"},
                                                {"Z shift (dZ)", "+123.100000"},
                                                {"X rotation (Rx)", "+0.00000000 \""},
                                                {"Y rotation (Ry)", "+0.00000000 \""},
                                                {"Z rotation (Rz)", "-0.15600000 \""},
                                                {"Scale correction", "+1.2000000000 ppm"},
                                                {"Rotation convention", "Position vector rotation"},
                                                {"Datumshift option", "Not Used"}}));
  // The second datum's rows, and the pair's name.
  const auto second = DatumRows(t, 1);
  ASSERT_EQ(second.size(), 6u);
  EXPECT_EQ(second[0], Row("Datum name", "WGS84"));
  EXPECT_EQ(second[1], Row("Spheroid name", "WGS 84"));
  EXPECT_EQ(DatumRows(t, 0)[3], Row("Semi-minor axis (b)", "6356911.946"));
  EXPECT_EQ(t.GetLinkName(0), "WGS84 to ED50");
  // Blocks outside 1..3 give nothing.
  std::string label = "x", value = "x";
  // One block below and one above the valid range, with row 2, which holds the X shift in a valid
  // block.
  for (int block : {0, 4}) {
    EXPECT_EQ(t.GetShiftRow(block, 2, label, value), 0);
    EXPECT_EQ(label + value, "");
  }
}

TEST_F(DatumTrafoRows, GeographicShiftShowsTheOptionAsTenthRow) {
  // Shift type 1 works on geographic positions; its catalogue entry names the option.
  CHandHeader::sLink link;
  // Sets bit 0 of the flags, which turns the ninth row from position vector to coordinate frame
  // rotation.
  link.flags = 1;
  // Picks entry 7 of the SHIFTS.DAT written in SetUp; its description becomes the text of the
  // tenth row.
  link.shiftNumber = 7;
  link.shiftType = 1;
  CHandHeader h;
  Ed50WithWgs84(h, link);
  CDatumTrafo t(h.list, nullptr, 0, 1, 0);
  ASSERT_TRUE(t.IsBuilt());
  EXPECT_EQ(t.GetShiftRowCount(), 10);
  const auto rows = ShiftRows(t, 10);
  EXPECT_EQ(rows[8], Row("Rotation convention", "Coordinate frame rotation"));
  EXPECT_EQ(rows[9], Row("Datumshift option", "ED50 to WGS84 North Sea"));
}

TEST_F(DatumTrafoRows, MicroRadianRotationsAreShownInArcSeconds) {
  CHandHeader::sLink link;
  link.rotationUnit = 1;
  link.r[0] = 1.0;
  link.r[1] = -10.0;
  CHandHeader h;
  Ed50WithWgs84(h, link);
  CDatumTrafo t(h.list, nullptr, 0, 1, 0);
  const auto rows = ShiftRows(t, 9);
  // One microradian is 1e-6 * 180/pi * 3600 = 0.206264806 arc seconds, rounded to eight decimals;
  // the -10 of the next row gives -2.06264806.
  EXPECT_EQ(rows[4].second, "+0.20626481 \"");
  EXPECT_EQ(rows[5].second, "-2.06264806 \"");
}

TEST_F(DatumTrafoRows, EqualDatumIndicesHaveNoShiftRows) {
  CHandHeader h;
  Ed50WithWgs84(h, {});
  // The header holds two datums and a link, but both selectors name slot 0. The number of datums
  // in use follows the selectors, so there is no shift to describe.
  CDatumTrafo t(h.list, nullptr, 0, 0, 0);
  ASSERT_TRUE(t.IsBuilt());
  EXPECT_EQ(t.GetDatumsInUse(), 1);
  EXPECT_EQ(t.GetShiftRowCount(), 0);
}

// One datum record and the name its first row must show. The shift number and type are those of
// the datum itself, not of a link between two datums.
struct sDatumNameCase {
  const char* name;
  const char* datum;
  int16_t shiftNumber;
  int16_t shiftType;
  const char* shown;
};
// With a shift type set, the name is cut at its bracket and a new bracket appended: "NTF (Paris)"
// becomes "NTF", then "NTF (Paris meridian)" from entry 12. Type 3 brings its own text and needs
// no catalogue number, while number 99 finds no entry and leaves the cut name alone.
const sDatumNameCase kDatumNames[] = {
    {"plain datum", "ED50 (North)", 0, 0, "ED50 (North)"},
    {"grid shift type names its type", "ED50 (North)", 0, 3, "ED50 (HARN)"},
    {"meridian shift names its catalogue entry", "NTF (Paris)", 12, 8900, "NTF (Paris meridian)"},
    {"meridian shift not in the catalogue keeps the cut name", "NTF (Paris)", 99, 8900, "NTF"},
    {"no bracket keeps the whole name", "NTF", 12, 8900, "NTF (Paris meridian)"},
};
// WithParamInterface adds only the parameter. TestWithParam would bring in a second
// ::testing::Test base beside the one from DatumTrafoRows.
class DatumNameRow : public DatumTrafoRows, public ::testing::WithParamInterface<sDatumNameCase> {};

TEST_P(DatumNameRow, ShowsTheShiftOfTheDatum) {
  const sDatumNameCase& c = GetParam();
  CHandHeader h;
  h.Datum(1, c.datum, "International 1924", 6378388.0, 297.0, c.shiftNumber, c.shiftType);
  h.Projection(1).Record17({0.0, 3.0, 500000.0, 0.0, 0.9996});
  CDatumTrafo t(h.list, nullptr, 0, 1, 0);
  ASSERT_TRUE(t.IsBuilt());
  std::string label, value;
  t.GetDatumRow(0, 1, label, value);
  EXPECT_EQ(value, c.shown);
}
INSTANTIATE_TEST_SUITE_P(Table, DatumNameRow, ::testing::ValuesIn(kDatumNames), Vyk::Test::NameOfCase());

// --- projection rows of every kind ---------------------------------------------------------------------

struct sKindCase {
  const char* name;
  int kind;
  double extra1;  // the parallel (kind 10): 0 for none
  // Also decides how much is compared: row7 counts from 7 rows on and row8 from 8, so kNone in
  // them is a filler and not an expected empty row.
  int rows;
  // Only the label varies with the kind; the value is the scale of kOrigin in each case.
  const char* row6;
  Row row7;
  Row row8;
};
// gtest finds this by argument-dependent lookup, so it must stay in the namespace of the struct.
// Without it a failure would print the raw bytes of the case.
void PrintTo(const sKindCase& c, std::ostream* out) { *out << c.name; }

// All five values differ, so a swap of latitude and longitude or of easting and northing shows.
// The scale has seven decimals and is displayed with six: 0.9999079 becomes 0.999908.
constexpr CHandHeader::sOrigin kOrigin{52.0, 5.0, 155000.0, 463000.0, 0.9999079};

// Chooses the parameter record by kind. Kinds that share a record may still show different rows:
// record 19 gets both parallels here, yet kind 8 shows neither, kind 5 the first and kind 6 both.
// A kind not listed falls to record 17.
void WriteProjection(CHandHeader& h, int kind, double extra1) {
  h.Datum(1, "Amersfoort", "Bessel 1841", 6377397.155, 299.1528128);
  h.Projection(kind);
  switch (kind) {
    case 5: case 6: case 8: case 19: case 21: case 22: h.Record19(kOrigin, 51.5, 53.5); break;
    case 7: case 11: case 17: h.Record18(kOrigin); break;
    case 9: case 13: h.Record20(kOrigin, 45.5, 44.25); break;
    case 10: case 14: case 18: h.Record22(kOrigin, extra1); break;
    case 12: h.Record21(kOrigin, 12.5, 30.0); break;
    case 15: case 16: h.Record237(kOrigin, 52.0, 6371000.0); break;
    default: h.Record17(kOrigin); break;
  }
}

// Must be defined before kKinds, which copies it; objects of one file are initialised in the order
// they are written.
const Row kNone{};
const sKindCase kKinds[] = {
    {"utm north", 1, 0, 6, "Scale factor at longitude of origin", kNone, kNone},
    {"utm south", 2, 0, 6, "Scale factor at longitude of origin", kNone, kNone},
    {"transverse mercator", 3, 0, 6, "Scale factor at longitude of origin", kNone, kNone},
    {"lambert one parallel", 5, 0, 7, "Scale factor at standard parallel",
     {"Latitude of (first) standard parallel", "51;30;00.00000N"}, kNone},
    {"lambert two parallels", 6, 0, 8, "Scale factor at standard parallel",
     {"Latitude of (first) standard parallel", "51;30;00.00000N"},
     {"Latitude of second standard parallel", "53;30;00.00000N"}},
    {"mercator", 7, 0, 6, "Scale factor at standard parallel", kNone, kNone},
    {"cassini", 8, 0, 6, "Scale factor at standard parallel", kNone, kNone},
    {"hotine b", 9, 0, 8, "Scale factor at grid origin", {"Azimuth of central line", "45.500000000"},
     {"Angle from rectified to skew grid", "44.250000000"}},
    {"stereographic oblique", 10, 0, 6, "Scale factor at grid origin", kNone, kNone},
    {"stereographic with parallel", 10, 60.0, 7, "Scale factor at grid origin",
     {"Latitude of standard parallel", "60;00;00.00000N"}, kNone},
    {"new zealand map grid", 11, 0, 6, "Scale factor", kNone, kNone},
    {"tangent plane", 12, 0, 8, "Scale factor", {"Altitude of MSL", "12.500"}, {"Grid orientation", "30.000000000"}},
    {"hotine a", 13, 0, 8, "Scale factor at grid origin", {"Azimuth of central line", "45.500000000"},
     {"Angle from rectified to skew grid", "44.250000000"}},
    {"rdnaptrans", 14, 0, 6, "Scale factor at grid origin", kNone, kNone},
    {"plate carree", 15, 0, 8, "Scale factor at grid origin", {"Latitude of standard parallel", "52;00;00.00000N"},
     {"Radius of earth sphere", "6371000.000"}},
    {"equirectangular", 16, 0, 8, "Scale factor at grid origin", {"Latitude of standard parallel", "52;00;00.00000N"},
     {"Radius of earth sphere", "6371000.000"}},
    {"polyconic", 17, 0, 6, "Scale factor", kNone, kNone},
    {"lambert azimuthal", 18, 0, 6, "Scale factor at grid origin", kNone, kNone},
    // Kinds 19 to 22 show the rows of the kinds they share their parameters with.
    {"albers as lambert two parallels", 19, 0, 8, "Scale factor at standard parallel",
     {"Latitude of (first) standard parallel", "51;30;00.00000N"},
     {"Latitude of second standard parallel", "53;30;00.00000N"}},
    {"south orientated as transverse mercator", 20, 0, 6, "Scale factor at longitude of origin", kNone, kNone},
    {"west orientated lambert as one parallel", 21, 0, 7, "Scale factor at standard parallel",
     {"Latitude of (first) standard parallel", "51;30;00.00000N"}, kNone},
    {"belgian lambert as two parallels", 22, 0, 8, "Scale factor at standard parallel",
     {"Latitude of (first) standard parallel", "51;30;00.00000N"},
     {"Latitude of second standard parallel", "53;30;00.00000N"}},
};

class ProjectionKindRows : public DatumTrafoRows, public ::testing::WithParamInterface<sKindCase> {};

TEST_P(ProjectionKindRows, CountLabelsAndValues) {
  const sKindCase& c = GetParam();
  CHandHeader h;
  WriteProjection(h, c.kind, c.extra1);
  // Level 1 lets the build report its reason, which the assertion below prints if the
  // configuration was not built.
  CDatumTrafo t(h.list, nullptr, 0, 1, 1);
  ASSERT_TRUE(t.IsBuilt()) << (ui.Messages().empty() ? "" : ui.Messages()[0].text);
  // Fatal on purpose, since the fixed indices below would run past the vector if there were fewer
  // rows.
  ASSERT_EQ(t.GetProjectionRowCount(), c.rows);
  const auto rows = ProjectionRows(t);
  EXPECT_EQ(rows[0], Row("Projection name", CDatumTrafo::GetProjectionKindName(c.kind)));
  // The check above compares two results of the same code and would also hold if both were empty;
  // this one rules that out.
  EXPECT_FALSE(rows[0].second.empty());
  EXPECT_EQ(rows[1], Row("Latitude of grid origin", "52;00;00.00000N"));
  EXPECT_EQ(rows[2], Row("Longitude of grid origin", "005;00;00.00000E"));
  EXPECT_EQ(rows[3], Row("Grid Easting at grid origin", "155000.000"));
  EXPECT_EQ(rows[4], Row("Grid Northing at grid origin", "463000.000"));
  EXPECT_EQ(rows[5], Row(c.row6, "0.999908"));
  if (c.rows >= 7) {
    EXPECT_EQ(rows[6], c.row7);
  }
  if (c.rows >= 8) {
    EXPECT_EQ(rows[7], c.row8);
  }
}
INSTANTIATE_TEST_SUITE_P(Table, ProjectionKindRows, ::testing::ValuesIn(kKinds), Vyk::Test::NameOfCase());

// The name function is static and needs neither a configuration nor the fixture. An unknown number
// such as 27 gives an empty text, while 0 and 999 have wordings of their own.
TEST(ProjectionKindName, NamesTheSpecialKinds) {
  EXPECT_EQ(CDatumTrafo::GetProjectionKindName(0), "Not Applicable");
  EXPECT_EQ(CDatumTrafo::GetProjectionKindName(999), "Any Other Projection");
  EXPECT_EQ(CDatumTrafo::GetProjectionKindName(1000), "Geographical Grid (Lat/Lon)");
  EXPECT_EQ(CDatumTrafo::GetProjectionKindName(1002), "Local Grid (Two Common Points)");
  EXPECT_EQ(CDatumTrafo::GetProjectionKindName(14), "Stereographic (RDNAPTRANS)");
  EXPECT_EQ(CDatumTrafo::GetProjectionKindName(27), "");
}

}  // namespace
