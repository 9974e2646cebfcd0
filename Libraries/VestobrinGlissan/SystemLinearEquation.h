// Dense linear systems for the spline fits: storage, and the solve by Gaussian elimination with
// partial pivoting in the manner of LINPACK's DGEFA (factor) and DGESL (solve, no transpose).
//
// The matrix is stored column by column (element (row i, column j) at [j * order + i]), as
// LINPACK stores it, so the column updates of the elimination run over contiguous memory.
#pragma once

#include <cstddef>
#include <memory>

namespace Vyk::Vestobrin {

class CSystemLinearEquationBase {
public:
  CSystemLinearEquationBase() = default;
  CSystemLinearEquationBase(const CSystemLinearEquationBase&) = delete;
  CSystemLinearEquationBase& operator=(const CSystemLinearEquationBase&) = delete;

  // Ensures room for a system of the given order; grows only. 0, or -1 when memory is short
  // (the arrays are then freed).
  virtual int Reserve(int order) = 0;
  virtual ~CSystemLinearEquationBase() = default;
  // Solves the system of order n + 3 in place: 0, or -1 on a zero pivot.
  virtual int Solve(int n) = 0;
  // Fills the system of order n + 3 for n active points; -1 when Reserve fails, else 0.
  virtual int Build(int n, double smoothing) = 0;
  // Frees the arrays; capacity 0.
  virtual void Free() = 0;

  // The arrays of the current system (valid up to the capacity).
  double* Matrix() { return m_matrix.get(); }
  double* RightHandSide() { return m_rhs.get(); }
  const int* Pivots() const { return m_pivots.get(); }
  int Capacity() const { return m_capacity; }

protected:
  std::unique_ptr<double[]> m_matrix;  // order * order, column by column
  std::unique_ptr<double[]> m_rhs;     // right-hand side; the solution after Solve
  std::unique_ptr<double[]> m_work;    // scratch vector of the order
  std::unique_ptr<int[]> m_pivots;     // row chosen as pivot for each column (0-based)
  int m_capacity = 0;
};

class CSystemLinearEquation : public CSystemLinearEquationBase {
public:
  int Reserve(int order) override;
  int Solve(int n) override;
  void Free() override;

  // Factorises the order x order matrix in place (DGEFA). Returns 0, or the 1-based column of
  // the last zero pivot.
  static int Factor(double* a, int order, int* pivots);
  // Solves with the factors in place (DGESL, job 0).
  static void SolveFactored(const double* a, int order, const int* pivots, double* b);
};

}  // namespace Vyk::Vestobrin
