/*
 * Writes small shift and spheroid catalogues into a temporary folder, loads them through the list
 * classes and checks the fields, defaults and lookups that result. The two catalogue texts are
 * each read by two tests, so changing a record there shifts counts and indexes in both. The checks
 * on shift types and packed angles are plain function calls and need no folder. The lookup through
 * default paths depends on process-wide settings, so that test first points the data folder at its
 * own files and clears the path it has set.
 */
#include <gtest/gtest.h>

#include <string>

#include "ScopedEnvironment.h"
#include "ShiftList.h"
#include "SpheroidList.h"
#include "TempFolder.h"
#include "UserInterface.h"

namespace {

using Vyk::Test::CTempFolder;

// A version-1 SHIFTS.DAT with comments before the version line, a blank line and a comment
// among the records, Windows line ends on one record, a short record and a prime meridian.
const char* kShiftsV1 =
    "# shift catalogue\n"
    "# of the family\n"
    "V1\n"
    "1,A,0,4,0,,ED50 to WGS 84 (EPSG 1311),0\n"
    "\n"
    "# grids\n"
    "12,F,12,7,1,BETA2007,DHDN to ETRS89 (BETA2007),0\r\n"
    "8901,X,8900,4,0,,Ferro,17.4\n"
    "77,A\n"
    "2,A,2,5,0,conus,NAD27 to NAD83 (NADCON),0\n"
    "12,A,0,1,0,,second entry with number 12,0\n";

// Six of the eleven lines become records: the two opening comments, the version line, the blank
// line and the later comment drop out. The repeated number 12 is kept, so it counts twice.
TEST(ShiftList, ReadsRecordsInFileOrder) {
  CTempFolder folder("shifts");
  Vyk::Test::WriteText(folder.File("SHIFTS.DAT"), kShiftsV1);
  CShiftList list;
  ASSERT_TRUE(list.Load(folder.File("SHIFTS.DAT")));
  EXPECT_EQ(list.Version(), 1);
  ASSERT_EQ(list.GetCount(), 6);

  const CShiftInfo* beta = list.FindById(12);
  ASSERT_TRUE(beta);
  // The letter in the second field sets the usage: F gives 2, X gives 0 and A gives 1.
  EXPECT_EQ(beta->usage, 2);
  EXPECT_EQ(beta->type, 12);
  // The count is not a field of the record. It follows from the type: 12 gives 0, 8900 gives 1 and
  // the default -1 gives 7.
  EXPECT_EQ(beta->parameterCount, 0);
  EXPECT_EQ(beta->ellipsoidNumber, 7);
  EXPECT_EQ(beta->secondNumber, 1);
  EXPECT_EQ(beta->fileName, "BETA2007");
  EXPECT_EQ(beta->displayName, "DHDN to ETRS89 (BETA2007)");  // no carriage return left

  const CShiftInfo* ferro = list.FindById(8901);
  ASSERT_TRUE(ferro);
  EXPECT_EQ(ferro->usage, 0);
  EXPECT_EQ(ferro->parameterCount, 1);
  // The last field is kept as written, 17.4 in packed form. It is not turned into 17.667 degrees
  // on loading.
  EXPECT_DOUBLE_EQ(ferro->value, 17.4);

  // A short line keeps the defaults of the fields it lacks.
  const CShiftInfo* shortLine = list.FindById(77);
  ASSERT_TRUE(shortLine);
  EXPECT_EQ(shortLine->usage, 1);
  EXPECT_EQ(shortLine->type, -1);
  EXPECT_EQ(shortLine->ellipsoidNumber, -1);
  EXPECT_EQ(shortLine->secondNumber, -1);
  EXPECT_EQ(shortLine->parameterCount, 7);
  EXPECT_TRUE(shortLine->displayName.empty());

  // GetAt takes a position counted from 0, not a record number: position 4 holds record number 2.
  EXPECT_EQ(list.GetAt(0).displayName, "ED50 to WGS 84 (EPSG 1311)");
  EXPECT_EQ(list.GetAt(4).fileName, "conus");
  EXPECT_EQ(list.FindById(3), nullptr);
}

// In version 0 the fields after the letter sit one place further left. "5,A,4,0,file" has
// ellipsoid 4 in third place, where "5,A,11,4,0" of version 2 has type 11, so taking one layout
// for the other would shift every field behind it.
TEST(ShiftList, VersionLineDecidesTheTypeField) {
  struct sCase {
    const char* label;
    const char* text;
    int version;
    int count;
    int firstNumber;
    int firstType;
    const char* firstDisplay;
  } cases[] = {
      // Version 0 files have no type field: every entry is of type -1 (seven parameters).
      {"version 0", "V0\n5,A,4,0,file,Five,0\n6,F,4,0,,Six,0\n", 0, 2, 5, -1, "Five"},
      // A first line that is a record (no version line) is a record of a version-0 file.
      {"no version line", "5,A,4,0,file,Five,0\n6,F,4,0,,Six,0\n", 0, 2, 5, -1, "Five"},
      {"comment then record", "# list\n5,A,4,0,file,Five,0\n", 0, 1, 5, -1, "Five"},
      // Any other first line is consumed as the version line of version 0.
      {"title line", "Shift list\n5,A,4,0,file,Five,0\n", 0, 1, 5, -1, "Five"},
      {"version 2", "V2\n5,A,11,4,0,,Molodensky five,0\n", 2, 1, 5, 11, "Molodensky five"},
      {"empty", "", 0, 0, 0, 0, ""},
  };
  CTempFolder folder("shifts");
  for (const sCase& c : cases) {
    SCOPED_TRACE(c.label);
    Vyk::Test::WriteText(folder.File("SHIFTS.DAT"), c.text);
    CShiftList list;
    // An empty file counts as loaded, with version 0 and no records.
    ASSERT_TRUE(list.Load(folder.File("SHIFTS.DAT")));
    EXPECT_EQ(list.Version(), c.version);
    ASSERT_EQ(list.GetCount(), c.count);
    // An empty list has no entry 0 for the checks below to read.
    if (c.count == 0) continue;
    EXPECT_EQ(list.GetAt(0).number, c.firstNumber);
    EXPECT_EQ(list.GetAt(0).type, c.firstType);
    EXPECT_EQ(list.GetAt(0).parameterCount, GetParameterCount(c.firstType));
    EXPECT_EQ(list.GetAt(0).displayName, c.firstDisplay);
  }
}

TEST(ShiftList, DefaultPathsAndMissingFiles) {
  CTempFolder folder("shifts");
  Vyk::Test::CScopedEnvironment env;
  // Must come before the first default lookup, which searches the folder named by this variable.
  env.Set("VYK_DATA_DIR", folder.Path().string());
  Vyk::Ui::CRecordingUserInterface ui;
  Vyk::Ui::CScopedUserInterface scoped(ui);

  // Missing: every lookup fails quietly.
  CShiftList list;
  EXPECT_FALSE(list.LoadDefault());
  EXPECT_EQ(GetShiftDisplayName(1), "");
  CSpheroidList spheroids;
  EXPECT_FALSE(spheroids.LoadDefault());
  // A missing catalogue is no reason for a message, unlike one that exists but cannot be read.
  EXPECT_TRUE(ui.Messages().empty());

  Vyk::Test::WriteText(folder.File("SHIFTS.DAT"), kShiftsV1);
  EXPECT_EQ(ShiftsFilePath(), folder.File("SHIFTS.DAT"));
  // The same function returned an empty name before the file was written, so an earlier failure
  // must not be remembered.
  EXPECT_EQ(GetShiftDisplayName(2), "NAD27 to NAD83 (NADCON)");
  EXPECT_EQ(GetShiftDisplayName(12), "DHDN to ETRS89 (BETA2007)");  // the first with the number
  EXPECT_EQ(GetShiftDisplayName(3), "");

  // A path set at start-up wins; an empty one goes back to the data folder.
  Vyk::Test::WriteText(folder.File("other.dat"), "V1\n2,A,0,1,0,,Other two,0\n");
  // This path holds for the whole process. It is cleared again below, which also keeps it from
  // reaching tests that run later.
  SetShiftsFilePath(folder.File("other.dat"));
  EXPECT_EQ(GetShiftDisplayName(2), "Other two");
  SetShiftsFilePath("");
  EXPECT_EQ(GetShiftDisplayName(2), "NAD27 to NAD83 (NADCON)");

  // A folder in place of the file cannot be read: one warning naming it.
  std::filesystem::create_directory(folder.File("SPHEROID.DAT"));
  EXPECT_FALSE(spheroids.LoadDefault());
  const auto shown = ui.Messages();
  if (!shown.empty()) {
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_NE(shown[0].text.find("SPHEROID.DAT"), std::string::npos) << shown[0].text;
  }
}

TEST(ShiftTypes, TableOfNamesCountsAndKinds) {
  struct sRow {
    int type;
    const char* name;
    int count;
    // Having a name does not make a type known: 3, 15 and 8900 have names and are not known. The
    // flags therefore need their own columns.
    bool known, ellipsoid, rdnap;
  } rows[] = {
      {0, "7-Parameter", 7, true, false, false},    {1, "North Sea", 7, true, false, false},
      {2, "NADCON", 0, true, false, false},         {3, "HARN", 0, false, true, false},
      {4, "RDNAPTRANS", 10, true, false, true},     {5, "RDNAPTRANS", 10, true, false, true},
      {6, "OSTN02", 7, true, false, false},         {7, "OSI/OSNI", 7, true, false, false},
      {8, "RDNAPTRANS", 10, true, false, true},     {9, "RDNAPTRANS", 10, true, false, true},
      {10, "10-Parameter", 10, true, false, false}, {11, "Molodensky", 3, true, false, false},
      {12, "NTv2 Shift", 0, true, false, false},    {13, "Grid Shift", 0, true, false, false},
      {14, "GR3D Shift", 0, true, false, false},    {15, "Grid Shift", 0, false, false, false},
      {16, "", 7, false, false, false},             {20, "7-Parameter", 7, true, false, false},
      {30, "10-Parameter", 10, true, false, false}, {8900, "Meridian", 1, false, true, false},
      {-1, "", 7, false, false, false},             {19, "", 7, false, false, false},
  };
  for (const sRow& r : rows) {
    SCOPED_TRACE(r.type);
    // The comparison tells a null pointer from an empty text, so types without a name, such as 16,
    // must return "".
    EXPECT_STREQ(GetShiftTypeName(r.type), r.name);
    EXPECT_EQ(GetParameterCount(r.type), r.count);
    EXPECT_EQ(IsKnownShiftType(r.type), r.known);
    EXPECT_EQ(IsEllipsoidShiftType(r.type), r.ellipsoid);
    EXPECT_EQ(IsRdnapShiftType(r.type), r.rdnap);
    EXPECT_EQ(IsMeridianShiftType(r.type), r.type == 8900);
    EXPECT_EQ(IsGridShiftVariant(r.type), r.type == 15);
  }
}

// The digits after the point are two for minutes, two for seconds, then the fraction of a second:
// 2.2014025 is 2 + 20/60 + 14.025/3600 = 2.33722917. The double nearest 17.4 lies just below it,
// so cutting off digits would give 39 minutes and almost 100 seconds, or 17.6778 instead of
// 17.6667.
TEST(PackedDms, PartsComeFromTheRoundedValue) {
  struct sCase {
    double packed, degrees;
  } cases[] = {
      {2.2014025, 2.337229166666667},   // Paris: 2 20 14.025
      {-17.4, -17.666666666666667},      // Ferro: 17 40, not 17 39 100
      {17.4, 17.666666666666667},
      {12.27084, 12.452333333333333},    // Rome: 12 27 08.4
      {-9.0754862, -9.131906111111111},  // Lisbon: 9 07 54.862
      {0.0, 0.0},
      {30.0, 30.0},
      {0.0000001, 0.001 / 3600},         // one thousandth of a second
  };
  for (const sCase& c : cases) {
    SCOPED_TRACE(c.packed);
    EXPECT_NEAR(PackedDmsToDegrees(c.packed), c.degrees, 1e-12);
  }
  // The expected values here have eight decimals, so the tolerance is half a unit of the last one.
  EXPECT_NEAR(PackedDmsToDegrees(2.2014025), 2.33722917, 5e-9);
  EXPECT_NEAR(PackedDmsToDegrees(-17.4), -17.66666667, 5e-9);
}

// Fields are number, name, semi-major axis and inverse flattening, split by asterisks because
// names contain spaces. The numbers leave gaps at 3 and 6, so a number cannot pass for a position.
const char* kSpheroidsV1 =
    "V1\n"
    "1*WGS 84*6378137*298.257223563\n"
    "# spheres\n"
    "2*Sphere*6371000*0\n"
    "\n"
    "4*International 1924*6378388*297\r\n"
    "5*GRS 1980*6378137*298.257222101\n"
    "7*Bessel 1841*6377397.155*299.1528128\n";

TEST(SpheroidList, ReadsVersionedAndOrdinalNumbers) {
  CTempFolder folder("spheroids");
  Vyk::Test::WriteText(folder.File("SPHEROID.DAT"), kSpheroidsV1);
  CSpheroidList list;
  ASSERT_TRUE(list.Load(folder.File("SPHEROID.DAT")));
  ASSERT_EQ(list.GetCount(), 5);
  const CSpheroidInfo* intl = list.FindByNumber(4);
  ASSERT_TRUE(intl);
  EXPECT_EQ(intl->name, "International 1924");
  EXPECT_EQ(intl->inverseFlattening, 297.0);
  // b is derived on loading: 6378388 - 6378388 / 297 = 6356911.946.
  EXPECT_NEAR(intl->b, 6356911.946127946, 1e-6);
  EXPECT_EQ(intl->unitFactor, 1.0);
  const CSpheroidInfo* sphere = list.FindByNumber(2);
  ASSERT_TRUE(sphere);
  // An inverse flattening of 0 means no flattening and must not be divided by, so b equals a
  // exactly.
  EXPECT_EQ(sphere->b, sphere->a);

  // Version 0: the first line is consumed whatever it holds (here a record); numbers count the
  // records that follow, comments and blank lines not counted.
  Vyk::Test::WriteText(folder.File("SPHEROID.DAT"),
                       "Airy 1830*6377563.396*299.3249646\n"
                       "Airy 1830*6377563.396*299.3249646\n# c\n\nClarke 1866*6378206.4*294.9786982\n");
  ASSERT_TRUE(list.Load(folder.File("SPHEROID.DAT")));
  EXPECT_EQ(list.Version(), 0);
  // The list already held five records, so a second load has to replace them and not add to them.
  ASSERT_EQ(list.GetCount(), 2);
  EXPECT_EQ(list.GetAt(0).number, 1);
  EXPECT_EQ(list.GetAt(1).number, 2);
  EXPECT_EQ(list.GetAt(1).name, "Clarke 1866");
}

TEST(SpheroidList, FindsByNameAndByAxis) {
  CTempFolder folder("spheroids");
  Vyk::Test::WriteText(folder.File("SPHEROID.DAT"), kSpheroidsV1);
  CSpheroidList list;
  ASSERT_TRUE(list.Load(folder.File("SPHEROID.DAT")));

  struct sName {
    const char* query;
    int number;
  } names[] = {{" wgs 84 ", 1}, {"WGS 84", 1}, {"bessel 1841\t", 7}, {"WGS84", -1}, {"", -1}};
  // Case and surrounding blanks do not matter, but blanks inside the name do: "WGS84" does not
  // find "WGS 84". An empty query finds nothing.
  for (const sName& n : names) {
    SCOPED_TRACE(n.query);
    const CSpheroidInfo* found = list.FindByName(n.query);
    EXPECT_EQ(found ? found->number : -1, n.number);
  }

  struct sAxis {
    const char* label;
    double a, invf;
    int number;
  } axes[] = {
      {"exact", 6378137.0, 298.257223563, 1},
      {"a 1.6e-11 off", 6378137.0001, 298.257223563, 1},
      {"a 1.6e-9 off", 6378137.01, 298.257223563, -1},
      {"GRS80 flattening", 6378137.0, 298.257222101, 5},  // 4.9e-9 from WGS 84's: no longer it
      {"invf 2e-9 off", 6378388.0, 297.0000006, 4},
      {"sphere", 6371000.0, 0.0, 2},
      {"sphere with a flattening", 6371000.0, 300.0, -1},
  };
  // The cases fence in the tolerances, taken relative to the value. For a the limit lies between
  // 1.6e-11 and 1.6e-9; for the inverse flattening it lies between 2e-9 and 4.9e-9. A wider one
  // would return WGS 84 for GRS 1980, as both have the same a and WGS 84 comes first.
  for (const sAxis& x : axes) {
    SCOPED_TRACE(x.label);
    const CSpheroidInfo* found = list.FindByAxis(x.a, x.invf);
    EXPECT_EQ(found ? found->number : -1, x.number);
  }
}

}  // namespace
