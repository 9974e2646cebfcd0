/*
 * Reads points from a text file and feeds them to a model. Lines count as data only after a [WRD]
 * marker and until a [W3H] marker; a data line holds items separated by ':', each with three
 * integers separated by ';'. CDIAReader hands out one point per ReadPoint call and remembers its
 * place in the current line through m_item. ReadPoint returns 0 both at the end and on damage, so
 * the caller has to ask HasError afterwards, as ImportFile does.
 */
#include "DIAReader.h"

#include <charconv>
#include <cstdio>
#include <filesystem>
#include <string_view>

#include "FormatString.h"
#include "PathHelpers.h"
#include "UserInterface.h"
#include "ZLD.h"

namespace VYK::ZLD2 {

namespace {

enum class eField { Value, Empty, OutOfRange };

// One field: blanks, an optional sign, digits; whatever follows the digits is ignored.
eField ParseField(std::string_view field, int64_t& value) {
  std::size_t i = 0;
  while (i < field.size() && (field[i] == ' ' || field[i] == '\t' || field[i] == '\n' || field[i] == '\v' ||
                              field[i] == '\f' || field[i] == '\r'))
    ++i;
  bool negative = false;
  if (i < field.size() && (field[i] == '+' || field[i] == '-')) negative = field[i++] == '-';
  std::size_t end = i;
  while (end < field.size() && field[end] >= '0' && field[end] <= '9') ++end;
  value = 0;
  // "12ab" gives 12, while "abc" or a field of blanks gives 0 and is no error. Only a field
  // without any characters is rejected, and ReadPoint does that.
  if (end == i) return eField::Value;  // no digits: 0
  uint64_t magnitude = 0;
  auto result = std::from_chars(field.data() + i, field.data() + end, magnitude);
  // Up to 2^53 every integer fits a double exactly, which the later conversion to coordinates
  // depends on.
  if (result.ec != std::errc() || magnitude > (uint64_t{1} << 53)) return eField::OutOfRange;
  value = negative ? -static_cast<int64_t>(magnitude) : static_cast<int64_t>(magnitude);
  return eField::Value;
}

// The item at `index` of a line (items separated by ':'); empty beyond the last one.
std::string_view ItemAt(std::string_view line, int32_t index) {
  // Searches from the line start on every call. The view points into the line, so it is valid only
  // until the next line is read.
  std::size_t start = 0;
  for (int32_t k = 0; k < index; ++k) {
    std::size_t colon = line.find(':', start);
    if (colon == std::string_view::npos) return {};
    start = colon + 1;
  }
  std::size_t colon = line.find(':', start);
  return line.substr(start, colon == std::string_view::npos ? std::string_view::npos : colon - start);
}

}  // namespace

CDIAReader::~CDIAReader() { Close(); }

int CDIAReader::Open(const std::string& path) {
  Close();
  std::error_code ec;
  if (!std::filesystem::is_regular_file(path, ec)) return 0;
  // Binary mode keeps the bytes as stored, so the position counted in ReadLine can be compared
  // with the file size.
  m_file.open(path, std::ios::in | std::ios::binary);
  if (!m_file.is_open()) return 0;
  auto size = std::filesystem::file_size(path, ec);
  m_length = ec ? 0.0 : static_cast<double>(size);
  // Starts in the skipping state: anything before the first [WRD] is passed over.
  m_header = 1;
  m_item = 0;
  m_position = 0;
  m_lineNumber = 0;
  m_errorLine = 0;
  m_errorText.clear();
  return 1;
}

bool CDIAReader::ReadLine() {
  if (!m_file.is_open() || !std::getline(m_file, m_line)) return false;
  ++m_lineNumber;
  // Counted before the carriage return is dropped: "1;2;3" ended by CR LF adds 6 + 1 bytes. A last
  // line without a line feed adds no extra byte.
  m_position += static_cast<int64_t>(m_line.size()) + (m_file.eof() ? 0 : 1);
  if (!m_line.empty() && m_line.back() == '\r') m_line.pop_back();
  return true;
}

bool CDIAReader::NextDataLine() {
  while (ReadLine()) {
    // Compares at most five characters, so shorter lines are fine and text after a marker is
    // ignored.
    if (m_line.compare(0, 5, "[W3H]") == 0) {
      m_header = 1;
    } else if (m_line.compare(0, 5, "[WRD]") == 0) {
      m_header = 0;
    } else if (m_header == 0) {
      return true;
    }
  }
  return false;
}

int CDIAReader::ReadPoint(double& x, double& y, double& z) {
  if (HasError()) return 0;
  for (;;) {
    // An index of 0 means a new line is needed. "100;250;-300:400;500;600" gives (1, 2.5, -3) on
    // the first call and (4, 5, 6) on the second; the third finds no item 2 and moves on.
    if (m_item == 0 && !NextDataLine()) return 0;
    std::string_view item = ItemAt(m_line, m_item);
    ++m_item;
    // An empty item ends the line, even if more items follow it. Blank data lines are passed over
    // the same way.
    if (item.empty()) {
      m_item = 0;
      continue;
    }
    std::string_view fields[3];
    std::size_t start = 0;
    for (int k = 0; k < 3; ++k) {
      if (start > item.size()) {
        fields[k] = {};
        continue;
      }
      std::size_t semi = item.find(';', start);
      fields[k] = item.substr(start, semi == std::string_view::npos ? std::string_view::npos : semi - start);
      // One past the end marks that no field is left, so "1;2" leaves the third field empty and is
      // reported. Fields after the third are ignored.
      start = semi == std::string_view::npos ? item.size() + 1 : semi + 1;
    }
    int64_t values[3];
    for (int k = 0; k < 3; ++k) {
      eField kind = fields[k].empty() ? eField::Empty : ParseField(fields[k], values[k]);
      if (kind != eField::Value) {
        m_errorLine = m_lineNumber;
        // m_item was already advanced, so the text counts items from 1. The length is passed along
        // because the view has no terminator.
        m_errorText = Vyk::FormatString("item %d \"%.*s\" %s", m_item, static_cast<int>(item.size()), item.data(),
                                        kind == eField::Empty ? "does not hold three values"
                                                              : "holds a value beyond the integer range");
        return 0;
      }
    }
    x = static_cast<double>(values[0]) * 0.01;
    y = static_cast<double>(values[1]) * 0.01;
    z = static_cast<double>(values[2]) * 0.01;
    return 1;
  }
}

double CDIAReader::GetProgress() const {
  // Guards the division when the size is zero or could not be read. Points from one line share the
  // same fraction, as m_position moves by whole lines.
  if (m_length <= 0.0) return 1.0;
  return static_cast<double>(m_position) / m_length;
}

void CDIAReader::Rewind() {
  if (!m_file.is_open()) return;
  // Reading to the end leaves the stream in a failed state, in which seekg would do nothing.
  m_file.clear();
  m_file.seekg(0);
  m_item = 0;
  m_header = 1;
  m_position = 0;
  m_lineNumber = 0;
  m_errorLine = 0;
  m_errorText.clear();
}

void CDIAReader::Close() {
  if (m_file.is_open()) m_file.close();
  m_length = 1.0;
}

// Returns 0 on success, 1 when the file cannot be opened, 105 when the progress callback asks to
// stop and 103 for a damaged file. Points added before a stop or an error are not taken back here.
int32_t CZLDImportFromDIA::ImportFile(IZLDTransform& transform, IProgress& progress, double zFactor, bool) {
  CDIAReader reader;
  if (!reader.Open(m_fileName)) return 1;
  ProgressInfo info;
  info.status = Vyk::FormatString("Importing %s...\n", m_fileName.c_str());
  info.title = "Importing Donar File...";
  double x = 0, y = 0, z = 0;
  while (reader.ReadPoint(x, y, z)) {
    info.fraction = reader.GetProgress();
    if (!progress.Update(info)) return 105;
    z *= zFactor;
    double tx = 0, ty = 0, tz = 0;
    // The factor is applied to z before the transform. A point for which Transform returns 0 is
    // left out, and the import goes on.
    if (transform.Transform(x, y, z, &tx, &ty, &tz) != 0) m_model->AddSounding(tx, ty, tz, 0);
  }
  if (reader.HasError()) {
    Vyk::Ui::Message(Vyk::FormatString("The Donar file %s is damaged at line %lld: %s. The points before it were "
                                       "imported.",
                                       m_fileName.c_str(), static_cast<long long>(reader.ErrorLine()),
                                       reader.ErrorText().c_str()),
                     "Melvo", Vyk::Ui::MessageKind::Error);
    return 103;
  }
  return 0;
}

}  // namespace VYK::ZLD2
