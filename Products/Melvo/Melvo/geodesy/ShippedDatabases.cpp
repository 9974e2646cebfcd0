/*
 * Builds the geodetic databases as lists of binary header records and writes them to the data
 * folder with two text catalogues. WriteShippedGeodeticData walks the entries from
 * ShippedDatabases, has BuildShippedDatabase fill a list for each, and leaves a file alone when
 * its bytes already match. The RD database has its own builder; the others differ by datum, zone
 * and hemisphere. Records and catalogues draw on the same constants, so shift numbers and
 * ellipsoid figures agree between them.
 */
#include "ShippedDatabases.h"

#include <cstdio>
#include <filesystem>
#include <numbers>
#include <system_error>

#include "Ellipsoid.h"
#include "HdrList.h"
#include "HdrRecordFields.h"
#include "LittleEndian.h"
#include "ReplaceFile.h"
#include "SurveyDatabaseWriter.h"

namespace {

// The ellipsoids, numbered as in the shipped SPHEROID.DAT.
struct sShippedEllipsoid {
  // Written to the spheroid catalogue and used as the ellipsoid number in the shift catalogue, so
  // a new number takes effect in both.
  int number;
  const char* name;
  double a, inverseF;
};
constexpr sShippedEllipsoid kWgs84{1, "WGS 84", 6378137.0, 298.257223563};
constexpr sShippedEllipsoid kGrs80{2, "GRS 1980", 6378137.0, 298.257222101};
constexpr sShippedEllipsoid kInternational{3, "International 1924", 6378388.0, 297.0};
constexpr sShippedEllipsoid kBessel{4, "Bessel 1841", 6377397.155, 299.1528128};

// EPSG 1311, ED50 to WGS 84 (Common Offshore): position vector rotation, arc-seconds, ppm.
constexpr int kEpsg1311 = 1311;
constexpr double kEd50Translation[3] = {-89.5, -93.8, -123.1};
// Convention and unit belong with the numbers: the link record must carry Flags 0 and RotationUnit
// 0 beside them, or the angle would be read with the wrong sign or size.
constexpr double kEd50Rotation[3] = {0.0, 0.0, -0.156};
constexpr double kEd50ScalePpm = 1.2;

// RD New with NAP heights: Amersfoort on Bessel 1841 linked to ETRS89 by the RDNAPTRANS
// similarity (the 2008 set: coordinate frame rotations in micro-radians, scale in ppm) about the
// Amersfoort origin, the RD projection (kind 14) and NLGEO2004 (geoid model 2) for the chart.
constexpr int kRdShift = 28992;
constexpr double kRdTranslation[3] = {593.0248, 25.9984, 478.7459};
constexpr double kRdRotationMicroRadians[3] = {1.9342, -1.6677, 9.1019};
constexpr double kRdScalePpm = 4.0725;
// In decimal degrees, about 52.156161 north and 5.387639 east. PutAngle takes them as they are,
// while the geocentric conversion needs radians.
constexpr double kAmersfoortLatitude = 52.0 + 9.0 / 60.0 + 22.178 / 3600.0;
constexpr double kAmersfoortLongitude = 5.0 + 23.0 / 60.0 + 15.5 / 3600.0;
constexpr int32_t kNlgeo2004 = 2;

// Record layouts (offsets in the record data).
namespace DatumRecord {  // 13
constexpr int32_t Id = 13, Length = 72;
// Offsets are in bytes. One byte is left after each name: 4 + 18 ends at 22 and the next name
// starts at 23; 23 + 20 ends at 43 and the next field starts at 44.
constexpr std::size_t Number = 0, DatumName = 4, DatumNameChars = 18, EllipsoidName = 23, EllipsoidNameChars = 20,
                      ShiftNumber = 44, ShiftType = 46, UnitFactor = 48, Axis = 56, InverseFlattening = 64;
}  // namespace DatumRecord
namespace ProjectionRecord {  // 16
constexpr int32_t Id = 16, Length = 80;
constexpr std::size_t Kind = 0, Name = 16, NameChars = 59, Zone1 = 76, Zone2 = 78;
}  // namespace ProjectionRecord
namespace ProjectionParameters {  // 17
constexpr int32_t Id = 17, Length = 64;
// Each angle fills 16 bytes as laid out by PutAngle, so the latitude at 4 ends where the longitude
// starts at 20. The doubles then begin at 40, a multiple of 8.
constexpr std::size_t LatitudeOfOrigin = 4, LongitudeOfOrigin = 20, FalseNorthing = 40, FalseEasting = 48,
                      ScaleFactor = 56;
}  // namespace ProjectionParameters
namespace StereoParameters {  // 22
constexpr int32_t Id = 22, Length = 72;
// Holds the same five values as record 17 but at other offsets, as the first angle starts at 0
// here. The two sets of constants cannot be exchanged.
constexpr std::size_t LatitudeOfOrigin = 0, LongitudeOfOrigin = 16, FalseNorthing = 32, FalseEasting = 40,
                      ScaleFactor = 48;
}  // namespace StereoParameters
namespace CentreRecord {  // 188
constexpr int32_t Id = 188, Length = 40;
constexpr std::size_t DatumA = 0, DatumB = 4, Kind = 8, Doubles = 16;
}  // namespace CentreRecord
namespace VerticalRecord {  // 228
constexpr int32_t Id = 228, Length = 1192;
// GeoidModel and LevelModel count from the start of a half, not of the record: in the chart half
// they fall at 16 + 8 = 24 and 16 + 280 = 296.
constexpr std::size_t ChartHalf = 16, GeoidModel = 8, LevelModel = 280;
}  // namespace VerticalRecord
namespace UnitRecord {  // 153
constexpr int32_t Id = 153, Length = 48;
constexpr std::size_t Name = 0, NameChars = 39, MetresPerUnit = 40;
}  // namespace UnitRecord
namespace LinkRecord {  // 206
constexpr int32_t Id = 206, Length = 88;
// Translations and Rotations are three doubles each, so 32 + 24 = 56 and 56 + 24 = 80, and the
// scale ends exactly at the record length of 88.
constexpr std::size_t DatumA = 0, DatumB = 4, Flags = 8, RotationUnit = 12, ShiftNumber = 16, ShiftType = 20,
                      RotationConvention = 24, Translations = 32, Rotations = 56, Scale = 80;
}  // namespace LinkRecord

// A header angle: int32 degrees, int32 minutes, float seconds, hemisphere letter, 3 bytes.
void PutAngle(Vyk::CHdrFields& f, std::size_t at, double degrees, bool latitude) {
  // The sign moves into the hemisphere letter and the numbers are stored without it. Example:
  // longitude -177 is stored as 177, 0, 0 and W, and 5.387639 as 5, 23, about 15.5 and E. Zero
  // counts as N or E.
  const bool negative = degrees < 0;
  double value = negative ? -degrees : degrees;
  const int32_t whole = static_cast<int32_t>(value);
  value = (value - whole) * 60.0;
  const int32_t minutes = static_cast<int32_t>(value);
  const float seconds = static_cast<float>((value - minutes) * 60.0);
  f.Put<int32_t>(at, whole);
  f.Put<int32_t>(at + 4, minutes);
  f.Put<float>(at + 8, seconds);
  f.Put<uint8_t>(at + 12, static_cast<uint8_t>(latitude ? (negative ? 'S' : 'N') : (negative ? 'W' : 'E')));
}

void AddDatum(Vyk::CHdrList& list, int32_t number, const char* datumName, const sShippedEllipsoid& e) {
  namespace D = DatumRecord;
  Vyk::CHdrFields f(list.AddRecord(D::Id, D::Length, nullptr, 0), D::Length);
  f.Put<int32_t>(D::Number, number);
  f.PutText(D::DatumName, D::DatumNameChars, datumName);
  f.PutText(D::EllipsoidName, D::EllipsoidNameChars, e.name);
  // No shift is named in the datum record; for a linked datum the shift number stands in link
  // record 206.
  f.Put<int16_t>(D::ShiftNumber, 0);
  f.Put<int16_t>(D::ShiftType, 0);
  f.Put<double>(D::UnitFactor, 1.0);
  f.Put<double>(D::Axis, e.a);
  f.Put<double>(D::InverseFlattening, e.inverseF);
}

// Gives both the file name and the projection name inside the file, so a change here also renames
// the shipped files. Zone 5 north reads "UTM zone 05N"; the leading zero keeps names in zone order
// when sorted.
std::string ZoneName(int zone, bool north) {
  char text[32];
  std::snprintf(text, sizeof text, "UTM zone %02d%c", zone, north ? 'N' : 'S');
  return text;
}

// A file that is missing or cannot be read counts as different, so the caller goes on to write it.
// The read error is dropped on purpose of that.
bool SameContent(const std::string& path, const std::string& bytes) {
  std::string old, error;
  return Vyk::ReadWholeFile(path, old, error) == Vyk::FileIoResult::Ok && old == bytes;
}

}  // namespace

