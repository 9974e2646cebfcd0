/*
 * Loads datum-shift grids from disk and applies them to points, and separately moves Helmert
 * parameters to another epoch. Constructors turn a name into a path, load the data and set the
 * state or type to a non-error value as their last step, so a failure leaves it at -1 with a text
 * in m_error and later conversions return false. Both raw-file classes interpolate bilinearly
 * between the four surrounding nodes and invert by iterating on that same lookup. The NTv2 class
 * hands both directions to a geo2 operation and turns its exceptions into a false return. Points
 * are passed by reference and change only on success.
 */
#include "ShiftGrids.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <fstream>

#include "DataFolders.h"
#include "FormatString.h"
#include "Geo2Items.h"
#include "Geo2Operations.h"
#include "Geo2Shifts.h"
#include "GeoidInfo.h"
#include "LittleEndian.h"
#include "Logging.h"
#include "NumericHelpers.h"

namespace {

constexpr double kDegree = 0.017453292519943295;

std::string Lower(std::string s) {
  std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return s;
}

// An empty file succeeds with empty bytes, so callers must check the size before they decode a
// header.
bool ReadFile(const std::string& path, std::string& bytes) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  in.seekg(0, std::ios::end);
  const auto size = in.tellg();
  if (size < 0) return false;
  in.seekg(0);
  bytes.resize(static_cast<std::size_t>(size));
  in.read(bytes.data(), size);
  return static_cast<bool>(in) || in.gcount() == size;
}

}  // namespace

// For instance "conus" with folder "NadCon" and extension ".las" becomes "NadCon/conus.las", which
// is then resolved below the data directory. A name starting with '/' stays absolute only if it
// already holds the folder's name, because the prefix otherwise makes it relative.
std::string ShiftGridPath(const std::string& name, const std::string& folder, const std::string& extension) {
  std::string path = name;
  std::replace(path.begin(), path.end(), '\\', '/');
  if (Lower(path).find(Lower(folder)) == std::string::npos) path = folder + "/" + path;
  if (Lower(path).find(Lower(extension)) == std::string::npos) path += extension;
  if (path.empty() || path[0] != '/') return Vyk::Geoid::ResolvePathCase(Vyk::DataDirectory(), path);
  return path;
}

// ---- NADCON ----

NadConGrid::NadConGrid(const std::string& name, int type) {
  m_latFile = ShiftGridPath(name, "NadCon", ".las");
  m_lonFile = ShiftGridPath(name, "NadCon", ".los");
  sHeader lonHeader;
  // The second read is skipped when the first fails, so m_error names the first file that could
  // not be used.
  if (!Read(m_latFile, m_header, m_lat) || !Read(m_lonFile, lonHeader, m_lon)) {
    Vyk::LogMessage(0, "NADCON grid: %s", m_error.c_str());
    return;
  }
  const sHeader& a = m_header;
  const sHeader& b = lonHeader;
  // Lookups index both arrays with the geometry of m_header alone, so the longitude file must
  // match it exactly. The identifier and program texts may differ.
  if (a.nc != b.nc || a.nr != b.nr || a.nz != b.nz || a.xMin != b.xMin || a.dx != b.dx || a.yMin != b.yMin ||
      a.dy != b.dy || a.angle != b.angle) {
    m_error = m_lonFile + ": its header differs from that of " + m_latFile;
    m_lat.clear();
    m_lon.clear();
    return;
  }
  // Computed in double to keep float rounding out of the far edge: xMin -131, dx 0.25 and 273
  // columns give -63. With a negative spacing this "max" lies below the min.
  m_xMax = a.xMin + (a.nc - 1) * static_cast<double>(a.dx);
  m_yMax = a.yMin + (a.nr - 1) * static_cast<double>(a.dy);
  m_state = type;
}

