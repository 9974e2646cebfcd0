/*
 * Holds the model of one KVD file: header parts, systems with their transducers and pings, nodes
 * with their time series, and fixes. Pings point straight at records inside the nodes, so both
 * must be kept in step: copying rebuilds the links by place, and LinkPingsToNodeData sets them by
 * time. New records find their system by ID. Other methods walk the pings to derive ranges, swath
 * edges, fix positions and the recording interval. Interpolating fixes needs pings in time order,
 * which sorting by distance gives up.
 */
#include "KVD.h"

#include <algorithm>
#include <limits>
#include <map>
#include <utility>

#include "NumericHelpers.h"

namespace Vyk::KVD2 {

namespace {

constexpr double kMax = std::numeric_limits<double>::max();

bool Accepted(const CPing& p) { return (p.GetStatus() & kStatusValid) != 0; }

// Selection sort by ascending key (the earliest index on ties), swapping two entries at a time.
template <class T>
void SortByKey(std::vector<T>& items, std::vector<double> keys) {
  // Each position scans the whole rest, so the work grows with the square of the count. Equal keys
  // can change their relative order: 2a, 2b, 1 becomes 1, 2b, 2a, since the first swap carries 2a
  // to the end.
  for (std::size_t i = 0; i + 1 < items.size(); ++i) {
    std::size_t best = i;
    for (std::size_t j = i + 1; j < items.size(); ++j)
      if (keys[j] < keys[best]) best = j;
    if (best != i) {
      std::swap(items[i], items[best]);
      std::swap(keys[i], keys[best]);
    }
  }
}

// Sets a ping's node link without changing its stored positions and tide.
void SetLinkKeepingPositions(CPing& ping, const CKVDNodeData* record) {
  // The whole header is saved first and put back last, which undoes whatever unlinking and linking
  // change in it.
  const sPingHeader header = ping.Header();
  ping.UnlinkNodeData();
  ping.LinkNodeData(record);
  ping.MutableHeader() = header;
}

}  // namespace

CKVD::CKVD() {
  m_systems.reserve(10);
  m_nodes.Reserve(10);
  m_fixes.reserve(10);
  Clear();
}

CKVD::~CKVD() = default;

// Resets only what belongs to the header; systems, nodes, fixes, coverage and the modified flag
// stay.
void CKVD::ClearHeader() {
  try {
    m_version = kCurrentVersion;
    m_configuration.Clear();
    m_geodetic.Clear();
    m_surveyLine.Clear();
    m_history.Clear();
    m_alongMin = m_alongMax = m_otherMin = m_otherMax = 0.0;
    m_swathEdges.Clear();
    m_header = false;
  } catch (...) {
  }
}

void CKVD::Clear() {
  try {
    ClearHeader();
    m_systems.clear();
    m_nodes.Clear();
    m_fixes.clear();
    // -1 means that no fix has been added yet; AddFix tests for it.
    m_firstFix = m_lastFix = -1;
    m_modified = false;
    m_fileName.clear();
    // A model reused for the next file must not carry this file's coverage into it.
    m_coverage.Clear();
  } catch (...) {
  }
}

void CKVD::ClearMeasurements() {
  for (auto& s : m_systems) s->DeleteTransducers();
  m_nodes.Clear();
  // Swapping with an empty temporary releases the memory, where clear() would keep the capacity.
  // The systems themselves and the header stay in place.
  std::vector<CFixData>().swap(m_fixes);
}

// Copies systems and nodes object by object, so the two models share none of them. The file name
// stays the target's own, and operator== does not compare it either.
CKVD& CKVD::operator=(const CKVD& other) {
  if (this == &other) return *this;
  m_version = other.m_version;
  m_configuration = other.m_configuration;
  m_geodetic = other.m_geodetic;
  m_surveyLine = other.m_surveyLine;
  m_history = other.m_history;
  m_fixes = other.m_fixes;
  m_coverage = other.m_coverage;
  m_firstFix = other.m_firstFix;
  m_lastFix = other.m_lastFix;
  m_alongMin = other.m_alongMin;
  m_alongMax = other.m_alongMax;
  m_otherMin = other.m_otherMin;
  m_otherMax = other.m_otherMax;
  m_swathEdges = other.m_swathEdges;
  m_header = other.m_header;
  m_modified = other.m_modified;
  // Sizes are matched first, so that each source system has an object here to be assigned into.
  ResizeSystems(other.m_systems.size());
  for (std::size_t i = 0; i < m_systems.size(); ++i) *m_systems[i] = *other.m_systems[i];
  m_nodes.Resize(other.m_nodes.Size());
  for (std::size_t i = 0; i < m_nodes.Size(); ++i) *m_nodes.At(i) = *other.m_nodes.At(i);
  // Has to come after the nodes are copied: until then the copied pings may still point at records
  // owned by the other model, which could be destroyed first.
  RelinkPingsFrom(other);
  return *this;
}

// Expects m_nodes to have the same shape as the source's nodes already. A ping linked to record 5
// of the source's node 1 is linked to record 5 of node 1 here.
void CKVD::RelinkPingsFrom(const CKVD& source) {
  // Where each record of the source's series lives: (definition, position).
  std::map<const CKVDNodeData*, std::pair<std::size_t, std::size_t>> where;
  for (std::size_t n = 0; n < source.m_nodes.Size(); ++n) {
    const auto& data = source.m_nodes.At(n)->NodeData();
    // Records are recognised by address, not by content, so two equal records stay distinct.
    for (std::size_t r = 0; r < data.size(); ++r) where[&data[r]] = {n, r};
  }
  ForEachTransducer([&](CTransducer& t) {
    for (CPing& p : t.Pings()) {
      if (!p.GetNodeData()) continue;
      const auto it = where.find(p.GetNodeData());
      const CKVDNodeData* own = nullptr;
      if (it != where.end()) own = &m_nodes.At(it->second.first)->NodeData()[it->second.second];
      if (own) {
        SetLinkKeepingPositions(p, own);
      } else {
        // Linked to data the source does not own: keep the absolute positions, unlinked.
        p.UnlinkNodeData();
      }
    }
  });
}

// The format version is not compared, but the modified flag is: two models with the same data
// differ when just one is marked as changed.
bool CKVD::operator==(const CKVD& o) const {
  if (m_configuration != o.m_configuration || m_geodetic != o.m_geodetic || m_surveyLine != o.m_surveyLine ||
      m_history != o.m_history || !BoxEqual(m_swathEdges, o.m_swathEdges) || m_coverage != o.m_coverage ||
      m_fixes != o.m_fixes)
    return false;
  if (m_alongMin != o.m_alongMin || m_alongMax != o.m_alongMax || m_otherMin != o.m_otherMin ||
      m_otherMax != o.m_otherMax || m_firstFix != o.m_firstFix || m_lastFix != o.m_lastFix ||
      m_header != o.m_header || m_modified != o.m_modified)
    return false;
  // Equal counts are established here so that the index loops below stay in range on both sides.
  if (m_systems.size() != o.m_systems.size() || m_nodes.Size() != o.m_nodes.Size()) return false;
  for (std::size_t i = 0; i < m_systems.size(); ++i)
    if (*m_systems[i] != *o.m_systems[i]) return false;
  for (std::size_t i = 0; i < m_nodes.Size(); ++i)
    if (!m_nodes.At(i)->IsEqual(*o.m_nodes.At(i))) return false;
  return true;
}

void CKVD::SetConfiguration(const CConfiguration& configuration) {
  m_configuration = configuration;
  m_header = true;
  m_modified = true;
}

void CKVD::SetGeodetic(const CGeodetic& geodetic) {
  m_geodetic = geodetic;
  m_header = true;
  m_modified = true;
}

// Accepts both separators: "dir/a.kvd" and "dir\a.kvd" give "a.kvd", a name ending in a separator
// gives ".", and an empty name stays empty.
std::string CKVD::GetShortFileName() const {
  if (m_fileName.empty()) return std::string();
  const char last = m_fileName.back();
  if (last == '/' || last == '\\') return ".";
  const std::size_t cut = m_fileName.find_last_of("/\\");
  return cut == std::string::npos ? m_fileName : m_fileName.substr(cut + 1);
}

void CKVD::SetCoverage(const CKVDCoverageContainer& coverage) {
  // Skips the copy when handed its own container, but the model is still marked as modified.
  if (&coverage != &m_coverage) m_coverage = coverage;
  m_modified = true;
}

// The system stays owned by the model, so callers must not delete it. An index out of range,
// negative ones included, gives null.
CSystem* CKVD::GetSystem(int index) const {
  return index >= 0 && static_cast<std::size_t>(index) < m_systems.size() ? m_systems[index].get() : nullptr;
}

// If several systems carry the same ID, the first one wins, and so it receives the records routed
// by that ID.
CSystem* CKVD::FindSystemById(int32_t systemID) const {
  for (const auto& s : m_systems)
    if (s->GetSystemID() == systemID) return s.get();
  return nullptr;
}

CSystem* CKVD::FindPipeTrackerSystem() const {
  for (const auto& s : m_systems)
    if (s->GetType() == CSystem::kPipeTracker) return s.get();
  return nullptr;
}

CSystem* CKVD::AddSystem(const CSystem& system) {
  // The vector holds pointers, so adding further systems does not move this one and the returned
  // address stays valid until the system is removed.
  m_systems.push_back(std::make_unique<CSystem>(system));
  m_modified = true;
  return m_systems.back().get();
}

// Shrinking destroys systems from the end; growing appends default ones and leaves the existing
// objects at their addresses.
void CKVD::ResizeSystems(std::size_t n) {
  if (m_systems.size() > n) m_systems.resize(n);
  while (m_systems.size() < n) m_systems.push_back(std::make_unique<CSystem>());
}

void CKVD::CopySystems(std::vector<CSystem>& out, bool full) const {
  out.clear();
  out.reserve(m_systems.size());
  // Without full, each entry comes from CopyHeader instead of a copy of the whole system.
  for (const auto& s : m_systems) out.push_back(full ? *s : s->CopyHeader());
  // The copies' transducers point back to the copies where they now live.
  for (CSystem& s : out)
    for (std::size_t i = 0; i < s.GetTransducerCount(); ++i) s.GetTransducer(i)->SetSystem(&s);
}

// A transducer whose system ID matches no system is dropped without notice and the modified flag
// stays as it was. AddPointData and AddTransducerData follow the same rule.
void CKVD::AddTransducer(CTransducer& transducer) {
  if (CSystem* s = FindSystemById(transducer.GetSystemID())) {
    s->AddTransducer(transducer);
    m_modified = true;
  }
}

void CKVD::AddPointData(const CPointData& record) {
  if (CSystem* s = FindSystemById(record.Values().systemID)) {
    s->PointData().push_back(record);
    m_modified = true;
  }
}

void CKVD::AddTransducerData(const CTransducerData& record) {
  if (CSystem* s = FindSystemById(record.Values().systemID)) {
    s->TransducerData().push_back(record);
    m_modified = true;
  }
}

// First step of a bulk fill: the system is chosen from the first record alone, so the whole batch
// must belong to it. SetPointData then writes the records by index. Null means that no system has
// this ID.
CSystem* CKVD::GetSystemForPointData(std::size_t n, const CPointData& first) {
  CSystem* s = FindSystemById(first.Values().systemID);
  if (s) s->GrowPointData(n);
  return s;
}

CSystem* CKVD::GetSystemForTransducerData(std::size_t n, const CTransducerData& first) {
  CSystem* s = FindSystemById(first.Values().systemID);
  if (s) s->GrowTransducerData(n);
  return s;
}

// The index is not checked; it must lie within the system's current list.
void CKVD::SetPointData(CSystem& system, std::size_t index, const CPointData& record) {
  system.PointData()[index] = record;
}

void CKVD::SetTransducerData(CSystem& system, std::size_t index, const CTransducerData& record) {
  system.TransducerData()[index] = record;
}

void CKVD::LinkTransducersToSystems() {
  // Sets the back pointers from the ownership as it stands, so it has to run again if a transducer
  // comes to belong to another system object.
  for (auto& s : m_systems)
    for (std::size_t i = 0; i < s->GetTransducerCount(); ++i) s->GetTransducer(i)->SetSystem(s.get());
}

void CKVD::FinishLoadingSystems() {
  for (auto& s : m_systems) s->FinishLoading();
}

// Only sets the flag: a system with footprints keeps the flag it had.
void CKVD::MarkEmptySystems() {
  for (auto& s : m_systems)
    if (s->GetFootprintCount() == 0) s->SetEmpty(true);
}

std::size_t CKVD::GetPingCount() const {
  std::size_t n = 0;
  for (const auto& s : m_systems) n += s->GetPingCount();
  return n;
}

// The largest ping count of a single transducer, not of a system; 0 without transducers.
std::size_t CKVD::GetMaxPingCount() const {
  std::size_t n = 0;
  ForEachTransducer([&](const CTransducer& t) { n = std::max(n, t.Pings().size()); });
  return n;
}

std::size_t CKVD::GetFootprintCount() const {
  std::size_t n = 0;
  ForEachTransducer([&](const CTransducer& t) {
    for (const CPing& p : t.Pings()) n += p.GetFootprintCount();
  });
  return n;
}

bool CKVD::AddNode(const CKVDNode& node) {
  const bool added = m_nodes.Add(node);
  if (added) m_modified = true;
  return added;
}

// Matches each transducer to a node by node ID, then each ping to a record by time. Pings without
// a match keep the link they had.
void CKVD::LinkPingsToNodeData(bool linkOn) {
  ForEachTransducer([&](CTransducer& t) {
    CKVDNode* node = m_nodes.FindByNodeId(t.GetNodeID());
    if (!node) return;
    for (CPing& p : t.Pings()) {
      const int index = node->FindIndexAtTime(p.GetTimeSeconds());
      if (index < 0) continue;
      const CKVDNodeData* record = &node->NodeData()[static_cast<std::size_t>(index)];
      if (linkOn) {
        // This way LinkNodeData's changes to the ping stand; the other branch sets the link but
        // restores the stored header.
        p.LinkNodeData(record);
      } else {
        SetLinkKeepingPositions(p, record);
        // Done after the header has been put back, so that the restore cannot overwrite the status
        // taken from the node.
        p.TakeNodeStatus();
      }
    }
  });
}

// The record is updated before the pings are visited, because they take their status from it.
void CKVD::SetNodeDataStatus(CKVDNodeData& record, uint32_t status) {
  record.SetStatus(status);
  record.UpdateValid();
  ForEachTransducer([&](CTransducer& t) {
    for (CPing& p : t.Pings())
      if (p.GetNodeData() == &record) {
        p.TakeNodeStatus();
        // Leaves only this transducer's ping loop; the remaining transducers are still searched
        // for their first ping linked to the record.
        break;
      }
  });
}

void CKVD::AddFix(const CFixData& fix) {
  m_fixes.push_back(fix);
  m_modified = true;
  const int32_t n = fix.GetFixNumber();
  // Keeps the smallest and largest number whatever the order of arrival: fixes 7, 3, 9 give first
  // 3 and last 9.
  m_firstFix = m_firstFix == -1 ? n : std::min(m_firstFix, n);
  m_lastFix = m_lastFix == -1 ? n : std::max(m_lastFix, n);
}

int32_t CKVD::FindFixAtOrBefore(double seconds, int32_t start) const {
  if (m_fixes.empty()) return -1;
  const int32_t last = static_cast<int32_t>(m_fixes.size()) - 1;
  // A start outside the list means a search from the last fix. With times 10, 20, 30 and 25
  // seconds asked for, index 2 is passed over and index 1 returned. The scan stops at the first
  // hit, so the fixes must be in time order for it to be the nearest.
  if (start < 0 || start > last) start = last;
  for (int32_t i = start; i >= 0; --i)
    if (!(m_fixes[static_cast<std::size_t>(i)].GetTimeSeconds() > seconds)) return i;
  return -1;
}

int32_t CKVD::FindFixAtOrAfter(double seconds, int32_t start) const {
  // Only a negative start is corrected; one past the end finds nothing and gives -1. With times
  // 10, 20, 30 and 25 seconds asked for, the result is index 2.
  if (start < 0) start = 0;
  for (std::size_t i = static_cast<std::size_t>(start); i < m_fixes.size(); ++i)
    if (!(m_fixes[i].GetTimeSeconds() < seconds)) return static_cast<int32_t>(i);
  return -1;
}

void CKVD::SetFixPositionsFromNode() {
  if (m_nodes.Empty()) return;
  // Only the first node supplies positions, however many there are.
  const CKVDNode& node = *m_nodes.At(0);
  for (CFixData& fix : m_fixes) {
    const sMetres p = node.GetNodeDataAtTime(fix.GetTimeSeconds()).GetPosition();
    fix.SetPosition(p.x, p.y, p.z);
  }
}

bool CKVD::InterpolateFixPositions(int systemIndex, int transducerIndex) {
  const CSystem* system = GetSystem(systemIndex);
  if (!system || transducerIndex < 0) return false;
  const CTransducer* transducer = system->GetTransducer(static_cast<std::size_t>(transducerIndex));
  // At least two pings are required, which lets the pair 0 and 1 be used below without a further
  // check.
  if (!transducer || transducer->Pings().size() <= 1) return false;
  if (m_fixes.empty()) return true;
  const std::vector<CPing>& pings = transducer->Pings();
  const std::size_t last = pings.size() - 1;
  // Carried over from fix to fix and never moved back, so both lists are walked once. This relies
  // on fixes and pings being in ascending time.
  std::size_t i = 0;
  for (CFixData& fix : m_fixes) {
    const double T = fix.GetTimeSeconds();
    while (i < last && (!Accepted(pings[i]) || pings[i].GetTimeSeconds() < T)) ++i;
    if (!Accepted(pings[i]) || pings[i].GetTimeSeconds() < T) continue;  // ran out: keep the position
    std::size_t a, b;
    // An exact time match uses that ping alone. With pings at 10 and 20, a fix at 15 stops at
    // index 1 and takes the pair 0 and 1; a fix at 5 stops at index 0, has no ping before it, and
    // takes the same pair.
    if (pings[i].GetTimeSeconds() == T) a = b = i;
    else if (i > 0) a = i - 1, b = i;
    else a = 0, b = 1;
    const sMetres p1 = pings[a].GetPosition();
    const sMetres p2 = pings[b].GetPosition();
    const double t1 = pings[a].GetTimeSeconds(), t2 = pings[b].GetTimeSeconds();
    // Equal times leave no interval to interpolate over, so the first ping's position is taken.
    if (t1 == t2 || a == b) {
      fix.SetPosition(p1.x, p1.y, p1.z);
    } else {
      fix.SetPosition(InterpolateLinear(t1, t2, p1.x, p2.x, T, true), InterpolateLinear(t1, t2, p1.y, p2.y, T, true),
                      InterpolateLinear(t1, t2, p1.z, p2.z, T, true));
    }
  }
  // Also true when some fixes kept their old position because the pings ended before them.
  return true;
}

// The line passed decides where the result goes: a given line fills the "other" range, and null
// uses the model's own survey line, fills the along range and marks the model as modified.
bool CKVD::ComputeAlongLineRange(const CSurveyLine* line, bool acceptedOnly) {
  const CSurveyLine& use = line ? *line : m_surveyLine;
  // The limits start reversed, so the first distance replaces both.
  double lo = kMax, hi = -kMax;
  ForEachTransducer([&](const CTransducer& t) {
    for (const CPing& p : t.Pings()) {
      if (acceptedOnly && !Accepted(p)) continue;
      const sMetres pos = p.GetPosition();
      const double d = use.GetDistanceAlong(pos.x, pos.y);
      lo = std::min(lo, d);
      hi = std::max(hi, d);
    }
  });
  // Untouched limits mean that no ping counted; the stored range is then left as it was.
  if (lo == kMax || hi == -kMax) return false;
  if (line) {
    m_otherMin = lo;
    m_otherMax = hi;
  } else {
    m_alongMin = lo;
    m_alongMax = hi;
    m_modified = true;
  }
  // A range of zero length, as from a single ping, has been stored by now but still returns false.
  return lo != hi;
}

void CKVD::CollectSwathEdges() {
  ForEachTransducer([&](const CTransducer& t) {
    for (const CPing& p : t.Pings()) {
      sMetres a, b;
      // Pings that cannot supply both end positions are left out. The edges are added to what
      // m_swathEdges already holds, since nothing is cleared here.
      if (!p.GetEndFootprintPositions(a, b)) continue;
      m_swathEdges.Add(a.x, a.y, 0);
      m_swathEdges.Add(b.x, b.y, 0);
    }
  });
}

void CKVD::SortPointDataByDistance() {
  for (auto& s : m_systems) {
    std::vector<CPointData>& points = s->PointData();
    std::vector<double> keys;
    keys.reserve(points.size());
    // Distances are worked out once per point beforehand; SortByKey then swaps keys and points
    // together.
    for (const CPointData& p : points) {
      const sMetres pos = p.GetPosition(2);
      keys.push_back(m_surveyLine.GetDistanceAlong(pos.x, pos.y));
    }
    SortByKey(points, std::move(keys));
  }
}

void CKVD::SortPingsByDistance() {
  // Without sections the line gives nothing to sort by, so the pings keep their order.
  if (m_surveyLine.Sections().empty()) return;
  ForEachTransducer([&](CTransducer& t) {
    std::vector<double> keys;
    keys.reserve(t.Pings().size());
    for (const CPing& p : t.Pings()) {
      const sMetres pos = p.GetPosition();
      keys.push_back(m_surveyLine.GetDistanceAlong(pos.x, pos.y));
    }
    // Afterwards the pings follow the line and may no longer be in time order, so
    // InterpolateFixPositions belongs before this call.
    SortByKey(t.Pings(), std::move(keys));
  });
}

bool CKVD::HasRecordingInterval() const {
  const CHistoryItem* item = m_history.FindByAction(CHistoryItem::kRecording, -1);
  // Judges the last recording item only; equal start and end times count as an interval.
  return item && !(item->GetEndTime() < item->GetStartTime());
}

bool CKVD::UpdateRecordingInterval() {
  bool any = false, tide = false;
  double earliest = 0.0, latest = 0.0;
  ForEachTransducer([&](const CTransducer& t) {
    if (t.Pings().empty()) return;
    // The tide flag is read from the first ping of each transducer, and one such ping is enough.
    if (t.Pings().front().GetStatus() & kStatusTide) tide = true;
    for (const CPing& p : t.Pings()) {
      const double s = p.GetTimeSeconds();
      // The first ping seeds both limits, so the initial 0.0 never enters the result.
      if (!any) {
        earliest = latest = s;
        any = true;
      }
      earliest = std::min(earliest, s);
      latest = std::max(latest, s);
    }
  });
  if (!any) return false;
  CVYKTime start, end;
  start.SetSeconds(earliest);
  end.SetSeconds(latest);
  // An existing recording item gets new times but keeps its user and comment; the tide remark goes
  // only into a newly appended item.
  if (CHistoryItem* item = m_history.FindByAction(CHistoryItem::kRecording, -1)) {
    item->SetStartTime(start);
    item->SetEndTime(end);
  } else {
    m_history.Append(CHistoryItem(CHistoryItem::kRecording, start, end, "", tide ? "Online Tide Applied" : ""));
  }
  m_modified = true;
  return true;
}

}  // namespace Vyk::KVD2
