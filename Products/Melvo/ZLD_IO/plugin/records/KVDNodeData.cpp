/*
 * Holds one time-stamped node record: reads and writes its stored versions, changes its positions
 * and blends two records in time. The raw position, validated position and applied shift are
 * integer triples that share one packing mode, kept in the status word. When a new value needs a
 * coarser mode, the triples are unpacked to metres, repacked together, and the mode is stored
 * last. Shift and tide change the validated position and are recorded beside it so that they can
 * be taken off again.
 */
#include "KVDNodeData.h"

#include <algorithm>
#include <cmath>

#include "NumericHelpers.h"
#include "RecordFields.h"

namespace Vyk::KVD2 {

namespace {

const char* const kSaveTag = "KVDNODEDATA";
const char* const kLoadTag = "KVD NODE DATA";

using S = sNodeDataValues;

// Fields of the version-4 body after the version byte and the time.
constexpr std::array<sFieldDef, 16> kVersion4Fields = {
    KVD_FIELD(S, objectID),          KVD_FIELD(S, adjustmentID), KVD_FIELD(S, nodeID),
    KVD_FIELD(S, rawPosition),       KVD_FIELD(S, validatedPosition), KVD_FIELD(S, appliedShift),
    KVD_FIELD(S, tide),              KVD_FIELD(S, heading),      KVD_FIELD(S, pitch),
    KVD_FIELD(S, roll),              KVD_FIELD(S, heave),        KVD_FIELD(S, depthBelowWaterline),
    KVD_FIELD(S, status),            KVD_FIELD(S, nodeStatus),   KVD_FIELD(S, positionMode),
    KVD_FIELD(S, update)};

// Fields of the version-3 body after the version byte and the time. Version 1 stops after the
// status, version 2 after the node status.
constexpr std::array<sFieldDef, 11> kVersion3Fields = {
    KVD_FIELD(S, rawPosition), KVD_FIELD(S, validatedPosition), KVD_FIELD(S, appliedShift),
    KVD_FIELD(S, tide),        KVD_FIELD(S, heading),           KVD_FIELD(S, pitch),
    KVD_FIELD(S, roll),        KVD_FIELD(S, heave),             KVD_FIELD(S, status),
    KVD_FIELD(S, nodeStatus),  KVD_FIELD(S, positionMode)};
// These counts cut kVersion3Fields from the front, so inserting or moving an entry there changes
// what versions 1 and 2 read.
constexpr std::size_t kVersion1FieldCount = 9;
constexpr std::size_t kVersion2FieldCount = 10;

std::array<int32_t, 3> ToArray(const sPackedTriple& t) { return {t.x, t.y, t.z}; }

int16_t SaturateInt16(int32_t v) { return static_cast<int16_t>(std::clamp<int32_t>(v, INT16_MIN, INT16_MAX)); }

// Takes 64 bits so that sums and differences of 32-bit values are formed without overflow before
// they are clamped.
int32_t SaturateInt32(int64_t v) { return static_cast<int32_t>(std::clamp<int64_t>(v, -kLimit32, kLimit32)); }

// Weighted blend of two angles in degrees along the shorter arc. Headings given in 0..360 stay
// there; when either is negative the result is kept in -180..180.
double BlendAngle(double a, double b, double w) {
  // From 350 to 10 the plain difference is -340, which becomes +20; at w = 0.5 the sum is 360 and
  // wraps to 0 below.
  double d = std::fmod(b - a, 360.0);
  if (d > 180.0) d -= 360.0;
  if (d < -180.0) d += 360.0;
  double r = a + w * d;
  // The signed range is open at -180: from -170 to 170 at w = 0.75 the sum is -185 and becomes
  // 175, while exactly -180 becomes 180.
  if (a < 0.0 || b < 0.0) {
    r = std::fmod(r, 360.0);
    if (r > 180.0) r -= 360.0;
    if (r <= -180.0) r += 360.0;
  } else {
    r = std::fmod(r, 360.0);
    if (r < 0.0) r += 360.0;
  }
  return r;
}

}  // namespace

void CKVDNodeData::Save(IArchive& archive, int32_t form) const {
  if (form == 0 || form == 4) {
    archive.WriteUInt8(4);
    archive.WriteDouble(m_time.GetSeconds());
    WriteFields(archive, m_v, kVersion4Fields);
  } else if (form == 3) {
    archive.WriteUInt8(3);
    archive.WriteDouble(m_time.GetSeconds());
    WriteFields(archive, m_v, kVersion3Fields);
  } else {
    archive.Error(7, kSaveTag);
  }
}

void CKVDNodeData::Load(IArchive& archive) {
  // Older bodies lack these fields, and CKVDNode::Load reads its whole series through one record
  // object, so without the reset they would keep values from the record before.
  m_v.positionMode = 0;
  m_v.objectID = 0;
  m_v.nodeID = 0;
  m_v.depthBelowWaterline = 0.0f;
  m_v.update = 0;
  m_v.adjustmentID = -1;
  uint8_t version = 0;
  archive.ReadUInt8(version);
  if (version < 1 || version > 4) archive.Error(7, kLoadTag);
  double seconds = 0.0;
  archive.ReadDouble(seconds);
  m_time.SetSeconds(seconds);
  std::span<const sFieldDef> table = kVersion3Fields;
  switch (version) {
    case 1: table = table.first(kVersion1FieldCount); break;
    case 2: table = table.first(kVersion2FieldCount); break;
    case 3: break;
    default: table = kVersion4Fields; break;
  }
  ReadFields(archive, m_v, table);
  UpdateValid();
}

// The mode comes from the current status, so a triple must be unpacked before a new mode is
// written there.
sMetres CKVDNodeData::Unpack(const std::array<int32_t, 3>& t) const {
  return UnpackCoordinates(t[0], t[1], t[2], m_v.status);
}

sMetres CKVDNodeData::GetPosition() const { return Unpack(m_v.validatedPosition); }
sMetres CKVDNodeData::GetRawPosition() const { return Unpack(m_v.rawPosition); }
sMetres CKVDNodeData::SelectPosition(int selector) const { return selector == 1 ? GetRawPosition() : GetPosition(); }

void CKVDNodeData::StoreTriples(const sMetres metres[3], uint32_t startMode) {
  sPackedTriple out[3];
  const uint32_t mode = PackCommonMode(metres, out, 3, startMode, kLimit32);
  m_v.rawPosition = ToArray(out[0]);
  m_v.validatedPosition = ToArray(out[1]);
  m_v.appliedShift = ToArray(out[2]);
  m_v.status = WithMode(m_v.status, mode);
}

void CKVDNodeData::SetPosition(uint32_t which, double x, double y, double z) {
  if ((which & (kSetRaw | kSetValidated)) == 0) return;
  const uint32_t mode = GetMode();
  const sPackResult r = PackCoordinates(x, y, z, mode, kLimit32);
  // The mode still fits, so the triples that were not selected stay readable as they are and only
  // the chosen ones are replaced.
  if (r.mode == mode) {
    if (which & kSetRaw) m_v.rawPosition = ToArray(r.value);
    if (which & kSetValidated) m_v.validatedPosition = ToArray(r.value);
    return;
  }
  // Packing stepped to a coarser mode: bring the other triples into it as well.
  const sMetres value{x, y, z};
  // Unselected positions and the shift keep their values in metres, apart from rounding to the
  // coarser mode.
  const sMetres metres[3] = {(which & kSetRaw) ? value : GetRawPosition(),
                             (which & kSetValidated) ? value : GetPosition(), Unpack(m_v.appliedShift)};
  StoreTriples(metres, r.mode);
}

void CKVDNodeData::ApplyShift(double dx, double dy, double dz) {
  const uint32_t mode = GetMode();
  const sMetres old = GetPosition();
  const sPackResult r = PackCoordinates(old.x + dx, old.y + dy, old.z + dz, mode, kLimit32);
  if (r.mode == mode) {
    const std::array<int32_t, 3> now = ToArray(r.value);
    // The shift grows by the difference of the packed positions, not by the rounded dx, dy, dz, so
    // UndoShift gets back the same integers unless a value was clamped. A packed 1000 moved to
    // 1250 adds 250, and undoing gives 1000. This must run before validatedPosition is
    // overwritten.
    for (int i = 0; i < 3; ++i)
      m_v.appliedShift[i] = SaturateInt32(int64_t{m_v.appliedShift[i]} + now[i] - m_v.validatedPosition[i]);
    m_v.validatedPosition = now;
    return;
  }
  // A coarser mode: express the raw position, the old and new validated positions and the
  // old shift in it, then grow the shift by the packed difference as before.
  const sMetres metres[4] = {GetRawPosition(), {old.x + dx, old.y + dy, old.z + dz}, Unpack(m_v.appliedShift), old};
  sPackedTriple out[4];
  // The old position is packed along with the others because the difference below only has meaning
  // when both positions are in the same mode.
  const uint32_t common = PackCommonMode(metres, out, 4, r.mode, kLimit32);
  m_v.rawPosition = ToArray(out[0]);
  m_v.validatedPosition = ToArray(out[1]);
  const std::array<int32_t, 3> shift = ToArray(out[2]), before = ToArray(out[3]);
  for (int i = 0; i < 3; ++i)
    m_v.appliedShift[i] = SaturateInt32(int64_t{shift[i]} + m_v.validatedPosition[i] - before[i]);
  m_v.status = WithMode(m_v.status, common);
}

// Plain integer subtraction is enough because the shift and the position share a mode. Several
// shifts come off at once, and a second call changes nothing since the shift is then zero.
void CKVDNodeData::UndoShift() {
  for (int i = 0; i < 3; ++i) {
    m_v.validatedPosition[i] = SaturateInt32(int64_t{m_v.validatedPosition[i]} - m_v.appliedShift[i]);
    m_v.appliedShift[i] = 0;
  }
}

void CKVDNodeData::ApplyTide(double tideMetres) {
  // Takes off an earlier tide first, so repeated calls replace the correction instead of adding to
  // it. It has to come before GetPosition, and before the new tide is stored, because it reads and
  // then zeroes the old one.
  RemoveTide();
  const sMetres p = GetPosition();
  SetPosition(kSetValidated, p.x, p.y, p.z + tideMetres);
  m_v.status |= kStatusTide;
  UpdateValid();
  // Stored in hundredths of a metre: 1.23 m becomes 123. The inner clamp bounds the value before
  // it is converted to an integer, and the outer one fits it to 16 bits, so 500 m gives 50000,
  // then 40000, then 32767.
  m_v.tide = SaturateInt16(RoundToInt(std::clamp(tideMetres * 100.0, -40000.0, 40000.0)));
}

void CKVDNodeData::RemoveTide() {
  // The status bit tells whether a tide is contained in the position; without this test a second
  // call would work on a position that holds none.
  if ((m_v.status & kStatusTide) == 0) return;
  const sMetres p = GetPosition();
  SetPosition(kSetValidated, p.x, p.y, p.z - m_v.tide * 0.01);
  m_v.status &= ~kStatusTide;
  UpdateValid();
  m_v.tide = 0;
}

std::string CKVDNodeData::StatusText(uint32_t nodeStatus) {
  // Matches whole values, not single bits, so a combination such as 0x10001 gives "Unhandled
  // Status".
  switch (nodeStatus) {
    case 0: return "Ok";
    case 1: return "Bad Data";
    case 0x10000: return "Old Data";
    case 0x20000: return "No Data";
    case 0x100000: return "Bad Geoid";
    case 0x200000: return "No Rotation";
    case 0x10000000: return "Predicted";
    case 0x20000000: return "Too Old";
    default: return "Unhandled Status";
  }
}

std::string CKVDNodeData::GetStatusText() const { return StatusText(m_v.nodeStatus); }

// Compares the packed integers and the status with its mode, so the same position in metres held
// in two different modes counts as unequal. Floats are compared exactly.
bool CKVDNodeData::IsEqual(const CKVDNodeData& o) const {
  const S& a = m_v;
  const S& b = o.m_v;
  return a.objectID == b.objectID && a.adjustmentID == b.adjustmentID && a.nodeID == b.nodeID &&
         m_time == o.m_time && a.rawPosition == b.rawPosition && a.validatedPosition == b.validatedPosition &&
         a.appliedShift == b.appliedShift && a.tide == b.tide && a.heading == b.heading && a.roll == b.roll &&
         a.pitch == b.pitch && a.heave == b.heave && a.depthBelowWaterline == b.depthBelowWaterline &&
         a.status == b.status && a.nodeStatus == b.nodeStatus && a.update == b.update &&
         a.positionMode == b.positionMode;
}

CKVDNodeData InterpolateNodeData(double t, const CKVDNodeData& before, const CKVDNodeData& after) {
  const double tb = before.GetTime().GetSeconds();
  const double ta = after.GetTime().GetSeconds();
  // At or beyond either end the record is returned whole and keeps its own time, not t. This also
  // covers a caller passing the same record twice.
  if (tb >= t) return before;
  if (t >= ta) return after;
  if (tb == ta) return before;

  // The weight of the later record: for t = 12 between 10 and 20, w is 0.2 and v is 0.8, so tides
  // of 100 and 200 give 120.
  const double w = (t - tb) / (ta - tb);
  const double v = 1.0 - w;
  const sNodeDataValues& b = before.Values();
  const sNodeDataValues& a = after.Values();

  CKVDNodeData result;
  CVYKTime time;
  time.SetSeconds(t);
  result.SetTime(time);
  sNodeDataValues& r = result.MutableValues();
  r.objectID = b.objectID;
  r.adjustmentID = b.adjustmentID;
  r.nodeID = b.nodeID;

  // Each record's triples in metres, in its own mode, blended, then packed from the earlier
  // record's mode into one common mode.
  auto blend = [&](const std::array<int32_t, 3>& pb, const std::array<int32_t, 3>& pa) {
    // The two records may be in different modes, so their integers cannot be blended directly.
    const sMetres mb = UnpackCoordinates(pb[0], pb[1], pb[2], b.status);
    const sMetres ma = UnpackCoordinates(pa[0], pa[1], pa[2], a.status);
    return sMetres{mb.x * v + ma.x * w, mb.y * v + ma.y * w, mb.z * v + ma.z * w};
  };
  const sMetres metres[3] = {blend(b.rawPosition, a.rawPosition), blend(b.validatedPosition, a.validatedPosition),
                             blend(b.appliedShift, a.appliedShift)};
  sPackedTriple out[3];
  const uint32_t mode = PackCommonMode(metres, out, 3, b.status, kLimit32);
  r.rawPosition = ToArray(out[0]);
  r.validatedPosition = ToArray(out[1]);
  r.appliedShift = ToArray(out[2]);
  // The blend lies between two 16-bit values, so the narrowing cannot overflow.
  r.tide = static_cast<int16_t>(TruncateToInt32(b.tide * v + a.tide * w));

  // Only the heading needs the shorter arc: a linear mean of 350 and 10 would point to 180 instead
  // of 0.
  r.heading = static_cast<float>(BlendAngle(b.heading, a.heading, w));
  r.pitch = static_cast<float>(b.pitch * v + a.pitch * w);
  r.roll = static_cast<float>(b.roll * v + a.roll * w);
  r.heave = static_cast<float>(b.heave * v + a.heave * w);
  r.depthBelowWaterline = static_cast<float>(b.depthBelowWaterline * v + a.depthBelowWaterline * w);

  // A flag survives only when both records carry it. The mode bits left by the AND say nothing
  // about the new triples, so WithMode replaces them with the mode just used for packing.
  r.status = WithMode(b.status & a.status, mode);
  r.nodeStatus = b.nodeStatus & a.nodeStatus;
  r.update = b.update & a.update;
  r.positionMode = b.positionMode;
  return result;
}

CKVDNodeData InterpolateNodeData(const CVYKTime& t, const CKVDNodeData& before, const CKVDNodeData& after) {
  return InterpolateNodeData(t.GetSeconds(), before, after);
}

}  // namespace Vyk::KVD2