bool NadConGrid::Read(const std::string& path, sHeader& h, std::vector<float>& values) {
  std::string bytes;
  if (!ReadFile(path, bytes)) {
    m_error = "cannot open " + path + " for reading";
    return false;
  }
  if (bytes.size() < 96) {
    m_error = path + ": the file ends within its header";
    return false;
  }
  const auto* p = reinterpret_cast<const uint8_t*>(bytes.data());
  h.identifier.assign(bytes.data(), 56);
  h.program.assign(bytes.data() + 56, 8);
  h.nc = Vyk::LE::Get<int32_t>(p + 64);
  h.nr = Vyk::LE::Get<int32_t>(p + 68);
  h.nz = Vyk::LE::Get<int32_t>(p + 72);
  h.xMin = Vyk::LE::Get<float>(p + 76);
  h.dx = Vyk::LE::Get<float>(p + 80);
  h.yMin = Vyk::LE::Get<float>(p + 84);
  h.dy = Vyk::LE::Get<float>(p + 88);
  h.angle = Vyk::LE::Get<float>(p + 92);
  // Two rows and two columns are the least that form a cell to interpolate in. NaN passes the != 0
  // tests, so the isfinite tests are what reject it.
  if (h.nc < 2 || h.nr < 2 || h.nc > 1000000 || h.nr > 1000000 || !(h.dx != 0) || !(h.dy != 0) ||
      !std::isfinite(h.dx) || !std::isfinite(h.dy) || !std::isfinite(h.xMin) || !std::isfinite(h.yMin)) {
    m_error = Vyk::FormatString("%s: bad header (%d columns, %d rows)", path.c_str(), h.nc, h.nr);
    return false;
  }
  // A header record and nr rows, each of (nc + 1) words.
  const uint64_t record = (static_cast<uint64_t>(h.nc) + 1) * 4;
  // The 96 header bytes must fit in the first record, which needs at least 23 columns: (23 + 1) x
  // 4 = 96. The 64-bit product cannot overflow within the limits on nc and nr above.
  if (record < 96 || bytes.size() < record * (static_cast<uint64_t>(h.nr) + 1)) {
    m_error = Vyk::FormatString("%s: the file ends before its %d rows of %d values", path.c_str(), h.nr, h.nc);
    return false;
  }
  values.resize(static_cast<std::size_t>(h.nr) * h.nc);
  // Record 0 is the header, hence r + 1, and the extra 4 bytes step over the word that leads each
  // row. With 23 columns the first value is at byte 96 + 4 = 100.
  for (int32_t r = 0; r < h.nr; ++r)
    for (int32_t c = 0; c < h.nc; ++c)
      values[static_cast<std::size_t>(r) * h.nc + c] = Vyk::LE::Get<float>(p + record * (r + 1) + 4 + 4 * c);
  return true;
}

// Expects loaded grids; Forward and Inverse test m_state before calling. The arguments are written
// only at the end, after every test has passed.
bool NadConGrid::ForwardDegrees(double& lat, double& lon) const {
  const auto& h = m_header;
  if (!std::isfinite(lat) || !std::isfinite(lon)) return false;
  const double adx = std::fabs(h.dx), ady = std::fabs(h.dy);
  double x = lon, y = lat;
  // Moves the longitude by one turn when that may bring it into the grid's own range: on a grid
  // from 170 to 190, -175 becomes 185.
  if (x >= h.xMin + 360.0) x -= 360.0;
  else if (x <= m_xMax - 360.0) x += 360.0;
  // On an edge or beyond it by less than a hundredth of a cell: just inside the edge.
  const auto pull = [](double& v, double lo, double hi, double margin) {
    // A point exactly on the upper edge would floor to the last node, which has no cell beyond it,
    // and be refused below. Moving it 1e-6 degrees inward puts it in the last cell.
    if (v <= lo) {
      if (lo - v >= margin) return false;
      v = lo + 1e-6;
    } else if (v >= hi) {
      if (v - hi >= margin) return false;
      v = hi - 1e-6;
    }
    return true;
  };
  // The spacing may be negative, so the edges are sorted before the test.
  if (!pull(x, std::min<double>(h.xMin, m_xMax), std::max<double>(h.xMin, m_xMax), 0.01 * adx)) return false;
  if (!pull(y, std::min<double>(h.yMin, m_yMax), std::max<double>(h.yMin, m_yMax), 0.01 * ady)) return false;
  // Dividing by the signed spacing counts cells from the first stored node, whichever way the axis
  // runs.
  const double u = (x - h.xMin) / h.dx, w = (y - h.yMin) / h.dy;
  const int col = static_cast<int>(std::floor(u)), row = static_cast<int>(std::floor(w));
  if (col < 0 || col >= h.nc - 1 || row < 0 || row >= h.nr - 1) return false;
  const double fx = u - col, fy = w - row;
  // Bilinear blend of the cell's corners. With SW 1, SE 3, NW 5, NE 9 and both fractions 0.5 it
  // gives 1 + 1 + 2 + 0.5 = 4.5, their mean.
  const auto value = [&](const std::vector<float>& v) {
    const std::size_t sw = static_cast<std::size_t>(row) * h.nc + col;
    const double SW = v[sw], SE = v[sw + 1], NW = v[sw + h.nc], NE = v[sw + h.nc + 1];
    return SW + (SE - SW) * fx + (NW - SW) * fy + (NE - SE - NW + SW) * fx * fy;
  };
  lat = y + value(m_lat) / 3600.0;
  // Shifts are in arc-seconds, and the longitude shift counts positive to the west while x counts
  // east, hence the minus: 3.6 at -100 gives -100.001. The result is then brought into the range
  // above -180 up to 180.
  double newLon = x - value(m_lon) / 3600.0;
  newLon = std::fmod(newLon, 360.0);
  if (newLon <= -180.0) newLon += 360.0;
  else if (newLon > 180.0) newLon -= 360.0;
  lon = newLon;
  return true;
}

