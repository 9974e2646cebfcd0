#pragma once
// Marks section-buffer memory that nobody may touch (a buffer on a model's free list, a slab
// waiting in the buffer pool), so that the AddressSanitizer build reports a read or write of
// it at once. Without the sanitizer both calls do nothing.

#include <cstddef>

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/asan_interface.h>
#endif

namespace VYK::ZLD2::SectionMemory {

inline void Poison(const void* begin, std::size_t bytes) {
#if defined(__SANITIZE_ADDRESS__)
  ASAN_POISON_MEMORY_REGION(begin, bytes);
#else
  (void)begin;
  (void)bytes;
#endif
}

inline void Unpoison(const void* begin, std::size_t bytes) {
#if defined(__SANITIZE_ADDRESS__)
  ASAN_UNPOISON_MEMORY_REGION(begin, bytes);
#else
  (void)begin;
  (void)bytes;
#endif
}

}  // namespace VYK::ZLD2::SectionMemory
