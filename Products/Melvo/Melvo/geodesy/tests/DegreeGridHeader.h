#pragma once
// For tests of the geodesy's users: a survey database header whose grid coordinates are the
// WGS 84 degrees themselves (WGS 84 as the survey datum, Plate Carrée on a sphere of radius
// 180/π metres): easting = longitude, northing = latitude, up to rounding.

#include <cstdint>
#include <cstring>
#include <vector>

#include "HdrList.h"
#include "LittleEndian.h"

namespace Vyk::Test {

inline void MakeDegreeGridHeader(Vyk::CHdrList& header) {
  std::vector<uint8_t> datum(72, 0);
  Vyk::LE::Put<int32_t>(&datum[0], 1);
  std::memcpy(&datum[4], "WGS84", 5);
  std::memcpy(&datum[23], "WGS 84", 6);
  Vyk::LE::Put<double>(&datum[48], 1.0);
  Vyk::LE::Put<double>(&datum[56], 6378137.0);
  Vyk::LE::Put<double>(&datum[64], 298.257223563);
  header.AddRecord(13, 72, datum.data(), -1);
  std::vector<uint8_t> projection(80, 0);
  Vyk::LE::Put<int32_t>(&projection[0], 15);  // Plate Carrée
  header.AddRecord(16, 80, projection.data(), -1);
  std::vector<uint8_t> parameters(104, 0);  // record 237: origin 0, 0; scale 1; radius
  parameters[12] = 'N';
  parameters[28] = 'E';
  Vyk::LE::Put<double>(&parameters[48], 1.0);
  Vyk::LE::Put<double>(&parameters[88], 57.295779513082323);
  header.AddRecord(237, 104, parameters.data(), -1);
}

}  // namespace Vyk::Test
