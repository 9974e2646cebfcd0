// The RDNAPTRANS procedure: conversions, projection, corrections, geoid and the grid files.
#include "DutchGridTrans.h"

#include <dlfcn.h>

#include <algorithm>
#include <array>
#include <charconv>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <iterator>
#include <sstream>

#include "LittleEndian.h"
#include "Markup.h"
#include "RecordLayout.h"

// One slot per grid. open_grd_file fills the header fields, load_records fills the node values on
// the first interpolation, and close_grd_file empties both. This state is shared by the whole
// process, so opening or closing must not overlap with a running transformation.
CDutchGridTrans::sGrid CDutchGridTrans::grids[CDutchGridTrans::GRID_COUNT];
// The highest area id read, not the number of areas: ids 1 and 4 give 4, and slots 2 and 3 keep
// their defaults. Loops over the areas therefore run from 1 up to and including this value.
int16_t CDutchGridTrans::xml_size = 0;
std::string CDutchGridTrans::xml_ref_xy = CDutchGridTrans::REF_RD;
std::string CDutchGridTrans::xml_ref_h = CDutchGridTrans::REF_ETRS;
// The area tables are indexed by the id itself, hence the extra element; slot 0 is never filled
// because ids start at 1. A geoid height equal to DUMMYERROR marks a slot that gives no height.
std::string CDutchGridTrans::xml_area[CDutchGridTrans::XML_AREAS + 1];
double CDutchGridTrans::xml_min_x[CDutchGridTrans::XML_AREAS + 1];
double CDutchGridTrans::xml_max_x[CDutchGridTrans::XML_AREAS + 1];
double CDutchGridTrans::xml_min_y[CDutchGridTrans::XML_AREAS + 1];
double CDutchGridTrans::xml_max_y[CDutchGridTrans::XML_AREAS + 1];
double CDutchGridTrans::xml_geoid[CDutchGridTrans::XML_AREAS + 1];
std::string CDutchGridTrans::s_folder;
std::string CDutchGridTrans::s_xml_text;

