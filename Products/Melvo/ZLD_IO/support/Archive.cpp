// The archive exception, the shared error report and the compact encodings.

#include "Archive.h"

#include <algorithm>
#include <cstdio>

#include "CompactPrefix.h"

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

// ---- length prefix and count ------------------------------------------------------------
// The byte archive's forms of the shared prefixes: 0xFFFE in the 16-bit tier is a length here.

namespace {

auto GetFrom(IArchive& archive) {
  return [&archive](int width) -> uint64_t {
    switch (width) {
      case 1: { uint8_t v = 0; archive.ReadUInt8(v); return v; }
      case 2: { uint16_t v = 0; archive.ReadUInt16(v); return v; }
      case 4: { uint32_t v = 0; archive.ReadUInt32(v); return v; }
      default: { uint64_t v = 0; archive.ReadUInt64(v); return v; }
    }
  };
}

}  // namespace

void WriteArchiveLength(IArchive& archive, uint32_t length) {
  Prefix::WriteLength(length, Prefix::kByteArchiveForm, Prefix::PutTo(archive));
}

uint32_t ReadArchiveLength(IArchive& archive) {
  bool wide = false;  // never set in the byte archive's form
  return static_cast<uint32_t>(Prefix::ReadLength(Prefix::kByteArchiveForm, GetFrom(archive), wide));
}

void WriteArchiveCount3(IArchive& archive, uint32_t count) { WriteArchiveLength(archive, count); }
uint32_t ReadArchiveCount3(IArchive& archive) { return ReadArchiveLength(archive); }

void WriteArchiveCount(IArchive& archive, uint32_t count) { Prefix::WriteCount(count, Prefix::PutTo(archive)); }
uint32_t ReadArchiveCount(IArchive& archive) { return Prefix::ReadCount(GetFrom(archive)); }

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
