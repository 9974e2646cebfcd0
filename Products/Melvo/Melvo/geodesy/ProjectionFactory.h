#pragma once
// Making a projection from a projection kind (the code stored in the survey database) and its
// parameters, and the names of the kinds.
//
// Kinds and their methods:
//   1, 2 Universal transverse Mercator (north, south)    3, 4, 20 transverse Mercator
//   5, 21 Lambert conic conformal 1SP                     6, 22 Lambert conic conformal 2SP
//   7 Mercator   8 Cassini-Soldner   9, 13 Hotine oblique Mercator (B, A)   10 stereographic
//   11 New Zealand Map Grid   12 tangent plane   14 stereographic with the RDNAPTRANS correction
//   15, 16 Plate Carrée / equirectangular   17 American Polyconic   18 Lambert azimuthal equal area
//   19 Albers equal area
// Kinds 4, 20, 21 and 22 compute as 3, 3, 5 and 6.

#include <memory>
#include <string>

#include "Projection.h"

// The seven projection parameters in their stored order.
struct sProjectionParameters {
  double latitudeOfOrigin = 0.0;   // radians
  double longitudeOfOrigin = 0.0;  // radians
  double falseEasting = 0.0;
  double falseNorthing = 0.0;
  double scaleFactor = 1.0;
  double extra1 = 0.0;  // meaning per kind (see the method classes)
  double extra2 = 0.0;
};

inline constexpr int kLocalGridPointAndAzimuth = 1001;
inline constexpr int kLocalGridTwoCommonPoints = 1002;
inline constexpr int kLocalGridSeismicBin = 1003;

// The projection of a kind, set up on the ellipsoid (not owned; it must outlive the projection).
// Null for a kind outside 1..22, without an ellipsoid, or for parameters the method cannot work
// with (a Lambert conic or Albers cone constant of 0, a scale factor not above 0). For local grid
// kind 1001 or 1002 the projection is wrapped in a CLocalGrid made from the two parameter sets
// (six values each).
std::unique_ptr<CProjection> CreateProjection(int kind, int localGridKind, const sProjectionParameters& parameters,
                                              const double localGrid[12], const sEllipsoid* ellipsoid);

// The name of a projection kind or local grid kind as the settings show it ("" for unknown kinds).
std::string ProjectionKindName(int kind);
