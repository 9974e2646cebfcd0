/*
 * Holds a ping's uncertainty lists in one of two forms, scaled 16-bit values after Load or floats
 * for a producer, and converts between them. A non-zero horizontal scale marks the 16-bit form,
 * and Horizontal and Vertical hide the difference behind a view. Asking for a mutable list moves
 * the whole container to floats, while Save quantises again from the view with freshly chosen
 * scales.
 */
#include "TpuContainer.h"

#include <cmath>

#include "BlockBuffer.h"
#include "LittleEndian.h"
#include "RecordFields.h"

namespace Vyk::KVD2 {

namespace {

const char* const kTag = "KVD TPU CONTAINER";

// The fraction is cut off, not rounded: 0.0015 at scale 1000 gives 1. Both tests are negated so
// that NaN fails them too, and 65535 itself stays reserved for "no value".
uint16_t Quantise(float value, uint16_t scale) {
  if (!(value >= 0.0f)) return 0xFFFF;  // negative (no value) or not a number
  const float q = value * static_cast<float>(scale);
  if (!(q < 65535.0f)) return 0xFFFF;
  return static_cast<uint16_t>(q);
}

}  // namespace

bool operator==(const CTpuValues& a, const CTpuValues& b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (!(a[i] == b[i])) return false;
  return true;
}

// Each limit is 65535 divided by the next finer scale, so the largest value still fits: 70 exceeds
// 65.535, takes scale 100 and is stored as 7000. Negative values and NaN never raise the maximum.
uint16_t CTpuContainer::ScaleFor(const CTpuValues& values) {
  double largest = 0.0;
  for (float v : values)
    if (v > largest) largest = v;
  if (largest > 6553.5) return 1;
  if (largest > 655.35) return 10;
  if (largest > 65.535) return 100;
  return 1000;
}

CTpuValues CTpuContainer::Horizontal() const {
  if (IsStored()) return {m_stored.data(), m_stored.size() / 2, m_horizontalScale};
  const std::vector<float>& values = m_floats.OrDefault().horizontal;
  return {values.data(), values.size()};
}

CTpuValues CTpuContainer::Vertical() const {
  // The vertical half follows the horizontal one: with three footprints, entries 0 to 2 are
  // horizontal and 3 to 5 vertical.
  if (IsStored()) return {m_stored.data() + m_stored.size() / 2, m_stored.size() / 2, m_verticalScale};
  const std::vector<float>& values = m_floats.OrDefault().vertical;
  return {values.data(), values.size()};
}

void CTpuContainer::ToFloats() {
  if (!IsStored()) {
    m_floats.Make();
    return;
  }
  sFloatLists& floats = m_floats.Make();
  // Both lists must be converted before the scales are zeroed and the stored values dropped,
  // because the views depend on them.
  floats.horizontal = Horizontal().ToVector();
  floats.vertical = Vertical().ToVector();
  m_horizontalScale = m_verticalScale = 0;
  // Assigning a new vector gives the memory back, which clear() would not do.
  m_stored = std::vector<uint16_t>();
}

std::vector<float>& CTpuContainer::MutableHorizontal() {
  ToFloats();
  return m_floats.Get()->horizontal;
}

std::vector<float>& CTpuContainer::MutableVertical() {
  ToFloats();
  return m_floats.Get()->vertical;
}

bool CTpuContainer::operator==(const CTpuContainer& other) const {
  return Horizontal() == other.Horizontal() && Vertical() == other.Vertical();
}

void CTpuContainer::Save(IArchive& archive, int32_t) const {
  // Written from the values as floats, whichever form holds them, so that the bytes do not
  // depend on whether the container was loaded or produced.
  const CTpuValues horizontal = Horizontal();
  const CTpuValues vertical = Vertical();
  const std::size_t n = horizontal.size();
  const uint16_t hs = ScaleFor(horizontal);
  const uint16_t vs = ScaleFor(vertical);
  archive.WriteUInt8(1);
  archive.WriteUInt32(m_pingID);
  archive.WriteDouble(m_time);
  archive.WriteInt32(static_cast<int32_t>(n));
  archive.WriteUInt16(hs);
  archive.WriteUInt16(vs);
  // The reader takes n vertical values: a vertical list of another length is cut, or filled
  // with the no-value code, so that the body stays readable.
  uint8_t* p = Block::Scratch(n * 4);
  for (std::size_t i = 0; i < n; ++i) {
    LE::Put<uint16_t>(p + 2 * i, Quantise(horizontal[i], hs));
    LE::Put<uint16_t>(p + 2 * (n + i), i < vertical.size() ? Quantise(vertical[i], vs) : uint16_t{0xFFFF});
  }
  Block::Write(archive, p, n * 4);
}

void CTpuContainer::Load(IArchive& archive) {
  uint8_t version = 0;
  archive.ReadUInt8(version);
  if (version != 1) archive.Error(7, kTag);
  archive.ReadUInt32(m_pingID);
  archive.ReadDouble(m_time);
  int32_t n = 0;
  archive.ReadInt32(n);
  uint16_t hs = 0, vs = 0;
  archive.ReadUInt16(hs);
  archive.ReadUInt16(vs);
  if (hs == 0 || vs == 0) archive.Error(7, kTag);
  // Four bytes per footprint, two for each list, are checked before m_stored is sized.
  const std::size_t count = CheckCount(archive, n, 4, 7, kTag);
  const uint8_t* p = Block::Read(archive, count * 4);
  // The float lists go, so that only the stored form holds values.
  m_floats.Reset();
  m_horizontalScale = hs;
  m_verticalScale = vs;
  m_stored.resize(2 * count);
  for (std::size_t i = 0; i < 2 * count; ++i) m_stored[i] = LE::Get<uint16_t>(p + 2 * i);
}

void CTpuContainer::Reset() {
  m_pingID = 0;
  m_time = 0.0;
  if (sFloatLists* floats = m_floats.Get()) {
    floats->horizontal.clear();
    floats->vertical.clear();
  }
  m_horizontalScale = m_verticalScale = 0;
  m_stored.clear();
}

}  // namespace Vyk::KVD2
