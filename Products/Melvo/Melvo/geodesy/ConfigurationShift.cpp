/*
 * Picks a shift class by the block's shift type and fills it with the ellipsoids, the decoded
 * parameters and, where the rotation-centre record asks for one, an extra offset.
 */
#include "ConfigurationShift.h"

#include "ED50WGS84Sea.h"
#include "HdrRecordFields.h"
#include "Molodensky.h"

std::unique_ptr<CDatumShift> MakeConfigurationShift(const uint8_t* block, const uint8_t* rotationCentre,
                                                    const uint8_t* /*epoch*/, const sEllipsoid* source,
                                                    const sEllipsoid* target) {
  if (!block || !source || !target) return nullptr;
  const sTransformationBlock parameters = DecodeTransformationBlock(block);
  std::unique_ptr<CDatumShift> shift;
  switch (parameters.shiftType) {
    case 0: case 10: case 20: case 30:  // seven and ten parameters
    case 4: case 5: case 8: case 9:     // RDNAPTRANS on its stored parameters
      shift = std::make_unique<CDatumShift>();
      break;
    case 11: shift = std::make_unique<CMolodensky>(); break;
    case 1: shift = std::make_unique<CED50WGS84Sea>(); break;
    // No fallback shift is made, so the caller must handle null for other types as well as for a
    // null block or ellipsoid.
    default: return nullptr;
  }
  shift->SetEllipsoids(source, target);
  shift->SetParameters(parameters);
  shift->SetShiftId(parameters.shiftNumber);
  if (rotationCentre) {
    namespace L = Vyk::HdrRecord::DatumLink;
    // The cast only satisfies the reader's parameter type; the record is just read here.
    const Vyk::CHdrFields centre(const_cast<uint8_t*>(rotationCentre), L::Length);
    if (centre.I32(L::Kind) == 1)
      shift->SetExtraOffset(1, centre.F64(L::Doubles), centre.F64(L::Doubles + 8), centre.F64(L::Doubles + 16));
  }
  return shift;
}
