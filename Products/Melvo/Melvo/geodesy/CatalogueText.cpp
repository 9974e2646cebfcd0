/*
 * Reads a catalogue file into UTF-8 lines and takes fields and numbers out of them. ReadLines is
 * the one step that touches the disk or talks to the user; the others work on text already in
 * memory. SplitFields and Trim return views into the text they are given, so that text must
 * outlive the fields. The number readers rest on std::from_chars, which ignores the locale but
 * takes neither leading blanks nor a plus sign, so both are removed first.
 */
#include "CatalogueText.h"

#include <charconv>
#include <cstdint>

#include "ReplaceFile.h"
#include "Unicode.h"
#include "UserInterface.h"

namespace Vyk::Geo::Catalogue {

namespace {

// The catalogues are a few hundred lines; anything near this is not one.
constexpr std::size_t kMaxCatalogueBytes = 16u << 20;

// Spelled out instead of calling isspace, which follows the locale and is undefined for the
// negative char values that UTF-8 bytes can have.
bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\f'; }

char LowerAscii(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

}  // namespace

bool ReadLines(const std::string& path, std::vector<std::string>& lines) {
  lines.clear();
  std::string bytes, error;
  switch (ReadWholeFile(path, bytes, error)) {
    case FileIoResult::CannotOpen:
      return false;
    case FileIoResult::IoError:
      Ui::Message(error.empty() ? path + ": cannot read the file" : error, "Melvo", Ui::MessageKind::Warning);
      return false;
    case FileIoResult::Ok:
      break;
  }
  if (bytes.size() > kMaxCatalogueBytes) {
    Ui::Message(path + ": the file is too large for a catalogue (" + std::to_string(bytes.size()) + " bytes)", "Melvo",
                Ui::MessageKind::Warning);
    return false;
  }
  const std::string text = NarrowTextToUtf8(bytes);
  std::size_t start = 0;
  // A line end closes a line and does not open another: "a\nb\n" and "a\nb" both give two lines,
  // while "a\n\nb" gives three with an empty one in the middle.
  while (start < text.size()) {
    std::size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    std::string line = text.substr(start, end - start);
    if (!line.empty() && line.back() == '\r') line.pop_back();
    lines.push_back(std::move(line));
    start = end + 1;
  }
  return true;
}

// Empty fields are kept, so positions stay fixed: "a,,b" gives three fields, and an empty line
// gives one empty field.
std::vector<std::string_view> SplitFields(std::string_view line, char separator) {
  std::vector<std::string_view> fields;
  std::size_t start = 0;
  for (;;) {
    const std::size_t end = line.find(separator, start);
    if (end == std::string_view::npos) {
      fields.push_back(line.substr(start));
      return fields;
    }
    fields.push_back(line.substr(start, end - start));
    start = end + 1;
  }
}

std::string_view Trim(std::string_view text) {
  while (!text.empty() && IsBlank(text.front())) text.remove_prefix(1);
  while (!text.empty() && IsBlank(text.back())) text.remove_suffix(1);
  return text;
}

int ParseInt(std::string_view text) {
  while (!text.empty() && IsBlank(text.front())) text.remove_prefix(1);
  if (!text.empty() && text.front() == '+') text.remove_prefix(1);
  int64_t value = 0;
  const auto r = std::from_chars(text.data(), text.data() + text.size(), value);
  // On overflow from_chars leaves value untouched, so the sign has to come from the text. There is
  // a first character to look at, since overflow needs digits.
  if (r.ec == std::errc::result_out_of_range) return text.front() == '-' ? INT32_MIN : INT32_MAX;
  if (r.ec != std::errc()) return 0;
  if (value > INT32_MAX) return INT32_MAX;
  if (value < INT32_MIN) return INT32_MIN;
  return static_cast<int>(value);
}

double ParseDouble(std::string_view text) {
  while (!text.empty() && IsBlank(text.front())) text.remove_prefix(1);
  if (!text.empty() && text.front() == '+') text.remove_prefix(1);
  double value = 0.0;
  const auto r = std::from_chars(text.data(), text.data() + text.size(), value);
  return r.ec == std::errc() ? value : 0.0;
}

int ParseVersionLine(std::string_view line) {
  // The V must be a capital in the first column: "V12" gives 12, " V12" gives 0.
  if (line.empty() || line.front() != 'V') return 0;
  return ParseInt(line.substr(1));
}

bool EqualsTrimmedNoCase(std::string_view a, std::string_view b) {
  a = Trim(a);
  b = Trim(b);
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (LowerAscii(a[i]) != LowerAscii(b[i])) return false;
  return true;
}

}  // namespace Vyk::Geo::Catalogue
