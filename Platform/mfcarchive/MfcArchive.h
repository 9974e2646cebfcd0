#pragma once
// Vyk::Mfc: readers and writers of the MFC CArchive byte format, which the stored files of the
// Windows family use (cleaning profiles, project settings archives, terrain-set files).
//
// Layout, all little-endian, no padding:
//   BYTE/WORD/DWORD/LONG/LONGLONG   1/2/4/4/8 bytes; float/double IEEE 754; bool as one BYTE
//   string length (CString)        n < 255:            BYTE n
//                                  n < 0xFFFE:         BYTE 0xFF, WORD n
//                                  n < 0xFFFFFFFF:     BYTE 0xFF, WORD 0xFFFF, DWORD n
//                                  otherwise:          ... DWORD 0xFFFFFFFF, QWORD n
//   narrow string                   length in bytes, then the bytes (no terminator)
//   wide string                     BYTE 0xFF, WORD 0xFFFE, then the length in UTF-16 units as
//                                   above, then the units
//   count (WriteCount)              n < 0xFFFF: WORD n; else WORD 0xFFFF, DWORD n
//   object (WriteObject)            null:                 WORD 0
//                                   stored before:        WORD index (index < 0x7FFF), or
//                                                         WORD 0x7FFF, DWORD index
//                                   new, class is new:    WORD 0xFFFF, WORD schema, WORD name
//                                                         length, name bytes; then the body
//                                   new, class seen:      WORD 0x8000 | class index (index <
//                                                         0x7FFF), or WORD 0x7FFF, DWORD
//                                                         0x80000000 | class index; then the body
// Indices: 0 is the null object; every new class and every new object takes the next index,
// starting at 1, the class before its first object, an object before its body is read or
// written (so a body may refer back to its own object).
//
// Reading is bounded: every read is checked against the bytes left, lengths and counts are
// checked before anything is allocated, indices against the entries read so far, and nesting
// of objects is limited. Any violation raises CArchiveException naming the source, the byte
// offset and what is wrong.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace Vyk::Mfc {

class CArchiveException : public std::runtime_error {
 public:
  enum Cause {
    endOfFile,  // a read ran past the end, or a length/count exceeds the bytes left
    badIndex,   // an object or class reference that does not name such an entry
    badClass,   // an unknown or unreadable class name, or an object of an unexpected class
    badSchema,  // a schema the class does not accept
    tooDeep,    // objects nested beyond the limit
    generic,
  };
  CArchiveException(Cause cause, const std::string& source, std::size_t offset, const std::string& detail);
  Cause GetCause() const { return m_cause; }
  std::size_t GetOffset() const { return m_offset; }

 private:
  Cause m_cause;
  std::size_t m_offset;
};

class CObject;
class CArchiveReader;
class CArchiveWriter;

// A serialisable class: its stored name, its schema number and how to make an empty object.
// A versionable class accepts any stored schema and receives it in Deserialize; any other
// class accepts only its own schema.
struct sClassInfo {
  std::string name;
  uint16_t schema = 0;
  bool versionable = false;
  std::function<std::shared_ptr<CObject>()> create;
};

// Base of the objects written with WriteObject and read with ReadObject.
class CObject {
 public:
  virtual ~CObject() = default;
  // The class this object is stored as; must live as long as the object (usually a static).
  virtual const sClassInfo& GetClassInfo() const = 0;
  virtual void Serialize(CArchiveWriter& archive) const = 0;
  // `schema` is the schema stored with the object's class.
  virtual void Deserialize(CArchiveReader& archive, uint32_t schema) = 0;
};

// Classes a reader can create, by stored name. Names are 1 to 63 bytes (the longest a
// reader of the format accepts); schema 0xFFFF is reserved.
class CClassRegistry {
 public:
  // Throws std::invalid_argument for an invalid entry or a name registered twice.
  void Register(sClassInfo info);
  // Null when the name is unknown.
  const sClassInfo* Find(std::string_view name) const;

 private:
  std::map<std::string, sClassInfo, std::less<>> m_classes;
};

class CArchiveWriter {
 public:
  void WriteUInt8(uint8_t v);
  void WriteInt8(int8_t v);
  void WriteUInt16(uint16_t v);
  void WriteInt16(int16_t v);
  void WriteUInt32(uint32_t v);
  void WriteInt32(int32_t v);
  void WriteUInt64(uint64_t v);
  void WriteInt64(int64_t v);
  void WriteFloat(float v);
  void WriteDouble(double v);
  void WriteBool(bool v);
  void WriteBytes(const void* data, std::size_t count);

