/*
 * Converts between geographic and grid coordinates with truncated power series in one complex
 * variable. Project turns the latitude difference into an isometric one, joins it with the
 * longitude difference as theta, and evaluates a polynomial whose real part is north and imaginary
 * part east. Unproject estimates theta with the inverse polynomial, refines it against the forward
 * one, and then recovers the latitude from its real part.
 */
#include "ProjNZMG.h"

#include <cmath>
#include <complex>

#include "LatitudeFunctions.h"

using namespace Vyk::Geodesy;

namespace {

using Complex = std::complex<double>;

// The published coefficients: the isometric-latitude series (A), the forward (B) and inverse (C)
// polynomials and the latitude series (D). Latitude differences are in units of 10^5 arc-seconds.
constexpr double kA[10] = {0.6399175073, -0.1358797613, 0.063294409, -0.02526853, 0.0117879,
                           -0.0055161,   0.0026906,     -0.001333,   0.00067,     -0.00034};
// Entry k - 1 holds the coefficient of the k-th power. There is no constant term, so the origin
// maps to exactly 0.
const Complex kB[6] = {{0.7557853228, 0.0},       {0.249204646, 0.003371507}, {-0.001541739, 0.041058560},
                       {-0.10162907, 0.01727609}, {-0.26623489, -0.36249218}, {-0.6870983, -1.1651967}};
const Complex kC[6] = {{1.3231270439, 0.0},       {-0.577245789, -0.007809598}, {0.508307513, -0.112208952},
                       {-0.15094762, 0.18200602}, {1.01418179, 1.64497696},     {1.9660549, 2.5127645}};
constexpr double kD[9] = {1.5627014243, 0.5185406398, -0.03333098, -0.1052906, -0.0368594,
                          0.007317,     0.01220,      0.00394,     -0.0013};
constexpr double kDegreesToUnits = 0.036;  // 10^5 arc-seconds per degree, inverted: 3600 / 10^5
constexpr double kRadiansToDegrees = 180.0 / kPi;

}  // namespace

bool ProjNZMG::Setup() { return LoadEllipsoid(); }

bool ProjNZMG::Project(double phi, double lambda, double& northing, double& easting) const {
  // One degree north of the origin becomes 0.036, the unit that the A series expects; longitude
  // stays in radians.
  const double dPhi = (phi - m_latOrigin) * kRadiansToDegrees * kDegreesToUnits;
  double dPsi = 0.0, power = 1.0;
  for (double a : kA) {
    power *= dPhi;
    dPsi += a * power;
  }
  const Complex theta(dPsi, DeltaLambda(lambda));
  Complex zeta(0.0, 0.0), thetaPower(1.0, 0.0);
  for (const Complex& b : kB) {
    thetaPower *= theta;
    zeta += b * thetaPower;
  }
  northing = m_falseNorthing + m_a * zeta.real();
  easting = m_falseEasting + m_a * zeta.imag();
  return true;
}

bool ProjNZMG::Unproject(double northing, double easting, double& phi, double& lambda) const {
  const Complex z((northing - m_falseNorthing) / m_a, (easting - m_falseEasting) / m_a);
  Complex theta(0.0, 0.0), zPower(1.0, 0.0);
  for (const Complex& c : kC) {
    zPower *= z;
    theta += c * zPower;
  }
  // Two Newton-Raphson steps on the forward polynomial.
  for (int step = 0; step < 2; ++step) {
    // Each step is θ - (f(θ) - z)/f'(θ) put over the common denominator f'(θ). The power must be
    // raised between the two sums, since the derivative needs θ^(k-1) and the numerator θ^k.
    Complex numerator = z, denominator(0.0, 0.0), power(1.0, 0.0);
    for (int k = 1; k <= 6; ++k) {
      denominator += static_cast<double>(k) * kB[k - 1] * power;  // k·B_k·θ^(k-1)
      power *= theta;                                               // θ^k
      numerator += static_cast<double>(k - 1) * kB[k - 1] * power;  // (k-1)·B_k·θ^k
    }
    theta = numerator / denominator;
  }
  const double dPsi = theta.real();
  double series = 0.0, power = 1.0;
  for (double d : kD) {
    // The power is raised after its use, unlike in Project's series, because one factor dPsi is
    // left out here and multiplied in below.
    series += d * power;
    power *= dPsi;
  }
  phi = m_latOrigin + (dPsi * series / kDegreesToUnits) / kRadiansToDegrees;
  lambda = NormalizeLongitude(m_lonOrigin + theta.imag());
  return true;
}
