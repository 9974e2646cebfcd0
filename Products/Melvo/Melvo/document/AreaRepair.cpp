#include "AreaRepair.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <bit>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "LittleEndian.h"
#include "PathHelpers.h"
#include "ZLD.h"
#include "ZLDIterator.h"

namespace Vyk {

namespace {

constexpr double kSmallCells[5] = {0.75, 0.6, 0.45, 0.35, 0.25};   // r < 10
constexpr double kMediumCells[5] = {4.0, 3.0, 2.0, 1.0, 0.5};      // 10 <= r < 30
constexpr int kLargeWindows[5] = {10, 20, 38, 55, 75};             // r >= 30
// Cell indices are kept in 32 bits each (the cache key packs both).
constexpr int64_t kMaxCellsPerSide = INT32_MAX;
// Fields of a cell record (see the header).
constexpr int kSumOffset = 0;    // f64
constexpr int kCountOffset = 8;  // i32

uint64_t Key(int64_t i, int64_t j) { return (static_cast<uint64_t>(i) << 32) | static_cast<uint32_t>(j); }

}  // namespace

CAreaRepair::CAreaRepair(VYK::ZLD2::CZLD& model) : m_model(model) {}

CAreaRepair::~CAreaRepair() { RemoveCellFile(); }

void CAreaRepair::CellGeometry(double radius, int accuracy, double& cell, int& halfWindow) {
  const int a = std::clamp(accuracy, 0, 4);
  if (radius < 10.0) {
    cell = kSmallCells[a];
    halfWindow = static_cast<int>(radius / cell + 0.5);
  } else if (radius < 30.0) {
    cell = kMediumCells[a];
    halfWindow = static_cast<int>(radius / cell + 0.5);
  } else {
    halfWindow = kLargeWindows[a];
    cell = radius / halfWindow;
  }
}

bool CAreaRepair::Setup(double radius, int method, int accuracy, bool weighDensity) {
  m_radius = radius;
  m_method = method;
  m_accuracy = accuracy;
  m_weighDensity = weighDensity;
  CellGeometry(radius, accuracy, m_cell, m_n);
  return true;
}

void CAreaRepair::SetArea(const CRealPolygon& area) {
  m_area = area;
  double minX = 0, minY = 0, maxX = 0, maxY = 0;
  if (m_area.GetExtents(minX, minY, maxX, maxY))
    m_bounds = CRealRectPosUp(minX, maxY, maxX, minY);
  else
    m_bounds = CRealRectPosUp();
}

bool CAreaRepair::Fail(const std::string& what) {
  if (m_error.empty()) m_error = what;
  return false;
}

bool CAreaRepair::Run() {
  m_error.clear();
  m_repaired = 0;
  m_cache.clear();
  m_stampKeys.clear();
  m_oldest = 0;
  m_stampEntries = 0;
  m_stamp = 0;
  m_accesses = 0;
  m_ioFailed = false;
  m_cols = m_rows = 0;

  if (!(m_radius > 0.0) || !std::isfinite(m_radius)) return Fail("Area repair: the search radius must be positive");
  if (m_area.GetCount() < 3) return Fail("Area repair: no area");
  // 1. The grid: the area's bounds grown by r on every side.
  CRealRectPosUp grown(m_bounds.x1 - m_radius, m_bounds.y1 + m_radius, m_bounds.x2 + m_radius,
                       m_bounds.y2 - m_radius);
  grown.Normalize();
  m_left = grown.x1;
  m_bottom = grown.y2;
  const double cols = std::trunc(1.0 + grown.Width() / m_cell);
  const double rows = std::trunc(1.0 + grown.Height() / m_cell);
  if (!std::isfinite(cols) || !std::isfinite(rows) || cols > static_cast<double>(kMaxCellsPerSide) ||
      rows > static_cast<double>(kMaxCellsPerSide) ||
      cols * rows > static_cast<double>(INT64_MAX / kRecordSize))
    return Fail("Area repair: the area is too large for a cell grid of " + std::to_string(m_cell) + " m");
  m_cols = static_cast<int64_t>(cols);
  m_rows = static_cast<int64_t>(rows);

  // 2. The cell file.
  if (!CreateCellFile()) {
    RemoveCellFile();
    return false;
  }
  // 3. Prepare, then apply.
  bool ok = Prepare();
  if (ok) ok = Apply();
  // 4. The cell file goes on every exit.
  RemoveCellFile();
  m_cache.clear();
  m_stampKeys.clear();
  return ok;
}

bool CAreaRepair::CreateCellFile() {
  m_path = m_model.GetPath();
  if (m_path.empty()) return Fail("Area repair: the survey has no file");
  SetExtension(m_path, "zrt", false);
  // Created new and private; never opened through a link. A stale file of an earlier run that
  // ended abnormally (or anything planted under the name) is removed first: unlink removes a
  // link itself, never its target.
  for (int attempt = 0; attempt < 2; ++attempt) {
    m_fd = ::open(m_path.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (m_fd >= 0) break;
    if (errno != EEXIST || attempt == 1) break;
    ::unlink(m_path.c_str());
  }
  if (m_fd < 0) {
    const int code = errno;
    m_path.clear();
    return Fail("Area repair: cannot create the cell file: " + std::string(std::strerror(code)));
  }
  const int64_t size = m_cols * m_rows * kRecordSize;
  if (::ftruncate(m_fd, static_cast<off_t>(size)) != 0) {
    const int code = errno;
    return Fail("Area repair: cannot size the cell file " + m_path + " to " + std::to_string(size) +
                " bytes: " + std::strerror(code));
  }
  return true;
}

void CAreaRepair::RemoveCellFile() {
  if (m_fd >= 0) {
    ::close(m_fd);
    m_fd = -1;
  }
  if (!m_path.empty()) {
    ::unlink(m_path.c_str());
    m_path.clear();
  }
}

bool CAreaRepair::ReadRun(int64_t first, int64_t last, int64_t j) {
  const std::size_t cells = static_cast<std::size_t>(last - first + 1);
  m_buffer.resize(cells * kRecordSize);
  m_run.resize(cells);
  const int64_t offset = (m_cols * j + first) * kRecordSize;
  std::size_t done = 0;
  while (done < m_buffer.size()) {
    const ssize_t n = ::pread(m_fd, m_buffer.data() + done, m_buffer.size() - done, static_cast<off_t>(offset + done));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      m_ioFailed = true;
      return Fail("Area repair: cannot read row " + std::to_string(j) + " of " + m_path +
                  (n < 0 ? ": " + std::string(std::strerror(errno)) : ": file too short"));
    }
    done += static_cast<std::size_t>(n);
  }
  for (std::size_t k = 0; k < cells; ++k) {
    const uint8_t* record = m_buffer.data() + k * kRecordSize;
    sCell& cell = m_run[k];
    cell = sCell{};
    cell.sum = LE::Get<double>(record + kSumOffset);
    cell.count = LE::Get<int32_t>(record + kCountOffset);
    if (cell.count < 0) {
      m_ioFailed = true;
      return Fail("Area repair: cell file " + m_path + " is damaged");
    }
  }
  return true;
}

bool CAreaRepair::WriteRecord(uint64_t key, const sCell& cell) {
  const int64_t i = static_cast<int64_t>(key >> 32), j = static_cast<int64_t>(key & 0xFFFFFFFFu);
  uint8_t record[kRecordSize] = {};
  LE::Put<double>(record + kSumOffset, cell.sum);
  LE::Put<int32_t>(record + kCountOffset, cell.count);
  const int64_t offset = (m_cols * j + i) * kRecordSize;
  std::size_t done = 0;
  while (done < sizeof record) {
    const ssize_t n = ::pwrite(m_fd, record + done, sizeof record - done, static_cast<off_t>(offset + done));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      m_ioFailed = true;
      return Fail("Area repair: cannot write the cell file " + m_path + ": " +
                  (n < 0 ? std::string(std::strerror(errno)) : std::string("disk full")));
    }
    done += static_cast<std::size_t>(n);
  }
  return true;
}

