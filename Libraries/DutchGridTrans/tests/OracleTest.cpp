// Each step of the procedure against an outside tool: the RD projection and the similarity
// transformation against PROJ's cct, the grid reader against GDAL's GSBG driver. Each test skips
// with a message when its tool is missing.
#include <gtest/gtest.h>

#include <charconv>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <locale>
#include <sstream>
#include <string>
#include <vector>

#include "DutchGridTrans.h"
#include "GridFixtures.h"
#include "TempFolder.h"

namespace {

using T = CDutchGridTrans;

// The shell's command -v gives status 0 only if it finds the tool on the path. The name goes into
// the command unquoted, so pass a plain program name.
bool HaveTool(const std::string& tool) {
  return std::system(("command -v " + tool + " >/dev/null 2>&1").c_str()) == 0;
}

// The command's standard output.
std::string RunCommand(const std::string& command) {
  std::string out;
  FILE* pipe = ::popen(command.c_str(), "r");
  // An empty string also stands for a command that printed nothing. The tests notice either case
  // when they check the number of points or look for a key in the text.
  if (!pipe) return out;
  char buffer[4096];
  size_t n;
  while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) out.append(buffer, n);
  ::pclose(pipe);
  return out;
}

// std::to_chars ignores the locale, so the tools get decimal points on any machine. Fixed notation
// with 12 decimals writes 0.5 as 0.500000000000; the 64 bytes leave room for about 50 digits
// before the point, far more than a coordinate in metres needs.
std::string Num(double v) {
  char buffer[64];
  auto [ptr, ec] = std::to_chars(buffer, buffer + sizeof buffer, v, std::chars_format::fixed, 12);
  return std::string(buffer, ptr);
}

// Runs cct over the points (x y z per point) and returns its first three columns per line.
std::vector<std::array<double, 3>> Cct(const std::string& arguments, const std::vector<std::array<double, 3>>& in) {
  // The folder has to live until cct has read the points, so it belongs to the whole function and
  // not to the block that writes the file.
  Vyk::Test::CTempFolder folder("dutchgridtrans-cct");
  const std::string input = folder.File("points.txt");
  {
    std::ofstream out(input);
    // cct reads four columns per point; the fourth is the time, which these operations do not use.
    for (const auto& p : in) out << Num(p[0]) << ' ' << Num(p[1]) << ' ' << Num(p[2]) << " 0\n";
  }
  // Twelve decimals in the output as in the input, so that rounding in the text stays far below
  // the limits of the tests.
  std::istringstream text(RunCommand("cct -d 12 " + arguments + " '" + input + "'"));
  text.imbue(std::locale::classic());
  std::vector<std::array<double, 3>> result;
  std::string line;
  while (std::getline(text, line)) {
    std::istringstream fields(line);
    fields.imbue(std::locale::classic());
    std::array<double, 3> p{};
    // A line without three numbers, such as an error mark for a point cct cannot convert, is left
    // out. The result can then be shorter than the input, which is why callers compare the sizes
    // before they pair points by index.
    if (fields >> p[0] >> p[1] >> p[2]) result.push_back(p);
  }
  return result;
}

// The parameters are written out here instead of being taken from the class, so a changed constant
// there shows up as a difference. The origin is 52 degrees 9' 22.178" north, 5 degrees 23' 15.5"
// east in decimal degrees.
const std::string kSterea =
    "+proj=sterea +lat_0=52.15616055555555 +lon_0=5.38763888888889 +k=0.9999079 +x_0=155000 +y_0=463000 "
    "+ellps=bessel";

