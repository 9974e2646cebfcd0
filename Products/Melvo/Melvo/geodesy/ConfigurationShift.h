#pragma once
// The datum shift a geodetic configuration makes for its two datums: the one place that picks
// the shift class, so that the catalogue-driven datum-shift factory can take its place.
//
// Today: the parameter methods (seven- and ten-parameter Helmert of types 0, 10, 20, 30 and the
// RDNAPTRANS types 4, 5, 8, 9 on their stored parameters), Molodensky (11) and the North Sea
// zones (1). Shift types that need a grid or a national method (NADCON, NTv2, OSTN02, OSi/OSNI,
// the grid shifts 13 and 14) get no shift: conversions between the two datums then fail rather
// than pass points through unshifted.

#include <cstdint>
#include <memory>

#include "DatumShift.h"

// A shift from the source to the target ellipsoid (neither owned; both must outlive the shift)
// for the transformation block (88 bytes laid out as record 246), with the pair's rotation centre
// (record 188, 40 bytes) and epoch record (247, 40 bytes; either may be null); null when the
// block's shift type has no method here.
std::unique_ptr<CDatumShift> MakeConfigurationShift(const uint8_t* block, const uint8_t* rotationCentre,
                                                    const uint8_t* epoch, const sEllipsoid* source,
                                                    const sEllipsoid* target);
