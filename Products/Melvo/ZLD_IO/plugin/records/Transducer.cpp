/*
 * Keeps one transducer's header and pings together, stores and loads them, and derives the beam
 * list and ping lookup from the pings. Save and Load pick a field table by version, so the order
 * of a table is the byte order of the body. Load and assignment both end in RebuildIndexes, which
 * takes a snapshot of the ping IDs and beam IDs. Changing the pings through Pings() does not
 * refresh that snapshot, so RebuildIndexes must follow before the indexes are used again.
 */
#include "Transducer.h"

#include <algorithm>

#include "PlaneGeometry.h"
#include "RecordFields.h"

namespace Vyk::KVD2 {

namespace {

const char* const kTag = "KVD TRANSDUCER";

using H = sTransducerHeader;
// The entry order is the stored order. A field missing from an older table keeps the default that
// Reset gave it, so a version 5 body leaves carriedA and carriedB at 0.
constexpr std::array<sFieldDef, 8> kVersion6Fields = {
    KVD_FIELD(H, systemID), KVD_FIELD(H, transducerID), KVD_FIELD(H, nodeID), KVD_FIELD(H, carriedA),
    KVD_FIELD(H, carriedB), KVD_FIELD(H, offsets),      KVD_FIELD(H, angles), KVD_FIELD(H, carriedReal)};
constexpr std::array<sFieldDef, 6> kVersion5Fields = {KVD_FIELD(H, systemID), KVD_FIELD(H, transducerID),
                                                      KVD_FIELD(H, nodeID),   KVD_FIELD(H, offsets),
                                                      KVD_FIELD(H, angles),   KVD_FIELD(H, carriedReal)};
// The older bodies keep both IDs in one byte each; versions 1 to 3 stop earlier in this table.
constexpr std::array<sFieldDef, 5> kVersion4Fields = {KVD_FIELD_AS(H, systemID, uint8_t),
                                                      KVD_FIELD_AS(H, transducerID, uint8_t), KVD_FIELD(H, nodeID),
                                                      KVD_FIELD(H, offsets), KVD_FIELD(H, angles)};
constexpr std::array<sFieldDef, 4> kVersion3Fields = {KVD_FIELD_AS(H, systemID, uint8_t),
                                                      KVD_FIELD_AS(H, transducerID, uint8_t), KVD_FIELD(H, offsets),
                                                      KVD_FIELD(H, angles)};
constexpr std::size_t kVersion2FieldCount = 3;
constexpr std::size_t kVersion1FieldCount = 2;

// The smallest stored ping: a version-1 body without footprints.
constexpr std::size_t kSmallestPingBytes = 1 + 8 + 12 + 12 + 2 + 4 + 4;

}  // namespace

// Goes through the assignment because the mutex member cannot be copied; the new object starts
// with its own.
CTransducer::CTransducer(const CTransducer& other) { *this = other; }

CTransducer& CTransducer::operator=(const CTransducer& other) {
  // Without this test a self-assignment would reach RebuildIndexes and set every beam flag to 0.
  if (this == &other) return *this;
  m_h = other.m_h;
  m_pings = other.m_pings;
  m_beamList = other.m_beamList;
  m_beamSet = other.m_beamSet;
  m_system = other.m_system;
  RebuildIndexes();
  return *this;
}

void CTransducer::Save(IArchive& archive, int32_t form) const {
  if (form == 0 || form == 6) {
    archive.WriteUInt8(6);
    WriteFields(archive, m_h, kVersion6Fields);
    // Load still expects a count after the header, so the 0 has to be written.
    archive.WriteInt32(0);  // the pings travel in their own streams
  } else if (form == 5) {
    archive.WriteUInt8(5);
    WriteFields(archive, m_h, kVersion5Fields);
    archive.WriteInt32(static_cast<int32_t>(m_pings.size()));
    for (const CPing& p : m_pings) p.Save(archive, 5);
  } else {
    archive.Error(7, kTag);
  }
}

void CTransducer::Load(IArchive& archive) {
  // Must come before the fields are read, since the older tables leave some of them untouched.
  Reset();
  uint8_t version = 0;
  archive.ReadUInt8(version);
  std::span<const sFieldDef> table;
  switch (version) {
    case 1: table = std::span<const sFieldDef>(kVersion3Fields).first(kVersion1FieldCount); break;
    case 2: table = std::span<const sFieldDef>(kVersion3Fields).first(kVersion2FieldCount); break;
    case 3: table = kVersion3Fields; break;
    case 4: table = kVersion4Fields; break;
    case 5: table = kVersion5Fields; break;
    case 6: table = kVersion6Fields; break;
    default: archive.Error(7, kTag);
  }
  ReadFields(archive, m_h, table);
  int32_t n = 0;
  archive.ReadInt32(n);
  // The version 6 count is read to move past it but not used.
  if (version != 6) {
    // A ping takes at least 1 + 8 + 12 + 12 + 2 + 4 + 4 = 43 bytes. Checking the count against
    // that before the reserve keeps a corrupt count from asking for a huge allocation.
    const std::size_t count = CheckCount(archive, n, kSmallestPingBytes, 7, kTag);
    m_pings.reserve(count);
    for (std::size_t i = 0; i < count; ++i) m_pings.emplace_back().Load(archive);
  }
  // Numbering goes first because RebuildIndexes copies the ping IDs.
  NumberPings();
  RebuildIndexes();
}

namespace {
// The accessors hand out and take the first two stored values exchanged.
bool GetExchanged(const std::array<double, 3>& stored, double& a, double& b, double& c) {
  a = stored[1];
  b = stored[0];
  c = stored[2];
  // The outputs are set in either case; false only tells that all three are zero.
  return a != 0.0 || b != 0.0 || c != 0.0;
}
}  // namespace

bool CTransducer::GetOffsets(double& a, double& b, double& c) const { return GetExchanged(m_h.offsets, a, b, c); }
// Undoes the exchange of the getter: SetOffsets(2, 1, 3) stores {1, 2, 3}, and GetOffsets gives 2,
// 1, 3 again.
void CTransducer::SetOffsets(double a, double b, double c) { m_h.offsets = {b, a, c}; }
bool CTransducer::GetMountAngles(double& a, double& b, double& c) const { return GetExchanged(m_h.angles, a, b, c); }
void CTransducer::SetMountAngles(double a, double b, double c) { m_h.angles = {b, a, c}; }

void CTransducer::ClearOffsets() {
  m_h.offsets = {0.0, 0.0, 0.0};
  for (CPing& p : m_pings) {
    // The bit is cleared before PropagateStatus, so that the new status is the one passed on. The
    // mounting angles stay as they are.
    p.SetStatus(p.GetStatus() & ~kOffsetStatusBit);
    p.PropagateStatus();
  }
}

// Pings count as unnumbered when the first and the last both have ID 0: 0, 0, 0 becomes 0, 1, 2,
// while 0, 1, 2 stays. The raw footprints and the TPU get the same ID as their ping.
void CTransducer::NumberPings() {
  if (m_pings.empty() || m_pings.front().GetPingID() != 0 || m_pings.back().GetPingID() != 0) return;
  for (std::size_t i = 0; i < m_pings.size(); ++i) {
    const uint32_t id = static_cast<uint32_t>(i);
    m_pings[i].SetPingID(id);
    m_pings[i].RawFootprints().SetPingID(id);
    m_pings[i].Tpu().SetPingID(id);
  }
}

void CTransducer::RebuildIndexes() {
  CBeamIdSet beams;
  for (const CPing& ping : m_pings) beams.InsertBeamIDs(ping.Footprints().data(), ping.Footprints().size());
  RebuildIndexes(beams);
}

// The set is walked in ascending order, so beams -2, 5 and 9 get list positions 0, 1 and 2, and
// each map insertion belongs at the end. All flags set earlier are lost.
void CTransducer::RebuildIndexes(const CBeamIdSet& pingBeams) {
  m_pingMap.clear();
  m_pingMapMade = false;
  m_pingIDs.resize(m_pings.size());
  for (std::size_t i = 0; i < m_pings.size(); ++i) m_pingIDs[i] = m_pings[i].GetPingID();
  m_beamSet = pingBeams;
  m_beamList.clear();
  m_beamMap.clear();
  m_beamList.reserve(m_beamSet.size());
  for (int16_t beam : m_beamSet) {
    m_beamMap.emplace_hint(m_beamMap.end(), beam, static_cast<int32_t>(m_beamList.size()));
    m_beamList.push_back({beam, 0});
  }
}

const std::map<uint32_t, int32_t>& CTransducer::PingMap() const {
  // The lock covers only the making of the map. Callers read the returned reference after it is
  // released, so no rebuild or reset may run meanwhile.
  std::lock_guard lock(m_pingMapMutex);
  if (!m_pingMapMade) {
    // Pings usually come in ascending ID order: the end is then the right place at once. The
    // last ping of an ID wins, as with m_pingMap[id] = i.
    for (std::size_t i = 0; i < m_pingIDs.size(); ++i)
      m_pingMap.insert_or_assign(m_pingMap.end(), m_pingIDs[i], static_cast<int32_t>(i));
    m_pingMapMade = true;
  }
  return m_pingMap;
}

void CTransducer::MergeBeamList(const std::vector<sBeamEntry>& entries) {
  m_beamMap.clear();
  for (std::size_t i = 0; i < entries.size(); ++i) {
    // A beam already in the set keeps its present entry and flag; new ones go to the end of the
    // list.
    if (m_beamSet.insert(entries[i].beamID).second) m_beamList.push_back(entries[i]);
    m_beamMap[entries[i].beamID] = static_cast<int32_t>(i);
  }
}

// New beams are appended with flag 0, so the list need not be ascending afterwards, unlike the
// set.
void CTransducer::AddPingBeams(const CPing* ping) {
  if (!ping) return;
  for (const Footprint& f : ping->Footprints())
    if (m_beamSet.insert(f.beamID).second) m_beamList.push_back({f.beamID, 0});
}

int32_t CTransducer::SetBeamFlag(int16_t beam, uint8_t flag) {
  const auto it = m_beamMap.find(beam);
  if (it == m_beamMap.end() || it->second < 0 || static_cast<std::size_t>(it->second) >= m_beamList.size()) return -1;
  m_beamList[it->second].flag = flag;
  return it->second;
}

// Both ends are inclusive and clipped, and a last of -1 means the final ping: with five pings, -3
// to 99 counts 0 to 4. A first beyond last gives 0.
int32_t CTransducer::CountValidPings(int32_t first, int32_t last) const {
  if (m_pings.empty()) return 0;
  const int32_t end = static_cast<int32_t>(m_pings.size()) - 1;
  if (first < 0) first = 0;
  if (last == -1 || last > end) last = end;
  int32_t n = 0;
  for (int32_t i = first; i <= last; ++i) n += IsValidPing(i) ? 1 : 0;
  return n;
}

std::size_t CTransducer::GetFootprintCount() const {
  std::size_t n = 0;
  for (const CPing& p : m_pings) n += p.GetFootprintCount();
  return n;
}

std::size_t CTransducer::GetValidFootprintCount() const {
  std::size_t n = 0;
  for (const CPing& p : m_pings) n += p.GetValidFootprintCount();
  return n;
}

void CTransducer::SetMark21() {
  for (CPing& p : m_pings) p.SetMark21();
}

void CTransducer::ClearMark21() {
  for (CPing& p : m_pings) p.ClearMark21();
}

namespace {
// Stricter than IsValidPing: a status of all ones is refused although its valid bit is set, and at
// least one valid footprint is needed.
bool QualifiesAsValid(const CPing& p) {
  return p.GetStatus() != 0xFFFFFFFFu && (p.GetStatus() & kStatusValid) != 0 && p.GetValidFootprintCount() > 0;
}
}  // namespace

const CPing* CTransducer::GetFirstPing(bool validOnly) const {
  for (const CPing& p : m_pings)
    if (!validOnly || QualifiesAsValid(p)) return &p;
  return nullptr;
}

const CPing* CTransducer::GetLastPing(bool validOnly) const {
  for (auto it = m_pings.rbegin(); it != m_pings.rend(); ++it)
    if (!validOnly || QualifiesAsValid(*it)) return &*it;
  return nullptr;
}

// Scans backwards, with -1 or a start past the end meaning the last ping. For times 10, 20, 30 and
// a search time of 25 it gives index 1.
int32_t CTransducer::FindPingAtOrBefore(const CVYKTime& time, int32_t start) const {
  const int32_t size = static_cast<int32_t>(m_pings.size());
  if (size == 0 || start < -1) return -1;
  if (start == -1 || start >= size) start = size - 1;
  for (int32_t i = start; i >= 0; --i)
    if (m_pings[i].GetTime() <= time) return i;
  return -1;
}

// Scans forwards, and a start past the end finds nothing instead of being clipped. Times 10, 20,
// 30 with 25 give index 2.
int32_t CTransducer::FindPingAtOrAfter(const CVYKTime& time, int32_t start) const {
  const int32_t size = static_cast<int32_t>(m_pings.size());
  if (start == -1) start = 0;
  if (size == 0 || start < 0 || start >= size) return -1;
  for (int32_t i = start; i < size; ++i)
    if (m_pings[i].GetTime() >= time) return i;
  return -1;
}

void CTransducer::GetCourses(std::vector<double>& out, int32_t k, int32_t wanted) const {
  out.clear();
  const std::size_t c = static_cast<std::size_t>(std::max(wanted, 2));
  if (m_pings.size() < c || k < 0 || static_cast<std::size_t>(k) >= m_pings.size()) return;
  const sMetres p0 = m_pings[k].GetPosition();
  // The test k > 0 is needed because CountValidPings takes a last of -1 as the final ping and
  // would count pings after k.
  if (k > 0 && CountValidPings(0, k - 1) > 0) {
    std::vector<sMetres> held{p0};
    for (int32_t j = k - 1; j >= 0 && held.size() < c; --j)
      if (IsValidPing(j)) held.push_back(m_pings[j].GetPosition());
    // The newest leg comes first, each pointing from the older ping to the newer. With k = 5,
    // wanted = 3 and valid pings 4 and 2, the result is the bearing 4 to 5, then 2 to 4.
    for (std::size_t j = 0; j + 1 < held.size(); ++j)
      out.push_back(BearingDegrees(held[j + 1].x, held[j + 1].y, held[j].x, held[j].y, 0.0, true));
    return;
  }
  // With no valid ping before k, the bearing to the next valid one is the single result; without
  // one, the list stays empty.
  for (std::size_t j = static_cast<std::size_t>(k) + 1; j < m_pings.size(); ++j) {
    if (!IsValidPing(j)) continue;
    const sMetres p = m_pings[j].GetPosition();
    out.push_back(BearingDegrees(p0.x, p0.y, p.x, p.y, 0.0, true));
    return;
  }
}

CTransducer CTransducer::CopyHeader() const {
  CTransducer t;
  t.m_h = m_h;
  t.m_h.carriedA = 0;
  t.m_h.carriedB = 0;
  return t;
}

void CTransducer::Reset() {
  m_h = sTransducerHeader();
  m_pings.clear();
  m_beamList.clear();
  m_beamMap.clear();
  m_pingIDs = std::vector<uint32_t>();
  m_pingMap.clear();
  m_pingMapMade = false;
  m_beamSet.clear();
  m_system = nullptr;
}

// Beam flags count as a difference; the system link and the lookup maps do not.
bool CTransducer::operator==(const CTransducer& o) const {
  return m_h == o.m_h && m_pings == o.m_pings && m_beamList == o.m_beamList && m_beamSet == o.m_beamSet;
}

}  // namespace Vyk::KVD2