std::vector<sShippedDatabase> ShippedDatabases() {
  std::vector<sShippedDatabase> all;
  // Gets the same header records as the WGS 84 zone 31N file below, because the builder looks at
  // datum, zone and hemisphere but not at the path.
  all.push_back({"default.db", "WGS84", 31, true});
  for (const bool north : {true, false})
    for (int zone = 1; zone <= 60; ++zone) all.push_back({"Geodetic/WGS84 " + ZoneName(zone, north) + ".db", "WGS84", zone, north});
  // Zones 28 to 38 have central meridians from 15 degrees west to 45 degrees east.
  for (const char* datum : {"ETRS89", "ED50"})
    for (int zone = 28; zone <= 38; ++zone)
      all.push_back({std::string("Geodetic/") + datum + " " + ZoneName(zone, true) + ".db", datum, zone, true});
  // Zone and hemisphere are placeholders here: the builder branches off for "RD" before it reads
  // either.
  all.push_back({"Geodetic/RD New NAP.db", "RD", 0, true});
  return all;
}

namespace {

// Serves the RD database; the UTM branch of BuildShippedDatabase writes the same record itself, so
// a change of unit has to be made in both places.
void AddUnit(Vyk::CHdrList& list) {
  namespace U = UnitRecord;
  Vyk::CHdrFields f(list.AddRecord(U::Id, U::Length, nullptr, 0), U::Length);
  f.PutText(U::Name, U::NameChars, "Meters");
  f.Put<double>(U::MetresPerUnit, 1.0);
}

void BuildRdNewNap(Vyk::CHdrList& list) {
  // The numbers 1 and 2 given here are what the link and centre records below refer to as DatumA
  // and DatumB.
  AddDatum(list, 1, "Amersfoort", kBessel);
  AddDatum(list, 2, "ETRS89", kGrs80);
  {
    namespace L = LinkRecord;
    Vyk::CHdrFields f(list.AddRecord(L::Id, L::Length, nullptr, 0), L::Length);
    f.Put<int32_t>(L::DatumA, 1);
    f.Put<int32_t>(L::DatumB, 2);
    f.Put<int32_t>(L::Flags, 1);         // coordinate frame rotation
    f.Put<int32_t>(L::RotationUnit, 1);  // micro-radians
    f.Put<int32_t>(L::ShiftNumber, kRdShift);
    // Must agree with the type in the shift catalogue line for the same shift number, which is
    // also 4.
    f.Put<int32_t>(L::ShiftType, 4);
    f.Put<int32_t>(L::RotationConvention, 0);
    for (int i = 0; i < 3; ++i) {
      f.Put<double>(L::Translations + 8 * i, kRdTranslation[i]);
      f.Put<double>(L::Rotations + 8 * i, kRdRotationMicroRadians[i]);
    }
    f.Put<double>(L::Scale, kRdScalePpm);
  }
  {
    // The rotation centre: Amersfoort on the Bessel ellipsoid, earth-centred.
    namespace C = CentreRecord;
    sEllipsoid bessel;
    bessel.InitFromFlattening(kBessel.name, kBessel.a, kBessel.inverseF, 1.0);
    double centre[3];
    // The similarity turns about this point, not the earth's centre. With rotations of up to 9
    // micro-radians and an earth radius of over 6000 km, the wrong centre would displace positions
    // by tens of metres. The angles go in as radians, at height 0.
    bessel.GeodeticToGeocentric(kAmersfoortLatitude * std::numbers::pi / 180.0,
                                kAmersfoortLongitude * std::numbers::pi / 180.0, 0.0, centre[0], centre[1], centre[2]);
    Vyk::CHdrFields f(list.AddRecord(C::Id, C::Length, nullptr, 0), C::Length);
    f.Put<int32_t>(C::DatumA, 1);
    f.Put<int32_t>(C::DatumB, 2);
    f.Put<int32_t>(C::Kind, 1);
    for (int i = 0; i < 3; ++i) f.Put<double>(C::Doubles + 8 * i, centre[i]);
  }
  {
    namespace P = ProjectionRecord;
    Vyk::CHdrFields f(list.AddRecord(P::Id, P::Length, nullptr, 0), P::Length);
    f.Put<int32_t>(P::Kind, 14);  // the RD projection (RDNAPTRANS)
    f.PutText(P::Name, P::NameChars, "RD New");
  }
  {
    namespace Q = StereoParameters;
    // Kind 14 takes its parameters from record 22, where the UTM kinds use record 17.
    Vyk::CHdrFields f(list.AddRecord(Q::Id, Q::Length, nullptr, 0), Q::Length);
    PutAngle(f, Q::LatitudeOfOrigin, kAmersfoortLatitude, true);
    PutAngle(f, Q::LongitudeOfOrigin, kAmersfoortLongitude, false);
    // Northing comes before easting in the record. The pair places Amersfoort at 155000 east,
    // 463000 north.
    f.Put<double>(Q::FalseNorthing, 463000.0);
    f.Put<double>(Q::FalseEasting, 155000.0);
    f.Put<double>(Q::ScaleFactor, 0.9999079);
  }
  {
    // Chart heights above NAP through NLGEO2004; no level model.
    namespace V = VerticalRecord;
    Vyk::CHdrFields f(list.AddRecord(V::Id, V::Length, nullptr, 0), V::Length);
    f.Put<int32_t>(V::ChartHalf + V::GeoidModel, kNlgeo2004);
    f.Put<int32_t>(V::ChartHalf + V::LevelModel, 1000);
  }
  AddUnit(list);
}

}  // namespace

