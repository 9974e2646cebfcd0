#pragma once
// Attaching the grids and prime meridians that SHIFTS.DAT entries name, and the factory that
// makes the datum shift of a shift type.

#include <cstdint>
#include <memory>

#include "DatumShift.h"
#include "Ellipsoid.h"
#include "ShiftGridInterfaces.h"

class CNTv2Shift;

// Looks the shift up in SHIFTS.DAT: type 2 needs a datum shift (a CNadConShift; forSource says
// which of its ellipsoids (a, inverse_f) is), type 3 an ellipsoid record. When SPHEROID.DAT's
// entry for (a, inverse_f) (a in metres) is the spheroid the shift entry names, the NADCON grid
// of the entry's file is attached. False when the shift entry, its type or the spheroid is
// missing; true otherwise, also when the spheroid differs and nothing is attached.
bool AttachShiftGrid(int32_t shiftId, double a, double inverseF, CDatumShift* shift, sEllipsoid* ellipsoid,
                     bool forSource = true);
// Type 12 entries: the NTv2 grid of the entry's file; whether the entry was usable.
bool AttachNTv2Grid(int32_t shiftId, CNTv2Shift* shift);
// Type 8900 entries: the prime meridian (longitude packed DDD.MMSS) with the entry's name;
// whether one was attached.
bool AttachPrimeMeridian(int32_t shiftId, sEllipsoid* ellipsoid);
double add_prime_meridian(const PrimeMeridian& meridian, double longitude);
double subtract_prime_meridian(const PrimeMeridian& meridian, double longitude);

// What the factory needs beside the transformation block.
struct sDatumShiftSetup {
  sEllipsoid* source = nullptr;  // the grids of type 3 are attached to the records
  sEllipsoid* target = nullptr;
  int32_t centreMode = 0;        // the rotation centre (metres) with mode 1
  double centre[3] = {0, 0, 0};
};

// The datum shift of a shift type (none for an unknown type), set up from the block: ellipsoids,
// shift id, parameters, rotation convention (0 and 1 as given, otherwise the shift's default),
// rotations, rotation centre; then its readiness check runs.
std::unique_ptr<CDatumShift> CreateDatumShift(const sTransformationBlock& block, int32_t shiftType,
                                              const sDatumShiftSetup& setup);
