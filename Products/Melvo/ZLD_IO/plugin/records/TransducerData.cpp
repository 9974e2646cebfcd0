/*
 * Stores and loads one timed transducer position, written as version 2 for every form and kept in
 * integer hundredths throughout.
 */
#include "TransducerData.h"

#include "LegacyRecordHeader.h"
#include "PackedCoordinates.h"
#include "RecordFields.h"

namespace Vyk::KVD2 {

namespace {
using S = sTransducerDataValues;
constexpr std::array<sFieldDef, 4> kVersion2Fields = {KVD_FIELD(S, time), KVD_FIELD(S, systemID),
                                                      KVD_FIELD(S, transducerID), KVD_FIELD(S, position)};
}  // namespace

void CTransducerData::Save(IArchive& archive, int32_t) const {
  archive.WriteUInt8(2);
  WriteFields(archive, m_v, kVersion2Fields);
}

void CTransducerData::Load(IArchive& archive) {
  // False means the record is complete; true means a version 1 head was read and its three
  // coordinates still follow.
  if (!Legacy::ReadVersion2OrHead1(archive, m_v, kVersion2Fields, "KVD Transducer Data")) return;
  m_v.position = Legacy::ReadHundredths(archive);
}

void CTransducerData::SetPosition(double x, double y, double z) {
  // Truncation drops the rest: 1.239 becomes 123, and -1.239 becomes -123.
  m_v.position = {TruncateToInt32(x * 100.0), TruncateToInt32(y * 100.0), TruncateToInt32(z * 100.0)};
}

CVYKTime CTransducerData::GetTime() const {
  CVYKTime t;
  t.SetSeconds(m_v.time);
  return t;
}

}  // namespace Vyk::KVD2
