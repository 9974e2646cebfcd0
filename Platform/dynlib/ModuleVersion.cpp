/*
 * Finds a module's version record and decodes it into sModuleVersion, from an ELF file or from
 * memory that is already mapped. FindModuleVersion chooses the source: a path goes straight to
 * ReadModuleVersion, while a bare name is tried through FindLoaded, then against the program, then
 * against the loaded modules' file names. Both sources end in DecodeModuleVersion, which validates
 * the record and is the one place that writes the caller's result. A failed call therefore leaves
 * `out` as it was. The file reader treats offsets and counts as untrusted and checks them against
 * the file size before using them.
 */
#include "ModuleVersion.h"

#include <dlfcn.h>
#include <fcntl.h>
#include <link.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "DynamicLibrary.h"
#include "FileIO.h"
#include "LittleEndian.h"

namespace Vyk::DynLib {

namespace {

// Copies a NUL-terminated text field; a field without a terminator is cut to fit.
void CopyText(char* dest, std::size_t destSize, const unsigned char* src, std::size_t srcSize) {
  // Stopping at n + 1 < destSize keeps one byte for the terminator: a 128-byte field filled with
  // text gives 127 characters and a NUL. destSize must be at least 1.
  std::size_t n = 0;
  while (n < srcSize && n + 1 < destSize && src[n] != 0) {
    dest[n] = static_cast<char>(src[n]);
    ++n;
  }
  dest[n] = '\0';
}

// Reads exactly `size` bytes at `offset`; false on a short read or an error.
bool ReadAt(int fd, uint64_t offset, void* buffer, std::size_t size) {
  // The file read takes a signed offset, so a larger value would turn negative in the cast.
  return offset <= static_cast<uint64_t>(INT64_MAX) &&
         Vyk::FileIO::ReadAt(fd, buffer, size, static_cast<int64_t>(offset)) == 0;
}

// ELF header and section header fields needed here, for both classes.
struct sSection {
  uint32_t name = 0;
  uint32_t type = 0;
  uint64_t offset = 0;
  uint64_t size = 0;
  uint32_t link = 0;
};

// Sections of this type occupy no bytes in the file, so their offset and size must not be used for
// reading.
constexpr uint32_t kShtNobits = 8;

// Name and type lie at the same place in both classes. The flags and address that follow are 8
// bytes wide each in ELF64 and 4 in ELF32, which moves the file offset from byte 16 to byte 24.
bool ReadSection(int fd, bool is64, uint64_t headerOffset, sSection& out) {
  unsigned char h[64];
  const std::size_t size = is64 ? 64 : 40;
  if (!ReadAt(fd, headerOffset, h, size)) return false;
  out.name = LE::Get<uint32_t>(h);
  out.type = LE::Get<uint32_t>(h + 4);
  if (is64) {
    out.offset = LE::Get<uint64_t>(h + 24);
    out.size = LE::Get<uint64_t>(h + 32);
    out.link = LE::Get<uint32_t>(h + 40);
  } else {
    out.offset = LE::Get<uint32_t>(h + 16);
    out.size = LE::Get<uint32_t>(h + 20);
    out.link = LE::Get<uint32_t>(h + 24);
  }
  return true;
}

}  // namespace

bool DecodeModuleVersion(const void* bytes, std::size_t size, sModuleVersion& out) {
  const auto* p = static_cast<const unsigned char*>(bytes);
  // This makes the fixed version 1 offsets readable before anything is looked at.
  if (p == nullptr || size < kModuleVersionRecordSize) return false;
  if (std::memcmp(p, "VYKMVER1", 8) != 0) return false;
  const uint32_t recordVersion = LE::Get<uint32_t>(p + 8);
  if (recordVersion != 1 && recordVersion != 2) return false;
  const uint32_t recordSize = LE::Get<uint32_t>(p + 12);
  const std::size_t least = recordVersion == 2 ? kModuleVersionRecordSize2 : kModuleVersionRecordSize;
  // Together the two tests also prove size >= least, so the version 2 fields up to byte 944 are in
  // bounds. A 432-byte record marked as version 2 fails here, because 432 < 944.
  if (recordSize < least || recordSize > size) return false;

  // Filled locally and copied to `out` at the end; fields that a version 1 record lacks keep their
  // empty initial values.
  sModuleVersion v;
  for (int i = 0; i < 4; ++i) {
    v.fileVersion[i] = LE::Get<uint16_t>(p + 16 + 2 * i);
    v.productVersion[i] = LE::Get<uint16_t>(p + 24 + 2 * i);
  }
  CopyText(v.translation, sizeof(v.translation), p + 32, 12);
  CopyText(v.fileDescription, sizeof(v.fileDescription), p + 44, 128);
  CopyText(v.productName, sizeof(v.productName), p + 172, 64);
  CopyText(v.companyName, sizeof(v.companyName), p + 236, 64);
  CopyText(v.legalCopyright, sizeof(v.legalCopyright), p + 300, 128);
  v.recordVersion = recordVersion;
  if (recordVersion == 2) {
    CopyText(v.comments, sizeof(v.comments), p + 432, 128);
    CopyText(v.libraryProduct, sizeof(v.libraryProduct), p + 560, 64);
    CopyText(v.libraryCompany, sizeof(v.libraryCompany), p + 624, 64);
    CopyText(v.privateBuild, sizeof(v.privateBuild), p + 688, 64);
    CopyText(v.specialBuild, sizeof(v.specialBuild), p + 752, 64);
    CopyText(v.originalFilename, sizeof(v.originalFilename), p + 816, 64);
    CopyText(v.productGroup, sizeof(v.productGroup), p + 880, 64);
  }
  out = v;
  return true;
}

bool ReadModuleVersionFd(int fd, sModuleVersion& out) {
  struct stat st;
  // Opening a folder for reading can succeed, so the type is checked here; the bounds checks below
  // also need a meaningful st_size.
  if (fd < 0 || fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) return false;
  const uint64_t fileSize = static_cast<uint64_t>(st.st_size);

  unsigned char e[64];
  // An ELF32 header has 52 bytes and an ELF64 header 64. For a file of 52 to 63 bytes the end of
  // `e` stays unset, so the is64 size check below must come before any 64-bit field is read.
  if (fileSize < 52 || !ReadAt(fd, 0, e, fileSize >= 64 ? 64 : 52)) return false;
  if (e[0] != 0x7F || e[1] != 'E' || e[2] != 'L' || e[3] != 'F') return false;
  const bool is64 = e[4] == 2;
  if (!is64 && e[4] != 1) return false;
  if (e[5] != 1) return false;  // little-endian only
  if (is64 && fileSize < 64) return false;

  const uint64_t shoff = is64 ? LE::Get<uint64_t>(e + 40) : LE::Get<uint32_t>(e + 32);
  const uint16_t shentsize = is64 ? LE::Get<uint16_t>(e + 58) : LE::Get<uint16_t>(e + 46);
  uint64_t shnum = is64 ? LE::Get<uint16_t>(e + 60) : LE::Get<uint16_t>(e + 48);
  uint32_t shstrndx = is64 ? LE::Get<uint16_t>(e + 62) : LE::Get<uint16_t>(e + 50);
  const uint16_t minEntry = is64 ? 64 : 40;
  // Besides refusing bad headers, this keeps the division by shentsize and the subtraction
  // fileSize - shoff below valid.
  if (shoff == 0 || shentsize < minEntry || shoff >= fileSize) return false;

  // Very many sections keep their count and the name table's index in section 0.
  if (shnum == 0 || shstrndx == 0xFFFF) {
    sSection first;
    if (!ReadSection(fd, is64, shoff, first)) return false;
    if (shnum == 0) shnum = first.size;
    if (shstrndx == 0xFFFF) shstrndx = first.link;
  }
  // Dividing avoids an overflow that shnum * shentsize could have. With 712 bytes, headers at 520
  // and 64-byte entries, (712 - 520) / 64 = 3 sections fit. Every header offset computed below
  // then lies within the file.
  if (shnum == 0 || shnum > (fileSize - shoff) / shentsize || shstrndx >= shnum) return false;

  sSection names;
  if (!ReadSection(fd, is64, shoff + uint64_t{shstrndx} * shentsize, names)) return false;
  // Comparing the size with what remains after the offset cannot wrap, unlike offset + size.
  if (names.type == kShtNobits || names.offset > fileSize || names.size > fileSize - names.offset) return false;

  constexpr std::size_t kNameSize = sizeof(kModuleVersionSection);  // with its NUL
  for (uint64_t i = 0; i < shnum; ++i) {
    sSection s;
    if (!ReadSection(fd, is64, shoff + i * shentsize, s)) return false;
    // Such a section cannot match, so it is skipped and the search goes on. A name at 11 in a
    // 24-byte table leaves exactly the 13 bytes needed.
    if (s.type == kShtNobits || s.name >= names.size || names.size - s.name < kNameSize) continue;
    char name[kNameSize];
    if (!ReadAt(fd, names.offset + s.name, name, kNameSize)) return false;
    // The NUL is compared too, so a longer name that merely starts the same does not match.
    if (std::memcmp(name, kModuleVersionSection, kNameSize) != 0) continue;
    // Once the name matches, the outcome is final: a bad section gives false and no later section
    // is tried.
    if (s.offset > fileSize || s.size > fileSize - s.offset || s.size < kModuleVersionRecordSize) return false;
    unsigned char record[kModuleVersionRecordSize2];
    // A section larger than 944 bytes is read only up to the buffer's size.
    const std::size_t length = s.size < sizeof(record) ? static_cast<std::size_t>(s.size) : sizeof(record);
    if (!ReadAt(fd, s.offset, record, length)) return false;
    return DecodeModuleVersion(record, length, out);
  }
  return false;
}

bool ReadModuleVersion(const std::string& path, sModuleVersion& out) {
  const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  const bool ok = ReadModuleVersionFd(fd, out);
  close(fd);
  return ok;
}

namespace {

std::string BaseName(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

// The record of a module that is already loaded, found through the dynamic linker.
bool FindLoaded(const std::string& name, sModuleVersion& out) {
  // RTLD_NOLOAD gives a handle only for a module already present, but that handle still counts as
  // a reference and needs the dlclose below.
  void* handle = dlopen(name.c_str(), RTLD_LAZY | RTLD_NOLOAD);
  if (handle == nullptr) return false;
  bool ok = false;
  link_map* map = nullptr;
  void* symbol = dlsym(handle, kModuleVersionSymbol);
  Dl_info info{};
  // dlsym also searches the module's dependencies: take the record only when it lies in the
  // module asked for.
  if (symbol != nullptr && dlinfo(handle, RTLD_DI_LINKMAP, &map) == 0 && map != nullptr &&
      dladdr(symbol, &info) != 0 && info.dli_fname != nullptr && map->l_name != nullptr &&
      std::strcmp(info.dli_fname, map->l_name) == 0) {
    // The record's version says how far it reaches.
    const uint32_t version = LE::Get<uint32_t>(static_cast<const unsigned char*>(symbol) + 8);
    // Any other version number gets the smaller size and is then refused by the decoder.
    ok = DecodeModuleVersion(symbol, version == 2 ? kModuleVersionRecordSize2 : kModuleVersionRecordSize, out);
  }
  dlclose(handle);
  return ok;
}

// Carries the wanted name into the dl_iterate_phdr callback and the first matching path out; an
// empty path means no match.
struct sPathSearch {
  const std::string* name;
  std::string path;
};

}  // namespace

bool FindModuleVersion(const std::string& nameOrPath, sModuleVersion& out) {
  if (nameOrPath.empty()) return false;
  if (nameOrPath.find('/') != std::string::npos) return ReadModuleVersion(nameOrPath, out);
  if (FindLoaded(nameOrPath, out)) return true;

  // The program itself, whose record is not in the dynamic symbol table.
  if (const std::string& exePath = ProgramPath(); !exePath.empty() && BaseName(exePath) == nameOrPath)
    return ReadModuleVersion(exePath, out);

  // Any loaded module with that file name.
  sPathSearch search{&nameOrPath, {}};
  // Returning 0 continues the walk and 1 ends it. The path is copied so that the file can be read
  // after the walk.
  dl_iterate_phdr(
      [](dl_phdr_info* info, std::size_t, void* data) -> int {
        auto* s = static_cast<sPathSearch*>(data);
        if (info->dlpi_name == nullptr || info->dlpi_name[0] == '\0') return 0;
        const std::string path(info->dlpi_name);
        if (BaseName(path) != *s->name) return 0;
        s->path = path;
        return 1;
      },
      &search);
  return !search.path.empty() && ReadModuleVersion(search.path, out);
}

}  // namespace Vyk::DynLib
