#pragma once
// Survey database headers made by hand for the tests of the parameter rows and the geodetic
// settings sheet: each record laid out field by field at the offsets of the database format
// (not through the configuration's own readers).

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

#include "HdrList.h"
#include "LittleEndian.h"
#include "SurveyDatabaseWriter.h"

namespace Vyk::Test {

class CHandHeader {
 public:
  Vyk::CHdrList list;

  // Record 13: number, datum name (4, 18 characters), ellipsoid name (23, 20), shift number and
  // type (44, 46), metres per axis unit (48), a (56), 1/f (64).
  CHandHeader& Datum(int32_t number, const char* datumName, const char* ellipsoidName, double a, double inverseF,
                     int16_t shiftNumber = 0, int16_t shiftType = 0, double unit = 1.0) {
    std::vector<uint8_t> r(72, 0);
    LE::Put<int32_t>(&r[0], number);
    std::memcpy(&r[4], datumName, std::min<std::size_t>(std::strlen(datumName), 18));
    std::memcpy(&r[23], ellipsoidName, std::min<std::size_t>(std::strlen(ellipsoidName), 20));
    LE::Put<int16_t>(&r[44], shiftNumber);
    LE::Put<int16_t>(&r[46], shiftType);
    LE::Put<double>(&r[48], unit);
    LE::Put<double>(&r[56], a);
    LE::Put<double>(&r[64], inverseF);
    return Add(13, r);
  }
  CHandHeader& Wgs84(int32_t number) { return Datum(number, "WGS84", "WGS 84", 6378137.0, 298.257223563); }
  // Record 16: kind (0), name (16).
  CHandHeader& Projection(int32_t kind, const char* name = "Test") {
    std::vector<uint8_t> r(80, 0);
    LE::Put<int32_t>(&r[0], kind);
    std::memcpy(&r[16], name, std::strlen(name));
    return Add(16, r);
  }
  // A header angle: int32 degrees, int32 minutes, float seconds, hemisphere letter.
  static void PutAngle(std::vector<uint8_t>& r, std::size_t at, double degrees, bool latitude) {
    const double a = std::abs(degrees);
    const int32_t d = static_cast<int32_t>(a);
    const int32_t m = static_cast<int32_t>((a - d) * 60.0 + 1e-9);
    LE::Put<int32_t>(&r[at], d);
    LE::Put<int32_t>(&r[at + 4], m);
    LE::Put<float>(&r[at + 8], static_cast<float>(((a - d) * 60.0 - m) * 60.0));
    r[at + 12] = static_cast<uint8_t>(latitude ? (degrees < 0 ? 'S' : 'N') : (degrees < 0 ? 'W' : 'E'));
  }
  // The origin (latitude, longitude in degrees), false easting and northing, scale factor.
  struct sOrigin {
    double latitude, longitude, easting, northing, scale;
  };
  // Record 17 (transverse Mercator kinds): latitude 4, longitude 20, northing 40, easting 48, scale 56.
  CHandHeader& Record17(const sOrigin& o) {
    std::vector<uint8_t> r(64, 0);
    PutAngle(r, 4, o.latitude, true);
    PutAngle(r, 20, o.longitude, false);
    Doubles(r, {{40, o.northing}, {48, o.easting}, {56, o.scale}});
    return Add(17, r);
  }
  // Record 18 (Mercator, NZMG, Polyconic): latitude 0, longitude 16, northing 32, easting 40, scale 48.
  CHandHeader& Record18(const sOrigin& o) {
    std::vector<uint8_t> r(56, 0);
    PutAngle(r, 0, o.latitude, true);
    PutAngle(r, 16, o.longitude, false);
    Doubles(r, {{32, o.northing}, {40, o.easting}, {48, o.scale}});
    return Add(18, r);
  }
  // Record 19 (conic, Cassini): parallels 0 and 16, latitude 32, longitude 48, northing 64,
  // easting 72, scale 80.
  CHandHeader& Record19(const sOrigin& o, double parallel1, double parallel2) {
    std::vector<uint8_t> r(88, 0);
    PutAngle(r, 0, parallel1, true);
    PutAngle(r, 16, parallel2, true);
    PutAngle(r, 32, o.latitude, true);
    PutAngle(r, 48, o.longitude, false);
    Doubles(r, {{64, o.northing}, {72, o.easting}, {80, o.scale}});
    return Add(19, r);
  }
  // Record 20 (Hotine): latitude 0, longitude 16, azimuth 64 and skew 72 (degrees), northing 80,
  // easting 88, scale 96.
  CHandHeader& Record20(const sOrigin& o, double azimuth, double skew) {
    std::vector<uint8_t> r(104, 0);
    PutAngle(r, 0, o.latitude, true);
    PutAngle(r, 16, o.longitude, false);
    Doubles(r, {{64, azimuth}, {72, skew}, {80, o.northing}, {88, o.easting}, {96, o.scale}});
    return Add(20, r);
  }
  // Record 21 (tangent plane): latitude 0, longitude 16, height 32, orientation 40 (degrees),
  // northing 48, easting 56, scale 64.
  CHandHeader& Record21(const sOrigin& o, double height, double orientation) {
    std::vector<uint8_t> r(72, 0);
    PutAngle(r, 0, o.latitude, true);
    PutAngle(r, 16, o.longitude, false);
    Doubles(r, {{32, height}, {40, orientation}, {48, o.northing}, {56, o.easting}, {64, o.scale}});
    return Add(21, r);
  }
  // Record 22 (stereographic, Lambert azimuthal): latitude 0, longitude 16, northing 32,
  // easting 40, scale 48, parallel 56.
  CHandHeader& Record22(const sOrigin& o, double parallel) {
    std::vector<uint8_t> r(72, 0);
    PutAngle(r, 0, o.latitude, true);
    PutAngle(r, 16, o.longitude, false);
    Doubles(r, {{32, o.northing}, {40, o.easting}, {48, o.scale}});
    if (parallel != 0.0) PutAngle(r, 56, parallel, true);
    return Add(22, r);
  }
  // Record 237 (rectangular): as 22, and the earth radius at 88.
  CHandHeader& Record237(const sOrigin& o, double parallel, double radius) {
    std::vector<uint8_t> r(104, 0);
    PutAngle(r, 0, o.latitude, true);
    PutAngle(r, 16, o.longitude, false);
    Doubles(r, {{32, o.northing}, {40, o.easting}, {48, o.scale}, {88, radius}});
    PutAngle(r, 56, parallel, true);
    return Add(237, r);
  }
  // Record 206: datums (0, 4), flags (8), rotation unit (12), shift number (16), shift type (20),
  // convention (24), dX dY dZ (32..), Rx Ry Rz (56..), scale in ppm (80).
  struct sLink {
    int32_t from = 2, to = 1, flags = 0, rotationUnit = 0, shiftNumber = 0, shiftType = 0, convention = 1;
    double t[3] = {0, 0, 0};
    double r[3] = {0, 0, 0};
    double ppm = 0;
  };
  CHandHeader& Link(const sLink& l) {
    std::vector<uint8_t> r(88, 0);
    const int32_t ints[7] = {l.from, l.to, l.flags, l.rotationUnit, l.shiftNumber, l.shiftType, l.convention};
    for (int i = 0; i < 7; ++i) LE::Put<int32_t>(&r[4 * static_cast<std::size_t>(i)], ints[i]);
    for (std::size_t i = 0; i < 3; ++i) {
      LE::Put<double>(&r[32 + 8 * i], l.t[i]);
      LE::Put<double>(&r[56 + 8 * i], l.r[i]);
    }
    LE::Put<double>(&r[80], l.ppm);
    return Add(206, r);
  }
  CHandHeader& Add(int32_t id, const std::vector<uint8_t>& r) {
    list.AddRecord(id, static_cast<int32_t>(r.size()), r.data(), -1);
    return *this;
  }
  // The header as a database file; false (with the reason) when it cannot be written.
  bool Write(const std::string& path, std::string& error) const {
    Vyk::CSurveyDatabaseWriter writer;
    const bool ok = writer.Write(path, list);
    error = writer.Error();
    return ok;
  }

 private:
  static void Doubles(std::vector<uint8_t>& r, std::initializer_list<std::pair<std::size_t, double>> fields) {
    for (const auto& [at, value] : fields) LE::Put<double>(&r[at], value);
  }
};

// WGS 84 / UTM zone 31N.
inline CHandHeader& Wgs84Utm31(CHandHeader& h) {
  return h.Wgs84(1).Projection(1, "UTM 31N").Record17({0.0, 3.0, 500000.0, 0.0, 0.9996});
}

}  // namespace Vyk::Test