void BuildShippedDatabase(const sShippedDatabase& database, Vyk::CHdrList& list) {
  list.RemoveAll();
  // The RD list is complete at this point, unit included, so nothing below may add to it.
  if (database.datum == "RD") return BuildRdNewNap(list);
  // A datum text other than "RD", "ED50" or "ETRS89" is treated as WGS 84, a misspelt one too.
  const bool ed50 = database.datum == "ED50", etrs89 = database.datum == "ETRS89";
  if (ed50) AddDatum(list, 1, "ED50", kInternational);
  else if (etrs89) AddDatum(list, 1, "ETRS89", kGrs80);
  else AddDatum(list, 1, "WGS 84", kWgs84);

  if (ed50 || etrs89) {
    AddDatum(list, 2, "WGS 84", kWgs84);
    namespace L = LinkRecord;
    Vyk::CHdrFields f(list.AddRecord(L::Id, L::Length, nullptr, 0), L::Length);
    f.Put<int32_t>(L::DatumA, 1);
    f.Put<int32_t>(L::DatumB, 2);
    f.Put<int32_t>(L::Flags, 0);          // position vector rotation
    f.Put<int32_t>(L::RotationUnit, 0);   // arc-seconds
    f.Put<int32_t>(L::RotationConvention, 0);
    // For ETRS89 no shift number or parameters are put in, and those fields stay as AddRecord made
    // them.
    if (ed50) {
      f.Put<int32_t>(L::ShiftNumber, kEpsg1311);
      f.Put<int32_t>(L::ShiftType, 0);
      for (int i = 0; i < 3; ++i) {
        f.Put<double>(L::Translations + 8 * i, kEd50Translation[i]);
        f.Put<double>(L::Rotations + 8 * i, kEd50Rotation[i]);
      }
      f.Put<double>(L::Scale, kEd50ScalePpm);
    }
  }

  {
    namespace P = ProjectionRecord;
    Vyk::CHdrFields f(list.AddRecord(P::Id, P::Length, nullptr, 0), P::Length);
    f.Put<int32_t>(P::Kind, database.north ? 1 : 2);  // Universal Transverse Mercator, north or south
    f.PutText(P::Name, P::NameChars, ZoneName(database.zone, database.north));
    f.Put<int16_t>(P::Zone1, static_cast<int16_t>(database.zone));
    f.Put<int16_t>(P::Zone2, 0);
  }
  {
    namespace Q = ProjectionParameters;
    Vyk::CHdrFields f(list.AddRecord(Q::Id, Q::Length, nullptr, 0), Q::Length);
    PutAngle(f, Q::LatitudeOfOrigin, 0.0, true);
    // Central meridian of the zone: zone 31 gives -183 + 186 = 3 degrees east, zone 1 gives 177
    // west and zone 60 gives 177 east.
    PutAngle(f, Q::LongitudeOfOrigin, -183.0 + 6.0 * database.zone, false);
    // In the south, northings count from 10,000,000 at the equator downwards, which keeps them
    // positive.
    f.Put<double>(Q::FalseNorthing, database.north ? 0.0 : 10000000.0);
    f.Put<double>(Q::FalseEasting, 500000.0);
    f.Put<double>(Q::ScaleFactor, 0.9996);
  }
  {
    namespace U = UnitRecord;
    Vyk::CHdrFields f(list.AddRecord(U::Id, U::Length, nullptr, 0), U::Length);
    f.PutText(U::Name, U::NameChars, "Meters");
    f.Put<double>(U::MetresPerUnit, 1.0);
  }
}

