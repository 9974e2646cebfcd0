#pragma once
// Datums, spheroids and projection records of the terrain set, the datum change through
// geocentric coordinates and the projection dispatch between `Geogpt` and `Gridpt`.
// Compiled into every library that converts coordinates (one CMake object library).

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "GeoPoints.h"

#define GEODESY_API __attribute__((visibility("default")))

// A geodetic datum: ellipsoid and the seven-parameter shift towards WGS84 (position vector
// rotations in radians, scale in parts per million).
class GEODESY_API DatumSurface {
 public:
  static constexpr int kBlockSize = 104;  // the stored datum block

  double semiMajorAxis = 6378137.0;
  double flattening = 0.0033528106647474805;  // f, not 1/f
  double dX = 0, dY = 0, dZ = 0;
  double rX = 0, rY = 0, rZ = 0;
  double scale = 0;
  std::array<char, 16> datumName{'W', 'G', 'S', '8', '4'};
  std::array<char, 16> spheroidName{'W', 'G', 'S', '8', '4'};
  int16_t reserved = 0;

  DatumSurface() = default;
  // From a stored 104-byte block (little-endian).
  explicit DatumSurface(const uint8_t* block);
  DatumSurface(double axis, double flattening, double dx, double dy, double dz, double rx, double ry, double rz,
               double scalePpm, std::string_view datumName, std::string_view spheroidName);
  virtual ~DatumSurface() = default;
  DatumSurface(const DatumSurface&) = default;
  DatumSurface& operator=(const DatumSurface&) = default;

  void WriteBlock(uint8_t* block) const;
  void ReadBlock(const uint8_t* block);

  std::string DatumName() const { return std::string(datumName.data(), NameLength(datumName)); }
  std::string SpheroidName() const { return std::string(spheroidName.data(), NameLength(spheroidName)); }
  void SetDatumName(std::string_view name) { StoreName(datumName, name); }
  void SetSpheroidName(std::string_view name) { StoreName(spheroidName, name); }

  // Fills the datum from the database's "Datum" table and its spheroid from "Spheroid".
  // True only when all eight items were read; the datum is changed only then.
  bool Read(const std::string& database, const std::string& name);

  // The nine numbers compare exactly; the names do not count.
  bool operator==(const DatumSurface& o) const;
  bool operator!=(const DatumSurface& o) const { return !(*this == o); }

  // Names: at most 15 bytes, cut at a character boundary, NUL-padded.
  static void StoreName(std::array<char, 16>& target, std::string_view name);
  static std::size_t NameLength(const std::array<char, 16>& name);
};

// Working record of the datum reader.
class GEODESY_API Spheroid {
 public:
  double semiMajorAxis = 0;
  double flattening = 0;
  int16_t reserved = 0;
  std::string name;

  virtual ~Spheroid() = default;
  // From the database's "Spheroid" table; true only when axis and flattening were read.
  bool Read(const std::string& database, const std::string& name);
};

// A map projection: code 0..7 and its parameters (angles in degrees).
class GEODESY_API ProjectionX {
 public:
  static constexpr int kBlockSize = 96;  // the stored projection block

  std::array<char, 16> name{'U', 'T', 'M'};
  int32_t algorithm = 0;
  int32_t presentation = 1;
  double scaleFactor = 0.9996;
  double falseEasting = 500000.0;
  double falseNorthing = 0.0;
  double Lab0 = 3.0;
  double Phi0 = 0;
  double Phi1 = 0;
  double Phi2 = 0;
  double Azimuth = 0;
  double Bearing = 0;
  int16_t reserved = 0;

  ProjectionX() = default;
  // From a stored 96-byte block; the values pass through Set.
  explicit ProjectionX(const uint8_t* block);
  ProjectionX(int algorithm, int presentation, double scale, double falseEasting, double falseNorthing, double lab0,
              double phi0, double phi1, double phi2, double azimuth, double bearing, std::string_view name);
  virtual ~ProjectionX() = default;
  ProjectionX(const ProjectionX&) = default;
  ProjectionX& operator=(const ProjectionX&) = default;

  // Stores the values the algorithm uses and zeroes the others; an algorithm outside 1..7
  // is stored as 0.
  void Set(int algorithm, int presentation, double scale, double falseEasting, double falseNorthing, double lab0,
           double phi0, double phi1, double phi2, double azimuth, double bearing, std::string_view name);

  void WriteBlock(uint8_t* block) const;
  void ReadBlock(const uint8_t* block);  // through Set

  std::string Name() const { return std::string(name.data(), DatumSurface::NameLength(name)); }

  // Fills the projection from the database's "Projection" table; true (and changed) only when
  // all eleven items were read.
  bool Read(const std::string& database, const std::string& name);

  bool operator!=(const ProjectionX& o) const;
  bool operator==(const ProjectionX& o) const { return !(*this != o); }
};

// The point moves from one datum to the other (as Geogpt::ChangeDatum); always true.
GEODESY_API bool ChangeDatum(Geogpt& point, const DatumSurface& from, const DatumSurface& to);

// A point given on pointDatum into the grid of a projection on gridDatum. For codes other than
// 6, when the datum names differ the caller's point itself is moved to gridDatum.
GEODESY_API void GeographicToGrid(const DatumSurface& pointDatum, const DatumSurface& gridDatum,
                                  const ProjectionX& projection, Geogpt& point, Gridpt& result);

// The built-in records of projection code 6: the "BESSEL" datum and the oblique stereographic
// projection on it (false easting 155000, false northing 463000).
GEODESY_API const DatumSurface& BuiltInBesselDatum();
GEODESY_API const ProjectionX& BuiltInStereographicProjection();

// Registers DPoint, Gridpt and Geogpt in the library's own class registry (once).
GEODESY_API void RegisterGeodesyClasses(Vyk::Mfc::CClassRegistry& registry);