TEST(OracleTest, RdProjectionAgainstCctSterea) {
  if (!HaveTool("cct")) GTEST_SKIP() << "cct (proj-bin) is not installed";
  std::vector<std::array<double, 3>> geographic;
  // cct wants longitude before latitude, while the class takes latitude first; hence the swapped
  // indices in the calls and traces below.
  for (double phi = 50.6; phi <= 53.8; phi += 0.2)
    for (double lambda = 3.1; lambda <= 7.4; lambda += 0.25) geographic.push_back({lambda, phi, 0});
  const auto projected = Cct(kSterea, geographic);
  // Fatal, because one missing point would shift the pairs after it and the loop would read past
  // the end.
  ASSERT_EQ(projected.size(), geographic.size());
  for (size_t i = 0; i < geographic.size(); ++i) {
    SCOPED_TRACE(Num(geographic[i][1]) + " N " + Num(geographic[i][0]) + " E");
    double x, y;
    T::rd_projection(geographic[i][1], geographic[i][0], x, y);
    EXPECT_NEAR(x, projected[i][0], 1e-4);
    EXPECT_NEAR(y, projected[i][1], 1e-4);
  }
}

TEST(OracleTest, InverseRdProjectionAgainstCctSterea) {
  if (!HaveTool("cct")) GTEST_SKIP() << "cct (proj-bin) is not installed";
  std::vector<std::array<double, 3>> grid;
  // Whole metres add up exactly in a double: x takes 19 values up to 299000 and y takes 21 up to
  // 629000, 399 points in all.
  for (double x = -7000; x <= 300000; x += 17000)
    for (double y = 289000; y <= 629000; y += 17000) grid.push_back({x, y, 0});
  // With -I the same definition runs backwards: x and y go in, and longitude and latitude come out
  // in that order, so phi is compared with column 1.
  const auto geographic = Cct("-I " + kSterea, grid);
  ASSERT_EQ(geographic.size(), grid.size());
  for (size_t i = 0; i < grid.size(); ++i) {
    SCOPED_TRACE(Num(grid[i][0]) + ", " + Num(grid[i][1]));
    double phi, lambda;
    T::inv_rd_projection(grid[i][0], grid[i][1], phi, lambda);
    // 0.1 mm: 9e-10 degree of latitude, 1.5e-9 degree of longitude at these latitudes.
    EXPECT_NEAR(phi, geographic[i][1], 9e-10);
    EXPECT_NEAR(lambda, geographic[i][0], 1.5e-9);
  }
}

// The 2008 set as cct's Molodensky-Badekas: coordinate-frame rotations in arc seconds, scale in ppm.
std::string MolodenskyBadekas() {
  // The class keeps its rotations in radians; one radian is about 206264.8 arc seconds.
  const double arcsec = 180.0 / T::PI * 3600.0;
  double px, py, pz;
  // The pivot is Amersfoort on the Bessel ellipsoid at height 0. The similarity test computes the
  // same point for sim_trans; if the two differed, the rotation and scale would shift the results
  // against each other.
  T::geographic2cartesian(T::PHI_AMERSFOORT_BESSEL, T::LAMBDA_AMERSFOORT_BESSEL, 0, T::A_BESSEL, T::INV_F_BESSEL,
                          px, py, pz);
  // The scale is multiplied by 1e6 to give ppm, so 4.0725e-6 goes out as 4.0725; this also keeps
  // its digits within the 12 decimals of Num.
  return "+proj=molobadekas +convention=coordinate_frame +x=" + Num(T::TX_BESSEL_ETRS) +
         " +y=" + Num(T::TY_BESSEL_ETRS) + " +z=" + Num(T::TZ_BESSEL_ETRS) +
         " +rx=" + Num(T::ALPHA_BESSEL_ETRS * arcsec) + " +ry=" + Num(T::BETA_BESSEL_ETRS * arcsec) +
         " +rz=" + Num(T::GAMMA_BESSEL_ETRS * arcsec) + " +s=" + Num(T::DELTA_BESSEL_ETRS * 1e6) + " +px=" + Num(px) +
         " +py=" + Num(py) + " +pz=" + Num(pz);
}

