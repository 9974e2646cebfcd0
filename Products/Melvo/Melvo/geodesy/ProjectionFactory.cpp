/*
 * Turns a projection kind number into a ready-to-use projection object, and kind numbers into
 * display names. MakeMethod picks the class and its variant, then CreateProjection passes in the
 * kind, ellipsoid and parameters, runs Setup and, for two local grid kinds, hands the result on to
 * a CLocalGrid. The name table covers more kinds than can be built: 23 to 26, for example, have a
 * name but yield no projection.
 */
#include "ProjectionFactory.h"

#include <cmath>

#include "LocalGrid.h"
#include "ProjAlbers.h"
#include "ProjLambert.h"
#include "ProjLambert1.h"
#include "ProjMercator.h"
#include "ProjNZMG.h"
#include "ProjOblMercator.h"
#include "ProjRectangular.h"
#include "ProjStereo.h"
#include "ProjTM.h"
#include "ProjTangent.h"

namespace {

struct sKindName {
  int kind;
  const char* name;
};

// The literal of kind 15 is split after the escape because the next letter, e, is also a hex digit
// and would be read as part of \xA9. The two bytes are the UTF-8 form of the accented letter.
constexpr sKindName kKindNames[] = {
    {0, "Not Applicable"},
    {1, "Universal Transverse Mercator (North Hemisphere)"},
    {2, "Universal Transverse Mercator (South Hemisphere)"},
    {3, "Transverse Mercator (North Orientated)"},
    {4, "Transverse Mercator (South Hemisphere)"},
    {5, "Lambert Conic Conformal (One Standard Parallel)"},
    {6, "Lambert Conic Conformal (Two Standard Parallels)"},
    {7, "Mercator"},
    {8, "Cassini-Soldner"},
    {9, "Hotine Oblique Mercator (Variant B)"},
    {10, "Stereographic"},
    {11, "New Zealand Map Grid"},
    {12, "Tangent Plane"},
    {13, "Hotine Oblique Mercator (Variant A)"},
    {14, "Stereographic (RDNAPTRANS)"},
    {15, "Plate Carr\xC3\xA9" "e (Spherical Earth)"},
    {16, "Equirectangular (Spherical Earth)"},
    {17, "American Polyconic"},
    {18, "Lambert Azimuthal Equal Area"},
    {19, "Albers Equal Area"},
    {20, "Transverse Mercator (South Orientated)"},
    {21, "Lambert Conic Conformal (1SP West Orientated)"},
    {22, "Lambert Conic Conformal (2SP Belgium)"},
    {23, "Laborde Oblique Mercator"},
    {24, "Krovak"},
    {25, "Tunisia Mining Grid"},
    {26, "Vertical Perspective"},
    {999, "Any Other Projection"},
    {1000, "Geographical Grid (Lat/Lon)"},
    {1001, "Local Grid (Point and Azimuth)"},
    {1002, "Local Grid (Two Common Points)"},
    {1003, "Local Grid (P6 Seismic Bin Grid)"},
};

// The class of a kind with its variant; null for kinds without a method.
std::unique_ptr<CProjection> MakeMethod(int kind) {
  std::unique_ptr<CProjection> projection;
  // Stays -1 for classes without variants, so SetVariant is not called on them. Zero is a real
  // variant (kind 13) and is passed on.
  int variant = -1;
  switch (kind) {
    case 1: case 2: case 3: case 4: case 20:
      projection = std::make_unique<ProjTM>();
      // Kinds 1 and 2 give variants 1 and 2, kind 20 gives 4, and kinds 3 and 4 share 3.
      variant = kind == 1 ? 1 : kind == 2 ? 2 : kind == 20 ? 4 : 3;
      break;
    case 5: case 21:
      projection = std::make_unique<ProjLambert1>();
      variant = kind == 5 ? 1 : 2;
      break;
    case 6: case 22:
      projection = std::make_unique<ProjLambert2>();
      variant = kind == 6 ? 3 : 4;
      break;
    case 7: projection = std::make_unique<ProjMercator>(); break;
    case 8: projection = std::make_unique<ProjCassini>(); break;
    case 9: case 13:
      projection = std::make_unique<ProjOblMercator>();
      variant = kind == 9 ? 1 : 0;
      break;
    case 10: projection = std::make_unique<ProjStereo>(); break;
    case 11: projection = std::make_unique<ProjNZMG>(); break;
    case 12: projection = std::make_unique<ProjTangent>(); break;
    case 14: projection = std::make_unique<ProjRDNAPTRANS>(); break;
    // Both kinds get the same class and no variant; the later SetKind call is what tells them
    // apart.
    case 15: case 16: projection = std::make_unique<ProjRectangular>(); break;
    case 17: projection = std::make_unique<ProjPolyconic>(); break;
    case 18: projection = std::make_unique<ProjLambert>(); break;
    case 19: projection = std::make_unique<ProjAlbers>(); break;
    default: return nullptr;
  }
  if (variant >= 0) projection->SetVariant(variant);
  return projection;
}

}  // namespace

std::unique_ptr<CProjection> CreateProjection(int kind, int localGridKind, const sProjectionParameters& parameters,
                                              const double localGrid[12], const sEllipsoid* ellipsoid) {
  if (kind < 1 || kind > 22 || !ellipsoid) return nullptr;
  std::unique_ptr<CProjection> projection = MakeMethod(kind);
  // Each kind from 1 to 22 has a case in MakeMethod, so this matters once the range above is
  // widened without adding one.
  if (!projection) return nullptr;
  // All values go in before Setup, which works from them. The scale is tested after Setup, and in
  // the form !(x > 0.0) so that NaN is refused as well.
  projection->SetKind(kind);
  projection->SetEllipsoid(ellipsoid);
  projection->SetOrigin(parameters.latitudeOfOrigin, parameters.longitudeOfOrigin);
  projection->SetFalseOrigin(parameters.falseEasting, parameters.falseNorthing);
  projection->SetScaleFactor(parameters.scaleFactor);
  projection->SetExtraParameters(parameters.extra1, parameters.extra2);
  // A scale factor of 0 (a missing parameter record) or worse makes no projection.
  if (!projection->Setup() || !(projection->ScaleFactor() > 0.0) || !std::isfinite(projection->ScaleFactor()))
    return nullptr;
  // Other local grid kinds, 1003 among them, get the plain projection.
  if (localGridKind != kLocalGridPointAndAzimuth && localGridKind != kLocalGridTwoCommonPoints) return projection;
  static const double kNone[12] = {};
  // A null localGrid becomes twelve zeros, so the pointers to both sets of six stay valid and
  // CLocalGrid's Setup decides whether such values will do.
  const double* sets = localGrid ? localGrid : kNone;
  // The grid takes over the projection and gets 1 or 2 as its own kind. If its Setup fails, both
  // are destroyed together.
  auto local = std::make_unique<CLocalGrid>(std::move(projection), localGridKind - 1000, sets, sets + 6);
  if (!local->Setup()) return nullptr;
  return local;
}

std::string ProjectionKindName(int kind) {
  for (const sKindName& entry : kKindNames)
    if (entry.kind == kind) return entry.name;
  return {};
}
