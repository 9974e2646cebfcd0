#pragma once
// CDIAReader reads the points of a Donar DIA text file; CZLDImportFromDIA adds them to a terrain
// model.
//
// The reader knows two section markers: a line beginning "[W3H]" opens a header section, whose
// lines are skipped, and a line beginning "[WRD]" opens a data section. Lines before the first
// "[WRD]" are never data. A data line holds items separated by ':'; an item holds x;y;z, each a
// decimal count of hundredths with an optional sign after leading blanks, ending at the first
// other character ("-1234/0" reads -1234; a field without digits reads 0). An empty item (such
// as the one after a closing ':') ends its line. Lines lose a trailing carriage return, so a
// file written on Windows reads as one written here.

#include <cstdint>
#include <fstream>
#include <string>

#include "ZLDImport.h"

namespace VYK::ZLD2 {

class CDIAReader {
 public:
  CDIAReader() = default;
  virtual ~CDIAReader();
  CDIAReader(const CDIAReader&) = delete;
  CDIAReader& operator=(const CDIAReader&) = delete;

  // 1 on success, 0 when the file cannot be opened.
  int Open(const std::string& path);
  // 1 when a point was read into x, y, z; 0 at the end of the file or on an item that cannot be
  // read. HasError() tells the two apart.
  int ReadPoint(double& x, double& y, double& z);
  // The byte position reached divided by the file length: 0 at the start, 1 at the end.
  double GetProgress() const;
  void Rewind();
  void Close();

  // True once an item with fewer than three fields, or a field beyond the integer range, ended
  // the reading; ErrorLine() is its line number (from 1) and ErrorText() what was wrong.
  bool HasError() const { return m_errorLine != 0; }
  int64_t ErrorLine() const { return m_errorLine; }
  const std::string& ErrorText() const { return m_errorText; }

 private:
  bool NextDataLine();
  bool ReadLine();

  std::ifstream m_file;
  std::string m_line;
  double m_length = 1.0;
  int32_t m_item = 0;
  int32_t m_header = 1;
  int64_t m_position = 0;  // bytes consumed by the lines read
  int64_t m_lineNumber = 0;
  int64_t m_errorLine = 0;
  std::string m_errorText;
};

// The Donar import: every point of a DIA file through the transform into the terrain model.
// Results: 0 all points read, 1 the file cannot be opened, 103 a malformed item ended the
// reading (reported through the user-interface callback with the file and line; the points
// before it stay added), 105 the progress object asked to stop. The pre-filter switch is not
// used.
class CZLDImportFromDIA : public CZLDImport {
 public:
  using CZLDImport::CZLDImport;
  int32_t ImportFile(IZLDTransform& transform, IProgress& progress, double zFactor, bool preFilter) override;
};

}  // namespace VYK::ZLD2
