#pragma once
// The ellipsoid record of the geodetic classes: axes, flattening and eccentricities, the identity
// tests against the well-known ellipsoids, the curvature radii and the conversions between
// geodetic (latitude, longitude, height; radians and metres) and earth-centred coordinates.
//
// The record owns its name and its attachments (a shift grid attached by a type-3 catalogue
// entry, a prime meridian); copies are deep.

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "ShiftGridInterfaces.h"

struct sEllipsoid {
  std::string name;
  double a = 0.0;           // semi-major axis, in the axis unit
  double b = 0.0;           // semi-minor axis
  double e_sq = 0.0;        // (a^2 - b^2) / a^2
  double e2nd_sq = 0.0;     // (a^2 - b^2) / b^2
  double flattening = 0.0;  // 0 for a sphere
  double unit_factor = 1.0; // metres per axis unit
  std::unique_ptr<IGeographicShiftGrid> shift_grid;
  std::unique_ptr<PrimeMeridian> prime_meridian;

  sEllipsoid() = default;
  sEllipsoid(const sEllipsoid& other);
  sEllipsoid& operator=(const sEllipsoid& other);
  sEllipsoid(sEllipsoid&&) noexcept = default;
  sEllipsoid& operator=(sEllipsoid&&) noexcept = default;
  ~sEllipsoid() = default;

  // A unit factor of 0 counts as 1.
  void InitFromAxes(std::string_view name, double a, double b, double unit_factor);
  // An inverse flattening of 0 makes a sphere (b = a).
  void InitFromFlattening(std::string_view name, double a, double inverse_f, double unit_factor);
  // Frees the name and the attachments; the numbers stay.
  void Release();

  // 0 no match, 1 the parameters match (axis times unit factor and inverse flattening, each
  // within a relative 1e-6), 2 the name matches too (begins with the prefix, holds the year).
  int IsWGS84() const;
  int IsGRS80() const;
  int IsInternational1924() const;
  int IsClarke1866() const;
  int IsBessel1841() const;
  int IsAiry1830() const;
  int IsAiryModified1849() const;

  double MeridianRadius(double sinPhi) const;
  double NormalRadius(double sinPhi) const;

  // Radians and axis units. The prime meridian's longitude, when one is attached, is added
  // before the conversion (and subtracted after the way back): the result refers to Greenwich.
  void GeodeticToGeocentric(double phi, double lambda, double h, double& x, double& y, double& z) const;
  void GeocentricToGeodetic(double x, double y, double z, double& phi, double& lambda, double& h) const;

  // Runs the attached grid (radians) forward or back when a type-3 entry attached it; false
  // when there is none or the conversion failed (the point is then unchanged).
  bool ApplyShiftGrid(double& lat, double& lon, bool forward) const;

 private:
  int Identify(double axis, double inverseF, std::string_view prefix, std::string_view year) const;
};

// The ellipsoid of a survey database datum record (id 13, 72 bytes of data): the name (at most
// 19 characters, trailing blanks removed), the semi-major axis, the inverse flattening and the
// metres per axis unit. A null record gives an empty ellipsoid (axis 0).
sEllipsoid MakeEllipsoidFromHeader(const uint8_t* record);
