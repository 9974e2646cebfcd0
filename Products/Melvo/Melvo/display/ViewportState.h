#pragma once
// The geometry of a view as the viewport keeps it and copies it into its history: centre, device
// rectangle, scale, rotation, zoom step and the resolution of the device.

#include <cstdint>

namespace Vyk::DisplayManagers {

// A geographic position (x = longitude, y = latitude, degrees) or a projected one.
struct point {
  double x = 0.0, y = 0.0;
  bool operator==(const point&) const = default;
};

struct sViewportState {
  static constexpr double kMinScale = 0.01;
  static constexpr double kMaxScale = 100000000.0;

  bool changed = true;  // set by every setter that changes a value; cleared once applied
  double centreLon = 0.0, centreLat = 0.0;
  int32_t left = 0, top = 0, right = 300, bottom = 300;
  double scale = 1000.0;  // denominator of the chart scale
  double rotation = 0.0;  // degrees
  double zoomStep = 0.85;
  double pixelsPerMmX = 0.1, pixelsPerMmY = 0.1;
  int32_t horzRes = 0, vertRes = 0, horzSize = 0, vertSize = 0;

  // Centre, rectangle, scale, rotation and zoom step.
  bool SameView(const sViewportState& other) const {
    return centreLon == other.centreLon && centreLat == other.centreLat && left == other.left && top == other.top &&
           right == other.right && bottom == other.bottom && scale == other.scale && rotation == other.rotation &&
           zoomStep == other.zoomStep;
  }
  bool operator==(const sViewportState& other) const { return SameView(other); }
  // Copies the view (centre, rectangle, scale, rotation, zoom step) and sets the changed flag
  // when it differed; the resolution fields stay.
  void AssignView(const sViewportState& other);

  // Screen extents in metres.
  double WidthMetres() const { return WidthPixels() * 0.001 / pixelsPerMmX; }
  double HeightMetres() const { return HeightPixels() * 0.001 / pixelsPerMmY; }
  // Without overflow, whatever the rectangle holds.
  int64_t WidthPixels() const { return int64_t{right} - left; }
  int64_t HeightPixels() const { return int64_t{bottom} - top; }
  // Nautical miles from the centre to the nearer edge at this scale; 1 when either extent is 0.
  double RangeFromScale(double s) const;
  double Range() const { return RangeFromScale(scale); }
  // The scale that shows r nautical miles to the nearer edge; 1 when either extent is 0.
  double ScaleFromRange(double r) const;
  // The centre longitude lies outside [-90, 90].
  bool IsLongitudeWrapped() const { return centreLon < -90.0 || centreLon > 90.0; }
};

}  // namespace Vyk::DisplayManagers