  // A narrow CString: the bytes as they are (UTF-8 here).
  void WriteString(std::string_view text);
  // A wide CString: the Unicode tag, then UTF-16 units.
  void WriteWideString(std::u16string_view text);
  // A wide CString from UTF-8 text.
  void WriteWideStringUtf8(std::string_view utf8);
  void WriteStringLength(uint64_t length, bool wide);
  void WriteCount(uint32_t count);

  // Writes a null, a reference to an object written before (by address), or the object with
  // its class and body. Throws std::invalid_argument for a class that cannot be stored.
  void WriteObject(const CObject* object);

  const std::vector<uint8_t>& Bytes() const { return m_bytes; }
  std::vector<uint8_t> Release() { return std::move(m_bytes); }

 private:
  uint32_t NextIndex();

  std::vector<uint8_t> m_bytes;
  std::unordered_map<std::string, uint32_t> m_classIndex;
  std::unordered_map<const CObject*, uint32_t> m_objectIndex;
  uint32_t m_mapCount = 1;  // 0 is the null object
};

class CArchiveReader {
 public:
  // Objects nested deeper than this are refused (a corrupt file cannot exhaust the stack).
  static constexpr int kMaxDepth = 2000;

  // Reads `size` bytes at `data`, which must outlive the reader, as do `registry`.
  // `source` (a file name) prefixes every error text.
  CArchiveReader(const uint8_t* data, std::size_t size, const CClassRegistry& registry, std::string source = {});
  CArchiveReader(const std::vector<uint8_t>& bytes, const CClassRegistry& registry, std::string source = {});
  // A reader for plain values and strings, without classes.
  CArchiveReader(const std::vector<uint8_t>& bytes, std::string source = {});
  // The reader does not own its bytes: a temporary vector would not outlive it.
  CArchiveReader(std::vector<uint8_t>&&, const CClassRegistry&, std::string = {}) = delete;
  CArchiveReader(std::vector<uint8_t>&&, std::string = {}) = delete;

  uint8_t ReadUInt8();
  int8_t ReadInt8();
  uint16_t ReadUInt16();
  int16_t ReadInt16();
  uint32_t ReadUInt32();
  int32_t ReadInt32();
  uint64_t ReadUInt64();
  int64_t ReadInt64();
  float ReadFloat();
  double ReadDouble();
  bool ReadBool();  // any non-zero byte is true
  void ReadBytes(void* data, std::size_t count);

  // A CString, narrow or wide, as UTF-8. Wide text is converted exactly (surrogate pairs
  // included; a lone surrogate becomes U+FFFD). Narrow text that is not valid UTF-8 was
  // written by the Windows program in its ANSI code page and is decoded as Windows-1252.
  std::string ReadString();
  // A CString with narrow bytes as stored (wide text still converted to UTF-8).
  std::string ReadStringBytes();
  // The length prefix; `wide` tells whether the Unicode tag preceded it.
  uint64_t ReadStringLength(bool& wide);
  uint32_t ReadCount();
  // A count of items that take at least `minBytesPerItem` bytes each: a count that cannot fit
  // in the bytes left is refused before the caller allocates for it.
  uint32_t ReadCount(std::size_t minBytesPerItem);

  // Null, an object read before (the same shared object), or a new object of a registered
  // class, created and deserialised.
  std::shared_ptr<CObject> ReadObject();
  // As ReadObject, but the object must be a T (or null): else badClass.
  template <class T>
  std::shared_ptr<T> ReadObjectAs() {
    const std::size_t at = m_position;
    std::shared_ptr<CObject> object = ReadObject();
    if (!object) return nullptr;
    auto typed = std::dynamic_pointer_cast<T>(object);
    if (!typed) Fail(CArchiveException::badClass, at, "object of class '" + object->GetClassInfo().name + "' where another class is expected");
    return typed;
  }

  std::size_t Position() const { return m_position; }
  std::size_t Size() const { return m_size; }
  std::size_t Remaining() const { return m_size - m_position; }
  const std::string& Source() const { return m_source; }

  [[noreturn]] void Fail(CArchiveException::Cause cause, std::size_t offset, const std::string& detail) const;

 private:
  struct sEntry {
    enum Kind { null, klass, object } kind;
    const sClassInfo* info = nullptr;
    uint32_t schema = 0;
    std::shared_ptr<CObject> obj;
  };
  void Need(std::size_t count) const;
  template <class T> T Get();
  uint64_t GetUnsigned(int width);
  void AddEntry(sEntry entry, std::size_t offset);

  const uint8_t* m_data;
  std::size_t m_size;
  std::size_t m_position = 0;
  const CClassRegistry* m_registry;
  std::string m_source;
  std::vector<sEntry> m_loaded;
  int m_depth = 0;
};

}  // namespace Vyk::Mfc
