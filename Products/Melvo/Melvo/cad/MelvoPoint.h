#pragma once
// The 64-byte sounding record of the point buffer and of the triangulation helpers: the
// position and height the triangulation reads, the vertex normal it writes, and the flag word
// that selects records out.

#include <cstddef>
#include <cstdint>

namespace Vyk {

struct sMelvoPoint {
  double x, y, z;          // z: the current height
  float normal[3];         // unit vertex normal of the last triangulation (zero when none)
  int32_t sequence;        // running number within the load
  int32_t ping;            // ping index
  uint16_t flags;          // 0: a valid point; bit 0: rejected
  int32_t attribute;       // attribute word
  int32_t sectionId;       // section of the sounding (grid points: running number / 1000)
  uint16_t index;          // index in the section (grid points: running number % 1000)
};
static_assert(sizeof(sMelvoPoint) == 64);
static_assert(offsetof(sMelvoPoint, normal) == 24 && offsetof(sMelvoPoint, sequence) == 36 &&
              offsetof(sMelvoPoint, ping) == 40 && offsetof(sMelvoPoint, flags) == 44 &&
              offsetof(sMelvoPoint, attribute) == 48 && offsetof(sMelvoPoint, sectionId) == 52 &&
              offsetof(sMelvoPoint, index) == 56);

// A triangle as three record indices.
struct sMelvoTriangle {
  int32_t a, b, c;
};
static_assert(sizeof(sMelvoTriangle) == 12);

}  // namespace Vyk