// Cartesian Bessel points in metres, the form that both sim_trans and cct's transformation take.
// Heights below, on and above the ellipsoid keep the comparison from being limited to one surface.
std::vector<std::array<double, 3>> BesselPoints() {
  std::vector<std::array<double, 3>> points;
  for (double phi = 50.7; phi <= 53.7; phi += 0.5)
    for (double lambda = 3.2; lambda <= 7.3; lambda += 0.7)
      for (double h : {-50.0, 0.0, 300.0}) {
        std::array<double, 3> p;
        T::geographic2cartesian(phi, lambda, h, T::A_BESSEL, T::INV_F_BESSEL, p[0], p[1], p[2]);
        points.push_back(p);
      }
  return points;
}

TEST(OracleTest, SimilarityAgainstCctMolodenskyBadekas) {
  if (!HaveTool("cct")) GTEST_SKIP() << "cct (proj-bin) is not installed";
  const auto bessel = BesselPoints();
  const auto etrs = Cct(MolodenskyBadekas(), bessel);
  ASSERT_EQ(etrs.size(), bessel.size());
  double px, py, pz;
  T::geographic2cartesian(T::PHI_AMERSFOORT_BESSEL, T::LAMBDA_AMERSFOORT_BESSEL, 0, T::A_BESSEL, T::INV_F_BESSEL,
                          px, py, pz);
  for (size_t i = 0; i < bessel.size(); ++i) {
    SCOPED_TRACE(i);
    double x, y, z;
    T::sim_trans(bessel[i][0], bessel[i][1], bessel[i][2], T::TX_BESSEL_ETRS, T::TY_BESSEL_ETRS, T::TZ_BESSEL_ETRS,
                 T::ALPHA_BESSEL_ETRS, T::BETA_BESSEL_ETRS, T::GAMMA_BESSEL_ETRS, T::DELTA_BESSEL_ETRS, px, py, pz, x,
                 y, z);
    EXPECT_NEAR(x, etrs[i][0], 1e-4);
    EXPECT_NEAR(y, etrs[i][1], 1e-4);
    EXPECT_NEAR(z, etrs[i][2], 1e-4);
    // The reverse with the negated set about the pivot moved by the translation: cct's exact inverse.
    double bx, by, bz;
    // Rotation and scale act on the distance from the pivot, so the forward step sends the pivot
    // itself to pivot plus translation, and the way back has to turn about that point. Negating
    // the scale leaves only its square: 4.0725e-6 squared over 200 km is about 0.003 mm, well
    // under the 0.1 mm allowed.
    T::sim_trans(etrs[i][0], etrs[i][1], etrs[i][2], T::TX_ETRS_BESSEL, T::TY_ETRS_BESSEL, T::TZ_ETRS_BESSEL,
                 T::ALPHA_ETRS_BESSEL, T::BETA_ETRS_BESSEL, T::GAMMA_ETRS_BESSEL, T::DELTA_ETRS_BESSEL,
                 px + T::TX_BESSEL_ETRS, py + T::TY_BESSEL_ETRS, pz + T::TZ_BESSEL_ETRS, bx, by, bz);
    EXPECT_NEAR(bx, bessel[i][0], 1e-4);
    EXPECT_NEAR(by, bessel[i][1], 1e-4);
    EXPECT_NEAR(bz, bessel[i][2], 1e-4);
  }
}

TEST(OracleTest, GeographicCartesianAgainstCctCart) {
  if (!HaveTool("cct")) GTEST_SKIP() << "cct (proj-bin) is not installed";
  std::vector<std::array<double, 3>> geographic;
  for (double phi = 50.7; phi <= 53.7; phi += 0.5)
    for (double lambda = 3.2; lambda <= 7.3; lambda += 0.7) geographic.push_back({lambda, phi, 43.0});
  // GRS80 is the ellipsoid that A_ETRS and INV_F_ETRS have to describe; a wrong axis or flattening
  // would show in the coordinates.
  const auto cartesian = Cct("+proj=cart +ellps=GRS80", geographic);
  ASSERT_EQ(cartesian.size(), geographic.size());
  for (size_t i = 0; i < geographic.size(); ++i) {
    double x, y, z, phi, lambda, h;
    T::geographic2cartesian(geographic[i][1], geographic[i][0], 43.0, T::A_ETRS, T::INV_F_ETRS, x, y, z);
    EXPECT_NEAR(x, cartesian[i][0], 1e-4);
    EXPECT_NEAR(y, cartesian[i][1], 1e-4);
    EXPECT_NEAR(z, cartesian[i][2], 1e-4);
    // The way back starts from cct's coordinates, not from x, y and z above, so an error in one
    // direction cannot be hidden by the same error in the other.
    T::cartesian2geographic(cartesian[i][0], cartesian[i][1], cartesian[i][2], T::A_ETRS, T::INV_F_ETRS, phi, lambda,
                            h);
    EXPECT_NEAR(phi, geographic[i][1], 1e-9);
    EXPECT_NEAR(lambda, geographic[i][0], 1e-9);
    EXPECT_NEAR(h, 43.0, 1e-4);
  }
}

