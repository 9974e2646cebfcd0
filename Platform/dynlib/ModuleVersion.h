#pragma once
// The version record of a module: what a Windows version resource told about a DLL or a
// program (file and product version, description, product, company, copyright).
//
// Each of our shared libraries and the program compiles one record into itself with
//
//   VYK_MODULE_VERSION(1, 4, 0, 27, "Melvo survey cleaning")
//
// in exactly one of its source files (a second one in the same module fails to link). The
// record is the exported object `VykModuleVersion`, placed in the ELF section ".vyk_version",
// so it can be found in a loaded module through dlsym and in any file on disk, loaded or not,
// by the section's name.
//
// Record layout (little-endian, offsets in bytes; the reader decodes it field by field):
//
//   offset size  field
//        0    8  magic "VYKMVER1"
//        8    4  uint32 record version (1)
//       12    4  uint32 record size in bytes (432)
//       16    8  uint16[4] file version: major, minor, build, revision
//       24    8  uint16[4] product version
//       32   12  char[12] translation, such as "040904B0"
//       44  128  char[128] file description
//      172   64  char[64] product name
//      236   64  char[64] company name
//      300  128  char[128] legal copyright
//      428    4  char[4] reserved (zero)
//
// Texts are UTF-8, NUL-terminated within their field.
//
// Record version 2 (size 944) adds, after the version 1 fields, the values an about box shows:
//
//      432  128  char[128] comments
//      560   64  char[64] library product
//      624   64  char[64] library company
//      688   64  char[64] private build
//      752   64  char[64] special build
//      816   64  char[64] original file name
//      880   64  char[64] product group
//
// Readers take both versions; a version 1 record leaves these values empty.

#include <cstddef>
#include <cstdint>
#include <string>

#ifndef VYK_DYNLIB_API
#define VYK_DYNLIB_API __attribute__((visibility("default")))
#endif

namespace Vyk::DynLib {

// The record as compiled into a module. Every field is naturally aligned, so the layout above
// holds without packing (checked below).
struct sModuleVersionRecord {
  char magic[8];
  uint32_t recordVersion;
  uint32_t recordSize;
  uint16_t fileVersion[4];
  uint16_t productVersion[4];
  char translation[12];
  char fileDescription[128];
  char productName[64];
  char companyName[64];
  char legalCopyright[128];
  char reserved[4];
};

inline constexpr std::size_t kModuleVersionRecordSize = 432;
inline constexpr std::size_t kModuleVersionRecordSize2 = 944;
static_assert(sizeof(sModuleVersionRecord) == kModuleVersionRecordSize);
static_assert(offsetof(sModuleVersionRecord, fileVersion) == 16);
static_assert(offsetof(sModuleVersionRecord, translation) == 32);
static_assert(offsetof(sModuleVersionRecord, fileDescription) == 44);
static_assert(offsetof(sModuleVersionRecord, productName) == 172);
static_assert(offsetof(sModuleVersionRecord, companyName) == 236);
static_assert(offsetof(sModuleVersionRecord, legalCopyright) == 300);

// Version 2: the version 1 fields (record version 2, size 944), then the about-box values.
struct sModuleVersionRecord2 {
  sModuleVersionRecord base;
  char comments[128];
  char libraryProduct[64];
  char libraryCompany[64];
  char privateBuild[64];
  char specialBuild[64];
  char originalFilename[64];
  char productGroup[64];
};
static_assert(sizeof(sModuleVersionRecord2) == kModuleVersionRecordSize2);
static_assert(offsetof(sModuleVersionRecord2, comments) == 432);
static_assert(offsetof(sModuleVersionRecord2, productGroup) == 880);

inline constexpr char kModuleVersionSection[] = ".vyk_version";
inline constexpr char kModuleVersionSymbol[] = "VykModuleVersion";

// A decoded record. Plain fixed arrays, so it can be filled without allocating (the crash
// handler reads it while the process is failing).
struct sModuleVersion {
  uint16_t fileVersion[4] = {0, 0, 0, 0};
  uint16_t productVersion[4] = {0, 0, 0, 0};
  char translation[12] = {};
  char fileDescription[128] = {};
  char productName[64] = {};
  char companyName[64] = {};
  char legalCopyright[128] = {};
  // Record version 2 only; empty for version 1.
  uint32_t recordVersion = 0;
  char comments[128] = {};
  char libraryProduct[64] = {};
  char libraryCompany[64] = {};
  char privateBuild[64] = {};
  char specialBuild[64] = {};
  char originalFilename[64] = {};
  char productGroup[64] = {};
};

// A text value of a decoded record by its Windows version-block name: "FileDescription",
// "ProductName", "CompanyName", "LegalCopyright", and from version 2 records "Comments",
// "Library Product", "Library Company", "PrivateBuild", "SpecialBuild", "OriginalFilename",
// "ProductGroup". Empty for any other name.
inline std::string ModuleVersionText(const sModuleVersion& v, const std::string& name) {
  const struct {
    const char* name;
    const char* value;
  } texts[] = {{"FileDescription", v.fileDescription}, {"ProductName", v.productName},
               {"CompanyName", v.companyName},         {"LegalCopyright", v.legalCopyright},
               {"Comments", v.comments},               {"Library Product", v.libraryProduct},
               {"Library Company", v.libraryCompany},  {"PrivateBuild", v.privateBuild},
               {"SpecialBuild", v.specialBuild},       {"OriginalFilename", v.originalFilename},
               {"ProductGroup", v.productGroup}};
  for (const auto& t : texts)
    if (name == t.name) return t.value;
  return {};
}

// Decodes a record from `size` bytes. False when the bytes are not a record of a known version.
VYK_DYNLIB_API bool DecodeModuleVersion(const void* bytes, std::size_t size, sModuleVersion& out);

// Reads the record of the ELF file open as `fd` (positioned reads; the offset of `fd` is not
// used). No memory is allocated and only async-signal-safe calls are made. False when the file
// is not a 32- or 64-bit little-endian ELF file, is damaged, or carries no record.
VYK_DYNLIB_API bool ReadModuleVersionFd(int fd, sModuleVersion& out);

// Reads the record of the file at `path`.
VYK_DYNLIB_API bool ReadModuleVersion(const std::string& path, sModuleVersion& out);

// Finds the record of a module by file name ("Unit.so") or path. A path (holding a '/') is
// read from disk. A bare name is looked up among the loaded modules (dlopen with RTLD_NOLOAD,
// then dlsym, checking that the record found belongs to that very module), then by the file
// name of each loaded module. A module that is not loaded is never loaded by this call.
VYK_DYNLIB_API bool FindModuleVersion(const std::string& nameOrPath, sModuleVersion& out);

}  // namespace Vyk::DynLib

