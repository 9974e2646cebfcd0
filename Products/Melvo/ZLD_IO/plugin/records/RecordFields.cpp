/*
 * Moves a record between memory and an archive by walking a table of field definitions, so that
 * saving and loading can share one description of the layout. An entry tells where the member
 * lies, its type in memory and its type in the file; the value passes through int64 or double
 * between the two. WriteFieldTable and ReadFieldTable mirror each other and take the entries in
 * table order. CheckCount serves the lists stored beside such fields by testing a count before it
 * is used as a size.
 */
#include "RecordFields.h"

#include <cstring>


namespace Vyk::KVD2 {

namespace {

constexpr std::size_t WidthOf(EFieldType t) { return FieldWidth(t); }

// Copying the bytes avoids reading through a cast pointer, which could break the aliasing rules or
// be misaligned.
template <class T>
T LoadAs(const unsigned char* p) {
  T v;
  std::memcpy(&v, p, sizeof v);  // member of the in-memory struct, not a file field
  return v;
}
template <class T>
void StoreAs(unsigned char* p, T v) {
  std::memcpy(p, &v, sizeof v);
}

// Integer members pass through int64, real members through double.
int64_t LoadInteger(const unsigned char* p, EFieldType t) {
  switch (t) {
    case EFieldType::U8: return LoadAs<uint8_t>(p);
    case EFieldType::I8: return LoadAs<int8_t>(p);
    case EFieldType::U16: return LoadAs<uint16_t>(p);
    case EFieldType::I16: return LoadAs<int16_t>(p);
    case EFieldType::U32: return LoadAs<uint32_t>(p);
    case EFieldType::I32: return LoadAs<int32_t>(p);
    default: return 0;
  }
}
// The casts keep the low bits, so -1 read from an int16 field becomes 65535 in a uint16 member.
void StoreInteger(unsigned char* p, EFieldType t, int64_t v) {
  switch (t) {
    case EFieldType::U8: StoreAs<uint8_t>(p, static_cast<uint8_t>(v)); break;
    case EFieldType::I8: StoreAs<int8_t>(p, static_cast<int8_t>(v)); break;
    case EFieldType::U16: StoreAs<uint16_t>(p, static_cast<uint16_t>(v)); break;
    case EFieldType::I16: StoreAs<int16_t>(p, static_cast<int16_t>(v)); break;
    case EFieldType::U32: StoreAs<uint32_t>(p, static_cast<uint32_t>(v)); break;
    case EFieldType::I32: StoreAs<int32_t>(p, static_cast<int32_t>(v)); break;
    default: break;
  }
}
// Any type but F32 is taken as a double, so callers have to test IsReal first.
double LoadReal(const unsigned char* p, EFieldType t) {
  return t == EFieldType::F32 ? static_cast<double>(LoadAs<float>(p)) : LoadAs<double>(p);
}
void StoreReal(unsigned char* p, EFieldType t, double v) {
  if (t == EFieldType::F32) StoreAs<float>(p, static_cast<float>(v));
  else StoreAs<double>(p, v);
}

// The stored type alone decides how many bytes are written. A real stored type writes none, so a
// table must not pair one with an integer member.
void WriteInteger(IArchive& ar, EFieldType t, int64_t v) {
  switch (t) {
    case EFieldType::U8: ar.WriteUInt8(static_cast<uint8_t>(v)); break;
    case EFieldType::I8: ar.WriteInt8(static_cast<int8_t>(v)); break;
    case EFieldType::U16: ar.WriteUInt16(static_cast<uint16_t>(v)); break;
    case EFieldType::I16: ar.WriteInt16(static_cast<int16_t>(v)); break;
    case EFieldType::U32: ar.WriteUInt32(static_cast<uint32_t>(v)); break;
    case EFieldType::I32: ar.WriteInt32(static_cast<int32_t>(v)); break;
    default: break;
  }
}
int64_t ReadInteger(IArchive& ar, EFieldType t) {
  switch (t) {
    case EFieldType::U8: { uint8_t v = 0; ar.ReadUInt8(v); return v; }
    case EFieldType::I8: { int8_t v = 0; ar.ReadInt8(v); return v; }
    case EFieldType::U16: { uint16_t v = 0; ar.ReadUInt16(v); return v; }
    case EFieldType::I16: { int16_t v = 0; ar.ReadInt16(v); return v; }
    case EFieldType::U32: { uint32_t v = 0; ar.ReadUInt32(v); return v; }
    case EFieldType::I32: { int32_t v = 0; ar.ReadInt32(v); return v; }
    default: return 0;
  }
}

bool IsReal(EFieldType t) { return t == EFieldType::F32 || t == EFieldType::F64; }

}  // namespace

void WriteFieldTable(IArchive& archive, const void* values, std::span<const sFieldDef> table, const void* side) {
  const auto* record = static_cast<const unsigned char*>(values);
  const auto* beside = static_cast<const unsigned char*>(side);
  for (const sFieldDef& f : table) {
    const std::size_t w = WidthOf(f.member);
    // A table with side entries needs a side pointer from the caller; without such entries the
    // pointer is not used.
    const unsigned char* base = f.side ? beside : record;
    for (int i = 0; i < f.count; ++i) {
      // Elements lie apart by their width in memory, not in the file: the third int32 of an array
      // at offset 8 is at 8 + 2 x 4 = 16.
      const unsigned char* p = base + f.offset + i * w;
      if (IsReal(f.member)) {
        const double v = LoadReal(p, f.member);
        if (f.stored == EFieldType::F32) archive.WriteFloat(static_cast<float>(v));
        else archive.WriteDouble(v);
      } else {
        WriteInteger(archive, f.stored, LoadInteger(p, f.member));
      }
    }
  }
}

void ReadFieldTable(IArchive& archive, void* values, std::span<const sFieldDef> table, void* side) {
  auto* record = static_cast<unsigned char*>(values);
  auto* beside = static_cast<unsigned char*>(side);
  for (const sFieldDef& f : table) {
    const std::size_t w = WidthOf(f.member);
    unsigned char* base = f.side ? beside : record;
    for (int i = 0; i < f.count; ++i) {
      unsigned char* p = base + f.offset + i * w;
      if (IsReal(f.member)) {
        double v = 0.0;
        if (f.stored == EFieldType::F32) {
          float x = 0.0f;
          archive.ReadFloat(x);
          v = x;
        } else {
          archive.ReadDouble(v);
        }
        StoreReal(p, f.member, v);
      } else {
        StoreInteger(p, f.member, ReadInteger(archive, f.stored));
      }
    }
  }
}

std::size_t CheckCount(IArchive& archive, int64_t count, std::size_t bytesPerItem, int32_t code, const std::string& tag) {
  // Tested before the cast to unsigned, which would turn a negative count into a huge one.
  if (count < 0) archive.Error(code, tag);
  // An archive that cannot tell what it holds still gets a ceiling: no record of a KVD file
  // comes near a gigabyte, so a count that would need more is corrupt.
  constexpr std::size_t kCeiling = std::size_t{1} << 30;
  std::size_t remaining = archive.RemainingBytes();
  if (remaining == IArchive::kRemainingUnknown) remaining = kCeiling;
  // Dividing instead of multiplying avoids overflow for a huge count. With 100 bytes left and 16
  // an item the limit is 6, so 7 raises the error. An item size of 0 skips the test.
  if (bytesPerItem > 0 && static_cast<uint64_t>(count) > remaining / bytesPerItem) archive.Error(code, tag);
  return static_cast<std::size_t>(count);
}

}  // namespace Vyk::KVD2
