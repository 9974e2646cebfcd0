/*
 * Stores and restores the geodetic record, with Save and Load walking the same field order and
 * passing over the reserved slots.
 */
#include "Geodetic.h"

#include "RecordFields.h"

namespace Vyk::KVD2 {

namespace {
const char* const kTag = "KVD GEODETIC";
}

void CGeodetic::Clear() {
  // The list ends up empty, while a newly built object holds eight zeros, so a cleared object and
  // a new one compare unequal.
  m_wkt.clear();
  m_factor = 1.0;
  m_unitName = "Meters";
  m_numbers.clear();
}

void CGeodetic::Save(IArchive& archive, int32_t) const {
  // The count is 16 bits: a longer list cannot be stored, and cutting it would lose numbers.
  if (m_numbers.size() > 0xFFFF) archive.Error(7, kTag);
  // The layout written is 2 whatever m_version holds, and m_version is not changed: a record read
  // as version 1 still reports 1 after saving.
  archive.WriteInt32(2);
  WriteArchiveString(archive, m_wkt);
  WriteArchiveString(archive, std::string());
  archive.WriteDouble(0.0).WriteDouble(0.0).WriteDouble(m_factor);
  WriteArchiveString(archive, m_unitName);
  archive.WriteInt32(0);
  archive.WriteUInt16(static_cast<uint16_t>(m_numbers.size()));
  for (double v : m_numbers) archive.WriteDouble(v);
}

void CGeodetic::Load(IArchive& archive) {
  archive.ReadInt32(m_version);
  if (m_version <= 0 || m_version > 2) archive.Error(7, kTag);
  ReadArchiveString(archive, m_wkt);
  std::string reservedText;
  ReadArchiveString(archive, reservedText);
  double reserved = 0.0;
  archive.ReadDouble(reserved).ReadDouble(reserved);
  if (m_version >= 2) {
    archive.ReadDouble(m_factor);
    ReadArchiveString(archive, m_unitName);
  }
  int32_t reservedInt = 0;
  archive.ReadInt32(reservedInt);
  uint16_t n = 0;
  archive.ReadUInt16(n);
  m_numbers.assign(CheckCount(archive, n, sizeof(double), 7, kTag), 0.0);
  for (double& v : m_numbers) archive.ReadDouble(v);
}

bool CGeodetic::operator==(const CGeodetic& o) const {
  // The version takes part, so equal content read from versions 1 and 2 differs.
  return m_version == o.m_version && m_wkt == o.m_wkt && m_factor == o.m_factor && m_unitName == o.m_unitName &&
         m_numbers == o.m_numbers;
}

}  // namespace Vyk::KVD2