bool NadConGrid::Forward(double& lat, double& lon) const {
  if (m_state < 0) return false;
  double y = lat / kDegree, x = lon / kDegree;
  if (!ForwardDegrees(y, x)) return false;
  lat = y * kDegree;
  lon = x * kDegree;
  return true;
}

// Starts from the given point and subtracts the forward error from the guess until both errors are
// at most 1e-10 degrees. It fails if a guess leaves the grid or ten rounds do not suffice.
bool NadConGrid::Inverse(double& lat, double& lon) const {
  if (m_state < 0) return false;
  const double y0 = lat / kDegree, x0 = lon / kDegree;
  double y = y0, x = x0;
  for (int k = 0; k < 10; ++k) {
    double fy = y, fx = x;
    if (!ForwardDegrees(fy, fx)) return false;
    double ry = fy - y0, rx = fx - x0;
    // The forward result is normalised but x0 may not be: 181 comes back near -179, and without
    // this step the error would look like a full turn.
    if (rx > 180) rx -= 360;
    else if (rx < -180) rx += 360;
    if (std::fabs(ry) <= 1e-10 && std::fabs(rx) <= 1e-10) {
      lat = y * kDegree;
      lon = x * kDegree;
      return true;
    }
    y -= ry;
    x -= rx;
  }
  return false;
}

// ---- Paired ".bin" grids ----

BinGridPair::BinGridPair(const std::string& xFile, const std::string& yFile, int type) : m_type(type) {
  m_xFile = ShiftGridPath(xFile, "Shift", ".bin");
  m_yFile = ShiftGridPath(yFile, "Shift", ".bin");
  std::array<float, 6> yHeader{};
  if (!Read(m_xFile, m_header, m_x) || !Read(m_yFile, yHeader, m_y)) {
    Vyk::LogMessage(0, "shift grid: %s", m_error.c_str());
    return;
  }
  // Equal headers also mean equal node counts, so the m_nx and m_ny left by the second read fit
  // both arrays.
  if (yHeader != m_header) {
    m_error = m_yFile + ": its header differs from that of " + m_xFile;
    return;
  }
  m_state = type;
}

bool BinGridPair::Read(const std::string& path, std::array<float, 6>& h, std::vector<float>& values) {
  std::string bytes;
  if (!ReadFile(path, bytes)) {
    m_error = "cannot open " + path + " for reading";
    return false;
  }
  if (bytes.size() < 24) {
    m_error = path + ": the file ends within its header";
    return false;
  }
  const auto* p = reinterpret_cast<const uint8_t*>(bytes.data());
  for (int k = 0; k < 6; ++k) h[k] = Vyk::LE::Get<float>(p + 4 * k);
  // Written as negated comparisons so that NaN is rejected too. Equal min and max are allowed and
  // give a single column or row.
  if (!(h[2] > 0) || !(h[5] > 0) || !(h[1] >= h[0]) || !(h[4] >= h[3])) {
    m_error = path + ": bad header (spacings must be positive)";
    return false;
  }
  // Rounding absorbs float error in the spacing; 0 to 700000 by 1000 gives 701 nodes.
  const double nx = std::round((static_cast<double>(h[1]) - h[0]) / h[2]) + 1;
  const double ny = std::round((static_cast<double>(h[4]) - h[3]) / h[5]) + 1;
  // Compared in double before the casts to int, so an infinite or oversized count is refused here.
  // A 3 x 2 grid needs 24 + 24 = 48 bytes.
  if (!(nx * ny * 4 + 24 <= static_cast<double>(bytes.size()))) {
    m_error = Vyk::FormatString("%s: the file ends before its %.0f x %.0f values", path.c_str(), nx, ny);
    return false;
  }
  m_nx = static_cast<int>(nx);
  m_ny = static_cast<int>(ny);
  values.resize(static_cast<std::size_t>(m_nx) * m_ny);
  for (std::size_t k = 0; k < values.size(); ++k) values[k] = Vyk::LE::Get<float>(p + 24 + 4 * k);
  return true;
}

