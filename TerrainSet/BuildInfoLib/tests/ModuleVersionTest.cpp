// Module versions from the records compiled into modules, the about box's texts and the
// version list's files and sorting.

#include "ModuleVersionInfo.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "TempFolder.h"

namespace {

std::string Bin(const std::string& name) {
  const char* bin = std::getenv("MELVO_TEST_BIN_DIR");
  return bin ? std::string(bin) + "/" + name : name;
}

}  // namespace

TEST(ModuleVersion, ProgramWithADescriptionOnly) {
  CModuleVersion version;
  ASSERT_NE(version.GetFileVersionInfoA(Bin("BuildInfoProbeApp").c_str(), nullptr), 0);
  EXPECT_EQ(version.dwSignature, 0xFEEF04BDu);
  EXPECT_EQ(version.dwFileVersionMS, 0x00020001u);
  EXPECT_EQ(version.dwFileVersionLS, 0x0000000Fu);
  EXPECT_EQ(version.GetLangID(), 0x0409);
  EXPECT_EQ(version.GetCharSet(), 0x04B0);
  const sAboutTexts texts = MakeAboutTexts(version, true, "");
  EXPECT_EQ(texts.version, "Version :  2.1.0.15\nProbe program");
  EXPECT_EQ(texts.group, "");
  const sAboutTexts custom = MakeAboutTexts(version, true, "Licensed to the test");
  EXPECT_EQ(custom.version, "Version :  2.1.0.15\nProbe program\nLicensed to the test");
}

TEST(ModuleVersion, ZeroFileVersionTakesTheProductVersionAndEveryValue) {
  CModuleVersion version;
  ASSERT_NE(version.GetFileVersionInfoA(Bin("BuildInfoProbeZero.so").c_str(), nullptr), 0);
  EXPECT_EQ(version.VersionText(), "1.0.0.1");
  EXPECT_EQ(version.dwFileType, 2u);
  EXPECT_EQ(version.dwFileFlags, 0x28u);
  const sAboutTexts texts = MakeAboutTexts(version, true, "");
  EXPECT_EQ(texts.version,
            "Version :  1.0.0.1\nZero probe\nA comment\nProbe product\nProbe company\nPB: private\nSB: special");
  EXPECT_EQ(texts.group, "ZeroProbe.so");
  EXPECT_EQ(texts.copyright, "(C) VYK");
  EXPECT_EQ(version.GetValue("ProductGroup"), "Probes");
  EXPECT_EQ(version.GetValue("NoSuchKey"), "");
  // A copy keeps the numbers, not the values.
  CModuleVersion copy(version);
  EXPECT_EQ(copy.VersionText(), "1.0.0.1");
  EXPECT_FALSE(copy.HasVersionData());
  EXPECT_EQ(copy.GetValue("Comments"), "");
}

TEST(ModuleVersion, PartsPrintSignedAndOldRecordsRead) {
  CModuleVersion version;
  ASSERT_NE(version.GetFileVersionInfoA(Bin("BuildInfoProbeWide.so").c_str(), nullptr), 0);
  EXPECT_EQ(version.VersionText(), "1.-25536.0.0");
  EXPECT_EQ(version.GetValue("FileDescription"), "Wide probe");
  EXPECT_EQ(version.GetValue("Comments"), "");  // a version 1 record has none
  CModuleVersion none;
  EXPECT_EQ(none.GetFileVersionInfoA("/no/such/module.so", nullptr), 0);
  EXPECT_EQ(MakeAboutTexts(none, false, "").version, "Version :  ");
  // The running test program carries no record.
  EXPECT_EQ(none.GetFileVersionInfoA(nullptr, nullptr), 0);
  // By an address inside a loaded module: BuildInfoLib's own record.
  CModuleVersion own;
  ASSERT_NE(own.GetFileVersionInfoA(nullptr, reinterpret_cast<const void*>(&MakeAboutTexts)), 0);
  EXPECT_EQ(own.GetValue("OriginalFilename"), "BuildInfoLib.so");
}

TEST(ModuleVersion, DllGetVersionThroughTheLoader) {
  DLLVERSIONINFO info;
  ASSERT_EQ(CModuleVersion::DllGetVersion(Bin("BuildInfoProbeZero.so").c_str(), info), 1);
  EXPECT_EQ(info.cbSize, 20u);
  EXPECT_EQ(info.dwMajorVersion, 1u);
  EXPECT_EQ(info.dwBuildNumber, 1u);
  EXPECT_EQ(CModuleVersion::DllGetVersion(Bin("BuildInfoProbeWide.so").c_str(), info), 0);  // no export
  EXPECT_EQ(CModuleVersion::DllGetVersion("/no/such/library.so", info), 0);
}

// A folder of two programs, two libraries (one with its extension in capitals), a folder named
// like a library and a text file: programs first, each group in name order, names kept apart
// from the working folder.
TEST(VersionList, FilesOfAFolderAndSorting) {
  Vyk::Test::CTempFolder folder("buildinfo");
  const auto copy = [&](const std::string& from, const std::string& to) {
    std::filesystem::copy_file(Bin(from), folder.Path() / to);
  };
  copy("BuildInfoProbeApp", "zeta");
  copy("BuildInfoProbeApp", "alpha");
  copy("BuildInfoProbeWide.so", "LIB.SO");
  copy("BuildInfoProbeZero.so", "another.so");
  std::filesystem::create_directory(folder.Path() / "tools.so");
  std::ofstream(folder.Path() / "notes.txt") << "not a program";
  const auto before = std::filesystem::current_path();
  std::vector<std::string> files;
  EXPECT_EQ(CVersionListModel::CollectFiles(folder.Path().string(), files), 4);
  EXPECT_EQ(files, (std::vector<std::string>{"alpha", "zeta", "LIB.so", "another.so"}));
  EXPECT_EQ(std::filesystem::current_path(), before);

  CVersionListModel model;
  model.Fill(folder.Path().string(), files);
  auto names = [&model] {
    std::vector<std::string> n;
    for (const auto& r : model.Rows()) n.push_back(r.name);
    return n;
  };
  EXPECT_EQ(names(), (std::vector<std::string>{"alpha", "another.so", "LIB.so", "zeta"}));
  EXPECT_EQ(model.Rows()[2].cells[2], "1.-25536.0.0");  // found as LIB.SO
  EXPECT_EQ(model.Rows()[1].cells[1], "Probes");
  EXPECT_EQ(model.Rows()[0].image, 0);
  EXPECT_EQ(model.Rows()[1].image, 1);
  // The first column again: descending; and back.
  model.ColumnClick(0);
  EXPECT_FALSE(model.Ascending());
  EXPECT_EQ(names(), (std::vector<std::string>{"zeta", "LIB.so", "another.so", "alpha"}));
  model.ColumnClick(0);
  EXPECT_TRUE(model.Ascending());
  // The version column moves to the front, the others after it in their order.
  model.ColumnClick(2);
  EXPECT_EQ(model.Order(), (std::vector<int>{2, 0, 1, 3, 4}));
  EXPECT_EQ(names(), (std::vector<std::string>{"LIB.so", "another.so", "alpha", "zeta"}));
  // The column in the second place moves to the first, the former first to the second.
  model.ColumnClick(0);
  EXPECT_EQ(model.Order(), (std::vector<int>{0, 2, 1, 3, 4}));
}
