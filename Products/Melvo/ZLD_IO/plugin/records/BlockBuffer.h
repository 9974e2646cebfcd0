#pragma once
// A per-thread byte buffer through which the ping records encode and decode their per-footprint
// blocks in one archive call, so that loading or storing a ping costs no allocation per
// footprint (and, once the buffer has grown, none at all).

#include <cstddef>
#include <cstdint>
#include <vector>

#include "Archive.h"

namespace Vyk::KVD2::Block {

// The calling thread's buffer, sized to `size` bytes.
inline uint8_t* Scratch(std::size_t size) {
  thread_local std::vector<uint8_t> buffer;
  if (buffer.size() < size) buffer.resize(size);
  return buffer.data();
}

// Reads `size` bytes through the archive into the scratch buffer.
inline const uint8_t* Read(IArchive& archive, std::size_t size) {
  uint8_t* p = Scratch(size);
  if (size > UINT32_MAX) archive.Error(7, "Tried to serialize outside block");
  archive.ReadBytes(p, static_cast<uint32_t>(size));
  return p;
}

inline void Write(IArchive& archive, const uint8_t* data, std::size_t size) {
  if (size > UINT32_MAX) archive.Error(7, "Block too large for the archive");
  archive.WriteBytes(data, static_cast<uint32_t>(size));
}

}  // namespace Vyk::KVD2::Block
