/*
 * Makes the datum shift object for a shift type and attaches the grids and prime meridians that
 * the shift list names. Each attaching function loads the list anew, finds the entry by id and
 * checks its type before it creates anything. CreateDatumShift picks the class, attaches grids for
 * types 2, 3 and 12, then hands over ellipsoids, id, parameters and centre. Prime meridians are
 * not part of that path; callers attach them separately.
 */
#include "DatumShiftFactory.h"

#include "DataFolders.h"
#include "ED50WGS84Sea.h"
#include "GridDatumShifts.h"
#include "Molodensky.h"
#include "OSIOSNIShift.h"
#include "OSTN02Shift.h"
#include "ShiftGrids.h"
#include "ShiftList.h"
#include "SpheroidList.h"

bool AttachShiftGrid(int32_t shiftId, double a, double inverseF, CDatumShift* shift, sEllipsoid* ellipsoid,
                     bool forSource) {
  CShiftList shifts;
  shifts.LoadDefault();
  const CShiftInfo* entry = shifts.FindById(shiftId);
  if (!entry) return false;
  auto* nadcon = dynamic_cast<CNadConShift*>(shift);
  // Type 2 fails without a CNadConShift, type 3 fails without an ellipsoid, and any other type
  // fails outright. The cast of a null shift gives null, so type 3 callers may pass none.
  if (entry->type == 2 ? !nadcon : entry->type == 3 ? !ellipsoid : true) return false;
  CSpheroidList spheroids;
  spheroids.LoadDefault();
  const CSpheroidInfo* spheroid = spheroids.FindByAxis(a, inverseF);
  if (!spheroid) return false;
  // A different spheroid counts as success with nothing attached: the factory offers both source
  // and target, and the grid belongs only with the one the entry names.
  if (spheroid->number != entry->ellipsoidNumber) return true;
  auto grid = std::make_unique<NadConGrid>(entry->fileName, entry->type);
  if (entry->type == 2) {
    // The name must be read before the move, which leaves grid null.
    nadcon->SetGridFileName(grid->FileName());
    nadcon->SetShiftGrid(std::move(grid), forSource);
  } else {
    ellipsoid->shift_grid = std::move(grid);
  }
  return true;
}

bool AttachNTv2Grid(int32_t shiftId, CNTv2Shift* shift) {
  CShiftList shifts;
  shifts.LoadDefault();
  const CShiftInfo* entry = shifts.FindById(shiftId);
  if (!entry || entry->type != 12 || !shift) return false;
  auto holder = std::make_unique<NTv2Holder>(entry->fileName);
  shift->SetGridFileName(holder->FileName());
  shift->SetNTv2Grid(std::move(holder));
  return true;
}

bool AttachPrimeMeridian(int32_t shiftId, sEllipsoid* ellipsoid) {
  CShiftList shifts;
  shifts.LoadDefault();
  const CShiftInfo* entry = shifts.FindById(shiftId);
  if (!entry || entry->type != 8900 || !ellipsoid) return false;
  auto meridian = std::make_unique<PrimeMeridian>();
  meridian->code = 8900;
  // Packed degrees become radians: 2.2014 is 2 degrees 20 minutes 14 seconds, or 2.33722 degrees,
  // stored as about 0.04079.
  meridian->longitude = PackedDmsToDegrees(entry->value) * 0.017453292519943295;
  meridian->name = entry->displayName;
  ellipsoid->prime_meridian = std::move(meridian);
  return true;
}

// Both work in radians and do not wrap: 3.12 plus 0.04 gives 3.16, beyond pi.
double add_prime_meridian(const PrimeMeridian& meridian, double longitude) { return longitude + meridian.longitude; }
double subtract_prime_meridian(const PrimeMeridian& meridian, double longitude) { return longitude - meridian.longitude; }

namespace {

// A unit factor of 0 counts as 1, so the axis is then taken as metres already.
double AxisInMetres(const sEllipsoid& e) { return e.a * (e.unit_factor != 0 ? e.unit_factor : 1.0); }
double InverseFlattening(const sEllipsoid& e) { return e.flattening != 0 ? 1.0 / e.flattening : 0.0; }

}  // namespace

std::unique_ptr<CDatumShift> CreateDatumShift(const sTransformationBlock& block, int32_t shiftType,
                                              const sDatumShiftSetup& setup) {
  std::unique_ptr<CDatumShift> shift;
  switch (shiftType) {
    case 0:
    case 4:
    case 5:
    case 8:
    case 9:
    case 10:
    case 20:
    case 30:
    case 8900: shift = std::make_unique<CDatumShift>(); break;
    case 1: shift = std::make_unique<CED50WGS84Sea>(); break;
    case 2: {
      auto nadcon = std::make_unique<CNadConShift>();
      if (setup.source) AttachShiftGrid(block.shiftNumber, AxisInMetres(*setup.source), InverseFlattening(*setup.source), nadcon.get(), nullptr, true);
      if (setup.target) AttachShiftGrid(block.shiftNumber, AxisInMetres(*setup.target), InverseFlattening(*setup.target), nadcon.get(), nullptr, false);
      shift = std::move(nadcon);
      break;
    }
    case 3:
      // Here the grids go to the caller's ellipsoid records, which are modified; the shift made
      // below receives none itself.
      for (sEllipsoid* e : {setup.source, setup.target})
        if (e) AttachShiftGrid(block.shiftNumber, AxisInMetres(*e), InverseFlattening(*e), nullptr, e);
      shift = std::make_unique<CNadConShift>();
      break;
    case 6: shift = std::make_unique<COSTN02Shift>(); break;
    case 7: shift = std::make_unique<COSIOSNIShift>(); break;
    case 11: shift = std::make_unique<CMolodensky>(); break;
    case 12: {
      auto ntv2 = std::make_unique<CNTv2Shift>();
      AttachNTv2Grid(block.shiftNumber, ntv2.get());
      shift = std::move(ntv2);
      break;
    }
    default: return nullptr;
  }
  shift->SetEllipsoids(setup.source, setup.target);
  if (shiftType == 6) {
    auto* ostn = static_cast<COSTN02Shift*>(shift.get());
    ostn->SetDataFolder(Vyk::DataDirectory() + "/Shift");
    auto grids = std::make_unique<BinGridPair>(COSTN02Shift::kEastFile, COSTN02Shift::kNorthFile, 6);
    // With a negative state the pair is dropped, but the shift is still returned.
    if (grids->State() >= 0) ostn->SetShiftGrids(std::move(grids));
  }
  shift->SetShiftId(block.shiftNumber);
  sTransformationBlock parameters = block;
  // Conventions 0 and 1 as the record gives them; any other keeps the shift's default.
  if (parameters.rotationConvention != 0 && parameters.rotationConvention != 1)
    parameters.rotationConvention = shift->RotationConvention();
  shift->SetParameters(parameters);
  shift->SetExtraOffset(setup.centreMode, setup.centre[0], setup.centre[1], setup.centre[2]);
  shift->IsReady();
  return shift;
}
