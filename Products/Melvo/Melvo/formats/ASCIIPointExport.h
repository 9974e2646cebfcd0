#pragma once
// Exporting the survey's soundings to point text files through a layout: into one file, or into
// one file per survey line named after its line file. Areas, sounding classes, an optional
// datum transformation and the metadata pairs of the export form come in the settings.

#include <cstdint>
#include <string>
#include <vector>

#include "ASCIILayout.h"
#include "ExportMetadata.h"
#include "IProgress.h"
#include "PositionConversion.h"
#include "RealPolygon.h"

namespace VYK::ZLD2 {
class CZLD;
}

namespace Vyk::Format::ASCII {

enum SoundingClass : int { kEnabled = 0, kAll = 1, kDisabled = 2, kSpotSoundings = 3 };

struct AsciiExportSettings {
  // Empty for the entire survey; else the polygon of the chosen area (3-D view, slice view or
  // selected polygon), which the caller takes from its views.
  CRealPolygon area;
  int soundingClass = kEnabled;
  bool filePerLine = false;
  // Null for no transformation.
  IExportTransformation* transformation = nullptr;
  // For latitude and longitude without a transformation.
  IPositionConversion* conversion = nullptr;
  // The layout list and the chosen index (option "AsciiExportLayout").
  std::vector<CLayout> layouts;
  int layoutIndex = 0;
  // A file, or with filePerLine a folder.
  std::string target;
  // The metadata form's pairs, written at the top of each file (not under a Cyclone header).
  Metadata::Pairs metadata;
  // At most this many per-line files are kept open at once; the others are closed and opened
  // again to append (a large survey has more lines than a process may open files).
  int maxOpenFiles = 64;
};

struct sExportResult {
  bool ok = false;
  int64_t written = 0;
  std::vector<std::string> files;   // the files written
  std::vector<std::string> errors;  // each naming its file
};

sExportResult ExportAscii(VYK::ZLD2::CZLD& model, const AsciiExportSettings& settings, IProgress* progress);

// The chart classification letters of a sounding's flags: empty unless it is a spot sounding
// (0x200); "g" for 0x1000, then one of q, s, d, u (without 0x2000) or v, r, x (with it).
std::string ClassificationText(uint16_t flags);

// A file name made from a stored line-file name: folders stripped, characters a file name
// cannot hold replaced, the extension replaced by ".pts"; a name already used gets "_2", "_3"...
std::string LineFileName(const std::string& lineFile, std::vector<std::string>& used);

}  // namespace Vyk::Format::ASCII
