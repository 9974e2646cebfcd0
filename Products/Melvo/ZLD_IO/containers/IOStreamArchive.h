#pragma once
// Vyk::IOStreamArchive: the archive over an open binary std::fstream (not owned), reading and
// writing at the stream's current position in the primitive forms of the archive interface
// (little-endian, no padding; strings as uint32 length and bytes).
//
// A read that cannot be completed raises IArchiveException(7, "KVD archive: read past the end
// of the file"), as does a string whose length exceeds the bytes left; a write the stream
// refuses raises IArchiveException(7, "KVD archive: write failed").

#include <cstdint>
#include <fstream>
#include <string>

#include "Archive.h"

namespace Vyk {

class IOStreamArchive : public IArchive {
 public:
  explicit IOStreamArchive(std::fstream& stream);
  ~IOStreamArchive() override = default;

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

  // The bytes between the read position and the end of the file.
  std::size_t RemainingBytes() const override;

 private:
  template <class T> IArchive& Put(T value);
  template <class T> IArchive& Get(T& value);

  std::fstream& m_stream;
};

}  // namespace Vyk