// gdalinfo's "Key = (a,b)" pair or "Key is a, b".
bool Pair(const std::string& text, const std::string& key, double& a, double& b) {
  const size_t at = text.find(key);
  if (at == std::string::npos) return false;
  std::string rest = text.substr(at + key.size());
  // Brackets and commas become blanks so that plain stream reading finds both numbers:
  // "(0.05,-0.05)" is read as 0.05 and -0.05. Text after the second number is ignored.
  for (char& c : rest)
    if (c == '(' || c == ')' || c == ',') c = ' ';
  std::istringstream in(rest);
  in.imbue(std::locale::classic());
  return static_cast<bool>(in >> a >> b);
}

// Reads the number directly after the first place where the key occurs, so the key has to include
// an equals sign if the tool prints one.
bool Value(const std::string& text, const std::string& key, double& v) {
  const size_t at = text.find(key);
  if (at == std::string::npos) return false;
  std::istringstream in(text.substr(at + key.size()));
  in.imbue(std::locale::classic());
  return static_cast<bool>(in >> v);
}

// The parameter is an index into the class's table of grids.
class GdalGridTest : public ::testing::TestWithParam<int> {};

TEST_P(GdalGridTest, ReaderAgreesWithGdal) {
  if (!HaveTool("gdalinfo") || !HaveTool("gdallocationinfo"))
    GTEST_SKIP() << "gdalinfo and gdallocationinfo (gdal-bin) are not installed";
  const int grid = GetParam();
  const T::sGrid& g = T::grids[grid];
  ASSERT_TRUE(g.open) << g.file_name;
  // g refers to the table entry itself, so the node values loaded here are the ones read through
  // g.values below.
  ASSERT_EQ(T::load_records(grid), 0);
  // A copy, so GDAL writes nothing beside the data folder's file.
  Vyk::Test::CTempFolder folder("dutchgridtrans-gdal");
  const std::string copy = folder.File("grid.grd");
  std::filesystem::copy_file(g.file_name, copy);
  // Keeps GDAL from writing its statistics to an .aux.xml file next to the grid.
  const std::string env = "GDAL_PAM_ENABLED=NO ";
  const std::string info = RunCommand(env + "gdalinfo -stats '" + copy + "'");
  double nx, ny, ox, oy, sx, sy, lo, hi, mean;
  ASSERT_TRUE(Pair(info, "Size is", nx, ny)) << info;
  ASSERT_TRUE(Pair(info, "Origin =", ox, oy)) << info;
  ASSERT_TRUE(Pair(info, "Pixel Size =", sx, sy)) << info;
  ASSERT_TRUE(Value(info, "STATISTICS_MINIMUM=", lo)) << info;
  ASSERT_TRUE(Value(info, "STATISTICS_MAXIMUM=", hi)) << info;
  ASSERT_TRUE(Value(info, "STATISTICS_MEAN=", mean)) << info;
  EXPECT_EQ(g.file_size_x, nx);
  EXPECT_EQ(g.file_size_y, ny);
  // GDAL's pixels are centred on the nodes; its rows run from the north down.
  EXPECT_NEAR(g.file_step_size_x, sx, 1e-9 * std::fabs(sx));
  // GDAL's y step is negative because its rows go south, while the reader keeps a positive step.
  EXPECT_NEAR(g.file_step_size_y, -sy, 1e-9 * std::fabs(sy));
  // GDAL's origin is the outer edge of the corner pixel, half a step from the node. For the geoid
  // grid the edge is at 3.1667 and the first node at 3.1667 + 1/24 = 3.2083; the last of 52
  // columns lies 51.5 steps from the edge, at 7.4583.
  EXPECT_NEAR(g.file_min_x, ox + sx / 2, 1e-9 * std::fabs(sx));
  EXPECT_NEAR(g.file_max_y, oy + sy / 2, 1e-9 * std::fabs(sy));
  EXPECT_NEAR(g.file_max_x, ox + sx * (nx - 0.5), 1e-9 * std::fabs(sx));
  EXPECT_NEAR(g.file_min_y, oy + sy * (ny - 0.5), 1e-9 * std::fabs(sy));
  // The header's value range is that of the nodes with data (to float precision); GDAL counts
  // the others (1.70141e38) as no data.
  EXPECT_NEAR(g.file_min_value, lo, 1e-6 * std::fabs(lo) + 1e-9);
  EXPECT_NEAR(g.file_max_value, hi, 1e-6 * std::fabs(hi) + 1e-9);
  double sum = 0;
  float node_min = 3e38f, node_max = -3e38f;
  size_t count = 0;
  // Any bound between real values and the no-data mark works, which avoids an exact comparison
  // with the mark. The commas make the four updates one statement, so all of them depend on the
  // if.
  for (float v : g.values)
    if (v < 1e30f) sum += v, ++count, node_min = std::min(node_min, v), node_max = std::max(node_max, v);
  ASSERT_GT(count, 0u);
  // gdalinfo prints decimal text; rounding it to float brings back the stored 32-bit value, so the
  // comparison can be exact.
  EXPECT_EQ(node_min, static_cast<float>(lo));
  EXPECT_EQ(node_max, static_cast<float>(hi));
  EXPECT_NEAR(sum / count, mean, 1e-6 * std::fabs(mean) + 1e-9);
  // Nodes, by column and by GDAL's row from the north: corners, the middle, one with no data.
  const int nxi = g.file_size_x, nyi = g.file_size_y;
  // The corners would show a grid that was read mirrored or with rows and columns exchanged, which
  // the statistics above cannot.
  const int probes[][2] = {{0, 0}, {nxi - 1, 0}, {0, nyi - 1}, {nxi - 1, nyi - 1}, {nxi / 2, nyi / 2},
                           {nxi / 3, 2 * nyi / 3}, {2 * nxi / 3, nyi / 4}, {nxi / 2 + 1, nyi / 2 - 1}};
  for (const auto& probe : probes) {
    SCOPED_TRACE(std::to_string(probe[0]) + ", " + std::to_string(probe[1]));
    double value;
    ASSERT_TRUE(Value(RunCommand(env + "gdallocationinfo -valonly '" + copy + "' " + std::to_string(probe[0]) + " " +
                          std::to_string(probe[1])),
                      "", value));
    // The values start with the southern row and GDAL's with the northern one, so the row is
    // turned round: in the geoid grid of 52 by 64, GDAL's (0, 0) is index 63 * 52 = 3276.
    const float ours = g.values[static_cast<size_t>(nyi - 1 - probe[1]) * nxi + probe[0]];
    EXPECT_EQ(static_cast<float>(value), ours);
  }
}

// The names are looked up by the grid's index, so their order has to follow GRID_DX, GRID_DY and
// GRID_GEOID. GoogleTest accepts only letters, digits and underscores here, and each name must
// differ.
std::string GridName(const ::testing::TestParamInfo<int>& info) {
  static const char* const names[] = {"RDNAPTRANSX2C", "RDNAPTRANSY2C", "NLGEO2004"};
  return names[info.param];
}

INSTANTIATE_TEST_SUITE_P(Published, GdalGridTest, ::testing::Values(T::GRID_DX, T::GRID_DY, T::GRID_GEOID),
                         GridName);

}  // namespace
