/*
 * Turns typed values into bytes and back for an archive that works directly on a file stream. The
 * typed calls go through Put and Get, which convert in a small local array and pass it to
 * WriteBytes or ReadBytes, where the stream is touched and its failures become archive errors.
 * Strings add a length in front and, on reading, check it with RemainingBytes. The object keeps
 * only a reference, so the stream has to outlive it, and calls must read fields in the order they
 * were written.
 */
#include "IOStreamArchive.h"

#include <algorithm>

#include "LittleEndian.h"

namespace Vyk {

namespace {
const char* const kShortRead = "KVD archive: read past the end of the file";
const char* const kWriteFailed = "KVD archive: write failed";
}  // namespace

IOStreamArchive::IOStreamArchive(std::fstream& stream) : m_stream(stream) {}

// Measures by seeking to the end and back, so the read position is unchanged afterwards. A stream
// already in a failed state, or one without a position, counts as having 0 bytes left. At position
// 100 of a 150-byte file the result is 50.
std::size_t IOStreamArchive::RemainingBytes() const {
  auto& s = m_stream;
  if (!s) return 0;
  const std::streampos here = s.tellg();
  if (here < 0) return 0;
  s.seekg(0, std::ios::end);
  const std::streampos end = s.tellg();
  s.seekg(here);
  return end > here ? static_cast<std::size_t>(end - here) : 0;
}

// The size of T is the stored width, so the argument type alone decides how many bytes go out.
template <class T>
IArchive& IOStreamArchive::Put(T value) {
  uint8_t bytes[sizeof(T)];
  LE::Put<T>(bytes, value);
  WriteBytes(bytes, sizeof(T));
  return *this;
}

template <class T>
IArchive& IOStreamArchive::Get(T& value) {
  uint8_t bytes[sizeof(T)];
  ReadBytes(bytes, sizeof(T));
  // Assigned only after the full read, so a short read leaves the caller's value untouched.
  value = LE::Get<T>(bytes);
  return *this;
}

void IOStreamArchive::WriteBytes(const void* data, uint32_t count) {
  if (count == 0) return;
  m_stream.write(static_cast<const char*>(data), count);
  if (!m_stream) Error(7, kWriteFailed);
}

void IOStreamArchive::ReadBytes(void* data, uint32_t count) {
  if (count == 0) return;
  m_stream.read(static_cast<char*>(data), count);
  if (static_cast<uint32_t>(m_stream.gcount()) != count) {
    // A short read sets the end and fail bits; without clearing them, later seeks and reads on the
    // shared stream would fail too.
    m_stream.clear();
    Error(7, kShortRead);
  }
}

IArchive& IOStreamArchive::WriteString(const std::string& value) {
  // Checked before the narrowing cast below, which would otherwise store a wrong length.
  if (value.size() > UINT32_MAX) Error(7, "String too long for the archive");
  WriteUInt32(static_cast<uint32_t>(value.size()));
  WriteBytes(value.data(), static_cast<uint32_t>(value.size()));
  return *this;
}

IArchive& IOStreamArchive::ReadString(std::string& value) {
  uint32_t length = 0;
  ReadUInt32(length);
  // A length beyond the file is corrupt: refuse it before sizing the buffer.
  if (length > RemainingBytes()) Error(7, kShortRead);
  std::string buffer(length, '\0');
  ReadBytes(buffer.data(), length);
  // The target is replaced only once all bytes have arrived; until then it keeps its old content.
  value = std::move(buffer);
  return *this;
}

// The explicit type fixes a bool at one byte, 0 or 1, whatever size the compiler gives bool.
// ReadBool takes every nonzero byte as true.
IArchive& IOStreamArchive::WriteBool(bool value) { return Put<uint8_t>(value ? 1 : 0); }
IArchive& IOStreamArchive::WriteDouble(double value) { return Put(value); }
IArchive& IOStreamArchive::WriteFloat(float value) { return Put(value); }
IArchive& IOStreamArchive::WriteInt64(int64_t value) { return Put(value); }
IArchive& IOStreamArchive::WriteUInt64(uint64_t value) { return Put(value); }
IArchive& IOStreamArchive::WriteInt32(int32_t value) { return Put(value); }
IArchive& IOStreamArchive::WriteUInt32(uint32_t value) { return Put(value); }
IArchive& IOStreamArchive::WriteInt16(int16_t value) { return Put(value); }
IArchive& IOStreamArchive::WriteUInt16(uint16_t value) { return Put(value); }
IArchive& IOStreamArchive::WriteInt8(int8_t value) { return Put(value); }
IArchive& IOStreamArchive::WriteUInt8(uint8_t value) { return Put(value); }

IArchive& IOStreamArchive::ReadBool(bool& value) {
  uint8_t b = 0;
  Get(b);
  value = b != 0;
  return *this;
}
IArchive& IOStreamArchive::ReadDouble(double& value) { return Get(value); }
IArchive& IOStreamArchive::ReadFloat(float& value) { return Get(value); }
IArchive& IOStreamArchive::ReadInt64(int64_t& value) { return Get(value); }
IArchive& IOStreamArchive::ReadUInt64(uint64_t& value) { return Get(value); }
IArchive& IOStreamArchive::ReadInt32(int32_t& value) { return Get(value); }
IArchive& IOStreamArchive::ReadUInt32(uint32_t& value) { return Get(value); }
IArchive& IOStreamArchive::ReadInt16(int16_t& value) { return Get(value); }
IArchive& IOStreamArchive::ReadUInt16(uint16_t& value) { return Get(value); }
IArchive& IOStreamArchive::ReadInt8(int8_t& value) { return Get(value); }
IArchive& IOStreamArchive::ReadUInt8(uint8_t& value) { return Get(value); }

}  // namespace Vyk
