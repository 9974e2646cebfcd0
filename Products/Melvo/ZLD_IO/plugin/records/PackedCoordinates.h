#pragma once
// Packed coordinates of the KVD records and the status word that pings, footprints and node
// data share.
//
// A position triple is kept as three signed integers read together with a resolution mode.
// The mode lives in the bits 0x11800000 of a status word, or apart as a one-byte code:
//
//   mode bits    code  x, y, z in
//   0x10000000   1     millimetres
//   0x00000000   2     centimetres
//   0x00800000   3     decimetres
//   0x01000000   4     metres
//   0x01800000   5     vertical only: x in cm, y 0, z in cm as y * 32767 + z
//
// Other combinations of the mask unpack to (0, 0, 0) and translate to the code 2. Packing starts
// from a given mode and steps to a coarser one only while a value exceeds the limit (32767 for
// the 16-bit footprint offsets, 2147483647 for the 32-bit triples), so small offsets keep a fine
// resolution. At metres the values are clamped. Everything here is plain arithmetic.
//
// Status word: 0x10000 and 0x20000 reject, 0x40000 is the derived valid bit, 0x80000 marks an
// applied tide, 0x11800000 the mode; the other bits belong to the record.

#include <cstdint>

namespace Vyk::KVD2 {

constexpr uint32_t kModeMask = 0x11800000u;
constexpr uint32_t kModeMillimetres = 0x10000000u;
constexpr uint32_t kModeCentimetres = 0x00000000u;
constexpr uint32_t kModeDecimetres = 0x00800000u;
constexpr uint32_t kModeMetres = 0x01000000u;
constexpr uint32_t kModeVerticalOnly = 0x01800000u;

constexpr uint32_t kStatusReject1 = 0x10000u;
constexpr uint32_t kStatusReject2 = 0x20000u;
constexpr uint32_t kStatusValid = 0x40000u;
constexpr uint32_t kStatusTide = 0x80000u;

constexpr int32_t kLimit16 = 32767;
constexpr int32_t kLimit32 = 2147483647;

// The unit of the 16-bit angles of the ping records: 180 / 32760 cut after twelve decimals.
// Stored files were written with this factor, so it is kept rather than the exact quotient.
constexpr double kAngle16ToDegrees = 0.005494505494;

struct sPackedTriple {
  int32_t x = 0;
  int32_t y = 0;
  int32_t z = 0;
  bool operator==(const sPackedTriple&) const = default;
};

struct sMetres {
  double x = 0.0;
  double y = 0.0;
  double z = 0.0;
};

struct sPackResult {
  sPackedTriple value;
  uint32_t mode = kModeCentimetres;  // the mode packing ended in
};

// Packs a metre triple starting from `startMode` with the limit `limit`. A value that is not
// finite counts as beyond the limit: it ends in metres, clamped (NaN packs as 0).
sPackResult PackCoordinates(double x, double y, double z, uint32_t startMode, int32_t limit);
// Unpacks by the mode bits of `mode` (other bits are ignored). Inline: it runs for every
// footprint position asked for.
inline sMetres UnpackCoordinates(int32_t x, int32_t y, int32_t z, uint32_t mode) {
  switch (mode & kModeMask) {
    case kModeMillimetres: return {x * 0.001, y * 0.001, z * 0.001};
    case kModeCentimetres: return {x * 0.01, y * 0.01, z * 0.01};
    case kModeDecimetres: return {x * 0.1, y * 0.1, z * 0.1};
    case kModeMetres: return {static_cast<double>(x), static_cast<double>(y), static_cast<double>(z)};
    case kModeVerticalOnly:
      return {x * 0.01, 0.0, (static_cast<double>(z) + static_cast<double>(y) * 32767.0) * 0.01};
    default: return {0.0, 0.0, 0.0};
  }
}
inline sMetres UnpackCoordinates(const sPackedTriple& t, uint32_t mode) { return UnpackCoordinates(t.x, t.y, t.z, mode); }
// (0, c / 32767, c % 32767), truncated toward zero; the caller sets the vertical-only mode.
sPackedTriple PackVerticalOnly(int32_t centimetres);

uint8_t ModeToResolutionCode(uint32_t status);
inline uint32_t ResolutionCodeToMode(uint8_t code) {
  switch (code) {
    case 1: return kModeMillimetres;
    case 3: return kModeDecimetres;
    case 4: return kModeMetres;
    case 5: return kModeVerticalOnly;
    default: return kModeCentimetres;
  }
}

// Coarseness of a packing mode: millimetres 0, centimetres 1, decimetres 2, and 3 for metres
// and every mode that packs as from metres.
int ModeRank(uint32_t mode);

// Packs up to 8 metre triples so that all end in one mode: each is packed from `startMode`, then
// those that ended in a finer mode are packed again from the coarsest mode any of them reached.
// Returns that mode.
uint32_t PackCommonMode(const sMetres* values, sPackedTriple* out, int count, uint32_t startMode, int32_t limit);

// Replaces the mode bits of a status word.
constexpr uint32_t WithMode(uint32_t status, uint32_t mode) { return (status & ~kModeMask) | (mode & kModeMask); }

// The validity rule: 0x40000 set exactly when neither rejection flag is set.
constexpr uint32_t ApplyValidityRule(uint32_t status) {
  return (status & (kStatusReject1 | kStatusReject2)) ? (status & ~kStatusValid) : (status | kStatusValid);
}

// Truncates toward zero into the 32-bit range; NaN gives 0. Used by the conversions of the
// older record versions, whose values come from files.
int32_t TruncateToInt32(double value);

}  // namespace Vyk::KVD2
