#pragma once
// The points every library of the terrain set passes around, one definition for the whole set:
// `DPoint` (three plain doubles), `Gridpt` (easting E in x, northing N in y, height H in z,
// positive up) and `Geogpt` (latitude, longitude in decimal degrees, height above the
// ellipsoid). All three are archive classes ("DPoint", "Gridpt", "Geogpt", schema 1); each
// library that stores them registers them with RegisterPointClasses.
//
// Archive bodies (little-endian, IEEE doubles): DPoint and Gridpt are x, y, z (24 bytes);
// Geogpt is a 32-bit version 1, then lat, lon, h (28 bytes). A Geogpt body of another version
// is skipped past its four version bytes and leaves the point as it was.
//
// The conversions (Gridpt::FromGeographic, Geogpt::FromGrid, Geogpt::ChangeDatum) live in the
// geodesy component (TerrainSet/GraphPlotLib/geodesy), which the libraries that call them
// compile in; everything else here is inline.

#include <cmath>
#include <cstdint>
#include <memory>
#include <string>

#include "MfcArchive.h"

#define TERRAIN_POINTS_API __attribute__((visibility("default")))

class DatumSurface;
class ProjectionX;

class TERRAIN_POINTS_API DPoint : public Vyk::Mfc::CObject {
 public:
  double x = 0, y = 0, z = 0;

  DPoint() = default;
  DPoint(double x_, double y_) : x(x_), y(y_) {}
  DPoint(double x_, double y_, double z_) : x(x_), y(y_), z(z_) {}
  DPoint(const DPoint&) = default;
  DPoint& operator=(const DPoint&) = default;
  ~DPoint() override = default;

  double GetX() const { return x; }
  void SetX(double v) { x = v; }
  void SetY(double v) { y = v; }
  // Counter-clockwise by the angle whose cosine and sine are given; z unchanged.
  void Rotate(double cosA, double sinA) {
    const double nx = x * cosA - y * sinA;
    y = x * sinA + y * cosA;
    x = nx;
  }
  // The inverse of Rotate.
  void RotateBack(double cosA, double sinA) {
    const double nx = x * cosA + y * sinA;
    y = y * cosA - x * sinA;
    x = nx;
  }
  bool operator==(const DPoint& o) const { return x == o.x && y == o.y && z == o.z; }

  static const Vyk::Mfc::sClassInfo& ClassInfo() {
    static const Vyk::Mfc::sClassInfo info{"DPoint", 1, false, [] { return std::make_shared<DPoint>(); }};
    return info;
  }
  const Vyk::Mfc::sClassInfo& GetClassInfo() const override { return ClassInfo(); }
  void Serialize(Vyk::Mfc::CArchiveWriter& ar) const override {
    ar.WriteDouble(x);
    ar.WriteDouble(y);
    ar.WriteDouble(z);
  }
  void Deserialize(Vyk::Mfc::CArchiveReader& ar, uint32_t /*schema*/) override {
    x = ar.ReadDouble();
    y = ar.ReadDouble();
    z = ar.ReadDouble();
  }
};

class TERRAIN_POINTS_API Gridpt : public DPoint {
 public:
  Gridpt() = default;
  Gridpt(double e, double n, double h) : DPoint(e, n, h) {}
  Gridpt(const Gridpt&) = default;
  Gridpt& operator=(const Gridpt&) = default;

  // Three-dimensional distance, height included.
  double Distance(const Gridpt& o) const {
    const double de = x - o.x, dn = y - o.y, dh = z - o.z;
    return std::sqrt(de * de + dn * dn + dh * dh);
  }

  // Forward projection of a point that lies on the projection's datum; H = the point's h.
  void FromGeographic(const class Geogpt& point, const DatumSurface& datum, const ProjectionX& projection);

  static const Vyk::Mfc::sClassInfo& ClassInfo() {
    static const Vyk::Mfc::sClassInfo info{"Gridpt", 1, false, [] { return std::make_shared<Gridpt>(); }};
    return info;
  }
  const Vyk::Mfc::sClassInfo& GetClassInfo() const override { return ClassInfo(); }
};

