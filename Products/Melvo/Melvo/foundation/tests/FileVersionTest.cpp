/*
 * Checks that CFileVersion reads back the version record that VYK_MODULE_VERSION puts into this
 * very program, and that it gives empty values where no record or no matching translation is
 * found. SelfPath supplies the running program's path, so the tests need no separate sample
 * module. The version and description expected below repeat the macro's arguments and must change
 * with them.
 */
#include "FileVersion.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <string>

#include "ModuleVersion.h"

// The version record of the foundation test program; the crash handler tests find it in the
// module list of their crash logs.
VYK_MODULE_VERSION(3, 1, 4, 15, "Foundation tests");

namespace {

// readlink writes no terminating zero, so the string is built from the returned length. A failed
// call returns -1, which becomes length 0 and an empty path.
std::string SelfPath() {
  char self[4096];
  const ssize_t n = readlink("/proc/self/exe", self, sizeof(self) - 1);
  return std::string(self, n > 0 ? static_cast<std::size_t>(n) : 0);
}

TEST(FileVersion, ReadsTheProgramsOwnRecordByPathAndByName) {
  const std::string path = SelfPath();
  for (const std::string& where : {path, path.substr(path.rfind('/') + 1)}) {
    SCOPED_TRACE(where);
    Vyk::CFileVersion version(where, "040904B0");
    ASSERT_TRUE(version.HasVersion());
    EXPECT_EQ(version.GetFileVersion(), "3.1.4.15");
    EXPECT_EQ(version.GetProductVersion(), "3.1.4.15");
    EXPECT_EQ(version.GetFileDescription(), "Foundation tests");
    EXPECT_EQ(version.GetProductName(), "Melvo");
    EXPECT_EQ(version.GetCompanyName(), "VYK");
    EXPECT_EQ(version.GetLegalCopyright(), "Copyright (C) VYK");
    EXPECT_EQ(version.GetSpecialBuild(), "");
    EXPECT_EQ(version.QueryValue("NoSuchValue"), "");
    const uint16_t* parts = version.FileVersionParts();
    EXPECT_EQ(parts[0], 3);
    EXPECT_EQ(parts[3], 15);
  }
}

// The preferred translation is the only one tried: a record in another language gives nothing.
// Without a preference the record's own translation is used.
TEST(FileVersion, OnlyThePreferredTranslationIsTried) {
  struct Case {
    const char* preferred;
    std::vector<std::string> translations;
    const char* fileVersion;
  };
  const Case cases[] = {
      {"040904B0", {"040904B0"}, "3.1.4.15"},
      {"041304B0", {"041304B0"}, ""},
      {"", {"040904B0"}, "3.1.4.15"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.preferred);
    Vyk::CFileVersion version(SelfPath(), c.preferred);
    ASSERT_TRUE(version.HasVersion());
    EXPECT_EQ(version.Translations(), c.translations);
    EXPECT_EQ(version.GetFileVersion(), c.fileVersion);
    EXPECT_EQ(version.GetFileDescription(), *c.fileVersion ? "Foundation tests" : "");
    // The list is compared again after the values were read: looking up a value, found or not,
    // must leave the translations as they were.
    EXPECT_EQ(version.Translations(), c.translations);
  }
}

// The values must be empty strings and the first version part 0, whether the module exists or not.
TEST(FileVersion, ModuleWithoutRecordGivesEmptyValues) {
  for (const std::string where : {"/bin/true", "/nonexistent/file.so", "/etc/hostname", "NotLoaded.so"}) {
    SCOPED_TRACE(where);
    Vyk::CFileVersion version(where);
    EXPECT_FALSE(version.HasVersion());
    EXPECT_EQ(version.GetFileVersion(), "");
    EXPECT_EQ(version.GetLegalCopyright(), "");
    EXPECT_EQ(version.FileVersionParts()[0], 0);
  }
}

}  // namespace
