#pragma once
// A sounding as the terrain model hands it out: decoded from its stored record.
//
// Decoding is on the path of every pass over a model (views, filters, exports: 10^7 to 10^8
// soundings), so it avoids floating-point division, which costs more than everything else a
// sounding needs. The results are bit for bit those of the plain formulas of the record layout
// in ZLDRecords.h:
// - the coordinate fraction v / 4294967295 is computed from the exact series
//   v / (2^32 - 1) = v 2^-32 + v 2^-64 + v 2^-96 + ... (see CoordinateQuotient);
// - a TPE half in hundredths is divided by 100 through a table for the usual range;
// - a height without correction is the stored height + 0.0, as the formula gives
//   (Sounding::CurrentHeight).

#include <array>
#include <bit>
#include <cstddef>
#include <cstring>
#include <cstdint>

#include "ZLDRecords.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace VYK::ZLD2 {

struct SZLDSounding {
  double x = 0.0, y = 0.0;
  double storedHeight = 0.0;  // height as added
  double height = 0.0;        // current height: stored height + correction
  double tpeH = 0.0, tpeV = 0.0;  // TPE model: quality halves / 100; Q model: 0
  uint32_t quality = 0;       // the raw quality word (Q model: the bits of the float Q value)
  int32_t ping = -1;
  int32_t beam = 0;
  int32_t attribute = 0;
  uint16_t flags = 0;  // without the changed-in-memory bit
  int32_t sectionId = -1;
  uint16_t index = 0;  // within the section: 0..65535 (a section holds 65536 soundings at most)
};

namespace SoundingDecode {

// v / 4294967295.0, correctly rounded as the division gives it, without dividing.
// v / (2^32 - 1) = (N + v / (2^32 - 1)) 2^-64 with N = v 2^32 + v, and a = v 2^-32, b = v 2^-64
// are exact, so a + b = N 2^-64 and the true quotient exceeds it by less than 2^-64 (v > 0).
// N is a 64-bit integer whose set bits run from bit ctz(v) to bit 32 + (31 - clz(v)). When that
// span is at most 53 bits, a + b is exact and the excess is far below half an ulp. Otherwise
// the rounding boundaries (midpoints between doubles) lie on the integer grid of N, so the
// excess moves the quotient across one only when N is itself a midpoint: a span of exactly 54
// bits, clz(v) + ctz(v) = 10. Rounding to even then goes down when bit ctz(v) + 1 is clear,
// where the quotient rounds up; adding 2^-80 to b (exactly, b has at most 32 significant bits
// from 2^-33 down) puts the sum just above the midpoint in that case and nowhere else.
// An exhaustive comparison over every 32-bit value confirms this.
inline double CoordinateQuotient(uint32_t v) {
  const int low = std::countr_zero(v);
  const bool roundsDownFromMidpoint = std::countl_zero(v) + low == 10 && ((v >> (low + 1)) & 1u) == 0;
  const double a = static_cast<double>(v) * 0x1p-32;
  double b = static_cast<double>(v) * 0x1p-64;
  if (roundsDownFromMidpoint) b += 0x1p-80;  // about one value in 4096
  return a + b;
}

inline double Coordinate(double rootOrigin, uint32_t fraction) {
  return rootOrigin + CoordinateQuotient(fraction) * kRootSide;
}

// int16 / 100.0 for -4096 .. 4095 hundredths (TPE values up to about 41 of the survey unit),
// computed at compile time by the same correctly rounded division.
inline constexpr int kTpeTableHalf = 4096;
inline constexpr std::array<double, 2 * kTpeTableHalf> kTpeTable = [] {
  std::array<double, 2 * kTpeTableHalf> t{};
  for (int i = 0; i < 2 * kTpeTableHalf; ++i) t[i] = static_cast<double>(i - kTpeTableHalf) / 100.0;
  return t;
}();

inline double Hundredths(int16_t v) {
  const unsigned i = static_cast<unsigned>(v + kTpeTableHalf);
  return i < 2u * kTpeTableHalf ? kTpeTable[i] : static_cast<double>(v) / 100.0;
}

}  // namespace SoundingDecode

