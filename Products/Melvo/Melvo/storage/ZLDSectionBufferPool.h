#pragma once
// The process-wide pool of section-buffer slabs.
//
// A terrain model keeps its sections' sounding buffers in slabs: one anonymous mapping of a
// few buffers each (ZLDSectionDirectory.h). A model that holds its full section cache has
// about 90 MB of them, and faulting that memory in on every open and unmapping it on every
// close is the larger part of a short job that opens its own model (a pass, an export, a
// worker of the CUBE driver): page faults and unmapping both contend for the process's
// address-space lock, so on many threads such jobs mostly wait on each other. A closed model
// therefore hands its slabs here and the next model that needs buffers of that size takes
// them back, already faulted in.
//
// Bounded: the pool keeps at most its limit in released slabs (DefaultLimitBytes unless set); a
// slab released beyond it is unmapped at once, and lowering the limit unmaps what no longer
// fits. It never holds more than the process's models had in use at once: memory held by open
// models is theirs, not the pool's, and does not count. The default is an eighth of the
// machine's memory, from 256 MiB to 2 GiB: room for the section caches of about twenty models
// of the default section size that come and go at once (passes or exports on every core,
// each opening its own model), which is where unmapping and faulting in again cost most.
//
// Contents: a slab handed out again keeps the bytes its last user left (a fresh mapping is
// zeroed). The terrain model never reads a buffer byte it did not read from its file or write
// itself first (a section's count and its used slots), so old contents never reach a caller
// or a file; the model tests prove it with a pool of deliberately dirtied slabs.
//
// Thread-safe: every operation takes the pool's own mutex; each slab belongs to one model at a
// time.

#include <cstddef>
#include <cstdint>
#include <mutex>
#include <vector>

namespace VYK::ZLD2 {

class CZLDSectionBufferPool {
 public:
  static constexpr std::size_t kSmallestDefaultLimit = std::size_t{256} << 20;
  static constexpr std::size_t kLargestDefaultLimit = std::size_t{2048} << 20;
  // An eighth of the physical memory, within the two bounds above.
  static std::size_t DefaultLimitBytes();

  struct SSlab {
    uint8_t* base = nullptr;
    std::size_t bytes = 0;   // the mapping's length: count x stride
    std::size_t stride = 0;  // bytes from one buffer to the next
    std::size_t count = 0;   // buffers in the slab
  };

  struct SStatistics {
    std::size_t heldBytes = 0;     // in released slabs, waiting here
    std::size_t heldSlabs = 0;
    uint64_t mapped = 0;           // slabs mapped afresh
    uint64_t reused = 0;           // slabs handed out again from the pool
    uint64_t unmapped = 0;         // slabs unmapped (over the limit, or trimmed)
  };

  explicit CZLDSectionBufferPool(std::size_t limitBytes = DefaultLimitBytes()) : m_limit(limitBytes) {}
  // Unmaps every slab it holds.
  ~CZLDSectionBufferPool();
  CZLDSectionBufferPool(const CZLDSectionBufferPool&) = delete;
  CZLDSectionBufferPool& operator=(const CZLDSectionBufferPool&) = delete;

  // The pool every terrain model of the process uses. It lives to the end of the process (it is
  // never destroyed, so a model closed during static destruction can still hand its slabs back).
  static CZLDSectionBufferPool& Instance();

  // A slab of buffers of `stride` bytes: a released slab of that stride when one is held (it may
  // hold another number of buffers than asked; its count says how many), else a fresh mapping of
  // `count` buffers. Throws std::bad_alloc when no memory can be mapped.
  SSlab Acquire(std::size_t stride, std::size_t count);
  // Takes a slab back: kept while the pool stays within its limit, otherwise unmapped.
  void Release(const SSlab& slab);

  // Sets the limit and unmaps the released slabs that no longer fit (0: keep nothing).
  void SetLimit(std::size_t bytes);
  std::size_t GetLimit() const;
  // Unmaps every released slab; the limit stays.
  void Trim();
  SStatistics GetStatistics() const;

 private:
  static void Unmap(const SSlab& slab);
  void TrimLocked(std::size_t bytes, std::vector<SSlab>& drop);

  mutable std::mutex m_mutex;
  std::size_t m_limit;
  std::vector<SSlab> m_held;  // released slabs, most recently released last
  SStatistics m_stats;
};

}  // namespace VYK::ZLD2
