#include "FileKind.h"

#include <cstring>
#include <filesystem>
#include <fstream>

#include "LittleEndian.h"
#include "StringHelpers.h"

namespace Vyk {
namespace {

// Reads up to n bytes from offset; returns how many were read.
std::size_t ReadAt(std::istream& file, std::streamoff offset, char* buffer, std::size_t n) {
  file.clear();
  file.seekg(offset, std::ios::beg);
  if (!file) return 0;
  file.read(buffer, static_cast<std::streamsize>(n));
  const std::streamsize got = file.gcount();
  file.clear();
  return got > 0 ? static_cast<std::size_t>(got) : 0;
}

}  // namespace

bool IsTerrainModelFile(std::istream& file) {
  char word[4];
  if (ReadAt(file, 0, word, 4) != 4) return false;
  const uint32_t magic = LE::Get<uint32_t>(word);
  return magic == TerrainModelMagic || magic == TerrainModelMagicOld;
}

bool IsGridFileName(const std::string& name) {
  return name.size() > 4 && (EndsWithIgnoringCase(name, ".grd") || EndsWithIgnoringCase(name, ".zlg"));
}

bool IsProcessedDataFileName(const std::string& name) {
  return name.size() > 4 && EndsWithIgnoringCase(name, ".kvd");
}

bool IsCleaningProfileFile(std::istream& file) {
  char signature[16];
  return ReadAt(file, 0, signature, 16) == 16 && std::memcmp(signature, CleaningProfileSignature, 16) == 0;
}

bool IsTextFile(std::istream& file, int& textFlags) {
  textFlags = 0;
  unsigned char head[3] = {0, 0, 0};
  const std::size_t got = ReadAt(file, 0, reinterpret_cast<char*>(head), 3);
  if (got >= 2 && head[0] == 0xFF && head[1] == 0xFE) textFlags |= TextFlagUtf16LittleEndian;
  if (got >= 2 && head[0] == 0xFE && head[1] == 0xFF) textFlags |= TextFlagUtf16BigEndian;
  if (got == 3 && head[0] == 0xEF && head[1] == 0xBB && head[2] == 0xBF) textFlags |= TextFlagUtf8;
  if (textFlags & (TextFlagUtf16LittleEndian | TextFlagUtf16BigEndian)) return true;

  // A file shorter than three bytes is no text (an empty file is "anything else"). The sample is
  // the up to 256 bytes after the first three, whether or not they were a mark. Line ends and
  // tabs are part of text: counted as binary, a file of a few short lines would read as binary.
  if (got < 3) return false;
  unsigned char sample[256];
  const std::size_t n = ReadAt(file, 3, reinterpret_cast<char*>(sample), sizeof sample);
  std::size_t printable = 0, binary = 0;
  for (std::size_t i = 0; i < n; ++i) {
    const unsigned char c = sample[i];
    if (c == '\r' || c == '\n' || c == '\t' || (c >= 0x20 && c <= 0x7F)) ++printable;
    else ++binary;
  }
  if (binary * 4 > printable) return false;
  if (textFlags == 0) textFlags = TextFlagPlain;
  return true;
}

bool DetectFileKind(const char* path, int& kind, int& textFlags) {
  if (path == nullptr) return false;
  // Only a regular file (or a link to one) is read: a folder cannot be, and opening a named
  // pipe or a device for reading could wait forever for a writer.
  std::error_code ec;
  if (!std::filesystem::is_regular_file(path, ec)) return false;
  std::ifstream file(path, std::ios::binary);
  if (!file.is_open()) return false;
  int flags = 0;
  if (IsTerrainModelFile(file)) kind = FileKindTerrainModel;
  else if (IsGridFileName(path)) kind = FileKindGrid;
  else if (IsProcessedDataFileName(path)) kind = FileKindProcessedData;
  else if (IsCleaningProfileFile(file)) kind = FileKindCleaningProfile;
  else if (IsTextFile(file, flags)) kind = FileKindText;
  else kind = FileKindOther;
  textFlags = kind == FileKindText ? flags : 0;
  return true;
}

bool DetectFileKind(const std::string& path, uint32_t& kind, uint32_t& textFlags) {
  int k = 0, f = 0;
  if (!DetectFileKind(path.c_str(), k, f)) return false;
  kind = static_cast<uint32_t>(k);
  textFlags = static_cast<uint32_t>(f);
  return true;
}

}  // namespace Vyk
