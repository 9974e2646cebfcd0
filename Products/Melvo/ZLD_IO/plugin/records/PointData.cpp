/*
 * Converts a measured point between coordinates and whole hundredths, writes it as version 2
 * through one field table and reads it back through that table or, for version 1, member by
 * member.
 */
#include "PointData.h"

#include "LegacyRecordHeader.h"
#include "RecordFields.h"

namespace Vyk::KVD2 {

namespace {

using S = sPointDataValues;
// The two values are unsigned in memory but signed in the file. Their 16 bits survive both ways:
// 40000 is stored as -25536 and read back as 40000.
constexpr std::array<sFieldDef, 8> kVersion2Fields = {
    KVD_FIELD(S, time),          KVD_FIELD(S, systemID),       KVD_FIELD(S, transducerID),
    KVD_FIELD_AS(S, firstValue, int16_t), KVD_FIELD(S, firstPosition), KVD_FIELD(S, secondPosition),
    KVD_FIELD_AS(S, secondValue, int16_t), KVD_FIELD(S, status)};

}  // namespace

void CPointData::Save(IArchive& archive, int32_t) const {
  archive.WriteUInt8(2);
  WriteFields(archive, m_v, kVersion2Fields);
}

void CPointData::Load(IArchive& archive) {
  if (!Legacy::ReadVersion2OrHead1(archive, m_v, kVersion2Fields, "KVD Point data")) return;
  int32_t first = 0;
  archive.ReadInt32(first);
  m_v.firstValue = static_cast<uint16_t>(first & 0xFFFF);
  m_v.firstPosition = Legacy::ReadHundredths(archive);
  m_v.secondPosition = Legacy::ReadHundredths(archive);
  double three[3] = {};
  for (double& d : three) archive.ReadDouble(d);
  // The first two doubles are read just to get past them to the status; a third of 2.5 becomes
  // 250.
  m_v.secondValue = static_cast<uint16_t>(TruncateToInt32(three[2] * 100.0) & 0xFFFF);
  archive.ReadUInt32(m_v.status);
}

sMetres CPointData::GetPosition(int selector) const {
  const std::array<int32_t, 3>& p = selector == 1 ? m_v.firstPosition : m_v.secondPosition;
  return {p[0] / 100.0, p[1] / 100.0, p[2] / 100.0};
}

void CPointData::SetPosition(uint32_t mask, double x, double y, double z) {
  // Digits beyond the hundredths are lost here: 1.239 becomes 123, which GetPosition returns as
  // 1.23.
  const std::array<int32_t, 3> p = {TruncateToInt32(x * 100.0), TruncateToInt32(y * 100.0), TruncateToInt32(z * 100.0)};
  if (mask & 1) m_v.firstPosition = p;
  if (mask & 2) m_v.secondPosition = p;
}

CVYKTime CPointData::GetTime() const {
  CVYKTime t;
  t.SetSeconds(m_v.time);
  return t;
}

}  // namespace Vyk::KVD2
