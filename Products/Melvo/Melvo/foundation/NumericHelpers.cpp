/*
 * Implements flag tests, rounding, integer powers, interpolation and confidence scaling as plain
 * arithmetic. Decimal rounding takes its scale from the integer power, while scaled rounding
 * checks the range before it uses the integer rounding. Both confidence conversions share one
 * factor table.
 */
#include "NumericHelpers.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace Vyk {

bool HasFlagBits(int32_t value, int32_t mask) {
  if (value != 0 && mask != 0) return (value & mask) == mask;
  return value == mask;
}

void SetFlagBits(int32_t& word, int32_t mask, bool on) {
  if (on) word |= mask;
  else word &= ~mask;
}

bool ToggleFlagBits(int32_t& word, int32_t mask) {
  // A partly set mask counts as not set: word 5 with mask 3 becomes 7, and a second toggle gives
  // 4.
  if ((word & mask) == mask) word &= ~mask;
  else word |= mask;
  return HasFlagBits(word, mask);
}

int RoundToInt(double x) {
  return static_cast<int>(x >= 0 ? std::floor(x + 0.5) : std::ceil(x - 0.5));
}

double RoundScaled(double x, double factor) {
  const double c = x * factor;
  // Beyond this limit the product would not fit the int of RoundToInt.
  if (std::fabs(c) >= 2147483647.0) return x;
  return RoundToInt(c) / factor;
}

double RoundDecimals(double x, int n) {
  double f = IntegerPower(10.0, std::abs(n));
  // For x = 1234 and n = -2, f is 0.01, floor(12.84) is 12 and the result is 1200.
  if (n < 0) f = 1.0 / f;
  const double r = std::floor(f * std::fabs(x) + 0.5) / f;
  if (r == 0.0) return 0.0;
  return x < 0 ? -r : r;
}

double IntegerPower(double x, int n) {
  // Widening and negating as unsigned gives the magnitude even for the lowest int, which has no
  // positive counterpart.
  unsigned long long e = n < 0 ? 0ULL - static_cast<unsigned long long>(static_cast<long long>(n))
                               : static_cast<unsigned long long>(n);
  double result = 1.0;
  double base = x;
  while (e != 0) {
    if (e & 1ULL) result *= base;
    base *= base;
    e >>= 1;
  }
  return n < 0 ? 1.0 / result : result;
}

double InterpolateClamped(double x1, double x2, double y1, double y2, double x, bool noClamp) {
  double y = x1 == x2 ? (y1 + y2) / 2 : y1 + (x - x1) / (x2 - x1) * (y2 - y1);
  // std::clamp needs its bounds in order, and y2 may be below y1.
  if (!noClamp) y = std::clamp(y, std::min(y1, y2), std::max(y1, y2));
  return y;
}

bool InterpolateInRange(double x1, double x2, double y1, double y2, double x, double& result) {
  if (x1 == x2) result = (y1 + y2) / 2;
  else if (x == x1) result = y1;
  else if (x == x2) result = y2;
  else result = y1 + (x - x1) / (x2 - x1) * (y2 - y1);
  return result >= std::min(y1, y2) && result <= std::max(y1, y2);
}

double ConfidenceFactor(int dimensions) {
  switch (dimensions) {
    case 1: return 1.95996428539;
    case 2: return 2.44774794454;
    case 3: return 2.79548385794;
    case 4: return 3.08021590152;
    default: return 1.0;
  }
}

double ScaleToConfidence(double sigma, int dimensions) { return sigma * ConfidenceFactor(dimensions); }
double ScaleFromConfidence(double value, int dimensions) { return value / ConfidenceFactor(dimensions); }

}  // namespace Vyk