std::string ShippedSpheroidCatalogue() {
  std::string text = "V1\n";
  // Fields are separated by "*" here, unlike the commas of the shift catalogue. The first row
  // reads 1*WGS 84*6378137.000*298.257223563; three decimals are enough for the Bessel axis,
  // 6377397.155.
  for (const sShippedEllipsoid& e : {kWgs84, kGrs80, kInternational, kBessel}) {
    char line[128];
    std::snprintf(line, sizeof line, "%d*%s*%.3f*%.9f\n", e.number, e.name, e.a, e.inverseF);
    text += line;
  }
  return text;
}

std::string ShippedShiftCatalogue() {
  char line[128], rd[128];
  // The fields are in the order ParseRecord reads them: number, usage, type, ellipsoid, second
  // number, an empty file name, display name, value. There is no quoting, so a display name must
  // not contain a comma.
  std::snprintf(line, sizeof line, "%d,A,0,%d,0,,ED50 to WGS 84 (EPSG 1311),0\n", kEpsg1311, kInternational.number);
  std::snprintf(rd, sizeof rd, "%d,A,4,%d,0,,Amersfoort to ETRS89 (RDNAPTRANS 2008 similarity),0\n", kRdShift,
                kBessel.number);
  // The V1 line is needed for the third field to be read as the shift type; without it the fields
  // after the usage letter would all be taken one place off.
  return std::string("# Datum shifts named by the shipped geodetic databases\nV1\n") + line + rd;
}

