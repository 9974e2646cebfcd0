// The public S-57 catalogue in the CSV form that gdal-data ships, read into the same tables as
// the kernel's dictionary files. Each file starts with a header row; fields are separated by
// commas, and a field in double quotes may hold commas and doubled quotes.
//
//   s57attributes.csv     Code, Attribute (name), Acronym, Attributetype (E L F I A S or N/A), Class
//   s57expectedinput.csv  Code, ID, Meaning: the text of enumeration value ID of attribute Code
//   s57objectclasses.csv  Code, ObjectClass (name), Acronym, Attribute_A, Attribute_B,
//                         Attribute_C (";"-separated acronyms), Class (G geo), Primitives
//                         ("Point;Area;" or the letters P, L, A separated by ";" or blanks)
//   s57agencies.csv       AgencyID, Token, Code, AgencyName: the name is the rest of the line,
//                         commas included; a line starting with "#" is a comment
//
// Rows with code 0 are section remarks and are skipped.

#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "Catalog.h"
#include "CatalogText.h"
#include "FileException.h"
#include "Notifier.h"
#include "PathHelpers.h"

namespace Vyk::S57 {

namespace {

using Row = std::vector<std::string>;

// The rows of a CSV text (RFC 4180 quoting; line ends LF or CRLF; blank lines dropped).
std::vector<Row> ParseCsv(const std::string& text) {
  std::vector<Row> rows;
  Row row;
  std::string field;
  bool quoted = false;
  bool any = false;
  auto endField = [&] {
    row.push_back(std::move(field));
    field.clear();
  };
  auto endRow = [&] {
    endField();
    if (any) rows.push_back(std::move(row));
    row.clear();
    any = false;
  };
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (quoted) {
      if (c == '"') {
        if (i + 1 < text.size() && text[i + 1] == '"') {
          field += '"';
          ++i;
        } else {
          quoted = false;
        }
      } else {
        field += c;
      }
      continue;
    }
    if (c == '"') {
      quoted = true;
      any = true;
    } else if (c == ',') {
      endField();
      any = true;
    } else if (c == '\n') {
      endRow();
    } else if (c == '\r') {
      // part of a CRLF line end
    } else {
      field += c;
      any = true;
    }
  }
  if (any || !field.empty()) endRow();
  return rows;
}

std::string Column(const Row& row, std::size_t index) { return index < row.size() ? row[index] : std::string(); }

std::vector<std::string> SplitAny(const std::string& text, std::string_view separators) {
  std::vector<std::string> parts;
  std::string part;
  for (char c : text) {
    if (separators.find(c) != std::string_view::npos) {
      if (!part.empty()) parts.push_back(std::move(part));
      part.clear();
    } else {
      part += c;
    }
  }
  if (!part.empty()) parts.push_back(std::move(part));
  return parts;
}

int32_t GdalValueType(const std::string& letter) {
  if (letter == "E") return ValueTypeEnumerated;
  if (letter == "L") return ValueTypeList;
  if (letter == "F") return ValueTypeFloat;
  if (letter == "I") return ValueTypeInteger;
  if (letter == "A") return ValueTypeCoded;
  if (letter == "S") return ValueTypeFreeText;
  return ValueTypeNone;
}

class CCsvFile {
 public:
  CCsvFile(std::string path, const char* readingKey, const char* errorKey, bool optional) : m_path(std::move(path)) {
    CNotifier::Instance().Post(CNotification(NotificationReading, readingKey, m_path));
    auto text = CatalogText::ReadWholeFile(m_path);
    if (!text) {
      CNotifier::Instance().Post(CNotification(optional ? NotificationWarning : NotificationError, errorKey, m_path));
      if (optional) return;
      throw File::OpenReadError(m_path);
    }
    m_open = true;
    m_text = std::move(*text);
  }

  bool IsOpen() const { return m_open; }
  const std::string& Text() const { return m_text; }

  // The rows after the header row.
  std::vector<Row> Rows() const {
    auto rows = ParseCsv(m_text);
    if (!rows.empty()) rows.erase(rows.begin());
    return rows;
  }

  // The code of a row (row counted from 1 after the header); FormatError naming the file and
  // the row when it is not a decimal integer.
  uint32_t Code(const std::string& text, std::size_t row) const {
    const auto code = CatalogText::ParseDecimal(text);
    if (!code)
      throw File::FormatError(m_path,
                              "row " + std::to_string(row + 1) + ": code \"" + text + "\" is not a decimal integer");
    return *code;
  }

  const std::string& Path() const { return m_path; }

 private:
  std::string m_path;
  std::string m_text;
  bool m_open = false;
};

}  // namespace