// Defines the module's version record. Use once per module, at namespace scope, in a source
// file that is linked into the module. The description must fit 127 bytes, product and
// copyright 63 and 127 (a longer literal does not compile).
#define VYK_MODULE_VERSION_EX(major, minor, build, revision, description, product, copyright)      \
  extern "C" __attribute__((visibility("default"), used, section(".vyk_version")))                 \
  const ::Vyk::DynLib::sModuleVersionRecord VykModuleVersion = {                                   \
      {'V', 'Y', 'K', 'M', 'V', 'E', 'R', '1'},                                                   \
      1u,                                                                                          \
      static_cast<uint32_t>(::Vyk::DynLib::kModuleVersionRecordSize),                              \
      {(major), (minor), (build), (revision)},                                                     \
      {(major), (minor), (build), (revision)},                                                     \
      "040904B0",                                                                                  \
      description,                                                                                 \
      product,                                                                                     \
      "VYK",                                                                                       \
      copyright,                                                                                   \
      {0, 0, 0, 0}}

// A version 2 record: the file version's and the product version's four numbers, then the texts.
#define VYK_MODULE_VERSION2(f0, f1, f2, f3, p0, p1, p2, p3, description, product, company, copyright, comments,     \
                            libraryProduct, libraryCompany, privateBuild, specialBuild, originalFilename,          \
                            productGroup)                                                                          \
  extern "C" __attribute__((visibility("default"), used, section(".vyk_version")))                                 \
  const ::Vyk::DynLib::sModuleVersionRecord2 VykModuleVersion = {                                                  \
      {{'V', 'Y', 'K', 'M', 'V', 'E', 'R', '1'},                                                                   \
       2u,                                                                                                         \
       static_cast<uint32_t>(::Vyk::DynLib::kModuleVersionRecordSize2),                                            \
       {(f0), (f1), (f2), (f3)},                                                                                   \
       {(p0), (p1), (p2), (p3)},                                                                                   \
       "040904B0",                                                                                                 \
       description,                                                                                                \
       product,                                                                                                    \
       company,                                                                                                    \
       copyright,                                                                                                  \
       {0, 0, 0, 0}},                                                                                              \
      comments,                                                                                                    \
      libraryProduct,                                                                                              \
      libraryCompany,                                                                                              \
      privateBuild,                                                                                                \
      specialBuild,                                                                                                \
      originalFilename,                                                                                            \
      productGroup}

#define VYK_MODULE_VERSION(major, minor, build, revision, description) \
  VYK_MODULE_VERSION_EX(major, minor, build, revision, description, "Melvo", "Copyright (C) VYK")
