/*
 * Saves and loads a ping's raw footprints as one block of fixed-size records behind a short header
 * with version, time, ping ID and count.
 */
#include "RawFootPrintCollection.h"

#include "BlockBuffer.h"
#include "FootprintLayouts.h"
#include "RecordFields.h"

namespace Vyk::KVD2 {

namespace {
const char* const kTag = "KVD PING RAW FOOTPRINT";
constexpr int32_t kCode = 0;
// Save and Load size their buffers with kStoredSize but step through them by the layout's own
// size, so the two must agree.
static_assert(StoredSize(std::span<const sFieldDef>(Layout::kRawFootprint)) == CRawFootPrintCollection::kStoredSize);
}  // namespace

void CRawFootPrintCollection::Save(IArchive& archive, int32_t) const {
  archive.WriteUInt8(1);
  archive.WriteDouble(m_time);
  archive.WriteUInt32(m_pingID);
  archive.WriteInt32(static_cast<int32_t>(m_list.size()));
  uint8_t* p = Block::Scratch(m_list.size() * kStoredSize);
  uint8_t* q = p;
  for (const RawFootprint& r : m_list) q += EncodeFields<Layout::kRawFootprint>(q, &r);
  Block::Write(archive, p, m_list.size() * kStoredSize);
}

void CRawFootPrintCollection::Load(IArchive& archive) {
  uint8_t version = 0;
  archive.ReadUInt8(version);
  if (version != 1) archive.Error(kCode, kTag);
  archive.ReadDouble(m_time);
  archive.ReadUInt32(m_pingID);
  int32_t n = 0;
  archive.ReadInt32(n);
  // When the count is rejected, time and ping ID are already overwritten while the list is still
  // the old one.
  const std::size_t count = CheckCount(archive, n, kStoredSize, kCode, kTag);
  const uint8_t* q = Block::Read(archive, count * kStoredSize);
  m_list.resize(count);
  for (RawFootprint& r : m_list) q += DecodeFields<Layout::kRawFootprint>(q, &r);
}

CVYKTime CRawFootPrintCollection::GetTime() const {
  CVYKTime t;
  t.SetSeconds(m_time);
  return t;
}

void CRawFootPrintCollection::Reset() {
  m_time = 0.0;
  m_pingID = 0;
  m_list.clear();
}

bool CRawFootPrintCollection::operator==(const CRawFootPrintCollection& o) const {
  // Lists are compared as stored: one that ends early differs from one padded with default
  // entries, although GetAt gives the same for both.
  return m_time == o.m_time && m_pingID == o.m_pingID && m_list == o.m_list;
}

}  // namespace Vyk::KVD2
