#pragma once
// The compact length and count prefixes shared by the family's two archive byte formats: the
// byte archive of the processed-data records and the MFC archive of older stored files.
//
// Length prefix (three tiers, a fourth in the MFC form), all little-endian:
//   n < 255                  uint8 n
//   n < 0xFFFE               uint8 0xFF, uint16 n
//   n < 0xFFFFFFFF           uint8 0xFF, uint16 0xFFFF, uint32 n
//   larger (MFC form only)   uint8 0xFF, uint16 0xFFFF, uint32 0xFFFFFFFF, uint64 n
// Neither writer puts 0xFFFE in the 16-bit tier. The two readers differ on purpose there: the
// byte archive takes it as the length 65534, the MFC archive as the Unicode tag that marks a
// wide string, after which the length starts over (and 0xFFFE then is a length).
//
// Count prefix: n < 0xFFFF as uint16 n; otherwise uint16 0xFFFF, uint32 n.
//
// The functions work on any archive through two small callables, so each archive keeps its own
// bounds checks and errors:
//   put(uint64_t value, int width)   writes the low `width` bytes of value (1, 2, 4 or 8)
//   get(int width) -> uint64_t       reads an unsigned value of `width` bytes

#include <cstdint>
#include <stdexcept>

namespace Vyk::Prefix {

// How one archive format spells its length prefix.
struct sLengthForm {
  // Reader: 0xFF then 0xFFFE is the Unicode tag, not the length 65534.
  bool wideTag;
  // A 32-bit 0xFFFFFFFF is followed by a 64-bit length.
  bool longTier;
};

// The byte archive: three tiers, 0xFFFE accepted as a length.
inline constexpr sLengthForm kByteArchiveForm{false, false};
// The MFC archive: 0xFFFE is the Unicode tag, lengths of 2^32 - 1 and more take 64 bits.
inline constexpr sLengthForm kMfcForm{true, true};

// A `put` for any writer with WriteUInt8, WriteUInt16, WriteUInt32 and WriteUInt64 taking the value.
template <class Writer>
auto PutTo(Writer& writer) {
  return [&writer](uint64_t value, int width) {
    switch (width) {
      case 1: writer.WriteUInt8(static_cast<uint8_t>(value)); break;
      case 2: writer.WriteUInt16(static_cast<uint16_t>(value)); break;
      case 4: writer.WriteUInt32(static_cast<uint32_t>(value)); break;
      default: writer.WriteUInt64(value); break;
    }
  };
}

// The escape tag that makes the wide form in the MFC archive: uint8 0xFF, uint16 0xFFFE.
template <class Put>
void WriteWideTag(Put&& put) {
  put(0xFF, 1);
  put(0xFFFE, 2);
}

template <class Put>
void WriteLength(uint64_t length, const sLengthForm& form, Put&& put) {
  if (length < 0xFF) {
    put(length, 1);
    return;
  }
  put(0xFF, 1);
  if (length < 0xFFFE) {
    put(length, 2);
    return;
  }
  put(0xFFFF, 2);
  if (!form.longTier) {
    if (length > 0xFFFFFFFFu) throw std::length_error("length does not fit a 32-bit archive length");
    put(length, 4);
    return;
  }
  if (length < 0xFFFFFFFFu) {
    put(length, 4);
    return;
  }
  put(0xFFFFFFFFu, 4);
  put(length, 8);
}

// Reads a length prefix; `wide` tells whether the Unicode tag preceded it (only in a form with
// wideTag).
template <class Get>
uint64_t ReadLength(const sLengthForm& form, Get&& get, bool& wide) {
  wide = false;
  uint64_t value = get(1);
  if (value < 0xFF) return value;
  value = get(2);
  if (form.wideTag && value == 0xFFFE) {
    // The tag appears once: the length that follows is read as in a form without it.
    wide = true;
    value = get(1);
    if (value < 0xFF) return value;
    value = get(2);
  }
  if (value < 0xFFFF) return value;
  value = get(4);
  if (form.longTier && value == 0xFFFFFFFFu) return get(8);
  return value;
}

template <class Put>
void WriteCount(uint32_t count, Put&& put) {
  if (count < 0xFFFF) {
    put(count, 2);
  } else {
    put(0xFFFF, 2);
    put(count, 4);
  }
}

template <class Get>
uint32_t ReadCount(Get&& get) {
  const uint64_t small = get(2);
  if (small != 0xFFFF) return static_cast<uint32_t>(small);
  return static_cast<uint32_t>(get(4));
}

}  // namespace Vyk::Prefix
