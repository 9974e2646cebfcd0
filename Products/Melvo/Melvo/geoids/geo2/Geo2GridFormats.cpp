// The headers of the seven grid formats, each described once by its record layout. All numbers
// are little-endian.
//
// "dsbb"   Surfer 6 binary grid, 56 bytes, then nx x ny 32-bit floats, rows from y lo up:
//            0 char[4] "DSBB" | 4 int16 nx | 6 int16 ny | 8 double x lo | 16 x hi | 24 y lo | 32 y hi
//            40 double z lo | 48 z hi
// "eednnd" the binary model grid in grid coordinates, 24 bytes, then the nodes from the
//          north-west corner, rows running east:
//            0 float east min | 4 east max | 8 east step | 12 north min | 16 north max | 20 north step
// "lldlld" the same in arc-seconds (degrees when a spacing is below 1):
//            0 float latitude min | 4 max | 8 step | 12 longitude min | 16 max | 20 step
// "nadcon" NADCON .las/.los, 96 bytes, padded to a row of (nc + 1) x 4 bytes; each row a word and
//          nc floats, rows from the south:
//            0 char[56] identification | 56 char[8] program | 64 int32 nc | 68 int32 nr
//            72 int32 nz | 76 float x min | 80 dx | 84 y min | 88 dy | 92 angle
// "ngs"    NGS geoid grid, 44 bytes, then the rows from the south, each from the west:
//            0 double latitude min | 8 longitude min | 16 latitude step | 24 longitude step
//            32 int32 rows | 36 int32 columns | 40 int32 kind (1: 32-bit floats)
// "nrcan"  NRCan binary grid (BYN), 80 bytes, then the rows from the north as int32:
//            0 int32 south | 4 north | 8 west | 12 east (arc-seconds) | 16 uint16 latitude step
//            18 uint16 longitude step | 20 int16 global | 22 int16 type | 24 double factor
//            32 int16 data size | 40 int16 datum | 48 int16 (first word of W0)
// "ntv2"   NTv2: an overview of 11 records (8-character key, 8-byte value) and per sub-file a
//          header of 11 records followed by GS_COUNT records of four floats (latitude shift,
//          longitude shift, their accuracies; seconds, longitudes west positive), rows from the
//          south, each from the east:
//            overview:  NUM_OREC NUM_SREC NUM_FILE GS_TYPE VERSION SYSTEM_F SYSTEM_T MAJOR_F
//                       MINOR_F MAJOR_T MINOR_T
//            sub-file:  SUB_NAME PARENT CREATED UPDATED S_LAT N_LAT E_LONG W_LONG LAT_INC
//                       LONG_INC GS_COUNT

#include <algorithm>
#include <cmath>
#include <cstring>

#include "Geo2Loaders.h"
#include "RecordLayout.h"

