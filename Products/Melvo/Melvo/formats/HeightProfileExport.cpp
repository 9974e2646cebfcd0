/*
 * Turns a segmented height profile into delimited text and writes it to disk. ExportHeightProfile
 * has FormatHeightProfile build the bytes, which in turn takes its points from
 * HeightProfileOutputPoints, scales their heights and prints them. The bytes go to
 * ReplaceFileContent once the whole profile is formatted, so a position that cannot be converted
 * stops the export before the target is touched. A failing step returns false with its reason in
 * `error`, and the export function adds the path.
 */
#include "HeightProfileExport.h"

#include <cmath>

#include "DocumentDialogModels.h"
#include "EncodedTextFile.h"
#include "ReplaceFile.h"

namespace Vyk::Melvo::Imports {

namespace {

constexpr double kEveryPointStep = 0.0001;

// The point at `distance` on one segment, when its points reach it.
bool PointAt(const std::vector<sHeightProfilePoint>& points, double distance, sHeightProfilePoint& out) {
  if (points.empty() || distance < points.front().distance || distance > points.back().distance) return false;
  for (std::size_t i = 0; i + 1 < points.size(); ++i) {
    const sHeightProfilePoint& a = points[i];
    const sHeightProfilePoint& b = points[i + 1];
    // The points are in order, so the first b at or past the distance closes the right interval.
    if (distance > b.distance) continue;
    const double span = b.distance - a.distance;
    // Two points at the same distance would give 0/0, so the first of them is taken. Otherwise,
    // between distances 10 and 20 with heights 4 and 6, distance 15 gives t = 0.5 and height 5.
    const double t = span > 0.0 ? (distance - a.distance) / span : 0.0;
    out.x = a.x + (b.x - a.x) * t;
    out.y = a.y + (b.y - a.y) * t;
    out.height = a.height + (b.height - a.height) * t;
    out.distance = distance;
    return true;
  }
  out = points.front();  // a single point, met exactly
  out.distance = distance;
  return true;
}

}  // namespace

std::vector<sHeightProfilePoint> HeightProfileOutputPoints(const std::vector<sHeightProfileSegment>& profile,
                                                           double step) {
  std::vector<sHeightProfilePoint> out;
  // The negated test also sends a NaN step here; in the sampling loop it would never compare
  // greater than `end`.
  if (!(step > kEveryPointStep)) {
    for (const sHeightProfileSegment& segment : profile) out.insert(out.end(), segment.points.begin(), segment.points.end());
    return out;
  }
  double end = 0.0;
  for (const sHeightProfileSegment& segment : profile)
    if (!segment.points.empty()) end = std::max(end, segment.points.back().distance);
  // Distances only grow, so `current` moves forward and no segment is searched again. With
  // segments 0 to 10 and 25 to 40 and a step of 10, distance 20 moves on to the second segment,
  // which does not reach back to it, so the output has 0, 10, 30 and 40.
  std::size_t current = 0;
  for (long long k = 0;; ++k) {
    // Multiplying keeps rounding errors from adding up over many steps, as a running sum would.
    const double distance = static_cast<double>(k) * step;
    if (distance > end) break;
    // Segments run in order of distance: move on past the ones that end before this distance.
    while (current < profile.size() &&
           (profile[current].points.empty() || profile[current].points.back().distance < distance))
      ++current;
    if (current == profile.size()) break;
    sHeightProfilePoint point;
    if (PointAt(profile[current].points, distance, point)) out.push_back(point);
  }
  return out;
}

bool FormatHeightProfile(const std::vector<sHeightProfileSegment>& profile, const HeightProfileExportSettings& settings,
                         Vyk::Format::IPositionConversion* conversion, std::string& bytes, std::string& error) {
  const char separator = Vyk::Format::SeparatorCharacter(settings.separator);
  std::string text;
  for (const sHeightProfilePoint& p : HeightProfileOutputPoints(profile, settings.step)) {
    const double height = p.height * settings.verticalScale;
    if (settings.layout == 1) {
      double latitude = 0.0, longitude = 0.0;
      if (!conversion || !conversion->GridToGeographic(p.x, p.y, latitude, longitude)) {
        // `bytes` is still untouched here, so a failed call leaves the caller's old content in it.
        error = FormatNumberText("The position (%.4f, %.4f) cannot be converted to latitude and longitude.", p.x, p.y);
        return false;
      }
      text += FormatNumberText("%.8f%c%.8f%c%.2f\r\n", latitude, separator, longitude, separator, height);
    } else {
      text += FormatNumberText("%.4f%c%.4f%c%.2f\r\n", p.x, separator, p.y, separator, height);
    }
  }
  bytes.clear();
  if (settings.encoding == 1 || settings.encoding == 2) {
    bytes.reserve(text.size() * 2);
    // Line ends are widened like the rest: a comma (2C) becomes 00 2C for encoding 1 and 2C 00 for
    // encoding 2. No byte order mark is put in front.
    for (char c : text) {
      if (settings.encoding == 1) bytes.push_back('\0');
      bytes.push_back(c);
      if (settings.encoding == 2) bytes.push_back('\0');
    }
  } else {
    bytes = std::move(text);
  }
  return true;
}

bool ExportHeightProfile(const std::string& path, const std::vector<sHeightProfileSegment>& profile,
                         const HeightProfileExportSettings& settings, Vyk::Format::IPositionConversion* conversion,
                         std::string& error) {
  // FormatHeightProfile tests the conversion point by point, so without this check an empty
  // profile would pass and be written.
  if (settings.layout == 1 && !conversion) {
    error = "The survey's grid has no conversion to latitude and longitude; \"" + path + "\" was not written.";
    return false;
  }
  std::string bytes;
  if (!FormatHeightProfile(profile, settings, conversion, bytes, error)) {
    error += " \"" + path + "\" was not written.";
    return false;
  }
  std::string reason;
  if (ReplaceFileContent(path, bytes, reason) != FileIoResult::Ok) {
    error = "\"" + path + "\" could not be written" + (reason.empty() ? std::string(".") : " (" + reason + ").");
    return false;
  }
  return true;
}

}  // namespace Vyk::Melvo::Imports