void CAreaRepair::Touch(uint64_t key, sCell& cell) {
  if (++m_accesses == 1000) {
    m_accesses = 0;
    ++m_stamp;
  }
  if (cell.stamp != m_stamp) {
    cell.stamp = m_stamp;
    if (m_stampKeys.empty() || m_stampKeys.back().first != m_stamp) m_stampKeys.emplace_back(m_stamp, std::vector<uint64_t>{});
    m_stampKeys.back().second.push_back(key);
    // A cell touched under many stamps leaves a stale entry under each; rebuild the lists from
    // the cache when they hold far more entries than it has cells.
    if (++m_stampEntries > 4 * kCacheLimit + 4 * m_cache.size()) CompactStamps();
  }
}

void CAreaRepair::CompactStamps() {
  std::map<uint32_t, std::vector<uint64_t>> byStamp;
  for (const auto& [key, cell] : m_cache) byStamp[cell.stamp].push_back(key);
  m_stampKeys.assign(std::make_move_iterator(byStamp.begin()), std::make_move_iterator(byStamp.end()));
  m_stampKeys.shrink_to_fit();
  m_oldest = 0;
  m_stampEntries = m_cache.size();
}

// Removes every cell that carries the smallest stamp present, writing back the changed ones.
bool CAreaRepair::Evict() {
  while (m_cache.size() > kCacheLimit && m_oldest < m_stampKeys.size()) {
    auto& [stamp, keys] = m_stampKeys[m_oldest];
    std::vector<uint64_t> taken = std::move(keys);
    m_stampEntries -= taken.size();
    ++m_oldest;
    for (const uint64_t key : taken) {
      auto it = m_cache.find(key);
      if (it == m_cache.end() || it->second.stamp != stamp) continue;  // moved on or gone
      if (it->second.changed && !WriteRecord(key, it->second)) return false;
      m_cache.erase(it);
    }
  }
  if (m_oldest > 64 && m_oldest * 2 > m_stampKeys.size()) {
    m_stampKeys.erase(m_stampKeys.begin(), m_stampKeys.begin() + static_cast<std::ptrdiff_t>(m_oldest));
    m_oldest = 0;
  }
  return true;
}

