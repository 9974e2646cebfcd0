#pragma once
// Importing point text files into the open survey's terrain model: each file becomes a line
// file with one pseudo system, transducer and ping ("<ASCII import>", "<ASCII import device>",
// ID 100000), and each decoded line with a height becomes a sounding of that ping.

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "ASCIILayout.h"
#include "IProgress.h"
#include "PositionConversion.h"
#include "RealPolygon.h"

namespace VYK::ZLD2 {
class CZLD;
}

namespace Vyk::Format::ASCII {

struct AsciiImportSettings {
  std::vector<std::string> files;
  CLayout layout;
  double verticalScale = 1.0;
  // With onlyInside, points outside the area polygon are rejected.
  CRealPolygon area;
  bool onlyInside = false;
  // Needed for geographic layouts (latitude and longitude without easting and northing).
  IPositionConversion* conversion = nullptr;
};

// What the import of one file did.
struct sImportFileResult {
  bool read = false;           // the file was read as text
  int64_t added = 0;           // soundings added
  int64_t failedLines = 0;     // lines that did not decode or whose position did not convert (empty lines are passed over)
  int64_t firstFailedLine = 0; // 1-based line number of the first of them
  int64_t rejected = 0;        // outside the area
  std::string error;           // why a file was not read
};

// Imports one file. progress may be null; the bar runs from barStart over barShare (0..1).
sImportFileResult ImportAsciiFile(VYK::ZLD2::CZLD& model, const std::string& path, const CLayout& layout,
                                  const AsciiImportSettings& settings, IProgress* progress, double barStart = 0.0,
                                  double barShare = 1.0);

// The import command after its dialogs: every file in turn, each with its result line in the
// progress list ("Importing file: %s.", "Success: Imported %d samples." with the failed lines,
// or "Failed. File '%s' is NOT imported."); then updateZoomGrid (the document rebuilds its
// display grids over the model's whole extent). Returns the soundings added.
int64_t ImportAscii(VYK::ZLD2::CZLD& model, const AsciiImportSettings& settings, IProgress& progress,
                    const std::function<void()>& updateZoomGrid = {});

// The quality word of an imported point: THU and TVU in hundredths, each rounded to the nearest
// hundredth (halves away from zero) and clamped to +-32767 (low half THU, high half TVU, each a
// signed 16-bit value; not a number counts 0), or the bits of the single-precision Q value.
uint32_t TpeQualityWord(double thu, double tvu);
uint32_t QQualityWord(double q);
// The name of the model's quality value for messages ("Q value" when it has none).
std::string QualityName(const VYK::ZLD2::CZLD& model);

}  // namespace Vyk::Format::ASCII
