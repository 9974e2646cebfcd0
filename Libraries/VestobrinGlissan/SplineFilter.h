// The smoothing thin-plate spline fit shared by the despike filters, and their rejection rules.
//
// A filter loads the unflagged points of a batch, normalises them, computes the kernel between
// every pair of loaded points once, then fits the surface to the points still active, round by
// round, and flags the points whose residual exceeds a threshold derived from the fit itself:
//   - the horizontal rules (CFilter_ASD, CFilter_LL): an iterative first pass that drops the four
//     extreme points of each round, the 2-lambda rule, then a second, tighter pass;
//   - the vertical rules (CFilter_VASD): one iterative pass dropping the two extreme residuals,
//     then the p1 * sigma rule.
// The surface is f(p) = sum_j w_j K(p, j) + a0 + a1 x_p + a2 y_p over the active points j.
#pragma once

#include "SystemLinearEquation.h"
#include "VestobrinGlissan.h"

#include <cmath>
#include <cstdint>
#include <vector>

namespace Vyk::Vestobrin {

// ---- Rejection rules -------------------------------------------------------------------------
// Final rule of the horizontal first pass (threshold 2 lambda) and the vertical rule
// (threshold p1 sigma): a residual exactly at the threshold is rejected.
inline bool IsAtOrBeyond(double residual, double threshold) { return std::fabs(residual) >= threshold; }
// Second horizontal pass: a residual exactly at the threshold is kept.
inline bool IsBeyond(double residual, double threshold) { return std::fabs(residual) > threshold; }
// An iterative pass ends when fewer than half of the loaded points were active in the round,
// or when lambda exceeds sigma (it repeats only while lambda <= sigma).
inline bool IterationEnds(std::size_t active, std::size_t loaded, double lambda, double sigma) {
  if (static_cast<double>(active) < 0.5 * static_cast<double>(loaded)) return true;
  return !(lambda <= sigma);
}

// What one round of an iterative pass saw; kept per call for diagnostics and tests.
struct sRound {
  int active = 0;       // active points fitted in the round
  double lambda = 0.0;  // lambda (horizontal) or lambda' (vertical) of the round
  double sigma = 0.0;   // sigma of the round's residuals
};

// Largest batch one call accepts (after leaving out flagged points). The kernel and the system
// each take the square of the count in doubles; the program sends a few hundred points at most.
constexpr std::size_t kMaxLoadedPoints = 4096;

class CSplineFilter : public CSystemLinearEquation {
public:
  uint32_t m_mask = 0;
  double m_p1 = 3.0;
  double m_p2 = 2.0;
  double m_p3 = 0.5;
  double m_xMin = 1e99, m_yMin = 1e99, m_xMax = -1e99, m_yMax = -1e99;

  // Loads, fits and flags one batch; 1 on success, 0 on a failed step (no flag changed).
  virtual int Execute(uint32_t count, VESTOBRIN_POINT_ASD* points) = 0;

  // Fills the system of order n + 3 for the first n active points.
  int Build(int n, double smoothing) override;
  void Free() override;
  // Frees the arrays of the system and of the points.
  void FreeAll();

  // ---- Steps, public so that tests can drive them one by one ----
  // Loads the records whose flags & mask are 0 and normalises them. false on fewer than three
  // points, zero extent, a coordinate that is not finite, too many points or short memory.
  bool Load(uint32_t count, const VESTOBRIN_POINT_ASD* points);
  // Computes the kernel between every pair of loaded points.
  virtual void ComputeKernel() = 0;
  // Makes every loaded point that is not rejected active; returns the active count.
  int CollectActive();
  // Build and Solve for the active points; false when either fails or the solution is not finite.
  bool Fit(double smoothing);
  // Surface value and residual at a loaded point with the last fit.
  double SurfaceValue(std::size_t p) const;
  double Residual(std::size_t p) const { return m_z[p] - SurfaceValue(p); }

  std::size_t LoadedCount() const { return m_loaded; }
  std::size_t LoadedIndex(std::size_t p) const { return m_index[p]; }
  double X(std::size_t p) const { return m_x[p]; }  // normalised
  double Y(std::size_t p) const { return m_y[p]; }  // normalised
  double Z(std::size_t p) const { return m_z[p]; }  // as fitted (normalised for the vertical fit)
  double Kernel(std::size_t p, std::size_t q) const { return m_kernel[p * m_loaded + q]; }
  bool IsRejected(std::size_t p) const { return m_rejected[p] != 0; }
  void SetRejected(std::size_t p, bool rejected) { m_rejected[p] = rejected ? 1 : 0; }
  const std::vector<int>& Active() const { return m_active; }
  const std::vector<sRound>& Rounds() const { return m_rounds; }

protected:
  // Turns the loaded coordinates into the fit's coordinates; false when that is impossible.
  virtual bool Normalise();
  // Fills the kernel of the loaded points from kernelOf(p, q), called once for each q < p:
  // the kernel is symmetric with zeros on its diagonal.
  template <class KernelOf>
  void FillKernel(KernelOf kernelOf) {
    const std::size_t m = m_loaded;
    double* k = m_kernel.data();
    for (std::size_t p = 0; p < m; ++p) {
      k[p * m + p] = 0.0;
      for (std::size_t q = 0; q < p; ++q) {
        const double v = kernelOf(p, q);
        k[p * m + q] = v;
        k[q * m + p] = v;
      }
    }
  }
  // Horizontal rules (first pass, 2-lambda rule, second pass) on the loaded points.
  bool RunHorizontalRules();
  // Execute of the horizontal fits: load, kernel, horizontal rules, hand the flags back.
  int ExecuteHorizontal(uint32_t count, VESTOBRIN_POINT_ASD* points);
  // Vertical rules (iterative pass, p1 * sigma rule); zScale and zMin undo the z normalisation.
  bool RunVerticalRules(double zMin, double zScale);
  // ORs the mask into the caller's record of every rejected loaded point.
  void HandBack(VESTOBRIN_POINT_ASD* points) const;
  double MeanActiveZ() const;

  std::size_t m_loaded = 0;
  std::vector<uint32_t> m_index;   // record index in the caller's batch
  std::vector<double> m_x, m_y, m_z;
  std::vector<uint8_t> m_rejected;  // the mask bit of the point, kept apart from the caller's flags
  std::vector<double> m_kernel;    // m_loaded x m_loaded, row p = K(p, .)
  std::vector<int> m_active;       // loaded indexes of the active points
  std::vector<sRound> m_rounds;
};

// Height over the plane: kernel r^2 ln r^2 over normalised x and y.
class CFilter_ASD : public CSplineFilter {
public:
  int Execute(uint32_t count, VESTOBRIN_POINT_ASD* points) override;
  void ComputeKernel() override;
};

// Distances in three dimensions: z is normalised too, and the kernel reads the logarithm table.
class CFilter_VASD : public CSplineFilter {
public:
  double m_zMin = 1e99, m_zMax = -1e99, m_zScale = 1.0;

  int Execute(uint32_t count, VESTOBRIN_POINT_ASD* points) override;
  void ComputeKernel() override;

protected:
  bool Normalise() override;
};

// Ping-frame variant: x is the beam number, y the ping number within the frame, both on the
// 1/30 grid of the frame kernel table; horizontal rules.
class CFilter_LL : public CSplineFilter {
public:
  int Execute(uint32_t count, VESTOBRIN_POINT_ASD* points) override;
  void ComputeKernel() override;

protected:
  bool Normalise() override;
  std::vector<int> m_beam, m_ping;  // grid coordinates, -1 when off the table
};

}  // namespace Vyk::Vestobrin
