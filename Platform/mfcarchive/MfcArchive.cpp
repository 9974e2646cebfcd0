/*
 * Turns values, strings and object graphs into archive bytes and back. CArchiveWriter appends to a
 * byte vector, while CArchiveReader walks a caller-owned buffer, checking the bytes left before it
 * moves on. Both sides number classes and objects in one shared sequence, the writer in m_mapCount
 * and its two index maps, the reader by position in m_loaded, and these numbers must stay in step
 * for references to resolve. CClassRegistry gives the reader the factory for each stored class
 * name. Reader errors go through Fail, which adds the source and offset.
 */
#include "MfcArchive.h"

#include <cstring>

#include "CompactPrefix.h"
#include "LittleEndian.h"
#include "TextConversion.h"

namespace Vyk::Mfc {

namespace {

constexpr uint16_t kNullTag = 0;
constexpr uint16_t kNewClassTag = 0xFFFF;
// Bit 15 of a word tag marks a class index, followed by a new object's body; without it the tag
// refers to an existing object. kBigClassTag is the same flag in a 32-bit tag.
constexpr uint16_t kClassTag = 0x8000;
constexpr uint32_t kBigClassTag = 0x80000000u;
// Escape value saying that a 32-bit tag follows, which is why word indices stop at 0x7FFE.
constexpr uint16_t kBigObjectTag = 0x7FFF;
constexpr uint32_t kMaxMapCount = 0x3FFFFFFE;  // the last valid index
constexpr std::size_t kMaxClassName = 63;

std::string MakeText(const std::string& source, std::size_t offset, const std::string& detail) {
  return (source.empty() ? std::string("archive") : source) + ": " + detail + " (at byte offset " +
         std::to_string(offset) + ")";
}

// The static lives until the program ends, as it must, because readers keep a pointer to their
// registry.
const CClassRegistry& EmptyRegistry() {
  static const CClassRegistry registry;
  return registry;
}

}  // namespace

CArchiveException::CArchiveException(Cause cause, const std::string& source, std::size_t offset,
                                     const std::string& detail)
    : std::runtime_error(MakeText(source, offset, detail)), m_cause(cause), m_offset(offset) {}

// ---- registry ---------------------------------------------------------------------------

void CClassRegistry::Register(sClassInfo info) {
  if (info.name.empty() || info.name.size() > kMaxClassName)
    throw std::invalid_argument("archive class name must have 1 to 63 bytes: '" + info.name + "'");
  if (info.schema == 0xFFFF) throw std::invalid_argument("archive class '" + info.name + "' has the reserved schema 0xFFFF");
  if (!info.create) throw std::invalid_argument("archive class '" + info.name + "' has no factory");
  // Copied first because info, with its name, is moved into the map below, and the error text
  // still needs the name.
  const std::string name = info.name;
  // emplace leaves an existing entry alone, so the first registration stays in force when a
  // duplicate throws.
  if (!m_classes.emplace(name, std::move(info)).second)
    throw std::invalid_argument("archive class '" + name + "' registered twice");
}

// The pointer leads into a map node and stays valid when more classes are registered, so the
// reader can keep it in its entries.
const sClassInfo* CClassRegistry::Find(std::string_view name) const {
  const auto it = m_classes.find(name);
  return it == m_classes.end() ? nullptr : &it->second;
}

// ---- writer -----------------------------------------------------------------------------

void CArchiveWriter::WriteUInt8(uint8_t v) { m_bytes.push_back(v); }
void CArchiveWriter::WriteInt8(int8_t v) { m_bytes.push_back(static_cast<uint8_t>(v)); }
void CArchiveWriter::WriteUInt16(uint16_t v) { LE::Append(m_bytes, v); }
// Signed values are stored as their two's complement bits, so -1 becomes 0xFFFF; ReadInt16 casts
// back.
void CArchiveWriter::WriteInt16(int16_t v) { LE::Append(m_bytes, static_cast<uint16_t>(v)); }
void CArchiveWriter::WriteUInt32(uint32_t v) { LE::Append(m_bytes, v); }
void CArchiveWriter::WriteInt32(int32_t v) { LE::Append(m_bytes, static_cast<uint32_t>(v)); }
void CArchiveWriter::WriteUInt64(uint64_t v) { LE::Append(m_bytes, v); }
void CArchiveWriter::WriteInt64(int64_t v) { LE::Append(m_bytes, static_cast<uint64_t>(v)); }
void CArchiveWriter::WriteFloat(float v) { LE::Append(m_bytes, v); }
void CArchiveWriter::WriteDouble(double v) { LE::Append(m_bytes, v); }
void CArchiveWriter::WriteBool(bool v) { m_bytes.push_back(v ? 1 : 0); }

void CArchiveWriter::WriteBytes(const void* data, std::size_t count) {
  // Null data writes nothing, whatever the count.
  if (count == 0 || data == nullptr) return;
  const auto* b = static_cast<const uint8_t*>(data);
  m_bytes.insert(m_bytes.end(), b, b + count);
}

// The wide tag has to come before the length, since it changes the unit of the length from bytes
// to UTF-16 units.
void CArchiveWriter::WriteStringLength(uint64_t length, bool wide) {
  if (wide) Prefix::WriteWideTag(Prefix::PutTo(*this));
  Prefix::WriteLength(length, Prefix::kMfcForm, Prefix::PutTo(*this));
}

void CArchiveWriter::WriteString(std::string_view text) {
  WriteStringLength(text.size(), false);
  WriteBytes(text.data(), text.size());
}

// The length counts units, not characters, so a surrogate pair counts as two. "abc" becomes FF FE
// FF 03 61 00 62 00 63 00.
void CArchiveWriter::WriteWideString(std::u16string_view text) {
  WriteStringLength(text.size(), true);
  for (char16_t c : text) WriteUInt16(static_cast<uint16_t>(c));
}

void CArchiveWriter::WriteWideStringUtf8(std::string_view utf8) { WriteWideString(Text::Utf8ToUtf16(utf8)); }

void CArchiveWriter::WriteCount(uint32_t count) { Prefix::WriteCount(count, Prefix::PutTo(*this)); }

// Hands out the next number for a class or an object. The first object of a new class takes two: 1
// for the class and 2 for itself. A second object of that class then gets 3.
uint32_t CArchiveWriter::NextIndex() {
  if (m_mapCount >= kMaxMapCount) throw std::length_error("archive holds too many objects and classes");
  return m_mapCount++;
}

// Objects are recognised by address and classes by name. An object must therefore stay alive while
// the writer is in use: another one created later at the same address would be stored as a
// reference to the first.
void CArchiveWriter::WriteObject(const CObject* object) {
  if (object == nullptr) {
    WriteUInt16(kNullTag);
    return;
  }
  if (const auto it = m_objectIndex.find(object); it != m_objectIndex.end()) {
    const uint32_t index = it->second;
    // Index 0x7FFE still fits in the word; 0x7FFF would read as the escape, so it is written as
    // that escape followed by the index in 32 bits.
    if (index < kBigObjectTag) {
      WriteUInt16(static_cast<uint16_t>(index));
    } else {
      WriteUInt16(kBigObjectTag);
      WriteUInt32(index);
    }
    return;
  }
  const sClassInfo& info = object->GetClassInfo();
  if (const auto it = m_classIndex.find(info.name); it != m_classIndex.end()) {
    const uint32_t index = it->second;
    // With index 1 the tag is 0x8001. Index 0x7FFF could not use this form, as 0x8000 | 0x7FFF is
    // 0xFFFF, the new-class tag.
    if (index < kBigObjectTag) {
      WriteUInt16(static_cast<uint16_t>(kClassTag | index));
    } else {
      WriteUInt16(kBigObjectTag);
      WriteUInt32(kBigClassTag | index);
    }
  } else {
    // Checked before the first byte is written, so a refused class adds no bytes and takes no
    // index for itself.
    if (info.name.empty() || info.name.size() > kMaxClassName)
      throw std::invalid_argument("archive class name must have 1 to 63 bytes: '" + info.name + "'");
    if (info.schema == 0xFFFF) throw std::invalid_argument("archive class '" + info.name + "' has the reserved schema 0xFFFF");
    WriteUInt16(kNewClassTag);
    WriteUInt16(info.schema);
    WriteUInt16(static_cast<uint16_t>(info.name.size()));
    WriteBytes(info.name.data(), info.name.size());
    // The class takes its number before the object does; the reader adds its entries in the same
    // order.
    m_classIndex.emplace(info.name, NextIndex());
  }
  // Must precede Serialize: a body that leads back to this object then writes a reference instead
  // of recursing without end, and nested objects get later numbers, as they do in the reader.
  m_objectIndex.emplace(object, NextIndex());
  object->Serialize(*this);
}

// ---- reader -----------------------------------------------------------------------------

CArchiveReader::CArchiveReader(const uint8_t* data, std::size_t size, const CClassRegistry& registry,
                               std::string source)
    : m_data(data), m_size(data ? size : 0), m_registry(&registry), m_source(std::move(source)) {
  // Entry 0 stands for the null object, so tag 0 resolves like any other reference and real
  // entries start at index 1.
  m_loaded.push_back(sEntry{sEntry::null, nullptr, 0, nullptr});
}

CArchiveReader::CArchiveReader(const std::vector<uint8_t>& bytes, const CClassRegistry& registry, std::string source)
    : CArchiveReader(bytes.data(), bytes.size(), registry, std::move(source)) {}

// With no classes registered, ReadObject can still return null, but a new class in the data fails
// as unknown.
CArchiveReader::CArchiveReader(const std::vector<uint8_t>& bytes, std::string source)
    : CArchiveReader(bytes.data(), bytes.size(), EmptyRegistry(), std::move(source)) {}

void CArchiveReader::Fail(CArchiveException::Cause cause, std::size_t offset, const std::string& detail) const {
  throw CArchiveException(cause, m_source, offset, detail);
}

// Compares with the bytes left rather than adding count to m_position, which could overflow. The
// position never passes m_size, so Remaining() cannot wrap.
void CArchiveReader::Need(std::size_t count) const {
  if (count > Remaining())
    Fail(CArchiveException::endOfFile, m_position,
         "unexpected end of archive: " + std::to_string(count) + " bytes needed, " + std::to_string(Remaining()) +
             " left");
}

template <class T>
T CArchiveReader::Get() {
  // Checked before the position moves, so a failed read leaves the reader where it was.
  Need(sizeof(T));
  const T v = LE::Get<T>(m_data + m_position);
  m_position += sizeof(T);
  return v;
}

uint8_t CArchiveReader::ReadUInt8() { return Get<uint8_t>(); }
int8_t CArchiveReader::ReadInt8() { return static_cast<int8_t>(Get<uint8_t>()); }
uint16_t CArchiveReader::ReadUInt16() { return Get<uint16_t>(); }
int16_t CArchiveReader::ReadInt16() { return static_cast<int16_t>(Get<uint16_t>()); }
uint32_t CArchiveReader::ReadUInt32() { return Get<uint32_t>(); }
int32_t CArchiveReader::ReadInt32() { return static_cast<int32_t>(Get<uint32_t>()); }
uint64_t CArchiveReader::ReadUInt64() { return Get<uint64_t>(); }
int64_t CArchiveReader::ReadInt64() { return static_cast<int64_t>(Get<uint64_t>()); }
float CArchiveReader::ReadFloat() { return Get<float>(); }
double CArchiveReader::ReadDouble() { return Get<double>(); }
bool CArchiveReader::ReadBool() { return Get<uint8_t>() != 0; }

void CArchiveReader::ReadBytes(void* data, std::size_t count) {
  Need(count);
  // Skipped for zero bytes because memcpy must not be given null pointers even then, and either
  // side may be null.
  if (count) std::memcpy(data, m_data + m_position, count);
  m_position += count;
}

// An unsigned field of 1, 2, 4 or 8 bytes, for the shared prefix readers.
uint64_t CArchiveReader::GetUnsigned(int width) {
  switch (width) {
    case 1: return Get<uint8_t>();
    case 2: return Get<uint16_t>();
    case 4: return Get<uint32_t>();
    // Every other width, not just 8, reads eight bytes.
    default: return Get<uint64_t>();
  }
}

// Consumes the prefix alone and does not compare the length with the bytes left; that is up to the
// caller.
uint64_t CArchiveReader::ReadStringLength(bool& wide) {
  return Prefix::ReadLength(Prefix::kMfcForm, [this](int width) { return GetUnsigned(width); }, wide);
}

std::string CArchiveReader::ReadStringBytes() {
  // Errors point at the start of the string, before its prefix.
  const std::size_t at = m_position;
  bool wide = false;
  const uint64_t length = ReadStringLength(wide);
  // Doubling could wrap: 2^63 units would come out as 0 bytes and pass the check below. Such
  // lengths become UINT64_MAX, which fails it.
  const uint64_t bytes = wide ? (length > UINT64_MAX / 2 ? UINT64_MAX : length * 2) : length;
  if (bytes > Remaining())
    Fail(CArchiveException::endOfFile, at,
         "string of " + std::to_string(length) + (wide ? " UTF-16 units" : " bytes") + " runs past the end of the archive");
  if (!wide) {
    // The check above bounds the length by the bytes left, so the casts to size_t lose nothing and
    // the allocation cannot exceed the archive.
    std::string text(reinterpret_cast<const char*>(m_data + m_position), static_cast<std::size_t>(length));
    m_position += static_cast<std::size_t>(length);
    return text;
  }
  std::u16string units(static_cast<std::size_t>(length), u'\0');
  for (char16_t& c : units) c = static_cast<char16_t>(Get<uint16_t>());
  return Text::Utf16ToUtf8(units);
}

std::string CArchiveReader::ReadString() {
  // Peek whether the string is wide, to decide on the narrow code page afterwards.
  const std::size_t at = m_position;
  bool wide = false;
  ReadStringLength(wide);
  // Goes back so that ReadStringBytes can read the same prefix again.
  m_position = at;
  std::string text = ReadStringBytes();
  // The byte E9 at the end of "Caf\xE9" is no complete UTF-8 sequence, so the whole text is
  // decoded as Windows-1252. Bytes that happen to form valid UTF-8 are kept as they are, whatever
  // code page they were written in.
  if (!wide && !Text::IsValidUtf8(text)) text = Text::Cp1252ToUtf8(text, Text::Cp1252Unassigned::Replace);
  return text;
}

uint32_t CArchiveReader::ReadCount() { return Prefix::ReadCount([this](int width) { return GetUnsigned(width); }); }

uint32_t CArchiveReader::ReadCount(std::size_t minBytesPerItem) {
  const std::size_t at = m_position;
  const uint32_t count = ReadCount();
  // Divides instead of multiplying, so a huge count cannot overflow. With 10 bytes left and 4 per
  // item, 10 / 4 = 2, so a count of 3 is refused. A minimum of 0 turns the check off.
  if (minBytesPerItem != 0 && count > Remaining() / minBytesPerItem)
    Fail(CArchiveException::endOfFile, at,
         "count " + std::to_string(count) + " cannot fit in the " + std::to_string(Remaining()) + " bytes left");
  return count;
}

// An entry's position in m_loaded is its archive index, so entries may only be appended, in the
// order in which the writer numbered them.
void CArchiveReader::AddEntry(sEntry entry, std::size_t offset) {
  if (m_loaded.size() >= kMaxMapCount) Fail(CArchiveException::badIndex, offset, "too many objects and classes");
  m_loaded.push_back(std::move(entry));
}

std::shared_ptr<CObject> CArchiveReader::ReadObject() {
  const std::size_t at = m_position;
  const uint16_t wordTag = ReadUInt16();
  uint32_t tag;
  // Brings both forms to one 32-bit layout with the class flag in bit 31: 0x8001 becomes
  // 0x80000001, and 0x0002 stays 2. The new-class tag 0xFFFF also gets the flag and so passes the
  // reference branch below.
  if (wordTag == kBigObjectTag)
    tag = ReadUInt32();
  else
    tag = (static_cast<uint32_t>(wordTag & kClassTag) << 16) | (wordTag & ~kClassTag & 0xFFFF);

  if (!(tag & kBigClassTag)) {
    // a reference to an object read before, or null (index 0)
    if (tag >= m_loaded.size())
      Fail(CArchiveException::badIndex, at,
           "object reference " + std::to_string(tag) + " beyond the " + std::to_string(m_loaded.size() - 1) +
               " entries read");
    const sEntry& entry = m_loaded[tag];
    if (entry.kind == sEntry::klass)
      Fail(CArchiveException::badIndex, at, "object reference " + std::to_string(tag) + " names a class");
    // The object may still be in the middle of its own Deserialize when its body refers back to
    // it, so a caller there can keep the pointer but not rely on the contents.
    return entry.obj;
  }

  const sClassInfo* info = nullptr;
  uint32_t schema = 0;
  if (wordTag == kNewClassTag) {
    schema = ReadUInt16();
    const uint16_t nameLength = ReadUInt16();
    if (nameLength == 0 || nameLength > kMaxClassName)
      Fail(CArchiveException::badClass, at, "class name of " + std::to_string(nameLength) + " bytes");
    std::string name(nameLength, '\0');
    ReadBytes(name.data(), nameLength);
    info = m_registry->Find(name);
    if (!info) Fail(CArchiveException::badClass, at, "unknown class '" + name + "'");
    // A versionable class takes any stored schema and has to handle the difference in Deserialize.
    if (schema != info->schema && !info->versionable)
      Fail(CArchiveException::badSchema, at,
           "class '" + name + "' stored with schema " + std::to_string(schema) + ", expected " +
               std::to_string(info->schema));
    // Keeps the schema from the archive, not the registered one, because later objects of this
    // class carry no schema of their own.
    AddEntry(sEntry{sEntry::klass, info, schema, nullptr}, at);
  } else {
    const uint32_t index = tag & ~kBigClassTag;
    // The bounds are tested before the entry is looked at, and the kind test rejects an index that
    // belongs to an object.
    if (index == 0 || index >= m_loaded.size() || m_loaded[index].kind != sEntry::klass)
      Fail(CArchiveException::badIndex, at, "class reference " + std::to_string(index) + " names no class");
    info = m_loaded[index].info;
    schema = m_loaded[index].schema;
  }

  std::shared_ptr<CObject> object = info->create();
  if (!object) Fail(CArchiveException::generic, at, "class '" + info->name + "' made no object");
  // Added before the body is read, so that the body can refer to this object and nested objects
  // get the numbers the writer gave them.
  AddEntry(sEntry{sEntry::object, info, schema, object}, at);
  // 2000 nested objects are accepted; the 2001st fails before its body is read.
  if (m_depth >= kMaxDepth)
    Fail(CArchiveException::tooDeep, at, "objects nested deeper than " + std::to_string(kMaxDepth));
  ++m_depth;
  // Lowers the depth on exceptions too, so the count stays right if a caller catches one and reads
  // on.
  struct DepthGuard {
    int& depth;
    ~DepthGuard() { --depth; }
  } guard{m_depth};
  // The format stores no body length, so Deserialize must consume exactly what Serialize wrote;
  // otherwise the next read starts at the wrong byte.
  object->Deserialize(*this, schema);
  return object;
}

}  // namespace Vyk::Mfc
