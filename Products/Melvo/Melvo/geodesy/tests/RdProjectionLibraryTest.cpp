// The RD projection's binding of DutchGridTrans: the real library from the program's folder
// against its own TransformBESSEL2RD, and a stand-in with known corrections from a folder the
// test names.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <string>

#include "DynamicLibrary.h"
#include "Ellipsoid.h"
#include "LatitudeFunctions.h"
#include "ProjStereo.h"
#include "ProjectionFactory.h"

namespace {

constexpr double kDeg = Vyk::Geodesy::kPi / 180.0;

const sEllipsoid& Bessel() {
  static const sEllipsoid e = [] {
    sEllipsoid b;
    b.InitFromFlattening("Bessel 1841", 6377397.155, 299.1528128, 1.0);
    return b;
  }();
  return e;
}

sProjectionParameters RdParameters() {
  sProjectionParameters p;
  p.latitudeOfOrigin = (52 + 9 / 60.0 + 22.178 / 3600.0) * kDeg;
  p.longitudeOfOrigin = (5 + 23 / 60.0 + 15.5 / 3600.0) * kDeg;
  p.falseEasting = 155000;
  p.falseNorthing = 463000;
  p.scaleFactor = 0.9999079;
  return p;
}

void SetUpRd(ProjRDNAPTRANS& rd) {
  const sProjectionParameters p = RdParameters();
  rd.SetEllipsoid(&Bessel());
  rd.SetOrigin(p.latitudeOfOrigin, p.longitudeOfOrigin);
  rd.SetFalseOrigin(p.falseEasting, p.falseNorthing);
  rd.SetScaleFactor(p.scaleFactor);
  ASSERT_TRUE(rd.Setup());
}

TEST(RdProjectionLibraryTest, KindFourteenEqualsTheLibrarysOwnTransformation) {
  // The library lies in the program's folder (the tests' folder), as the build puts it there.
  auto projection = CreateProjection(14, 0, RdParameters(), nullptr, &Bessel());
  ASSERT_TRUE(projection);
  auto& rd = dynamic_cast<ProjRDNAPTRANS&>(*projection);
  if (!rd.IsCorrectionBound()) GTEST_SKIP() << "DutchGridTrans.so is not in " << Vyk::DynLib::ProgramFolder();
  Vyk::DynLib::CLibrary library;
  ASSERT_TRUE(library.Load("DutchGridTrans.dll")) << library.ErrorText();
  auto bessel2Rd = library.Function<ProjRDNAPTRANS::Correction>("TransformBESSEL2RD");
  ASSERT_TRUE(bessel2Rd);
  int corrected = 0;
  for (double lat = 50.6; lat <= 53.6; lat += 0.25) {
    for (double lon = 3.2; lon <= 7.3; lon += 0.3) {
      SCOPED_TRACE(testing::Message() << lat << " " << lon);
      double x = 0, y = 0;
      bessel2Rd(lat, lon, &x, &y);
      double northing = 0, easting = 0;
      ASSERT_TRUE(rd.Project(lat * kDeg, lon * kDeg, northing, easting));
      EXPECT_NEAR(easting, x, 0.001);
      EXPECT_NEAR(northing, y, 0.001);
      double plainN = 0, plainE = 0;
      rd.ProjStereo::Project(lat * kDeg, lon * kDeg, plainN, plainE);
      if (std::hypot(plainN - northing, plainE - easting) > 0.01) ++corrected;
      double phi = 0, lambda = 0;
      ASSERT_TRUE(rd.Unproject(northing, easting, phi, lambda));
      EXPECT_NEAR(phi / kDeg, lat, 1e-8);
      EXPECT_NEAR(lambda / kDeg, lon, 1e-8);
    }
  }
  // The correction grid reached the projection (it moves points by up to decimetres).
  EXPECT_GT(corrected, 50);
}

TEST(RdProjectionLibraryTest, AStandInLibraryCorrectsBothWays) {
  ProjRDNAPTRANS fake(MELVO_FAKE_DUTCHGRIDTRANS_DIR);
  ASSERT_TRUE(fake.IsCorrectionBound());
  SetUpRd(fake);
  ProjStereo plain;
  plain.SetEllipsoid(&Bessel());
  const sProjectionParameters p = RdParameters();
  plain.SetOrigin(p.latitudeOfOrigin, p.longitudeOfOrigin);
  plain.SetFalseOrigin(p.falseEasting, p.falseNorthing);
  plain.SetScaleFactor(p.scaleFactor);
  ASSERT_TRUE(plain.Setup());
  double n1 = 0, e1 = 0, n2 = 0, e2 = 0;
  ASSERT_TRUE(fake.Project(53 * kDeg, 6 * kDeg, n1, e1));
  ASSERT_TRUE(plain.Project(53 * kDeg, 6 * kDeg, n2, e2));
  EXPECT_NEAR(e1 - e2, 1.5, 1e-9);
  EXPECT_NEAR(n1 - n2, -2.25, 1e-9);
  double phi = 0, lambda = 0;
  ASSERT_TRUE(fake.Unproject(n1, e1, phi, lambda));
  EXPECT_NEAR(phi / kDeg, 53, 1e-10);
  EXPECT_NEAR(lambda / kDeg, 6, 1e-10);
}

TEST(RdProjectionLibraryTest, IsNotLoadedFromTheWorkingFolder) {
  // A relative folder is refused: the library comes only from the program's folder or an
  // absolute folder the caller names.
  ProjRDNAPTRANS relative("fake-dutchgridtrans");
  EXPECT_FALSE(relative.IsCorrectionBound());
}

}  // namespace
