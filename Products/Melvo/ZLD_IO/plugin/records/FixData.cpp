/*
 * Stores a position fix as a version byte followed by the fields of one table, which Save and Load
 * share so that their order can't drift apart.
 */
#include "FixData.h"

#include <span>

#include "RecordFields.h"

namespace Vyk::KVD2 {

namespace {
// Version 2; version 1 is its first two fields.
constexpr std::array<sFieldDef, 5> kFields = {KVD_FIELD(sFixValues, fixNumber), KVD_FIELD(sFixValues, time),
                                              KVD_FIELD(sFixValues, x), KVD_FIELD(sFixValues, y),
                                              KVD_FIELD(sFixValues, z)};
}  // namespace

void CFixData::Save(IArchive& archive, int32_t) const {
  archive.WriteUInt8(2);
  WriteFields(archive, m_v, kFields);
}

void CFixData::Load(IArchive& archive) {
  uint8_t version = 0;
  archive.ReadUInt8(version);
  // A version 1 body ends after the time; reading the whole table here would run past it into
  // whatever follows.
  if (version == 1) ReadFields(archive, m_v, std::span<const sFieldDef>(kFields).first(2));
  else if (version == 2) ReadFields(archive, m_v, kFields);
  else archive.Error(7, "KVD FIX");
}

CVYKTime CFixData::GetTime() const {
  CVYKTime t;
  t.SetSeconds(m_v.time);
  return t;
}

}  // namespace Vyk::KVD2
