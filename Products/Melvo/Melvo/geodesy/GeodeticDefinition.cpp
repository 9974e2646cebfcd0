/*
 * Decodes single fields from the raw datum records of a geodetic definition. The accessors go
 * through Slot, which wraps one record in a field reader, so the bounds check on the slot number
 * sits in one place.
 */
#include "GeodeticDefinition.h"

#include "HdrRecordFields.h"

namespace {
namespace D = Vyk::HdrRecord::Datum;
constexpr std::size_t kShiftNumber = 44, kShiftType = 46;

// A slot outside 0 to 4 gets a reader of length 0 instead of a pointer beyond the array. The cast
// is there because the reader takes writable bytes; the accessors here just read.
Vyk::CHdrFields Slot(const sGeodeticDefinition& d, int slot) {
  if (slot < 0 || slot >= sGeodeticDefinition::kDatums) return Vyk::CHdrFields(nullptr, 0);
  return Vyk::CHdrFields(const_cast<uint8_t*>(d.datums[slot]), sGeodeticDefinition::kDatumRecordLength);
}
}  // namespace

int32_t sGeodeticDefinition::DatumNumber(int slot) const { return Slot(*this, slot).I32(D::Number); }
std::string sGeodeticDefinition::DatumName(int slot) const { return Slot(*this, slot).Text(D::Text, D::Name); }
std::string sGeodeticDefinition::EllipsoidName(int slot) const {
  return Slot(*this, slot).Text(D::Name, D::NameEnd);
}
int16_t sGeodeticDefinition::ShiftNumber(int slot) const { return Slot(*this, slot).Get<int16_t>(kShiftNumber); }
int16_t sGeodeticDefinition::ShiftType(int slot) const { return Slot(*this, slot).Get<int16_t>(kShiftType); }
double sGeodeticDefinition::SemiMajorAxis(int slot) const { return Slot(*this, slot).F64(D::SemiMajorAxis); }
double sGeodeticDefinition::UnitFactor(int slot) const { return Slot(*this, slot).F64(D::UnitFactor); }
double sGeodeticDefinition::InverseFlattening(int slot) const {
  return Slot(*this, slot).F64(D::InverseFlattening);
}

bool sGeodeticDefinition::IsUsableDatum(int slot) const {
  return slot >= 0 && slot < kDatums && SemiMajorAxis(slot) > 1.0 && InverseFlattening(slot) > 0.0;
}

// Stops at the first empty slot: datum numbers 3, 7, 0, 9 count as 2.
int sGeodeticDefinition::CountDatums() const {
  int n = 0;
  while (n < kDatums && DatumNumber(n) != 0) ++n;
  return n;
}
