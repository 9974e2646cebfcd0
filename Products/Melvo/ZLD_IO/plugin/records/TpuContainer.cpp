#include "TpuContainer.h"

#include <cmath>

#include "BlockBuffer.h"
#include "LittleEndian.h"
#include "RecordFields.h"

namespace Vyk::KVD2 {

namespace {

const char* const kTag = "KVD TPU CONTAINER";

uint16_t Quantise(float value, uint16_t scale) {
  if (!(value >= 0.0f)) return 0xFFFF;  // negative (no value) or not a number
  const float q = value * static_cast<float>(scale);
  if (!(q < 65535.0f)) return 0xFFFF;
  return static_cast<uint16_t>(q);
}

}  // namespace

uint16_t CTpuContainer::ScaleFor(const std::vector<float>& values) {
  double largest = 0.0;
  for (float v : values)
    if (v > largest) largest = v;
  if (largest > 6553.5) return 1;
  if (largest > 655.35) return 10;
  if (largest > 65.535) return 100;
  return 1000;
}

void CTpuContainer::Save(IArchive& archive, int32_t) const {
  const std::size_t n = m_horizontal.size();
  const uint16_t hs = ScaleFor(m_horizontal);
  const uint16_t vs = ScaleFor(m_vertical);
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
    LE::Put<uint16_t>(p + 2 * i, Quantise(m_horizontal[i], hs));
    LE::Put<uint16_t>(p + 2 * (n + i), i < m_vertical.size() ? Quantise(m_vertical[i], vs) : uint16_t{0xFFFF});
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
  const std::size_t count = CheckCount(archive, n, 4, 7, kTag);
  const uint8_t* p = Block::Read(archive, count * 4);
  const double hf = 1.0 / hs, vf = 1.0 / vs;
  m_horizontal.resize(count);
  m_vertical.resize(count);
  for (std::size_t i = 0; i < count; ++i) {
    m_horizontal[i] = static_cast<float>(LE::Get<uint16_t>(p + 2 * i) * hf);
    m_vertical[i] = static_cast<float>(LE::Get<uint16_t>(p + 2 * (count + i)) * vf);
  }
}

void CTpuContainer::Reset() {
  m_pingID = 0;
  m_time = 0.0;
  m_horizontal.clear();
  m_vertical.clear();
}

}  // namespace Vyk::KVD2
