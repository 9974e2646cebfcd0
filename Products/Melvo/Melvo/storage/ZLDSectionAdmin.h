#pragma once
// What a section needs of its model: registration of new child sections, the section size, the
// section cache and the file.

#include <cstdint>

namespace VYK::ZLD2 {

class CZLDFile;
class CZLDSection;

class IZLDSectionAdmin {
 public:
  // A child section was created: registers it (id, sounding block) and counts it. False when
  // it cannot be registered; the section must then be dropped.
  virtual bool AddSection(CZLDSection* section) = 0;
  virtual int GetSectionSize() const = 0;
  // The section's soundings were loaded or used: it becomes the most recently used entry of
  // the section cache, which may release the least recently used sections.
  virtual void TouchSection(CZLDSection* section) = 0;
  virtual CZLDFile& GetFile() = 0;

  // Sounding buffers are recycled between sections (4 + 30 x section size bytes each, plus
  // room for the block header in front).
  virtual uint8_t* AllocateSoundingBuffer() = 0;
  virtual void FreeSoundingBuffer(uint8_t* buffer) = 0;

 protected:
  ~IZLDSectionAdmin() = default;
};

}  // namespace VYK::ZLD2
