// Reading and writing the stored bodies of a ping (layouts in Ping.h).

#include <cfloat>
#include <cmath>
#include <utility>

#include "BlockBuffer.h"
#include "FootprintLayouts.h"
#include "LittleEndian.h"
#include "Ping.h"
#include "RecordFields.h"

namespace Vyk::KVD2 {

namespace {

const char* const kTag = "KVD PING";
const char* const kCombinedTag = "KVD FOOTPRINT RAW";

// Table order is byte order in the file. SaveVersion7 and LoadVersion67 share this table, so
// moving or adding an entry changes the format in both directions at once.
constexpr std::array<sFieldDef, 10> kHeaderFields = {
    KVD_FIELD(sPingHeader, time),         KVD_FIELD(sPingHeader, rawPosition), KVD_FIELD(sPingHeader, validatedPosition),
    KVD_FIELD(sPingHeader, appliedShift), KVD_FIELD(sPingHeader, tide),        KVD_FIELD(sPingHeader, status),
    KVD_FIELD(sPingHeader, pingID),       KVD_FIELD(sPingHeader, pingNumber),  KVD_FIELD(sPingHeader, words),
    KVD_FIELD(sPingHeader, reals)};

// The leading fields of the bodies of versions 1 to 5, whose positions are packed triples.
struct sOldPingHeader {
  double time = 0.0;
  std::array<int32_t, 3> rawPosition{};
  std::array<int32_t, 3> validatedPosition{};
  std::array<int32_t, 3> appliedShift{};
  int16_t tide = 0;
  uint32_t status = 0;
  uint32_t pingID = 0;
  std::array<uint16_t, 2> words{};
  std::array<float, 2> reals{};
};
using O = sOldPingHeader;
// Versions 2 to 4 are read as a prefix of this table, so its first seven entries are fixed by four
// formats: a new entry among them would shift what the field counts below cut off.
constexpr std::array<sFieldDef, 9> kVersion5Fields = {
    KVD_FIELD(O, time), KVD_FIELD(O, rawPosition), KVD_FIELD(O, validatedPosition), KVD_FIELD(O, appliedShift),
    KVD_FIELD(O, tide), KVD_FIELD(O, status),      KVD_FIELD(O, pingID),            KVD_FIELD(O, words),
    KVD_FIELD(O, reals)};
// Versions 3 and 4 end after the ping ID, version 2 has no ping ID, version 1 no applied shift.
constexpr std::size_t kVersion34FieldCount = 7;
constexpr std::size_t kVersion2FieldCount = 6;
// Version 1 needs its own table because the applied shift is missing from the middle, before tide
// and status, and a prefix can't leave that out.
constexpr std::array<sFieldDef, 5> kVersion1Fields = {KVD_FIELD(O, time), KVD_FIELD(O, rawPosition),
                                                      KVD_FIELD(O, validatedPosition), KVD_FIELD(O, tide),
                                                      KVD_FIELD(O, status)};

constexpr std::size_t kOriginBytes = StoredSize(std::span<const sFieldDef>(Layout::kOrigin));
// The sizes are computed from the shared layouts, while the expected numbers are fixed by stored
// files, so a layout change that would break old data stops the build.
static_assert(kOriginBytes == 10);
constexpr std::size_t kFootprintBytes = StoredSize(std::span<const sFieldDef>(Layout::kFootprint));
constexpr std::size_t kFootprintVersion6Bytes =
    StoredSize(std::span<const sFieldDef>(Layout::kFootprint).first(Layout::kFootprintVersion6Fields));
static_assert(kFootprintBytes == 16 && kFootprintVersion6Bytes == 12);
constexpr std::size_t kTpuInputBytes = 16;
// A combined footprint record: the version byte, then 18 bytes (v1), 19 (v2, v3) or 29 (v4).
constexpr std::size_t kCombinedBytes[5] = {0, 18, 19, 19, 29};
// Smallest possible record, version byte included. Records of one list may differ in version and
// length, so the count can only be checked against this lower bound.
constexpr std::size_t kCombinedMinimum = 1 + 18;
static_assert(StoredSize(std::span<const sFieldDef>(Layout::kCombinedBeam)) +
                  StoredSize(std::span<const sFieldDef>(Layout::kCombinedRawOffset)) +
                  StoredSize(std::span<const sFieldDef>(Layout::kCombinedValidated)) +
                  StoredSize(std::span<const sFieldDef>(Layout::kCombinedAngles)) ==
              kCombinedBytes[4]);
constexpr uint8_t kCombinedVersion = 4;

sMetres ToMetres(const std::array<double, 3>& a) { return {a[0], a[1], a[2]}; }
std::array<double, 3> ToArray(const sMetres& m) { return {m.x, m.y, m.z}; }
std::array<int32_t, 3> ToArray(const sPackedTriple& t) { return {t.x, t.y, t.z}; }

// int32 count n, then (version 5 only, when n > 0) the count encoding of n, then n x 10 bytes.
void WriteOrigins(IArchive& archive, const std::vector<FootprintOrigin>& origins, bool withCountEncoding) {
  const std::size_t n = origins.size();
  archive.WriteInt32(static_cast<int32_t>(n));
  // ReadOrigins also stops after a count of 0, so nothing more may be written here, not even the
  // second count.
  if (n == 0) return;
  if (withCountEncoding) WriteArchiveCount(archive, static_cast<uint32_t>(n));
  uint8_t* p = Block::Scratch(n * kOriginBytes);
  uint8_t* q = p;
  for (const FootprintOrigin& o : origins) q += EncodeFields<Layout::kOrigin>(q, &o);
  Block::Write(archive, p, n * kOriginBytes);
}

// Maps minimum..maximum onto 0..65535, rounding through the added 0.5. With minimum 10 and maximum
// 20 the scale is 6553.5, so 15 gives 5 x 6553.5 + 0.5 = 32768, which ReadFootprintBlock turns
// back into about 15.00008.
uint16_t QuantiseIntensity(float value, float minimum, float scale) {
  const float q = (value - minimum) * scale + 0.5f;
  // The comparisons are negated so that NaN, which fails both >= and <, ends as 0 and does not
  // reach the integer cast, where it would be undefined. The maximum itself gives 65535.5 and is
  // caught by the upper bound.
  if (!(q >= 0.0f)) return 0;
  if (!(q < 65535.0f)) return 0xFFFF;
  return static_cast<uint16_t>(q);
}

}  // namespace

// --- writing ---------------------------------------------------------------------------------

void CPing::Save(IArchive& archive, int32_t form) const {
  // Form 0 means the current version. Version 6 can be loaded but not saved, and an unsupported
  // form raises the error before a byte of the body is written.
  if (form == 0 || form == 7) SaveVersion7(archive);
  else if (form == 5) SaveVersion5(archive);
  else archive.Error(7, kTag);
}

void CPing::SaveVersion7(IArchive& archive) const {
  archive.WriteUInt8(7);
  WriteFields(archive, m_h, kHeaderFields);
  // A ping without extras is saved from the default ones, so the body has the same sections either
  // way.
  const sPingExtras& extras = m_extras.OrDefault();
  WriteOrigins(archive, extras.origins, false);
  extras.sourceInfo.Save(archive, 0);
  archive.WriteBytes(extras.tpuInput.bytes.data(), kTpuInputBytes);
  WriteFootprintBlock(archive);
}

// Writes fixed-size records, then two optional columns, qualities and intensities, each behind a
// flag. One pass encodes the records and gathers what both flags and the intensity scale need.
void CPing::WriteFootprintBlock(IArchive& archive) const {
  const std::size_t n = m_footprints.size();
  archive.WriteInt32(static_cast<int32_t>(n));
  // Sized for 16 bytes a footprint and reused below for 1 and then 2 bytes a footprint, so each
  // content has to be handed to Block::Write before the next overwrites it.
  uint8_t* p = Block::Scratch(n * kFootprintBytes);
  uint8_t* q = p;
  bool anyQuality = false;
  float minimum = FLT_MAX, maximum = -FLT_MAX;
  for (std::size_t i = 0; i < n; ++i) {
    const Footprint& f = m_footprints[i];
    const FootprintSide side{GetStatusEx(i)};
    q += EncodeFields<Layout::kFootprint>(q, &f, &side);
    anyQuality |= f.quality != 0;
    const float intensity = GetIntensity(i);
    if (intensity < minimum) minimum = intensity;
    if (intensity > maximum) maximum = intensity;
  }
  Block::Write(archive, p, n * kFootprintBytes);

  archive.WriteBool(anyQuality);
  if (anyQuality) {
    for (std::size_t i = 0; i < n; ++i) p[i] = m_footprints[i].quality;
    Block::Write(archive, p, n);
  }

  const bool intensities = !(minimum == 0.0f && maximum == 0.0f);
  archive.WriteBool(intensities);
  if (!intensities) return;
  // A flat range would divide by zero. With scale 0 each sample is stored as 0 and the reader
  // restores the minimum: intensities that are all 7.5 come back as 7.5.
  const float scale = maximum == minimum ? 0.0f : 65535.0f / (maximum - minimum);
  archive.WriteFloat(minimum);
  archive.WriteFloat(scale);
  for (std::size_t i = 0; i < n; ++i) LE::Put<uint16_t>(p + 2 * i, QuantiseIntensity(GetIntensity(i), minimum, scale));
  Block::Write(archive, p, n * 2);
}

// Ping number, extended status and intensities have no place in this version: after a reload the
// number equals the ping ID and the other two are gone.
void CPing::SaveVersion5(IArchive& archive) const {
  // Both positions in one mode: each packed from the ping's mode, the finer one again from the
  // coarser. The status carries that mode; the ping itself is not changed.
  const sMetres positions[2] = {ToMetres(m_h.rawPosition), ToMetres(m_h.validatedPosition)};
  sPackedTriple packed[2];
  const uint32_t mode = PackCommonMode(positions, packed, 2, m_h.status, kLimit32);
  sOldPingHeader h;
  h.time = m_h.time;
  h.rawPosition = ToArray(packed[0]);
  h.validatedPosition = ToArray(packed[1]);
  h.appliedShift = m_h.appliedShift;
  h.tide = m_h.tide;
  // The packed integers can only be unpacked with the mode they were packed in, so the saved
  // status has to carry the common mode, not the one in m_h.
  h.status = WithMode(m_h.status, mode);
  h.pingID = m_h.pingID;
  h.words = m_h.words;
  h.reals = m_h.reals;
  archive.WriteUInt8(5);
  WriteFields(archive, h, kVersion5Fields);

  const sPingExtras& extras = m_extras.OrDefault();
  WriteOrigins(archive, extras.origins, true);
  extras.sourceInfo.Save(archive, 0);
  archive.WriteBytes(extras.tpuInput.bytes.data(), kTpuInputBytes);

  const std::size_t count = m_footprints.size();
  archive.WriteInt32(static_cast<int32_t>(count));
  constexpr std::size_t kEach = 1 + kCombinedBytes[kCombinedVersion];
  uint8_t* p = Block::Scratch(count * kEach);
  uint8_t* q = p;
  for (std::size_t i = 0; i < count; ++i) {
    const Footprint& f = m_footprints[i];
    // GetAt hands out the default raw footprint beyond the end of the raw list, so a shorter list
    // still yields a full record for each footprint.
    const RawFootprint& r = m_raw.GetAt(i);
    *q++ = kCombinedVersion;
    q += EncodeFields<Layout::kCombinedBeam>(q, &f);
    q += EncodeFields<Layout::kCombinedRawOffset>(q, &r);
    q += EncodeFields<Layout::kCombinedValidated>(q, &f);
    q += EncodeFields<Layout::kCombinedAngles>(q, &r);
  }
  Block::Write(archive, p, count * kEach);
}

// --- reading ---------------------------------------------------------------------------------

void CPing::Load(IArchive& archive) {
  uint8_t version = 0;
  archive.ReadUInt8(version);
  if (version < 1 || version > 7) archive.Error(7, kTag);
  if (version >= 6) LoadVersion67(archive, version);
  else if (version == 5) LoadVersion5(archive);
  else LoadVersion1To4(archive, version);

  // The raw and TPU data keep their own time and ping ID, which must follow the header just read.
  // Versions 1 and 2 hold no ping ID, so there both keep the one they had.
  m_raw.SetTimeSeconds(m_h.time);
  m_tpu.SetTimeSeconds(m_h.time);
  if (version >= 3) {
    m_raw.SetPingID(m_h.pingID);
    m_tpu.SetPingID(m_h.pingID);
  }
  if (!m_suppressIndex) {
    RebuildBeamIndex();
    PropagateStatus();
  }
}

void CPing::LoadVersion67(IArchive& archive, uint8_t version) {
  ReadFields(archive, m_h, kHeaderFields);
  ReadOrigins(archive, false);
  ReadSourceInfo(archive);
  ReadTpuInput(archive);
  ReadFootprintBlock(archive, version == 7);
}

void CPing::LoadVersion5(IArchive& archive) {
  sOldPingHeader h;
  ReadFields(archive, h, kVersion5Fields);
  m_h.time = h.time;
  m_h.appliedShift = h.appliedShift;
  m_h.tide = h.tide;
  m_h.status = h.status;
  m_h.pingID = h.pingID;
  // This body has a single number, so the ping ID serves for both.
  m_h.pingNumber = h.pingID;
  m_h.words = h.words;
  m_h.reals = h.reals;
  m_h.rawPosition = ToArray(UnpackCoordinates(h.rawPosition[0], h.rawPosition[1], h.rawPosition[2], h.status));
  m_h.validatedPosition =
      ToArray(UnpackCoordinates(h.validatedPosition[0], h.validatedPosition[1], h.validatedPosition[2], h.status));
  ReadOrigins(archive, true);
  ReadSourceInfo(archive);
  ReadTpuInput(archive);
  ReadCombinedRecords(archive);
}

void CPing::LoadVersion1To4(IArchive& archive, uint8_t version) {
  sOldPingHeader h;
  // Version 1 stores no applied shift; starting from the ping's own value makes the copy back into
  // m_h leave it unchanged.
  h.appliedShift = m_h.appliedShift;
  h.pingID = m_h.pingID;
  if (version == 1) {
    ReadFields(archive, h, kVersion1Fields);
  } else {
    const std::span<const sFieldDef> all = kVersion5Fields;
    ReadFields(archive, h, all.first(version == 2 ? kVersion2FieldCount : kVersion34FieldCount));
  }
  m_h.time = h.time;
  m_h.appliedShift = h.appliedShift;
  m_h.tide = h.tide;
  m_h.status = h.status;
  // For versions 1 and 2, ID and number stay as they were; words and reals do so for all four
  // versions.
  if (version >= 3) {
    m_h.pingID = h.pingID;
    m_h.pingNumber = h.pingID;
  }
  m_h.rawPosition = ToArray(UnpackCoordinates(h.rawPosition[0], h.rawPosition[1], h.rawPosition[2], h.status));
  m_h.validatedPosition =
      ToArray(UnpackCoordinates(h.validatedPosition[0], h.validatedPosition[1], h.validatedPosition[2], h.status));
  if (version == 4) ReadTpuInput(archive);
  ReadCombinedRecords(archive);
}

void CPing::ReadOrigins(IArchive& archive, bool withCountEncoding) {
  int32_t n = 0;
  archive.ReadInt32(n);
  // A count of 0 or less means no origins.
  if (n <= 0) {
    if (sPingExtras* e = m_extras.Get()) e->origins.clear();
    return;
  }
  if (withCountEncoding) ReadArchiveCount(archive);  // a second copy of n, not used
  const std::size_t count = CheckCount(archive, n, kOriginBytes, 7, kTag);
  const uint8_t* p = Block::Read(archive, count * kOriginBytes);
  std::vector<FootprintOrigin>& origins = m_extras.Make().origins;
  origins.resize(count);
  for (FootprintOrigin& o : origins) p += DecodeFields<Layout::kOrigin>(p, &o);
}

void CPing::ReadSourceInfo(IArchive& archive) {
  // Most pings carry an empty container: no extras are made for it.
  FootPrintInfo::Container info;
  info.Load(archive);
  AssignSourceInfo(std::move(info));
}

void CPing::ReadTpuInput(IArchive& archive) {
  TpuInput input;
  archive.ReadBytes(input.bytes.data(), kTpuInputBytes);
  StoreTpuInput(input);
}

void CPing::ReadFootprintBlock(IArchive& archive, bool withStatusEx) {
  int32_t n = 0;
  archive.ReadInt32(n);
  const std::size_t each = withStatusEx ? kFootprintBytes : kFootprintVersion6Bytes;
  const std::size_t count = CheckCount(archive, n, each, 7, kTag);
  const uint8_t* p = Block::Read(archive, count * each);
  m_footprints.resize(count);
  if (withStatusEx) {
    // The extended status goes to the ping's list, which is made only for a value other than 0.
    sPingExtras* e = m_extras.Get();
    if (e) e->statusEx = std::vector<uint32_t>();
    std::vector<uint32_t>* statusEx = nullptr;
    for (std::size_t i = 0; i < count; ++i) {
      FootprintSide side;
      p += DecodeFields<Layout::kFootprint>(p, &m_footprints[i], &side);
      // Zeros before the first other value are skipped while no list exists; assign supplies them
      // later. For 0, 0, 5, 0 the list is made at index 2 as four zeros, then index 2 gets 5 and
      // index 3 gets 0.
      if (side.statusEx == 0 && !statusEx) continue;
      if (!statusEx) {
        statusEx = &m_extras.Make().statusEx;
        statusEx->assign(count, 0u);
      }
      (*statusEx)[i] = side.statusEx;
    }
  } else {
    // Version 6 has no extended status: a ping read again keeps what its footprints held.
    DropSideValuesFrom(count);
    for (Footprint& f : m_footprints) p += DecodeFields<Layout::kFootprint, Layout::kFootprintVersion6Fields>(p, &f);
  }

  bool qualities = false;
  archive.ReadBool(qualities);
  if (qualities) {
    const uint8_t* q = Block::Read(archive, count);
    for (std::size_t i = 0; i < count; ++i) m_footprints[i].quality = q[i];
  } else {
    // Resizing keeps footprints of an earlier load, so their old qualities have to be cleared
    // here.
    for (Footprint& f : m_footprints) f.quality = 0;
  }

  bool intensities = false;
  archive.ReadBool(intensities);
  if (intensities) {
    float minimum = 0.0f, scale = 0.0f;
    archive.ReadFloat(minimum);
    archive.ReadFloat(scale);
    // Scale 0 marks a flat range: 1 / 0 would be infinite, and infinity times a stored 0 is NaN
    // instead of the minimum.
    const float step = scale == 0.0f ? 0.0f : 1.0f / scale;
    const uint8_t* q = Block::Read(archive, count * 2);
    std::vector<float>& values = m_extras.Make().intensities;
    values.resize(count);
    for (std::size_t i = 0; i < count; ++i)
      values[i] = static_cast<float>(LE::Get<uint16_t>(q + 2 * i)) * step + minimum;
  } else if (sPingExtras* e = m_extras.Get()) {
    e->intensities = std::vector<float>();
  }
}

void CPing::ReadCombinedRecords(IArchive& archive) {
  int32_t n = 0;
  archive.ReadInt32(n);
  const std::size_t count = CheckCount(archive, n, kCombinedMinimum, 7, kTag);
  // Assigning rather than resizing starts each footprint, and below each raw footprint, from its
  // defaults, so fields that an older record lacks don't keep values from an earlier load.
  m_footprints.assign(count, Footprint());
  if (sPingExtras* e = m_extras.Get()) {
    e->intensities = std::vector<float>();
    e->statusEx = std::vector<uint32_t>();
  }
  m_raw.List().assign(count, m_raw.Default());
  uint8_t q[32];
  for (std::size_t i = 0; i < count; ++i) {
    uint8_t version = 0;
    archive.ReadUInt8(version);
    // This check also keeps the version within kCombinedBytes, whose last entry is for version 4.
    if (version < 1 || version > 4) archive.Error(7, kCombinedTag);
    archive.ReadBytes(q, static_cast<uint32_t>(kCombinedBytes[version]));
    Footprint& f = m_footprints[i];
    RawFootprint& r = m_raw.List()[i];
    const uint8_t* p = q;
    p += DecodeFields<Layout::kCombinedBeam>(p, &f);
    p += DecodeFields<Layout::kCombinedRawOffset>(p, &r);
    if (version == 1) p += DecodeFields<Layout::kCombinedValidated, Layout::kCombinedVersion1Validated>(p, &f);
    else p += DecodeFields<Layout::kCombinedValidated>(p, &f);
    if (version == 4) DecodeFields<Layout::kCombinedAngles>(p, &r);
    // The resolution code is derived from the mode in the footprint's status, so this has to come
    // after the decoding.
    r.code = ModeToResolutionCode(f.status);
  }
}

}  // namespace Vyk::KVD2
