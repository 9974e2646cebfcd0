/*
 * Tests the version record reader against ELF files assembled byte by byte and against the record
 * compiled into this test program. MakeRecord supplies the record, MakeElf64 and MakeElf32 wrap it
 * in a minimal file, and the fixture saves the bytes so that ReadModuleVersion goes through real
 * file access. The damage test alters one thing at a time in a valid file and expects a refusal.
 * The last tests look up modules in the running process, where a library without a record must not
 * be credited with another module's.
 */
#include "ModuleVersion.h"

#include <dlfcn.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "LittleEndian.h"
#include "TempFolder.h"

// FindsTheProgramsRecordByPathAndByName expects these very values. The 300 does not fit in one
// byte, so it shows that the full 16 bits are read.
VYK_MODULE_VERSION_EX(2, 7, 1, 300, "Dynlib tests", "Melvo", "Copyright (C) VYK 2024");

using Vyk::DynLib::sModuleVersion;

namespace {

using Bytes = std::vector<unsigned char>;

void Put16(Bytes& b, std::size_t at, uint16_t v) { Vyk::LE::Put(&b[at], v); }
void Put32(Bytes& b, std::size_t at, uint32_t v) { Vyk::LE::Put(&b[at], v); }
void Put64(Bytes& b, std::size_t at, uint64_t v) { Vyk::LE::Put(&b[at], v); }
// Copies no terminator; the buffers are zero-filled, so the byte after the text already is one.
// None of the Put helpers checks bounds.
void PutText(Bytes& b, std::size_t at, const char* text) { std::memcpy(&b[at], text, std::strlen(text)); }

// A version record built from the layout table, byte by byte.
Bytes MakeRecord() {
  // Uses literal offsets and not sModuleVersionRecord, so a mistake in the struct would not be
  // repeated here.
  Bytes r(432, 0);
  PutText(r, 0, "VYKMVER1");
  Put32(r, 8, 1);
  Put32(r, 12, 432);
  const uint16_t file[4] = {5, 6, 7, 8};
  // 65535 is the largest uint16_t and would show up any signed handling.
  const uint16_t product[4] = {9, 10, 11, 65535};
  for (int i = 0; i < 4; ++i) {
    Put16(r, 16 + 2 * static_cast<std::size_t>(i), file[i]);
    Put16(r, 24 + 2 * static_cast<std::size_t>(i), product[i]);
  }
  PutText(r, 32, "040904B0");
  PutText(r, 44, "Hand-made module");
  PutText(r, 172, "Probe product");
  PutText(r, 236, "VYK");
  PutText(r, 300, "(C) test");
  return r;
}

// Offsets of the hand-made ELF files: header, section-name table, record, section headers.
constexpr std::size_t kNames = 64;
// 64 + 24 bytes of names = 88.
constexpr std::size_t kRecord = 88;
// 88 + 432 = 520, so a version 1 record fills the gap exactly; a longer one would run into the
// section headers.
constexpr std::size_t kSections = 520;
const char kNameTable[] = "\0.shstrtab\0.vyk_version";  // names at 1 and 11; 24 bytes with the last NUL

// A 64-bit little-endian ELF file with three sections: null, ".shstrtab" and ".vyk_version".
Bytes MakeElf64(const Bytes& record) {
  // 520 + 3 * 64 = 712 bytes. Section header 0 is left all zero as the null section.
  Bytes b(kSections + 3 * 64, 0);
  b[0] = 0x7F, b[1] = 'E', b[2] = 'L', b[3] = 'F', b[4] = 2, b[5] = 1, b[6] = 1;
  Put16(b, 16, 3);   // shared object
  Put16(b, 18, 62);  // x86-64
  Put32(b, 20, 1);
  // The header fields the reader depends on: table offset at 40, entry size at 58, section count
  // at 60 and the index of the name table at 62.
  Put64(b, 40, kSections);
  Put16(b, 52, 64);
  Put16(b, 58, 64);
  Put16(b, 60, 3);
  Put16(b, 62, 1);
  std::memcpy(&b[kNames], kNameTable, sizeof(kNameTable));
  std::memcpy(&b[kRecord], record.data(), record.size());
  Put32(b, kSections + 64 + 0, 1);  // .shstrtab
  Put32(b, kSections + 64 + 4, 3);
  Put64(b, kSections + 64 + 24, kNames);
  Put64(b, kSections + 64 + 32, sizeof(kNameTable));
  // 11 is the offset of the name within kNameTable, not within the file.
  Put32(b, kSections + 128 + 0, 11);  // .vyk_version
  Put32(b, kSections + 128 + 4, 1);
  Put64(b, kSections + 128 + 24, kRecord);
  Put64(b, kSections + 128 + 32, record.size());
  return b;
}

// The same as a 32-bit file (40-byte section headers).
Bytes MakeElf32(const Bytes& record) {
  // The ELF32 header ends at 52, but the names stay at 64 so that both builders share the same
  // offsets; the bytes between are zero. The file has 520 + 3 * 40 = 640 bytes.
  Bytes b(kSections + 3 * 40, 0);
  b[0] = 0x7F, b[1] = 'E', b[2] = 'L', b[3] = 'F', b[4] = 1, b[5] = 1, b[6] = 1;
  Put16(b, 16, 3);
  Put16(b, 18, 3);
  Put32(b, 20, 1);
  Put32(b, 32, kSections);
  Put16(b, 40, 52);
  Put16(b, 46, 40);
  Put16(b, 48, 3);
  Put16(b, 50, 1);
  std::memcpy(&b[kNames], kNameTable, sizeof(kNameTable));
  std::memcpy(&b[kRecord], record.data(), record.size());
  Put32(b, kSections + 40 + 0, 1);
  Put32(b, kSections + 40 + 4, 3);
  // In a 40-byte section header the file offset is at 16 and the size at 20, against 24 and 32 in
  // the 64-bit form.
  Put32(b, kSections + 40 + 16, kNames);
  Put32(b, kSections + 40 + 20, sizeof(kNameTable));
  Put32(b, kSections + 80 + 0, 11);
  Put32(b, kSections + 80 + 4, 1);
  Put32(b, kSections + 80 + 16, kRecord);
  Put32(b, kSections + 80 + 20, static_cast<uint32_t>(record.size()));
  return b;
}

// Each Save uses the next number in the file name, so several files of one test do not overwrite
// each other. GoogleTest builds a new fixture for each test, which restarts the count.
class ModuleVersionFile : public ::testing::Test {
 protected:
  std::string Save(const Bytes& bytes) {
    const std::string path = m_folder.File("file" + std::to_string(m_count++) + ".so");
    Vyk::Test::WriteBytes(path, bytes);
    return path;
  }
  Vyk::Test::CTempFolder m_folder{"modver"};
  int m_count = 0;
};

TEST_F(ModuleVersionFile, ReadsAHandMadeRecordFromBothElfClasses) {
  for (const Bytes& file : {MakeElf64(MakeRecord()), MakeElf32(MakeRecord())}) {
    SCOPED_TRACE(file[4] == 2 ? "ELF64" : "ELF32");
    sModuleVersion v;
    ASSERT_TRUE(Vyk::DynLib::ReadModuleVersion(Save(file), v));
    EXPECT_EQ(v.fileVersion[0], 5);
    EXPECT_EQ(v.fileVersion[3], 8);
    EXPECT_EQ(v.productVersion[2], 11);
    EXPECT_EQ(v.productVersion[3], 65535);
    EXPECT_STREQ(v.translation, "040904B0");
    EXPECT_STREQ(v.fileDescription, "Hand-made module");
    EXPECT_STREQ(v.productName, "Probe product");
    EXPECT_STREQ(v.companyName, "VYK");
    EXPECT_STREQ(v.legalCopyright, "(C) test");
  }
}

TEST_F(ModuleVersionFile, TextWithoutTerminatorIsCutToItsField) {
  Bytes record = MakeRecord();
  // Fills bytes 44 to 171, right up to the product name at 172. The reader must stop at 127
  // characters and must not run on into the next field.
  std::memset(&record[44], 'A', 128);
  sModuleVersion v;
  ASSERT_TRUE(Vyk::DynLib::ReadModuleVersion(Save(MakeElf64(record)), v));
  EXPECT_EQ(std::string(v.fileDescription), std::string(127, 'A'));
  EXPECT_STREQ(v.productName, "Probe product");
}

TEST_F(ModuleVersionFile, RefusesDamagedFiles) {
  struct Case {
    const char* what;
    std::function<void(Bytes&)> damage;
  };
  // Some cases hit a less obvious check. Cutting to 620 bytes leaves room for (620 - 520) / 64 = 1
  // header of 3. A name offset of 400 lies outside the 24-byte table, so the section is skipped
  // and the search ends without a match. Record version 2 fails because the stated size of 432 is
  // below 944.
  const Case cases[] = {
      {"cut inside the section headers", [](Bytes& b) { b.resize(kSections + 100); }},
      {"cut inside the record", [](Bytes& b) { b.resize(kRecord + 100); }},
      {"name table index out of range", [](Bytes& b) { Put16(b, 62, 5); }},
      {"section headers beyond the end", [](Bytes& b) { Put64(b, 40, 1u << 30); }},
      {"too many sections", [](Bytes& b) { Put16(b, 60, 0xFFFE); }},
      {"section header entries too small", [](Bytes& b) { Put16(b, 58, 10); }},
      {"record beyond the end", [](Bytes& b) { Put64(b, kSections + 128 + 24, 100000); }},
      {"record size overflows", [](Bytes& b) { Put64(b, kSections + 128 + 32, ~uint64_t{0}); }},
      {"record section too small", [](Bytes& b) { Put64(b, kSections + 128 + 32, 100); }},
      {"name table beyond the end", [](Bytes& b) { Put64(b, kSections + 64 + 24, 1u << 20); }},
      {"section name outside the name table", [](Bytes& b) { Put32(b, kSections + 128, 400); }},
      {"other section name", [](Bytes& b) { b[kNames + 12] = 'w'; }},
      {"record magic", [](Bytes& b) { b[kRecord + 3] = 'X'; }},
      {"record version", [](Bytes& b) { Put32(b, kRecord + 8, 2); }},
      {"record size smaller than the layout", [](Bytes& b) { Put32(b, kRecord + 12, 100); }},
      {"big-endian", [](Bytes& b) { b[5] = 2; }},
      {"unknown class", [](Bytes& b) { b[4] = 3; }},
      {"not ELF", [](Bytes& b) { b[0] = 'M', b[1] = 'Z'; }},
      {"empty", [](Bytes& b) { b.clear(); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Built anew for each case, so damage does not add up and a refusal can be traced to the one
    // change.
    Bytes file = MakeElf64(MakeRecord());
    c.damage(file);
    sModuleVersion v;
    EXPECT_FALSE(Vyk::DynLib::ReadModuleVersion(Save(file), v));
  }
  sModuleVersion v;
  EXPECT_FALSE(Vyk::DynLib::ReadModuleVersion(m_folder.File("missing.so"), v));
  EXPECT_FALSE(Vyk::DynLib::ReadModuleVersion(m_folder.Path().string(), v));  // a folder
}

// readlink adds no terminator, so the length comes from its result; a failure gives an empty
// string.
std::string SelfPath() {
  char self[4096];
  const ssize_t n = readlink("/proc/self/exe", self, sizeof(self) - 1);
  return std::string(self, n > 0 ? static_cast<std::size_t>(n) : 0);
}

// The full path is read straight from disk, while the bare file name goes through the lookup among
// loaded modules and the program.
TEST(ModuleVersion, FindsTheProgramsRecordByPathAndByName) {
  const std::string path = SelfPath();
  for (const std::string& where : {path, path.substr(path.rfind('/') + 1)}) {
    SCOPED_TRACE(where);
    sModuleVersion v;
    ASSERT_TRUE(Vyk::DynLib::FindModuleVersion(where, v));
    EXPECT_EQ(v.fileVersion[0], 2);
    EXPECT_EQ(v.fileVersion[1], 7);
    EXPECT_EQ(v.fileVersion[2], 1);
    EXPECT_EQ(v.fileVersion[3], 300);
    EXPECT_STREQ(v.fileDescription, "Dynlib tests");
    EXPECT_STREQ(v.legalCopyright, "Copyright (C) VYK 2024");
  }
  // The record compiled in memory decodes the same.
  sModuleVersion v;
  // Passes the compiled object itself, which ties the struct's layout to the offsets the decoder
  // uses.
  ASSERT_TRUE(Vyk::DynLib::DecodeModuleVersion(&VykModuleVersion, sizeof(VykModuleVersion), v));
  EXPECT_STREQ(v.productName, "Melvo");
}

TEST(ModuleVersion, LoadedLibraryWithoutRecordHasNone) {
  const char* bin = std::getenv("MELVO_TEST_BIN_DIR");
  // Must stop the test here, since building a std::string from a null pointer is undefined.
  ASSERT_NE(bin, nullptr);
  const std::string probe = std::string(bin) + "/DynlibProbe.so";
  sModuleVersion v;
  // Not loaded: not found, and not loaded by asking.
  EXPECT_FALSE(Vyk::DynLib::FindModuleVersion("DynlibProbe.so", v));
  // A null handle confirms that the lookup above did not load the library as a side effect.
  EXPECT_EQ(dlopen(probe.c_str(), RTLD_LAZY | RTLD_NOLOAD), nullptr);

  void* handle = dlopen(probe.c_str(), RTLD_LAZY);
  ASSERT_NE(handle, nullptr) << dlerror();
  // Loaded, but without a record of its own: a record of another module does not count.
  EXPECT_FALSE(Vyk::DynLib::FindModuleVersion("DynlibProbe.so", v));
  // By path the file is read from disk, where the section is missing as well.
  EXPECT_FALSE(Vyk::DynLib::FindModuleVersion(probe, v));
  dlclose(handle);
}

}  // namespace
