#pragma once
// Metadata for text exports: named fields (vessel, order number, survey date, ...) defined by
// the optional configuration file "AsciiExportMetaData.cfg" in the shared data folder, filled in
// by the user before an export and remembered in the registry.
//
// Configuration file: one field per line; a line starting with "#" is a comment; any other
// line with exactly five comma-separated parts defines a field:
//   description, type (0 text, 1 integer, 2 decimal, 3 date, 4 time; other: text),
//   default value, obligatory ("1"), read-only ("1").
// Remembered values: the current user's settings of product 8, section "<application>",
// sub-key "ASCII Export metadata": "Value count", then "%d Description" and "%d Value".
//
// The form itself is a window of the program; CMetadataForm is its content and rules, which
// the window shows and tests drive.

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace Metadata {

enum FieldType : int32_t { kText = 0, kInteger = 1, kDecimal = 2, kDate = 3, kTime = 4 };

class MetadataField {
 public:
  virtual ~MetadataField() = default;
  std::string description;
  int32_t type = -1;
  std::string defaultValue;
  bool obligatory = false;
  bool readOnly = false;
};

class MetadataConfiguration {
 public:
  static constexpr const char* kFileName = "AsciiExportMetaData.cfg";

  virtual ~MetadataConfiguration() = default;
  // The configuration file in the shared data folder, as an absolute path.
  static std::string DefaultPath();
  // Reads the file (an absolute path); true when it defined at least one field. A file that
  // cannot be opened gives false.
  bool Load(const std::string& path);
  const std::vector<MetadataField>& Fields() const { return m_fields; }

 private:
  std::vector<MetadataField> m_fields;
};

using Pairs = std::vector<std::pair<std::string, std::string>>;

// The remembered (description, value) pairs of the registry.
Pairs LoadRememberedPairs(const std::string& application);
// Replaces the remembered pairs, old and new in one settings transaction (a failure keeps the
// old ones); false when the settings cannot be written.
bool StoreRememberedPairs(const std::string& application, const Pairs& pairs);

class CMetadataForm {
 public:
  struct sRow {
    const MetadataField* field;
    std::string value;  // the text shown in the value cell
  };

  // Fills the rows: each field's default, or (when empty) the remembered value of the same
  // description, compared on at most 255 characters. Decimal values show as "%0.3lf"; date
  // and time fields show the current local date or time.
  CMetadataForm(const MetadataConfiguration& configuration, const std::string& application);

  std::vector<sRow>& Rows() { return m_rows; }
  // The rows' values may be edited through Rows() unless the field is read-only.
  bool SetValue(std::size_t row, const std::string& value);

  // OK: checks each row in order; on the first failure returns false with the message and
  // the row; otherwise stores the pairs in the registry and returns true.
  bool Accept(std::string& message, std::size_t& failedRow);
  const Pairs& Result() const { return m_result; }

  static bool IsIntegerText(const std::string& text);
  static bool IsDecimalText(const std::string& text);

 private:
  std::string m_application;
  std::vector<sRow> m_rows;
  Pairs m_result;
};

// The metadata lines written at the top of an export file: "#[MetadataBegin]", one
// "#[<name>]<value>" per pair and "#[MetadataEnd]" (without line ends).
std::vector<std::string> MetadataLines(const Pairs& pairs);

}  // namespace Metadata
