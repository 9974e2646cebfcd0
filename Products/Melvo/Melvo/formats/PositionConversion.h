#pragma once
// The coordinate conversions the point import and export need of the geodetic configuration:
// between the survey's grid and geographic positions, and the export's optional datum
// transformation. The geodetic configuration implements them over its chart-datum transforms.

namespace Vyk::Format {

class IPositionConversion {
 public:
  virtual ~IPositionConversion() = default;
  // Latitude and longitude in degrees to grid easting and northing. False (the outputs
  // unspecified) when the position cannot be converted.
  virtual bool GeographicToGrid(double latitude, double longitude, double& x, double& y) = 0;
  // Grid easting and northing to latitude and longitude in degrees; false as above.
  virtual bool GridToGeographic(double x, double y, double& latitude, double& longitude) = 0;
};

// The export's transformation: replaces easting and northing (and the height, when it is
// three-dimensional) and gives the geographic position. False (the values unspecified) when the
// position cannot be transformed: the export leaves the sounding out and says how many.
class IExportTransformation {
 public:
  virtual ~IExportTransformation() = default;
  virtual bool IsThreeDimensional() const = 0;
  virtual bool Transform(double& x, double& y, double& height, double& latitude, double& longitude) = 0;
};

}  // namespace Vyk::Format
