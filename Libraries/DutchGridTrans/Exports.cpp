// The library's plain C exports: each sets its outputs first, then calls the procedure.
#include <algorithm>
#include <cfloat>
#include <climits>
#include <cmath>
#include <filesystem>

#include "DutchGridTrans.h"

using T = CDutchGridTrans;

int TransformBESSEL2RD(double phi, double lambda, double* x, double* y) {
  *x = 0;
  *y = 0;
  double x_pseudo, y_pseudo;
  T::rd_projection(phi, lambda, x_pseudo, y_pseudo);
  return T::rd_correction(x_pseudo, y_pseudo, *x, *y);
}

int TransformRD2BESSEL(double x, double y, double* phi, double* lambda) {
  *phi = 0;
  *lambda = 0;
  double x_pseudo, y_pseudo;
  const int error = T::inv_rd_correction(x, y, x_pseudo, y_pseudo);
  T::inv_rd_projection(x_pseudo, y_pseudo, *phi, *lambda);
  return error;
}

int TransformPSEUDORD2RD(double x, double y, double* x_out, double* y_out) {
  *x_out = 0;
  *y_out = 0;
  return T::rd_correction(x, y, *x_out, *y_out);
}

int TransformRD2PSEUDORD(double x, double y, double* x_out, double* y_out) {
  *x_out = 0;
  *y_out = 0;
  return T::inv_rd_correction(x, y, *x_out, *y_out);
}

int TransformETRS2RD(double phi, double lambda, double h, double* x, double* y, double* h_bessel) {
  *x = 0;
  *y = 0;
  *h_bessel = 0;
  return T::etrs2rd(phi, lambda, h, *x, *y, *h_bessel);
}

int TransformRD2ETRS(double x, double y, double h_bessel, double* phi, double* lambda, double* h) {
  *phi = 0;
  *lambda = 0;
  *h = 0;
  T::rd2etrs(x, y, h_bessel, *phi, *lambda, *h);
  return 0;
}

int TransformETRS2NAP(double phi, double lambda, double h, double* nap) {
  *nap = T::DUMMYERROR;
  return T::etrs2nap(phi, lambda, h, *nap);
}

int TransformNAP2ETRS(double phi, double lambda, double nap, double* h) {
  *h = T::DUMMYERROR;
  return T::nap2etrs(phi, lambda, nap, *h);
}

int TransformETRS2RDNAP(double phi, double lambda, double h, double* x, double* y, double* nap) {
  *x = 0;
  *y = 0;
  *nap = T::DUMMYERROR;
  return T::etrs2rdnap(phi, lambda, h, *x, *y, *nap);
}

int TransformRDNAP2ETRS(double x, double y, double nap, double* phi, double* lambda, double* h) {
  *phi = 0;
  *lambda = 0;
  *h = T::DUMMYERROR;
  return T::rdnap2etrs(x, y, nap, *phi, *lambda, *h);
}

int ChangePosETRS2RD(double phi, double lambda, double* x, double* y) {
  *x = 0;
  *y = 0;
  double h_bessel;
  return T::etrs2rd(phi, lambda, T::MEAN_GEOID_HEIGHT_ETRS, *x, *y, h_bessel);
}

int ChangePosRD2ETRS(double x, double y, double* phi, double* lambda) {
  *phi = 0;
  *lambda = 0;
  double h;
  T::rd2etrs(x, y, 0.0, *phi, *lambda, h);
  return 0;
}

double CalculateNLGEO2004(double phi, double lambda, double h) {
  double geoid = T::DUMMYERROR;
  if (T::nap2etrs(phi, lambda, 0.0, geoid) != 0) return T::DUMMYERROR;
  return geoid - h;
}

namespace {
// Moves a bound outwards by whole spacings until it passes target; the count of added nodes.
double Widen(double& bound, double target, double spacing, bool lower) {
  if (!(spacing > 0)) return 0;
  const double gap = lower ? bound - target : target - bound;
  if (!(gap > 0)) return 0;
  const double steps = std::ceil(gap / spacing);
  bound += lower ? -steps * spacing : steps * spacing;
  return steps;
}
}  // namespace

int MinMaxDelNLGEO2004(double* min_lat, double* max_lat, double* del_lat, double* min_lon, double* max_lon,
                       double* del_lon) {
  *min_lat = *max_lat = *del_lat = *min_lon = *max_lon = *del_lon = 0;
  int16_t nx = 0, ny = 0;
  double min_x, max_x, min_y, max_y, min_value, max_value;
  const std::string file = (std::filesystem::path(T::files_folder()) / T::GRID_FILE_GEOID).string();
  if (T::files_folder().empty() ||
      T::read_grd_file_header(file, nx, ny, min_x, max_x, min_y, max_y, min_value, max_value) != 0)
    return 0;
  *min_lat = min_y;
  *max_lat = max_y;
  *min_lon = min_x;
  *max_lon = max_x;
  double count_lat = std::max<int>(ny, 0), count_lon = std::max<int>(nx, 0);
  if (ny > 1) *del_lat = (max_y - min_y) / (ny - 1);
  if (nx > 1) *del_lon = (max_x - min_x) / (nx - 1);
  double lo_lat, hi_lat, lo_lon, hi_lon, lo_g, hi_g;
  if (T::xml_boundaries(T::REF_ETRS, lo_lat, hi_lat, lo_lon, hi_lon, lo_g, hi_g) == 0) {
    count_lat += Widen(*min_lat, lo_lat, *del_lat, true);
    count_lat += Widen(*max_lat, hi_lat, *del_lat, false);
    count_lon += Widen(*min_lon, lo_lon, *del_lon, true);
    count_lon += Widen(*max_lon, hi_lon, *del_lon, false);
  }
  const double count = count_lat * count_lon;
  return count >= static_cast<double>(INT_MAX) ? INT_MAX : static_cast<int>(count);
}

void DutchGridTrans() { T::main(); }
