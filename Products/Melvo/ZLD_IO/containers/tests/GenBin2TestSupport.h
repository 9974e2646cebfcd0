/*
 * Gives tests a packet format that passes raw bytes through unchanged, and helpers that build and
 * read file images by hand. A body is copied into a heap vector on decode and back out on encode,
 * so a test can compare both ends. The byte helpers work at absolute offsets into a plain vector.
 */
#pragma once
// Shared pieces of the GenBin2 tests: a formatter whose packet objects are byte vectors (as
// the default one's) under a chosen name, and hand layout of headers.

#include <cstdint>
#include <string>
#include <vector>

#include "FileFormat.h"
#include "GenBin2File.h"
#include "LittleEndian.h"

namespace Vyk::GenBin2::Test {

using Bytes = std::vector<uint8_t>;

class CBytesFormat final : public IFileFormat {
 public:
  explicit CBytesFormat(std::string name = "TESTFORMAT", int32_t version = 5)
      : m_name(std::move(name)), m_version(version) {}
  std::string GetName() override { return m_name; }
  int32_t GetVersion() override { return m_version; }
  bool IsValidStream(uint32_t) override { return true; }
  std::string GetStreamName(uint32_t) override { return {}; }
  bool IsValidPacketType(uint32_t) override { return true; }
  std::string GetPacketName(uint32_t) override { return {}; }
  // The caller owns the result and must hand it back to DeletePacketObject, which restores the
  // type that delete needs.
  void* CreatePacketObject(uint32_t) override { return new Bytes(); }
  void DeletePacketObject(uint32_t, void* object) override { delete static_cast<Bytes*>(object); }
  std::string DescribePacket(uint32_t, uint8_t, const Bytes&) override { return {}; }
  bool DecodePacket(void* object, uint16_t, uint8_t, const Bytes& bytes) override {
    *static_cast<Bytes*>(object) = bytes;
    return true;
  }
  bool EncodePacket(const void* object, uint16_t, uint8_t, Bytes& bytes) override {
    bytes = *static_cast<const Bytes*>(object);
    // With m_encodeEmpty cleared, an empty object still empties bytes but reports failure.
    return !bytes.empty() || m_encodeEmpty;
  }
  bool m_encodeEmpty = true;

 private:
  std::string m_name;
  int32_t m_version;
};

// Values wrap at 256, so Body(3, 254) gives 254, 255, 0.
inline Bytes Body(std::size_t n, uint8_t seed) {
  Bytes b(n);
  for (std::size_t i = 0; i < n; ++i) b[i] = static_cast<uint8_t>(seed + i);
  return b;
}

// The layout-2 record header at `at` of a file image.
inline RecordHeader HeaderAt(const Bytes& file, std::size_t at) {
  // There is no bounds check, so the image must hold 20 bytes from at. Bytes 9 to 11 are not read.
  RecordHeader h;
  h.streamNumber = LE::Get<uint16_t>(&file[at]);
  h.bodyLength = LE::Get<uint32_t>(&file[at + 2]);
  h.packetType = LE::Get<uint16_t>(&file[at + 6]);
  h.version = file[at + 8];
  h.nextPosition = LE::Get<uint32_t>(&file[at + 12]);
  h.previousPosition = LE::Get<uint32_t>(&file[at + 16]);
  return h;
}

inline void PutU32(Bytes& b, std::size_t at, uint32_t v) {
  // Grows but never shrinks; a gap is zero-filled, so writing at 4 into 2 bytes gives 8.
  if (b.size() < at + 4) b.resize(at + 4);
  LE::Put<uint32_t>(&b[at], v);
}
inline void PutU64(Bytes& b, std::size_t at, uint64_t v) {
  if (b.size() < at + 8) b.resize(at + 8);
  LE::Put<uint64_t>(&b[at], v);
}

}  // namespace Vyk::GenBin2::Test
