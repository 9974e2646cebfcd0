#pragma once
// The archive interface through which every stored record writes and reads itself,
// the byte-vector archive, the compact length, count and string encodings, and the
// serialisable base of the records.
//
// Primitive forms, all little-endian, no padding, no type tags:
//   WriteString/ReadString   uint32 length, then the bytes (no terminator)
//   Bool                     1 byte (1 true, 0 false)
//   Double / Float           IEEE 754, 8 / 4 bytes
//   Int64..UInt8             two's complement / unsigned, 8, 4, 2, 1 bytes
//   WriteBytes/ReadBytes     exactly the given bytes, no prefix
// The virtual operations keep this order (writers, then readers, then Error).

#include <cstddef>
#include <cstdint>
#include <exception>
#include <string>
#include <vector>

namespace Vyk {

// Archive error: a code and a text built from a record tag,
// "Vyk archive exception: <tag> - code: "<code>"".
// Codes: 7 = unsupported record version or form, or a read outside the archive's bytes.
class IArchiveException : public std::exception {
 public:
  IArchiveException(int32_t code, const std::string& tag);
  ~IArchiveException() override;
  const char* what() const noexcept override;
  int32_t code() const noexcept { return m_code; }
  const std::string& text() const noexcept { return m_text; }

 private:
  int32_t m_code;
  std::string m_text;
};

class IArchive {
 public:
  virtual ~IArchive() = default;

  virtual IArchive& WriteString(const std::string& value) = 0;
  virtual IArchive& WriteBool(bool value) = 0;
  virtual IArchive& WriteDouble(double value) = 0;
  virtual IArchive& WriteFloat(float value) = 0;
  virtual IArchive& WriteInt64(int64_t value) = 0;
  virtual IArchive& WriteUInt64(uint64_t value) = 0;
  virtual IArchive& WriteInt32(int32_t value) = 0;
  virtual IArchive& WriteUInt32(uint32_t value) = 0;
  virtual IArchive& WriteInt16(int16_t value) = 0;
  virtual IArchive& WriteUInt16(uint16_t value) = 0;
  virtual IArchive& WriteInt8(int8_t value) = 0;
  virtual IArchive& WriteUInt8(uint8_t value) = 0;
  virtual void WriteBytes(const void* data, uint32_t count) = 0;

  virtual IArchive& ReadString(std::string& value) = 0;
  virtual IArchive& ReadBool(bool& value) = 0;
  virtual IArchive& ReadDouble(double& value) = 0;
  virtual IArchive& ReadFloat(float& value) = 0;
  virtual IArchive& ReadInt64(int64_t& value) = 0;
  virtual IArchive& ReadUInt64(uint64_t& value) = 0;
  virtual IArchive& ReadInt32(int32_t& value) = 0;
  virtual IArchive& ReadUInt32(uint32_t& value) = 0;
  virtual IArchive& ReadInt16(int16_t& value) = 0;
  virtual IArchive& ReadUInt16(uint16_t& value) = 0;
  virtual IArchive& ReadInt8(int8_t& value) = 0;
  virtual IArchive& ReadUInt8(uint8_t& value) = 0;
  virtual void ReadBytes(void* data, uint32_t count) = 0;

  // Throws IArchiveException(code, tag); never returns. Both archives share it.
  [[noreturn]] virtual void Error(int32_t code, const std::string& tag);

  // Bytes still to be read, or kRemainingUnknown for an archive that cannot tell. Record
  // readers check every count they read against it before they size a list, so a corrupt
  // count fails at once instead of allocating without bound.
  static constexpr std::size_t kRemainingUnknown = static_cast<std::size_t>(-1);
  virtual std::size_t RemainingBytes() const { return kRemainingUnknown; }
};

// Base of every stored record: Save writes the version first, then the fields;
// Load reads the version and calls archive.Error(7, tag) for one it does not know.
// `form` selects among the layouts a record can write (0 is the current one); a record with
// one layout ignores it. Nested records are written inline, without length or tag.
class ISerializable {
 public:
  virtual ~ISerializable() = default;
  virtual void Save(IArchive& archive, int32_t form) const = 0;
  virtual void Load(IArchive& archive) = 0;
};

// Compact encodings written through the interface.
//
// Length prefix (also called the three-tier count):
//   0 .. 254          uint8 n
//   255 .. 65533      uint8 0xFF, uint16 n
//   65534 and more    uint8 0xFF, uint16 0xFFFF, uint32 n
// The reader also accepts uint8 0xFF, uint16 0xFFFE as the length 65534.
void WriteArchiveLength(IArchive& archive, uint32_t length);
uint32_t ReadArchiveLength(IArchive& archive);
// The same encoding under the name the foundation's records use.
void WriteArchiveCount3(IArchive& archive, uint32_t count);
uint32_t ReadArchiveCount3(IArchive& archive);

// Count: 0 .. 65534 as uint16; 65535 and more as uint16 0xFFFF, then uint32 n.
void WriteArchiveCount(IArchive& archive, uint32_t count);
uint32_t ReadArchiveCount(IArchive& archive);

// String: length prefix of the byte count, then the bytes (no terminator, no conversion).
void WriteArchiveString(IArchive& archive, const std::string& value);
// Reads the length prefix and exactly that many bytes; the value is the bytes before the
// first zero byte (so the padding of a fixed-width string disappears). The target is
// emptied first and stays empty when the bytes are missing.
void ReadArchiveString(IArchive& archive, std::string& value);
// Width 0 writes nothing at all. Otherwise the length prefix of the width, then exactly
// `width` bytes: the string cut to the width, or padded with zero bytes up to it.
void WriteArchiveFixedString(IArchive& archive, const std::string& value, uint32_t width);

}  // namespace Vyk

// The byte-vector archive and the record <-> byte vector entry points.
#include "ByteVectorArchive.h"
