#pragma once
// One description per fixed-field record: a tuple of {offset, member} pairs drives both the
// reading and the writing of the record's bytes through the little-endian helpers, so the
// two directions cannot drift apart.

#include <cstddef>
#include <cstdint>
#include <tuple>

#include "LittleEndian.h"

namespace Vyk::GenBin2 {

template <class Rec, class T>
struct sField {
  std::size_t offset;
  T Rec::*member;
};

template <class Rec, class T>
constexpr sField<Rec, T> Field(std::size_t offset, T Rec::*member) {
  return {offset, member};
}

// Writes every field of `rec` into `bytes` (which must hold the record's size).
template <class Rec, class... F>
void PutFields(const std::tuple<F...>& table, const Rec& rec, uint8_t* bytes) {
  std::apply([&](const auto&... f) { (LE::Put(bytes + f.offset, rec.*(f.member)), ...); }, table);
}

// Reads every field of `rec` from `bytes` (which must hold the record's size).
template <class Rec, class... F>
void GetFields(const std::tuple<F...>& table, Rec& rec, const uint8_t* bytes) {
  std::apply(
      [&](const auto&... f) {
        ((rec.*(f.member) = LE::Get<std::remove_reference_t<decltype(rec.*(f.member))>>(bytes + f.offset)),
         ...);
      },
      table);
}

}  // namespace Vyk::GenBin2
