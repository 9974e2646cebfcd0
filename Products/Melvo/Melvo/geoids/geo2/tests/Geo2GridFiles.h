#pragma once
// Hand-made grid files for the geo2 tests, laid out from each format's published definition (not
// by any writer of ours).

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "Geo2TestSupport.h"

namespace Vyk::geo2::test {

// Surfer 6 binary grid: "DSBB", nx, ny (int16), x lo/hi, y lo/hi, z lo/hi (doubles), then the
// rows from y lo up, each from x lo.
inline Bytes SurferGrid(int nx, int ny, double xlo, double xhi, double ylo, double yhi, double zlo, double zhi,
                        const std::function<float(int, int)>& value) {
  Bytes b;
  b.text("DSBB", 4).put<int16_t>(static_cast<int16_t>(nx)).put<int16_t>(static_cast<int16_t>(ny));
  b.put(xlo).put(xhi).put(ylo).put(yhi).put(zlo).put(zhi);
  for (int j = 0; j < ny; ++j) {
    for (int i = 0; i < nx; ++i) b.put(value(i, j));
  }
  return b;
}

// The binary model grid: six floats (first axis min, max, step, second axis min, max, step),
// then the nodes from the north-west corner, rows running east.
inline Bytes ModelGrid(const float header[6], int nx, int ny, const std::function<float(int, int)>& value) {
  Bytes b;
  for (int k = 0; k < 6; ++k) b.put(header[k]);
  for (int j = ny - 1; j >= 0; --j) {
    for (int i = 0; i < nx; ++i) b.put(value(i, j));
  }
  return b;
}

// NGS geoid grid: south latitude, west longitude, latitude and longitude step (doubles), row and
// column counts and kind 1 (int32), then the rows from the south, each from the west.
inline Bytes NgsGrid(double lat0, double lon0, double dlat, double dlon, int nla, int nlo,
                     const std::function<float(int, int)>& value, int32_t kind = 1) {
  Bytes b;
  b.put(lat0).put(lon0).put(dlat).put(dlon).put<int32_t>(nla).put<int32_t>(nlo).put<int32_t>(kind);
  for (int j = 0; j < nla; ++j) {
    for (int i = 0; i < nlo; ++i) b.put(value(i, j));
  }
  return b;
}

// NRCan binary grid (BYN): boundaries in arc-seconds (south, north, west, east; int32), the
// spacings (int16 latitude, longitude), then global, type, factor (double at 24), data size,
// datum words; the rows from the north, each from the west, as int32.
inline Bytes NrcanGrid(int32_t south, int32_t north, int32_t west, int32_t east, int16_t dlat, int16_t dlon,
                       double factor, const std::function<int32_t(int, int)>& value) {
  Bytes b;
  b.put(south).put(north).put(west).put(east).put(dlat).put(dlon);
  b.put<int16_t>(0).put<int16_t>(1);            // global, type 1 (geoid heights)
  b.put(factor);                                // 24
  b.put<int16_t>(4).put<int16_t>(0);            // 32 data size, vertical datum
  b.put<int16_t>(0).put<int16_t>(0);            // 36 description, sub-type
  b.put<int16_t>(0).put<int16_t>(0);            // 40 datum, ellipsoid
  b.put<int16_t>(1).put<int16_t>(0);            // 44 byte order (LSB), scale
  b.put<int16_t>(1).zeros(6);                   // 48
  b.zeros(80 - b.size());
  const int nx = (east - west) / dlon + 1;
  const int ny = (north - south) / dlat + 1;
  for (int j = ny - 1; j >= 0; --j) {
    for (int i = 0; i < nx; ++i) b.put(value(i, j));
  }
  return b;
}

// NADCON grid (.las/.los): 56 characters of identification, "NADGRD  ", nc, nr, nz (int32), x
// min, dx, y min, dy, angle (floats), padded to a row; every row a word and nc floats, from the
// south, each from the west.
inline Bytes NadconGrid(int nc, int nr, int nz, float xmin, float dx, float ymin, float dy,
                        const std::function<float(int, int)>& value) {
  Bytes b;
  b.text("NADCON EXTRACTED REGION", 56).text("NADGRD", 8);
  b.put<int32_t>(nc).put<int32_t>(nr).put<int32_t>(nz).put(xmin).put(dx).put(ymin).put(dy).put(0.0f);
  b.zeros(static_cast<std::size_t>(nc + 1) * 4 - b.size());
  for (int j = 0; j < nr; ++j) {
    b.put<int32_t>(0);
    for (int i = 0; i < nc; ++i) b.put(value(i, j));
  }
  return b;
}

// One NTv2 sub-file: extents in the file's unit (west-positive longitudes) and the shifts of each
// node (latitude shift, longitude shift west-positive) by column (x increasing east) and row.
struct NtSub {
  std::string name;
  std::string parent = "NONE";
  double sLat = 0, nLat = 0, eLong = 0, wLong = 0, latInc = 0, longInc = 0;
  std::function<std::pair<float, float>(int, int)> shift;
  int nx() const { return static_cast<int>(std::lround((wLong - eLong) / longInc)) + 1; }
  int ny() const { return static_cast<int>(std::lround((nLat - sLat) / latInc)) + 1; }
};

inline void NtRecordInt(Bytes& b, const char* key, int32_t v) { b.text(key, 8).put(v).zeros(4); }
inline void NtRecordDouble(Bytes& b, const char* key, double v) { b.text(key, 8).put(v); }
inline void NtRecordText(Bytes& b, const char* key, const std::string& v) { b.text(key, 8).text(v, 8); }

// An NTv2 file: the overview, then every sub-file header and its records (rows from the south,
// each from the east), then "END".
inline Bytes Ntv2File(const std::vector<NtSub>& subs, const std::string& gsType = "SECONDS",
                      double majorF = 6378137.0, double minorF = 6356752.314140356, double majorT = 6378137.0,
                      double minorT = 6356752.314245179) {
  Bytes b;
  NtRecordInt(b, "NUM_OREC", 11);
  NtRecordInt(b, "NUM_SREC", 11);
  NtRecordInt(b, "NUM_FILE", static_cast<int32_t>(subs.size()));
  NtRecordText(b, "GS_TYPE", gsType);
  NtRecordText(b, "VERSION", "NTv2.0");
  NtRecordText(b, "SYSTEM_F", "ETRS89");
  NtRecordText(b, "SYSTEM_T", "WGS84");
  NtRecordDouble(b, "MAJOR_F", majorF);
  NtRecordDouble(b, "MINOR_F", minorF);
  NtRecordDouble(b, "MAJOR_T", majorT);
  NtRecordDouble(b, "MINOR_T", minorT);
  for (const NtSub& s : subs) {
    NtRecordText(b, "SUB_NAME", s.name);
    NtRecordText(b, "PARENT", s.parent);
    NtRecordText(b, "CREATED", "20200101");
    NtRecordText(b, "UPDATED", "20200101");
    NtRecordDouble(b, "S_LAT", s.sLat);
    NtRecordDouble(b, "N_LAT", s.nLat);
    NtRecordDouble(b, "E_LONG", s.eLong);
    NtRecordDouble(b, "W_LONG", s.wLong);
    NtRecordDouble(b, "LAT_INC", s.latInc);
    NtRecordDouble(b, "LONG_INC", s.longInc);
    NtRecordInt(b, "GS_COUNT", s.nx() * s.ny());
    for (int j = 0; j < s.ny(); ++j) {
      for (int k = 0; k < s.nx(); ++k) {
        const int i = s.nx() - 1 - k;  // stored from the east
        const auto [dlat, dlon] = s.shift(i, j);
        b.put(dlat).put(dlon).put(0.0f).put(0.0f);
      }
    }
  }
  b.text("END", 8).zeros(8);
  return b;
}

}  // namespace Vyk::geo2::test
