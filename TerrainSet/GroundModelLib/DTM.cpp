#include "DTM.h"

#include "UserInterface.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <locale>
#include <sstream>

namespace {
constexpr double kPi = 3.1415926535898;

[[noreturn]] void InvalidSize() { throw new CMatrixException("CDTM", 569, "Invalid DTM size", 0); }

// Grid coordinates this little below 0 are the rounding of a position on the grid's left or
// lower edge (a corner turned with a rotated grid), not of one outside it.
constexpr double kEdgeRounding = 1e-9;

// The whole cell that holds grid coordinate v: rounded down, so that a position less than a
// cell left of or below the grid lies in no cell of it (-1 and below), not in the first one.
double WholeCell(double v) { return v < 0.0 && v >= -kEdgeRounding ? 0.0 : std::floor(v); }
}  // namespace

// ---- depth coder ----

void CGridPointManager<unsigned short>::SetMinMaxDepth(double min, double max, double interval) {
  m_min = min;
  m_max = max;
  m_interval = interval == 0.0 ? (max - min) / 65536.0 : interval;
}

bool CGridPointManager<unsigned short>::SetDepth(const double& depth, bool, unsigned short& cell, bool* ok,
                                                 CGPM::UPDATEMODE mode) const {
  auto refuse = [&] {
    if (ok) *ok = false;
    return false;
  };
  // NaN fails both comparisons and is refused with the out-of-range depths.
  if (!(depth >= m_min && depth <= m_max)) return refuse();
  if (!(m_interval > 0.0) || !std::isfinite(m_interval)) return refuse();
  const double v = std::trunc(((depth - m_min) + m_interval / 2.0) / m_interval);
  // Code 0 would read as an empty cell and codes above 65,535 do not fit: the cell keeps its code.
  if (!(v >= 1.0 && v <= 65535.0)) return refuse();
  const auto code = static_cast<unsigned short>(v);
  const unsigned short old = cell;
  if (old == 0 && m_fillEmpty) {
    cell = code;
    return true;
  }
  switch (mode) {
    case CGPM::UPD_OVERWRITE: cell = code; break;
    case CGPM::UPD_MINIMUM: cell = std::min(old, code); break;
    case CGPM::UPD_MAXIMUM: cell = std::max(old, code); break;
    case CGPM::UPD_AVERAGE: cell = static_cast<unsigned short>((unsigned(old) + code) / 2); break;
    default: break;
  }
  return cell != old;
}

// ---- number text ----

void FormatNumberTrimmed(std::string& out, const char* format, double value) {
  // snprintf follows LC_NUMERIC; the decimal separator is put back to "." whatever the locale.
  char buffer[512];
  const int n = std::snprintf(buffer, sizeof buffer, format, value);
  out.assign(buffer, n < 0 ? 0 : std::min<size_t>(size_t(n), sizeof buffer - 1));
  const char* point = std::localeconv()->decimal_point;
  if (point && *point && std::strcmp(point, ".") != 0) {
    const size_t at = out.find(point);
    if (at != std::string::npos) out.replace(at, std::strlen(point), ".");
  }
  if (out.find('.') == std::string::npos) return;
  while (!out.empty() && out.back() == '0') out.pop_back();
  if (!out.empty() && out.back() == '.') out.pop_back();
}

// ---- model ----

void CDTM::InitMembers() {
  m_cellChangedCB = nullptr;
  m_userData = nullptr;
  m_virtualX = m_virtualY = 1;
}

CDTM::CDTM() { InitMembers(); }

CDTM::CDTM(const char* file) {
  InitMembers();
  try {
    Open(0, 0, file, 0, 0);
    const CMatrixHeader& h = Header();
    if (!(m_extra.cellSizeX > 0.0) || !(m_extra.cellSizeY > 0.0) || h.columns == 0 || h.rows == 0) InvalidSize();
    TakePlacementFromHeader();
  } catch (CMatrixException*) {
    m_updated = false;  // nothing of a refused file is written back
    Close();
    throw;
  }
}

CDTM::CDTM(const char* file, const Gridpt& origin, unsigned long columns, unsigned long rows, double cellSizeX,
           double cellSizeY, double rotation, int compressed) {
  InitMembers();
  Create(file, origin, columns, rows, cellSizeX, cellSizeY, rotation, compressed);
}

CDTM::CDTM(const char* file, const Gridpt& origin, double width, double height, double cellSizeX, double cellSizeY,
           double rotation) {
  InitMembers();
  const double c = std::ceil(width / cellSizeX), r = std::ceil(height / cellSizeY);
  if (!(c >= 1.0 && c <= 4294967295.0 && r >= 1.0 && r <= 4294967295.0)) InvalidSize();
  Create(file, origin, static_cast<unsigned long>(c), static_cast<unsigned long>(r), cellSizeX, cellSizeY, rotation,
         1);
}

CDTM::CDTM(unsigned char* buffer, int headerSize, _CREATE_FLAGS flags) {
  InitMembers();
  Attach(buffer, headerSize, flags);
  if (IsOpen()) TakePlacementFromHeader();
}

