#pragma once
// The height profile as text: one line per output point, x, y and the scaled height (or
// latitude, longitude and height), in one of the four text encodings, written through a
// temporary file that replaces the target only when every byte is written.

#include <string>
#include <vector>

#include "PositionConversion.h"

namespace Vyk::Melvo::Imports {

struct sHeightProfilePoint {
  double x = 0.0, y = 0.0, height = 0.0;
  double distance = 0.0;  // along the whole profile
};

// One segment's points in order of distance (none when its corridor held no soundings).
struct sHeightProfileSegment {
  std::vector<sHeightProfilePoint> points;
};

struct HeightProfileExportSettings {
  double verticalScale = 1.0;
  int encoding = 0;   // 0 and 3 single bytes, 1 a zero byte before each byte, 2 one after
  int separator = 0;  // 0 comma, 1 TAB, 2 space
  int layout = 0;     // 0 easting northing depth, 1 latitude longitude depth
  double step = 0.0;  // sampling distance; at most 0.0001: every profile point
};

// The points written: every point of the profile in order, or with a sampling step the points
// at distances 0, step, 2 step, ... along the whole profile, each interpolated between the two
// points of one segment around it (a distance in the gap between two segments gives none).
std::vector<sHeightProfilePoint> HeightProfileOutputPoints(const std::vector<sHeightProfileSegment>& profile,
                                                           double step);

// The file's bytes; false (with the reason) when a position cannot be converted.
bool FormatHeightProfile(const std::vector<sHeightProfileSegment>& profile, const HeightProfileExportSettings& settings,
                         Vyk::Format::IPositionConversion* conversion, std::string& bytes, std::string& error);

// Writes the file; false with the reason (naming the file) when nothing was written. The
// geographic layout needs a conversion; without one it is refused before a file is made.
bool ExportHeightProfile(const std::string& path, const std::vector<sHeightProfileSegment>& profile,
                         const HeightProfileExportSettings& settings, Vyk::Format::IPositionConversion* conversion,
                         std::string& error);

}  // namespace Vyk::Melvo::Imports