class TERRAIN_POINTS_API Geogpt : public Vyk::Mfc::CObject {
 public:
  double lat = 0, lon = 0, h = 0;

  Geogpt() = default;
  Geogpt(double lat_, double lon_) : lat(lat_), lon(lon_) {}
  Geogpt(const Geogpt&) = default;
  Geogpt& operator=(const Geogpt&) = default;
  ~Geogpt() override = default;

  double GetHeight() const { return h; }

  // Degrees, minutes and seconds; negative when any part is. Seconds are rounded half up to
  // whole thousandths first.
  void SetLatitude(int degrees, int minutes, float seconds) { lat = FromParts(degrees, minutes, seconds); }
  void SetLongitude(int degrees, int minutes, float seconds) { lon = FromParts(degrees, minutes, seconds); }

  // Label parts: the addends are half a thousandth of an arc second, so a value that rounds up
  // to the next whole minute is labelled with it.
  int LatDegrees() const { return Degrees(lat); }
  int LatMinutes() const { return Minutes(lat); }
  std::string LatHemisphere() const { return lat >= 0 ? "N" : "S"; }
  int LonDegrees() const { return Degrees(lon); }
  int LonMinutes() const { return Minutes(lon); }
  std::string LonHemisphere() const { return lon >= 0 ? "E" : "W"; }

  // Inverse projection; h = the given h. False when the projection's inverse rejects the
  // coordinates.
  bool FromGrid(double e, double n, const DatumSurface& datum, const ProjectionX& projection, double h);
  bool FromGrid(const Gridpt& point, const DatumSurface& datum, const ProjectionX& projection);
  // Moves the point from one datum to another through geocentric coordinates; always true.
  bool ChangeDatum(const DatumSurface& from, const DatumSurface& to);

  bool operator==(const Geogpt& o) const { return lat == o.lat && lon == o.lon && h == o.h; }

  static constexpr int32_t kVersion = 1;
  static const Vyk::Mfc::sClassInfo& ClassInfo() {
    static const Vyk::Mfc::sClassInfo info{"Geogpt", 1, false, [] { return std::make_shared<Geogpt>(); }};
    return info;
  }
  const Vyk::Mfc::sClassInfo& GetClassInfo() const override { return ClassInfo(); }
  void Serialize(Vyk::Mfc::CArchiveWriter& ar) const override {
    ar.WriteInt32(kVersion);
    ar.WriteDouble(lat);
    ar.WriteDouble(lon);
    ar.WriteDouble(h);
  }
  void Deserialize(Vyk::Mfc::CArchiveReader& ar, uint32_t /*schema*/) override {
    if (ar.ReadInt32() != kVersion) return;
    lat = ar.ReadDouble();
    lon = ar.ReadDouble();
    h = ar.ReadDouble();
  }

 private:
  static double FromParts(int degrees, int minutes, float seconds) {
    const bool negative = degrees < 0 || minutes < 0 || seconds < 0;
    const double d = std::fabs(static_cast<double>(degrees));
    const double m = std::fabs(static_cast<double>(minutes));
    const double thousandths = std::floor(std::fabs(static_cast<double>(seconds)) * 1000.0 + 0.5);
    const double value = d + m / 60.0 + thousandths / 3600000.0;
    return negative ? -value : value;
  }
  static int Degrees(double v) { return static_cast<int>(std::fabs(v) + 1.0 / 7200000.0); }
  static int Minutes(double v) { return static_cast<int>(std::fabs(v) * 60.0 + 1.0 / 120000.0) % 60; }
};

// Registers the three point classes; a class already registered there is left as it is.
inline void RegisterPointClasses(Vyk::Mfc::CClassRegistry& registry) {
  for (const Vyk::Mfc::sClassInfo* info : {&DPoint::ClassInfo(), &Gridpt::ClassInfo(), &Geogpt::ClassInfo()})
    if (!registry.Find(info->name)) registry.Register(*info);
}