CAreaRepair::sCell* CAreaRepair::Lookup(int64_t i, int64_t j) {
  const uint64_t key = Key(i, j);
  auto it = m_cache.find(key);
  if (it != m_cache.end()) {
    Touch(key, it->second);
    return &it->second;
  }
  // A miss reads a run of the row in one call (the window moves along rows) and caches every
  // cell of it that is not cached yet, unchanged.
  const int64_t last = std::min(i + kReadRun, m_cols) - 1;
  if (!ReadRun(i, last, j)) return nullptr;
  for (int64_t k = i; k <= last; ++k) {
    const uint64_t runKey = Key(k, j);
    auto [slot, inserted] = m_cache.emplace(runKey, m_run[static_cast<std::size_t>(k - i)]);
    if (inserted) {
      slot->second.stamp = UINT32_MAX;  // so Touch records it under the current stamp
      Touch(runKey, slot->second);
    }
  }
  if (m_cache.size() > kCacheLimit && !Evict()) return nullptr;
  auto slot = m_cache.find(key);
  if (slot == m_cache.end()) {
    // Evicted with the rest of the oldest stamp (the cache held only current cells): keep it
    // beyond the limit until the next eviction.
    slot = m_cache.emplace(key, m_run[0]).first;
    slot->second.stamp = UINT32_MAX;
    Touch(key, slot->second);
  }
  return &slot->second;
}

