#include "FileVersion.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <string>

#include "ModuleVersion.h"

// The version record of the foundation test program; the crash handler tests find it in the
// module list of their crash logs.
VYK_MODULE_VERSION(3, 1, 4, 15, "Foundation tests");

namespace {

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

TEST(FileVersion, FallsBackToTheRecordsTranslationAndKeepsIt) {
  Vyk::CFileVersion version(SelfPath(), "041304B0");
  EXPECT_EQ(version.Translations(), (std::vector<std::string>{"041304B0", "040904B0"}));
  EXPECT_EQ(version.GetFileVersion(), "3.1.4.15");
  EXPECT_EQ(version.Translations(), (std::vector<std::string>{"040904B0"}));
}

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
