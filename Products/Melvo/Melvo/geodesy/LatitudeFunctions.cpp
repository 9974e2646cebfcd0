/*
 * Converts geodetic latitude to and from the auxiliary latitudes behind conformal and equal-area
 * projections, and wraps longitudes. The forward functions are closed formulas. The isometric and
 * conformal inverses share one fixed-point loop, LatitudeFromChi, while the authalic inverse runs
 * its own Newton loop. Nothing is kept between calls, so a round trip needs the same e in both
 * directions.
 */
#include "LatitudeFunctions.h"

#include <cmath>

namespace Vyk::Geodesy {

double NormalizeLongitude(double lambda) {
  // One turn is plain arithmetic: 10.0 becomes 3.717, still above π, and the remainder below then
  // makes it -2.566. Exactly π and exactly -π both stay as they are.
  if (lambda > kPi) {
    lambda -= kTwoPi;
  } else if (lambda < -kPi) {
    lambda += kTwoPi;
  }
  if (lambda > kPi || lambda < -kPi) lambda = std::remainder(lambda, kTwoPi);
  return lambda;
}

double IsometricLatitude(double phi, double e) {
  const double es = e * std::sin(phi);
  return std::log(std::tan(kPi / 4.0 + phi / 2.0)) + (e / 2.0) * std::log((1.0 - es) / (1.0 + es));
}

double ConformalLatitude(double phi, double e) {
  return 2.0 * std::atan(std::exp(IsometricLatitude(phi, e))) - kHalfPi;
}

namespace {

// φ from its conformal latitude χ, given exp ψ = tan(π/4 + χ/2) as well.
bool LatitudeFromChi(double chi, double expPsi, double e, double& phi) {
  phi = chi;
  if (e == 0.0) return std::isfinite(phi);
  // The iteration starts from the series of the latitude in the conformal latitude (to e^8), which
  // is already within about 1e-11 radians: one step then confirms it.
  {
    const double e2 = e * e, e4 = e2 * e2, e6 = e4 * e2, e8 = e4 * e4;
    const double s2 = std::sin(2.0 * chi), c2 = std::cos(2.0 * chi);
    const double s4 = 2.0 * s2 * c2, c4 = c2 * c2 - s2 * s2;
    const double s6 = s4 * c2 + c4 * s2, c6 = c4 * c2 - s4 * s2;
    const double s8 = 2.0 * s4 * c4;
    const double start = chi + (e2 / 2.0 + 5.0 * e4 / 24.0 + e6 / 12.0 + 13.0 * e8 / 360.0) * s2 +
                         (7.0 * e4 / 48.0 + 29.0 * e6 / 240.0 + 811.0 * e8 / 11520.0) * s4 +
                         (7.0 * e6 / 120.0 + 81.0 * e8 / 1120.0) * s6 + (4279.0 * e8 / 161280.0) * s8;
    (void)c6;
    // A start that is not finite or lies past a pole is dropped, and the loop begins from χ
    // itself.
    if (std::isfinite(start) && std::fabs(start) <= kHalfPi) phi = start;
  }
  const double halfE = e / 2.0;
  for (int i = 0; i < kMaxIterations; ++i) {
    const double es = e * std::sin(phi);
    // Only the eccentricity factor changes from round to round. A NaN step never passes the
    // tolerance test, so such input uses up the rounds and ends in false.
    const double next = 2.0 * std::atan(expPsi * std::pow((1.0 + es) / (1.0 - es), halfE)) - kHalfPi;
    const double step = next - phi;
    phi = next;
    if (std::fabs(step) < kIterationTolerance) return std::isfinite(phi);
  }
  return false;
}

}  // namespace

bool LatitudeFromIsometric(double psi, double e, double& phi) {
  // A ψ too large for exp gives infinity, whose arctangent is π/2, so the result is the pole and
  // not a failure.
  const double expPsi = std::exp(psi);
  return LatitudeFromChi(2.0 * std::atan(expPsi) - kHalfPi, expPsi, e, phi);
}

bool LatitudeFromConformal(double chi, double e, double& phi) {
  if (IsNearPole(chi)) {
    // tan(π/4 + χ/2) runs away at the pole, where every latitude function is the identity.
    phi = chi;
    return std::isfinite(phi);
  }
  return LatitudeFromChi(chi, std::tan(kPi / 4.0 + chi / 2.0), e, phi);
}

double AuthalicQ(double phi, double e) {
  const double s = std::sin(phi);
  // 1/(2e) cannot be evaluated at e = 0; its product with the logarithm tends to -sin φ there,
  // which leaves 2 sin φ.
  if (e < 1e-12) return 2.0 * s;
  const double es2 = e * e;
  const double es = e * s;
  return (1.0 - es2) * (s / (1.0 - es * es) - (1.0 / (2.0 * e)) * std::log((1.0 - es) / (1.0 + es)));
}

// qp must be AuthalicQ at π/2 for the same e, since q is rebuilt from it.
bool LatitudeFromAuthalic(double beta, double e, double qp, double& phi) {
  if (IsNearPole(beta)) {
    phi = beta > 0.0 ? kHalfPi : -kHalfPi;
    return true;
  }
  const double q = qp * std::sin(beta);
  if (e < 1e-12) {
    phi = beta;
    return std::isfinite(phi);
  }
  const double es2 = e * e;
  // The sphere's relation q = 2 sin φ gives the first guess; the clamp keeps rounding from pushing
  // asin out of its domain.
  phi = std::asin(std::fmax(-1.0, std::fmin(1.0, q / 2.0)));
  for (int i = 0; i < kMaxIterations; ++i) {
    const double s = std::sin(phi);
    const double c = std::cos(phi);
    if (std::fabs(c) < 1e-15) return std::isfinite(phi);
    const double es = e * s;
    const double w = 1.0 - es * es;
    // Newton's step: the miss in q divided by the slope 2(1 - e²)·cos φ/w². The cosine test above
    // leaves before this would divide by almost zero.
    const double step = (w * w / (2.0 * c)) *
                        (q / (1.0 - es2) - s / w + (1.0 / (2.0 * e)) * std::log((1.0 - es) / (1.0 + es)));
    phi += step;
    if (std::fabs(step) < kIterationTolerance) return std::isfinite(phi);
  }
  return false;
}

// The radius of the parallel as a fraction of the semi-major axis: 1 at the equator, 0.5 at 60° on
// a sphere.
double ParallelRadiusFactor(double phi, double e) {
  const double s = std::sin(phi);
  return std::cos(phi) / std::sqrt(1.0 - e * e * s * s);
}

}  // namespace Vyk::Geodesy
