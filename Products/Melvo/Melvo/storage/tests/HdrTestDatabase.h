#pragma once
// Survey databases laid out by hand for the header-list tests, byte by byte from the format's
// tables, independently of the reader:
//
//   file:    int32 block count, then blocks: int32 number, int32 payload size, payload
//   block 33 record (current form): int32 length, uint8 type, int32 id, data, int32 value
//   block 1 record (older form):    int32 id, data, int32 value, int32 second value

#include <climits>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "LittleEndian.h"
#include "TempFolder.h"

namespace HdrTest {

// The data of one record, with little-endian field setters.
class CRecord {
 public:
  explicit CRecord(std::size_t length) : m_bytes(length, 0) {}
  template <class T>
  CRecord& Put(std::size_t at, T value) {
    Vyk::LE::Put<T>(m_bytes.data() + at, value);
    return *this;
  }
  CRecord& Text(std::size_t at, const std::string& text) {
    std::memcpy(m_bytes.data() + at, text.data(), text.size());
    return *this;
  }
  const std::vector<uint8_t>& Bytes() const { return m_bytes; }

 private:
  std::vector<uint8_t> m_bytes;
};

// The payload of a header block.
class CHeaderBlock {
 public:
  static constexpr int32_t kOwnLength = INT32_MIN;
  // A current-form record; storedLength kOwnLength stores the data's own length.
  CHeaderBlock& Current(int32_t id, const CRecord& data, int32_t value = 0, uint8_t type = 0,
                        int32_t storedLength = kOwnLength) {
    Vyk::LE::Append<int32_t>(m_bytes, storedLength == kOwnLength ? static_cast<int32_t>(data.Bytes().size()) : storedLength);
    Vyk::LE::Append<uint8_t>(m_bytes, type);
    Vyk::LE::Append<int32_t>(m_bytes, id);
    Vyk::LE::AppendBytes(m_bytes, data.Bytes().data(), data.Bytes().size());
    Vyk::LE::Append<int32_t>(m_bytes, value);
    return *this;
  }
  // An older-form record.
  CHeaderBlock& Older(int32_t id, const CRecord& data, int32_t value = 0, int32_t value2 = 0) {
    Vyk::LE::Append<int32_t>(m_bytes, id);
    Vyk::LE::AppendBytes(m_bytes, data.Bytes().data(), data.Bytes().size());
    Vyk::LE::Append<int32_t>(m_bytes, value);
    Vyk::LE::Append<int32_t>(m_bytes, value2);
    return *this;
  }
  CHeaderBlock& Raw(const std::vector<uint8_t>& bytes) {
    m_bytes.insert(m_bytes.end(), bytes.begin(), bytes.end());
    return *this;
  }
  const std::vector<uint8_t>& Bytes() const { return m_bytes; }
  operator const std::vector<uint8_t>&() const { return m_bytes; }

 private:
  std::vector<uint8_t> m_bytes;
};

// A whole database file.
class CDatabase {
 public:
  CDatabase& Block(int32_t number, const std::vector<uint8_t>& payload) {
    m_blocks.push_back({number, static_cast<int32_t>(payload.size()), payload});
    return *this;
  }
  // A block head whose size field differs from its payload.
  CDatabase& BlockWithSize(int32_t number, int32_t size, const std::vector<uint8_t>& payload) {
    m_blocks.push_back({number, size, payload});
    return *this;
  }
  // Stores this count instead of the number of blocks.
  CDatabase& Count(int32_t count) {
    m_count = count;
    m_countSet = true;
    return *this;
  }
  std::vector<uint8_t> Bytes() const {
    std::vector<uint8_t> out;
    Vyk::LE::Append<int32_t>(out, m_countSet ? m_count : static_cast<int32_t>(m_blocks.size()));
    for (const sBlock& b : m_blocks) {
      Vyk::LE::Append<int32_t>(out, b.number);
      Vyk::LE::Append<int32_t>(out, b.size);
      out.insert(out.end(), b.payload.begin(), b.payload.end());
    }
    return out;
  }
  std::string WriteTo(const Vyk::Test::CTempFolder& folder, const std::string& name = "survey.db") const {
    const std::string path = folder.File(name);
    Vyk::Test::WriteBytes(path, Bytes());
    return path;
  }

 private:
  struct sBlock {
    int32_t number;
    int32_t size;
    std::vector<uint8_t> payload;
  };
  std::vector<sBlock> m_blocks;
  int32_t m_count = 0;
  bool m_countSet = false;
};

template <class T>
T Get(const uint8_t* data, std::size_t at) {
  return Vyk::LE::Get<T>(data + at);
}

}  // namespace HdrTest
