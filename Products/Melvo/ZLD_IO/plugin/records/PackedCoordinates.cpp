/*
 * Converts metre triples to scaled integers and chooses the resolution mode that goes with them.
 * PackCoordinates handles one triple, and PackCommonMode calls it for several that must share a
 * mode. The integers mean nothing without the returned mode, so callers have to store both
 * together.
 */
#include "PackedCoordinates.h"

#include <cmath>

#include "NumericHelpers.h"

namespace Vyk::KVD2 {

namespace {

// Scale factor that turns metres into the units of a packing mode; modes that pack as from
// metres give 1.
double ScaleOf(uint32_t mode) {
  switch (mode & kModeMask) {
    case kModeMillimetres: return 1000.0;
    case kModeCentimetres: return 100.0;
    case kModeDecimetres: return 10.0;
    default: return 1.0;
  }
}

uint32_t CoarserMode(uint32_t mode) {
  switch (mode & kModeMask) {
    case kModeMillimetres: return kModeCentimetres;
    case kModeCentimetres: return kModeDecimetres;
    default: return kModeMetres;
  }
}

bool Exceeds(double v, double limit) { return !(std::fabs(v) <= limit); }  // NaN exceeds

// The range is symmetric, so -2147483648 or -32768 does not come out. Clamping comes before
// rounding to keep the value within integer range.
int32_t ClampRound(double v, int32_t limit) {
  if (std::isnan(v)) return 0;
  const double l = static_cast<double>(limit);
  if (v >= l) return limit;
  if (v <= -l) return -limit;
  return RoundToInt(v);
}

}  // namespace

int ModeRank(uint32_t mode) {
  switch (mode & kModeMask) {
    case kModeMillimetres: return 0;
    case kModeCentimetres: return 1;
    case kModeDecimetres: return 2;
    default: return 3;
  }
}

sPackResult PackCoordinates(double x, double y, double z, uint32_t startMode, int32_t limit) {
  uint32_t mode = startMode & kModeMask;
  if (ModeRank(mode) == 3) mode = kModeMetres;
  const double s = ScaleOf(mode);
  double v[3] = {x * s, y * s, z * s};
  const double l = static_cast<double>(limit);
  // For 500 m from millimetres with the limit 32767, the value goes from 500000 to 50000 to 5000
  // and ends in decimetres. Infinity and NaN keep the loop going until it reaches metres.
  while (Exceeds(v[0], l) || Exceeds(v[1], l) || Exceeds(v[2], l)) {
    if (mode == kModeMetres) break;  // clamped below
    mode = CoarserMode(mode);
    for (double& c : v) c *= 0.1;
  }
  sPackResult r;
  r.mode = mode;
  r.value = {ClampRound(v[0], limit), ClampRound(v[1], limit), ClampRound(v[2], limit)};
  return r;
}

// 100000 cm gives (0, 3, 1699), as 3 * 32767 + 1699 = 100000. A negative height makes both parts
// negative.
sPackedTriple PackVerticalOnly(int32_t centimetres) { return {0, centimetres / 32767, centimetres % 32767}; }

uint8_t ModeToResolutionCode(uint32_t status) {
  switch (status & kModeMask) {
    case kModeMillimetres: return 1;
    case kModeCentimetres: return 2;
    case kModeDecimetres: return 3;
    case kModeMetres: return 4;
    case kModeVerticalOnly: return 5;
    default: return 2;
  }
}

uint32_t PackCommonMode(const sMetres* values, sPackedTriple* out, int count, uint32_t startMode, int32_t limit) {
  uint32_t coarsest = startMode & kModeMask;
  if (ModeRank(coarsest) == 3) coarsest = kModeMetres;
  constexpr int kMaxTriples = 8;
  uint32_t ended[kMaxTriples];
  // Entries of out past the eighth are not written.
  if (count > kMaxTriples) count = kMaxTriples;
  for (int i = 0; i < count; ++i) {
    const sPackResult r = PackCoordinates(values[i].x, values[i].y, values[i].z, startMode, limit);
    out[i] = r.value;
    ended[i] = r.mode;
    if (ModeRank(r.mode) > ModeRank(coarsest)) coarsest = r.mode;
  }
  // A triple that ended in a finer mode is packed again from the coarsest; it fits there, so
  // it ends in that mode too. Triples already in it keep their values.
  for (int i = 0; i < count; ++i)
    if (ended[i] != coarsest) out[i] = PackCoordinates(values[i].x, values[i].y, values[i].z, coarsest, limit).value;
  return coarsest;
}

int32_t TruncateToInt32(double value) {
  if (std::isnan(value)) return 0;
  // The bounds are tested before the cast, because casting a double outside the int32 range is
  // undefined.
  if (value >= 2147483647.0) return INT32_MAX;
  if (value <= -2147483648.0) return INT32_MIN;
  return static_cast<int32_t>(value);
}

}  // namespace Vyk::KVD2