bool CAreaRepair::Prepare() {
  using namespace VYK::ZLD2;
  CZLDIterator it(m_model);
  it.SetRectangle(CRealRectPosUp(m_left, m_bottom + m_rows * m_cell, m_left + m_cols * m_cell, m_bottom), false);
  SZLDSounding s;
  int64_t seen = 0;
  for (bool more = it.First(s); more; more = it.Next(s)) {
    if (++seen % 10000 == 0 && m_progress &&
        !m_progress->Update(ProgressInfo{0.09 * it.GetProgress(), "Preparing...", {}}))
      return Fail("Area repair: stopped");
    if (s.flags & 0x0001) continue;
    const double xi = std::trunc((s.x - m_left) / m_cell), yj = std::trunc((s.y - m_bottom) / m_cell);
    if (!(xi >= 0 && xi < m_cols && yj >= 0 && yj < m_rows)) continue;
    sCell* cell = Lookup(static_cast<int64_t>(xi), static_cast<int64_t>(yj));
    if (!cell) return false;
    if (cell->count == 0)
      cell->sum = s.height;
    else
      cell->sum += s.height;
    ++cell->count;
    cell->changed = true;
  }
  // The apply step reads cells that left the cache from the file, so write back the rest.
  for (auto& [key, cell] : m_cache) {
    if (cell.changed) {
      if (!WriteRecord(key, cell)) return false;
      cell.changed = false;
    }
  }
  return true;
}

// The apply step only reads cells: they come from the file in square tiles, at most as many
// cells as the cache holds (and never fewer tiles than one window needs), the least recently
// used tile making room.
const CAreaRepair::sTile* CAreaRepair::GetTile(int64_t ti, int64_t tj) {
  ++m_tileClock;
  const uint64_t key = Key(ti, tj);
  if (auto found = m_tileSlots.find(key); found != m_tileSlots.end()) {
    sTile& t = m_tiles[found->second];
    t.used = m_tileClock;
    return &t;
  }
  // Room for the tiles of the largest window (half-window 75: 151 cells, 6 tiles a side) and
  // one more, whatever the cache limit.
  const std::size_t capacity = std::max<std::size_t>(kCacheLimit / (kTile * kTile), 37);
  sTile* slot = nullptr;
  if (m_tiles.size() < capacity) {
    m_tiles.reserve(capacity);  // tiles never move: the window keeps pointers to them
    m_tiles.emplace_back();
    slot = &m_tiles.back();
    slot->sum.resize(kTile * kTile);
    slot->mean.resize(kTile * kTile);
    slot->count.resize(kTile * kTile);
  } else {
    slot = &*std::min_element(m_tiles.begin(), m_tiles.end(), [](const sTile& a, const sTile& b) { return a.used < b.used; });
    m_tileSlots.erase(Key(slot->ti, slot->tj));
  }
  slot->ti = ti;
  slot->tj = tj;
  slot->used = m_tileClock;
  std::fill(slot->count.begin(), slot->count.end(), 0);
  std::fill(std::begin(slot->occupied), std::end(slot->occupied), 0u);
  // Until the tile is filled it must not be found: a failed read leaves it out of the index.
  const int64_t first = ti * kTile, last = std::min(first + kTile, m_cols) - 1;
  for (int64_t r = 0; r < kTile; ++r) {
    const int64_t j = tj * kTile + r;
    if (j >= m_rows) break;
    if (!ReadRun(first, last, j)) {
      slot->ti = slot->tj = -1;
      slot->used = 0;
      return nullptr;
    }
    uint32_t mask = 0;
    for (int64_t k = 0; k <= last - first; ++k) {
      const sCell& cell = m_run[static_cast<std::size_t>(k)];
      const std::size_t at = static_cast<std::size_t>(r * kTile + k);
      slot->sum[at] = cell.sum;
      slot->count[at] = cell.count;
      slot->mean[at] = cell.count != 0 ? cell.sum / cell.count : 0.0;
      if (cell.count != 0) mask |= 1u << k;
    }
    slot->occupied[r] = mask;
  }
  m_tileSlots[key] = static_cast<std::size_t>(slot - m_tiles.data());
  return slot;
}

