#pragma once
// The per-footprint records of a ping, laid out to stay small in memory: a validated footprint
// takes 13 bytes, a raw footprint 17, a footprint origin 10 (a survey holds tens of millions of
// each, so the first two are packed without padding; a footprint's intensity and extended
// status, which most surveys leave at 0, are kept by the ping beside its footprints). None of
// them is ever copied to or from a file as a struct: the ping's readers and writers encode
// every field little-endian.

#include <array>
#include <cstdint>

#include "PackedCoordinates.h"

namespace Vyk::KVD2 {

// The validated sounding of one beam: a 16-bit packed offset from the ping's validated position
// plus the footprint origin, in the footprint's own mode (the mode bits of its status). Its
// extended status is held by the ping (CPing::GetStatusEx) and stored with it (FootprintSide).
struct [[gnu::packed]] Footprint {
  int16_t beamID = 0;  // used as an unsigned 16-bit key
  int16_t x = 0;
  int16_t y = 0;
  int16_t z = 0;
  uint32_t status = 0;
  uint8_t quality = 0;

  uint16_t BeamKey() const { return static_cast<uint16_t>(beamID); }
  uint32_t GetMode() const { return status & kModeMask; }
  bool HasFlags5000() const { return (status & (0x1000u | 0x4000u)) != 0; }
  bool HasFlags8A000() const { return (status & (0x2000u | 0x8000u | 0x80000u)) != 0; }
  bool operator==(const Footprint&) const = default;
};
static_assert(sizeof(Footprint) == 13);

// The stored fields of a footprint that its ping keeps beside it: read into and written from
// this while the footprint block is decoded and encoded.
struct FootprintSide {
  uint32_t statusEx = 0;
};

// The raw measurement of one beam: a 16-bit packed offset from the ping's raw position plus the
// footprint origin, its mode as a resolution code, and three 16-bit angles
// (x 0.005494505494 degrees) and the one-way travel time in 1e-7 s.
struct [[gnu::packed]] RawFootprint {
  int16_t x = 0;
  int16_t y = 0;
  int16_t z = 0;
  int16_t beamAngle = 0;
  int16_t tiltAngle = 0;
  int16_t roll = 0;
  uint32_t travelTime = 0;
  uint8_t code = 2;

  bool operator==(const RawFootprint&) const = default;
};
static_assert(sizeof(RawFootprint) == 17);

// Offset of a footprint's origin from the ping position in centimetres, a value carried as it
// is, and the heading at the footprint as an unsigned 16-bit angle.
struct FootprintOrigin {
  int16_t dx = 0;
  int16_t dy = 0;
  int16_t dz = 0;
  int16_t fourth = 0;
  uint16_t heading = 0;

  sMetres Metres() const { return {dx * 0.01, dy * 0.01, dz * 0.01}; }
  bool operator==(const FootprintOrigin&) const = default;
};
static_assert(sizeof(FootprintOrigin) == 10);

// The TPU input of a ping: 16 bytes kept exactly as stored, decoded on demand.
//   0 uint32 sound velocity (cm/s)   4 uint16 horizontal TPU (cm)   6 uint16 vertical TPU (cm)
//   8 int16 roll (1e-4 rad)         10 int16 pitch (1e-4 rad)       12 uint16 heading (1e-4 rad)
//  14 2 bytes carried as they are
struct TpuInput {
  std::array<uint8_t, 16> bytes{};

  struct sDecoded {
    double soundVelocity = 0.0;
    double horizontalTpu = 0.0;
    double verticalTpu = 0.0;
    double roll = 0.0;
    double pitch = 0.0;
    double heading = 0.0;
  };
  sDecoded Decode() const;
  double HeadingRadians() const;
  void Set(uint32_t soundVelocity, uint16_t horizontal, uint16_t vertical, int16_t roll, int16_t pitch, uint16_t heading);
  bool operator==(const TpuInput&) const = default;
};

}  // namespace Vyk::KVD2
