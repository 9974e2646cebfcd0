#pragma once
// Least-squares fit of y = slope * x + intercept, built up point by point.

#include <cstdint>

namespace Vyk {

class CLinearRegression {
 public:
  struct sPair {
    double x;
    double y;
  };

  CLinearRegression() = default;
  // Adds every pair in order (pairs may be null when count is 0).
  CLinearRegression(const sPair* pairs, int32_t count);
  virtual ~CLinearRegression() = default;

  virtual void AddPoint(double x, double y);
  virtual double GetIntercept() const { return m_intercept; }
  virtual double GetSlope() const { return m_slope; }
  virtual double Estimate(double x) const { return m_slope * x + m_intercept; }

  // Fits the points added so far; with two points or fewer nothing changes.
  void Compute();
  int32_t Count() const { return m_count; }
  double GetR2() const { return m_r2; }
  double GetR() const { return m_r; }
  double GetStandardError() const { return m_standardError; }

 private:
  int32_t m_count = 0;
  double m_sumX = 0, m_sumY = 0, m_sumXX = 0, m_sumYY = 0, m_sumXY = 0;
  double m_intercept = 0, m_slope = 0, m_r2 = 0, m_r = 0, m_standardError = 0;
};

}  // namespace Vyk
