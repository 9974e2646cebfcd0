#pragma once
// The 4,000-byte header of a compressed grid file; a zlib stream of the plain grid file image
// follows it.

#include <array>
#include <cstdint>

#include "GroundModelApi.h"
#include "RecordLayout.h"

class GROUNDMODEL_API CCompressedHeader {
 public:
  static constexpr int kSize = 4000;
  static constexpr int kCompressorVersion = 4656;
  static constexpr char kSignature[] = "MoxCompressedDTM";

  CCompressedHeader();
  bool HasSignature() const;

  int32_t headerSize = kSize;
  std::array<uint8_t, 16> signature{};
  uint32_t version = 0;
  int64_t uncompressedSize = 0;
  int32_t compressionKind = -1;
  int32_t compressorVersion = 0;
  int32_t level = -1;
  int32_t placementMode = 0;
  std::array<uint8_t, 96> projection{};  // the grid's own projection, as its stored block
  std::array<uint8_t, 104> datum{};      // the grid's own datum, as its stored block
  double unitFactor = 1.0;
};

namespace CompressedFile {
namespace R = Vyk::Record;
using H = CCompressedHeader;
inline constexpr auto kLayout = R::Layout<H>(
    H::kSize, R::Field(&H::headerSize, 0), R::ArrayField(&H::signature, 4), R::Field(&H::version, 20),
    R::Field(&H::uncompressedSize, 24), R::Field(&H::compressionKind, 32), R::Field(&H::compressorVersion, 36),
    R::Field(&H::level, 40), R::Field(&H::placementMode, 44), R::ArrayField(&H::projection, 48),
    R::ArrayField(&H::datum, 144), R::Field(&H::unitFactor, 248), R::Zeros<H>(256, 3744));
static_assert(kLayout.Covers());
}  // namespace CompressedFile
