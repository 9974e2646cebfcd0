#include "LatitudeFunctions.h"

#include <cmath>

namespace Vyk::Geodesy {

double NormalizeLongitude(double lambda) {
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

bool LatitudeFromIsometric(double psi, double e, double& phi) {
  const double expPsi = std::exp(psi);
  phi = 2.0 * std::atan(expPsi) - kHalfPi;
  if (e == 0.0) return std::isfinite(phi);
  const double halfE = e / 2.0;
  for (int i = 0; i < kMaxIterations; ++i) {
    const double es = e * std::sin(phi);
    const double next = 2.0 * std::atan(expPsi * std::pow((1.0 + es) / (1.0 - es), halfE)) - kHalfPi;
    const double step = next - phi;
    phi = next;
    if (std::fabs(step) < kIterationTolerance) return std::isfinite(phi);
  }
  return false;
}

bool LatitudeFromConformal(double chi, double e, double& phi) {
  if (IsNearPole(chi)) {
    // ln tan(π/4 + χ/2) runs away at the pole, where every latitude function is the identity.
    phi = chi;
    return std::isfinite(phi);
  }
  return LatitudeFromIsometric(std::log(std::tan(kPi / 4.0 + chi / 2.0)), e, phi);
}

double AuthalicQ(double phi, double e) {
  const double s = std::sin(phi);
  if (e < 1e-12) return 2.0 * s;
  const double es2 = e * e;
  const double es = e * s;
  return (1.0 - es2) * (s / (1.0 - es * es) - (1.0 / (2.0 * e)) * std::log((1.0 - es) / (1.0 + es)));
}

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
  phi = std::asin(std::fmax(-1.0, std::fmin(1.0, q / 2.0)));
  for (int i = 0; i < kMaxIterations; ++i) {
    const double s = std::sin(phi);
    const double c = std::cos(phi);
    if (std::fabs(c) < 1e-15) return std::isfinite(phi);
    const double es = e * s;
    const double w = 1.0 - es * es;
    const double step = (w * w / (2.0 * c)) *
                        (q / (1.0 - es2) - s / w + (1.0 / (2.0 * e)) * std::log((1.0 - es) / (1.0 + es)));
    phi += step;
    if (std::fabs(step) < kIterationTolerance) return std::isfinite(phi);
  }
  return false;
}

double ParallelRadiusFactor(double phi, double e) {
  const double s = std::sin(phi);
  return std::cos(phi) / std::sqrt(1.0 - e * e * s * s);
}

}  // namespace Vyk::Geodesy