// Maps column c from the west and row r from the south to the file's order. In a 3 x 2 grid the
// south-west node is value 3 for type 6 and value 4 otherwise.
float BinGridPair::Node(const std::vector<float>& values, int c, int r) const {
  c = std::clamp(c, 0, m_nx - 1);
  r = std::clamp(r, 0, m_ny - 1);
  const std::size_t index = m_type == 6 ? static_cast<std::size_t>(m_ny - 1 - r) * m_nx + c
                                        : static_cast<std::size_t>(m_nx - 1 - c) * m_ny + r;
  return values[index];
}

// dx and dy may already be written when this returns false, so callers use them only on true.
bool BinGridPair::Shift(double x, double y, double& dx, double& dy) const {
  if (m_state < 0 || !std::isfinite(x) || !std::isfinite(y)) return false;
  const auto& h = m_header;
  if (x < h[0] || x > h[1] || y < h[3] || y > h[4]) return false;
  const double u = (x - h[0]) / h[2], w = (y - h[3]) / h[5];
  const double ru = std::round(u), rw = std::round(w);
  // Within 0.0001 of a cell from a node, that node's value is taken directly, so null neighbours
  // do not spoil it.
  if (std::fabs(u - ru) < 0.0001 && std::fabs(w - rw) < 0.0001) {
    const int c = static_cast<int>(ru), r = static_cast<int>(rw);
    dx = Node(m_x, c, r);
    dy = Node(m_y, c, r);
    return dx != kNull && dy != kNull;
  }
  // A point on the upper edge stays in the last cell with fraction 1: u = 700 of 701 columns gives
  // c = 699. A single column or row gives -1 and is refused, so such a grid answers only at its
  // nodes.
  const int c = std::min(static_cast<int>(std::floor(u)), m_nx - 2), r = std::min(static_cast<int>(std::floor(w)), m_ny - 2);
  if (c < 0 || r < 0) return false;
  const double fx = u - c, fy = w - r;
  const auto value = [&](const std::vector<float>& v, double& out) {
    const double z00 = Node(v, c, r), z10 = Node(v, c + 1, r), z01 = Node(v, c, r + 1), z11 = Node(v, c + 1, r + 1);
    // One null corner voids the cell; blending -999 in would yield a plausible but false shift.
    if (z00 == kNull || z10 == kNull || z01 == kNull || z11 == kNull) return false;
    out = z00 + (z10 - z00) * fx + (z01 - z00) * fy + (z00 - z10 - z01 + z11) * fx * fy;
    return true;
  };
  return value(m_x, dx) && value(m_y, dy);
}

bool BinGridPair::Forward(double& x, double& y) const {
  double dx, dy;
  if (!Shift(x, y, dx, dy)) return false;
  x += dx;
  y += dy;
  return true;
}

bool BinGridPair::Inverse(double& x, double& y) const {
  double ex = x, ey = y;
  for (int k = 0; k < kMaxInverseRounds; ++k) {
    double dx, dy;
    if (!Shift(ex, ey, dx, dy)) return false;
    // Solves e + shift(e) = x by looking up the shift at the latest estimate and taking it off the
    // original point, not off the estimate. With a constant shift of 100, 1000 goes to 900 and the
    // second round confirms it.
    const double nx = x - dx, ny = y - dy;
    const bool settled = std::fabs(nx - ex) <= 0.001 && std::fabs(ny - ey) <= 0.001;
    ex = nx;
    ey = ny;
    if (settled) {
      x = ex;
      y = ey;
      return true;
    }
  }
  return false;
}