bool CAreaRepair::FetchWindow(int64_t ti0, int64_t ti1, int64_t tj0, int64_t tj1) {
  if (ti0 == m_windowTi0 && ti1 == m_windowTi1 && tj0 == m_windowTj0 && tj1 == m_windowTj1) return true;
  m_windowTi0 = m_windowTi1 = m_windowTj0 = m_windowTj1 = -1;
  m_window.clear();
  for (int64_t tj = tj0; tj <= tj1; ++tj)
    for (int64_t ti = ti0; ti <= ti1; ++ti) {
      const sTile* tile = GetTile(ti, tj);
      if (!tile) return false;
      m_window.push_back(tile);
    }
  m_windowTi0 = ti0, m_windowTi1 = ti1, m_windowTj0 = tj0, m_windowTj1 = tj1;
  return true;
}

// The terms of one sounding's weighted mean, in the order the window's rows meet them: the
// values f x v and, for near and far, the weights f x w (the average's weights are whole
// numbers and only counted). Empty when no cell with data lies within reach.
bool CAreaRepair::Gather(double x, double y, sTerms& terms) {
  terms.length = 0;
  terms.counted = 0;
  const int n = m_n;
  // Room for every cell of the window, so that the terms are written without a size check.
  const std::size_t most = static_cast<std::size_t>(2 * n + 1) * static_cast<std::size_t>(2 * n + 1);
  if (terms.values.size() < most) {
    terms.values.resize(most);
    terms.weights.resize(most);
  }
  double* const values = terms.values.data();
  double* const weights = terms.weights.data();
  std::size_t length = 0;
  int64_t counted = 0;
  const double r = m_radius, c = m_cell;
  // The radius in cells, for the columns a row of the window can reach.
  const double reach = r / c;
  // Any method other than near and far weighs every cell alike.
  const bool average = m_method != kNear && m_method != kFar;
  const double xn = (x - m_left) / c, yn = (y - m_bottom) / c;
  const int64_t i0 = static_cast<int64_t>(std::trunc(xn)), j0 = static_cast<int64_t>(std::trunc(yn));
  // The window: cells i0 - n .. i0 + n, j0 - n .. j0 + n within the grid.
  const int64_t iFrom = std::max<int64_t>(i0 - n, 0), iTo = std::min<int64_t>(i0 + n, m_cols - 1);
  const int64_t jFrom = std::max<int64_t>(j0 - n, 0), jTo = std::min<int64_t>(j0 + n, m_rows - 1);
  if (iFrom > iTo || jFrom > jTo) return true;
  const int64_t ti0 = iFrom / kTile, ti1 = iTo / kTile, tj0 = jFrom / kTile;
  if (!FetchWindow(ti0, ti1, tj0, jTo / kTile)) return false;
  const std::size_t tilesPerRow = static_cast<std::size_t>(ti1 - ti0 + 1);
  // Every cell with data whose centre lies within the radius, row by row and along each row,
  // as a walk over the whole window would meet them.
  for (int64_t j = jFrom; j <= jTo; ++j) {
    const double dy = j + 0.5 - yn;
    if (std::fabs(dy) > reach + 1.0) continue;  // a whole cell beyond the radius
    // Columns within the radius lie within `half` of the sounding's column; those within
    // half - 1 lie clearly inside (their squared distance stays a whole cell below the
    // radius's), so only the cells near either end need the exact test.
    const double half = std::sqrt(std::max(0.0, reach * reach - dy * dy));
    const int64_t lo = std::max(iFrom, static_cast<int64_t>(std::floor(xn - 0.5 - half - 1.0)));
    const int64_t hi = std::min(iTo, static_cast<int64_t>(std::ceil(xn - 0.5 + half + 1.0)));
    if (lo > hi) continue;
    const double inner = half - 1.0;
    const int64_t innerLo = static_cast<int64_t>(std::ceil(xn - 0.5 - inner));
    const int64_t innerHi = inner >= 0.0 ? static_cast<int64_t>(std::floor(xn - 0.5 + inner)) : innerLo - 1;
    const std::size_t tileRow = static_cast<std::size_t>(j / kTile - tj0) * tilesPerRow;
    const int rowInTile = static_cast<int>(j % kTile);
    const std::size_t row = static_cast<std::size_t>(rowInTile) * kTile;
    for (int64_t ti = lo / kTile; ti <= hi / kTile; ++ti) {
      const sTile* tile = m_window[tileRow + static_cast<std::size_t>(ti - ti0)];
      const int64_t base = ti * kTile;
      const int from = static_cast<int>(std::max(lo, base) - base), to = static_cast<int>(std::min(hi, base + kTile - 1) - base);
      uint32_t bits = tile->occupied[rowInTile] >> from;
      if (to - from < 31) bits &= (2u << (to - from)) - 1u;
      while (bits) {
        const int k = from + std::countr_zero(bits);
        bits &= bits - 1u;
        const int64_t i = base + k;
        const std::size_t at = row + static_cast<std::size_t>(k);
        if (average) {
          if (i < innerLo || i > innerHi) {
            const double dx = i + 0.5 - xn;
            if (c * std::sqrt(dx * dx + dy * dy) > r) continue;
          }
          if (m_weighDensity) {
            counted += tile->count[at];
            values[length++] = tile->sum[at];
          } else {
            ++counted;
            values[length++] = tile->mean[at];
          }
          continue;
        }
        const double dx = i + 0.5 - xn;
        const double d = c * std::sqrt(dx * dx + dy * dy);
        if (d > r) continue;
        double w, v;
        if (m_weighDensity) {
          w = tile->count[at];
          v = tile->sum[at];
        } else {
          w = 1.0;
          v = tile->mean[at];
        }
        const double f = m_method == kNear ? 10.0 * r / (d + 1.0) + 1.0 : 10.0 * d / r + 1.0;
        weights[length] = f * w;
        values[length++] = f * v;
      }
    }
  }
  terms.length = length;
  terms.counted = counted;
  return true;
}

