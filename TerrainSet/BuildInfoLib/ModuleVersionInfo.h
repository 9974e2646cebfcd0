#pragma once
// The version information of a module (program or shared library), read from the version
// record compiled into its file (Platform/dynlib): the fixed numbers as a Windows version
// resource gives them, and the named string values.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "ModuleVersion.h"

#define BUILDINFO_API __attribute__((visibility("default")))

// The fixed part of a version resource, field for field.
struct VS_FIXEDFILEINFO {
  uint32_t dwSignature = 0, dwStrucVersion = 0, dwFileVersionMS = 0, dwFileVersionLS = 0, dwProductVersionMS = 0,
           dwProductVersionLS = 0, dwFileFlagsMask = 0, dwFileFlags = 0, dwFileOS = 0, dwFileType = 0,
           dwFileSubtype = 0, dwFileDateMS = 0, dwFileDateLS = 0;
};

// The record a library's exported "DllGetVersion" fills: 20 bytes.
struct DLLVERSIONINFO {
  uint32_t cbSize = 0, dwMajorVersion = 0, dwMinorVersion = 0, dwBuildNumber = 0, dwPlatformID = 0;
};
static_assert(sizeof(DLLVERSIONINFO) == 20);

class BUILDINFO_API CModuleVersion : public VS_FIXEDFILEINFO {
 public:
  static constexpr uint32_t kSignature = 0xFEEF04BD;

  CModuleVersion() = default;
  // Copies take the fixed numbers and the translation, not the version data.
  CModuleVersion(const CModuleVersion& other);
  CModuleVersion& operator=(const CModuleVersion& other);
  virtual ~CModuleVersion();

  // Reads the record of the module file that holds `instance` (an address inside a loaded
  // module), else of the file `module` (at most 259 characters; relative names are taken
  // from the working folder, as given), else of the running program. Non-zero when the record
  // was read; a file version of 0.0.0.0 then takes the product version.
  int GetFileVersionInfoA(const char* module, const void* instance);
  // The value of a key ("FileDescription", "Comments", "Library Product", "Library Company",
  // "PrivateBuild", "SpecialBuild", "OriginalFilename", "LegalCopyright", "ProductGroup",
  // "ProductName", "CompanyName"); empty without version data or for another key.
  std::string GetValue(const char* key) const;
  unsigned short GetLangID() const { return m_language; }
  unsigned short GetCharSet() const { return m_codePage; }
  bool HasVersionData() const { return m_data != nullptr; }
  // "%d.%d.%d.%d" of the file version's four 16-bit parts, each signed.
  std::string VersionText() const;

  // Loads the library (program folder or absolute path) and asks its "DllGetVersion"; the
  // library stays loaded. 0 when the library or the export is missing or the call fails.
  static int DllGetVersion(const char* module, DLLVERSIONINFO& info);

 private:
  std::unique_ptr<Vyk::DynLib::sModuleVersion> m_data;
  unsigned short m_language = 0;
  unsigned short m_codePage = 1252;
};

// The about box's texts, made from the running program's version (the dialog shows them).
struct sAboutTexts {
  std::string version;    // control 1173
  std::string group;      // control 1174: the original file name
  std::string copyright;  // control 1175
};
BUILDINFO_API sAboutTexts MakeAboutTexts(const CModuleVersion& version, bool read, const std::string& custom);

// One row of the version list: a program or library of a folder.
struct sVersionRow {
  std::string name;
  int image = 1;  // 0 program, 1 library
  std::string cells[5];  // name, group, version, library product, library company
  int data = 0;          // the row's number in the file list
};

// The version list: the folder's programs (ELF executables) then its libraries ("*.so", listed
// as "NAME.so" whatever the letter case of the extension), each group in name order; the
// display order of the five columns and the sort direction. The list never changes the working
// folder: names are read from the folder given.
class BUILDINFO_API CVersionListModel {
 public:
  static int CollectFiles(const std::string& folder, std::vector<std::string>& files);
  void Fill(const std::string& folder, const std::vector<std::string>& files);
  // A column click: the first column flips the direction; another moves to the front (those
  // before it move one place right) and sorts ascending. Then the rows are sorted.
  void ColumnClick(int column);
  void Sort();
  const std::vector<sVersionRow>& Rows() const { return m_rows; }
  const std::vector<int>& Order() const { return m_order; }
  bool Ascending() const { return m_ascending; }

 private:
  std::vector<sVersionRow> m_rows;
  std::vector<int> m_order{0, 1, 2, 3, 4};
  bool m_ascending = true;
};
