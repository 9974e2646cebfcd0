// The units library's settings: mode, setting and reading the current units.

#include "Unit.h"

#include "UnitSettings.h"
#include "UnitTables.h"
#include "UserInterface.h"

#include <cmath>
#include <cstring>

using namespace Vyk::Unit;

namespace {

// An absolute difference, small enough to keep the two kinds of feet apart: 0.3048006 is about
// 0.0000000096 from the US survey foot and so counts as user defined.
constexpr double kConstantTolerance = 1e-9;
constexpr int kMaxUnitResolution = 15;
constexpr int kMaxAngUnitResolution = 35;

const char* const kCaption = "Unit.dll";
const char* const kLengthConflict =
    "You are trying to use Ulmet with different survey units. That is not possible for this application.\r\n"
    "Please close all Ulmet applications and try again.";
const char* const kAngleConflict =
    "You are trying to use Ulmet with different angle units. That is not possible for this application.\r\n"
    "Please close all Ulmet applications and try again.";

// One of the two quantities of a settings copy.
struct sQuantity {
  // Pointers to members let Apply, CurrentFactor and CurrentName serve length and angle with the
  // same code.
  double sUnitCopy::*factor;
  char (sUnitCopy::*name)[kNameSize];
  uint8_t sUnitCopy::*set;
  const char* conflictText;
};
constexpr sQuantity kLength{&sUnitCopy::lengthFactor, &sUnitCopy::lengthName, &sUnitCopy::lengthSet,
                            kLengthConflict};
constexpr sQuantity kAngle{&sUnitCopy::angleFactor, &sUnitCopy::angleName, &sUnitCopy::angleSet,
                           kAngleConflict};

// The current names are handed out as per-thread copies: the shared copy may change under
// the caller once the lock is released.
thread_local char t_lengthName[kNameSize];
// Length and angle have separate buffers, so a caller can hold both current names at once.
thread_local char t_angleName[kNameSize];

// Zero, negative, infinite and NaN factors fail here. Apply then leaves the stored factor alone,
// which the name-only setters rely on when they pass 0.0.
bool UsableFactor(double f) { return std::isfinite(f) && f > 0.0; }

// The first type from 1 to last-1 whose factor equals f (exactly, or within the tolerance).
int ConstantOf(const Vyk::Unit::sUnitType* (*table)(int), int userType, double f, bool exact) {
  // The user-defined row is left out because its table factor is 0.0; its type is the answer when
  // nothing else matches.
  for (int t = 1; t < userType; ++t) {
    double tf = table(t)->factor;
    // The exact test finds a unit chosen by SetUnit(int) or SetAngUnit(int), since those store the
    // table's own value.
    if (exact ? tf == f : std::fabs(tf - f) <= kConstantTolerance) return t;
  }
  return userType;
}

// Sets the factor, and the name when given, of one quantity of the current copy. In shared
// mode a factor that differs from one already fixed is refused and nothing changes; the
// user is told and CUnitDllException is thrown once the lock is released.
void Apply(const sQuantity& q, const char* name, double factor) {
  bool refused = false;
  {
    // The lock lasts to the end of this block. The message must come after it, or other processes
    // would wait on the lock while the user reads.
    CSettingsAccess copy;
    sUnitCopy& c = *copy;
    bool usable = UsableFactor(factor);
    // The comparison is exact: once 0.3048 is fixed, setting 0.3048 again passes, but
    // 0.304800609601219 is refused.
    if (copy.Shared() && usable && c.*q.set && c.*q.factor != factor) {
      refused = true;
    } else {
      if (name) {
        char text[kNameSize];
        // Names longer than 35 characters are cut. strncpy fills the rest of the buffer with
        // zeros, so the full-size copy below reads no undefined bytes.
        std::strncpy(text, name, kNameSize - 1);
        text[kNameSize - 1] = '\0';
        std::memcpy(c.*q.name, text, kNameSize);
      }
      // In shared mode a factor that is already fixed can only be equal here, so there is nothing
      // to store. The private copy never sets the flag, so its factor can change at any time.
      if (usable && !(copy.Shared() && c.*q.set)) {
        c.*q.factor = factor;
        if (copy.Shared()) c.*q.set = 1;
      }
    }
  }
  if (refused) {
    Vyk::Ui::Message(q.conflictText, kCaption, Vyk::Ui::MessageKind::Error, Vyk::Ui::Buttons::Ok);
    throw CUnitDllException();
  }
}

double CurrentFactor(const sQuantity& q) {
  // The lock is held until the return value has been read.
  CSettingsAccess copy;
  return (*copy).*q.factor;
}

const char* CurrentName(const sQuantity& q, char (&buffer)[kNameSize]) {
  CSettingsAccess copy;
  std::memcpy(buffer, (*copy).*q.name, kNameSize);
  buffer[kNameSize - 1] = '\0';
  return buffer;
}

}  // namespace

CUnitDllException::~CUnitDllException() = default;

const char* CUnitDllException::what() const noexcept {
  return "The units differ from those other programs have fixed";
}

void UseLocalUnitDLL() { SetSharedMode(false); }

void UseGlobalUnitDLL() { SetSharedMode(true); }

void ControlUnitDLL() {
  // The mode must change first, because CSettingsAccess chooses its copy when it is constructed.
  SetSharedMode(true);
  CSettingsAccess copy;
  // Only the flags are cleared; factors and names stay as they are until a setter replaces them.
  copy->lengthSet = 0;
  copy->angleSet = 0;
}