// ---- NTv2 through geo2 ----

NTv2Holder::NTv2Holder(const std::string& name) : m_file(ShiftGridPath(name, "Shift", ".gsb")) {
  try {
    Vyk::geo2::shift_ntv2 shift(m_file);
    auto* made = dynamic_cast<Vyk::geo2::grid_position_operation*>(shift.create_operation());
    if (!made) {
      m_error = m_file + ": the NTv2 shift gives no grid operation";
      return;
    }
    // The holder keeps its own clone, so it does not depend on the local shift object after the
    // constructor ends.
    m_operation.reset(static_cast<Vyk::geo2::grid_position_operation*>(made->clone().release()));
    m_type = 12;
  } catch (const std::exception& e) {
    m_error = m_file + ": " + e.what();
    Vyk::LogMessage(0, "NTv2 grid: %s", m_error.c_str());
  }
}

// The operation is cloned because a unique_ptr cannot be shared. Copying an unusable holder gives
// another unusable one with the same error text.
NTv2Holder::NTv2Holder(const NTv2Holder& other) : m_type(other.m_type), m_file(other.m_file), m_error(other.m_error) {
  if (other.m_operation)
    m_operation.reset(static_cast<Vyk::geo2::grid_position_operation*>(other.m_operation->clone().release()));
}

// Defined here because the header only forward-declares the operation, and unique_ptr needs the
// complete type to delete it.
NTv2Holder::~NTv2Holder() = default;

// The result is read back from the operation itself, from target() after a forward run and
// source() after an inverse one, so calls on one holder must not overlap.
bool NTv2Holder::Run(double& lat, double& lon, bool forward) const {
  if (m_type < 0 || !m_operation) return false;
  Vyk::geo2::operation_position p({}, -1, Vyk::geo2::kRadians);
  // geo2 takes longitude as x and latitude as y, the reverse of this method's argument order.
  p.x = lon;
  p.y = lat;
  try {
    if (forward) m_operation->forward(p);
    else m_operation->inverse(p);
  } catch (const std::exception&) {
    return false;
  }
  const auto& r = forward ? m_operation->target() : m_operation->source();
  if (r.set_flags != Vyk::geo2::kPresent) return false;
  lat = r.y;
  lon = r.x;
  return true;
}

bool NTv2Holder::Forward(double& lat, double& lon) const { return Run(lat, lon, true); }
bool NTv2Holder::Inverse(double& lat, double& lon) const { return Run(lat, lon, false); }

// The name is ignored; only the axes decide, and without an operation the answer is false.
bool NTv2Holder::SourceEllipsoidIs(const std::string&, double a, double b) const {
  return m_operation && m_operation->source_ellipsoid_equals(Vyk::geo2::ellipsoid_from_axes(a, b));
}

bool NTv2Holder::TargetEllipsoidIs(const std::string&, double a, double b) const {
  return m_operation && m_operation->target_ellipsoid_equals(Vyk::geo2::ellipsoid_from_axes(a, b));
}

// ---- Epochs ----

int UpdateParametersToEpoch(std::array<double, 7>& parameters, const std::array<double, 7>& rates, int mode,
                            double referenceEpoch, double epoch1, double epoch2) {
  if (mode != 1 && mode != 2) return mode;
  // The negated test also refuses NaN. A reference epoch of exactly 1900 is accepted, while target
  // epochs must lie above it.
  if (!(referenceEpoch >= 1900)) return 3;
  double target;
  if (mode == 1) {
    if (!(epoch1 > 1900)) return 3;
    target = epoch1;
  } else if (epoch2 > 1900) {
    target = epoch2;
  } else if (epoch1 > 1900) {
    target = epoch1;
  } else {
    return 3;
  }
  const double years = target - referenceEpoch;
  if (years == 0) return 3;
  // From reference 2000 to target 2010.5, a rate of 0.002 adds 10.5 x 0.002 = 0.021. The
  // parameters are overwritten, so a second call with the same epochs would add the change again.
  for (int k = 0; k < 7; ++k) parameters[k] += years * rates[k];
  return 0;
}
