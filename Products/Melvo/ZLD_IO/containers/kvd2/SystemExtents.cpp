/*
 * Collects, per system and transducer, the 3-D extents and counts of footprints, and stores them
 * in a versioned binary form. ExtentsFiller walks a model down to its pings and widens the entry
 * of each system and transducer, creating it on first use in the container it refers to, which
 * must outlive it. Each count doubles as the flag for whether its box holds a position, so a box
 * is only read together with its count. The container answers questions about the whole file by
 * joining the boxes and adding the counts of its entries. Save and Load must keep the same field
 * order, as the stored form carries no field names.
 */
#include "SystemExtents.h"

#include <algorithm>
#include <utility>

#include "KVD.h"
#include "Ping.h"
#include "RecordFields.h"

namespace Vyk::KVD2 {

namespace {

const char* const kExtentsTag = "System EXTENTS";
const char* const kContainerTag = "System EXTENTS CONTAINER";
// Smallest stored entry: version, two IDs, two boxes, two counts.
constexpr std::size_t kMinEntrySize = 1 + 8 + 96 + 8;

void WriteBox(IArchive& archive, const Box3& box) {
  for (double v : box) archive.WriteDouble(v);
}
void ReadBox(IArchive& archive, Box3& box) {
  for (double& v : box) archive.ReadDouble(v);
}

// The union of two boxes (each meaningful).
Box3 Union(const Box3& a, const Box3& b) {
  return {std::min(a[0], b[0]), std::min(a[1], b[1]), std::min(a[2], b[2]),
          std::max(a[3], b[3]), std::max(a[4], b[4]), std::max(a[5], b[5])};
}

// Sets the box to the point when it holds none yet, else widens it: each axis is compared
// with the minimum first and, only when not below it, with the maximum.
void Widen(Box3& box, uint32_t& count, const sMetres& p) {
  const double v[3] = {p.x, p.y, p.z};
  if (count == 0) {
    box = {v[0], v[1], v[2], v[0], v[1], v[2]};
  } else {
    for (int axis = 0; axis < 3; ++axis) {
      // After the first point the minimum never exceeds the maximum, so a value below the minimum
      // cannot also be above the maximum. X values 5, 3, 8 give 5..5, then 3..5, then 3..8.
      if (v[axis] < box[axis]) box[axis] = v[axis];
      else if (v[axis] > box[axis + 3]) box[axis + 3] = v[axis];
    }
  }
  ++count;
}

// The union of one box per entry; `pick` gives the box and its count, and a box with a count
// of 0 holds no position, so it takes no part (it would stretch the union to the origin).
template <class Pick>
Box3 UnionOver(const std::vector<SystemExtents>& entries, Pick pick) {
  Box3 out{};
  bool any = false;
  for (const SystemExtents& e : entries) {
    const auto [box, count] = pick(e);
    if (count == 0) continue;
    // The first box that counts is taken as it is. Joining it to the zeros in `out` would turn a
    // range of 100..110 into 0..110.
    out = any ? Union(out, box) : box;
    any = true;
  }
  return out;
}

CRealRectPosUp Rect(const Box3& box) {
  // Indices 0, 1, 3 and 4 are minimum X, minimum Y, maximum X and maximum Y; the Z range is
  // dropped.
  CRealRectPosUp rect(box[0], box[1], box[3], box[4]);
  rect.Normalize();
  return rect;
}

}  // namespace

void SystemExtents::Save(IArchive& archive, int32_t) const {
  archive.WriteUInt8(version);
  archive.WriteInt32(systemID);
  archive.WriteInt32(transducerID);
  WriteBox(archive, rawBox);
  WriteBox(archive, validBox);
  // The rejected values sit between the valid box and the two closing counts. An entry loaded as
  // version 1 keeps that version, so saving it again leaves them out.
  if (version == 2) {
    WriteBox(archive, rejectedBox);
    archive.WriteUInt32(rejectedCount);
  }
  archive.WriteUInt32(rawCount);
  archive.WriteUInt32(validCount);
}

void SystemExtents::Load(IArchive& archive) {
  archive.ReadUInt8(version);
  if (version < 1 || version > 2) archive.Error(7, kExtentsTag);
  archive.ReadInt32(systemID);
  archive.ReadInt32(transducerID);
  ReadBox(archive, rawBox);
  ReadBox(archive, validBox);
  // Version 1 stores no rejected values, so they are reset first; otherwise an object that is
  // loaded a second time would keep those of its earlier content.
  rejectedBox = {};
  rejectedCount = 0;
  if (version == 2) {
    ReadBox(archive, rejectedBox);
    archive.ReadUInt32(rejectedCount);
  }
  archive.ReadUInt32(rawCount);
  archive.ReadUInt32(validCount);
}

// Joins only boxes whose count is above 0. With both counts at 0 it returns the valid box, which
// then means nothing, so the caller has to look at the counts.
Box3 SystemExtents::GetValidatedBox() const {
  if (rejectedCount == 0) return validBox;
  return validCount > 0 ? Union(validBox, rejectedBox) : rejectedBox;
}

// The container's version is independent of the version each entry writes for itself, and both
// container versions have the same layout.
void SystemExtentsContainer::Save(IArchive& archive, int32_t) const {
  archive.WriteUInt8(version);
  archive.WriteUInt32(static_cast<uint32_t>(entries.size()));
  for (const SystemExtents& e : entries) e.Save(archive, 0);
}

void SystemExtentsContainer::Load(IArchive& archive) {
  archive.ReadUInt8(version);
  if (version == 0 || version > 2) archive.Error(7, kContainerTag);
  uint32_t count = 0;
  archive.ReadUInt32(count);
  // The size passed for the check is that of a version 1 entry, 113 bytes. A version 2 entry takes
  // 165, and checking with that would be too strict for a list of version 1 entries.
  entries.assign(CheckCount(archive, count, kMinEntrySize, 7, kContainerTag), SystemExtents{});
  for (SystemExtents& e : entries) e.Load(archive);
}

// Returns the first match in list order. The pointer leads into the vector, so adding an entry or
// clearing the list can invalidate it.
SystemExtents* SystemExtentsContainer::Find(int32_t systemID, int32_t transducerID) {
  for (SystemExtents& e : entries)
    if (e.systemID == systemID && e.transducerID == transducerID) return &e;
  return nullptr;
}

const SystemExtents* SystemExtentsContainer::Find(int32_t systemID, int32_t transducerID) const {
  // The shared search changes nothing, so the cast leaves a const container untouched, and the
  // result is const again.
  return const_cast<SystemExtentsContainer*>(this)->Find(systemID, transducerID);
}

// A system with several transducers has an entry for each; this gives only the one that comes
// first in the list.
const SystemExtents* SystemExtentsContainer::FindBySystem(int32_t systemID) const {
  for (const SystemExtents& e : entries)
    if (e.systemID == systemID) return &e;
  return nullptr;
}

Box3 SystemExtentsContainer::GetRawBox() const {
  return UnionOver(entries, [](const SystemExtents& e) { return std::pair(e.rawBox, uint64_t{e.rawCount}); });
}
Box3 SystemExtentsContainer::GetValidBox() const {
  return UnionOver(entries, [](const SystemExtents& e) { return std::pair(e.validBox, uint64_t{e.validCount}); });
}
Box3 SystemExtentsContainer::GetRejectedBox() const {
  return UnionOver(entries,
                   [](const SystemExtents& e) { return std::pair(e.rejectedBox, uint64_t{e.rejectedCount}); });
}
Box3 SystemExtentsContainer::GetValidatedBox() const {
  return UnionOver(entries, [](const SystemExtents& e) {
    // The sum is made in 64 bits. In 32 bits, 4294967295 valid and 1 rejected would wrap to 0, and
    // UnionOver would skip the entry.
    return std::pair(e.GetValidatedBox(), uint64_t{e.validCount} + e.rejectedCount);
  });
}
CRealRectPosUp SystemExtentsContainer::GetRawRect() const { return Rect(GetRawBox()); }
CRealRectPosUp SystemExtentsContainer::GetValidRect() const { return Rect(GetValidBox()); }
CRealRectPosUp SystemExtentsContainer::GetRejectedRect() const { return Rect(GetRejectedBox()); }
CRealRectPosUp SystemExtentsContainer::GetValidatedRect() const { return Rect(GetValidatedBox()); }

// Adds in 64 bits because the total can exceed one entry's 32-bit range: two entries of 3000000000
// give 6000000000.
uint64_t SystemExtentsContainer::GetRawCount() const {
  uint64_t n = 0;
  for (const SystemExtents& e : entries) n += e.rawCount;
  return n;
}
uint64_t SystemExtentsContainer::GetValidCount() const {
  uint64_t n = 0;
  for (const SystemExtents& e : entries) n += e.validCount;
  return n;
}
uint64_t SystemExtentsContainer::GetRejectedCount() const {
  uint64_t n = 0;
  for (const SystemExtents& e : entries) n += e.rejectedCount;
  return n;
}
// Entries read in the version 1 form have a rejected count of 0, so they add only their valid
// footprints here.
uint64_t SystemExtentsContainer::GetValidatedCount() const { return GetValidCount() + GetRejectedCount(); }

void SystemExtentsContainer::Clear() {
  // Without this, a container once loaded as version 1 would go on writing version 1 after being
  // cleared.
  version = SystemExtents::kVersion;
  entries.clear();
}

// Adds to what the container already holds. Filling twice from the same model leaves the boxes as
// they are but doubles the counts.
void ExtentsFiller::Fill(const CKVD& model) {
  for (std::size_t s = 0; s < model.GetSystemCount(); ++s) {
    const CSystem* system = model.GetSystem(static_cast<int>(s));
    for (std::size_t t = 0; t < system->GetTransducerCount(); ++t) {
      const CTransducer* transducer = system->GetTransducer(t);
      for (const CPing& ping : transducer->Pings()) AddPing(system->GetSystemID(), transducer->GetTransducerID(), ping);
    }
  }
}

void ExtentsFiller::AddPing(int32_t systemID, int32_t transducerID, const CPing& ping) {
  SystemExtents* e = m_container.Find(systemID, transducerID);
  if (!e) {
    m_container.entries.emplace_back(systemID, transducerID);
    // The pointer is taken after the insertion, since growing the vector may move its entries. The
    // entry stays in the list with zero counts if the ping has no footprints.
    e = &m_container.entries.back();
  }
  for (std::size_t i = 0; i < ping.GetFootprintCount(); ++i) {
    Widen(e->rawBox, e->rawCount, ping.GetSourceFootprintPosition(i));
    const sMetres validated = ping.GetFootprintPosition(i);
    // Each footprint counts once as raw, by its source position, and once as either valid or
    // rejected, by its validated position. Five footprints, two of them without the valid bit, add
    // 5, 3 and 2.
    if (ping.GetFootprint(i).status & kStatusValid) Widen(e->validBox, e->validCount, validated);
    else Widen(e->rejectedBox, e->rejectedCount, validated);
  }
}

}  // namespace Vyk::KVD2
