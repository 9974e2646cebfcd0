// The readers of the kernel's three dictionary files.
//
// Catalogue files ("objcatv4.dic", "atrcatv4.dic"): records of lines. Line ends are any run of
// carriage returns and line feeds, so blank lines never count. A record's first line is
// comma-separated (double quote as quote, backslash as escape): acronym, decimal code, a class
// letter (object catalogue) or an unused field, a header text. Every further line is enclosed
// in one character on each side (the quotes), which the reader removes. A first line with fewer
// than two fields ends the file.
//
//   object record:    1 acronym,code,class,header   2 name   3-5 attribute lists
//                     6 primitives ("Point;Line;Area")   7, 8 texts   9-11 skipped
//                     12 text   13 skipped   14 read, not stored
//   attribute record: 1 acronym,code,-,header   2 name   enumeration texts up to a line "\"
//                     text, text, 2 skipped, text, value type letter, text, 2 skipped
//
// Attribute lists: elements separated by ";"; a six-letter element is an optional attribute;
// "*", "&" or "^" before the acronym make it mandatory, optional or conditional. Acronyms are
// resolved through the attribute table; unknown ones are ignored.
//
// Agency file ("agencode.dic"): one agency a line, tokens separated by commas and double quotes
// (empty tokens dropped): name, decimal code, producer token.

#include <string>
#include <string_view>
#include <vector>

#include "Catalog.h"
#include "CatalogText.h"
#include "FileException.h"
#include "Notifier.h"

namespace Vyk::S57 {

namespace {

class CDictionaryCursor {
 public:
  CDictionaryCursor(const std::string& path, std::string text) : m_path(path), m_text(std::move(text)) {}

  bool AtEnd() const { return m_pos >= m_text.size(); }

  // The next line as it stands; UnexpectedEOF at the end of the file.
  std::string Line() {
    if (AtEnd()) throw File::UnexpectedEOF(m_path);
    const std::size_t end = m_text.find_first_of("\r\n", m_pos);
    const std::size_t stop = end == std::string::npos ? m_text.size() : end;
    std::string line = m_text.substr(m_pos, stop - m_pos);
    m_pos = stop;
    while (m_pos < m_text.size() && (m_text[m_pos] == '\r' || m_text[m_pos] == '\n')) ++m_pos;
    ++m_line;
    return line;
  }

  // A further line of the record without its enclosing characters.
  std::string Inner() {
    std::string line = Line();
    if (line.size() < 2)
      throw File::FormatError(m_path, "record " + std::to_string(m_record) + " (" + m_acronym + "), line " +
                                          std::to_string(m_line) + ": a text line needs its enclosing quotes");
    return line.substr(1, line.size() - 2);
  }

  void Skip(int lines) {
    for (int i = 0; i < lines; ++i) Line();
  }

  void StartRecord(const std::string& acronym) {
    ++m_record;
    m_acronym = acronym;
  }

  [[noreturn]] void BadCode(const std::string& field) const {
    throw File::FormatError(m_path, "bad cast: record " + std::to_string(m_record + 1) + ", line " +
                                        std::to_string(m_line) + ": code \"" + field + "\" is not a decimal integer");
  }

 private:
  std::string m_path;
  std::string m_text;
  std::size_t m_pos = 0;
  int m_line = 0;
  int m_record = 0;
  std::string m_acronym;
};

// Comma-separated fields, double quote as quote, backslash as escape.
std::vector<std::string> SplitFirstLine(std::string_view line) {
  std::vector<std::string> fields(1);
  bool quoted = false;
  for (std::size_t i = 0; i < line.size(); ++i) {
    const char c = line[i];
    if (c == '\\' && i + 1 < line.size()) {
      const char next = line[++i];
      fields.back() += next == 'n' ? '\n' : next;
    } else if (c == '"') {
      quoted = !quoted;
    } else if (c == ',' && !quoted) {
      fields.emplace_back();
    } else {
      fields.back() += c;
    }
  }
  return fields;
}

std::vector<std::string> Split(std::string_view text, char separator) {
  std::vector<std::string> parts;
  std::size_t start = 0;
  while (true) {
    const std::size_t end = text.find(separator, start);
    parts.emplace_back(text.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start));
    if (end == std::string_view::npos) break;
    start = end + 1;
  }
  return parts;
}

std::string Field(const std::vector<std::string>& fields, std::size_t index) {
  return index < fields.size() ? fields[index] : std::string();
}

std::string OpenOrThrow(const std::string& path, const char* readingKey, const char* errorKey) {
  CNotifier::Instance().Post(CNotification(NotificationReading, readingKey, path));
  auto text = CatalogText::ReadWholeFile(path);
  if (!text) {
    CNotifier::Instance().Post(CNotification(NotificationError, errorKey, path));
    throw File::OpenReadError(path);
  }
  return std::move(*text);
}

void ApplyAttributeList(const CCatalog& catalog, const std::string& list, FeatureDesc& feature) {
  for (const std::string& element : Split(list, ';')) {
    std::set<uint32_t>* target = nullptr;
    std::string acronym;
    if (element.size() == 6) {
      target = &feature.optional;
      acronym = element;
    } else if (!element.empty()) {
      switch (element.front()) {
        case '*':
          target = &feature.mandatory;
          break;
        case '&':
          target = &feature.optional;
          break;
        case '^':
          target = &feature.conditional;
          break;
        default:
          break;
      }
      acronym = element.substr(1);
    }
    if (!target) continue;
    const auto it = catalog.FindAttributeByAcronym(acronym);
    if (it != catalog.attributes.end()) target->insert(it->first);
  }
}

int32_t DictionaryValueType(const std::string& line) {
  if (line == "E") return ValueTypeEnumerated;
  if (line == "L") return ValueTypeList;
  if (line == "F") return ValueTypeFloat;
  if (line == "A") return ValueTypeCoded;
  if (line == "I") return ValueTypeInteger;
  return ValueTypeFreeText;
}

}  // namespace

