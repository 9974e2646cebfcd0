/*
 * Reads grid files into arrays of node values, either whole or as a window of nodes around a
 * point. A grid_loader resolves the file name, reads the header through the parse_header of its
 * format, checks the claimed size against the file and then decodes records, with output rows and
 * columns in ascending order whatever the stored order. Loaders are cloned from a locked registry
 * of prototypes, one for each format key. A grid_2d_loader drives either one loader that yields
 * both components or two loaders with one component each. The file and units are set first, then
 * the header is read, and the reads fetch the header themselves if it is still missing.
 */
#include "Geo2Loaders.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <limits>
#include <mutex>
#include <unordered_map>

#include "GeodeticSettings.h"
#include "LittleEndian.h"
#include "PathHelpers.h"

namespace Vyk::geo2 {

namespace {

constexpr double kDegreesToRadians = 0.017453292519943295;
constexpr double kArcsecondsToRadians = 4.84813681109536e-06;
// Node counts beyond this are no grid: 2^31 nodes a side.
constexpr double kMaxNodes = 2147483647.0;

bool FileExists(const std::string& path) {
  // The error_code form makes a path that cannot be queried count as absent instead of throwing.
  std::error_code ec;
  return !path.empty() && std::filesystem::is_regular_file(std::filesystem::path(path), ec);
}

int32_t SettingInt(const char* name, int32_t fallback, int32_t low, int32_t high) {
  const double value = settings::get_double(name, fallback);
  if (!std::isfinite(value)) return fallback;
  // Clamping comes before the cast, since casting a double outside the int32_t range is undefined.
  // A setting of 16.9 gives 16, and -3 with a low of 0 gives 0.
  return static_cast<int32_t>(std::clamp(std::trunc(value), static_cast<double>(low), static_cast<double>(high)));
}

}  // namespace

template <class T>
void data_record_2d<T>::decode(const uint8_t* p, int components, double& v1, double& v2) {
  v1 = static_cast<double>(Vyk::LE::Get<T>(p));
  v2 = components == 2 ? static_cast<double>(Vyk::LE::Get<T>(p + sizeof(T))) : 0.0;
}
// The template body is visible in this source file alone, so a further value type needs its own
// instantiation here.
template struct data_record_2d<float>;
template struct data_record_2d<int32_t>;

// An NTv2 record stores the latitude shift before the longitude shift, so the two are swapped to
// put the x component first. Even a one-component read takes bytes 4 to 7.
void ntv2_record_2d::decode(const uint8_t* p, int components, double& v1, double& v2) {
  v1 = static_cast<double>(Vyk::LE::Get<float>(p + 4));
  v2 = components == 2 ? static_cast<double>(Vyk::LE::Get<float>(p)) : 0.0;
}

// ---------------------------------------------------------------------------------------------
// grid_loader

grid_loader::grid_loader() {
  m_minBuffer = static_cast<unsigned>(SettingInt("grid_min_buffer", 2, 0, 1 << 20));
  // Megabytes become bytes: the default 10 gives 10485760. This must precede set_window_half,
  // which fits the window to m_maxBytes.
  m_maxBytes = static_cast<uint64_t>(SettingInt("geoid_max_size_mb", 10, 0, 1 << 20)) << 20;
  set_window_half(static_cast<unsigned>(SettingInt("grid_dynamic_grid_size", 16, 0, 1 << 20)));
}

// The list is written by hand, so a new descriptive field must be added to it. The stream, the
// buffer and the window position are left out, and the copy opens the file itself when it first
// reads.
grid_loader::grid_loader(const grid_loader& other)
    : loader(other),
      m_sourceEllipsoid(other.m_sourceEllipsoid),
      m_targetEllipsoid(other.m_targetEllipsoid),
      m_headerRead(other.m_headerRead),
      m_subgridName(other.m_subgridName),
      m_parentName(other.m_parentName),
      m_unitFlags(other.m_unitFlags),
      m_scale(other.m_scale),
      m_nullValue(other.m_nullValue),
      m_hasNull(other.m_hasNull),
      m_valueFactor(other.m_valueFactor),
      m_valueMin(other.m_valueMin),
      m_valueMax(other.m_valueMax),
      m_xMin(other.m_xMin),
      m_xMax(other.m_xMax),
      m_dx(other.m_dx),
      m_yMin(other.m_yMin),
      m_yMax(other.m_yMax),
      m_dy(other.m_dy),
      m_nx(other.m_nx),
      m_ny(other.m_ny),
      m_maxBytes(other.m_maxBytes),
      m_subgridCount(other.m_subgridCount),
      m_dataOffset(other.m_dataOffset),
      m_rowSkip(other.m_rowSkip),
      m_partial(other.m_partial),
      m_geometryRecordSize(other.m_geometryRecordSize),
      m_fileSize(other.m_fileSize),
      m_subOffsets(other.m_subOffsets),
      m_windowHalf(other.m_windowHalf),
      m_requestedHalf(other.m_requestedHalf),
      m_windowRecord(other.m_windowRecord),
      m_windowBudget(other.m_windowBudget),
      m_minBuffer(other.m_minBuffer) {
  // A copy holds no data: it reads its own.
  m_loaded = false;
}

grid_loader::~grid_loader() = default;

// Drops what was learned from the file. The file name, unit flags, scale, null value and window
// size stay, so units set before a change of file still apply.
void grid_loader::clear_description() {
  m_headerRead = false;
  m_loaded = false;
  m_subgridName.clear();
  m_parentName.clear();
  m_valueMin = m_valueMax = 0.0;
  m_xMin = m_xMax = m_dx = m_yMin = m_yMax = m_dy = 0.0;
  m_nx = m_ny = 0;
  m_subgridCount = 0;
  m_dataOffset = 0;
  m_rowSkip = 0;
  m_partial = false;
  m_fileSize = 0;
  m_winX0 = m_winX1 = m_winDx = m_winY0 = m_winY1 = m_winDy = 0.0;
  m_winCol = m_winRow = m_winWidth = m_winHeight = 0;
  m_buffer.clear();
  // clear alone would keep the capacity, which can be as large as a whole grid.
  m_buffer.shrink_to_fit();
  m_subOffsets.clear();
}

void grid_loader::close() {
  m_stream.reset();
  clear_description();
  // The setting is read again, which also discards a half-width set by an earlier call. The file
  // name stays, so a later read opens the file anew.
  set_window_half(static_cast<unsigned>(SettingInt("grid_dynamic_grid_size", 16, 0, 1 << 20)));
}

// The grid file a name means: through the settings' file search, with the backslashes of shift
// entries ("Shift\\BETA2007.gsb") read as separators, and in the end by a name that differs only
// in case, as the Windows file system found it.
std::string grid_loader::resolve(const std::string& path) const {
  const std::string found = settings::find_file(path, directory_kind());
  if (FileExists(found)) return found;
  std::string slashes = path;
  std::replace(slashes.begin(), slashes.end(), '\\', '/');
  if (slashes != path) {
    const std::string again = settings::find_file(slashes, directory_kind());
    if (FileExists(again)) return again;
  }
  if (FileExists(slashes)) return slashes;
  std::string other;
  const std::string folder = GetFolder(slashes, false);
  // A bare name is searched for in the current folder, and the result is cut back to a bare name
  // so that no "./" gets into m_file.
  if (FindFileIgnoringCase(folder.empty() ? "." : folder, GetFileName(slashes), other)) {
    return folder.empty() ? GetFileName(other) : other;
  }
  // Nothing matched: the name goes back unchanged, and the open error raised later shows what was
  // asked for.
  return path;
}

void grid_loader::set_file(const std::string& path) {
  const std::string resolved = path.empty() ? path : resolve(path);
  // Resolved names are compared, so setting the same file again keeps its header, its open stream
  // and its loaded state.
  if (resolved != m_file) {
    m_stream.reset();
    clear_description();
    m_file = resolved;
  }
}

void grid_loader::set_units(uint16_t flags, const std::array<double, 3>& scale, double null) {
  m_unitFlags = flags;
  // A scale of all zeros would wipe out every value, so it leaves the earlier scale in place. The
  // flags and the null value are taken regardless.
  if (scale[0] * scale[0] + scale[1] * scale[1] + scale[2] * scale[2] > kGeo2Epsilon) m_scale = scale;
  m_nullValue = null;
  update_factors();
}

void grid_loader::set_units(uint16_t flags, double scale, double null) {
  set_units(flags, std::array<double, 3>{scale, scale, m_scale[2]}, null);
}

void grid_loader::update_factors() {
  // A null value of about 0 means there is none, because 0 is an ordinary shift.
  m_hasNull = std::fabs(m_nullValue) > kGeo2Epsilon;
  const double unit = value_unit_factor(1);
  // The unit factor applies to the first two components, while the third keeps its plain scale.
  m_valueFactor = {m_scale[0] * unit, m_scale[1] * unit, m_scale[2]};
}

void grid_loader::select_subgrid(int) {}

// Picks the window's half-width: n nodes on each side give a square of 2n + 1, so 16 gives 33 by
// 33, or 1089 records. Too large a window is shrunk to fit m_maxBytes, while m_requestedHalf keeps
// the figure asked for.
void grid_loader::set_window_half(unsigned n) {
  m_requestedHalf = n;
  // A window needs a cell around the node and a buffer: never fewer than 2 nodes each side.
  m_windowHalf = std::max(n, 2u);
  // Sized by the records as the window reads them from the file.
  const uint64_t record = m_windowRecord;
  const auto bytes = [&](uint64_t half) {
    const uint64_t side = 2 * half + 1;
    return side * side * record;
  };
  m_windowBudget = bytes(m_windowHalf);
  if (m_windowBudget > m_maxBytes) {
    // The largest half-width whose window fits.
    uint64_t half = static_cast<uint64_t>((std::sqrt(static_cast<double>(m_maxBytes) / record) - 1.0) / 2.0) + 1;
    while (half > 0 && bytes(half) > m_maxBytes) --half;
    // The minimum of 2 wins over the byte limit. With a limit of 0 the window still has 25
    // records, and the budget is raised to hold them.
    m_windowHalf = static_cast<unsigned>(std::max<uint64_t>(half, 2));
    m_windowBudget = std::max(m_maxBytes, bytes(m_windowHalf));
  }
}

// Turns grid indices into window indices: column 13 in a window starting at 10 becomes 3. Nodes
// before the window give 0 and nodes past it are not clamped, so in_window has to be asked first.
std::array<unsigned, 2> grid_loader::to_window(unsigned col, unsigned row) const {
  return {col > m_winCol ? col - m_winCol : 0u, row > m_winRow ? row - m_winRow : 0u};
}

// Tells whether the loaded window still serves a node, with room around it for neighbours. A side
// that coincides with the grid's own edge needs no margin, since there is nothing further to load.
// For a window of 33 columns from 10 inside a larger grid and a margin of 2, columns 12 to 41
// pass.
bool grid_loader::in_window(unsigned col, unsigned row) const {
  if (!m_loaded || m_winWidth == 0 || m_winHeight == 0) return false;
  if (col < m_winCol || col >= m_winCol + m_winWidth || row < m_winRow || row >= m_winRow + m_winHeight) return false;
  const uint64_t mb = m_minBuffer;
  // The sums are made in 64 bits so that a large margin cannot wrap around.
  const bool left = m_winCol == 0 || static_cast<uint64_t>(m_winCol) + mb <= col;
  const bool right = static_cast<uint64_t>(m_winCol) + m_winWidth >= m_nx || col + mb <= static_cast<uint64_t>(m_winCol) + m_winWidth;
  const bool bottom = m_winRow == 0 || static_cast<uint64_t>(m_winRow) + mb <= row;
  const bool top = static_cast<uint64_t>(m_winRow) + m_winHeight >= m_ny || row + mb <= static_cast<uint64_t>(m_winRow) + m_winHeight;
  return left && right && bottom && top;
}

double grid_loader::value_unit_factor(int kind) const {
  // Values need one of the low four bits as well as 0x200 before they are converted to radians.
  if ((m_unitFlags & 0x200) && (m_unitFlags & 0xF)) {
    if (kind == 1) return kDegreesToRadians;
    if (kind == 2) return kArcsecondsToRadians;
  }
  return 1.0;
}

double grid_loader::coordinate_unit_factor(int kind) const {
  // Here 0x200 is enough. Flags of exactly 0x200 therefore convert coordinates but leave values
  // unscaled.
  if (m_unitFlags & 0x200) {
    if (kind == 1) return kDegreesToRadians;
    if (kind == 2) return kArcsecondsToRadians;
  }
  return 1.0;
}

std::ifstream& grid_loader::stream() {
  if (!m_stream || !m_stream->is_open()) {
    m_stream = std::make_unique<std::ifstream>(m_file, std::ios::binary);
    if (!*m_stream) {
      // The failed stream is dropped, so the next call tries to open the file again.
      m_stream.reset();
      throw file_open_error(m_file);
    }
  }
  // An earlier read that hit the end of the file leaves its error bits set, and they would make
  // later reads fail.
  m_stream->clear();
  return *m_stream;
}

void grid_loader::require(uint64_t fileSize, uint64_t offset, uint64_t count, uint64_t size) const {
  // offset + count * size <= fileSize, without overflow.
  if (offset > fileSize) throw file_read_error(m_file);
  // Dividing the remaining bytes avoids a product that could wrap. With 1000 bytes, an offset of
  // 176 and rows of 16, up to 51 rows pass. A size of 0 needs no bytes and passes.
  if (size != 0 && count > (fileSize - offset) / size) throw file_read_error(m_file);
}

void grid_loader::check_extents() const {
  const double values[] = {m_xMin, m_xMax, m_dx, m_yMin, m_yMax, m_dy};
  for (const double v : values) {
    if (!std::isfinite(v)) throw file_read_error(m_file);
  }
  if (!(m_dx > 0.0) || !(m_dy > 0.0)) throw file_read_error(m_file);
  // One is added because nodes outnumber steps by one, and a half so that the later cast rounds: 0
  // to 10 by 0.25 gives 41.5, hence 41 nodes.
  const double cx = (m_xMax - m_xMin) / m_dx + 1.5;
  const double cy = (m_yMax - m_yMin) / m_dy + 1.5;
  // Bounds the counts before they are cast to unsigned. A quotient that overflowed to infinity is
  // caught here as well.
  if (!(cx >= 1.0) || !(cy >= 1.0) || cx > kMaxNodes || cy > kMaxNodes) throw file_read_error(m_file);
}

// Returns false for a file shorter than the header or one that parse_header refuses, and throws
// when the file cannot be opened or read. m_headerRead is set only after the checks, so a failed
// attempt is repeated on the next call.
bool grid_loader::read_header() {
  if (m_headerRead) return true;
  std::ifstream in(m_file, std::ios::binary);
  if (!in) throw file_open_error(m_file);
  in.seekg(0, std::ios::end);
  const std::streamoff end = in.tellg();
  if (end < 0) throw file_read_error(m_file);
  in.seekg(0, std::ios::beg);
  const uint64_t fileSize = static_cast<uint64_t>(end);
  const std::size_t wanted = header_size();
  std::vector<uint8_t> header(wanted, 0);
  const std::size_t have = static_cast<std::size_t>(std::min<uint64_t>(fileSize, wanted));
  in.read(reinterpret_cast<char*>(header.data()), static_cast<std::streamsize>(have));
  if (!in) throw file_read_error(m_file);
  if (have < wanted) return false;
  m_fileSize = fileSize;
  // These defaults are set before parse_header runs, so values it stores for its format are not
  // overwritten.
  m_dataOffset = wanted;
  m_rowSkip = 0;
  if (!parse_header(header.data(), fileSize)) return false;
  m_nx = static_cast<unsigned>((m_xMax - m_xMin) / m_dx + 1.5);
  m_ny = static_cast<unsigned>((m_yMax - m_yMin) / m_dy + 1.5);
  // The data the counts claim must be in the file (one component a node at least).
  require(fileSize, m_dataOffset, m_ny, (static_cast<uint64_t>(m_nx) + m_rowSkip) * disk_record_size(1));
  m_headerRead = true;
  // Uses the record size last given to compute_geometry, which survives a change of file.
  compute_geometry(m_geometryRecordSize);
  return true;
}

void grid_loader::compute_geometry(unsigned recordSize) {
  m_geometryRecordSize = recordSize;
  // Before a header is read the steps are 0, and dividing by them would give no usable count.
  if (m_dx > 0.0 && m_dy > 0.0) {
    m_nx = static_cast<unsigned>((m_xMax - m_xMin) / m_dx + 1.5);
    m_ny = static_cast<unsigned>((m_yMax - m_yMin) / m_dy + 1.5);
  }
  // Computed in double, as the product could overflow an integer. Under a limit of 10485760 bytes,
  // 1000 by 1000 nodes of 8 bytes can be read whole, while 1200 by 1200 need 11520000 and count as
  // partial. The flag is advice to the caller: read_all does not look at it.
  m_partial = static_cast<double>(m_nx) * m_ny * recordSize > static_cast<double>(m_maxBytes);
}

// Nulls are recognised in the raw value, before scaling, and are passed on unscaled so that they
// can still be compared with the null value. One null component makes the whole vertex null. A
// missing second component is 0, which cannot match because a null value in use is never near 0.
void grid_loader::emit(const uint8_t* p, int components, std::vector<vertex>& out) const {
  double v1 = 0.0, v2 = 0.0;
  decode(p, components, v1, v2);
  if (m_hasNull && (std::fabs(v1 - m_nullValue) <= kGeo2Epsilon || std::fabs(v2 - m_nullValue) <= kGeo2Epsilon)) {
    out.push_back({m_nullValue, m_nullValue});
  } else {
    out.push_back({v1 * m_valueFactor[0], v2 * m_valueFactor[1]});
  }
}

void grid_loader::emit(const uint8_t* p, int components, std::vector<double>& out) const {
  double v1 = 0.0, v2 = 0.0;
  decode(p, components, v1, v2);
  if (m_hasNull && std::fabs(v1 - m_nullValue) <= kGeo2Epsilon) {
    out.push_back(m_nullValue);
  } else {
    out.push_back(v1 * m_valueFactor[0]);
  }
}

template <class Out>
bool grid_loader::read_all_into(Out& out, int components) {
  out.clear();
  if (!m_headerRead && !read_header()) return false;
  if (m_nx == 0 || m_ny == 0) return false;
  const uint64_t record = disk_record_size(components);
  const uint64_t rowBytes = (static_cast<uint64_t>(m_nx) + m_rowSkip) * record;
  // Checked before the buffer is sized, so a wrong count in the header cannot ask for more memory
  // than the file has bytes.
  require(m_fileSize, m_dataOffset, m_ny, rowBytes);
  std::ifstream& in = stream();
  m_buffer.resize(static_cast<std::size_t>(rowBytes * m_ny));
  in.seekg(static_cast<std::streamoff>(m_dataOffset));
  in.read(reinterpret_cast<char*>(m_buffer.data()), static_cast<std::streamsize>(m_buffer.size()));
  if (!in) throw file_read_error(m_file);
  out.reserve(static_cast<std::size_t>(m_nx) * m_ny);
  for (unsigned j = 0; j < m_ny; ++j) {
    // With 5 rows stored in descending order, output row 0 comes from stored row 4.
    const uint64_t storedRow = rows_ascending() ? j : m_ny - 1 - j;
    // Each stored row begins with m_rowSkip records that hold no nodes.
    const uint8_t* row = m_buffer.data() + storedRow * rowBytes + m_rowSkip * record;
    for (unsigned i = 0; i < m_nx; ++i) {
      const uint64_t storedCol = columns_ascending() ? i : m_nx - 1 - i;
      emit(row + storedCol * record, components, out);
    }
  }
  m_buffer.clear();
  m_buffer.shrink_to_fit();
  m_loaded = out.size() == static_cast<std::size_t>(m_nx) * m_ny;
  // The window now spans the whole grid, so in_window accepts every node without a margin.
  m_winCol = m_winRow = 0;
  m_winWidth = m_nx;
  m_winHeight = m_ny;
  m_winX0 = m_xMin;
  m_winX1 = (m_nx - 1) * m_dx + m_xMin;
  m_winDx = m_dx;
  m_winY0 = m_yMin;
  m_winY1 = (m_ny - 1) * m_dy + m_yMin;
  m_winDy = m_dy;
  return m_loaded;
}

// The output type decides the component count: vertices take two values from a record, plain
// doubles one.
bool grid_loader::read_all(std::vector<vertex>& out) { return read_all_into(out, 2); }
bool grid_loader::read_all(std::vector<double>& out) { return read_all_into(out, 1); }

template <class Out>
bool grid_loader::read_block_into(unsigned col, unsigned row, Out& out, int components) {
  out.clear();
  if (!m_headerRead && !read_header()) return false;
  if (m_nx == 0 || m_ny == 0) return false;
  const uint64_t side = 2 * static_cast<uint64_t>(m_windowHalf) + 1;
  const unsigned width = static_cast<unsigned>(std::min<uint64_t>(side, m_nx));
  const unsigned height = static_cast<unsigned>(std::min<uint64_t>(side, m_ny));
  // A node beyond the grid is moved to the last one, so the result is the window at the edge.
  col = std::min(col, m_nx - 1);
  row = std::min(row, m_ny - 1);
  unsigned c0 = col >= width / 2 ? col - width / 2 : 0;
  unsigned r0 = row >= height / 2 ? row - height / 2 : 0;
  // Near the far edge the window is shifted back, not cut. With 100 columns and a width of 33,
  // column 50 starts at 34, and column 95 would start at 79 but is moved to 67.
  if (c0 + width > m_nx) c0 = m_nx - width;
  if (r0 + height > m_ny) r0 = m_ny - height;

  const uint64_t record = disk_record_size(components);
  const uint64_t rowBytes = (static_cast<uint64_t>(m_nx) + m_rowSkip) * record;
  require(m_fileSize, m_dataOffset, m_ny, rowBytes);
  // The buffer holds the window's records as stored on disk.
  m_buffer.resize(static_cast<std::size_t>(record * width * height));
  std::ifstream& in = stream();
  // In descending storage the window's last column comes first on disk: 100 columns with a window
  // of 33 from 67 start at stored column 0.
  const uint64_t storedCol0 = columns_ascending() ? c0 : m_nx - c0 - width;
  for (unsigned r = 0; r < height; ++r) {
    const uint64_t j = r0 + r;
    const uint64_t storedRow = rows_ascending() ? j : m_ny - 1 - j;
    const uint64_t offset = m_dataOffset + storedRow * rowBytes + (m_rowSkip + storedCol0) * record;
    // The window's rows are apart in the file, so each needs its own seek. They land in the buffer
    // in ascending order already.
    in.seekg(static_cast<std::streamoff>(offset));
    in.read(reinterpret_cast<char*>(m_buffer.data() + r * width * record), static_cast<std::streamsize>(width * record));
    if (!in) {
      // The buffer is half overwritten by now, so the former window must no longer pass in_window.
      m_loaded = false;
      throw file_read_error(m_file);
    }
  }
  out.reserve(static_cast<std::size_t>(width) * height);
  for (unsigned r = 0; r < height; ++r) {
    const uint8_t* stored = m_buffer.data() + r * width * record;
    for (unsigned i = 0; i < width; ++i) {
      // Rows are already in order, and only the columns inside a row may need reversing.
      const unsigned k = columns_ascending() ? i : width - 1 - i;
      emit(stored + k * record, components, out);
    }
  }
  m_winCol = c0;
  m_winRow = r0;
  m_winWidth = width;
  m_winHeight = height;
  m_winX0 = c0 * m_dx + m_xMin;
  // The limits name the last node itself, hence width - 1.
  m_winX1 = (c0 + width - 1) * m_dx + m_xMin;
  m_winDx = m_dx;
  m_winY0 = r0 * m_dy + m_yMin;
  m_winY1 = (r0 + height - 1) * m_dy + m_yMin;
  m_winDy = m_dy;
  m_loaded = true;
  // Counts window reads only, as read_all leaves it alone.
  ++m_windowReads;
  return true;
}

bool grid_loader::read_block(unsigned col, unsigned row, std::vector<vertex>& out) { return read_block_into(col, row, out, 2); }
bool grid_loader::read_block(unsigned col, unsigned row, std::vector<double>& out) { return read_block_into(col, row, out, 1); }

namespace {

// The nearest node index, rounded half away from zero and clamped into 0 .. n - 1; false for a
// coordinate that is no number.
bool NearestNode(double value, double origin, double step, unsigned n, unsigned& index) {
  // From origin 10 with step 0.5, the value 11.3 gives 2.6 and so node 3. A step of 0 gives
  // infinity or NaN, which the next line refuses.
  const double u = (value - origin) / step;
  if (!std::isfinite(u) || n == 0) return false;
  const double rounded = std::round(u);
  // Clamped as a double first, since casting a negative or too large value to unsigned is
  // undefined.
  index = rounded <= 0.0 ? 0u : rounded >= n - 1.0 ? n - 1 : static_cast<unsigned>(rounded);
  return true;
}

}  // namespace

bool grid_loader::read_around(double x, double y, std::vector<vertex>& out) {
  // The header has to be in before the origin, steps and counts below mean anything.
  if (!m_headerRead && !read_header()) return false;
  unsigned col = 0, row = 0;
  // A coordinate that is no number returns before out is touched, so the result must be checked
  // before out is used. A point outside the grid does not fail: it gets the window at the nearest
  // edge.
  if (!NearestNode(x, m_xMin, m_dx, m_nx, col) || !NearestNode(y, m_yMin, m_dy, m_ny, row)) return false;
  return read_block(col, row, out);
}

bool grid_loader::read_around(double x, double y, std::vector<double>& out) {
  if (!m_headerRead && !read_header()) return false;
  unsigned col = 0, row = 0;
  if (!NearestNode(x, m_xMin, m_dx, m_nx, col) || !NearestNode(y, m_yMin, m_dy, m_ny, row)) return false;
  return read_block(col, row, out);
}

// ---------------------------------------------------------------------------------------------
// The registry

namespace {

struct sRegistry {
  std::mutex mutex;
  std::unique_ptr<std::unordered_map<std::string, std::unique_ptr<grid_loader>>> prototypes;
};

// A local static is built on first use, so it is ready even for calls made during the start-up of
// other static objects.
sRegistry& Registry() {
  static sRegistry registry;
  return registry;
}

// Under the registry's lock.
std::unordered_map<std::string, std::unique_ptr<grid_loader>>& Prototypes() {
  sRegistry& r = Registry();
  if (!r.prototypes) {
    auto map = std::make_unique<std::unordered_map<std::string, std::unique_ptr<grid_loader>>>();
    std::unique_ptr<grid_loader> made[] = {
        std::make_unique<dsbb_loader>(),   std::make_unique<lat_lon_loader>(), std::make_unique<east_north_loader>(),
        std::make_unique<nadcon_loader>(), std::make_unique<ngs_loader>(),     std::make_unique<nrcan_loader>(),
        std::make_unique<ntv2_loader>()};
    for (auto& prototype : made) {
      const std::string key = prototype->key();
      // try_emplace keeps the first prototype if two share a key.
      map->try_emplace(key, std::move(prototype));
    }
    // The finished map is stored last. If making a prototype throws, the registry stays empty and
    // the next call starts over.
    r.prototypes = std::move(map);
  }
  return *r.prototypes;
}

}  // namespace

std::unique_ptr<grid_loader> clone_loader(const std::string& key) {
  std::lock_guard<std::mutex> lock(Registry().mutex);
  auto& prototypes = Prototypes();
  const auto it = prototypes.find(key);
  // The clone is made while the lock is held, because destroy_loader_registry could otherwise free
  // the prototype in the middle of it. An unknown key gives null.
  return it == prototypes.end() ? nullptr : it->second->clone();
}

bool has_loader(const std::string& key) {
  std::lock_guard<std::mutex> lock(Registry().mutex);
  return Prototypes().count(key) != 0;
}

void destroy_loader_registry() {
  std::lock_guard<std::mutex> lock(Registry().mutex);
  // Only the map goes. Loaders already cloned live on, and the next lookup builds the prototypes
  // again.
  Registry().prototypes.reset();
}

// ---------------------------------------------------------------------------------------------
// grid_2d_loader

namespace {

std::runtime_error NoLoader(const char* operation) {
  return std::runtime_error(std::string("grid_2d_loader::") + operation + " - No loader exists for grid file!");
}

// Turns the null of an unknown format into an exception, so callers can use the result without a
// test.
std::unique_ptr<grid_loader> Create(const std::string& format) {
  auto made = clone_loader(format);
  if (!made) {
    throw std::runtime_error("grid_2d_loader::create - Could not create loader for format: '" + format + "'");
  }
  return made;
}

}  // namespace

grid_2d_loader::grid_2d_loader(const grid_2d_loader& other)
    : m_first(other.m_first ? other.m_first->clone() : nullptr),
      m_second(other.m_second ? other.m_second->clone() : nullptr) {}

grid_2d_loader& grid_2d_loader::operator=(const grid_2d_loader& other) {
  // Without this test, assigning an object to itself would replace its loaders with fresh clones.
  if (this != &other) {
    m_first = other.m_first ? other.m_first->clone() : nullptr;
    m_second = other.m_second ? other.m_second->clone() : nullptr;
  }
  return *this;
}

void grid_2d_loader::create(const std::string& format, const std::string& file) {
  m_first.reset();
  m_second.reset();
  // The format is checked even when no file is given, so an unknown one always throws. An empty
  // file then leaves the object without a loader.
  auto made = Create(format);
  if (file.empty()) return;
  made->set_file(file);
  m_first = std::move(made);
}

void grid_2d_loader::create(const std::string& format, const std::string& file1, const std::string& file2) {
  // Two files are needed for a pair. If either is missing, the first decides alone, and an empty
  // first name leaves no loader even when the second is given.
  if (file1.empty() || file2.empty()) {
    create(format, file1);
    return;
  }
  m_first.reset();
  m_second.reset();
  auto first = Create(format);
  auto second = Create(format);
  first->set_file(file1);
  second->set_file(file2);
  // Both are stored only once both are ready, so a failure above cannot leave half a pair.
  m_first = std::move(first);
  m_second = std::move(second);
}

// Applies the units, reads the header and decides whether the grid is partial. Units come first so
// that they are in place when parse_header runs. A header that returns false is not reported here;
// it shows later through header_read or a failing read.
void grid_2d_loader::initialize(uint16_t flags, const std::array<double, 3>& scale, double null) {
  if (!m_first) throw NoLoader("initialize");
  if (!m_second) {
    m_first->set_units(flags, scale, null);
    // One file carries both components, so a node takes two records' worth of bytes.
    if (m_first->read_header()) m_first->compute_geometry(2 * m_first->record_size());
    return;
  }
  // In a pair, each file holds one component and takes its own entry of scale.
  m_first->set_units(flags, scale[0], null);
  m_second->set_units(flags, scale[1], null);
  if (m_first->read_header()) m_first->compute_geometry(m_first->record_size());
  if (m_second->read_header()) m_second->compute_geometry(m_second->record_size());
}

// Repeats only the geometry step, leaving units and header alone. Without a loader it does
// nothing, where initialize throws.
void grid_2d_loader::estimate() {
  if (!m_first) return;
  if (!m_second) {
    m_first->compute_geometry(2 * m_first->record_size());
  } else {
    m_first->compute_geometry(m_first->record_size());
    m_second->compute_geometry(m_second->record_size());
  }
}

bool grid_2d_loader::loaded() const { return m_first && m_first->loaded() && (!m_second || m_second->loaded()); }

// Limits, names and node counts come from the first loader alone, so the files of a pair must
// describe the same grid.
std::array<double, 3> grid_2d_loader::x_limits() const {
  if (!m_first) throw NoLoader("x_limits");
  return m_first->x_limits();
}
std::array<double, 3> grid_2d_loader::y_limits() const {
  if (!m_first) throw NoLoader("y_limits");
  return m_first->y_limits();
}
std::array<double, 3> grid_2d_loader::x_limits_loaded() const {
  if (!m_first) throw NoLoader("x_limits_loaded");
  return m_first->x_limits_loaded();
}
std::array<double, 3> grid_2d_loader::y_limits_loaded() const {
  if (!m_first) throw NoLoader("y_limits_loaded");
  return m_first->y_limits_loaded();
}
const datum_ellipsoid& grid_2d_loader::source_ellipsoid() const {
  if (!m_first) throw NoLoader("source_ellipsoid");
  return m_first->source_ellipsoid();
}
const datum_ellipsoid& grid_2d_loader::target_ellipsoid() const {
  if (!m_first) throw NoLoader("target_ellipsoid");
  return m_first->target_ellipsoid();
}
std::string grid_2d_loader::subgrid_name() const { return m_first ? m_first->subgrid_name() : std::string(); }
std::string grid_2d_loader::parent_name() const { return m_first ? m_first->parent_name() : std::string(); }
unsigned grid_2d_loader::nx() const { return m_first ? m_first->nx() : 0; }
unsigned grid_2d_loader::ny() const { return m_first ? m_first->ny() : 0; }
uint16_t grid_2d_loader::unit_flags() const { return m_first ? m_first->unit_flags() : 0; }
double grid_2d_loader::value_min(int component) const {
  // Component 1 exists only with a second file. With a single file it gives 0.
  const grid_loader* l = component == 1 ? m_second.get() : m_first.get();
  return l ? l->value_min() : 0.0;
}
double grid_2d_loader::value_max(int component) const {
  const grid_loader* l = component == 1 ? m_second.get() : m_first.get();
  return l ? l->value_max() : 0.0;
}
bool grid_2d_loader::partial() const { return m_first && m_first->partial(); }
unsigned grid_2d_loader::subgrid_count() const {
  if (!m_first || !m_first->header_read()) return 0;
  // A header without subgrids still describes one grid, so the count is at least 1 once it is
  // read.
  return std::max(1u, m_first->subgrid_count());
}
void grid_2d_loader::select_subgrid(int index) {
  if (m_first) m_first->select_subgrid(index);
  if (m_second) m_second->select_subgrid(index);
}
bool grid_2d_loader::in_window(unsigned col, unsigned row) const {
  // Both windows must hold the node, because their values are combined index by index.
  return m_first && m_first->in_window(col, row) && (!m_second || m_second->in_window(col, row));
}
uint64_t grid_2d_loader::window_reads() const { return m_first ? m_first->window_reads() : 0; }

namespace {

bool Zip(const std::vector<double>& a, const std::vector<double>& b, std::vector<vertex>& out) {
  out.clear();
  // Values are paired by position, so unequal counts give an empty result and false. Only the
  // count is compared, not the extents.
  if (a.size() != b.size()) return false;
  out.reserve(a.size());
  for (std::size_t i = 0; i < a.size(); ++i) out.push_back({a[i], b[i]});
  return true;
}

void ToHeights(const std::vector<double>& values, std::vector<offset_height>& out) {
  out.clear();
  out.reserve(values.size());
  for (const double v : values) out.push_back({v});
}

}  // namespace

bool grid_2d_loader::read_data(std::vector<vertex>& out) {
  if (!m_first) throw NoLoader("read_data");
  if (!m_second) return m_first->read_all(out);
  std::vector<double> a, b;
  // The single & reads the second file even when the first returns false, which keeps both loaders
  // in step. With && the second would be skipped.
  const bool ok = m_first->read_all(a) & m_second->read_all(b);
  // Zip stands first so that out is replaced even when a read has returned false.
  return Zip(a, b, out) && ok;
}

bool grid_2d_loader::read_data(std::vector<offset_height>& out) {
  if (!m_first) throw NoLoader("read_data");
  std::vector<double> values;
  // Heights have one component, so a second loader is not consulted.
  const bool ok = m_first->read_all(values);
  ToHeights(values, out);
  return ok;
}

bool grid_2d_loader::read_data_around(double x, double y, std::vector<vertex>& out) {
  if (!m_first) throw NoLoader("read_data_around");
  if (!m_second) return m_first->read_around(x, y, out);
  std::vector<double> a, b;
  const bool ok = m_first->read_around(x, y, a) & m_second->read_around(x, y, b);
  return Zip(a, b, out) && ok;
}

bool grid_2d_loader::read_data_around(double x, double y, std::vector<offset_height>& out) {
  if (!m_first) throw NoLoader("read_data_around");
  std::vector<double> values;
  // The values are local, so a refused coordinate leaves out empty here.
  const bool ok = m_first->read_around(x, y, values);
  ToHeights(values, out);
  return ok;
}

bool grid_2d_loader::read_block(unsigned col, unsigned row, std::vector<vertex>& out) {
  if (!m_first) throw NoLoader("read_data");
  if (!m_second) return m_first->read_block(col, row, out);
  std::vector<double> a, b;
  // Each loader places its own window around the node. The two line up only when both have the
  // same node counts and half-width.
  const bool ok = m_first->read_block(col, row, a) & m_second->read_block(col, row, b);
  return Zip(a, b, out) && ok;
}

}  // namespace Vyk::geo2