void CDTM::TakePlacementFromHeader() {
  m_rotation = m_extra.rotation;
  m_origin = Gridpt(m_extra.originE, m_extra.originN, 0.0);
  m_cellSizeX = m_extra.cellSizeX;
  m_cellSizeY = m_extra.cellSizeY;
  m_cos = std::cos(m_rotation * kPi / 180.0);
  m_sin = std::sin(m_rotation * kPi / 180.0);
  m_coder.SetMinMaxDepth(m_extra.minDepth, m_extra.maxDepth, m_extra.depthInterval);
}

void CDTM::Create(const char* file, const Gridpt& origin, unsigned long columns, unsigned long rows,
                  double cellSizeX, double cellSizeY, double rotation, int compressed) {
  // Checked before any file is touched.
  if (!(cellSizeX > 0.0) || !std::isfinite(cellSizeX) || !(cellSizeY > 0.0) || !std::isfinite(cellSizeY) ||
      columns == 0 || rows == 0 || columns > 0xFFFFFFFFul || rows > 0xFFFFFFFFul || !std::isfinite(rotation))
    InvalidSize();
  m_origin = Gridpt(origin.x, origin.y, 0.0);
  m_cellSizeX = cellSizeX;
  m_cellSizeY = cellSizeY;
  m_rotation = rotation;
  m_cos = std::cos(rotation * kPi / 180.0);
  m_sin = std::sin(rotation * kPi / 180.0);
  m_extra.originE = origin.x;
  m_extra.originN = origin.y;
  m_extra.cellSizeX = cellSizeX;
  m_extra.cellSizeY = cellSizeY;
  m_extra.rotation = rotation;
  m_coder.GetMinMaxDepth(m_extra.minDepth, m_extra.maxDepth, m_extra.depthInterval);
  // An old file of that name is not deleted first: a plain file is replaced under its lock, a
  // compressed one only when the new grid is saved.
  try {
    Open(columns, rows, file, compressed, CREATE_NEW | CREATE_CLEAR);
  } catch (CMatrixException*) {
    m_updated = false;
    Close();
    throw;
  }
}

CDTM::~CDTM() {
  m_coder.GetMinMaxDepth(m_extra.minDepth, m_extra.maxDepth, m_extra.depthInterval);
  {
    std::lock_guard<std::recursive_mutex> guard(m_lock);
    m_reported.clear();
  }
  if (IsOpen()) {
    std::string why;
    const std::string file = m_file;
    try {
      if (!Flush() && m_updated) why = "the grid could not be saved";
    } catch (CMatrixException* e) {
      why = e->Reason();
      e->Delete();
    }
    // Nothing is left to retry at destruction: the user is told which file kept its old state.
    if (!why.empty() && !file.empty()) ReportWriteFailure(file, why);
  }
  Close();
}

void CDTM::ReportWriteFailure(const std::string& file, const std::string& why) {
  Vyk::Ui::Message("Failed to write " + file + ": " + why, "Melvo", Vyk::Ui::MessageKind::Error,
                   Vyk::Ui::Buttons::Ok);
}

void CDTM::GetSizes(Gridpt& origin, unsigned long& columns, unsigned long& rows, double& cellSizeX,
                    double& cellSizeY, double& rotation) const {
  origin = m_origin;
  columns = Header().columns;
  rows = Header().rows;
  cellSizeX = m_cellSizeX;
  cellSizeY = m_cellSizeY;
  rotation = m_rotation;
}

void CDTM::SetMinMaxDepth(double minDepth, double maxDepth, double interval, int flush) {
  m_coder.SetMinMaxDepth(minDepth, maxDepth, interval);
  m_coder.GetMinMaxDepth(m_extra.minDepth, m_extra.maxDepth, m_extra.depthInterval);
  WriteHeader();
  if (flush) Flush();
}

int CDTM::GetCellNext(int& blockX, int& blockY, int& width, int& height, unsigned short*& cells, int*& modified) {
  const CMatrixHeader& h = Header();
  while (blockX >= 0 && uint32_t(blockX) < h.blocksAcross) {
    if (blockY >= 0 && uint32_t(blockY) < h.blocksDown) {
      auto& block = m_blocks(uint32_t(blockX), uint32_t(blockY));
      width = int(block.First());
      height = int(block.Second());
      cells = block.Data();
      modified = &block.Modified();
      if (uint32_t(++blockY) >= h.blocksDown) {
        blockY = 0;
        ++blockX;
      }
      return 1;
    }
    blockY = 0;
    ++blockX;
  }
  return 0;
}

void CDTM::xy2EN(const double& x, const double& y, Gridpt& out) const {
  const double dx = x * m_cellSizeX, dy = y * m_cellSizeY;
  out.x = m_origin.x + dx * m_cos - dy * m_sin;
  out.y = m_origin.y + dx * m_sin + dy * m_cos;
}

