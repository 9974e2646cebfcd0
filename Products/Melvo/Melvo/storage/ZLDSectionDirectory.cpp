#include "ZLDSectionDirectory.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <string>

#include "ZLDFile.h"
#include "ZLDSection.h"
#include "ZLDSectionMemory.h"

namespace VYK::ZLD2 {

CZLDSectionDirectory::CZLDSectionDirectory(CZLDFile& file) : m_file(file) {}
CZLDSectionDirectory::~CZLDSectionDirectory() { ReleaseBuffers(); }

void CZLDSectionDirectory::Reset() {
  ClearCache();
  m_write.clear();
  m_writeOffset = 0;
  m_loaded = false;
  m_limit = 500;
  ReleaseBuffers();  // a closed model holds no sounding memory (every section was released)
}

bool CZLDSectionDirectory::Register(SSectionDescriptor& d, int sectionSize) {
  if (!m_file.IsWritable()) return false;
  if (!m_loaded) {
    const SBlockTypeEntry* e = m_file.GetEntry(kTypeDirectory);
    m_write.assign(kDirectoryPayload, 0);
    if (e && e->blockCount > 0) {
      m_writeOffset = e->last + kBlockHeaderSize;
      if (!m_file.ReadAt(m_writeOffset, m_write.data(), m_write.size())) return false;
      const int32_t count = Vyk::LE::Get<int32_t>(m_write.data());
      if (count < 0 || count > kDirectorySlots) m_file.Corrupt("section directory block holds " + std::to_string(count) + " descriptors");
    } else {
      m_writeOffset = m_file.AppendBlock(kTypeDirectory, kVersionDirectory, kDirectoryPayload);
      if (m_writeOffset == 0) return false;
    }
    m_loaded = true;
  }
  int32_t count = Vyk::LE::Get<int32_t>(m_write.data());
  if (count >= kDirectorySlots) {
    if (!WriteBuffer()) return false;
    const int64_t at = m_file.AppendBlock(kTypeDirectory, kVersionDirectory, kDirectoryPayload);
    if (at == 0) return false;
    m_writeOffset = at;
    m_write.assign(kDirectoryPayload, 0);
    count = 0;
  }
  const int64_t blocks = m_file.GetBlockCount(kTypeDirectory);
  const int64_t id = kDirectorySlots * (blocks - 1) + count;
  if (id > INT32_MAX) return false;
  const int64_t sounding = m_file.AppendBlock(kTypeSoundings, kVersionSoundings, Sounding::BlockPayload(sectionSize));
  if (sounding == 0) return false;
  d.id = static_cast<int32_t>(id);
  d.block = sounding;
  d.Write(m_write.data() + 4 + count * SSectionDescriptor::kSize);
  Vyk::LE::Put<int32_t>(m_write.data(), count + 1);
  return true;
}

bool CZLDSectionDirectory::WriteBuffer() {
  if (!m_loaded) return true;
  return m_file.WriteAt(m_writeOffset, m_write.data(), m_write.size());
}

void CZLDSectionDirectory::ReadAll(const std::function<void(const SSectionDescriptor&)>& visit) {
  const std::vector<int64_t> blocks = m_file.CollectBlocks(kTypeDirectory, kDirectoryPayload);
  std::vector<uint8_t> buffer(kDirectoryPayload);
  for (std::size_t b = 0; b < blocks.size(); ++b) {
    if (!m_file.ReadAt(blocks[b], buffer.data(), buffer.size()))
      m_file.Corrupt("cannot read section directory block " + std::to_string(b));
    const int32_t count = Vyk::LE::Get<int32_t>(buffer.data());
    if (count < 0 || count > kDirectorySlots)
      m_file.Corrupt("section directory block " + std::to_string(b) + " holds " + std::to_string(count) +
                     " descriptors, its capacity is 1000");
    for (int32_t slot = 0; slot < count; ++slot) {
      SSectionDescriptor d;
      d.Read(buffer.data() + 4 + slot * SSectionDescriptor::kSize);
      const int64_t expected = static_cast<int64_t>(b) * kDirectorySlots + slot;
      if (d.id != expected)
        m_file.Corrupt("section descriptor " + std::to_string(expected) + " carries the id " + std::to_string(d.id));
      visit(d);
    }
  }
}

void CZLDSectionDirectory::Touch(CZLDSection* s) {
  if (m_head == s) return;
  if (s->m_inCache) {
    // unlink
    if (s->m_lruPrev) s->m_lruPrev->m_lruNext = s->m_lruNext;
    if (s->m_lruNext) s->m_lruNext->m_lruPrev = s->m_lruPrev;
    if (m_tail == s) m_tail = s->m_lruPrev;
  } else {
    s->m_inCache = true;
    ++m_cached;
  }
  s->m_lruPrev = nullptr;
  s->m_lruNext = m_head;
  if (m_head) m_head->m_lruPrev = s;
  m_head = s;
  if (!m_tail) m_tail = s;

  // Release least recently used sections beyond the limit. A section whose write-back fails
  // stays loaded (its changes are not dropped); the walk then tries the next one.
  CZLDSection* candidate = m_tail;
  while (m_cached > m_limit && candidate && candidate != s) {
    CZLDSection* previous = candidate->m_lruPrev;
    if (candidate->WriteBack()) {
      Forget(candidate);
      candidate->Release();
    }
    candidate = previous;
  }
}

void CZLDSectionDirectory::Forget(CZLDSection* s) {
  if (!s->m_inCache) return;
  if (s->m_lruPrev) s->m_lruPrev->m_lruNext = s->m_lruNext;
  else m_head = s->m_lruNext;
  if (s->m_lruNext) s->m_lruNext->m_lruPrev = s->m_lruPrev;
  else m_tail = s->m_lruPrev;
  s->m_lruPrev = s->m_lruNext = nullptr;
  s->m_inCache = false;
  --m_cached;
}

bool CZLDSectionDirectory::WriteBackAll() {
  bool ok = true;
  for (CZLDSection* s = m_head; s; s = s->m_lruNext) ok = s->WriteBack() && ok;
  return ok;
}

void CZLDSectionDirectory::ClearCache() {
  while (m_head) Forget(m_head);
}

void CZLDSectionDirectory::SetBufferSize(std::size_t bytes) {
  if (bytes != m_bufferSize) ReleaseBuffers();
  m_bufferSize = bytes;
  m_stride = (std::max<std::size_t>(m_bufferSize, 1) + 63) / 64 * 64;
}

// Sounding buffers come from slabs of up to kSlabBuffers buffers, one mapping each, and go back
// to a free list when a section is released; the slabs are kept until the model closes (or the
// buffer size changes) and then go to the process-wide slab pool, from which the next model
// takes them again. A pass that cycles sections through the cache therefore allocates and
// faults in nothing after its first round, and its first round maps a few slabs instead of one
// mapping per section (a full section's buffer is above the allocator's mapping threshold, so
// each would be mapped and unmapped on its own), or none at all when the pool holds slabs a
// closed model left. The slabs grow to the number of sections loaded at once: the cache limit
// and the one loaded before the least recently used is released, more only while write-backs
// fail and keep sections loaded.
uint8_t* CZLDSectionDirectory::AllocateBuffer() {
  if (m_free.empty()) AddSlab();
  uint8_t* b = m_free.back();
  m_free.pop_back();
  SectionMemory::Unpoison(b, m_stride);
  return b;
}

void CZLDSectionDirectory::FreeBuffer(uint8_t* buffer) {
  if (!buffer) return;
  SectionMemory::Poison(buffer, m_stride);  // nothing may read a released section's buffer
  m_free.push_back(buffer);
}

void CZLDSectionDirectory::AddSlab() {
  constexpr std::size_t kSlabBuffers = 16;
  const std::size_t wanted = static_cast<std::size_t>(m_limit) + 1;
  const std::size_t count = m_buffers < wanted ? std::min(kSlabBuffers, wanted - m_buffers) : kSlabBuffers;
  const CZLDSectionBufferPool::SSlab slab = CZLDSectionBufferPool::Instance().Acquire(m_stride, count);
  try {
    m_slabs.push_back(slab);
  } catch (...) {
    CZLDSectionBufferPool::Instance().Release(slab);
    throw;
  }
  SectionMemory::Poison(slab.base, slab.bytes);
  for (std::size_t i = slab.count; i-- > 0;) m_free.push_back(slab.base + i * slab.stride);
  m_buffers += slab.count;
}

void CZLDSectionDirectory::ReleaseBuffers() {
  for (const CZLDSectionBufferPool::SSlab& slab : m_slabs) CZLDSectionBufferPool::Instance().Release(slab);
  m_slabs.clear();
  m_free.clear();
  m_buffers = 0;
}

}  // namespace VYK::ZLD2
