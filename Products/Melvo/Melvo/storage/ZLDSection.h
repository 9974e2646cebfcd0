#pragma once
// One section of the terrain model's quadtree: a square cell whose soundings are kept in one
// block of the file. A root section covers a 5000 x 5000 square aligned to multiples of 5000; a
// full section passes further soundings inside its square to one of four children of half
// the side. Soundings are kept in memory as their stored 30-byte records (ZLDRecords.h) and
// addressed by index; x and y are fractions of the root square.

#include <array>
#include <cstdint>

#include "ZLDRecords.h"
#include "ZLDSectionAdmin.h"

namespace VYK::ZLD2 {

struct SSoundingInput {
  double x = 0.0, y = 0.0, height = 0.0;
  uint32_t quality = 0;
  int32_t ping = -1;
  int16_t beam = 0;
  int32_t attribute = 0;
  uint16_t flags = 0;
};

class CZLDSection {
 public:
  CZLDSection(IZLDSectionAdmin& admin, const SSectionDescriptor& descriptor, CZLDSection* parent);
  ~CZLDSection();
  CZLDSection(const CZLDSection&) = delete;
  CZLDSection& operator=(const CZLDSection&) = delete;

  const SSectionDescriptor& Descriptor() const { return m_descriptor; }
  SSectionDescriptor& Descriptor() { return m_descriptor; }
  int32_t Id() const { return m_descriptor.id; }
  int Level() const { return m_descriptor.level; }
  int64_t BlockOffset() const { return m_descriptor.block; }
  double X0() const { return m_descriptor.x0; }
  double Y0() const { return m_descriptor.y0; }
  double Side() const { return m_side; }
  double HalfSide() const { return m_half; }
  double RootX() const { return m_rootX; }
  double RootY() const { return m_rootY; }
  CZLDSection* Parent() const { return m_parent; }
  CZLDSection* Child(int quadrant) const { return m_children[quadrant]; }
  int ChildCount() const { return m_childCount; }
  void SetChild(int quadrant, CZLDSection* child);

  // Quadrant of a point: 3 lower left, 0 upper left, 2 lower right, 1 upper right.
  int Quadrant(double x, double y) const;

  bool IsLoaded() const { return m_data != nullptr; }
  // Loads the soundings when released (checks the block header and the count; a damaged block
  // throws Vyk::File::FormatError) and marks the section used.
  void Use();
  // Number of soundings; loads the section when needed.
  int Count() {
    Use();
    return m_count;
  }
  // Count without loading when it is known: the count in memory when loaded, otherwise the
  // count last seen in the file (-1 before the first load).
  int KnownCount() const { return m_data ? m_count : m_fileCount; }
  // The stored record of a sounding; the section must be loaded and index < count.
  uint8_t* Record(int index) { return m_data + 4 + static_cast<std::size_t>(index) * Sounding::kSize; }
  const uint8_t* Record(int index) const { return m_data + 4 + static_cast<std::size_t>(index) * Sounding::kSize; }
  void MarkChanged() { m_changed = true; }
  // Changes whenever the soundings are released, so a reader holding a pointer into them can
  // tell whether it still points at this section's records.
  uint32_t Version() const { return m_version; }

  // Adds a sounding here or, when full, to the child of its quadrant (created when missing).
  bool Add(const SSoundingInput& s);

  // Writes changed and appended soundings to the file; true when all writes succeeded (or
  // nothing had to be written, or the file is read-only and nothing may be written).
  bool WriteBack();
  // Frees the soundings (without writing).
  void Release();
  // A new section: an empty sounding buffer, nothing read from its (zeroed) block.
  void StartEmpty();

  // Cache list links, kept by the section directory.
  CZLDSection* m_lruPrev = nullptr;
  CZLDSection* m_lruNext = nullptr;
  bool m_inCache = false;

 private:
  void Load();

  IZLDSectionAdmin& m_admin;
  uint8_t* m_buffer = nullptr;  // block header + payload, null while released
  uint8_t* m_data = nullptr;    // payload: int32 count, then the records
  SSectionDescriptor m_descriptor;
  double m_half;
  double m_side;
  double m_rootX;
  double m_rootY;
  CZLDSection* m_parent;
  std::array<CZLDSection*, 4> m_children{};
  bool m_changed = false;
  bool m_appended = false;
  uint32_t m_version = 0;
  int m_count = 0;
  int m_fileCount = -1;
  int m_childCount = 0;
  int m_sectionSize;
};

}  // namespace VYK::ZLD2
