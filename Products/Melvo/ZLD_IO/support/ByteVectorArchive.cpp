/*
 * Packs scalars, strings and raw bytes one after another into a byte vector and unpacks them
 * again. Apart from the length before a string, the bytes carry no type or size marks, so a reader
 * must ask for the same types in the order they were written. Scalar writes go through Put, which
 * gets the vector from Writable; scalar reads go through Get, which calls Need before it touches
 * memory or moves m_position. EncodeToBytes and DecodeFromBytes run a whole object through such an
 * archive.
 */
#include "ByteVectorArchive.h"

#include <cstring>

#include "LittleEndian.h"

namespace Vyk {

namespace {
const char* const kOutsideBlock = "Tried to serialize outside block";
const char* const kReadOnly = "Tried to write to a read-only archive";
}  // namespace

// Both pointers name the same vector, so appended bytes become readable at once. The vector is
// held rather than its data address, which an append may move.
ByteVectorArchive::ByteVectorArchive(std::vector<uint8_t>& bytes) : m_write(&bytes), m_read(&bytes) {}

ByteVectorArchive::ByteVectorArchive(const std::vector<uint8_t>& bytes) : m_write(nullptr), m_read(&bytes) {}

std::vector<uint8_t>& ByteVectorArchive::Writable() {
  // Error has to leave by exception here, since the next line would dereference null.
  if (!m_write) Error(7, kReadOnly);
  return *m_write;
}

void ByteVectorArchive::Need(std::size_t count) {
  // Comparing with Remaining avoids a sum that could overflow. With 10 bytes and position 8, a
  // 4-byte read finds 2 left and raises. This relies on m_position never passing the end, so the
  // owner must not shrink the vector while reading.
  if (count > Remaining()) Error(7, kOutsideBlock);
}

// T follows the argument type, so the parameter type of each Write method fixes the stored width:
// WriteInt16 adds 2 bytes.
template <class T>
IArchive& ByteVectorArchive::Put(T value) {
  LE::Append<T>(Writable(), value);
  return *this;
}

template <class T>
IArchive& ByteVectorArchive::Get(T& value) {
  Need(sizeof(T));
  value = LE::Get<T>(m_read->data() + m_position);
  m_position += sizeof(T);
  return *this;
}

// Stores the length and then the characters without a terminator: "ab" takes 4 + 2 bytes.
IArchive& ByteVectorArchive::WriteString(const std::string& value) {
  // The length field is 32 bits; a longer string cannot be stored in this form.
  if (value.size() > UINT32_MAX) Error(7, "String too long for the archive");
  std::vector<uint8_t>& out = Writable();
  LE::Append<uint32_t>(out, static_cast<uint32_t>(value.size()));
  if (!value.empty()) LE::AppendBytes(out, value.data(), value.size());
  return *this;
}

IArchive& ByteVectorArchive::WriteBool(bool value) { return Put<uint8_t>(value ? 1 : 0); }
IArchive& ByteVectorArchive::WriteDouble(double value) { return Put(value); }
IArchive& ByteVectorArchive::WriteFloat(float value) { return Put(value); }
IArchive& ByteVectorArchive::WriteInt64(int64_t value) { return Put(value); }
IArchive& ByteVectorArchive::WriteUInt64(uint64_t value) { return Put(value); }
IArchive& ByteVectorArchive::WriteInt32(int32_t value) { return Put(value); }
IArchive& ByteVectorArchive::WriteUInt32(uint32_t value) { return Put(value); }
IArchive& ByteVectorArchive::WriteInt16(int16_t value) { return Put(value); }
IArchive& ByteVectorArchive::WriteUInt16(uint16_t value) { return Put(value); }
IArchive& ByteVectorArchive::WriteInt8(int8_t value) { return Put(value); }
IArchive& ByteVectorArchive::WriteUInt8(uint8_t value) { return Put(value); }

void ByteVectorArchive::WriteBytes(const void* data, uint32_t count) {
  // Fetched before the empty test, so even a write of nothing is refused on a read-only archive.
  // No count is stored; the reader must know it.
  std::vector<uint8_t>& out = Writable();
  if (count == 0 || data == nullptr) return;
  LE::AppendBytes(out, data, count);
}

IArchive& ByteVectorArchive::ReadString(std::string& value) {
  value.clear();
  uint32_t length = 0;
  Get(length);
  // Checked before anything is allocated: a corrupt length cannot ask for more than is there.
  Need(length);
  if (length != 0) value.assign(reinterpret_cast<const char*>(m_read->data() + m_position), length);
  m_position += length;
  return *this;
}

IArchive& ByteVectorArchive::ReadBool(bool& value) {
  // Read as a byte because a bool may not hold an arbitrary bit pattern.
  uint8_t stored = 0;
  Get(stored);
  value = stored != 0;
  return *this;
}

IArchive& ByteVectorArchive::ReadDouble(double& value) { return Get(value); }
IArchive& ByteVectorArchive::ReadFloat(float& value) { return Get(value); }
IArchive& ByteVectorArchive::ReadInt64(int64_t& value) { return Get(value); }
IArchive& ByteVectorArchive::ReadUInt64(uint64_t& value) { return Get(value); }
IArchive& ByteVectorArchive::ReadInt32(int32_t& value) { return Get(value); }
IArchive& ByteVectorArchive::ReadUInt32(uint32_t& value) { return Get(value); }
IArchive& ByteVectorArchive::ReadInt16(int16_t& value) { return Get(value); }
IArchive& ByteVectorArchive::ReadUInt16(uint16_t& value) { return Get(value); }
IArchive& ByteVectorArchive::ReadInt8(int8_t& value) { return Get(value); }
IArchive& ByteVectorArchive::ReadUInt8(uint8_t& value) { return Get(value); }

void ByteVectorArchive::ReadBytes(void* data, uint32_t count) {
  Need(count);
  if (count != 0) std::memcpy(data, m_read->data() + m_position, count);
  m_position += count;
}

bool EncodeToBytes(std::vector<uint8_t>& bytes, const ISerializable& object, uint32_t reserveSize) {
  bytes.clear();
  if (bytes.capacity() < reserveSize) bytes.reserve(reserveSize);
  ByteVectorArchive archive(bytes);
  object.Save(archive, 0);
  return true;
}

bool DecodeFromBytes(ISerializable& object, const std::vector<uint8_t>& bytes) {
  if (bytes.empty()) return true;
  ByteVectorArchive archive(bytes);
  object.Load(archive);
  return true;
}

// data() of an empty vector may be non-null, so the emptiness test is what makes null a reliable
// sign.
uint8_t* BytesOrNull(std::vector<uint8_t>& bytes) { return bytes.empty() ? nullptr : bytes.data(); }
const uint8_t* BytesOrNull(const std::vector<uint8_t>& bytes) { return bytes.empty() ? nullptr : bytes.data(); }

}  // namespace Vyk
