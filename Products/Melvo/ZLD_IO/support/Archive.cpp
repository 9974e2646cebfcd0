// The archive exception, the shared error report and the compact encodings.

#include "Archive.h"

#include <algorithm>
#include <cstdio>

namespace Vyk {

namespace {

std::string MakeArchiveText(int32_t code, const std::string& tag) {
  // Sized by a first counting pass, so a long tag is never cut.
  const char* const pattern = "Vyk archive exception: %s - code: \"%d\"";
  const int length = std::snprintf(nullptr, 0, pattern, tag.c_str(), static_cast<int>(code));
  if (length <= 0) return std::string();
  std::string text(static_cast<std::size_t>(length) + 1, '\0');
  std::snprintf(text.data(), text.size(), pattern, tag.c_str(), static_cast<int>(code));
  text.resize(static_cast<std::size_t>(length));
  return text;
}

const char* const kOutsideBlock = "Tried to serialize outside block";

}  // namespace

IArchiveException::IArchiveException(int32_t code, const std::string& tag)
    : m_code(code), m_text(MakeArchiveText(code, tag)) {}

IArchiveException::~IArchiveException() = default;

const char* IArchiveException::what() const noexcept { return m_text.c_str(); }

void IArchive::Error(int32_t code, const std::string& tag) { throw IArchiveException(code, tag); }

// ---- length prefix ----------------------------------------------------------------------

void WriteArchiveLength(IArchive& archive, uint32_t length) {
  if (length < 255) {
    archive.WriteUInt8(static_cast<uint8_t>(length));
  } else if (length < 0xFFFE) {
    archive.WriteUInt8(255);
    archive.WriteUInt16(static_cast<uint16_t>(length));
  } else {
    archive.WriteUInt8(255);
    archive.WriteUInt16(0xFFFF);
    archive.WriteUInt32(length);
  }
}

uint32_t ReadArchiveLength(IArchive& archive) {
  uint8_t small = 0;
  archive.ReadUInt8(small);
  if (small < 255) return small;
  uint16_t medium = 0;
  archive.ReadUInt16(medium);
  if (medium < 0xFFFF) return medium;  // 0xFFFE is accepted although never written
  uint32_t large = 0;
  archive.ReadUInt32(large);
  return large;
}

void WriteArchiveCount3(IArchive& archive, uint32_t count) { WriteArchiveLength(archive, count); }
uint32_t ReadArchiveCount3(IArchive& archive) { return ReadArchiveLength(archive); }

// ---- count ------------------------------------------------------------------------------

void WriteArchiveCount(IArchive& archive, uint32_t count) {
  if (count < 0xFFFF) {
    archive.WriteUInt16(static_cast<uint16_t>(count));
  } else {
    archive.WriteUInt16(0xFFFF);
    archive.WriteUInt32(count);
  }
}

uint32_t ReadArchiveCount(IArchive& archive) {
  uint16_t small = 0;
  archive.ReadUInt16(small);
  if (small != 0xFFFF) return small;
  uint32_t large = 0;
  archive.ReadUInt32(large);
  return large;
}

// ---- strings ----------------------------------------------------------------------------

void WriteArchiveString(IArchive& archive, const std::string& value) {
  if (value.size() > UINT32_MAX) archive.Error(7, "String too long for the archive");
  const auto length = static_cast<uint32_t>(value.size());
  WriteArchiveLength(archive, length);
  archive.WriteBytes(value.data(), length);
}

void ReadArchiveString(IArchive& archive, std::string& value) {
  const uint32_t length = ReadArchiveLength(archive);
  value.clear();
  std::string bytes;
  if (auto* byteArchive = dynamic_cast<ByteVectorArchive*>(&archive)) {
    // The byte archive knows its size: refuse a length beyond it before allocating.
    if (length > byteArchive->Remaining()) archive.Error(7, kOutsideBlock);
    bytes.resize(length);
    archive.ReadBytes(bytes.data(), length);
  } else {
    // Any other archive: read in bounded steps, so a corrupt length cannot allocate more
    // than the archive actually holds (plus one step).
    constexpr uint32_t kStep = 1u << 20;
    uint32_t done = 0;
    while (done < length) {
      const uint32_t n = std::min(kStep, length - done);
      bytes.resize(static_cast<std::size_t>(done) + n);
      archive.ReadBytes(bytes.data() + done, n);
      done += n;
    }
  }
  const std::size_t zero = bytes.find('\0');
  if (zero != std::string::npos) bytes.resize(zero);
  value = std::move(bytes);
}

void WriteArchiveFixedString(IArchive& archive, const std::string& value, uint32_t width) {
  if (width == 0) return;
  WriteArchiveLength(archive, width);
  const uint32_t taken = static_cast<uint32_t>(std::min<std::size_t>(value.size(), width));
  archive.WriteBytes(value.data(), taken);
  if (taken < width) {
    const std::string zeros(width - taken, '\0');
    archive.WriteBytes(zeros.data(), width - taken);
  }
}

}  // namespace Vyk
