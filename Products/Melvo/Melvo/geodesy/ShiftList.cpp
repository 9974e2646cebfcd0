/*
 * Reads the datum shift catalogue into a list and answers questions about shift types from a fixed
 * table. Load settles the file version first, because the version decides which fields a record
 * has, and then has ParseRecord cut up each line. The paths of the two catalogues are process-wide
 * strings behind one mutex, and an empty one stands for the default file in the data folder.
 */
#include "ShiftList.h"

#include <cmath>
#include <cstdint>
#include <mutex>

#include "CatalogueText.h"
#include "DataFolders.h"

namespace C = Vyk::Geo::Catalogue;

namespace {

// The shift types: one row each, in the order of their numbers.
struct sShiftType {
  int32_t type;
  const char* name;
  int parameterCount;
  bool known;  // accepted as a datum transformation
};

// The numbers have gaps (15, 20, 30, 8900), so FindType compares them and a row's position must
// not be used as its type.
constexpr sShiftType kShiftTypes[] = {
    {0, "7-Parameter", 7, true},   {1, "North Sea", 7, true},     {2, "NADCON", 0, true},
    {3, "HARN", 0, false},         {4, "RDNAPTRANS", 10, true},   {5, "RDNAPTRANS", 10, true},
    {6, "OSTN02", 7, true},        {7, "OSI/OSNI", 7, true},      {8, "RDNAPTRANS", 10, true},
    {9, "RDNAPTRANS", 10, true},   {10, "10-Parameter", 10, true}, {11, "Molodensky", 3, true},
    {12, "NTv2 Shift", 0, true},   {13, "Grid Shift", 0, true},   {14, "GR3D Shift", 0, true},
    {15, "Grid Shift", 0, false},  {20, "7-Parameter", 7, true},  {30, "10-Parameter", 10, true},
    {8900, "Meridian", 1, false},
};

const sShiftType* FindType(int32_t type) {
  for (const sShiftType& t : kShiftTypes)
    if (t.type == type) return &t;
  return nullptr;
}

// Guards both paths. The getters return copies, so no caller reads a string while a setter changes
// it.
std::mutex g_pathMutex;
std::string g_shiftsPath, g_spheroidPath;

// The default is worked out at each call and not stored, so it follows the data directory in force
// at that moment.
std::string PathOrDefault(const std::string& path, const char* name) {
  return path.empty() ? Vyk::DataDirectory() + "/" + name : path;
}

bool StartsWithDigit(std::string_view line) {
  line = C::Trim(line);
  return !line.empty() && line.front() >= '0' && line.front() <= '9';
}

CShiftInfo ParseRecord(std::string_view line, int version) {
  const std::vector<std::string_view> fields = C::SplitFields(line, ',');
  CShiftInfo info;
  std::size_t k = 0;
  // Hands out the fields in order, then null for good once they run out, which leaves the rest of
  // the record at its defaults.
  auto next = [&]() -> const std::string_view* { return k < fields.size() ? &fields[k++] : nullptr; };
  if (auto* f = next()) info.number = C::ParseInt(*f);
  if (auto* f = next()) {
    const std::string_view u = C::Trim(*f);
    // Case matters: a lower-case "a" gives 0. A line without this field keeps -1, so absent and
    // unrecognised stay distinct.
    info.usage = u.starts_with('A') ? 1 : u.starts_with('F') ? 2 : 0;
  }
  // Skipping this read moves later fields up by one. In "5,A,4,0" the 4 is the ellipsoid number in
  // version 0, but the shift type in version 1.
  if (version > 0)
    if (auto* f = next()) info.type = C::ParseInt(*f);
  if (auto* f = next()) info.ellipsoidNumber = C::ParseInt(*f);
  if (auto* f = next()) info.secondNumber = C::ParseInt(*f);
  if (auto* f = next()) info.fileName = std::string(C::Trim(*f));
  if (auto* f = next()) info.displayName = std::string(C::Trim(*f));
  if (auto* f = next()) info.value = C::ParseDouble(*f);
  // Type -1 of a version 0 record is not in the table and therefore counts as 7 parameters.
  info.parameterCount = GetParameterCount(info.type);
  return info;
}

}  // namespace

