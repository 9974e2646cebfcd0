#pragma once
// The units library: the current survey length unit and angle unit of the system, and
// conversions between metres, degrees and those units.
//
// The library keeps two copies of its settings. The shared copy is shared by every process
// that loads the library: the first process to set a factor fixes it, and a later process that
// asks for a different factor is told so and refused with CUnitDllException. The private copy
// belongs to this process alone (UseLocalUnitDLL). Every function works on the copy of the
// current mode; the process starts in shared mode.
//
// Texts returned as const char* are static tables, except the current unit names, which are
// copies kept per thread and valid until the same function is called again on that thread.

#include <exception>

#define UNIT_API __attribute__((visibility("default")))

// Thrown when a factor different from the one already fixed in the shared copy is set.
class UNIT_API CUnitDllException : public std::exception {
 public:
  CUnitDllException() noexcept = default;
  ~CUnitDllException() override;
  const char* what() const noexcept override;
};

// Mode.
UNIT_API void UseLocalUnitDLL();
UNIT_API void UseGlobalUnitDLL();
// Shared mode, and the shared factors are free to be fixed again by the next setter.
UNIT_API void ControlUnitDLL();

// Setting units. The setters of factors may throw CUnitDllException in shared mode.
UNIT_API void SetConvToMeters(double metresPerUnit);
UNIT_API void SetConvToDegrees(double degreesPerUnit);
UNIT_API void SetUnit(int type);
UNIT_API void SetUnit(const char* name, double metresPerUnit);
UNIT_API void SetUnitName(const char* name);
UNIT_API void SetAngUnit(int type);
UNIT_API void SetAngUnit(const char* name, double degreesPerUnit);
UNIT_API void SetAngUnitName(const char* name);

// Reading units. Length types are 1-14 (14 user defined), angle types 1-8 (8 user defined).
UNIT_API double GetConvToMeters();
UNIT_API double GetConvToMeters(int type);
UNIT_API double GetConvToDegrees();
UNIT_API double GetConvToDegrees(int type);
UNIT_API const char* GetUnitName();
UNIT_API const char* GetUnitName(int type);
UNIT_API const char* GetUnitShort(int type);
UNIT_API const char* GetUnitAbbr();
UNIT_API const char* GetUnitAbbr(int type);
UNIT_API const char* GetAngUnitName();
UNIT_API const char* GetAngUnitName(int type);
UNIT_API const char* GetAngUnitShort(int type);
UNIT_API const char* GetAngUnitAbbr();
UNIT_API const char* GetAngUnitAbbr(int type);
UNIT_API int GetUnitConstant();
UNIT_API int GetUnitConstant(double metresPerUnit);
UNIT_API int GetAngUnitConstant();
UNIT_API int GetAngUnitConstant(double degreesPerUnit);
UNIT_API const char* GetDegreesAbbr();
UNIT_API const char* GetMinutesAbbr();
UNIT_API const char* GetSecondsAbbr();
UNIT_API int GetMaxUnitResolution();
UNIT_API int GetMaxAngUnitResolution();
// The chainage label of the current unit ("KP"/"MP" for metres, "ft", "ftUS", else "UP").
UNIT_API const char* GetUPLabel(bool kilo);
UNIT_API double MPToUP(double value, bool kilo);

// Conversions with the current length factor. The pointer forms convert in place and do
// nothing for a null pointer.
UNIT_API double MetersToUnits(double x);
UNIT_API void MetersToUnits(double* x);
UNIT_API double UnitsToMeters(double x);
UNIT_API void UnitsToMeters(double* x);
UNIT_API double FeetToUnits(double x);
UNIT_API void FeetToUnits(double* x);
UNIT_API double UnitsToFeet(double x);
UNIT_API void UnitsToFeet(double* x);
UNIT_API double FeetUSToUnits(double x);
UNIT_API void FeetUSToUnits(double* x);
UNIT_API double UnitsToFeetUS(double x);
UNIT_API void UnitsToFeetUS(double* x);
UNIT_API double NMToUnits(double x);
UNIT_API void NMToUnits(double* x);
UNIT_API double UnitsToNM(double x);
UNIT_API void UnitsToNM(double* x);
// Speeds: units per second.
UNIT_API double KnotsToUnits(double x);
UNIT_API double UnitsToKnots(double x);
UNIT_API double KphToUnits(double x);
UNIT_API double UnitsToKph(double x);
UNIT_API double MphToUnits(double x);
UNIT_API double UnitsToMph(double x);

// Angle conversions with the factor of angle type `type` (8: the current factor; a type
// outside 1-8 has the factor -1).
UNIT_API double AngUnitsToDegrees(double x, int type);
UNIT_API void AngUnitsToDegrees(double* x, int type);
UNIT_API double DegreesToAngUnits(double x, int type);
UNIT_API void DegreesToAngUnits(double* x, int type);
UNIT_API double AngUnitsToRadians(double x, int type);
UNIT_API void AngUnitsToRadians(double* x, int type);
UNIT_API double RadiansToAngUnits(double x, int type);
UNIT_API void RadiansToAngUnits(double* x, int type);
UNIT_API double DegreesToRadians(double x);
UNIT_API void DegreesToRadians(double* x);
UNIT_API double RadiansToDegrees(double x);
UNIT_API void RadiansToDegrees(double* x);
UNIT_API double DegreesToRPM(double x);
UNIT_API double RPMToDegrees(double x);
