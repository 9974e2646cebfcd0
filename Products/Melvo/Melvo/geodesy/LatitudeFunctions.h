#pragma once
// The latitude functions every projection method shares: isometric, conformal and authalic
// latitudes and their inverse iterations, the reduction of longitude differences, and the
// threshold near a pole. Angles in radians; e is the first eccentricity (0 for a sphere).
//
// Each inverse iteration stops after kMaxIterations steps or when the step falls below
// kIterationTolerance (0.1 mm on a sphere of 6371007 m); it reports whether it converged, so
// that a conversion can say when it could not be trusted.

namespace Vyk::Geodesy {

inline constexpr double kPi = 3.14159265358979323846;
inline constexpr double kHalfPi = kPi / 2.0;
inline constexpr double kTwoPi = 2.0 * kPi;
// A latitude at least this far from the equator counts as at a pole (π/2 - 2e-5).
inline constexpr double kNearPole = 1.5707763267948966;
inline constexpr double kIterationTolerance = 1.5696105811844188e-11;
inline constexpr int kMaxIterations = 50;

inline bool IsNearPole(double phi) { return phi >= kNearPole || phi <= -kNearPole; }

// Brings an angle into -π..π by one turn (a value further out is reduced exactly).
double NormalizeLongitude(double lambda);

// ψ(φ) = ln tan(π/4 + φ/2) + (e/2)·ln((1 - e sin φ)/(1 + e sin φ)).
double IsometricLatitude(double phi, double e);
// χ(φ) = 2 atan(exp ψ(φ)) - π/2.
double ConformalLatitude(double phi, double e);
// φ from ψ by φ = 2 atan(exp(ψ)·((1 + e sin φ)/(1 - e sin φ))^(e/2)) - π/2. False when it did not
// converge or the result is not finite (phi holds the last value).
bool LatitudeFromIsometric(double psi, double e, double& phi);
// φ from the conformal latitude χ (the same iteration on ψ = ln tan(π/4 + χ/2)).
bool LatitudeFromConformal(double chi, double e, double& phi);

// q(φ) of the equal-area methods: (1 - e²)·(sin φ/(1 - e² sin² φ) - (1/(2e))·ln((1 - e sin φ)/(1 + e sin φ))),
// 2 sin φ on a sphere.
double AuthalicQ(double phi, double e);
// φ from the authalic latitude β (Snyder's iteration from q = qp·sin β).
bool LatitudeFromAuthalic(double beta, double e, double qp, double& phi);

// m(φ) = cos φ/√(1 - e² sin² φ).
double ParallelRadiusFactor(double phi, double e);

}  // namespace Vyk::Geodesy