bool CShiftList::Load(const std::string& path) {
  m_entries.clear();
  m_version = 0;
  std::vector<std::string> lines;
  if (!C::ReadLines(path, lines)) return false;
  bool versionSeen = false;
  for (const std::string& line : lines) {
    if (!versionSeen) {
      if (line.starts_with('#') || C::Trim(line).empty()) continue;
      // Set before the digit test, so the search for a version ends here either way. A line
      // starting with a digit falls through and is stored as the first record.
      versionSeen = true;
      // A file without a version line starts with its first record.
      if (!StartsWithDigit(line)) {
        m_version = C::ParseVersionLine(line);
        continue;
      }
    }
    if (line.empty() || line.starts_with('#')) continue;
    m_entries.push_back(std::make_unique<CShiftInfo>(ParseRecord(line, m_version)));
  }
  return true;
}

bool CShiftList::LoadDefault() { return Load(ShiftsFilePath()); }

// The pointer is valid until the next Load, which clears the entries, or until the list is
// destroyed.
const CShiftInfo* CShiftList::FindById(int32_t number) const {
  for (const auto& e : m_entries)
    if (e->number == number) return e.get();
  return nullptr;
}

void SetShiftsFilePath(const std::string& path) {
  std::lock_guard lock(g_pathMutex);
  g_shiftsPath = path;
}

std::string ShiftsFilePath() {
  std::lock_guard lock(g_pathMutex);
  return PathOrDefault(g_shiftsPath, "SHIFTS.DAT");
}

void SetSpheroidFilePath(const std::string& path) {
  std::lock_guard lock(g_pathMutex);
  g_spheroidPath = path;
}

std::string SpheroidFilePath() {
  std::lock_guard lock(g_pathMutex);
  return PathOrDefault(g_spheroidPath, "SPHEROID.DAT");
}

std::string GetShiftDisplayName(int32_t number) {
  CShiftList list;
  if (!list.LoadDefault()) return {};
  const CShiftInfo* info = list.FindById(number);
  // The name is copied out because info points into the local list, which dies on return.
  return info ? info->displayName : std::string();
}

const char* GetShiftTypeName(int32_t type) {
  const sShiftType* t = FindType(type);
  return t ? t->name : "";
}

int GetParameterCount(int32_t type) {
  const sShiftType* t = FindType(type);
  return t ? t->parameterCount : 7;
}

bool IsKnownShiftType(int32_t type) {
  const sShiftType* t = FindType(type);
  return t && t->known;
}

bool IsEllipsoidShiftType(int32_t type) { return type == 3 || type == 8900; }
bool IsMeridianShiftType(int32_t type) { return type == 8900; }
bool IsGridShiftVariant(int32_t type) { return type == 15; }
bool IsRdnapShiftType(int32_t type) { return type == 4 || type == 5 || type == 8 || type == 9; }

double PackedDmsToDegrees(double value) {
  // NaN and infinity go back unchanged, as llround has no usable result for them.
  if (!std::isfinite(value)) return value;
  // DDD.MMSSsss as a whole number of 1e-7 degrees-units: DDD MM SS sss.
  const double magnitude = std::fabs(value);
  // With this limit the scaled value is at most 1e18, which fits in an int64.
  if (magnitude > 1e11) return value;  // beyond what the packed form can hold
  // Rounding to a whole number first keeps a value stored slightly below 17.4 from reading as 39
  // minutes. Example: 5.23155 becomes 52315500, which splits into 5 degrees, 23 minutes and 15500
  // thousandths of a second, giving 5.387639.
  const auto packed = static_cast<int64_t>(std::llround(magnitude * 1e7));
  const int64_t degrees = packed / 10000000;
  const int64_t minutes = packed / 100000 % 100;
  const double seconds = static_cast<double>(packed % 100000) / 1000.0;
  const double result = static_cast<double>(degrees) + static_cast<double>(minutes) / 60.0 + seconds / 3600.0;
  return value < 0 ? -result : result;
}
