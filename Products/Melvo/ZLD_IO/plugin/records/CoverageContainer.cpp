/*
 * Writes and reads the coverage polygons in two stored layouts, which differ in the type of their
 * counts, an extra integer per entry and a third double per point. Save picks the layout from the
 * form, Load from the leading version number. Both flatten the nested maps into one list of
 * entries, each carrying its system and transducer ID.
 */
#include "CoverageContainer.h"

#include "RecordFields.h"

namespace Vyk::KVD2 {

namespace {
const char* const kTag = "KVD Coverage data";
constexpr std::array<sFieldDef, 2> kPointFields = {KVD_FIELD(sCoveragePoint, x), KVD_FIELD(sCoveragePoint, y)};
// Smallest entries and points of the two versions.
constexpr std::size_t kEntry2 = 4 + 4 + 4;
constexpr std::size_t kPoint2 = 16;
// The point count is taken at its shortest, two bytes; a longer count only makes an entry larger,
// so the check stays a lower bound.
constexpr std::size_t kEntry1 = 4 + 4 + 4 + 2;
constexpr std::size_t kPoint1 = 24;
}  // namespace

std::size_t CKVDCoverageContainer::GetPolygonCount() const {
  std::size_t n = 0;
  // Empty polygons count too, because Save writes an entry for each of them. Two transducers in
  // one system and one in another give 3.
  for (const auto& [system, transducers] : m_polygons) n += transducers.size();
  return n;
}

void CKVDCoverageContainer::Save(IArchive& archive, int32_t form) const {
  const bool version2 = form == 0 || form == 2;
  if (!version2 && form != 1) archive.Error(7, kTag);
  const auto entries = static_cast<uint32_t>(GetPolygonCount());
  if (version2) archive.WriteInt32(2).WriteUInt32(entries);
  else archive.WriteInt32(1).WriteInt32(static_cast<int32_t>(entries));
  for (const auto& [system, transducers] : m_polygons)
    for (const auto& [transducer, polygon] : transducers) {
      archive.WriteInt32(system).WriteInt32(transducer);
      if (version2) {
        archive.WriteUInt32(static_cast<uint32_t>(polygon.size()));
      } else {
        archive.WriteInt32(1);
        WriteArchiveCount(archive, static_cast<uint32_t>(polygon.size()));
      }
      for (const sCoveragePoint& p : polygon) {
        WriteFields(archive, p, kPointFields);
        // Fills the third double of a version 1 point, which Load reads and drops.
        if (!version2) archive.WriteDouble(0.0);
      }
    }
}

void CKVDCoverageContainer::Load(IArchive& archive) {
  m_polygons.clear();
  int32_t version = 0;
  archive.ReadInt32(version);
  if (version != 1 && version != 2) archive.Error(7, kTag);
  const bool version2 = version == 2;
  std::size_t entries = 0;
  if (version2) {
    uint32_t e = 0;
    archive.ReadUInt32(e);
    entries = CheckCount(archive, e, kEntry2, 7, kTag);
  } else {
    int32_t e = 0;
    archive.ReadInt32(e);
    // A zero or negative version 1 count leaves entries at 0, so the container stays empty without
    // an error.
    if (e > 0) entries = CheckCount(archive, e, kEntry1, 7, kTag);
  }
  for (std::size_t i = 0; i < entries; ++i) {
    int32_t system = 0, transducer = 0;
    archive.ReadInt32(system).ReadInt32(transducer);
    std::size_t k = 0;
    if (version2) {
      uint32_t n = 0;
      archive.ReadUInt32(n);
      k = CheckCount(archive, n, kPoint2, 7, kTag);
    } else {
      int32_t unused = 0;
      archive.ReadInt32(unused);
      k = CheckCount(archive, ReadArchiveCount(archive), kPoint1, 7, kTag);
    }
    // This creates the polygon even when k is 0, so empty polygons survive a round trip. Repeated
    // IDs return the same polygon, hence the existing size in the reserve.
    CoveragePolygon& polygon = Polygon(system, transducer);
    polygon.reserve(polygon.size() + k);
    for (std::size_t j = 0; j < k; ++j) {
      sCoveragePoint p;
      ReadFields(archive, p, kPointFields);
      if (!version2) {
        double dropped = 0.0;
        archive.ReadDouble(dropped);
      }
      polygon.push_back(p);
    }
  }
}

}  // namespace Vyk::KVD2
