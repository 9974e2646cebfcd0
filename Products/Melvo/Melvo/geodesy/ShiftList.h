#pragma once
// SHIFTS.DAT: the catalogue of datum shifts that survey databases refer to by number, shared by
// the programs of the family, and the table of shift types.
//
// Plain text, one record a line, fields separated by commas (no quoting):
//   - lines starting with "#" before the version line are comments; the first other line is the
//     version line "V<n>" (a line that starts with a digit is a record of a file without one,
//     version 0; any other first line is consumed as version 0);
//   - later empty lines and lines starting with "#" are skipped; every other line is a record:
//       1 shift number, 2 usage letter ("A" 1, "F" 2, else 0), 3 shift type (only when the
//       version is above 0; -1 otherwise), 4 ellipsoid number (SPHEROID.DAT), 5 second number,
//       6 grid file base name, 7 display name, 8 value (for type 8900 the prime meridian's
//       longitude packed as DDD.MMSSsss).
//     A short line keeps the defaults of its missing fields; numbers that do not parse are 0.
//
// The catalogue is read whole for every lookup; callers with many lookups load a list once.

#include <memory>
#include <string>
#include <vector>

class CShiftInfo {
 public:
  int32_t number = -1;
  int32_t type = -1;
  int32_t usage = -1;
  int32_t parameterCount = 0;  // from the type (GetParameterCount)
  int32_t ellipsoidNumber = -1;
  int32_t secondNumber = -1;
  std::string fileName;
  std::string displayName;
  double value = 0.0;
};

class CShiftList {
 public:
  // Empties the list and reads the file. False when it cannot be opened (quietly) or read (a
  // warning names the file); the list is then empty.
  bool Load(const std::string& path);
  // Load of ShiftsFilePath().
  bool LoadDefault();
  // The first entry with the number, or null; owned by the list.
  const CShiftInfo* FindById(int32_t number) const;

  int GetCount() const { return static_cast<int>(m_entries.size()); }
  const CShiftInfo& GetAt(int index) const { return *m_entries.at(static_cast<std::size_t>(index)); }
  // The version of the file last loaded (0 without a version line).
  int Version() const { return m_version; }

 private:
  std::vector<std::unique_ptr<CShiftInfo>> m_entries;
  int m_version = 0;
};

// The process-wide catalogue paths: set once at start-up; until then (or after setting an empty
// path) <data>/SHIFTS.DAT and <data>/SPHEROID.DAT.
void SetShiftsFilePath(const std::string& path);
std::string ShiftsFilePath();
void SetSpheroidFilePath(const std::string& path);
std::string SpheroidFilePath();

// The display name of a shift in the default catalogue; empty when not found.
std::string GetShiftDisplayName(int32_t number);

// The table of shift types.
const char* GetShiftTypeName(int32_t type);  // "" for an unknown type
int GetParameterCount(int32_t type);          // 7 for an unknown type
bool IsKnownShiftType(int32_t type);          // accepted as a datum transformation
bool IsEllipsoidShiftType(int32_t type);      // 3 and 8900: attach to an ellipsoid
bool IsMeridianShiftType(int32_t type);       // 8900
bool IsGridShiftVariant(int32_t type);        // 15
bool IsRdnapShiftType(int32_t type);          // 4, 5, 8, 9

// A value packed as DDD.MMSSsss in decimal degrees; the sign applies to the whole angle. The
// parts are taken from the value rounded to 1e-7, so 17.4 (17 degrees 40 minutes) is 17.6666...
double PackedDmsToDegrees(double value);
