#pragma once
// Stored layouts of the per-footprint records, one table each, used by both the reader and the
// writer. They are encoded into and decoded from one block per ping (see BlockBuffer.h).
//
//   footprint (ping versions 6, 7)  int16 beam ID, int16 x, y, z, uint32 status,
//                                   uint32 status ex (version 7 only; held by     16 / 12 bytes
//                                   the ping beside its footprints)
//   raw footprint (collection)      uint8 code, int16 x, y, z, int16 beam angle, tilt angle,
//                                   roll, uint32 travel time                     17 bytes
//   footprint origin                int16 dx, dy, dz, fourth, uint16 heading      10 bytes
//   combined record "KVD FOOTPRINT RAW", after its version byte:
//     int16 beam ID; int16 raw x, y, z; int16 x, y, z; uint32 status;            18 bytes (v1)
//     uint8 quality (v2 on);                                                      19 bytes (v2, v3)
//     int16 beam angle, tilt angle, roll; uint32 travel time (v4)                 29 bytes (v4)

#include <array>
#include <cstddef>

#include "Footprint.h"
#include "RecordFields.h"

namespace Vyk::KVD2::Layout {

inline constexpr std::array<sFieldDef, 6> kFootprint = {
    KVD_FIELD(Footprint, beamID), KVD_FIELD(Footprint, x),      KVD_FIELD(Footprint, y),
    KVD_FIELD(Footprint, z),      KVD_FIELD(Footprint, status), KVD_SIDE_FIELD(FootprintSide, statusEx)};
inline constexpr std::size_t kFootprintVersion6Fields = 5;

inline constexpr std::array<sFieldDef, 8> kRawFootprint = {
    KVD_FIELD(RawFootprint, code),      KVD_FIELD(RawFootprint, x),         KVD_FIELD(RawFootprint, y),
    KVD_FIELD(RawFootprint, z),         KVD_FIELD(RawFootprint, beamAngle), KVD_FIELD(RawFootprint, tiltAngle),
    KVD_FIELD(RawFootprint, roll),      KVD_FIELD(RawFootprint, travelTime)};

inline constexpr std::array<sFieldDef, 5> kOrigin = {
    KVD_FIELD(FootprintOrigin, dx), KVD_FIELD(FootprintOrigin, dy), KVD_FIELD(FootprintOrigin, dz),
    KVD_FIELD(FootprintOrigin, fourth), KVD_FIELD(FootprintOrigin, heading)};

// The combined record in four pieces, alternating between the footprint and its raw entry.
inline constexpr std::array<sFieldDef, 1> kCombinedBeam = {KVD_FIELD(Footprint, beamID)};
inline constexpr std::array<sFieldDef, 3> kCombinedRawOffset = {KVD_FIELD(RawFootprint, x), KVD_FIELD(RawFootprint, y),
                                                                KVD_FIELD(RawFootprint, z)};
inline constexpr std::array<sFieldDef, 5> kCombinedValidated = {KVD_FIELD(Footprint, x), KVD_FIELD(Footprint, y),
                                                                KVD_FIELD(Footprint, z), KVD_FIELD(Footprint, status),
                                                                KVD_FIELD(Footprint, quality)};
inline constexpr std::size_t kCombinedVersion1Validated = 4;  // no quality
inline constexpr std::array<sFieldDef, 4> kCombinedAngles = {
    KVD_FIELD(RawFootprint, beamAngle), KVD_FIELD(RawFootprint, tiltAngle), KVD_FIELD(RawFootprint, roll),
    KVD_FIELD(RawFootprint, travelTime)};

}  // namespace Vyk::KVD2::Layout
