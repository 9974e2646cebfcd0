#pragma once
// Fixed-field file records described once: a table of (member, byte offset, stored type) that
// drives both reading and writing, so an offset or a type is never written down twice.
//
//   struct SPing { int16_t system; ...; void Read(const uint8_t*); void Write(uint8_t*) const; };
//   constexpr auto kPingLayout = Vyk::Record::Layout<SPing>(32,
//       Vyk::Record::Field(&SPing::system, 0), Vyk::Record::Field(&SPing::transducer, 2), ...);
//   static_assert(kPingLayout.Fits());
//   void SPing::Read(const uint8_t* p) { kPingLayout.Read(p, *this); }
//
// Every field goes through the little-endian helpers. Field kinds: a member stored as its own
// type or as another arithmetic type (Field, FieldAs), a fixed array of such values
// (ArrayField), a run of zero bytes (Zeros), a fixed array of nested records (RecordArray), and
// any type with the same four members (Read, Write, Begin, End) that a record needs beyond these.

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <tuple>

#include "LittleEndian.h"

namespace Vyk::Record {

// A member of R stored little-endian as Stored at a byte offset.
template <class R, class M, class Stored = M>
struct SField {
  M R::*member;
  int offset;
  void Read(const uint8_t* p, R& r) const { r.*member = static_cast<M>(Vyk::LE::Get<Stored>(p + offset)); }
  void Write(uint8_t* p, const R& r) const { Vyk::LE::Put<Stored>(p + offset, static_cast<Stored>(r.*member)); }
  constexpr int Begin() const { return offset; }
  constexpr int End() const { return offset + static_cast<int>(sizeof(Stored)); }
};

template <class R, class M>
constexpr SField<R, M> Field(M R::*member, int offset) {
  return {member, offset};
}
template <class Stored, class R, class M>
constexpr SField<R, M, Stored> FieldAs(M R::*member, int offset) {
  return {member, offset};
}

// A fixed array member, its elements one after the other.
template <class R, class T, std::size_t N>
struct SArrayField {
  std::array<T, N> R::*member;
  int offset;
  void Read(const uint8_t* p, R& r) const {
    for (std::size_t i = 0; i < N; ++i) (r.*member)[i] = Vyk::LE::Get<T>(p + offset + i * sizeof(T));
  }
  void Write(uint8_t* p, const R& r) const {
    for (std::size_t i = 0; i < N; ++i) Vyk::LE::Put<T>(p + offset + i * sizeof(T), (r.*member)[i]);
  }
  constexpr int Begin() const { return offset; }
  constexpr int End() const { return offset + static_cast<int>(N * sizeof(T)); }
};

template <class R, class T, std::size_t N>
constexpr SArrayField<R, T, N> ArrayField(std::array<T, N> R::*member, int offset) {
  return {member, offset};
}

// Bytes that are written as zero and not read.
template <class R>
struct SZeros {
  int offset;
  int size;
  void Read(const uint8_t*, R&) const {}
  void Write(uint8_t* p, const R&) const { std::memset(p + offset, 0, static_cast<std::size_t>(size)); }
  constexpr int Begin() const { return offset; }
  constexpr int End() const { return offset + size; }
};

template <class R>
constexpr SZeros<R> Zeros(int offset, int size) {
  return {offset, size};
}

template <class R, class... F>
class CLayout;

// A fixed array of nested records, each laid out by its own layout, stride bytes apart.
template <class R, class Item, std::size_t N, class ItemLayout>
struct SRecordArray {
  std::array<Item, N> R::*member;
  int offset;
  int stride;
  const ItemLayout* layout;
  void Read(const uint8_t* p, R& r) const {
    for (std::size_t i = 0; i < N; ++i) layout->Read(p + offset + i * stride, (r.*member)[i]);
  }
  void Write(uint8_t* p, const R& r) const {
    for (std::size_t i = 0; i < N; ++i) layout->Write(p + offset + i * stride, (r.*member)[i]);
  }
  constexpr int Begin() const { return offset; }
  constexpr int End() const { return offset + static_cast<int>(N) * stride; }
};

template <class R, class Item, std::size_t N, class ItemLayout>
constexpr SRecordArray<R, Item, N, ItemLayout> RecordArray(std::array<Item, N> R::*member, int offset,
                                                            const ItemLayout& layout) {
  return {member, offset, layout.Size(), &layout};
}

// The table of a record of size bytes: fields are read and written in the order listed.
template <class R, class... F>
class CLayout {
 public:
  constexpr CLayout(int size, F... fields) : m_size(size), m_fields(fields...) {}

  constexpr int Size() const { return m_size; }
  void Read(const uint8_t* p, R& r) const {
    std::apply([&](const auto&... f) { (f.Read(p, r), ...); }, m_fields);
  }
  void Write(uint8_t* p, const R& r) const {
    std::apply([&](const auto&... f) { (f.Write(p, r), ...); }, m_fields);
  }
  // Every field lies inside the record and after the one listed before it (no field written
  // over another), for a static_assert beside the table.
  constexpr bool Fits() const {
    return std::apply(
        [&](const auto&... f) {
          int end = 0;
          bool ok = true;
          ((ok = ok && f.Begin() >= end && f.End() <= m_size, end = f.End()), ...);
          return ok;
        },
        m_fields);
  }
  // True when the fields cover every byte of the record (zeros included).
  constexpr bool Covers() const {
    return Fits() && std::apply(
                         [&](const auto&... f) {
                           int end = 0;
                           bool ok = true;
                           ((ok = ok && f.Begin() == end, end = f.End()), ...);
                           return ok && end == m_size;
                         },
                         m_fields);
  }

 private:
  int m_size;
  std::tuple<F...> m_fields;
};

template <class R, class... F>
constexpr CLayout<R, F...> Layout(int size, F... fields) {
  return CLayout<R, F...>(size, fields...);
}

}  // namespace Vyk::Record