bool CAreaRepair::Apply() {
  m_tiles.clear();
  m_tileSlots.clear();
  m_window.clear();
  m_windowTi0 = m_windowTi1 = m_windowTj0 = m_windowTj1 = -1;
  m_tileClock = 0;
  using namespace VYK::ZLD2;
  CZLDIterator it(m_model);
  it.SetPolygon(m_area, false);
  const bool average = m_method != kNear && m_method != kFar;
  // The soundings are taken a few at a time: each one's terms are added in its own order, and
  // the sums of the batch run side by side, so that the processor overlaps the additions that a
  // single sum would have to wait for one by one.
  constexpr std::size_t kBatch = 4;
  m_terms.resize(kBatch);
  SZLDSounding batch[kBatch];
  std::size_t inBatch = 0;
  auto flush = [&]() {
    double W[kBatch] = {}, S[kBatch] = {};
    std::size_t longest = 0;
    for (std::size_t b = 0; b < inBatch; ++b) longest = std::max(longest, m_terms[b].length);
    for (std::size_t t = 0; t < longest; ++t)
      for (std::size_t b = 0; b < inBatch; ++b)
        if (t < m_terms[b].length) {
          S[b] += m_terms[b].values[t];
          if (!average) W[b] += m_terms[b].weights[t];
        }
    for (std::size_t b = 0; b < inBatch; ++b) {
      if (average) W[b] = static_cast<double>(m_terms[b].counted);
      const SZLDSounding& s = batch[b];
      if (W[b] > 0.9 && m_model.SetFlagsAndHeight(s.sectionId, s.index, s.flags, S[b] / W[b])) ++m_repaired;
    }
    inBatch = 0;
  };
  SZLDSounding s;
  int64_t seen = 0;
  char text[64];
  for (bool more = it.First(s); more; more = it.Next(s)) {
    if (++seen % 5000 == 0 && m_progress) {
      flush();
      std::snprintf(text, sizeof text, "%lld points done.", static_cast<long long>(seen));
      if (!m_progress->Update(ProgressInfo{0.1 + 0.89 * it.GetProgress(), text, {}}))
        return Fail("Area repair: stopped");
    }
    if (s.flags & 0x0001) continue;
    if (!Gather(s.x, s.y, m_terms[inBatch])) return false;
    batch[inBatch++] = s;
    if (inBatch == kBatch) flush();
  }
  flush();
  return true;
}

}  // namespace Vyk
