#pragma once
// The writers the gridded-points export hands its points to: the text writer here, the terrain
// matrix writer with the terrain library exchange. Call sequence: Open, Write per point, Close.

#include <string>
#include <string_view>

#include "EncodedTextFile.h"
#include "GridExportSettings.h"

namespace Vyk::Melvo::Imports {

class CGridXWriter {
 public:
  virtual ~CGridXWriter() = default;
  // False when the target cannot be created; Error then names the file.
  virtual bool Open(const std::string& path, const GriddedPointsSettings& settings) = 0;
  virtual bool Write(double x, double y, double value) = 0;
  // Finishes the file; false when writing it failed (Error names the file).
  virtual bool Close() = 0;
  virtual const std::string& Error() const = 0;
  // A writer that must know, before Open, the lattice-aligned extent of the points, the source's
  // cell size and the range of the values says so here and is handed them through TakeSource.
  virtual bool WantsSource() const { return false; }
  virtual void TakeSource(double left, double bottom, double right, double top, double cellSize, double lowest,
                          double highest) {}
  // After Close: what the user should know of a finished file (points left out), or "".
  virtual std::string Notice() const { return {}; }
};

// Points as text lines "%.3lf<sep>%.3lf<sep>%.3lf\r\n" in the chosen encoding and separator.
class CGridAsciiWriter : public CGridXWriter {
 public:
  bool Open(const std::string& path, const GriddedPointsSettings& settings) override;
  bool Write(double x, double y, double value) override;
  bool Close() override;
  const std::string& Error() const override { return m_file.Error(); }
  // Writes text as it stands (metadata lines; the caller gives the line end).
  bool WriteLine(std::string_view text) { return m_file.WriteLine(text); }

 private:
  Vyk::Format::CEncodedTextFile m_file;
  char m_separator = ',';
};

}  // namespace Vyk::Melvo::Imports
