#pragma once
// Flag words, rounding, powers, interpolation and 95 % confidence factors.
// Pure functions: none allocates, throws or keeps state.

#include <cstdint>

namespace Vyk {

constexpr double DegreesToRadians = 0.017453292519943295;
constexpr double RadiansToDegrees = 57.29577951308232;
constexpr double TwoPi = 6.283185307179586;
constexpr double MinutesToDegrees = 0.016666666666666666;

// When value and mask are both non-zero: every bit of mask is set in value. Otherwise true only
// when value == mask (so (0, 0) is true and a zero mask against a non-zero value is false).
bool HasFlagBits(int32_t value, int32_t mask);
// The import plug-in's name for the same test.
inline bool TestFlags(int32_t value, int32_t mask) { return HasFlagBits(value, mask); }
void SetFlagBits(int32_t& word, int32_t mask, bool on);
// Clears the mask bits when all are set, else sets them all; returns HasFlagBits(word, mask).
bool ToggleFlagBits(int32_t& word, int32_t mask);

// Half away from zero: 2.5 -> 3, -2.5 -> -3.
int RoundToInt(double x);
// RoundToInt(x * factor) / factor; x unchanged when |x * factor| >= 2147483647.
double RoundScaled(double x, double factor);
// x rounded to n decimals (n < 0: to tens, hundreds ...), half away from zero; a result that
// rounds to zero is +0.
double RoundDecimals(double x, int n);
// x to the integer power n by repeated squaring; n = 0 gives 1, n < 0 the reciprocal.
double IntegerPower(double x, int n);

// y1 + (x - x1) / (x2 - x1) * (y2 - y1); the mean of y1 and y2 when x1 == x2; clamped to the
// range of y1 and y2 unless noClamp.
double InterpolateClamped(double x1, double x2, double y1, double y2, double x, bool noClamp);
inline double InterpolateLinear(double x1, double x2, double y1, double y2, double x, bool noClamp) {
  return InterpolateClamped(x1, x2, y1, y2, x, noClamp);
}
// result = the mean when x1 == x2, y1 at x1, y2 at x2, else linear; always written. True when
// result lies within the range of y1 and y2.
bool InterpolateInRange(double x1, double x2, double y1, double y2, double x, double& result);

// Factor of a one-sigma value for 95 % confidence in 1 to 4 dimensions; 1 otherwise.
double ConfidenceFactor(int dimensions);
double ScaleToConfidence(double sigma, int dimensions);
double ScaleFromConfidence(double value, int dimensions);

}  // namespace Vyk
