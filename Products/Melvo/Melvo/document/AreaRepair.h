#pragma once
// Area repair: smooths the heights of the unrejected soundings inside an area. Every such
// sounding gets the weighted mean of the heights around it within a search radius.
//
// The heights are first summed into a regular grid of cells (prepare), then each sounding's new
// height is formed from the cells whose centres lie within the radius (apply). The grid can be
// far larger than memory, so it lives in a temporary cell file beside the survey (the survey's
// path with the extension "zrt") and only a cache of at most 50000 cells is held in memory.
//
// Cell file: cols x rows records of 16 bytes, the record of cell (i, j) at (cols * j + i) * 16:
//
//   offset  type  meaning
//   0       f64   sum of the heights in the cell
//   8       i32   number of heights (0: the cell holds no data)
//   12      -     4 bytes not used
//
// The prepare step keeps its cells in the cache of at most 50000 cells with use stamps and
// writes them back when they leave it; the apply step only reads, so it takes the cells from the
// file in square tiles of 32 x 32, never more cells than the cache holds (the tiles under one
// sounding's window, at most 6 x 6, always fit). Each tile row carries a mask of the cells that
// hold data, and the apply step visits only those cells, and only within the circle of the
// radius, in the row-by-row order of the whole window, so the sums are the same to the bit.
// The sums of a few soundings run side by side (each in its own order), which lets the
// processor overlap their additions.
//
// The file is private to the run: created new (never through a link), sized with ftruncate
// (zero-filled, sparse), read and written 16 bytes at a time with pread/pwrite at 64-bit
// offsets, and removed on every exit.

#include <cstdint>
#include <string>
#include <unordered_map>
#include <map>
#include <vector>

#include "IProgress.h"
#include "RealPolygon.h"
#include "RealRect.h"

namespace VYK::ZLD2 {
class CZLD;
}

namespace Vyk {

class CAreaRepair {
 public:
  enum EMethod { kAverage = 0, kNear = 1, kFar = 2 };
  static constexpr std::size_t kCacheLimit = 50000;
  static constexpr int kRecordSize = 16;
  static constexpr int64_t kReadRun = 32;  // cells read at once on a miss

  explicit CAreaRepair(VYK::ZLD2::CZLD& model);
  ~CAreaRepair();
  CAreaRepair(const CAreaRepair&) = delete;
  CAreaRepair& operator=(const CAreaRepair&) = delete;

  // Stores the settings and derives the cell size and half-window. Always true.
  bool Setup(double radius, int method, int accuracy, bool weighDensity);
  void SetProgress(IProgress* progress) { m_progress = progress; }
  // Copies the polygon and takes its bounding rectangle.
  void SetArea(const CRealPolygon& area);

  // Prepare and apply. False, with the reason in GetLastError, when the cell file cannot be
  // created or sized, a cell cannot be read or written, or the progress asked to stop; a
  // failure before the apply step leaves the model unchanged. The cell file is gone afterwards
  // either way.
  bool Run();

  double GetCellSize() const { return m_cell; }
  int GetHalfWindow() const { return m_n; }
  int64_t GetColumns() const { return m_cols; }
  int64_t GetRows() const { return m_rows; }
  // Size of the cell file of the last Run (cols x rows x 16).
  int64_t GetCellFileSize() const { return m_cols * m_rows * kRecordSize; }
  const std::string& GetLastError() const { return m_error; }
  // Number of soundings the last Run gave a new height.
  int64_t GetRepairedCount() const { return m_repaired; }

  // Cell size and half-window for a radius and accuracy level 0..4 (clamped).
  static void CellGeometry(double radius, int accuracy, double& cell, int& halfWindow);

 private:
  struct sCell {
    uint32_t stamp = 0;
    bool changed = false;
    double sum = 0.0;
    int32_t count = 0;
  };

  bool CreateCellFile();
  void RemoveCellFile();
  bool Prepare();
  bool Apply();
  // The cached cell, read from the file when not cached (then the cache limit is applied
  // before the cell is returned, so the reference stays valid until the next lookup).
  sCell* Lookup(int64_t i, int64_t j);
  void Touch(uint64_t key, sCell& cell);
  // Cells first..last of row j into m_run.
  bool ReadRun(int64_t first, int64_t last, int64_t j);
  bool WriteRecord(uint64_t key, const sCell& cell);
  bool Evict();
  struct sTile {
    int64_t ti = -1, tj = -1;
    uint64_t used = 0;
    std::vector<double> sum;
    std::vector<double> mean;  // sum / count, as the weighting divides it
    std::vector<int32_t> count;
    uint32_t occupied[32] = {};  // per row of the tile: bit k set when its cell k holds data
  };
  static constexpr int64_t kTile = 32;
  const sTile* GetTile(int64_t ti, int64_t tj);
  // Makes the tiles ti0..ti1 x tj0..tj1 resident together (m_window); false on a read error.
  bool FetchWindow(int64_t ti0, int64_t ti1, int64_t tj0, int64_t tj1);
  struct sTerms {
    std::vector<double> values, weights;  // the first `length` hold the terms
    std::size_t length = 0;
    int64_t counted = 0;
  };
  bool Gather(double x, double y, sTerms& terms);
  void CompactStamps();
  bool Fail(const std::string& what);

  VYK::ZLD2::CZLD& m_model;
  IProgress* m_progress = nullptr;
  double m_radius = 0.0;
  int m_method = 0;
  int m_accuracy = 0;
  bool m_weighDensity = false;
  double m_cell = 1.0;
  int m_n = 1;
  CRealPolygon m_area;
  CRealRectPosUp m_bounds;

  // Grid of the run: the area's bounds grown by the radius.
  double m_left = 0.0, m_bottom = 0.0;
  int64_t m_cols = 0, m_rows = 0;

  std::string m_path;
  int m_fd = -1;
  bool m_ioFailed = false;

  std::unordered_map<uint64_t, sCell> m_cache;
  std::vector<sCell> m_run;
  std::vector<uint8_t> m_buffer;
  std::vector<sTile> m_tiles;  // the apply step's read-only cells
  std::unordered_map<uint64_t, std::size_t> m_tileSlots;  // (ti, tj) -> index in m_tiles
  uint64_t m_tileClock = 0;
  // The tiles under the current sounding's window, row by row of tiles.
  std::vector<const sTile*> m_window;
  std::vector<sTerms> m_terms;  // of the soundings being repaired together
  int64_t m_windowTi0 = -1, m_windowTi1 = -1, m_windowTj0 = -1, m_windowTj1 = -1;
  // Keys of the cells that took each stamp (a cell may appear under older stamps too; only
  // the entry matching the cell's current stamp counts), so eviction finds the cells of the
  // smallest stamp without scanning the cache.
  // In stamp order; entries before m_oldest are spent.
  std::vector<std::pair<uint32_t, std::vector<uint64_t>>> m_stampKeys;
  std::size_t m_oldest = 0;
  std::size_t m_stampEntries = 0;
  uint32_t m_stamp = 0;
  uint32_t m_accesses = 0;

  int64_t m_repaired = 0;
  std::string m_error;
};

}  // namespace Vyk
