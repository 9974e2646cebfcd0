#pragma once
// The version information of one of our modules (the program or a shared library), read from
// the version record every module compiles into itself (Platform/dynlib, ModuleVersion.h).
//
// Values are looked up by the names of a Windows version block ("FileVersion",
// "ProductVersion", "FileDescription", "ProductName", "CompanyName", "LegalCopyright",
// "SpecialBuild", and from version 2 records "Comments", "Library Product", "Library Company",
// "PrivateBuild", "OriginalFilename", "ProductGroup") under a translation such as "040904B0". A preferred translation is the only
// one tried, so a module whose record is in another language gives empty values. Without a
// preferred translation the record's own are tried in order, and a hit on a later one makes it
// the only one tried from then on.

#include <optional>
#include <string>
#include <vector>

#include "ModuleVersion.h"

namespace Vyk {

class CFileVersion {
 public:
  // `path` is a path or the file name of a loaded module (see Vyk::DynLib::FindModuleVersion).
  // An empty `preferredTranslation` tries the translations of the record itself.
  explicit CFileVersion(const std::string& path, const std::string& preferredTranslation = "040904B0");

  // Whether the module carries a version record.
  bool HasVersion() const { return m_block.has_value(); }

  // The value of `name`, or empty when there is no record, no such value, or no translation
  // of the record matches.
  std::string QueryValue(const std::string& name);

  std::string GetFileVersion() { return QueryValue("FileVersion"); }
  std::string GetLegalCopyright() { return QueryValue("LegalCopyright"); }
  std::string GetProductVersion() { return QueryValue("ProductVersion"); }
  std::string GetSpecialBuild() { return QueryValue("SpecialBuild"); }
  std::string GetFileDescription() { return QueryValue("FileDescription"); }
  std::string GetProductName() { return QueryValue("ProductName"); }
  std::string GetCompanyName() { return QueryValue("CompanyName"); }

  // The numeric file version (major, minor, build, revision); zeros without a record.
  const uint16_t* FileVersionParts() const;

  // The translations that are tried, in order.
  const std::vector<std::string>& Translations() const { return m_translations; }

 private:
  std::optional<DynLib::sModuleVersion> m_block;
  std::vector<std::string> m_translations;
};

}  // namespace Vyk
