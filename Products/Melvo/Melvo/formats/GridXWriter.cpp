#include "GridXWriter.h"

#include <charconv>

namespace Vyk::Melvo::Imports {

bool CGridAsciiWriter::Open(const std::string& path, const GriddedPointsSettings& settings) {
  m_separator = Vyk::Format::SeparatorCharacter(settings.separator);
  return m_file.Open(path, settings.encoding);
}

// "%.3lf" through std::to_chars: the same correctly rounded digits as printf gives, whatever the
// locale, without parsing a format per number. Room for any double: 309 digits, sign, point, 3.
bool CGridAsciiWriter::Write(double x, double y, double value) {
  char line[3 * 320 + 4];
  char* at = line;
  char* const end = line + sizeof line;
  for (const double v : {x, y, value}) {
    if (at != line) *at++ = m_separator;
    at = std::to_chars(at, end, v, std::chars_format::fixed, 3).ptr;
  }
  *at++ = '\r';
  *at++ = '\n';
  return m_file.WriteLine(std::string_view(line, static_cast<std::size_t>(at - line)));
}

bool CGridAsciiWriter::Close() { return m_file.Commit(); }

}  // namespace Vyk::Melvo::Imports
