/*
 * Owns the single catalogue object, searches its tables by acronym, picks the set of source files
 * to load and supplies the file and number helpers of the catalogue readers. ReadStandardCatalogs
 * prefers the dictionary files and turns to the CSV files only when either main dictionary is
 * missing. The helpers return an empty optional for a file that cannot be opened or a text that is
 * no number, and throw for a file that is too large or ends early.
 */
#include "Catalog.h"

#include <stdlib.h>

#include <algorithm>
#include <fstream>
#include <memory>

#include "CatalogText.h"
#include "FileException.h"
#include "PathHelpers.h"

namespace Vyk::S57 {

namespace {

// Returned by reference so that Instance can fill the slot and ResetInstance can empty it.
std::unique_ptr<CCatalog>& Slot() {
  static std::unique_ptr<CCatalog> catalog;
  return catalog;
}

}  // namespace

CCatalog* CCatalog::Instance() {
  auto& slot = Slot();
  if (!slot) slot = std::make_unique<CCatalog>();
  return slot.get();
}

// Destroys the catalogue, so pointers and iterators obtained from it earlier must not be used
// afterwards.
void CCatalog::ResetInstance() { Slot().reset(); }

CCatalog::AttributeTable::iterator CCatalog::FindAttributeByAcronym(const std::string& acronym) {
  return std::find_if(attributes.begin(), attributes.end(),
                      [&acronym](const auto& entry) { return entry.second.acronym == acronym; });
}

CCatalog::AttributeTable::const_iterator CCatalog::FindAttributeByAcronym(const std::string& acronym) const {
  return std::find_if(attributes.begin(), attributes.end(),
                      [&acronym](const auto& entry) { return entry.second.acronym == acronym; });
}

uint32_t CCatalog::AttributeCodeOf(const std::string& acronym) const {
  const auto it = FindAttributeByAcronym(acronym);
  return it == attributes.end() ? 0 : it->first;
}

CCatalog::FeatureTable::iterator CCatalog::FindFeatureByAcronym(const std::string& acronym) {
  return std::find_if(features.begin(), features.end(),
                      [&acronym](const auto& entry) { return entry.second.acronym == acronym; });
}

CCatalog::FeatureTable::const_iterator CCatalog::FindFeatureByAcronym(const std::string& acronym) const {
  return std::find_if(features.begin(), features.end(),
                      [&acronym](const auto& entry) { return entry.second.acronym == acronym; });
}

std::string CCatalog::GdalDataFolder() {
  // A variable that is set but empty counts as unset.
  if (const char* folder = ::getenv("GDAL_DATA"); folder && *folder) return folder;
  return "/usr/share/gdal";
}

void CCatalog::ReadStandardCatalogs(const std::string& folder) {
  auto find = [&folder](const std::string& name, std::string& path) {
    return FindFileIgnoringCase(folder, name, path);
  };
  std::string attributePath, objectPath;
  if (find("atrcatv4.dic", attributePath) && find("objcatv4.dic", objectPath)) {
    ReadAttributeCatalog(attributePath);
    ReadObjectCatalog(objectPath);
    std::string agencyPath;
    // The path is passed on even though no such file was found, so that ReadAgencyFile reports the
    // missing file itself.
    if (!find("agencode.dic", agencyPath)) agencyPath = JoinPath(folder, "agencode.dic");
    ReadAgencyFile(agencyPath);
    return;
  }
  ReadGdalCatalogs(GdalDataFolder());
}

namespace CatalogText {

// Binary mode keeps the measured size equal to the number of bytes read, which the gcount check
// relies on. An empty file gives an empty string, not std::nullopt.
std::optional<std::string> ReadWholeFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  in.seekg(0, std::ios::end);
  const std::streamoff size = in.tellg();
  if (size < 0) return std::nullopt;
  constexpr std::streamoff limit = std::streamoff{64} << 20;
  // Checked before the buffer is allocated; exactly 64 MiB still passes.
  if (size > limit) throw File::FormatError(path, "catalogue file larger than 64 MiB");
  in.seekg(0, std::ios::beg);
  std::string text(static_cast<std::size_t>(size), '\0');
  in.read(text.data(), size);
  if (in.gcount() != size) throw File::UnexpectedEOF(path);
  return text;
}

std::optional<uint32_t> ParseDecimal(std::string_view text) {
  // Ten digits are enough for 4294967295 and cannot overflow the 64-bit sum. Leading zeros count
  // towards the ten.
  if (text.empty() || text.size() > 10) return std::nullopt;
  uint64_t value = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return std::nullopt;
    value = value * 10 + static_cast<uint64_t>(c - '0');
  }
  if (value > UINT32_MAX) return std::nullopt;
  return static_cast<uint32_t>(value);
}

std::optional<int64_t> ParseSignedDecimal(std::string_view text) {
  const bool negative = !text.empty() && text.front() == '-';
  if (negative) text.remove_prefix(1);
  const auto value = ParseDecimal(text);
  if (!value) return std::nullopt;
  // Widened before negating, since negating the uint32_t would wrap. The range is therefore
  // -4294967295 to 4294967295.
  return negative ? -static_cast<int64_t>(*value) : static_cast<int64_t>(*value);
}

}  // namespace CatalogText

}  // namespace Vyk::S57
