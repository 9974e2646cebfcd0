#pragma once
// The direction of an integer vector in radians (-pi to pi), single precision. The vertical
// component comes first, as in atan2.

#include <cstdint>

namespace Vyk {

float VectorAngle(int32_t y, int32_t x);

}  // namespace Vyk