// Stops at the first failure and leaves the files written so far in place. A later run finds those
// unchanged and carries on with the rest.
bool WriteShippedGeodeticData(const std::string& dataFolder, std::string& error) {
  namespace fs = std::filesystem;
  std::error_code ec;
  // A folder that already exists is not an error, and failures arrive in ec instead of as an
  // exception.
  fs::create_directories(fs::path(dataFolder) / "Geodetic", ec);
  if (ec) {
    error = (fs::path(dataFolder) / "Geodetic").string() + ": cannot create the folder (" + ec.message() + ")";
    return false;
  }
  Vyk::CSurveyDatabaseWriter writer;
  for (const sShippedDatabase& d : ShippedDatabases()) {
    const std::string path = (fs::path(dataFolder) / d.path).string();
    Vyk::CHdrList list;
    BuildShippedDatabase(d, list);
    std::vector<uint8_t> bytes;
    // The bytes are made in memory first so that they can be compared with the file on disk. A
    // list too large for one block ends the run before that file is touched.
    if (!Vyk::CSurveyDatabaseWriter::DatabaseBytes(list, bytes)) {
      error = path + ": the header records do not fit in one block";
      return false;
    }
    if (SameContent(path, std::string(bytes.begin(), bytes.end()))) continue;
    // A database this tool made before, with other content: the tool's own output is replaced.
    fs::remove(path, ec);
    if (!writer.Write(path, list)) {
      error = writer.Error();
      return false;
    }
  }
  for (const auto& [name, text] : {std::pair{"SPHEROID.DAT", ShippedSpheroidCatalogue()},
                                   std::pair{"SHIFTS.DAT", ShippedShiftCatalogue()}}) {
    const std::string path = (fs::path(dataFolder) / name).string();
    if (SameContent(path, text)) continue;
    if (Vyk::ReplaceFileContent(path, text, error) != Vyk::FileIoResult::Ok) {
      // Keeps the more exact reason when ReplaceFileContent gave one.
      if (error.empty()) error = path + ": cannot write the file";
      return false;
    }
  }
  return true;
}
