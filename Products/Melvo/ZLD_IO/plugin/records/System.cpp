/*
 * Keeps one system's header, budget, values and transducers, and converts the flat point and
 * transducer records of older files into pings. Load fills only the header part, in steps that
 * depend on the version read. The two record lists are filled from outside through their
 * accessors, after which FinishLoading matches them by time, builds one transducer and hands it to
 * AddTransducer, which merges by ID. The ping and footprint counts sum over the transducers,
 * whereas the height and time queries read the point records and so have data only before
 * FinishLoading empties them.
 */
#include "System.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

#include "NumericHelpers.h"
#include "RecordFields.h"

namespace Vyk::KVD2 {

namespace {
const char* const kTag = "KVD SYSTEM";
// The order is the stored order, ID then type. Save writes both through this table, while Load
// reads them singly because a version 1 body ends after the ID.
constexpr std::array<sFieldDef, 2> kKeyFields = {KVD_FIELD(sSystemKey, systemID), KVD_FIELD(sSystemKey, type)};
constexpr std::array<sFieldDef, 1> kBudgetFields = {KVD_FIELD(sSystemBudget, entries)};
constexpr double kMax = std::numeric_limits<double>::max();
}  // namespace

CSystem::CSystem(const CSystem& other) : ISerializable() { *this = other; }

CSystem& CSystem::operator=(const CSystem& other) {
  if (this == &other) return *this;
  m_values = other.m_values;
  m_version = other.m_version;
  m_name = other.m_name;
  m_key = other.m_key;
  m_empty = other.m_empty;
  m_transducerData = other.m_transducerData;
  m_pointData = other.m_pointData;
  // Keep the transducer objects already at the front, add or drop at the end, then assign.
  const std::size_t n = other.m_transducers.size();
  if (m_transducers.size() > n) m_transducers.resize(n);
  while (m_transducers.size() < n) m_transducers.push_back(std::make_unique<CTransducer>());
  for (std::size_t i = 0; i < n; ++i) {
    *m_transducers[i] = *other.m_transducers[i];
    // The copies belong to this system, so their back pointers must name it and not the source.
    m_transducers[i]->SetSystem(this);
  }
  m_budget = other.m_budget;
  m_errorModel = other.m_errorModel;
  return *this;
}

void CSystem::Clear() {
  m_name.clear();
  m_key = sSystemKey();
  // Load and ReadValues write into existing elements and never grow the list, so it must hold its
  // two values before either runs.
  m_values.assign(2, 0.0);
  m_transducers.clear();
  m_transducerData.clear();
  m_pointData.clear();
  m_errorModel.Reset();
  m_empty = false;
}

// The order of writes must stay in step with what Load reads for versions 5 and 6.
void CSystem::Save(IArchive& archive, int32_t) const {
  archive.WriteInt32(6);
  WriteArchiveString(archive, m_name);
  WriteFields(archive, m_key, kKeyFields);
  WriteFields(archive, m_budget, kBudgetFields);
  archive.WriteUInt16(static_cast<uint16_t>(m_values.size()));
  for (double v : m_values) archive.WriteDouble(v);
}

void CSystem::ReadValues(IArchive& archive) {
  uint16_t n = 0;
  archive.ReadUInt16(n);
  // Checked before the loop, so a corrupt count is refused early: n = 5 needs 40 bytes left. All
  // five are then read, to leave the archive just past the list, but only the first two are
  // stored.
  CheckCount(archive, n, sizeof(double), 7, kTag);
  for (uint16_t i = 0; i < n; ++i) {
    double v = 0.0;
    archive.ReadDouble(v);
    if (i < m_values.size()) m_values[i] = v;
  }
}

void CSystem::Load(IArchive& archive) {
  int32_t version = 0;
  archive.ReadInt32(version);
  m_version = version;
  if (version < 1 || version > 6) archive.Error(7, kTag);
  ReadArchiveString(archive, m_name);
  archive.ReadInt32(m_key.systemID);
  if (version == 1) return;
  archive.ReadInt32(m_key.type);
  // Version 2 matches neither branch and ends after the type, leaving the values as they were.
  if (version == 3) {
    int32_t first = 0;
    archive.ReadInt32(first);
    m_values[0] = first;
  } else if (version >= 4) {
    // Version 4 has no budget in its body, so m_budget keeps what it held.
    if (version >= 5) ReadFields(archive, m_budget, kBudgetFields);
    ReadValues(archive);
  }
}

bool CSystem::HasValues() const {
  // A NaN compares unequal to zero and therefore counts as a value.
  return std::any_of(m_values.begin(), m_values.end(), [](double v) { return v != 0.0; });
}

bool CSystem::IsCoverageType() const {
  switch (m_key.type) {
    case 1: case 2: case 3: case 7: case 8: case 9: case 10: return true;
    default: return false;
  }
}

std::string CSystem::TypeName(int32_t type) {
  static const char* const kNames[] = {"", "Single beam", "Multibeam", "Pipe tracker", "Leveling",
                                       "Merge", "Detected pipe", "Magnetometer"};
  // The type is the index into the names, with an empty filler at 0. The range test comes first,
  // so types such as 0 or 8 give an empty string instead of reading outside the array.
  return type >= 1 && type <= 7 ? kNames[type] : "";
}

// The pointer stays owned by the list. It survives growth of the list, because the elements are
// held through unique_ptr, but not the removal of its transducer.
CTransducer* CSystem::FindTransducer(int32_t transducerID) const {
  for (const auto& t : m_transducers)
    if (t->GetTransducerID() == transducerID) return t.get();
  return nullptr;
}

void CSystem::AddTransducer(CTransducer& t) {
  if (CTransducer* present = FindTransducer(t.GetTransducerID())) {
    auto& pings = present->Pings();
    // The new pings go after the present ones, in the order t holds them, and the transducer
    // already here keeps its header.
    pings.insert(pings.end(), t.Pings().begin(), t.Pings().end());
    present->MergeBeamList(t.BeamList());
    return;
  }
  // This changes the caller's object: t points to this system from here on, though the list owns
  // only a copy of it.
  t.SetSystem(this);
  m_transducers.push_back(std::make_unique<CTransducer>(t));
}

CSystem CSystem::CopyHeader() const {
  CSystem s;
  s.m_name = m_name;
  s.m_key = m_key;
  s.m_budget = m_budget;
  s.m_values = m_values;
  for (const auto& t : m_transducers) {
    CTransducer header = t->CopyHeader();
    s.AddTransducer(header);
  }
  // If this return is not elided, the copy constructor runs and points the transducers to the new
  // object.
  return s;
}

void CSystem::SetMark21() {
  for (auto& t : m_transducers) t->SetMark21();
}
void CSystem::ClearMark21() {
  for (auto& t : m_transducers) t->ClearMark21();
}

std::size_t CSystem::GetPingCount() const {
  std::size_t n = 0;
  for (const auto& t : m_transducers) n += t->Pings().size();
  return n;
}

std::size_t CSystem::GetValidPingCount() const {
  std::size_t n = 0;
  // CountValidPings takes the first and last index, so 12 pings are asked for as 0 to 11. An empty
  // list is skipped because its last index would be -1.
  for (const auto& t : m_transducers)
    if (!t->Pings().empty()) n += static_cast<std::size_t>(t->CountValidPings(0, static_cast<int32_t>(t->Pings().size()) - 1));
  return n;
}

std::size_t CSystem::GetFootprintCount() const {
  std::size_t n = 0;
  for (const auto& t : m_transducers) n += t->GetFootprintCount();
  return n;
}

std::size_t CSystem::GetValidFootprintCount() const {
  std::size_t n = 0;
  for (const auto& t : m_transducers) n += t->GetValidFootprintCount();
  return n;
}

// Without a valid point the result is the largest double, and GetHighestPointHeight gives its
// negative, so callers must allow for those values.
double CSystem::GetLowestPointHeight() const {
  double low = kMax;
  for (const CPointData& p : m_pointData)
    if (p.Values().status & kStatusValid) low = std::min(low, p.GetPosition(2).z);
  return low;
}

double CSystem::GetHighestPointHeight() const {
  double high = -kMax;
  for (const CPointData& p : m_pointData)
    if (p.Values().status & kStatusValid) high = std::max(high, p.GetPosition(2).z);
  return high;
}

double CSystem::GetMeanPointHeight() const {
  double sum = 0.0;
  std::size_t n = 0;
  for (const CPointData& p : m_pointData)
    if (p.Values().status & kStatusValid) {
      sum += p.GetPosition(2).z;
      ++n;
    }
  // Zero stands for "no valid point" as well as for a true mean of zero.
  return n ? sum / static_cast<double>(n) : 0.0;
}

bool CSystem::GetPointTimeRange(double& earliest, double& latest) const {
  earliest = kMax;
  latest = -kMax;
  bool any = false;
  for (const CPointData& p : m_pointData)
    if (p.Values().status & kStatusValid) {
      earliest = std::min(earliest, p.Values().time);
      latest = std::max(latest, p.Values().time);
      any = true;
    }
  // When false is returned the range is inverted, with earliest above latest, and must not be
  // used.
  return any;
}

bool CSystem::FinishLoading() {
  const std::size_t m = m_pointData.size();
  // Without transducer records each point supplies its own: time, IDs and first position are
  // copied, giving as many records as points and so the one-to-one matching below.
  if (m_transducerData.empty()) {
    if (m == 0) return false;
    m_key.type = kLeveling;
    m_transducerData.assign(m, CTransducerData());
    for (std::size_t i = 0; i < m; ++i) {
      const sPointDataValues& p = m_pointData[i].Values();
      sTransducerDataValues& d = m_transducerData[i].MutableValues();
      d.time = p.time;
      d.systemID = p.systemID;
      d.transducerID = p.transducerID;
      d.position = p.firstPosition;
    }
  }
  const std::size_t n = m_transducerData.size();
  const bool oneToOne = m == n;
  // Fixed before the loop, because the loop itself reassigns m_key.type.
  const bool heightOnly = m_key.type == kMagnetometer;

  CTransducer transducer;
  transducer.MutableHeader().systemID = m_transducerData.front().Values().systemID;
  transducer.MutableHeader().transducerID = m_transducerData.front().Values().transducerID;
  transducer.Pings().resize(n);
  std::vector<bool> used(m, false);

  for (std::size_t i = 0; i < n; ++i) {
    CTransducerData& record = m_transducerData[i];
    // The matching below compares with the time as read, before the record is cleared.
    const double time = record.Values().time;
    const std::array<int32_t, 3> position = record.Values().position;
    CPing ping;
    ping.SetTimeSeconds(time);
    ping.SetPosition(CPing::kRaw | CPing::kValidated, position[0] / 100.0, position[1] / 100.0, position[2] / 100.0);
    record.Clear();

    // In one-to-one matching the search for record i begins at point i. Otherwise it begins at the
    // first point and relies on the used flags to pass over points already taken.
    const std::size_t start = (m_key.type == kLeveling || oneToOne) ? i : 0;
    std::size_t f = 0;
    bool tide = false;
    for (std::size_t j = start; j < m; ++j) {
      if (used[j]) continue;
      const CPointData& point = m_pointData[j];
      const sPointDataValues& p = point.Values();
      // Needs the points in ascending time order, since the first later point ends the search.
      // With records at 10 and 20 and points at 10, 10 and 20, the first ping takes points 0 and 1
      // and stops at 2; the second skips the used ones and takes point 2.
      if (p.time > time) break;
      if (p.time != time) continue;
      used[j] = true;
      const int16_t hundredths = static_cast<int16_t>(p.secondValue);
      // Rounding matters: 29 / 100.0 * 100.0 comes out just below 29 in double, and a plain cast
      // would store 28.
      ping.SetTideField(static_cast<int16_t>(RoundToInt(hundredths / 100.0 * 100.0)));
      if (p.status & kStatusTide) tide = true;
      Footprint footprint;
      // Clamped so that a footprint index above 32767 cannot wrap to a negative beam ID.
      footprint.beamID = static_cast<int16_t>(std::min<std::size_t>(f, 32767));
      footprint.status = ApplyValidityRule(p.status);
      ping.MutableFootprints().push_back(footprint);
      // Both lists grow together, so index f exists in each when the positions are set below.
      ping.RawFootprints().List().push_back(RawFootprint());
      const sMetres raw = point.GetPosition(1);
      sMetres pos = point.GetPosition(2);
      if (tide) pos.z -= ping.GetTideField() * 0.01;
      ping.SetSourceFootprintPosition(f, raw.x, raw.y, raw.z, heightOnly);
      ping.SetFootprintPosition(f, pos.x, pos.y, pos.z, heightOnly);
      ++f;
      if (oneToOne) break;
    }
    if (f == 0) m_key.type = 0;
    else if (f == 1) {
      if (m_key.type != kLeveling) m_key.type = kSingleBeam;
    } else {
      m_key.type = kMultibeam;
    }
    if (tide) {
      ping.SetStatus(ping.GetStatus() | kStatusTide);
      ping.PropagateStatus();
      const sMetres p = ping.GetPosition();
      // Only the validated position is shifted; the raw one stays as read. A tide field of 25 adds
      // 0.25 here, where the footprints had 0.25 taken off.
      ping.SetPosition(CPing::kValidated, p.x, p.y, p.z + ping.GetTideField() * 0.01);
    }
    ping.RebuildBeamIndex();
    transducer.Pings()[i] = std::move(ping);
  }

  // With both lists empty, a second call returns false and adds nothing.
  m_transducerData.clear();
  m_pointData.clear();
  transducer.RebuildIndexes();
  AddTransducer(transducer);
  return true;
}

bool CSystem::operator==(const CSystem& o) const {
  if (m_version != o.m_version || m_name != o.m_name || m_key.systemID != o.m_key.systemID ||
      m_key.type != o.m_key.type || m_empty != o.m_empty)
    return false;
  // Compares bytes, so identical NaN entries are equal while 0.0 and -0.0 differ. The m_values
  // comparison on the next line treats both cases the other way round.
  if (std::memcmp(m_budget.entries.data(), o.m_budget.entries.data(), sizeof m_budget.entries) != 0) return false;
  if (m_transducerData != o.m_transducerData || m_pointData != o.m_pointData || m_values != o.m_values) return false;
  if (m_transducers.size() != o.m_transducers.size()) return false;
  for (std::size_t i = 0; i < m_transducers.size(); ++i)
    if (*m_transducers[i] != *o.m_transducers[i]) return false;
  return true;
}

}  // namespace Vyk::KVD2
