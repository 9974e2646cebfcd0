#pragma once
// Field tables: a record that is a list of fixed fields is described once, as a table of
// (name, stored type, member type, count, offset) over a plain struct of its values, and that one
// table drives both writing and reading through the archive.
//
// The stored type may be narrower than the member (an older body that keeps an ID in one byte
// fills a 32-bit member); the member type is deduced from the struct, so a table cannot
// disagree with the struct it describes. Arrays (std::array<T, N>) are written element by
// element, which gives the same bytes as one raw block of their little-endian values.
//
// A field may also belong to a second struct kept beside the record (KVD_SIDE_FIELD): a value
// its owner holds apart from the record, in a list by index say, but stored among the record's
// fields. Readers and writers of such a table are given both structs.

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <span>
#include <tuple>
#include <utility>
#include <string>
#include <type_traits>

#include "Archive.h"
#include "LittleEndian.h"

namespace Vyk::KVD2 {

enum class EFieldType : uint8_t { U8, I8, U16, I16, U32, I32, F32, F64 };

struct sFieldDef {
  const char* name;
  EFieldType stored;
  EFieldType member;
  uint8_t count;
  uint32_t offset;
  bool side = false;  // a member of the struct beside the record
};

namespace FieldDetail {

template <class T> struct Elem { using type = T; static constexpr int count = 1; };
template <class T, std::size_t N> struct Elem<std::array<T, N>> { using type = T; static constexpr int count = N; };

template <class T>
consteval EFieldType TypeOf() {
  if constexpr (std::is_same_v<T, uint8_t>) return EFieldType::U8;
  else if constexpr (std::is_same_v<T, int8_t>) return EFieldType::I8;
  else if constexpr (std::is_same_v<T, uint16_t>) return EFieldType::U16;
  else if constexpr (std::is_same_v<T, int16_t>) return EFieldType::I16;
  else if constexpr (std::is_same_v<T, uint32_t>) return EFieldType::U32;
  else if constexpr (std::is_same_v<T, int32_t>) return EFieldType::I32;
  else if constexpr (std::is_same_v<T, float>) return EFieldType::F32;
  else if constexpr (std::is_same_v<T, double>) return EFieldType::F64;
  else static_assert(sizeof(T) == 0, "field type has no stored form");
}

constexpr bool IsReal(EFieldType t) { return t == EFieldType::F32 || t == EFieldType::F64; }

template <class Member, class Stored>
consteval sFieldDef Make(const char* name, std::size_t offset, bool side = false) {
  using E = typename Elem<Member>::type;
  static_assert(IsReal(TypeOf<E>()) == IsReal(TypeOf<Stored>()), "a real field must be stored as a real");
  return sFieldDef{name, TypeOf<Stored>(), TypeOf<E>(), static_cast<uint8_t>(Elem<Member>::count),
                   static_cast<uint32_t>(offset), side};
}

}  // namespace FieldDetail

// A field stored in its own type, and one stored in a narrower (or other) type.
#define KVD_FIELD(Struct, member)                                                                           \
  ::Vyk::KVD2::FieldDetail::Make<decltype(Struct::member),                                                  \
                                 typename ::Vyk::KVD2::FieldDetail::Elem<decltype(Struct::member)>::type>( \
      #member, offsetof(Struct, member))
#define KVD_FIELD_AS(Struct, member, StoredType) \
  ::Vyk::KVD2::FieldDetail::Make<decltype(Struct::member), StoredType>(#member, offsetof(Struct, member))
// A field of the struct kept beside the record, stored in its own type.
#define KVD_SIDE_FIELD(Struct, member)                                                                      \
  ::Vyk::KVD2::FieldDetail::Make<decltype(Struct::member),                                                  \
                                 typename ::Vyk::KVD2::FieldDetail::Elem<decltype(Struct::member)>::type>( \
      #member, offsetof(Struct, member), true)

// Writes and reads the fields of `table` over the plain struct at `values` (and, for side
// fields, the one at `side`).
void WriteFieldTable(IArchive& archive, const void* values, std::span<const sFieldDef> table,
                     const void* side = nullptr);
void ReadFieldTable(IArchive& archive, void* values, std::span<const sFieldDef> table, void* side = nullptr);
constexpr std::size_t FieldWidth(EFieldType t) {
  switch (t) {
    case EFieldType::U8:
    case EFieldType::I8: return 1;
    case EFieldType::U16:
    case EFieldType::I16: return 2;
    case EFieldType::U32:
    case EFieldType::I32:
    case EFieldType::F32: return 4;
    case EFieldType::F64: return 8;
  }
  return 0;
}

// Number of bytes the table occupies in an archive.
constexpr std::size_t StoredSize(std::span<const sFieldDef> table) {
  std::size_t n = 0;
  for (const sFieldDef& f : table) n += FieldWidth(f.stored) * f.count;
  return n;
}

// Whether one of the first n fields of the table belongs to the struct beside the record.
constexpr bool HasSideField(std::span<const sFieldDef> table, std::size_t n) {
  for (std::size_t i = 0; i < n && i < table.size(); ++i)
    if (table[i].side) return true;
  return false;
}

namespace FieldDetail {

template <EFieldType T> struct CType;
template <> struct CType<EFieldType::U8> { using type = uint8_t; };
template <> struct CType<EFieldType::I8> { using type = int8_t; };
template <> struct CType<EFieldType::U16> { using type = uint16_t; };
template <> struct CType<EFieldType::I16> { using type = int16_t; };
template <> struct CType<EFieldType::U32> { using type = uint32_t; };
template <> struct CType<EFieldType::I32> { using type = int32_t; };
template <> struct CType<EFieldType::F32> { using type = float; };
template <> struct CType<EFieldType::F64> { using type = double; };

template <const auto& Table, std::size_t I>
inline uint8_t* EncodeOne(uint8_t* q, const unsigned char* record, const unsigned char* side) {
  constexpr sFieldDef f = Table[I];
  const unsigned char* base = f.side ? side : record;
  using M = typename CType<f.member>::type;
  using S = typename CType<f.stored>::type;
  for (int k = 0; k < f.count; ++k) {
    M m;
    std::memcpy(&m, base + f.offset + k * sizeof(M), sizeof(M));  // a member of the struct in memory
    LE::Put<S>(q, static_cast<S>(m));
    q += sizeof(S);
  }
  return q;
}

template <const auto& Table, std::size_t I>
inline const uint8_t* DecodeOne(const uint8_t* q, unsigned char* record, unsigned char* side) {
  constexpr sFieldDef f = Table[I];
  unsigned char* base = f.side ? side : record;
  using M = typename CType<f.member>::type;
  using S = typename CType<f.stored>::type;
  for (int k = 0; k < f.count; ++k) {
    const M m = static_cast<M>(LE::Get<S>(q));
    std::memcpy(base + f.offset + k * sizeof(M), &m, sizeof(M));
    q += sizeof(S);
  }
  return q;
}

template <const auto& Table, std::size_t... I>
inline std::size_t EncodeAll(uint8_t* out, const void* values, const void* side, std::index_sequence<I...>) {
  uint8_t* q = out;
  const auto* base = static_cast<const unsigned char*>(values);
  const auto* sideBase = static_cast<const unsigned char*>(side);
  ((q = EncodeOne<Table, I>(q, base, sideBase)), ...);
  return static_cast<std::size_t>(q - out);
}

template <const auto& Table, std::size_t... I>
inline std::size_t DecodeAll(const uint8_t* in, void* values, void* side, std::index_sequence<I...>) {
  const uint8_t* q = in;
  auto* base = static_cast<unsigned char*>(values);
  auto* sideBase = static_cast<unsigned char*>(side);
  ((q = DecodeOne<Table, I>(q, base, sideBase)), ...);
  return static_cast<std::size_t>(q - in);
}

}  // namespace FieldDetail

// The same layouts in a byte buffer, for the per-footprint records that are read and written as
// one block. The table (a constexpr array with static storage) is a template argument, so each
// field's conversion is fixed at compile time; only its first N fields are used. Each returns
// the number of bytes encoded or decoded. A table with side fields among the first N takes the
// struct beside the record as well.
template <const auto& Table, std::size_t N = std::tuple_size_v<std::remove_cvref_t<decltype(Table)>>>
inline std::size_t EncodeFields(uint8_t* out, const void* values) {
  static_assert(!HasSideField(Table, N), "the table has fields beside the record: give their struct");
  return FieldDetail::EncodeAll<Table>(out, values, nullptr, std::make_index_sequence<N>{});
}
template <const auto& Table, std::size_t N = std::tuple_size_v<std::remove_cvref_t<decltype(Table)>>>
inline std::size_t EncodeFields(uint8_t* out, const void* values, const void* side) {
  return FieldDetail::EncodeAll<Table>(out, values, side, std::make_index_sequence<N>{});
}
template <const auto& Table, std::size_t N = std::tuple_size_v<std::remove_cvref_t<decltype(Table)>>>
inline std::size_t DecodeFields(const uint8_t* in, void* values) {
  static_assert(!HasSideField(Table, N), "the table has fields beside the record: give their struct");
  return FieldDetail::DecodeAll<Table>(in, values, nullptr, std::make_index_sequence<N>{});
}
template <const auto& Table, std::size_t N = std::tuple_size_v<std::remove_cvref_t<decltype(Table)>>>
inline std::size_t DecodeFields(const uint8_t* in, void* values, void* side) {
  return FieldDetail::DecodeAll<Table>(in, values, side, std::make_index_sequence<N>{});
}

template <class S>
void WriteFields(IArchive& archive, const S& values, std::span<const sFieldDef> table) {
  static_assert(std::is_standard_layout_v<S>);
  WriteFieldTable(archive, &values, table);
}
template <class S>
void ReadFields(IArchive& archive, S& values, std::span<const sFieldDef> table) {
  static_assert(std::is_standard_layout_v<S>);
  ReadFieldTable(archive, &values, table);
}

// A count read from a body: raises the archive error (code, tag) when it is negative or when
// the archive holds fewer than count * bytesPerItem bytes (an archive that cannot tell counts
// as holding 1 GiB), so that no list is sized from a corrupt count. Returns the count as a size.
std::size_t CheckCount(IArchive& archive, int64_t count, std::size_t bytesPerItem, int32_t code, const std::string& tag);

}  // namespace Vyk::KVD2
