#pragma once
// Test helpers for the KVD records: stored bodies laid out by hand, field by field, as
// little-endian values; saving and loading through the byte archive; archive-error checks.

#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "Archive.h"

namespace RecordTest {

using Bytes = std::vector<uint8_t>;

// A body under construction: each call appends one field.
class CBody {
 public:
  template <class T>
  CBody& Put(T value) {
    uint8_t b[sizeof(T)];
    std::memcpy(b, &value, sizeof(T));  // the test host is little-endian (checked below)
    m_bytes.insert(m_bytes.end(), b, b + sizeof(T));
    return *this;
  }
  CBody& U8(uint8_t v) { return Put(v); }
  CBody& I8(int8_t v) { return Put(v); }
  CBody& U16(uint16_t v) { return Put(v); }
  CBody& I16(int16_t v) { return Put(v); }
  CBody& U32(uint32_t v) { return Put(v); }
  CBody& I32(int32_t v) { return Put(v); }
  CBody& F32(float v) { return Put(v); }
  CBody& F64(double v) { return Put(v); }
  CBody& Raw(const Bytes& b) {
    m_bytes.insert(m_bytes.end(), b.begin(), b.end());
    return *this;
  }
  CBody& Zeros(std::size_t n) {
    m_bytes.resize(m_bytes.size() + n, 0);
    return *this;
  }
  const Bytes& bytes() const { return m_bytes; }
  operator const Bytes&() const { return m_bytes; }

 private:
  Bytes m_bytes;
};

static_assert(std::endian::native == std::endian::little, "the hand-made bodies assume a little-endian host");

template <class R>
Bytes SaveBytes(const R& record, int32_t form = 0) {
  Bytes out;
  Vyk::ByteVectorArchive archive(out);
  record.Save(archive, form);
  return out;
}

// Loads and reports how many bytes were left unread.
template <class R>
std::size_t LoadBytes(R& record, const Bytes& bytes) {
  Vyk::ByteVectorArchive archive(bytes);
  record.Load(archive);
  return archive.Remaining();
}

inline std::string ArchiveText(const std::string& tag, int code) {
  return "Vyk archive exception: " + tag + " - code: \"" + std::to_string(code) + "\"";
}

// Runs `action` and expects the archive error with `code` and `tag`.
inline void ExpectArchiveError(const std::function<void()>& action, int code, const std::string& tag) {
  try {
    action();
    ADD_FAILURE() << "no archive error; expected " << tag;
  } catch (const Vyk::IArchiveException& e) {
    EXPECT_EQ(e.code(), code);
    EXPECT_EQ(std::string(e.what()), ArchiveText(tag, code));
  }
}

// Every proper prefix of a valid body must fail with an archive error, never crash.
template <class R>
void ExpectEveryTruncationRefused(const Bytes& body) {
  for (std::size_t n = 0; n < body.size(); ++n) {
    SCOPED_TRACE("prefix of " + std::to_string(n) + " bytes");
    const Bytes prefix(body.begin(), body.begin() + static_cast<std::ptrdiff_t>(n));
    R record;
    EXPECT_THROW(LoadBytes(record, prefix), Vyk::IArchiveException);
  }
}

}  // namespace RecordTest