void SetConvToMeters(double metresPerUnit) { Apply(kLength, nullptr, metresPerUnit); }

void SetConvToDegrees(double degreesPerUnit) { Apply(kAngle, nullptr, degreesPerUnit); }

// Name and factor are fetched before Apply is called, because the getters take the same lock that
// Apply holds. Type 14 writes the current factor back.
void SetUnit(int type) {
  const char* name = GetUnitName(type);
  double factor = (type == kUserLengthType) ? GetConvToMeters() : GetConvToMeters(type);
  Apply(kLength, name, factor);
}

void SetUnit(const char* name, double metresPerUnit) { Apply(kLength, name, metresPerUnit); }

// 0.0 is not a usable factor, so only the name changes and no conflict can arise, even when the
// length factor is fixed.
void SetUnitName(const char* name) { Apply(kLength, name, 0.0); }

// A type outside the table changes nothing: its name is null and its factor of -1 is not usable.
void SetAngUnit(int type) {
  const char* name = GetAngUnitName(type);
  double factor = (type == kUserAngleType) ? GetConvToDegrees() : GetConvToDegrees(type);
  Apply(kAngle, name, factor);
}

void SetAngUnit(const char* name, double degreesPerUnit) { Apply(kAngle, name, degreesPerUnit); }

void SetAngUnitName(const char* name) { Apply(kAngle, name, 0.0); }

double GetConvToMeters() { return CurrentFactor(kLength); }

double GetConvToMeters(int type) {
  // The table holds 0.0 for the user type, so its factor has to come from the current settings.
  if (type == kUserLengthType) return GetConvToMeters();
  const sUnitType* t = LengthType(type);
  return t ? t->factor : 1.0;
}

double GetConvToDegrees() { return CurrentFactor(kAngle); }

double GetConvToDegrees(int type) {
  if (type == kUserAngleType) return GetConvToDegrees();
  const sUnitType* t = AngleType(type);
  return t ? t->factor : -1.0;
}

const char* GetUnitName() { return CurrentName(kLength, t_lengthName); }

const char* GetUnitName(int type) {
  // The user-defined type keeps the name it was given while it is the current unit.
  if (type == kUserLengthType && GetUnitConstant() == kUserLengthType) return GetUnitName();
  const sUnitType* t = LengthType(type);
  return t ? t->name : nullptr;
}

const char* GetUnitShort(int type) {
  const sUnitType* t = LengthType(type);
  return t ? t->shortName : nullptr;
}

// A current factor that matches no table row yields the user type's abbreviation, "user".
const char* GetUnitAbbr() { return GetUnitAbbr(GetUnitConstant()); }

const char* GetUnitAbbr(int type) {
  const sUnitType* t = LengthType(type);
  return t ? t->abbr : nullptr;
}

const char* GetAngUnitName() { return CurrentName(kAngle, t_angleName); }

const char* GetAngUnitName(int type) {
  if (type == kUserAngleType && GetAngUnitConstant() == kUserAngleType) return GetAngUnitName();
  const sUnitType* t = AngleType(type);
  return t ? t->name : nullptr;
}

const char* GetAngUnitShort(int type) {
  const sUnitType* t = AngleType(type);
  return t ? t->shortName : nullptr;
}

const char* GetAngUnitAbbr() { return GetAngUnitAbbr(GetAngUnitConstant()); }

const char* GetAngUnitAbbr(int type) {
  // Degrees bypass the table, whose text is "deg", to give the degree sign.
  if (type == 1) return GetDegreesAbbr();
  const sUnitType* t = AngleType(type);
  return t ? t->abbr : nullptr;
}

int GetUnitConstant() { return ConstantOf(&LengthType, kUserLengthType, GetConvToMeters(), true); }

int GetUnitConstant(double metresPerUnit) {
  return ConstantOf(&LengthType, kUserLengthType, metresPerUnit, false);
}

int GetAngUnitConstant() { return ConstantOf(&AngleType, kUserAngleType, GetConvToDegrees(), true); }

// The tolerance accepts rounded input: 0.016666666667 is still found as arc minutes, type 5.
int GetAngUnitConstant(double degreesPerUnit) {
  return ConstantOf(&AngleType, kUserAngleType, degreesPerUnit, false);
}

// Narrow text is UTF-8, where the degree sign is always available.
const char* GetDegreesAbbr() { return "\xC2\xB0"; }

const char* GetMinutesAbbr() { return "'"; }

const char* GetSecondsAbbr() { return "\""; }

int GetMaxUnitResolution() { return kMaxUnitResolution; }

int GetMaxAngUnitResolution() { return kMaxAngUnitResolution; }

// The cases are metres, international feet and US survey feet. The kilo flag affects metres only;
// other units, such as yards, get "UP".
const char* GetUPLabel(bool kilo) {
  switch (GetUnitConstant()) {
    case 1: return kilo ? "KP" : "MP";
    case 2: return "ft";
    case 4: return "ftUS";
    default: return "UP";
  }
}

// Scales under the same condition that makes GetUPLabel return "KP", so label and value agree when
// given the same flag: 1500 m become 1.5, while 1500 ft stay 1500.
double MPToUP(double value, bool kilo) { return (kilo && GetUnitConstant() == 1) ? value * 0.001 : value; }
