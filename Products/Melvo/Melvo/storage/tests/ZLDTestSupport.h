#pragma once
// Helpers for the storage tests: the shared temporary folder, and a builder that lays out
// terrain-model files byte by byte from the record tables, independently of the writer.

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "LittleEndian.h"
#include "TempFolder.h"

namespace ZLDTest {

// The temporary folder and whole-file helpers shared by every test program.
using Vyk::Test::CTempFolder;
using Vyk::Test::ReadBytes;
using Vyk::Test::WriteBytes;

template <class T>
void Put(std::vector<uint8_t>& b, std::size_t at, T v) {
  Vyk::LE::Put<T>(b.data() + at, v);
}
template <class T>
T Get(const std::vector<uint8_t>& b, std::size_t at) {
  return Vyk::LE::Get<T>(b.data() + at);
}

// Builds a block file by hand: 1408-byte header, then blocks appended one after the other with
// their 28-byte headers, chained per type.
class CHandFile {
 public:
  explicit CHandFile(int32_t magic) : m_bytes(1408, 0) { Put<int32_t>(m_bytes, 0, magic); }

  // Appends a block; returns its payload offset.
  int64_t AddBlock(int32_t type, int32_t version, const std::vector<uint8_t>& payload) {
    Entry* e = nullptr;
    for (auto& x : m_entries)
      if (x.type == type) e = &x;
    if (!e) {
      m_entries.push_back(Entry{0, type, version, 0, 0});
      e = &m_entries.back();
    }
    const int64_t at = static_cast<int64_t>(m_bytes.size());
    m_bytes.resize(m_bytes.size() + 28 + payload.size(), 0);
    Put<int64_t>(m_bytes, at + 0, 0);
    Put<int64_t>(m_bytes, at + 8, e->last);
    Put<int32_t>(m_bytes, at + 16, type);
    Put<int32_t>(m_bytes, at + 20, version);
    Put<int32_t>(m_bytes, at + 24, static_cast<int32_t>(payload.size()));
    std::memcpy(m_bytes.data() + at + 28, payload.data(), payload.size());
    if (e->last) Put<int64_t>(m_bytes, static_cast<std::size_t>(e->last), at);
    if (e->count == 0) e->first = at;
    e->last = at;
    ++e->count;
    return at + 28;
  }

  std::vector<uint8_t>& Bytes() { return m_bytes; }

  std::vector<uint8_t> Finish() {
    Put<int32_t>(m_bytes, 4, static_cast<int32_t>(m_entries.size()));
    for (std::size_t i = 0; i < m_entries.size(); ++i) {
      const std::size_t p = 8 + 28 * i;
      Put<int32_t>(m_bytes, p + 0, m_entries[i].count);
      Put<int32_t>(m_bytes, p + 4, m_entries[i].type);
      Put<int32_t>(m_bytes, p + 8, m_entries[i].version);
      Put<int64_t>(m_bytes, p + 12, m_entries[i].first);
      Put<int64_t>(m_bytes, p + 20, m_entries[i].last);
    }
    return m_bytes;
  }

 private:
  struct Entry {
    int32_t count, type, version;
    int64_t first, last;
  };
  std::vector<uint8_t> m_bytes;
  std::vector<Entry> m_entries;
};

// The 82-byte model header of an empty model with the given section size.
inline std::vector<uint8_t> EmptyModelHeader(int32_t sectionSize = 5000) {
  const double big = 1.7976931348623157e308;
  std::vector<uint8_t> h(82, 0);
  Put<double>(h, 0, 5000.0);
  Put<int32_t>(h, 8, sectionSize);
  Put<double>(h, 12, big);
  Put<double>(h, 20, -big);
  Put<double>(h, 28, big);
  Put<double>(h, 36, -big);
  Put<double>(h, 44, big);
  Put<double>(h, 52, -big);
  return h;
}

// A 30-byte sounding record.
inline void PutSounding(std::vector<uint8_t>& b, std::size_t at, uint32_t fx, uint32_t fy, float z, int16_t corr,
                        uint32_t quality, int32_t ping, int16_t beam, int32_t attribute, uint16_t flags) {
  Put<uint32_t>(b, at + 0, fx);
  Put<uint32_t>(b, at + 4, fy);
  Put<float>(b, at + 8, z);
  Put<int16_t>(b, at + 12, corr);
  Put<uint32_t>(b, at + 14, quality);
  Put<int32_t>(b, at + 18, ping);
  Put<int16_t>(b, at + 22, beam);
  Put<int32_t>(b, at + 24, attribute);
  Put<uint16_t>(b, at + 28, flags);
}

// A 34-byte section descriptor.
inline void PutDescriptor(std::vector<uint8_t>& b, std::size_t at, int32_t id, int32_t parent, double x0, double y0,
                          int64_t block, uint8_t level) {
  Put<uint8_t>(b, at + 0, 0);
  Put<int32_t>(b, at + 1, id);
  Put<int32_t>(b, at + 5, parent);
  Put<double>(b, at + 9, x0);
  Put<double>(b, at + 17, y0);
  Put<int64_t>(b, at + 25, block);
  Put<uint8_t>(b, at + 33, level);
}

}  // namespace ZLDTest
