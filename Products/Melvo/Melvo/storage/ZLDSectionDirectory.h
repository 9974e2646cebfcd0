#pragma once
// The section directory of a terrain model (blocks of type 101: an int32 count and 1000 section
// descriptors each) and the cache of loaded sections.
//
// New sections are registered in the last directory block, kept in a write buffer that is
// written when it fills up and when the model saves. The cache lists the loaded sections, most
// recently used first; when it holds more than its limit, the least recently used sections are
// written back and released.

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "ZLDRecords.h"
#include "ZLDSectionBufferPool.h"

namespace VYK::ZLD2 {

class CZLDFile;
class CZLDSection;

class CZLDSectionDirectory {
 public:
  explicit CZLDSectionDirectory(CZLDFile& file);
  ~CZLDSectionDirectory();

  // Gives the descriptor its id and a new sounding block of 4 + 30 x sectionSize bytes, and
  // enters it. False when a block cannot be appended (nothing entered).
  bool Register(SSectionDescriptor& descriptor, int sectionSize);
  // Writes the write buffer to its block when it is loaded.
  bool WriteBuffer();

  // Reads every descriptor in directory order, checking counts and ids; calls `visit` for each.
  // A damaged directory throws Vyk::File::FormatError.
  void ReadAll(const std::function<void(const SSectionDescriptor&)>& visit);

  // --- section cache ---
  void SetLimit(int limit) { m_limit = limit > 0 ? limit : 1; }
  int GetLimit() const { return m_limit; }
  int CachedCount() const { return m_cached; }
  void Touch(CZLDSection* section);
  void Forget(CZLDSection* section);
  // Writes back every cached section (they stay loaded); true when every write succeeded.
  bool WriteBackAll();
  // Empties the cache (without writing).
  void ClearCache();

  // Sounding buffers: kBlockHeaderSize + 4 + 30 x section size bytes, from slabs sized for the
  // cache (see AllocateBuffer), handed back to the process-wide slab pool by Reset. A buffer
  // may hold what an earlier section left in it (see ZLDSectionBufferPool.h). AllocateBuffer
  // throws std::bad_alloc when no memory can be had.
  void SetBufferSize(std::size_t bytes);
  uint8_t* AllocateBuffer();
  void FreeBuffer(uint8_t* buffer);

  void Reset();

 private:
  CZLDFile& m_file;
  std::vector<uint8_t> m_write;  // the last directory block
  int64_t m_writeOffset = 0;
  bool m_loaded = false;
  CZLDSection* m_head = nullptr;  // most recently used
  CZLDSection* m_tail = nullptr;  // least recently used
  int m_cached = 0;
  int m_limit = 500;
  std::size_t m_bufferSize = 0;
  std::size_t m_stride = 64;  // m_bufferSize rounded up to whole cache lines
  void AddSlab();
  void ReleaseBuffers();
  std::vector<CZLDSectionBufferPool::SSlab> m_slabs;
  std::vector<uint8_t*> m_free;  // buffers of the slabs not in use
  std::size_t m_buffers = 0;     // buffers in the slabs
};

}  // namespace VYK::ZLD2