// Decodes a stored record; rootX and rootY are the origin of the root square that holds it.
inline void DecodeSounding(const uint8_t* r, double rootX, double rootY, bool tpe, SZLDSounding& s) {
  s.x = SoundingDecode::Coordinate(rootX, Sounding::X(r));
  s.y = SoundingDecode::Coordinate(rootY, Sounding::Y(r));
  const float stored = Sounding::Height(r);
  const int32_t attribute = Sounding::Attribute(r);
  const int16_t correction = Sounding::Correction(r);
  s.storedHeight = stored;
  s.height = Sounding::CurrentHeight(stored, correction, attribute);
  s.quality = Sounding::Quality(r);
  if (tpe) {
    s.tpeH = SoundingDecode::Hundredths(static_cast<int16_t>(s.quality & 0xFFFFu));
    s.tpeV = SoundingDecode::Hundredths(static_cast<int16_t>(s.quality >> 16));
  } else {
    s.tpeH = s.tpeV = 0.0;
  }
  s.ping = Sounding::Ping(r);
  s.beam = Sounding::Beam(r);
  s.attribute = attribute;
  s.flags = Sounding::Flags(r);
}

namespace SoundingDecode {
// A little-endian field of a record: one plain load on a little-endian host (the byte-wise
// reader is not always merged into one load where the pass is inlined).
template <typename T>
[[gnu::always_inline]] inline T Field(const uint8_t* p) {
  if constexpr (std::endian::native == std::endian::little) {
    T v;
    std::memcpy(&v, p, sizeof v);
    return v;
  } else {
    return Vyk::LE::Get<T>(p);
  }
}
}  // namespace SoundingDecode

// DecodeSounding for passes over many soundings: the same results in fewer instructions. root
// holds rootX, rootY. With SSE2 the two coordinates share one packed division, correctly rounded
// like the division-free quotient and cheaper than two of those; the unsigned fractions convert
// exactly through the signed range (v - 2^31, then + 2^31). Both TPE halves are checked against
// the table at once.
[[gnu::always_inline]] inline void DecodeSoundingPacked(const uint8_t* r, const double* root, bool tpe,
                                                        SZLDSounding& s) {
  using namespace SoundingDecode;
#if defined(__SSE2__)
  static_assert(offsetof(SZLDSounding, y) == offsetof(SZLDSounding, x) + sizeof(double));
  static_assert(Sounding::kY == Sounding::kX + 4);
  const __m128i v = _mm_xor_si128(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(r + Sounding::kX)),
                                  _mm_set1_epi32(INT32_MIN));
  const __m128d fraction = _mm_add_pd(_mm_cvtepi32_pd(v), _mm_set1_pd(2147483648.0));
  _mm_storeu_pd(&s.x, _mm_add_pd(_mm_loadu_pd(root), _mm_mul_pd(_mm_div_pd(fraction, _mm_set1_pd(kFractionScale)),
                                                                  _mm_set1_pd(kRootSide))));
#else
  s.x = Coordinate(root[0], Field<uint32_t>(r + Sounding::kX));
  s.y = Coordinate(root[1], Field<uint32_t>(r + Sounding::kY));
#endif
  const float stored = Field<float>(r + Sounding::kHeight);
  const int32_t attribute = Field<int32_t>(r + Sounding::kAttribute);
  const int16_t correction = Field<int16_t>(r + Sounding::kCorrection);
  s.storedHeight = stored;
  s.height = Sounding::CurrentHeight(stored, correction, attribute);
  const uint32_t quality = Field<uint32_t>(r + Sounding::kQuality);
  s.quality = quality;
  if (tpe) {
    const auto h = static_cast<int16_t>(quality & 0xFFFFu), v = static_cast<int16_t>(quality >> 16);
    const auto hi = static_cast<unsigned>(h + kTpeTableHalf), vi = static_cast<unsigned>(v + kTpeTableHalf);
    if ((hi | vi) < 2u * kTpeTableHalf) {
      s.tpeH = kTpeTable[hi];
      s.tpeV = kTpeTable[vi];
    } else {
      s.tpeH = Hundredths(h);
      s.tpeV = Hundredths(v);
    }
  } else {
    s.tpeH = s.tpeV = 0.0;
  }
  s.ping = Field<int32_t>(r + Sounding::kPing);
  s.beam = Field<int16_t>(r + Sounding::kBeam);
  s.attribute = attribute;
  s.flags = static_cast<uint16_t>(Field<uint16_t>(r + Sounding::kFlags) & ~Sounding::kChangedBit);
}

}  // namespace VYK::ZLD2
