/*
 * Stores a survey node as a version byte, the two IDs, the name and the two triples. Save and Load
 * share the field tables and must keep the same order of steps, since the name sits between the
 * two tables.
 */
#include "NodeDefinition.h"

#include <cstring>

#include "RecordFields.h"

namespace Vyk::KVD2 {

namespace {
constexpr std::array<sFieldDef, 2> kIDFields = {KVD_FIELD(sNodeDefinitionIDs, objectID),
                                                KVD_FIELD(sNodeDefinitionIDs, nodeID)};
constexpr std::array<sFieldDef, 2> kTripleFields = {KVD_FIELD(sNodeDefinitionTriples, first),
                                                    KVD_FIELD(sNodeDefinitionTriples, second)};
}  // namespace

void CNodeDefinition::Save(IArchive& archive, int32_t) const {
  archive.WriteUInt8(1);
  WriteFields(archive, m_ids, kIDFields);
  WriteArchiveString(archive, m_name);
  WriteFields(archive, m_triples, kTripleFields);
}

void CNodeDefinition::Load(IArchive& archive) {
  uint8_t version = 0;
  archive.ReadUInt8(version);
  if (version != 1) archive.Error(7, "CNodeDefinition");
  ReadFields(archive, m_ids, kIDFields);
  ReadArchiveString(archive, m_name);
  ReadFields(archive, m_triples, kTripleFields);
}

bool CNodeDefinition::operator==(const CNodeDefinition& o) const {
  // The byte comparison covers six doubles with no padding between them, so no undefined bytes
  // take part.
  return m_ids.objectID == o.m_ids.objectID && m_ids.nodeID == o.m_ids.nodeID && m_name == o.m_name &&
         std::memcmp(&m_triples, &o.m_triples, sizeof m_triples) == 0;
}

}  // namespace Vyk::KVD2