namespace Vyk::geo2 {

namespace {

namespace R = Vyk::Record;

struct sSurferHeader {
  std::array<uint8_t, 4> tag{};
  int16_t nx = 0, ny = 0;
  double xlo = 0, xhi = 0, ylo = 0, yhi = 0, zlo = 0, zhi = 0;
};
constexpr auto kSurferLayout = R::Layout<sSurferHeader>(
    56, R::ArrayField(&sSurferHeader::tag, 0), R::Field(&sSurferHeader::nx, 4), R::Field(&sSurferHeader::ny, 6),
    R::Field(&sSurferHeader::xlo, 8), R::Field(&sSurferHeader::xhi, 16), R::Field(&sSurferHeader::ylo, 24),
    R::Field(&sSurferHeader::yhi, 32), R::Field(&sSurferHeader::zlo, 40), R::Field(&sSurferHeader::zhi, 48));
static_assert(kSurferLayout.Covers());

struct sModelHeader {
  std::array<float, 6> values{};  // first axis min, max, step; second axis min, max, step
};
constexpr auto kModelLayout = R::Layout<sModelHeader>(24, R::ArrayField(&sModelHeader::values, 0));
static_assert(kModelLayout.Covers());

struct sNadconHeader {
  int32_t nc = 0, nr = 0, nz = 0;
  float xmin = 0, dx = 0, ymin = 0, dy = 0, angle = 0;
};
constexpr auto kNadconLayout = R::Layout<sNadconHeader>(
    96, R::Field(&sNadconHeader::nc, 64), R::Field(&sNadconHeader::nr, 68), R::Field(&sNadconHeader::nz, 72),
    R::Field(&sNadconHeader::xmin, 76), R::Field(&sNadconHeader::dx, 80), R::Field(&sNadconHeader::ymin, 84),
    R::Field(&sNadconHeader::dy, 88), R::Field(&sNadconHeader::angle, 92));
static_assert(kNadconLayout.Fits());

struct sNgsHeader {
  double lat0 = 0, lon0 = 0, dlat = 0, dlon = 0;
  int32_t rows = 0, columns = 0, kind = 0;
};
constexpr auto kNgsLayout = R::Layout<sNgsHeader>(
    44, R::Field(&sNgsHeader::lat0, 0), R::Field(&sNgsHeader::lon0, 8), R::Field(&sNgsHeader::dlat, 16),
    R::Field(&sNgsHeader::dlon, 24), R::Field(&sNgsHeader::rows, 32), R::Field(&sNgsHeader::columns, 36),
    R::Field(&sNgsHeader::kind, 40));
static_assert(kNgsLayout.Covers());

struct sNrcanHeader {
  int32_t south = 0, north = 0, west = 0, east = 0;
  uint16_t dlat = 0, dlon = 0;
  int16_t type = 0;
  double factor = 0;
  int16_t size = 0, datum = 0, word48 = 0;
};
constexpr auto kNrcanLayout = R::Layout<sNrcanHeader>(
    80, R::Field(&sNrcanHeader::south, 0), R::Field(&sNrcanHeader::north, 4), R::Field(&sNrcanHeader::west, 8),
    R::Field(&sNrcanHeader::east, 12), R::Field(&sNrcanHeader::dlat, 16), R::Field(&sNrcanHeader::dlon, 18),
    R::Field(&sNrcanHeader::type, 22), R::Field(&sNrcanHeader::factor, 24), R::Field(&sNrcanHeader::size, 32),
    R::Field(&sNrcanHeader::datum, 40), R::Field(&sNrcanHeader::word48, 48));
static_assert(kNrcanLayout.Fits());

// NTv2 records: the value 8 bytes after each record's key.
constexpr int kNtv2Record = 16;
constexpr int kNtv2Header = 11 * kNtv2Record;
constexpr int Value(int record) { return record * kNtv2Record + 8; }

struct sNtv2Overview {
  int32_t numFile = 0;
  std::array<uint8_t, 8> gsType{};
  double majorF = 0, minorF = 0, majorT = 0, minorT = 0;
};
constexpr auto kNtv2OverviewLayout = R::Layout<sNtv2Overview>(
    kNtv2Header, R::Field(&sNtv2Overview::numFile, Value(2)), R::ArrayField(&sNtv2Overview::gsType, Value(3)),
    R::Field(&sNtv2Overview::majorF, Value(7)), R::Field(&sNtv2Overview::minorF, Value(8)),
    R::Field(&sNtv2Overview::majorT, Value(9)), R::Field(&sNtv2Overview::minorT, Value(10)));
static_assert(kNtv2OverviewLayout.Fits());

struct sNtv2SubHeader {
  std::array<uint8_t, 8> name{}, parent{};
  double sLat = 0, nLat = 0, eLong = 0, wLong = 0, latInc = 0, longInc = 0;
  int32_t count = 0;
};
constexpr auto kNtv2SubLayout = R::Layout<sNtv2SubHeader>(
    kNtv2Header, R::ArrayField(&sNtv2SubHeader::name, Value(0)), R::ArrayField(&sNtv2SubHeader::parent, Value(1)),
    R::Field(&sNtv2SubHeader::sLat, Value(4)), R::Field(&sNtv2SubHeader::nLat, Value(5)),
    R::Field(&sNtv2SubHeader::eLong, Value(6)), R::Field(&sNtv2SubHeader::wLong, Value(7)),
    R::Field(&sNtv2SubHeader::latInc, Value(8)), R::Field(&sNtv2SubHeader::longInc, Value(9)),
    R::Field(&sNtv2SubHeader::count, Value(10)));
static_assert(kNtv2SubLayout.Fits());

// An 8-character text field without the blanks and zeros around it.
std::string Text8(const std::array<uint8_t, 8>& field) {
  std::string text(field.begin(), field.end());
  const auto keep = [](char c) { return c != ' ' && c != '\0' && c != '\t'; };
  const auto first = std::find_if(text.begin(), text.end(), keep);
  const auto last = std::find_if(text.rbegin(), text.rend(), keep).base();
  return first < last ? std::string(first, last) : std::string();
}

}  // namespace

bool dsbb_loader::parse_header(const uint8_t* bytes, uint64_t) {
  sSurferHeader h;
  kSurferLayout.Read(bytes, h);
  if (std::memcmp(h.tag.data(), "DSBB", 4) != 0) return false;
  if (h.nx < 2 || h.ny < 2) throw file_read_error(m_file);
  const double f = coordinate_unit_factor(1);
  m_xMin = h.xlo * f;
  m_xMax = h.xhi * f;
  m_yMin = h.ylo * f;
  m_yMax = h.yhi * f;
  m_dx = (m_xMax - m_xMin) / (h.nx - 1);
  m_dy = (m_yMax - m_yMin) / (h.ny - 1);
  check_extents();
  if (std::fabs(h.zlo) > kGeo2Epsilon && std::fabs(h.zhi) > kGeo2Epsilon) {
    const double a = h.zlo * m_valueFactor[0];
    const double b = h.zhi * m_valueFactor[1];
    m_valueMin = std::min(a, b);
    m_valueMax = std::max(a, b);
  }
  m_dataOffset = kSurferLayout.Size();
  return true;
}

bool east_north_loader::parse_header(const uint8_t* bytes, uint64_t) {
  sModelHeader h;
  kModelLayout.Read(bytes, h);
  const double f = coordinate_unit_factor(1);
  m_xMin = h.values[0] * f;
  m_xMax = h.values[1] * f;
  m_dx = h.values[2] * f;
  m_yMin = h.values[3] * f;
  m_yMax = h.values[4] * f;
  m_dy = h.values[5] * f;
  check_extents();
  m_dataOffset = kModelLayout.Size();
  return true;
}

bool lat_lon_loader::parse_header(const uint8_t* bytes, uint64_t) {
  sModelHeader h;
  kModelLayout.Read(bytes, h);
  double v[6];
  std::copy(h.values.begin(), h.values.end(), v);
  // A spacing below 1 is no arc-second spacing: the header is in degrees, turned into
  // arc-seconds rounded to a thousandth, as the model grid's own reader takes it.
  if (std::fabs(v[2]) < 1.0 || std::fabs(v[5]) < 1.0) {
    for (double& value : v) value = std::round(value * 3600.0 * 1000.0) / 1000.0;
  }
  const double f = coordinate_unit_factor(2);
  m_yMin = v[0] * f;
  m_yMax = v[1] * f;
  m_dy = v[2] * f;
  m_xMin = v[3] * f;
  m_xMax = v[4] * f;
  m_dx = v[5] * f;
  check_extents();
  m_dataOffset = kModelLayout.Size();
  return true;
}

bool nadcon_loader::parse_header(const uint8_t* bytes, uint64_t) {
  sNadconHeader h;
  kNadconLayout.Read(bytes, h);
  if (h.nz != 1) return false;
  if (h.nc < 1 || h.nr < 1) throw file_read_error(m_file);
  const double f = coordinate_unit_factor(1);
  m_xMin = h.xmin * f;
  m_dx = h.dx * f;
  m_xMax = (h.nc - 1) * m_dx + m_xMin;
  m_yMin = h.ymin * f;
  m_dy = h.dy * f;
  m_yMax = (h.nr - 1) * m_dy + m_yMin;
  check_extents();
  m_rowSkip = 1;
  m_dataOffset = (static_cast<uint64_t>(h.nc) + 1) * record_size();
  return true;
}

bool ngs_loader::parse_header(const uint8_t* bytes, uint64_t) {
  sNgsHeader h;
  kNgsLayout.Read(bytes, h);
  if (h.kind != 1) return false;
  if (h.rows < 1 || h.columns < 1) throw file_read_error(m_file);
  const double f = coordinate_unit_factor(1);
  m_yMin = h.lat0 * f;
  m_xMin = h.lon0 * f;
  m_dy = h.dlat * f;
  m_dx = h.dlon * f;
  m_yMax = (h.rows - 1) * m_dy + m_yMin;
  m_xMax = (h.columns - 1) * m_dx + m_xMin;
  check_extents();
  m_dataOffset = kNgsLayout.Size();
  return true;
}

bool nrcan_loader::parse_header(const uint8_t* bytes, uint64_t) {
  sNrcanHeader h;
  kNrcanLayout.Read(bytes, h);
  if (h.type != 1 || h.datum != 0 || h.size != 4 || h.word48 != 1) return false;
  const double f = coordinate_unit_factor(2);
  m_yMin = h.south * f;
  m_yMax = h.north * f;
  m_xMin = h.west * f;
  m_xMax = h.east * f;
  m_dy = h.dlat * f;
  m_dx = h.dlon * f;
  check_extents();
  if (h.factor != 0.0 && std::isfinite(h.factor)) {
    m_scale[0] = m_scale[1] = 1.0 / h.factor;
    m_nullValue = 9999.0 * h.factor;
    update_factors();
  }
  m_dataOffset = kNrcanLayout.Size();
  return true;
}

ntv2_loader::ntv2_loader() {
  m_windowRecord = 16;
  set_window_half(m_requestedHalf);
}

void ntv2_loader::update_factors() {
  grid_loader::update_factors();
  m_valueFactor[0] = -m_valueFactor[0];
  m_valueFactor[1] = -m_valueFactor[1];
}

bool ntv2_loader::parse_header(const uint8_t* bytes, uint64_t fileSize) {
  sNtv2Overview h;
  kNtv2OverviewLayout.Read(bytes, h);
  // Every sub-file has at least its header.
  if (h.numFile < 1) throw file_read_error(m_file);
  require(fileSize, kNtv2Header, static_cast<uint64_t>(h.numFile), kNtv2Header);
  m_subgridCount = static_cast<unsigned>(h.numFile);
  m_scale = {-1.0, 1.0, 1.0};
  if (std::memcmp(h.gsType.data(), "SECONDS", 7) == 0) {
    for (double& s : m_scale) s /= 3600.0;
  }
  update_factors();
  m_sourceEllipsoid = datum_ellipsoid(ellipsoid_from_axes(h.majorF, h.minorF));
  m_targetEllipsoid = datum_ellipsoid(ellipsoid_from_axes(h.majorT, h.minorT));
  return take_subgrid(bytes + kNtv2Header, kNtv2Header);
}

bool ntv2_loader::take_subgrid(const uint8_t* bytes, uint64_t offset) {
  sNtv2SubHeader h;
  kNtv2SubLayout.Read(bytes, h);
  const double s = m_scale[0] * coordinate_unit_factor(1);
  const double t = m_scale[1] * coordinate_unit_factor(1);
  m_xMin = h.wLong * s;
  m_xMax = h.eLong * s;
  m_dx = std::fabs(h.longInc * s);
  m_yMin = h.sLat * t;
  m_yMax = h.nLat * t;
  m_dy = std::fabs(h.latInc * t);
  check_extents();
  const uint64_t nx = static_cast<uint64_t>((m_xMax - m_xMin) / m_dx + 1.5);
  const uint64_t ny = static_cast<uint64_t>((m_yMax - m_yMin) / m_dy + 1.5);
  // The records the header counts are the grid's nodes, and they are in the file.
  if (h.count < 1 || static_cast<uint64_t>(h.count) != nx * ny) throw file_read_error(m_file);
  m_dataOffset = offset + kNtv2Header;
  require(m_fileSize, m_dataOffset, static_cast<uint64_t>(h.count), kNtv2Record);
  m_subgridName = Text8(h.name);
  m_parentName = Text8(h.parent);
  if (m_parentName == "NONE") m_parentName.clear();
  m_rowSkip = 0;
  return true;
}

void ntv2_loader::select_subgrid(int index) {
  if (!m_headerRead || index < 0 || static_cast<unsigned>(index) >= m_subgridCount) return;
  std::ifstream in(m_file, std::ios::binary);
  if (!in) throw file_open_error(m_file);
  // The sub-file headers found so far, so that selecting every sub-file in turn reads each once.
  if (m_subOffsets.empty()) m_subOffsets.push_back(kNtv2Header);
  uint8_t bytes[kNtv2Header];
  const auto readAt = [&](uint64_t offset) {
    require(m_fileSize, offset, 1, kNtv2Header);
    in.seekg(static_cast<std::streamoff>(offset));
    in.read(reinterpret_cast<char*>(bytes), kNtv2Header);
    if (!in) throw file_read_error(m_file);
  };
  while (m_subOffsets.size() <= static_cast<std::size_t>(index)) {
    const uint64_t offset = m_subOffsets.back();
    readAt(offset);
    sNtv2SubHeader h;
    kNtv2SubLayout.Read(bytes, h);
    if (h.count < 0) throw file_read_error(m_file);
    require(m_fileSize, offset + kNtv2Header, static_cast<uint64_t>(h.count), kNtv2Record);
    m_subOffsets.push_back(offset + kNtv2Header + static_cast<uint64_t>(h.count) * kNtv2Record);
  }
  const uint64_t offset = m_subOffsets[static_cast<std::size_t>(index)];
  readAt(offset);
  m_loaded = false;
  m_winCol = m_winRow = m_winWidth = m_winHeight = 0;
  take_subgrid(bytes, offset);
  compute_geometry(m_geometryRecordSize);
}

}  // namespace Vyk::geo2
