/*
 * Builds the header lines that precede exported data, from a comma-separated field list and the
 * user's entries. A loaded configuration supplies the fields, and the form gives each one a row
 * with a starting value taken from its default, from what was remembered for the application, or
 * from the clock. Edits go into the rows unchecked; acceptance validates them in order, keeps the
 * pairs as the result and stores them for the next form. The rows point into the configuration, so
 * it must outlive the form and not be reloaded meanwhile.
 */
#include "ExportMetadata.h"

#include <charconv>
#include <cstdio>
#include <filesystem>
#include <fstream>

#include "DataFolders.h"

#include "VYKRegistry.h"
#include "VYKTime.h"

namespace Metadata {

namespace {

constexpr int kProduct = 8;
// Loading and storing both use this key and product number; changing it for one alone would lose
// the remembered values.
constexpr const char* kSubKey = "ASCII Export metadata";

// Keeps empty parts, so "a,,b" gives three and "a," gives two. There is no quoting: a comma inside
// a description would shift the columns.
std::vector<std::string> SplitCommas(const std::string& line) {
  std::vector<std::string> parts;
  std::size_t start = 0;
  for (;;) {
    const std::size_t cut = line.find(',', start);
    parts.push_back(line.substr(start, cut == std::string::npos ? std::string::npos : cut - start));
    if (cut == std::string::npos) return parts;
    start = cut + 1;
  }
}

}  // namespace

std::string MetadataConfiguration::DefaultPath() {
  return (std::filesystem::path(Vyk::DataDirectory()) / kFileName).string();
}

// The old fields go before the file is opened, so a failed load leaves the configuration empty. A
// file without a usable line also returns false.
bool MetadataConfiguration::Load(const std::string& path) {
  m_fields.clear();
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  std::string line;
  while (std::getline(in, line)) {
    // Binary mode keeps the carriage return of CRLF files; left in place, it would make the last
    // column "1\r", which does not equal "1".
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (!line.empty() && line[0] == '#') continue;
    const auto parts = SplitCommas(line);
    if (parts.size() != 5) continue;
    MetadataField field;
    field.description = parts[0];
    int type = 0;
    const auto [ptr, ec] = std::from_chars(parts[1].data(), parts[1].data() + parts[1].size(), type);
    // An unreadable or out-of-range type becomes text, so the field is kept rather than dropped.
    field.type = (ec == std::errc() && type >= kText && type <= kTime) ? type : kText;
    field.defaultValue = parts[2];
    field.obligatory = parts[3] == "1";
    field.readOnly = parts[4] == "1";
    m_fields.push_back(field);
  }
  return !m_fields.empty();
}

Pairs LoadRememberedPairs(const std::string& application) {
  Pairs pairs;
  Vyk::CVYKRegistry registry(application, kSubKey, kProduct, 0);
  int32_t count = 0;
  if (!registry.GetLong("Value count", count, 0) || count <= 0) return pairs;
  for (int32_t i = 0; i < count && i < 100000; ++i) {
    std::string description, value;
    registry.GetString(std::to_string(i) + " Description", description, "");
    // A missing entry reads as an empty string, so the pair keeps its place.
    registry.GetString(std::to_string(i) + " Value", value, "");
    pairs.emplace_back(description, value);
  }
  return pairs;
}

bool StoreRememberedPairs(const std::string& application, const Pairs& pairs) {
  // The old pairs go and the new ones come in one settings transaction, so a failed or
  // interrupted store keeps the old pairs rather than leaving none or a mix.
  std::string path;
  {
    // Opened only to learn the key path; the scope closes it before the same key is opened for
    // writing.
    Vyk::CVYKRegistry registry(application, kSubKey, kProduct, 0);
    if (!registry.IsOpen()) return false;
    path = registry.GetKeyPath();
  }
  Vyk::Registry::CKey key;
  if (Vyk::Registry::CKey::Create(Vyk::HKEY_CURRENT_USER, path, Vyk::Registry::kAllAccess, key) !=
      Vyk::Registry::Status::Success)
    return false;
  auto text = [](const std::string& t) {
    Vyk::Registry::sValue value{Vyk::Registry::REG_SZ, std::vector<uint8_t>(t.begin(), t.end())};
    // The stored string data includes its terminating zero.
    value.data.push_back(0);
    return value;
  };
  std::vector<std::pair<std::string, Vyk::Registry::sValue>> values;
  // "Value count" as the settings provider writes a long: four little-endian bytes.
  const auto count = static_cast<uint32_t>(pairs.size());
  // A count of 300 becomes the bytes 44, 1, 0, 0.
  values.emplace_back("Value count",
                      Vyk::Registry::sValue{Vyk::Registry::REG_BINARY,
                                            {static_cast<uint8_t>(count), static_cast<uint8_t>(count >> 8),
                                             static_cast<uint8_t>(count >> 16), static_cast<uint8_t>(count >> 24)}});
  for (std::size_t i = 0; i < pairs.size(); ++i) {
    values.emplace_back(std::to_string(i) + " Description", text(pairs[i].first));
    values.emplace_back(std::to_string(i) + " Value", text(pairs[i].second));
  }
  return key.ReplaceContents(values) == Vyk::Registry::Status::Success;
}

CMetadataForm::CMetadataForm(const MetadataConfiguration& configuration, const std::string& application)
    : m_application(application) {
  const Pairs remembered = LoadRememberedPairs(application);
  for (const MetadataField& field : configuration.Fields()) {
    std::string value = field.defaultValue;
    if (value.empty()) {
      const std::string key = field.description.substr(0, 255);
      // Only the first 255 characters are compared, and the first match wins when descriptions
      // repeat.
      for (const auto& [description, stored] : remembered)
        if (description.substr(0, 255) == key) {
          value = stored;
          break;
        }
    }
    if (field.type == kDecimal && !value.empty()) {
      char* end = nullptr;
      const double v = std::strtod(value.c_str(), &end);
      // Reformats only when the whole text parsed: "2.5" becomes "2.500", while "12abc" stays for
      // acceptance to reject.
      if (end && *end == '\0') {
        char buffer[64];
        std::snprintf(buffer, sizeof buffer, "%0.3lf", v);
        value = buffer;
      }
    } else if (field.type == kDate || field.type == kTime) {
      // Date and time fields take the current local time, replacing a default or remembered value.
      CVYKTime now;
      now.SetToNowLocal();
      value = now.FormatPattern(field.type == kDate ? "%Y-%m-%d" : "%H:%M:%S");
    }
    m_rows.push_back({&field, value});
  }
}

bool CMetadataForm::SetValue(std::size_t row, const std::string& value) {
  if (row >= m_rows.size() || m_rows[row].field->readOnly) return false;
  m_rows[row].value = value;
  return true;
}

bool CMetadataForm::IsIntegerText(const std::string& text) {
  std::size_t i = (!text.empty() && (text[0] == '+' || text[0] == '-')) ? 1 : 0;
  // A lone sign or an empty text fails here.
  if (i >= text.size()) return false;
  for (; i < text.size(); ++i)
    if (text[i] < '0' || text[i] > '9') return false;
  return true;
}

// Accepts "5." and ".5" but not ".", and no exponent, so "1e5" fails.
bool CMetadataForm::IsDecimalText(const std::string& text) {
  std::size_t i = (!text.empty() && (text[0] == '+' || text[0] == '-')) ? 1 : 0;
  bool digit = false, point = false;
  for (; i < text.size(); ++i) {
    if (text[i] >= '0' && text[i] <= '9') digit = true;
    else if (text[i] == '.' && !point) point = true;
    else return false;
  }
  return digit;
}

// Stops at the first bad row; the result and the stored pairs then stay as they were.
bool CMetadataForm::Accept(std::string& message, std::size_t& failedRow) {
  Pairs pairs;
  for (std::size_t i = 0; i < m_rows.size(); ++i) {
    const MetadataField& field = *m_rows[i].field;
    const std::string& value = m_rows[i].value;
    pairs.emplace_back(field.description, value);
    const char* problem = nullptr;
    if (field.obligatory && value.empty()) problem = "The obligatory field \"%s\" is not filled in";
    else if (field.type == kInteger && !value.empty() && !IsIntegerText(value))
      problem = "The field \"%s\" should be an integer value";
    else if (field.type == kDecimal && !value.empty() && !IsDecimalText(value))
      problem = "The field \"%s\" should be a decimal value";
    if (problem) {
      const std::string text(problem);
      const std::size_t at = text.find("%s");
      // Splices the description in by position, so a percent sign in it stays literal.
      message = text.substr(0, at) + field.description + text.substr(at + 2);
      failedRow = i;
      return false;
    }
  }
  m_result = pairs;
  StoreRememberedPairs(m_application, m_result);
  return true;
}

// A pair ("Area", "North") gives "#[Area]North"; without pairs only the two markers remain.
std::vector<std::string> MetadataLines(const Pairs& pairs) {
  std::vector<std::string> lines{"#[MetadataBegin]"};
  for (const auto& [name, value] : pairs) lines.push_back("#[" + name + "]" + value);
  lines.push_back("#[MetadataEnd]");
  return lines;
}

}  // namespace Metadata