int CDTM::xy2ENH(const double& x, const double& y, Gridpt& out) const {
  const double cx = WholeCell(x), cy = WholeCell(y);
  xy2EN(cx + 0.5, cy + 0.5, out);
  if (!(cx >= 0.0 && cx < Header().columns && cy >= 0.0 && cy < Header().rows)) return 0;
  double depth = 0;
  if (!GetDepthLocal(static_cast<unsigned long>(cx), static_cast<unsigned long>(cy), depth)) return 0;
  out.z = -depth;
  return 1;
}

void CDTM::EN2xy(const double& E, const double& N, double& x, double& y) const {
  const double dE = E - m_origin.x, dN = N - m_origin.y;
  x = (dE * m_cos + dN * m_sin) / m_cellSizeX;
  y = (-dE * m_sin + dN * m_cos) / m_cellSizeY;
}

void CDTM::EN2xy(const Gridpt& p, unsigned long& x, unsigned long& y) const {
  double fx = 0, fy = 0;
  EN2xy(p, fx, fy);
  // Outside positions (left of or below the grid, however close; NaN; beyond 32 bits) become an
  // index no grid has.
  fx = WholeCell(fx);
  fy = WholeCell(fy);
  x = (fx >= 0.0 && fx < 4294967296.0) ? static_cast<unsigned long>(fx) : ~0ul;
  y = (fy >= 0.0 && fy < 4294967296.0) ? static_cast<unsigned long>(fy) : ~0ul;
}

bool CDTM::GetDepthLocal(const unsigned long& x, const unsigned long& y, double& depth) const {
  if (x >= Header().columns || y >= Header().rows) {
    depth = 0;
    return false;
  }
  try {
    unsigned short code = CellAt(uint32_t(x), uint32_t(y));
    depth = m_coder.GetDepth(code);
    return m_coder.IsSet(code);
  } catch (CMatrixException* e) {
    e->Delete();
    depth = 0;
    return false;
  }
}

void CDTM::Add(const Gridpt&, const Gridpt&, bool*, CGPM::UPDATEMODE) {}

void CDTM::Add(const Gridpt& point, bool* ok, CGPM::UPDATEMODE mode) {
  double x = 0, y = 0;
  EN2xy(point, x, y);
  // A point left of or below the grid is outside it, however close: Update, which truncates,
  // would put one less than a cell away into the first column or row.
  if (!(WholeCell(x) >= 0.0 && WholeCell(y) >= 0.0)) {
    if (ok) *ok = false;
    return;
  }
  Update(x, y, -point.z, ok, mode);
}

void CDTM::Update(const double& x, const double& y, const double& depth, bool* ok, CGPM::UPDATEMODE mode) {
  // Range-checked as doubles before becoming indices: NaN and far-off positions are outside.
  if (!(x > -1.0 && x < double(Header().columns) && y > -1.0 && y < double(Header().rows))) {
    if (ok) *ok = false;
    return;
  }
  const auto column = static_cast<uint32_t>(std::trunc(x) < 0 ? 0 : x);
  const auto row = static_cast<uint32_t>(std::trunc(y) < 0 ? 0 : y);
  UpdateCell(column, row, depth, ok, mode);
}

void CDTM::UpdateCell(uint32_t column, uint32_t row, double depth, bool* ok, CGPM::UPDATEMODE mode) {
  try {
    const unsigned short old = static_cast<const CDTM&>(*this).CellAt(column, row);
    unsigned short code = old;
    const bool changed = m_coder.SetDepth(depth, false, code, ok, mode);
    if (changed) {
      m_updated = true;
      CellAt(column, row) = code;
      UpdateBitmap(column, row, code);
    }
    MatrixCellChanged(column, row, old, code, changed ? 1 : 0, mode);
  } catch (CMatrixException* e) {
    if (ok) *ok = false;
    e->Delete();
  }
}

void CDTM::UpdateByCell(int blockX, int blockY) { UpdateBitmapBlock(blockX, blockY); }

// ---- changed-cell notification ----

void CDTM::SetMatrixCellChangedCB(MatrixCellChangedCB callback, void* userData) {
  std::lock_guard<std::recursive_mutex> guard(m_lock);
  m_reported.clear();
  m_cellChangedCB = callback;
  m_userData = userData;
}

void CDTM::MatrixCellChanged(unsigned long x, unsigned long y, unsigned short oldCode, unsigned short newCode,
                             int changed, CGPM::UPDATEMODE mode) {
  std::lock_guard<std::recursive_mutex> guard(m_lock);
  if (!m_cellChangedCB) return;
  try {
    const unsigned long vx = unsigned(m_virtualX), vy = unsigned(m_virtualY);
    const double gx = double((x / vx) * vx) + double(vx) * 0.5;
    const double gy = double((y / vy) * vy) + double(vy) * 0.5;
    const auto found = m_reported.find(gx);
    if (found != m_reported.end() && found->second.count(gy)) return;
    Gridpt position;
    xy2EN(gx, gy, position);
    position.z = 0;
    if (m_cellChangedCB(position, oldCode, newCode, changed, mode, m_userData) != 0) m_reported[gx].insert(gy);
  } catch (...) {
  }
}