namespace {

// The header of a Surfer 6 binary grid.
struct sGrdHeader {
  std::array<uint8_t, 4> id{};
  int16_t size_x = 0;
  int16_t size_y = 0;
  double min_x = 0, max_x = 0, min_y = 0, max_y = 0, min_value = 0, max_value = 0;
};
// The offsets follow one another without a gap: 4 bytes of id, two 2-byte sizes, then six doubles,
// the last at 48 and ending at 56. They describe the file, so they must stay as they are even if
// the members of the struct are reordered.
constexpr auto kGrdHeaderLayout = Vyk::Record::Layout<sGrdHeader>(
    CDutchGridTrans::GRD_HEADER_SIZE, Vyk::Record::ArrayField(&sGrdHeader::id, 0),
    Vyk::Record::Field(&sGrdHeader::size_x, 4), Vyk::Record::Field(&sGrdHeader::size_y, 6),
    Vyk::Record::Field(&sGrdHeader::min_x, 8), Vyk::Record::Field(&sGrdHeader::max_x, 16),
    Vyk::Record::Field(&sGrdHeader::min_y, 24), Vyk::Record::Field(&sGrdHeader::max_y, 32),
    Vyk::Record::Field(&sGrdHeader::min_value, 40), Vyk::Record::Field(&sGrdHeader::max_value, 48));
static_assert(kGrdHeaderLayout.Covers());

constexpr double kDegToRad = CDutchGridTrans::PI / 180.0;
// Bound on the latitude iterations (they converge in a few steps inside the procedure's area).
constexpr int kMaxIterations = 100;

// The whole text apart from surrounding blanks must be one finite number: "52,5" fails because
// parsing stops at the comma, and "inf" fails the last test. The plus sign is skipped by hand
// because from_chars does not accept one. A failed call may already have changed value, so callers
// must look at the result first.
bool ParseDouble(const std::string& text, double& value) {
  size_t b = text.find_first_not_of(" \t\r\n");
  size_t e = text.find_last_not_of(" \t\r\n");
  if (b == std::string::npos) return false;
  const char* first = text.data() + b;
  const char* last = text.data() + e + 1;
  if (*first == '+') ++first;
  auto [ptr, ec] = std::from_chars(first, last, value);
  return ec == std::errc() && ptr == last && std::isfinite(value);
}

std::string Trimmed(const std::string& text) {
  size_t b = text.find_first_not_of(" \t\r\n");
  if (b == std::string::npos) return {};
  size_t e = text.find_last_not_of(" \t\r\n");
  return text.substr(b, e - b + 1);
}

// The constants of the RD projection, computed once.
struct sProjection {
  double e, n, m, r_sphere, phi_amersfoort_sphere, lambda_amersfoort_sphere;
  // Sets up a conformal sphere that fits the Bessel ellipsoid at Amersfoort. Latitudes pass
  // between the two through the isometric latitude q on the ellipsoid and w = n * q + m on the
  // sphere, while longitudes differ from that of Amersfoort by the factor n. Both projection
  // directions use these same values, which is what makes them each other's inverse.
  sProjection() {
    using T = CDutchGridTrans;
    const double f = 1.0 / T::INV_F_BESSEL;
    const double ee = f * (2.0 - f);
    e = std::sqrt(ee);
    const double eea = ee / (1.0 - ee);
    const double s = T::deg_sin(T::PHI_AMERSFOORT_BESSEL);
    const double c = T::deg_cos(T::PHI_AMERSFOORT_BESSEL);
    phi_amersfoort_sphere = T::deg_atan(T::deg_tan(T::PHI_AMERSFOORT_BESSEL) / std::sqrt(1.0 + eea * c * c));
    lambda_amersfoort_sphere = T::LAMBDA_AMERSFOORT_BESSEL;
    const double r1 = T::A_BESSEL * (1.0 - ee) / std::pow(std::sqrt(1.0 - ee * s * s), 3);
    const double r2 = T::A_BESSEL / std::sqrt(1.0 - ee * s * s);
    // The geometric mean of the two principal radii of curvature at Amersfoort: r1 along the
    // meridian and r2 across it.
    r_sphere = std::sqrt(r1 * r2);
    n = std::sqrt(1.0 + eea * std::pow(c, 4));
    const double q_amersfoort = T::atanh(s) - e * T::atanh(e * s);
    const double w_amersfoort = std::log(T::deg_tan(45.0 + 0.5 * phi_amersfoort_sphere));
    // Solved from w = n * q + m at Amersfoort, so that the ellipsoidal latitude of the origin
    // lands exactly on phi_amersfoort_sphere.
    m = w_amersfoort - n * q_amersfoort;
  }
};

const sProjection& Projection() {
  // Built on the first call, so it does not depend on the order in which static objects are
  // constructed, and the language makes that first call safe between threads.
  static const sProjection projection;
  return projection;
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// Helpers

double CDutchGridTrans::deg_sin(double alpha) { return std::sin(alpha * kDegToRad); }
double CDutchGridTrans::deg_cos(double alpha) { return std::cos(alpha * kDegToRad); }
double CDutchGridTrans::deg_tan(double alpha) { return std::tan(alpha * kDegToRad); }
double CDutchGridTrans::deg_asin(double a) { return std::asin(a) / kDegToRad; }
double CDutchGridTrans::deg_atan(double a) { return std::atan(a) / kDegToRad; }
// Finite only for arguments strictly between -1 and 1; at the ends the logarithm becomes infinite.
double CDutchGridTrans::atanh(double a) { return 0.5 * std::log((1.0 + a) / (1.0 - a)); }

// The three parts must carry the same sign: -5.5 degrees is -5, -30, 0, whereas -5, 30, 0 would
// give -4.5.
double CDutchGridTrans::deg_min_sec2decimal(double deg, double min, double sec) {
  return deg + min / 60.0 + sec / 3600.0;
}

void CDutchGridTrans::decimal2deg_min_sec(double decimal, int& deg, int& min, double& sec) {
  deg = static_cast<int>(decimal);
  min = static_cast<int>((decimal - deg) * 60.0);
  sec = ((decimal - deg) * 60.0 - min) * 60.0;
}

// ---------------------------------------------------------------------------------------------
// Conversions

int CDutchGridTrans::geographic2cartesian(double phi, double lambda, double h, double a, double inv_f, double& x,
                                          double& y, double& z) {
  const double f = 1.0 / inv_f;
  const double ee = f * (2.0 - f);
  const double s = deg_sin(phi);
  // The radius of curvature in the prime vertical: the distance along the normal from the surface
  // to the axis. The factor 1 - ee in z below accounts for the flattening.
  const double n = a / std::sqrt(1.0 - ee * s * s);
  x = (n + h) * deg_cos(phi) * deg_cos(lambda);
  y = (n + h) * deg_cos(phi) * deg_sin(lambda);
  z = (n * (1.0 - ee) + h) * s;
  return 0;
}

// The latitude has no simple closed form here, because n depends on the latitude being sought, so
// it is found by repeated substitution. Angles are returned in degrees.
int CDutchGridTrans::cartesian2geographic(double x, double y, double z, double a, double inv_f, double& phi,
                                          double& lambda, double& h) {
  const double f = 1.0 / inv_f;
  const double ee = f * (2.0 - f);
  const double rho = std::sqrt(x * x + y * y);
  double n = a;
  if (rho == 0.0) {
    // On the axis: a pole (or the centre).
    phi = z >= 0 ? 90.0 : -90.0;
    lambda = 0.0;
    // On the axis the surface lies at the semi-minor axis, a * sqrt(1 - ee), so the height is
    // measured from there. The general path would divide by rho, which is zero.
    h = std::fabs(z) - a * std::sqrt(1.0 - ee);
    return 0;
  }
  phi = 0.0;
  // Any start above DEG_PRECISION does; it only lets the loop begin. With phi = 0 the first pass
  // yields atan(z / rho). A position that is not a number makes diff NaN, the comparison fails and
  // the loop ends at once.
  double diff = 90.0;
  for (int i = 0; i < kMaxIterations && diff > DEG_PRECISION; ++i) {
    const double previous = phi;
    const double s = deg_sin(phi);
    n = a / std::sqrt(1.0 - ee * s * s);
    phi = deg_atan(z / rho + n * ee * (s / rho));
    diff = std::fabs(phi - previous);
  }
  // The n left by the loop belongs to the latitude before the last step, so it is computed again
  // for the final one.
  const double s = deg_sin(phi);
  n = a / std::sqrt(1.0 - ee * s * s);
  // The quadrant from both components: the same as atan(y / x) for positive x.
  lambda = std::atan2(y, x) / kDegToRad;
  // This form does not divide by cos(phi), so it also holds close to the poles, where rho /
  // cos(phi) - n would lose its precision.
  h = rho * deg_cos(phi) + z * s - n * (1.0 - ee * s * s);
  return 0;
}

// A similarity transformation with seven parameters around a pivot. The angles are in radians,
// unlike the degrees used elsewhere in this class, and delta is the deviation of the scale from 1.
// The pivot must be given in the input system: a point equal to it is neither rotated nor scaled
// and comes out as pivot + t.
int CDutchGridTrans::sim_trans(double x_in, double y_in, double z_in, double tx, double ty, double tz, double alpha,
                               double beta, double gamma, double delta, double xa, double ya, double za,
                               double& x_out, double& y_out, double& z_out) {
  // The rotation matrix R3(gamma) R2(beta) R1(alpha):
  //   a b c
  //   d e f
  //   g h i
  const double ca = std::cos(alpha), sa = std::sin(alpha);
  const double cb = std::cos(beta), sb = std::sin(beta);
  const double cg = std::cos(gamma), sg = std::sin(gamma);
  const double a = cg * cb;
  const double b = cg * sb * sa + sg * ca;
  const double c = -cg * sb * ca + sg * sa;
  const double d = -sg * cb;
  const double e = -sg * sb * sa + cg * ca;
  const double f = sg * sb * ca + cg * sa;
  const double g = sb;
  const double h = -cb * sa;
  const double i = cb * ca;
  // About the pivot: out = (1 + delta) R (in - pivot) + t + pivot.
  const double x = x_in - xa;
  const double y = y_in - ya;
  const double z = z_in - za;
  x_out = (1.0 + delta) * (a * x + b * y + c * z) + tx + xa;
  y_out = (1.0 + delta) * (d * x + e * y + f * z) + ty + ya;
  z_out = (1.0 + delta) * (g * x + h * y + i * z) + tz + za;
  return 0;
}

// Projects in two steps: from the ellipsoid to the conformal sphere, then stereographically from
// the sphere to the plane. The point is expressed as its angular distance psi and azimuth alpha
// from Amersfoort, and these become polar coordinates around the RD origin.
int CDutchGridTrans::rd_projection(double phi, double lambda, double& x_rd, double& y_rd) {
  const sProjection& p = Projection();
  const double q = atanh(deg_sin(phi)) - p.e * atanh(p.e * deg_sin(phi));
  const double w = p.n * q + p.m;
  // Inverts w = ln(tan(45 + phi / 2)): w = 0 gives 2 * 45 - 90 = 0, the equator.
  const double phi_sphere = 2.0 * deg_atan(std::exp(w)) - 90.0;
  const double delta_lambda_sphere = p.n * (lambda - p.lambda_amersfoort_sphere);
  const double s1 = deg_sin(0.5 * (phi_sphere - p.phi_amersfoort_sphere));
  const double s2 = deg_sin(0.5 * delta_lambda_sphere);
  // The haversine formula. It keeps its precision for points near Amersfoort, where a cosine of
  // psi would be too close to 1 to tell them apart.
  const double sin_half_psi_squared = s1 * s1 + s2 * s2 * deg_cos(phi_sphere) * deg_cos(p.phi_amersfoort_sphere);
  if (sin_half_psi_squared == 0.0) {
    // The origin itself (the azimuth is undefined there). A position that is not a number stays
    // one rather than landing on the origin.
    x_rd = X_AMERSFOORT_RD;
    y_rd = Y_AMERSFOORT_RD;
    return 0;
  }
  const double sin_half_psi = std::sqrt(sin_half_psi_squared);
  const double cos_half_psi = std::sqrt(1.0 - sin_half_psi_squared);
  const double tan_half_psi = sin_half_psi / cos_half_psi;
  const double sin_psi = 2.0 * sin_half_psi * cos_half_psi;
  const double cos_psi = 1.0 - 2.0 * sin_half_psi_squared;
  // The azimuth counts clockwise from north, so its sine goes with x and its cosine with y. Both
  // divide by sin_psi, which is why the origin had to be handled above.
  const double sin_alpha = deg_sin(delta_lambda_sphere) * (deg_cos(phi_sphere) / sin_psi);
  const double cos_alpha = (deg_sin(phi_sphere) - deg_sin(p.phi_amersfoort_sphere) * cos_psi) /
                           (deg_cos(p.phi_amersfoort_sphere) * sin_psi);
  const double r = 2.0 * SCALE_RD * p.r_sphere * tan_half_psi;
  x_rd = r * sin_alpha + X_AMERSFOORT_RD;
  y_rd = r * cos_alpha + Y_AMERSFOORT_RD;
  return 0;
}

// Runs the steps of rd_projection backwards: plane to polar coordinates, to the sphere, then to
// the ellipsoid. Only the last step needs iteration.
int CDutchGridTrans::inv_rd_projection(double x_rd, double y_rd, double& phi, double& lambda) {
  const sProjection& p = Projection();
  const double dx = x_rd - X_AMERSFOORT_RD;
  const double dy = y_rd - Y_AMERSFOORT_RD;
  const double r = std::sqrt(dx * dx + dy * dy);
  // At the origin there is no azimuth, so north is taken. The choice has no visible effect, since
  // psi is then practically zero and the result is Amersfoort itself.
  double sin_alpha = 0.0;
  double cos_alpha = 1.0;
  if (r >= PRECISION) {
    sin_alpha = dx / r;
    cos_alpha = dy / r;
  }
  const double psi = 2.0 * std::atan(r / (2.0 * SCALE_RD * p.r_sphere));
  const double phi_sphere = deg_asin(cos_alpha * deg_cos(p.phi_amersfoort_sphere) * std::sin(psi) +
                                     deg_sin(p.phi_amersfoort_sphere) * std::cos(psi));
  const double delta_lambda_sphere = deg_asin((sin_alpha * std::sin(psi)) / deg_cos(phi_sphere));
  lambda = delta_lambda_sphere / p.n + p.lambda_amersfoort_sphere;
  const double w = atanh(deg_sin(phi_sphere));
  const double q = (w - p.m) / p.n;
  // Solves q for the ellipsoidal latitude. With phi = 0 the eccentricity term vanishes, so the
  // first pass gives the latitude for a sphere and later passes refine it.
  phi = 0.0;
  double diff = 90.0;
  for (int i = 0; i < kMaxIterations && diff > DEG_PRECISION; ++i) {
    const double previous = phi;
    const double es = p.e * deg_sin(phi);
    phi = 2.0 * deg_atan(std::exp(q + 0.5 * p.e * std::log((1.0 + es) / (1.0 - es)))) - 90.0;
    diff = std::fabs(phi - previous);
  }
  return 0;
}

int CDutchGridTrans::rd_correction(double x_pseudo_rd, double y_pseudo_rd, double& x_rd, double& y_rd) {
  double dx = 0.0, dy = 0.0;
  const int error = grid_interpolation(x_pseudo_rd, y_pseudo_rd, GRID_DX, GRID_DY, dx, dy);
  if (error != 0) {
    x_rd = x_pseudo_rd;
    y_rd = y_pseudo_rd;
    return error;
  }
  x_rd = x_pseudo_rd - dx;
  y_rd = y_pseudo_rd - dy;
  return 0;
}

// Enters the grids with the RD position, as the pseudo RD one is not known yet. A round trip with
// rd_correction therefore differs by as much as the grid values change between those two nearby
// points.
int CDutchGridTrans::inv_rd_correction(double x_rd, double y_rd, double& x_pseudo_rd, double& y_pseudo_rd) {
  double dx = 0.0, dy = 0.0;
  const int error = grid_interpolation(x_rd, y_rd, GRID_DX, GRID_DY, dx, dy);
  if (error != 0) {
    x_pseudo_rd = x_rd;
    y_pseudo_rd = y_rd;
    return error;
  }
  x_pseudo_rd = x_rd + dx;
  y_pseudo_rd = y_rd + dy;
  return 0;
}

namespace {
struct sPivots {
  double bx, by, bz;  // Amersfoort in Bessel cartesian coordinates
  sPivots() {
    using T = CDutchGridTrans;
    T::geographic2cartesian(T::PHI_AMERSFOORT_BESSEL, T::LAMBDA_AMERSFOORT_BESSEL, T::H_AMERSFOORT_BESSEL,
                            T::A_BESSEL, T::INV_F_BESSEL, bx, by, bz);
  }
};
const sPivots& Pivots() {
  static const sPivots pivots;
  return pivots;
}
}  // namespace

// Chains ETRS89 geographic, ETRS89 cartesian, Bessel cartesian, Bessel geographic and the
// projection, without the grid correction. It needs no grid file, so grid_extension can use it
// too.
int CDutchGridTrans::etrs2pseudord(double phi, double lambda, double h, double& x_rd, double& y_rd,
                                   double& h_bessel) {
  const sPivots& pv = Pivots();
  double x_etrs, y_etrs, z_etrs;
  geographic2cartesian(phi, lambda, h, A_ETRS, INV_F_ETRS, x_etrs, y_etrs, z_etrs);
  double x_bessel, y_bessel, z_bessel;
  // The pivot has to be in ETRS89 here, so the shift from Bessel to ETRS89 is added to the Bessel
  // coordinates of Amersfoort. pseudord2etrs starts from Bessel and uses them unchanged.
  sim_trans(x_etrs, y_etrs, z_etrs, TX_ETRS_BESSEL, TY_ETRS_BESSEL, TZ_ETRS_BESSEL, ALPHA_ETRS_BESSEL,
            BETA_ETRS_BESSEL, GAMMA_ETRS_BESSEL, DELTA_ETRS_BESSEL, pv.bx + TX_BESSEL_ETRS, pv.by + TY_BESSEL_ETRS,
            pv.bz + TZ_BESSEL_ETRS, x_bessel, y_bessel, z_bessel);
  double phi_bessel, lambda_bessel;
  cartesian2geographic(x_bessel, y_bessel, z_bessel, A_BESSEL, INV_F_BESSEL, phi_bessel, lambda_bessel, h_bessel);
  rd_projection(phi_bessel, lambda_bessel, x_rd, y_rd);
  return 0;
}

int CDutchGridTrans::pseudord2etrs(double x_rd, double y_rd, double h_bessel, double& phi, double& lambda,
                                   double& h) {
  const sPivots& pv = Pivots();
  double phi_bessel, lambda_bessel;
  inv_rd_projection(x_rd, y_rd, phi_bessel, lambda_bessel);
  double x_bessel, y_bessel, z_bessel;
  geographic2cartesian(phi_bessel, lambda_bessel, h_bessel, A_BESSEL, INV_F_BESSEL, x_bessel, y_bessel, z_bessel);
  double x_etrs, y_etrs, z_etrs;
  sim_trans(x_bessel, y_bessel, z_bessel, TX_BESSEL_ETRS, TY_BESSEL_ETRS, TZ_BESSEL_ETRS, ALPHA_BESSEL_ETRS,
            BETA_BESSEL_ETRS, GAMMA_BESSEL_ETRS, DELTA_BESSEL_ETRS, pv.bx, pv.by, pv.bz, x_etrs, y_etrs, z_etrs);
  cartesian2geographic(x_etrs, y_etrs, z_etrs, A_ETRS, INV_F_ETRS, phi, lambda, h);
  return 0;
}

// The result is that of rd_correction. On a nonzero code x_rd and y_rd still hold the pseudo RD
// position, and h_bessel is set regardless.
int CDutchGridTrans::etrs2rd(double phi, double lambda, double h, double& x_rd, double& y_rd, double& h_bessel) {
  double x_pseudo_rd, y_pseudo_rd;
  etrs2pseudord(phi, lambda, h, x_pseudo_rd, y_pseudo_rd, h_bessel);
  return rd_correction(x_pseudo_rd, y_pseudo_rd, x_rd, y_rd);
}

// Where the correction grids give no value, the calculation continues with the uncorrected
// position. The result is 0 in that case as well, so it does not tell whether a correction was
// applied.
int CDutchGridTrans::rd2etrs(double x_rd, double y_rd, double h_bessel, double& phi, double& lambda, double& h) {
  double x_pseudo_rd, y_pseudo_rd;
  inv_rd_correction(x_rd, y_rd, x_pseudo_rd, y_pseudo_rd);
  pseudord2etrs(x_pseudo_rd, y_pseudo_rd, h_bessel, phi, lambda, h);
  return 0;
}

namespace {
// N at an ETRS89 position: the geoid grid, else (outside it) the extension areas.
int GeoidHeight(double phi, double lambda, double& n) {
  using T = CDutchGridTrans;
  // Mind the order of the arguments: the geoid grid has longitude as x and latitude as y, whereas
  // grid_extension takes latitude first.
  int error = T::grid_interpolation(lambda, phi, T::GRID_GEOID, n);
  // Only -2, no usable nodes around the point, leads to the extension areas; a grid that is not
  // open stays an error. If no area matches, the -2 is replaced by the -1 of grid_extension.
  if (error == -2) error = T::grid_extension(T::REF_ETRS, T::REF_ETRS, phi, lambda, n);
  return error;
}
}  // namespace

// On an error nap is left untouched; etrs2rdnap is the one that puts DUMMYERROR there. nap2etrs
// uses the same n and constant with opposite signs, so the two must be changed together.
int CDutchGridTrans::etrs2nap(double phi, double lambda, double h, double& nap) {
  double n = 0.0;
  const int error = GeoidHeight(phi, lambda, n);
  if (error != 0) return error;
  nap = h - n + NAP_CONSTANT;
  return 0;
}

int CDutchGridTrans::nap2etrs(double phi, double lambda, double nap, double& h) {
  double n = 0.0;
  const int error = GeoidHeight(phi, lambda, n);
  if (error != 0) return error;
  h = nap + n - NAP_CONSTANT;
  return 0;
}

// Position and height are independent: x_rd and y_rd are set even when there is no geoid height.
// The returned code is about the height only.
int CDutchGridTrans::etrs2rdnap(double phi, double lambda, double h, double& x_rd, double& y_rd, double& nap) {
  double h_bessel;
  etrs2rd(phi, lambda, h, x_rd, y_rd, h_bessel);
  const int error = etrs2nap(phi, lambda, h, nap);
  if (error != 0) nap = DUMMYERROR;
  return error;
}

// The position must come first, because the geoid height is looked up at the ETRS89 latitude and
// longitude it yields.
int CDutchGridTrans::rdnap2etrs(double x_rd, double y_rd, double nap, double& phi, double& lambda, double& h) {
  double h_ignored;
  // The NAP height stands in for the Bessel height. The ellipsoidal height that follows from it is
  // dropped, and h is determined from the geoid instead.
  rd2etrs(x_rd, y_rd, nap, phi, lambda, h_ignored);
  const int error = nap2etrs(phi, lambda, nap, h);
  if (error != 0) h = DUMMYERROR;
  return error;
}

// ---------------------------------------------------------------------------------------------
// Grid interpolation

namespace {
// The 16 node values around (x, y) and the fractions of the point in its cell; 0 or the code.
int GridWindow(double x, double y, int grid, float (&record_value)[16], double& ddx, double& ddy) {
  using T = CDutchGridTrans;
  T::sGrid& g = T::grids[grid];
  if (!g.open) return -1;
  // A full cell is kept free along each edge, because the window reaches one node before the cell
  // and one beyond it. With 5 columns at 0 to 4, x must lie between 1 and 3: 2.25 uses columns 1
  // to 4, while 3.0 is refused. Grids with fewer than 4 nodes in a direction therefore never give
  // a value. The negated form also refuses coordinates that are not a number.
  if (!(x > g.file_min_x + g.file_step_size_x && x < g.file_max_x - g.file_step_size_x &&
        y > g.file_min_y + g.file_step_size_y && y < g.file_max_y - g.file_step_size_y))
    return -2;
  // Done after the bounds test, so a point outside the grid does not cause the node values to be
  // read.
  if (T::load_records(grid) != 0) return -1;
  const double fx = (x - g.file_min_x) / g.file_step_size_x;
  const double fy = (y - g.file_min_y) / g.file_step_size_y;
  const long column = static_cast<long>(std::floor(fx));
  const long row = static_cast<long>(std::floor(fy));
  const long nx = g.file_size_x, ny = g.file_size_y;
  // The window's columns column-1..column+2 and rows row-1..row+2 (a point just inside the
  // bounds may round onto the last cell).
  if (column < 1 || row < 1 || column + 2 >= nx || row + 2 >= ny) return -2;
  ddx = fx - std::floor(fx);
  // Measured from the north side of the cell.
  ddy = 1.0 - (fy - std::floor(fy));
  // Numbered from the south-west: 0..3 the row below the cell, 4..7 its south row, 8..11 its
  // north row, 12..15 the row above.
  for (int r = 0; r < 4; ++r)
    for (int c = 0; c < 4; ++c) {
      // Values are stored row by row starting at min_y, west to east within a row, so row r begins
      // at r * nx.
      const float v = g.values[static_cast<size_t>((row - 1 + r) * nx + (column - 1 + c))];
      // A node outside the range stated in the header, or not a number, holds no data. One such
      // node among the 16 makes the point count as outside the grid, so the extension areas still
      // get their turn for the geoid.
      if (!(v <= g.file_max_value + T::PRECISION && v >= g.file_min_value - T::PRECISION)) return -2;
      record_value[r * 4 + c] = v;
    }
  return 0;
}

// Cubic convolution in both directions. The four weights of a direction add up to 1, so a constant
// grid is reproduced. At a fraction of 0 they are 0, 1, 0, 0, which returns the node itself; at
// 0.5 they are -0.0625, 0.5625, 0.5625, -0.0625.
double Convolve(const float (&record_value)[16], double ddx, double ddy) {
  double f[4], g[4];
  f[0] = -0.5 * ddx + ddx * ddx - 0.5 * ddx * ddx * ddx;
  f[1] = 1.0 - 2.5 * ddx * ddx + 1.5 * ddx * ddx * ddx;
  f[2] = 0.5 * ddx + 2.0 * ddx * ddx - 1.5 * ddx * ddx * ddx;
  f[3] = -0.5 * ddx * ddx + 0.5 * ddx * ddx * ddx;
  g[0] = -0.5 * ddy + ddy * ddy - 0.5 * ddy * ddy * ddy;
  g[1] = 1.0 - 2.5 * ddy * ddy + 1.5 * ddy * ddy * ddy;
  g[2] = 0.5 * ddy + 2.0 * ddy * ddy - 1.5 * ddy * ddy * ddy;
  g[3] = -0.5 * ddy * ddy + 0.5 * ddy * ddy * ddy;
  // g[0] weighs the row above the cell (12..15), g[3] the row below it (0..3).
  double value = 0.0;
  for (int r = 0; r < 4; ++r)
    for (int c = 0; c < 4; ++c) value += f[c] * g[3 - r] * record_value[r * 4 + c];
  return value;
}
}  // namespace

// Returns 0, -1 when the grid is unknown, closed or unreadable, or -2 when the point has no
// complete window of valid nodes. value is written only on success.
int CDutchGridTrans::grid_interpolation(double x, double y, int grid, double& value) {
  if (grid < 0 || grid >= GRID_COUNT) return -1;
  float record_value[16];
  double ddx, ddy;
  const int error = GridWindow(x, y, grid, record_value, ddx, ddy);
  if (error != 0) return error;
  value = Convolve(record_value, ddx, ddy);
  return 0;
}

// Both values or neither: the outputs are written only after both windows have succeeded. The
// fractions of the second window serve both grids, so besides the equal size checked here, which
// gives -3 otherwise, the two must share their origin and step.
int CDutchGridTrans::grid_interpolation(double x, double y, int grid_a, int grid_b, double& value_a,
                                        double& value_b) {
  if (grid_a < 0 || grid_a >= GRID_COUNT || grid_b < 0 || grid_b >= GRID_COUNT) return -1;
  if (!grids[grid_a].open || !grids[grid_b].open) return -1;
  if (grids[grid_a].file_size_x != grids[grid_b].file_size_x ||
      grids[grid_a].file_size_y != grids[grid_b].file_size_y)
    return -3;
  float values_a[16], values_b[16];
  double ddx, ddy;
  int error = GridWindow(x, y, grid_a, values_a, ddx, ddy);
  if (error != 0) return error;
  error = GridWindow(x, y, grid_b, values_b, ddx, ddy);
  if (error != 0) return error;
  value_a = Convolve(values_a, ddx, ddy);
  value_b = Convolve(values_b, ddx, ddy);
  return 0;
}

// ---------------------------------------------------------------------------------------------
// Grid files

int CDutchGridTrans::read_grd_file_header(std::istream& stream, int16_t& size_x, int16_t& size_y, double& min_x,
                                          double& max_x, double& min_y, double& max_y, double& min_value,
                                          double& max_value) {
  uint8_t bytes[GRD_HEADER_SIZE];
  // The error state is cleared first, because seekg does nothing on a stream that has failed. This
  // lets the header be read whatever was read from the stream before.
  stream.clear();
  stream.seekg(0);
  if (!stream.read(reinterpret_cast<char*>(bytes), GRD_HEADER_SIZE)) return -1;
  sGrdHeader header;
  kGrdHeaderLayout.Read(bytes, header);
  if (header.id != std::array<uint8_t, 4>{'D', 'S', 'B', 'B'}) return -1;
  size_x = header.size_x;
  size_y = header.size_y;
  min_x = header.min_x;
  max_x = header.max_x;
  min_y = header.min_y;
  max_y = header.max_y;
  min_value = header.min_value;
  max_value = header.max_value;
  return 0;
}

int CDutchGridTrans::read_grd_file_header(const std::string& file_name, int16_t& size_x, int16_t& size_y,
                                          double& min_x, double& max_x, double& min_y, double& max_y,
                                          double& min_value, double& max_value) {
  std::ifstream stream(file_name, std::ios::binary);
  if (!stream) return -1;
  return read_grd_file_header(stream, size_x, size_y, min_x, max_x, min_y, max_y, min_value, max_value);
}

// Reads and checks the header only; the nodes follow in load_records. file_name must have been set
// beforehand, as open_files does. The slot's header fields are filled only once all checks have
// passed, so a refused file leaves the grid closed and empty.
int CDutchGridTrans::open_grd_file(int grid) {
  if (grid < 0 || grid >= GRID_COUNT) return -1;
  sGrid& g = grids[grid];
  close_grd_file(grid);
  // A once_flag cannot be reset, so each opening gets a new one; otherwise the nodes of a reopened
  // file would not be read.
  g.loaded = std::make_unique<std::once_flag>();
  g.file.open(g.file_name, std::ios::binary);
  if (!g.file) return -1;
  int16_t nx, ny;
  double min_x, max_x, min_y, max_y, min_value, max_value;
  if (read_grd_file_header(g.file, nx, ny, min_x, max_x, min_y, max_y, min_value, max_value) != 0 || nx < 2 ||
      ny < 2 || !std::isfinite(min_x) || !std::isfinite(max_x) || !std::isfinite(min_y) || !std::isfinite(max_y) ||
      !(max_x > min_x) || !(max_y > min_y)) {
    g.file.close();
    return -1;
  }
  // Every node must be in the file.
  g.file.clear();
  g.file.seekg(0, std::ios::end);
  const std::streamoff size = g.file.tellg();
  // The 4LL makes the product 64-bit. A failed tellg gives -1, which is refused here too.
  if (size < GRD_HEADER_SIZE + 4LL * nx * ny) {
    g.file.close();
    return -1;
  }
  g.file_size_x = nx;
  g.file_size_y = ny;
  g.file_min_x = min_x;
  g.file_max_x = max_x;
  g.file_min_y = min_y;
  g.file_max_y = max_y;
  g.file_min_value = min_value;
  g.file_max_value = max_value;
  // n nodes span n - 1 steps: 5 nodes from 0 to 4 are 1 apart. The earlier test for at least 2
  // nodes keeps the divisor above zero.
  g.file_step_size_x = (max_x - min_x) / (nx - 1);
  g.file_step_size_y = (max_y - min_y) / (ny - 1);
  g.open = true;
  return 0;
}

// Harmless on a grid that is already closed. The file name stays, so the grid can be opened again
// with open_grd_file.
int CDutchGridTrans::close_grd_file(int grid) {
  if (grid < 0 || grid >= GRID_COUNT) return -1;
  sGrid& g = grids[grid];
  if (g.file.is_open()) g.file.close();
  g.open = false;
  g.values.clear();
  g.values.shrink_to_fit();
  g.file_size_x = g.file_size_y = 0;
  g.file_min_x = g.file_max_x = g.file_min_y = g.file_max_y = 0;
  g.file_min_value = g.file_max_value = 0;
  g.file_step_size_x = g.file_step_size_y = 0;
  return 0;
}

int CDutchGridTrans::load_records(int grid) {
  if (grid < 0 || grid >= GRID_COUNT) return -1;
  sGrid& g = grids[grid];
  if (!g.open || !g.loaded) return -1;
  // Concurrent first callers wait here until one of them has read the nodes; later calls pass
  // straight through. The grid file stays open until then for this purpose.
  std::call_once(*g.loaded, [&g] {
    const size_t count = static_cast<size_t>(g.file_size_x) * static_cast<size_t>(g.file_size_y);
    std::vector<char> bytes(count * 4);
    g.file.clear();
    g.file.seekg(GRD_HEADER_SIZE);
    // Returning normally marks the flag as done, so a failed read is not tried again: the empty
    // values give -1 until the grid is reopened.
    if (!g.file.read(bytes.data(), static_cast<std::streamsize>(bytes.size()))) return;
    std::vector<float> values(count);
    for (size_t i = 0; i < count; ++i) values[i] = Vyk::LE::Get<float>(bytes.data() + 4 * i);
    // Assigned only when complete, so values is either empty or holds each node of the grid.
    g.values = std::move(values);
  });
  return g.values.empty() ? -1 : 0;
}

// ---------------------------------------------------------------------------------------------
// Extension areas

int CDutchGridTrans::open_xml_file() {
  // Only fetches the text, from s_folder, which must be set first; read_xml_file interprets it.
  // The old text is dropped even if the file cannot be opened.
  s_xml_text.clear();
  std::ifstream in(std::filesystem::path(s_folder) / XML_FILE_GEOID, std::ios::binary);
  if (!in) return -1;
  s_xml_text.assign(std::istreambuf_iterator<char>(in), {});
  return 0;
}

// Releases the text only. The areas already read stay in use until read_xml_file runs again.
int CDutchGridTrans::close_xml_file() {
  s_xml_text.clear();
  s_xml_text.shrink_to_fit();
  return 0;
}

// Resets all the tables before looking at the text, so a failure leaves no areas behind;
// close_files relies on this to empty them. In the parser each IntoElem needs its OutOfElem, or
// the loops would continue at the wrong level; the continue statements here come before a level is
// entered.
int CDutchGridTrans::read_xml_file() {
  xml_size = 0;
  xml_ref_xy = REF_RD;
  xml_ref_h = REF_ETRS;
  for (int i = 0; i <= XML_AREAS; ++i) {
    xml_area[i].clear();
    xml_min_x[i] = xml_min_y[i] = -MINMAXAREA;
    xml_max_x[i] = xml_max_y[i] = MINMAXAREA;
    xml_geoid[i] = DUMMYERROR;
  }
  CMarkup xml;
  if (s_xml_text.empty() || !xml.SetDoc(s_xml_text)) return -1;
  if (!xml.FindElem(XML_FILE_ROOT) || !xml.IntoElem()) return -1;
  int16_t size = 0;
  while (xml.FindElem()) {
    const std::string tag = xml.GetTagName();
    if (tag == "CoordinateSystem") {
      xml_ref_xy = Trimmed(xml.GetData());
    } else if (tag == "HeightReference") {
      xml_ref_h = Trimmed(xml.GetData());
    } else if (tag == "ExtensionArea") {
      const std::string id_text = Trimmed(xml.GetAttribute("id"));
      int id = 0;
      auto [ptr, ec] = std::from_chars(id_text.data(), id_text.data() + id_text.size(), id);
      // An area with an id that is not a whole number from 1 to XML_AREAS is skipped, which also
      // keeps the array index within bounds. A repeated id replaces the earlier area.
      if (ec != std::errc() || ptr != id_text.data() + id_text.size() || id < 1 || id > XML_AREAS) continue;
      std::string name, comment;
      bool has_comment = false;
      // Minimum and maximum of the first coordinate, then of the second. A bound that is absent or
      // unreadable keeps its extreme value and so leaves that side open.
      double bounds[4] = {-MINMAXAREA, MINMAXAREA, -MINMAXAREA, MINMAXAREA};
      double geoid = DUMMYERROR;
      xml.IntoElem();
      while (xml.FindElem()) {
        const std::string child = xml.GetTagName();
        if (child == "Name") {
          name = xml.GetData();
        } else if (child == "Comment") {
          comment = xml.GetData();
          has_comment = true;
        } else if (child == "GeoidHeight") {
          double v;
          if (ParseDouble(xml.GetData(), v)) geoid = v;
        } else if (child == "Boundary") {
          xml.IntoElem();
          while (xml.FindElem()) {
            const std::string axis = xml.GetTagName();
            // The position of the axis in bounds: 0 for elements 0 and 1, 2 for elements 2 and 3.
            const int base = axis == "XorLat" ? 0 : axis == "YorLon" ? 2 : -1;
            if (base < 0) continue;
            xml.IntoElem();
            while (xml.FindElem()) {
              const std::string bound = xml.GetTagName();
              double v;
              if (!ParseDouble(xml.GetData(), v)) continue;
              // Widened slightly so that rounding does not put a point on the border outside.
              // Adjacent areas thus overlap by a narrow strip, in which grid_extension picks the
              // lower id.
              if (bound == "Minimum") bounds[base] = v - PRECISION;
              else if (bound == "Maximum") bounds[base + 1] = v + PRECISION;
            }
            xml.OutOfElem();
          }
          xml.OutOfElem();
        }
      }
      xml.OutOfElem();
      xml_area[id] = has_comment ? name + " (" + comment + ") " : name;
      xml_min_x[id] = bounds[0];
      xml_max_x[id] = bounds[1];
      xml_min_y[id] = bounds[2];
      xml_max_y[id] = bounds[3];
      xml_geoid[id] = geoid;
      size = std::max<int16_t>(size, static_cast<int16_t>(id));
    }
  }
  xml_size = size;
  return 0;
}

// The extent of all areas together, taken from their corners. With REF_ETRS the x results are
// latitudes and the y results longitudes. The outputs are written only on success.
int CDutchGridTrans::xml_boundaries(const std::string& system, double& min_x, double& max_x, double& min_y,
                                    double& max_y, double& min_geoid, double& max_geoid) {
  if (xml_size <= 0) return -1;
  const bool convert = system != xml_ref_xy;
  // Conversion is available in one direction only, from areas in RD to a result in ETRS89.
  if (convert && !(system == REF_ETRS && xml_ref_xy == REF_RD)) return -1;
  if (!convert && system != REF_RD && system != REF_ETRS) return -1;
  bool any = false, any_geoid = false;
  double lo_x = 0, hi_x = 0, lo_y = 0, hi_y = 0, lo_g = 0, hi_g = 0;
  // An open side sits exactly at the extreme value and fails this strict test, so corners on it
  // are left out. An area open only towards its maximum x still contributes its two corners at the
  // minimum.
  auto inside = [](double v) { return v > -MINMAXAREA && v < MINMAXAREA; };
  for (int i = 1; i <= xml_size; ++i) {
    // Geoid heights count even for areas without a usable corner, but the call still gives -1 if
    // no area has one.
    if (xml_geoid[i] != DUMMYERROR) {
      lo_g = any_geoid ? std::min(lo_g, xml_geoid[i]) : xml_geoid[i];
      hi_g = any_geoid ? std::max(hi_g, xml_geoid[i]) : xml_geoid[i];
      any_geoid = true;
    }
    const double bx[2] = {xml_min_x[i], xml_max_x[i]};
    const double by[2] = {xml_min_y[i], xml_max_y[i]};
    for (double cx : bx)
      for (double cy : by) {
        if (!inside(cx) || !inside(cy)) continue;
        double first = cx, second = cy;
        if (convert) {
          double h;
          pseudord2etrs(cx, cy, 0.0, first, second, h);
        }
        lo_x = any ? std::min(lo_x, first) : first;
        hi_x = any ? std::max(hi_x, first) : first;
        lo_y = any ? std::min(lo_y, second) : second;
        hi_y = any ? std::max(hi_y, second) : second;
        any = true;
      }
  }
  if (!any) return -1;
  min_x = lo_x;
  max_x = hi_x;
  min_y = lo_y;
  max_y = hi_y;
  min_geoid = any_geoid ? lo_g : DUMMYERROR;
  max_geoid = any_geoid ? hi_g : DUMMYERROR;
  return 0;
}

// Gives the constant geoid height of the first area that contains the point, in order of id. The
// height reference must equal that of the file, since heights are not converted. value is
// untouched when the result is -1.
int CDutchGridTrans::grid_extension(const std::string& system, const std::string& height_reference, double first,
                                    double second, double& value) {
  if (xml_size <= 0) return -1;
  if (system != REF_RD && system != REF_ETRS) return -1;
  if (height_reference != xml_ref_h) return -1;
  double a = first, b = second;
  if (system != xml_ref_xy) {
    double h;
    // The areas are compared with pseudo RD coordinates, so no correction grid is needed. The
    // caller gives no height, so a mean one is used; it has little influence on the horizontal
    // position.
    if (system == REF_ETRS && xml_ref_xy == REF_RD) etrs2pseudord(first, second, MEAN_GEOID_HEIGHT_ETRS, a, b, h);
    else if (system == REF_RD && xml_ref_xy == REF_ETRS) pseudord2etrs(first, second, 0.0, a, b, h);
    else return -1;
  }
  for (int i = 1; i <= xml_size; ++i) {
    // An area without a geoid height gives no value.
    if (xml_geoid[i] == DUMMYERROR) continue;
    if (a >= xml_min_x[i] && a <= xml_max_x[i] && b >= xml_min_y[i] && b <= xml_max_y[i]) {
      value = xml_geoid[i];
      return 0;
    }
  }
  return -1;
}

// ---------------------------------------------------------------------------------------------
// Loading

std::string CDutchGridTrans::data_folder() {
  // A nonempty environment variable takes precedence over the place where the library is
  // installed.
  const char* env = std::getenv("VYK_DATA_DIR");
  if (env && *env) return env;
  Dl_info info{};
  // Asks the loader which file contains this very function. A library at /opt/x/lib/name.so leads
  // to /opt/x/share/VYK: two levels up, then down again. Symbolic links are resolved first, so the
  // folder is sought next to the real file.
  if (::dladdr(reinterpret_cast<void*>(&CDutchGridTrans::data_folder), &info) && info.dli_fname &&
      *info.dli_fname) {
    std::error_code ec;
    std::filesystem::path library = std::filesystem::weakly_canonical(info.dli_fname, ec);
    if (ec) library = info.dli_fname;
    return (library.parent_path().parent_path() / "share" / "VYK").string();
  }
  return {};
}

std::string CDutchGridTrans::files_folder() { return s_folder; }

// Grids are opened independently and their results are not checked: a missing file only makes the
// interpolations that need it return an error. An empty folder opens nothing and leaves all grids
// closed.
void CDutchGridTrans::open_files(const std::string& folder) {
  close_files();
  s_folder = folder;
  const char* names[GRID_COUNT] = {GRID_FILE_DX, GRID_FILE_DY, GRID_FILE_GEOID};
  for (int i = 0; i < GRID_COUNT; ++i) {
    grids[i].file_name = folder.empty() ? std::string() : (std::filesystem::path(folder) / names[i]).string();
    if (!folder.empty()) open_grd_file(i);
  }
  // Without a file the text is empty, and read_xml_file then just puts the tables back to their
  // defaults.
  if (!folder.empty() && open_xml_file() == 0) read_xml_file();
  else read_xml_file();
  if (xml_size == 0) close_xml_file();
}

void CDutchGridTrans::close_files() {
  for (int i = 0; i < GRID_COUNT; ++i) close_grd_file(i);
  close_xml_file();
  // Must follow close_xml_file: with the text gone this call resets the area tables and returns
  // -1, which is expected here.
  read_xml_file();
}

namespace {
// Opens the files when the library is loaded and closes them when it is unloaded. Defined after
// the state above, so that state is constructed first and destroyed last.
struct CLibraryFiles {
  // Only headers and the XML file are read while the library loads; the node values wait for the
  // first interpolation.
  CLibraryFiles() { CDutchGridTrans::open_files(CDutchGridTrans::data_folder()); }
  ~CLibraryFiles() { CDutchGridTrans::close_files(); }
};
const CLibraryFiles s_library_files;
}  // namespace
