#include "ZLDSectionBufferPool.h"

#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <new>

#include "ZLDSectionMemory.h"

namespace VYK::ZLD2 {

CZLDSectionBufferPool::~CZLDSectionBufferPool() {
  for (const SSlab& slab : m_held) Unmap(slab);
}

std::size_t CZLDSectionBufferPool::DefaultLimitBytes() {
  const long pages = ::sysconf(_SC_PHYS_PAGES), pageSize = ::sysconf(_SC_PAGESIZE);
  if (pages <= 0 || pageSize <= 0) return kSmallestDefaultLimit;
  const double eighth = static_cast<double>(pages) * static_cast<double>(pageSize) / 8.0;
  if (eighth >= static_cast<double>(kLargestDefaultLimit)) return kLargestDefaultLimit;
  return std::max(kSmallestDefaultLimit, static_cast<std::size_t>(eighth));
}

CZLDSectionBufferPool& CZLDSectionBufferPool::Instance() {
  static CZLDSectionBufferPool* const pool = new CZLDSectionBufferPool();
  return *pool;
}

void CZLDSectionBufferPool::Unmap(const SSlab& slab) {
  SectionMemory::Unpoison(slab.base, slab.bytes);
  ::munmap(slab.base, slab.bytes);
}

CZLDSectionBufferPool::SSlab CZLDSectionBufferPool::Acquire(std::size_t stride, std::size_t count) {
  {
    std::lock_guard lock(m_mutex);
    // The most recently released slab of the stride: its pages are the likeliest still cached.
    for (std::size_t i = m_held.size(); i-- > 0;) {
      if (m_held[i].stride != stride) continue;
      const SSlab slab = m_held[i];
      m_held.erase(m_held.begin() + static_cast<std::ptrdiff_t>(i));
      m_stats.heldBytes -= slab.bytes;
      --m_stats.heldSlabs;
      ++m_stats.reused;
      SectionMemory::Unpoison(slab.base, slab.bytes);
      return slab;
    }
  }
  SSlab slab;
  slab.stride = stride;
  slab.count = count;
  slab.bytes = stride * count;
  // Populated at once: a section is read into its buffer with pread, and a page first touched
  // inside the kernel's copy faults under the process's address-space lock, where it queues
  // behind every other thread's mapping changes (heap growth, other models' slabs). One
  // populating mapping costs the same zeroing and takes that lock once.
  void* base = ::mmap(nullptr, slab.bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_POPULATE, -1, 0);
  if (base == MAP_FAILED) throw std::bad_alloc();
  slab.base = static_cast<uint8_t*>(base);
  std::lock_guard lock(m_mutex);
  ++m_stats.mapped;
  return slab;
}

void CZLDSectionBufferPool::Release(const SSlab& slab) {
  if (!slab.base) return;
  {
    std::lock_guard lock(m_mutex);
    if (slab.bytes <= m_limit && m_stats.heldBytes <= m_limit - slab.bytes) {
      // Nothing may touch a slab while it waits here.
      SectionMemory::Poison(slab.base, slab.bytes);
      m_held.push_back(slab);
      m_stats.heldBytes += slab.bytes;
      ++m_stats.heldSlabs;
      return;
    }
    ++m_stats.unmapped;
  }
  Unmap(slab);  // outside the lock: unmapping takes a while and needs nothing of the pool
}

void CZLDSectionBufferPool::TrimLocked(std::size_t bytes, std::vector<SSlab>& drop) {
  // The oldest slabs go first.
  std::size_t keepFrom = 0;
  while (m_stats.heldBytes > bytes && keepFrom < m_held.size()) {
    m_stats.heldBytes -= m_held[keepFrom].bytes;
    --m_stats.heldSlabs;
    ++m_stats.unmapped;
    drop.push_back(m_held[keepFrom++]);
  }
  m_held.erase(m_held.begin(), m_held.begin() + static_cast<std::ptrdiff_t>(keepFrom));
}

void CZLDSectionBufferPool::SetLimit(std::size_t bytes) {
  std::vector<SSlab> drop;
  {
    std::lock_guard lock(m_mutex);
    m_limit = bytes;
    TrimLocked(bytes, drop);
  }
  for (const SSlab& slab : drop) Unmap(slab);
}

std::size_t CZLDSectionBufferPool::GetLimit() const {
  std::lock_guard lock(m_mutex);
  return m_limit;
}

void CZLDSectionBufferPool::Trim() {
  std::vector<SSlab> drop;
  {
    std::lock_guard lock(m_mutex);
    TrimLocked(0, drop);
  }
  for (const SSlab& slab : drop) Unmap(slab);
}

CZLDSectionBufferPool::SStatistics CZLDSectionBufferPool::GetStatistics() const {
  std::lock_guard lock(m_mutex);
  return m_stats;
}

}  // namespace VYK::ZLD2