void CCatalog::ReadObjectCatalog(const std::string& path) {
  CDictionaryCursor cursor(path, OpenOrThrow(path, "FILE_READ_OBJECT_CATALOG", "READ_ERROR_OBJECT_CATALOG"));
  while (!cursor.AtEnd()) {
    const auto fields = SplitFirstLine(cursor.Line());
    if (fields.size() < 2) return;
    const auto code = CatalogText::ParseDecimal(fields[1]);
    if (!code) cursor.BadCode(fields[1]);
    cursor.StartRecord(fields[0]);
    FeatureDesc read;
    read.name = cursor.Inner();
    const std::string lists[3] = {cursor.Inner(), cursor.Inner(), cursor.Inner()};
    const std::string primitives = cursor.Inner();
    read.text7 = cursor.Inner();
    read.text8 = cursor.Inner();
    cursor.Skip(3);
    read.text12 = cursor.Inner();
    cursor.Skip(1);
    cursor.Inner();
    // The whole record is read before the table changes: a truncated record leaves no half entry.
    FeatureDesc& feature = features.GetOrInsert(*code);
    feature.acronym = fields[0];
    feature.headerText = Field(fields, 3);
    feature.geo = Field(fields, 2) == "G";
    feature.name = read.name;
    feature.text7 = read.text7;
    feature.text8 = read.text8;
    feature.text12 = read.text12;
    for (const auto& list : lists) ApplyAttributeList(*this, list, feature);
    for (const std::string& primitive : Split(primitives, ';')) {
      if (primitive == "Point") feature.point = true;
      if (primitive == "Line") feature.line = true;
      if (primitive == "Area") feature.area = true;
    }
  }
}

void CCatalog::ReadAttributeCatalog(const std::string& path) {
  CDictionaryCursor cursor(path, OpenOrThrow(path, "READ_FILE_ATTRIBUTE_CATALOG", "READ_ERROR_ATTRIBUTE_CATALOG"));
  while (!cursor.AtEnd()) {
    const auto fields = SplitFirstLine(cursor.Line());
    if (fields.size() < 2) return;
    const auto code = CatalogText::ParseDecimal(fields[1]);
    if (!code) cursor.BadCode(fields[1]);
    cursor.StartRecord(fields[0]);
    AttributeDesc read;
    read.acronym = fields[0];
    read.headerText = Field(fields, 3);
    read.name = cursor.Inner();
    for (std::string line = cursor.Inner(); line != "\\"; line = cursor.Inner()) read.enumerations.push_back(line);
    read.text1 = cursor.Inner();
    read.text2 = cursor.Inner();
    cursor.Skip(2);
    read.text3 = cursor.Inner();
    read.valueType = DictionaryValueType(cursor.Inner());
    read.text4 = cursor.Inner();
    cursor.Skip(2);
    AttributeDesc& attribute = attributes.GetOrInsert(*code);
    read.remark = attribute.remark;
    read.definition = attribute.definition;
    attribute = std::move(read);
  }
}

void CCatalog::ReadAgencyFile(const std::string& path) {
  CNotifier::Instance().Post(CNotification(NotificationReading, "FILE_READ_AGENCY", path));
  const auto text = CatalogText::ReadWholeFile(path);
  if (!text) {
    CNotifier::Instance().Post(CNotification(NotificationWarning, "READ_ERROR_AGENCY_FILE", path));
    return;
  }
  CDictionaryCursor cursor(path, *text);
  while (!cursor.AtEnd()) {
    std::vector<std::string> tokens;
    std::string token;
    for (char c : cursor.Line()) {
      if (c == ',' || c == '"') {
        if (!token.empty()) tokens.push_back(std::move(token));
        token.clear();
      } else {
        token += c;
      }
    }
    if (!token.empty()) tokens.push_back(std::move(token));
    if (tokens.size() < 2) return;
    const auto code = CatalogText::ParseDecimal(tokens[1]);
    if (!code) cursor.BadCode(tokens[1]);
    cursor.StartRecord(tokens[0]);
    AgencyDesc& agency = agencies.GetOrInsert(*code);
    agency.name = tokens[0];
    agency.token = Field(tokens, 2);
  }
}

}  // namespace Vyk::S57