void CCatalog::ReadGdalCatalogs(const std::string& folder) {
  {
    CCsvFile file(JoinPath(folder, "s57attributes.csv"), "READ_FILE_ATTRIBUTE_CATALOG", "READ_ERROR_ATTRIBUTE_CATALOG",
                  false);
    const auto rows = file.Rows();
    for (std::size_t i = 0; i < rows.size(); ++i) {
      const uint32_t code = file.Code(Column(rows[i], 0), i);
      if (code == 0) continue;
      AttributeDesc& attribute = attributes.GetOrInsert(code);
      attribute.name = Column(rows[i], 1);
      attribute.acronym = Column(rows[i], 2);
      attribute.valueType = GdalValueType(Column(rows[i], 3));
    }
  }
  {
    CCsvFile file(JoinPath(folder, "s57expectedinput.csv"), "READ_FILE_ATTRIBUTE_CATALOG",
                  "READ_ERROR_ATTRIBUTE_CATALOG", false);
    const auto rows = file.Rows();
    std::set<uint32_t> started;
    for (std::size_t i = 0; i < rows.size(); ++i) {
      const uint32_t code = file.Code(Column(rows[i], 0), i);
      if (code == 0 || !attributes.Has(code)) continue;
      const std::string idText = Column(rows[i], 1);
      const auto id = CatalogText::ParseDecimal(idText);
      if (!id || *id < 1 || *id > 32767)
        throw File::FormatError(file.Path(), "row " + std::to_string(i + 1) + ": enumeration value \"" + idText +
                                                 "\" is not between 1 and 32767");
      auto& texts = attributes.At(code).enumerations;
      if (started.insert(code).second) texts.clear();
      if (texts.size() < *id) texts.resize(*id);
      texts[*id - 1] = Column(rows[i], 2);
    }
  }
  {
    CCsvFile file(JoinPath(folder, "s57objectclasses.csv"), "FILE_READ_OBJECT_CATALOG", "READ_ERROR_OBJECT_CATALOG",
                  false);
    const auto rows = file.Rows();
    for (std::size_t i = 0; i < rows.size(); ++i) {
      const uint32_t code = file.Code(Column(rows[i], 0), i);
      if (code == 0) continue;
      FeatureDesc& feature = features.GetOrInsert(code);
      feature.name = Column(rows[i], 1);
      feature.acronym = Column(rows[i], 2);
      for (std::size_t list = 3; list <= 5; ++list)
        for (const std::string& acronym : SplitAny(Column(rows[i], list), ";")) {
          const auto it = FindAttributeByAcronym(acronym);
          if (it != attributes.end()) feature.optional.insert(it->first);
        }
      feature.geo = Column(rows[i], 6) == "G";
      for (const std::string& primitive : SplitAny(Column(rows[i], 7), "; ")) {
        if (primitive == "Point" || primitive == "P") feature.point = true;
        if (primitive == "Line" || primitive == "L") feature.line = true;
        if (primitive == "Area" || primitive == "A") feature.area = true;
      }
    }
  }
  {
    CCsvFile file(JoinPath(folder, "s57agencies.csv"), "FILE_READ_AGENCY", "READ_ERROR_AGENCY_FILE", true);
    if (!file.IsOpen()) return;
    const std::string& text = file.Text();
    std::size_t row = 0;
    for (std::size_t start = 0; start < text.size();) {
      std::size_t end = text.find('\n', start);
      if (end == std::string::npos) end = text.size();
      std::string line = text.substr(start, end - start);
      start = end + 1;
      if (!line.empty() && line.back() == '\r') line.pop_back();
      if (line.empty() || line.front() == '#') continue;
      ++row;
      // AgencyID, Token, Code, then the name with its commas.
      const std::size_t c1 = line.find(',');
      const std::size_t c2 = c1 == std::string::npos ? c1 : line.find(',', c1 + 1);
      const std::size_t c3 = c2 == std::string::npos ? c2 : line.find(',', c2 + 1);
      if (c3 == std::string::npos)
        throw File::FormatError(file.Path(), "row " + std::to_string(row) + ": fewer than four fields");
      const uint32_t code = file.Code(line.substr(c2 + 1, c3 - c2 - 1), row - 1);
      std::string name = line.substr(c3 + 1);
      if (name.size() >= 2 && name.front() == '"' && name.back() == '"') name = name.substr(1, name.size() - 2);
      AgencyDesc& agency = agencies.GetOrInsert(code);
      agency.token = line.substr(c1 + 1, c2 - c1 - 1);
      agency.name = std::move(name);
    }
  }
}

}  // namespace Vyk::S57
