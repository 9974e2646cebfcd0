#pragma once
// Vyk::ByteVectorArchive: the archive over an in-memory byte vector that carries the packet
// bodies of the current KVD generation and the stream index of the GenBin2 record file.
//
// Writers always append at the end of the vector, whatever the read position. Readers take
// bytes at the read position and advance it. A read that would pass the end of the vector
// raises IArchiveException(7, "Tried to serialize outside block"): the value being read keeps
// its earlier contents (a string being read is already empty) and the read position stays
// where the failed read began (after the length of a string whose bytes are missing).

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "Archive.h"

namespace Vyk {

class ByteVectorArchive : public IArchive {
 public:
  // Reads and writes `bytes`, which the caller owns and which must outlive the archive.
  explicit ByteVectorArchive(std::vector<uint8_t>& bytes);
  // Reads `bytes` only; a write raises IArchiveException(7, "Tried to write to a read-only archive").
  explicit ByteVectorArchive(const std::vector<uint8_t>& bytes);
  // The archive does not own its bytes: a temporary vector would not outlive it.
  explicit ByteVectorArchive(std::vector<uint8_t>&&) = delete;

  IArchive& WriteString(const std::string& value) override;
  IArchive& WriteBool(bool value) override;
  IArchive& WriteDouble(double value) override;
  IArchive& WriteFloat(float value) override;
  IArchive& WriteInt64(int64_t value) override;
  IArchive& WriteUInt64(uint64_t value) override;
  IArchive& WriteInt32(int32_t value) override;
  IArchive& WriteUInt32(uint32_t value) override;
  IArchive& WriteInt16(int16_t value) override;
  IArchive& WriteUInt16(uint16_t value) override;
  IArchive& WriteInt8(int8_t value) override;
  IArchive& WriteUInt8(uint8_t value) override;
  void WriteBytes(const void* data, uint32_t count) override;

  IArchive& ReadString(std::string& value) override;
  // Any non-zero byte reads as true.
  IArchive& ReadBool(bool& value) override;
  IArchive& ReadDouble(double& value) override;
  IArchive& ReadFloat(float& value) override;
  IArchive& ReadInt64(int64_t& value) override;
  IArchive& ReadUInt64(uint64_t& value) override;
  IArchive& ReadInt32(int32_t& value) override;
  IArchive& ReadUInt32(uint32_t& value) override;
  IArchive& ReadInt16(int16_t& value) override;
  IArchive& ReadUInt16(uint16_t& value) override;
  IArchive& ReadInt8(int8_t& value) override;
  IArchive& ReadUInt8(uint8_t& value) override;
  void ReadBytes(void* data, uint32_t count) override;

  std::size_t GetPosition() const { return m_position; }
  // Bytes between the read position and the end of the vector.
  std::size_t Remaining() const { return m_read->size() - m_position; }
  std::size_t RemainingBytes() const override { return Remaining(); }

 private:
  template <class T> IArchive& Put(T value);
  template <class T> IArchive& Get(T& value);
  std::vector<uint8_t>& Writable();
  // Calls Error(7, ...) unless `count` bytes lie between the read position and the end.
  void Need(std::size_t count);

  std::vector<uint8_t>* m_write;       // null for a read-only archive
  const std::vector<uint8_t>* m_read;  // the same vector
  std::size_t m_position = 0;
};

// Empties `bytes` (keeping its storage), reserves `reserveSize` when its capacity is smaller,
// and saves `object` into it with the form 0. Returns true; an exception from Save passes to
// the caller and `bytes` then holds what was written before it.
bool EncodeToBytes(std::vector<uint8_t>& bytes, const ISerializable& object, uint32_t reserveSize);

// Loads `object` from `bytes`; an empty vector leaves the object untouched. Bytes that Load
// leaves unread are ignored. Returns true; an exception from Load passes to the caller.
bool DecodeFromBytes(ISerializable& object, const std::vector<uint8_t>& bytes);

// The address of the first byte, or null for an empty vector.
uint8_t* BytesOrNull(std::vector<uint8_t>& bytes);
const uint8_t* BytesOrNull(const std::vector<uint8_t>& bytes);

}  // namespace Vyk
