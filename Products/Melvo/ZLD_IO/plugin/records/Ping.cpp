// The operations of a ping: positions and offsets, by-beam access, status propagation, node
// linking, marks, shifts, merging and interpolation. Reading and writing are in PingArchive.cpp.

#include "Ping.h"

#include <algorithm>
#include <cmath>
#include <numeric>
#include <utility>

#include "NumericHelpers.h"

namespace Vyk::KVD2 {

namespace {

sMetres Add(const sMetres& a, const sMetres& b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
sMetres Sub(const sMetres& a, const sMetres& b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }

// Centimetres of a height difference for the vertical-only form, kept within what the 16-bit
// form can hold (y = c / 32767 must fit 16 bits).
int32_t VerticalCentimetres(double metres) {
  // The bound is 1073709055 cm, which splits into y 32767 and z 32766, so both parts still fit. A
  // larger height is held there.
  constexpr double kMax = 32767.0 * 32767.0 + 32766.0;
  const double c = metres * 100.0;
  if (std::isnan(c)) return 0;
  return RoundToInt(std::clamp(c, -kMax, kMax));
}

int32_t Saturate32(int64_t v) { return static_cast<int32_t>(std::clamp<int64_t>(v, -kLimit32, kLimit32)); }

// Cuts the fraction and saturates: -3.7 gives -3, 40000.0 gives 32767 and NaN gives 0.
int16_t Truncate16(double v) { return static_cast<int16_t>(std::clamp(TruncateToInt32(v), -32768, 32767)); }

}  // namespace

CVYKTime CPing::GetTime() const {
  CVYKTime t;
  t.SetSeconds(m_h.time);
  return t;
}

// Trimming has to come before the append. With three footprints and five old intensities, the new
// footprint at index 3 would otherwise inherit the fourth intensity.
void CPing::AddFootprint(const Footprint& footprint) {
  DropSideValuesFrom(m_footprints.size());
  m_footprints.push_back(footprint);
  RebuildBeamIndex();
}

void CPing::DropSideValuesFrom(std::size_t n) {
  // Entries left from footprints removed by a producer.
  sPingExtras* e = m_extras.Get();
  if (!e) return;
  if (e->intensities.size() > n) e->intensities.resize(n);
  if (e->statusEx.size() > n) e->statusEx.resize(n);
}

// --- positions -----------------------------------------------------------------------------

void CPing::SetPosition(uint32_t which, double x, double y, double z) {
  // Positions are stored relative to the linked node, raw against raw and validated against
  // validated. A ping at x 1002.5 with its node at 1000 stores 2.5; without a node the absolute
  // value is stored.
  if (which & kRaw) {
    const sMetres n = m_node ? m_node->GetRawPosition() : sMetres{};
    m_h.rawPosition = {x - n.x, y - n.y, z - n.z};
  }
  if (which & kValidated) {
    const sMetres n = m_node ? m_node->GetPosition() : sMetres{};
    m_h.validatedPosition = {x - n.x, y - n.y, z - n.z};
  }
}

double CPing::GetTide() const { return (m_node ? m_node->GetTide() : m_h.tide) * 0.01; }

// An origin at this index decides the heading: a stored 16380 gives about 90 degrees. A negative
// index or one past the origins falls back to the TPU input.
double CPing::GetHeading(int32_t index) const {
  const sPingExtras& e = m_extras.OrDefault();
  if (index >= 0 && static_cast<std::size_t>(index) < e.origins.size())
    return e.origins[index].heading * kAngle16ToDegrees;
  return e.tpuInput.HeadingRadians() * RadiansToDegrees;
}

bool CPing::GetFootprintPositionByBeam(uint16_t beam, sMetres& out) const {
  const int32_t i = FindBeam(beam);
  if (i < 0) return false;
  out = GetFootprintPosition(i);
  return true;
}

bool CPing::GetSourceFootprintPositionByBeam(uint16_t beam, sMetres& out) const {
  const int32_t i = FindBeam(beam);
  if (i < 0) return false;
  out = GetSourceFootprintPosition(i);
  return true;
}

// Writes the packed integers and their mode together. Packing starts from the footprint's present
// mode and can only get coarser: 400 m in centimetres is 40000, above 32767, and becomes 4000
// decimetres. A later small offset then stays in decimetres.
void CPing::StoreOffset(Footprint& f, const sMetres& offset, bool verticalOnly) {
  if (verticalOnly) {
    const sPackedTriple t = PackVerticalOnly(VerticalCentimetres(offset.z));
    f.x = static_cast<int16_t>(t.x);
    f.y = static_cast<int16_t>(t.y);
    f.z = static_cast<int16_t>(t.z);
    f.status = WithMode(f.status, kModeVerticalOnly);
    return;
  }
  const sPackResult r = PackCoordinates(offset.x, offset.y, offset.z, f.status, kLimit16);
  f.x = static_cast<int16_t>(r.value.x);
  f.y = static_cast<int16_t>(r.value.y);
  f.z = static_cast<int16_t>(r.value.z);
  f.status = WithMode(f.status, r.mode);
}

// The stored offset is measured from the ping's validated position plus the footprint's origin.
// The index must be that of an existing footprint.
void CPing::SetFootprintPosition(std::size_t index, double x, double y, double z, bool verticalOnly) {
  const sMetres base = Add(GetPosition(), OriginOf(index));
  StoreOffset(m_footprints[index], Sub({x, y, z}, base), verticalOnly);
}

bool CPing::SetFootprintPositionByBeam(uint16_t beam, double x, double y, double z, bool verticalOnly) {
  const int32_t i = FindBeam(beam);
  if (i < 0) return false;
  SetFootprintPosition(i, x, y, z, verticalOnly);
  return true;
}

void CPing::SetFootprintOffset(std::size_t index, double dx, double dy, double dz, bool verticalOnly) {
  StoreOffset(m_footprints[index], {dx, dy, dz}, verticalOnly);
}

// The offset is measured from the raw ping position, and its resolution goes into the raw
// footprint's own code. Packing starts from the mode of the ping's status, not from the old code,
// so a smaller offset can return to a finer resolution. An index past the raw list is ignored.
void CPing::SetSourceFootprintPosition(std::size_t index, double x, double y, double z, bool verticalOnly) {
  if (index >= m_raw.Size()) return;
  RawFootprint& r = m_raw.List()[index];
  const sMetres d = Sub({x, y, z}, Add(GetRawPosition(), OriginOf(index)));
  if (verticalOnly) {
    const sPackedTriple t = PackVerticalOnly(VerticalCentimetres(d.z));
    r.x = static_cast<int16_t>(t.x);
    r.y = static_cast<int16_t>(t.y);
    r.z = static_cast<int16_t>(t.z);
    r.code = 5;
    return;
  }
  const sPackResult p = PackCoordinates(d.x, d.y, d.z, m_h.status, kLimit16);
  r.x = static_cast<int16_t>(p.value.x);
  r.y = static_cast<int16_t>(p.value.y);
  r.z = static_cast<int16_t>(p.value.z);
  r.code = ModeToResolutionCode(p.mode);
}

// --- beam index ----------------------------------------------------------------------------

void CPing::RebuildBeamIndex() {
  // The beam lookup has two forms. For strictly ascending keys m_ascendingBeams holds the count
  // and FindBeam searches the footprints themselves. Otherwise it is 0 and beamIndex lists
  // footprint indices sorted by key. Code that adds, removes or reorders footprints must renew the
  // lookup.
  const std::size_t n = m_footprints.size();
  bool ascending = true;
  for (std::size_t i = 1; i < n && ascending; ++i)
    ascending = m_footprints[i - 1].BeamKey() < m_footprints[i].BeamKey();
  if (ascending) {  // the usual case: one footprint per beam, in beam order
    if (sPingExtras* e = m_extras.Get()) e->beamIndex.clear();
    m_ascendingBeams = static_cast<uint32_t>(n);
    return;
  }
  m_ascendingBeams = 0;
  std::vector<uint32_t>& index = m_extras.Make().beamIndex;
  index.resize(n);
  std::iota(index.begin(), index.end(), 0u);
  // Beams 5, 3, 5 sort to the indices 1, 0, 2, and the loop below reduces them to 1, 2, so beam 5
  // finds the later footprint. An unstable sort could keep the earlier one.
  std::stable_sort(index.begin(), index.end(), [this](uint32_t a, uint32_t b) {
    return m_footprints[a].BeamKey() < m_footprints[b].BeamKey();
  });
  // Keep the last footprint of each beam ID (the stable sort keeps them in footprint order).
  std::size_t out = 0;
  for (std::size_t i = 0; i < n; ++i) {
    if (i + 1 < n && m_footprints[index[i]].BeamKey() == m_footprints[index[i + 1]].BeamKey()) continue;
    index[out++] = index[i];
  }
  index.resize(out);
}

// Writes the implicit ascending form out as a table 0, 1, 2 and so on, so that MergeFootprints can
// insert single entries.
void CPing::MaterialiseBeamIndex() {
  if (m_ascendingBeams == 0) return;
  std::vector<uint32_t>& index = m_extras.Make().beamIndex;
  index.resize(m_ascendingBeams);
  std::iota(index.begin(), index.end(), 0u);
  m_ascendingBeams = 0;
}

int32_t CPing::FindBeam(uint16_t beam) const {
  if (m_ascendingBeams > 0) {
    // The count dates from the last update of the lookup, so it is capped in case the list has
    // become shorter.
    const auto end = m_footprints.begin() + std::min<std::size_t>(m_ascendingBeams, m_footprints.size());
    const auto it = std::lower_bound(m_footprints.begin(), end, beam,
                                     [](const Footprint& f, uint16_t b) { return f.BeamKey() < b; });
    if (it == end || it->BeamKey() != beam) return -1;
    return static_cast<int32_t>(it - m_footprints.begin());
  }
  const std::vector<uint32_t>& index = m_extras.OrDefault().beamIndex;
  const auto it = std::lower_bound(index.begin(), index.end(), beam,
                                   [this](uint32_t i, uint16_t b) { return m_footprints[i].BeamKey() < b; });
  if (it == index.end() || m_footprints[*it].BeamKey() != beam) return -1;
  return static_cast<int32_t>(*it);
}

// Replaces the whole word, mode bits included, so the caller has to pass the mode the offsets are
// packed in. The valid bit is derived: 0x50000 is stored as 0x10000.
bool CPing::SetFootprintStatus(uint16_t beam, uint32_t status) {
  const int32_t i = FindBeam(beam);
  if (i < 0) return false;
  m_footprints[i].status = ApplyValidityRule(status);
  return true;
}

// The 64-bit result keeps -1 for an unknown beam apart from a stored 0xFFFFFFFF.
int64_t CPing::GetFootprintStatus(uint16_t beam) const {
  const int32_t i = FindBeam(beam);
  return i < 0 ? -1 : int64_t{m_footprints[i].status};
}

bool CPing::SetFootprintStatusEx(uint16_t beam, uint32_t statusEx) {
  const int32_t i = FindBeam(beam);
  if (i < 0) return false;
  SetStatusEx(static_cast<std::size_t>(i), statusEx);
  return true;
}

int64_t CPing::GetFootprintStatusEx(uint16_t beam) const {
  const int32_t i = FindBeam(beam);
  return i < 0 ? -1 : int64_t{GetStatusEx(static_cast<std::size_t>(i))};
}

bool CPing::SetFootprintQuality(uint16_t beam, uint8_t quality) {
  const int32_t i = FindBeam(beam);
  if (i < 0) return false;
  m_footprints[i].quality = quality;
  return true;
}

int32_t CPing::GetFootprintQuality(uint16_t beam) const {
  const int32_t i = FindBeam(beam);
  return i < 0 ? -1 : m_footprints[i].quality;
}

// Sets one entry of a list that runs parallel to the footprints. The list is made or lengthened
// only for a value that differs from what a missing entry reads as, and then to the full footprint
// count, with zeros in the new entries.
template <class T>
void CPing::SetSideValue(std::vector<T> sPingExtras::*list, std::size_t index, T value, bool readsAsZero) {
  if (index >= m_footprints.size()) return;
  sPingExtras* e = m_extras.Get();
  if (!e || (e->*list).size() <= index) {
    if (readsAsZero) return;  // a missing entry already reads so
    e = &m_extras.Make();
    (e->*list).resize(m_footprints.size(), T{});
  }
  (e->*list)[index] = value;
}

void CPing::SetIntensity(std::size_t index, float intensity) {
  // Negative zero is stored, because a missing entry reads as positive zero and the sign would be
  // lost.
  SetSideValue(&sPingExtras::intensities, index, intensity, intensity == 0.0f && !std::signbit(intensity));
}

void CPing::SetStatusEx(std::size_t index, uint32_t statusEx) {
  SetSideValue(&sPingExtras::statusEx, index, statusEx, statusEx == 0);
}

bool CPing::SetFootprintIntensity(uint16_t beam, float intensity) {
  const int32_t i = FindBeam(beam);
  if (i < 0) return false;
  SetIntensity(static_cast<std::size_t>(i), intensity);
  return true;
}

float CPing::GetFootprintIntensity(uint16_t beam) const {
  const int32_t i = FindBeam(beam);
  return i < 0 ? -1.0f : GetIntensity(static_cast<std::size_t>(i));
}

// --- counts and derived positions -----------------------------------------------------------

std::size_t CPing::GetValidFootprintCount() const {
  std::size_t n = 0;
  for (const Footprint& f : m_footprints) n += (f.status & kStatusValid) ? 1 : 0;
  return n;
}

double CPing::GetMeanDepth() const {
  if (m_footprints.empty()) return 0.0;
  double sum = 0.0;
  for (std::size_t i = 0; i < m_footprints.size(); ++i) sum += GetFootprintPosition(i).z;
  return sum / static_cast<double>(m_footprints.size());
}

// Takes the footprint with the smallest horizontal offset, the earlier one on a tie. Squared
// distances give the same order without a root. An empty ping gives 0.
double CPing::GetNadirDepth(bool raw) const {
  if (m_footprints.empty()) return 0.0;
  std::size_t best = 0;
  double bestDistance = 0.0;
  for (std::size_t i = 0; i < m_footprints.size(); ++i) {
    const sMetres o = raw ? GetRawFootprintOffset(i) : GetFootprintOffset(i);
    const double d = o.x * o.x + o.y * o.y;
    if (i == 0 || d < bestDistance) {
      best = i;
      bestDistance = d;
    }
  }
  const sMetres o = raw ? GetRawFootprintOffset(best) : GetFootprintOffset(best);
  return o.z + (raw ? GetRawPosition() : GetPosition()).z;
}

void CPing::GetEndFootprints(int32_t& first, int32_t& second) const {
  first = second = -1;
  const std::size_t origins = Origins().size();
  // Here the ends go by index: 10 footprints with 6 origins give 0 and 5. Without footprints first
  // is 0 but second is -1, so callers must test both.
  if (origins >= 1 && origins <= 49) {
    first = 0;
    second = static_cast<int32_t>(std::min(m_footprints.size(), origins)) - 1;
    return;
  }
  sMetres low{}, high{};
  for (std::size_t i = 0; i < m_footprints.size(); ++i) {
    const sMetres o = GetFootprintOffset(i);
    // Equal x is decided by y, so offsets (0, -5), (0, 0), (0, 5) still give two distinct ends, 0
    // and 2.
    if (first < 0 || o.x < low.x || (o.x == low.x && o.y < low.y)) {
      first = static_cast<int32_t>(i);
      low = o;
    }
    if (second < 0 || o.x > high.x || (o.x == high.x && o.y > high.y)) {
      second = static_cast<int32_t>(i);
      high = o;
    }
  }
}

bool CPing::GetEndFootprintPositions(sMetres& first, sMetres& second, uint32_t* firstStatus,
                                     uint32_t* secondStatus) const {
  if (m_footprints.empty() || (m_h.status & kStatusValid) == 0) return false;
  int32_t a = -1, b = -1;
  GetEndFootprints(a, b);
  if (a < 0 || b < 0) return false;
  first = GetFootprintPosition(a);
  second = GetFootprintPosition(b);
  if (firstStatus) *firstStatus = m_footprints[a].status;
  if (secondStatus) *secondStatus = m_footprints[b].status;
  return true;
}

// Erases the same index from the parallel lists so that the later entries still belong together.
// Each list is tested on its own because it may be shorter than the footprints. Later indices move
// down by one, which is why the beam lookup is rebuilt.
void CPing::RemoveFootprint(std::size_t index) {
  if (index >= m_footprints.size()) return;
  m_footprints.erase(m_footprints.begin() + static_cast<std::ptrdiff_t>(index));
  if (index < m_raw.Size()) m_raw.List().erase(m_raw.List().begin() + static_cast<std::ptrdiff_t>(index));
  if (sPingExtras* e = m_extras.Get()) {
    const auto at = static_cast<std::ptrdiff_t>(index);
    if (index < e->intensities.size()) e->intensities.erase(e->intensities.begin() + at);
    if (index < e->statusEx.size()) e->statusEx.erase(e->statusEx.begin() + at);
    if (index < e->origins.size()) e->origins.erase(e->origins.begin() + at);
  }
  RebuildBeamIndex();
}

bool CPing::RemoveFootprintByBeam(uint16_t beam) {
  const int32_t i = FindBeam(beam);
  if (i < 0) return false;
  RemoveFootprint(i);
  return true;
}

// --- status --------------------------------------------------------------------------------

void CPing::PropagateStatus() {
  m_h.status = ApplyValidityRule(m_h.status);
  // The tide bit is mirrored, set or cleared, while the other bits in kPropagatedBits are only
  // added. Clearing one of those on the ping and propagating again leaves it on the footprints.
  const uint32_t add = m_h.status & kPropagatedBits;
  const bool tide = (m_h.status & kStatusTide) != 0;
  for (Footprint& f : m_footprints) {
    uint32_t s = tide ? (f.status | kStatusTide) : (f.status & ~kStatusTide);
    f.status = ApplyValidityRule(s | add);
  }
}

void CPing::TakeNodeStatus() {
  if (!m_node) return;
  // Flags are only added, so a node without a rejection does not lift one set on the ping. The
  // node's mode bits are left out because they describe its own triples.
  m_h.status |= m_node->GetStatus() & (kStatusReject1 | kStatusReject2 | kStatusTide);
  PropagateStatus();
}

void CPing::LinkNodeData(const CKVDNodeData* node) {
  if (m_node || !node) return;
  const sMetres raw = GetRawPosition();
  const sMetres validated = GetPosition();
  // The absolute positions were read before this point and are now stored relative to the node, so
  // the ping does not move. Its own tide is cleared because GetTide now reads the node's. The node
  // is held by pointer and has to outlive the link.
  m_node = node;
  SetPosition(kRaw, raw.x, raw.y, raw.z);
  SetPosition(kValidated, validated.x, validated.y, validated.z);
  m_h.tide = 0;
}

void CPing::UnlinkNodeData() {
  if (!m_node) return;
  const sMetres raw = GetRawPosition();
  const sMetres validated = GetPosition();
  // The tide and both positions have to be read before the pointer is dropped. The ping then
  // carries the node's tide itself.
  const int16_t tide = m_node->GetTide();
  m_node = nullptr;
  SetPosition(kRaw, raw.x, raw.y, raw.z);
  SetPosition(kValidated, validated.x, validated.y, validated.z);
  m_h.tide = tide;
}

void CPing::SetMark21() {
  m_h.status |= kMark21;
  for (Footprint& f : m_footprints) {
    f.status |= kMark21;
    // The counter counts footprints, not calls: marking a ping of 256 footprints twice adds 512.
    ++m_markCounter;
  }
}

void CPing::ClearMark21() {
  m_h.status &= ~kMark21;
  for (Footprint& f : m_footprints) {
    f.status &= ~kMark21;
    if (m_markCounter > 0) --m_markCounter;
  }
}

void CPing::SetMark22() {
  m_h.status |= kMark22;
  for (Footprint& f : m_footprints) f.status |= kMark22;
}

void CPing::ClearMark22() {
  m_h.status &= ~kMark22;
  for (Footprint& f : m_footprints) f.status &= ~kMark22;
}

// --- shifts --------------------------------------------------------------------------------

void CPing::ApplyShift(double dx, double dy, double dz) {
  const uint32_t mode = GetMode();
  // The step is rounded to the packed unit, and the position moves by the rounded step rather than
  // by the arguments. In centimetres a dx of 1.234 becomes 123 and moves the ping 1.23 m, which is
  // the amount UndoShift takes off.
  const sPackResult r = PackCoordinates(dx, dy, dz, mode, kLimit32);
  sPackedTriple step = r.value;
  uint32_t ended = r.mode;
  std::array<int32_t, 3>& shift = m_h.appliedShift;
  // In centimetres a shift of 30000000 m is 3000000000, above the 32-bit limit, so it ends in
  // decimetres. An earlier shift of 250 cm is then repacked as 25.
  if (ended != mode) {
    // The shift needs a coarser mode: bring the shift applied so far into it as well, so the
    // sum stays in the one mode of the status word.
    const sMetres values[2] = {UnpackCoordinates(shift[0], shift[1], shift[2], mode), {dx, dy, dz}};
    sPackedTriple packed[2];
    ended = PackCommonMode(values, packed, 2, ended, kLimit32);
    shift = {packed[0].x, packed[0].y, packed[0].z};
    step = packed[1];
  }
  shift = {Saturate32(int64_t{shift[0]} + step.x), Saturate32(int64_t{shift[1]} + step.y),
           Saturate32(int64_t{shift[2]} + step.z)};
  m_h.status = WithMode(m_h.status, ended);
  const sMetres d = UnpackCoordinates(step, ended);
  for (int i = 0; i < 3; ++i) m_h.validatedPosition[i] += (i == 0 ? d.x : i == 1 ? d.y : d.z);
}

void CPing::UndoShift() {
  const std::array<int32_t, 3>& s = m_h.appliedShift;
  // This relies on the applied shift being kept in the mode of the status word. Clearing it
  // afterwards makes a second call subtract zero.
  const sMetres d = UnpackCoordinates(s[0], s[1], s[2], m_h.status);
  m_h.validatedPosition[0] -= d.x;
  m_h.validatedPosition[1] -= d.y;
  m_h.validatedPosition[2] -= d.z;
  m_h.appliedShift = {0, 0, 0};
}

// --- merging and interpolation -------------------------------------------------------------

void CPing::MergeFootprints(CPing* other, bool takeTime) {
  // Both pings need raw footprints, or nothing happens. The other ping is changed too: its offsets
  // are rewritten relative to this ping, so its own footprint positions no longer hold afterwards.
  if (!other || m_raw.Empty() || other->m_raw.Empty()) return;
  if (takeTime) m_h.time = other->m_h.time;
  // With the other ping at x 105 and this one at 100 the shift is 5. A footprint offset of 2 is
  // rewritten as 7, and 100 + 7 is the same place as 105 + 2.
  const sMetres rawShift = Sub(other->GetRawPosition(), GetRawPosition());
  const sMetres validShift = Sub(other->GetPosition(), GetPosition());
  const std::size_t count = other->m_footprints.size();
  for (std::size_t i = 0; i < count; ++i) {
    const bool vertical = other->m_footprints[i].GetMode() == kModeVerticalOnly;
    // Re-express the footprint as offsets from this ping's positions (plus the other's origin).
    const sMetres source = Add(other->GetSourceFootprintPosition(i), rawShift);
    const sMetres valid = Add(other->GetFootprintPosition(i), validShift);
    other->SetSourceFootprintPosition(i, source.x, source.y, source.z, vertical);
    other->SetFootprintPosition(i, valid.x, valid.y, valid.z, vertical);

    const Footprint f = other->m_footprints[i];
    const float intensity = other->GetIntensity(i);
    const uint32_t statusEx = other->GetStatusEx(i);
    const RawFootprint r = other->m_raw.GetAt(i);
    const int32_t j = FindBeam(f.BeamKey());
    // A footprint whose status has all bits set is not overwritten; the new one is appended and
    // takes over the beam's entry in the index.
    if (j >= 0 && m_footprints[j].status != 0xFFFFFFFFu) {
      m_footprints[j] = f;
      SetIntensity(static_cast<std::size_t>(j), intensity);
      SetStatusEx(static_cast<std::size_t>(j), statusEx);
      if (static_cast<std::size_t>(j) < m_raw.Size()) m_raw.List()[j] = r;
      continue;
    }
    DropSideValuesFrom(m_footprints.size());
    m_footprints.push_back(f);
    SetIntensity(m_footprints.size() - 1, intensity);
    SetStatusEx(m_footprints.size() - 1, statusEx);
    m_raw.List().push_back(r);
    // Enter the new footprint in the index: it replaces an earlier footprint of its beam.
    const uint32_t index = static_cast<uint32_t>(m_footprints.size() - 1);
    // The insertion below needs the explicit table. Updating it on each pass lets FindBeam see the
    // footprints appended earlier in this loop.
    MaterialiseBeamIndex();
    std::vector<uint32_t>& beamIndex = m_extras.Make().beamIndex;
    const auto it = std::lower_bound(beamIndex.begin(), beamIndex.end(), f.BeamKey(),
                                     [this](uint32_t k, uint16_t b) { return m_footprints[k].BeamKey() < b; });
    if (it != beamIndex.end() && m_footprints[*it].BeamKey() == f.BeamKey()) *it = index;
    else beamIndex.insert(it, index);
  }
  if (other != this) AssignSourceInfo(other->m_extras.OrDefault().sourceInfo);
}

void CPing::CopyFootprintInfo(const CPing& other) {
  if (&other != this) AssignSourceInfo(other.m_extras.OrDefault().sourceInfo);
}

void CPing::AssignSourceInfo(FootPrintInfo::Container info) {
  // With a block present even an empty container has to be assigned, since the block may hold an
  // older one.
  if (info.IsEmpty() && !m_extras.Get()) return;  // already empty
  m_extras.Make().sourceInfo = std::move(info);
}

void CPing::StoreTpuInput(const TpuInput& input) {
  if (input == TpuInput() && !m_extras.Get()) return;  // already the default
  m_extras.Make().tpuInput = input;
}

void CPing::Interpolate(const CPing& firstIn, const CPing& secondIn, double a, double b, double c) {
  // The arguments may be this ping itself.
  const CPing first = firstIn;
  const CPing second = secondIn;
  *this = first;
  // Fields that are not blended below, such as the ping number and the node link, remain those of
  // first.
  auto f = [&](double v1, double v2) { return InterpolateLinear(a, b, v1, v2, c, true); };

  m_h.time = f(first.m_h.time, second.m_h.time);
  m_raw.SetTimeSeconds(m_h.time);
  m_tpu.SetTimeSeconds(m_h.time);
  const sMetres p1 = first.GetPosition(), p2 = second.GetPosition();
  const sMetres p{f(p1.x, p2.x), f(p1.y, p2.y), f(p1.z, p2.z)};
  // Raw and validated both take the blended validated position. SetPosition subtracts the node
  // taken over from first, so the absolute position is the blend.
  SetPosition(kRaw | kValidated, p.x, p.y, p.z);
  m_h.tide = Truncate16(RoundToInt(std::clamp(f(first.GetTide(), second.GetTide()) * 100.0, -40000.0, 40000.0)));

  m_footprints.clear();
  // These values belong to the footprints of first by index. The footprints kept below get new
  // indices, so old values would land on the wrong beams.
  if (sPingExtras* e = m_extras.Get()) {
    e->intensities.clear();
    e->statusEx.clear();
  }
  m_raw.List().clear();
  for (const Footprint& f1 : first.m_footprints) {
    const int32_t j = second.FindBeam(f1.BeamKey());
    // Equal status words mean the same packing mode, so the integers can be blended as they are:
    // 100 and 200 cm give 150 halfway. Beams missing from second or with another status are left
    // out.
    if (j < 0 || second.m_footprints[j].status != f1.status) continue;
    const Footprint& f2 = second.m_footprints[j];
    Footprint n;
    n.beamID = f1.beamID;
    n.status = ApplyValidityRule(f1.status);
    n.x = Truncate16(f(f1.x, f2.x));
    n.y = Truncate16(f(f1.y, f2.y));
    n.z = Truncate16(f(f1.z, f2.z));
    m_footprints.push_back(n);
    RawFootprint r;
    r.code = ModeToResolutionCode(n.status);
    r.x = n.x;
    r.y = n.y;
    r.z = n.z;
    m_raw.List().push_back(r);
  }
  RebuildBeamIndex();
}

void CPing::Reset() {
  m_suppressIndex = false;
  m_h = sPingHeader();
  m_footprints.clear();
  m_raw.List().clear();
  m_tpu.Reset();
  m_markCounter = 0;
  m_ascendingBeams = 0;
  m_node = nullptr;
  m_extras.Reset();
}

bool CPing::operator==(const CPing& o) const {
  for (int i = 0; i < 3; ++i) {
    // Positions are compared after rounding to six decimals, while the time below has to match
    // exactly.
    if (RoundDecimals(m_h.rawPosition[i], 6) != RoundDecimals(o.m_h.rawPosition[i], 6)) return false;
    if (RoundDecimals(m_h.validatedPosition[i], 6) != RoundDecimals(o.m_h.validatedPosition[i], 6)) return false;
  }
  if (m_h.time != o.m_h.time || m_h.appliedShift != o.m_h.appliedShift || m_h.status != o.m_h.status ||
      m_h.pingID != o.m_h.pingID || m_h.pingNumber != o.m_h.pingNumber || m_h.words != o.m_h.words ||
      m_h.reals != o.m_h.reals || m_h.tide != o.m_h.tide || m_markCounter != o.m_markCounter)
    return false;
  if (m_footprints != o.m_footprints || m_raw != o.m_raw || Origins() != o.Origins()) return false;
  // Reading through the getters makes a missing list equal to one of zeros. The negated comparison
  // makes a NaN intensity unequal even to itself.
  for (std::size_t i = 0; i < m_footprints.size(); ++i)
    if (!(GetIntensity(i) == o.GetIntensity(i)) || GetStatusEx(i) != o.GetStatusEx(i)) return false;
  // The two loops cover the two lookup forms. Asking the other ping's FindBeam lets a table and an
  // ascending list compare equal when they lead to the same footprints.
  for (uint32_t index : m_extras.OrDefault().beamIndex)
    if (o.FindBeam(m_footprints[index].BeamKey()) != static_cast<int32_t>(index)) return false;
  for (uint32_t index = 0; index < m_ascendingBeams && index < m_footprints.size(); ++index)
    if (o.FindBeam(m_footprints[index].BeamKey()) != static_cast<int32_t>(index)) return false;
  if (GetTpuInput() != o.GetTpuInput() || SourceInfo() != o.SourceInfo()) return false;
  if ((m_node == nullptr) != (o.m_node == nullptr)) return false;
  // Nodes are compared by value, so pings linked to separate but equal records match.
  return m_node == nullptr || m_node->IsEqual(*o.m_node);
}

}  // namespace Vyk::KVD2
