#include "GridXWriter.h"

#include <cstdio>

namespace Vyk::Melvo::Imports {

bool CGridAsciiWriter::Open(const std::string& path, const GriddedPointsSettings& settings) {
  m_separator = Vyk::Format::SeparatorCharacter(settings.separator);
  return m_file.Open(path, settings.encoding);
}

bool CGridAsciiWriter::Write(double x, double y, double value) {
  char line[128];
  const int n = std::snprintf(line, sizeof line, "%.3lf%c%.3lf%c%.3lf\r\n", x, m_separator, y, m_separator, value);
  if (n < 0) return false;
  if (static_cast<std::size_t>(n) < sizeof line) return m_file.WriteLine(std::string_view(line, n));
  std::string longLine(static_cast<std::size_t>(n) + 1, '\0');  // absurd values: written whole
  std::snprintf(longLine.data(), longLine.size(), "%.3lf%c%.3lf%c%.3lf\r\n", x, m_separator, y, m_separator, value);
  longLine.pop_back();
  return m_file.WriteLine(longLine);
}

bool CGridAsciiWriter::Close() { return m_file.Commit(); }

}  // namespace Vyk::Melvo::Imports
