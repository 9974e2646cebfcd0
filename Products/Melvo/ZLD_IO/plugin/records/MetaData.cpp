/*
 * Saves and loads the metadata record, with one field table serving the header in both directions.
 * A system is stored as its body, a transducer count and the transducers, and the trailer after
 * the systems has the same shape, so Load reads both through LoadSystem. Counts are checked
 * against the smallest possible entry size before the system list is grown. Copies are deep,
 * because the record owns its systems.
 */
#include "MetaData.h"

#include "RecordFields.h"

namespace Vyk::KVD2 {

namespace {
const char* const kTag = "KVD Metadata";
constexpr std::array<sFieldDef, 6> kHeaderFields = {
    KVD_FIELD(sMetaDataHeader, distanceMin), KVD_FIELD(sMetaDataHeader, distanceMax),
    KVD_FIELD(sMetaDataHeader, fixMin),      KVD_FIELD(sMetaDataHeader, fixMax),
    KVD_FIELD(sMetaDataHeader, guid),        KVD_FIELD(sMetaDataHeader, splitSequence)};
// Smallest stored system (version 1: version, empty name, ID) and transducer (version 1: version,
// two one-byte IDs, ping count), and a system entry with its transducer count.
constexpr std::size_t kSmallestSystem = 4 + 1 + 4;
constexpr std::size_t kSmallestTransducer = 1 + 2 + 4;
// This is 13 bytes, so 130 remaining bytes can hold at most ten entries, and a larger count is
// wrong.
constexpr std::size_t kSmallestSystemEntry = kSmallestSystem + 4;

void SaveSystem(IArchive& archive, const CSystem& system) {
  system.Save(archive, 0);
  archive.WriteInt32(static_cast<int32_t>(system.GetTransducerCount()));
  for (std::size_t i = 0; i < system.GetTransducerCount(); ++i) system.GetTransducer(i)->Save(archive, 0);
}

// Loads a system's entry: its body, then its transducers handed to AddTransducer.
void LoadSystem(IArchive& archive, CSystem& system) {
  system.Load(archive);
  int32_t count = 0;
  archive.ReadInt32(count);
  const std::size_t m = CheckCount(archive, count, kSmallestTransducer, 0, kTag);
  for (std::size_t i = 0; i < m; ++i) {
    CTransducer t;
    t.Load(archive);
    system.AddTransducer(t);
  }
}
}  // namespace

MetaData::MetaData(const MetaData& other) : ISerializable() { *this = other; }

MetaData& MetaData::operator=(const MetaData& other) {
  // Without this test the clear below would empty the source as well.
  if (this == &other) return *this;
  m_systems.clear();
  for (const auto& s : other.m_systems) m_systems.push_back(std::make_unique<CSystem>(*s));
  m_configuration = other.m_configuration;
  m_geodetic = other.m_geodetic;
  m_header = other.m_header;
  m_lastOfSequence = other.m_lastOfSequence;
  return *this;
}

void MetaData::Clear() {
  m_header = sMetaDataHeader();
  m_systems.clear();
  m_configuration.Clear();
  m_geodetic.Clear();
  m_lastOfSequence = false;
}

// The first match wins if an ID occurs twice, and an unknown ID gives null. The system stays owned
// by the record.
CSystem* MetaData::FindSystem(int32_t systemID) const {
  for (const auto& s : m_systems)
    if (s->GetSystemID() == systemID) return s.get();
  return nullptr;
}

void MetaData::Save(IArchive& archive, int32_t) const {
  archive.WriteUInt8(1);
  WriteFields(archive, m_header, kHeaderFields);
  archive.WriteBool(m_lastOfSequence);
  m_configuration.Save(archive, 0);
  m_geodetic.Save(archive, 0);
  archive.WriteInt32(static_cast<int32_t>(m_systems.size()));
  bool detectedPipe = false;
  for (const auto& s : m_systems) {
    SaveSystem(archive, *s);
    if (s->GetType() == CSystem::kDetectedPipe) detectedPipe = true;
  }
  if (detectedPipe) {
    archive.WriteInt32(0);
    return;
  }
  archive.WriteInt32(1);
  // The trailer repeats the entry form by hand: a default system, the count 1 and one default
  // transducer.
  const CSystem trailer;
  trailer.Save(archive, 0);
  archive.WriteInt32(1);
  CTransducer().Save(archive, 0);
}

void MetaData::Load(IArchive& archive) {
  uint8_t version = 0;
  archive.ReadUInt8(version);
  if (version != 1) archive.Error(0, kTag);
  ReadFields(archive, m_header, kHeaderFields);
  archive.ReadBool(m_lastOfSequence);
  m_configuration.Load(archive);
  m_geodetic.Load(archive);
  int32_t count = 0;
  archive.ReadInt32(count);
  const std::size_t n = CheckCount(archive, count, kSmallestSystemEntry, 0, kTag);
  // Systems already held are loaded over rather than replaced; surplus ones are dropped and
  // missing ones made.
  if (m_systems.size() > n) m_systems.resize(n);
  while (m_systems.size() < n) m_systems.push_back(std::make_unique<CSystem>());
  for (auto& s : m_systems) LoadSystem(archive, *s);
  archive.ReadInt32(count);
  const std::size_t k = CheckCount(archive, count, kSmallestSystemEntry, 0, kTag);
  // The trailer entries are read in full although they are dropped, so that the archive ends up
  // just behind this record.
  for (std::size_t i = 0; i < k; ++i) {
    CSystem dropped;
    LoadSystem(archive, dropped);
  }
}

}  // namespace Vyk::KVD2
