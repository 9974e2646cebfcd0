/*
 * Holds the difference between two grids of equal size, survey depth minus reference depth, as a
 * grid of its own. The constructor takes the reference's placement; the coding must be set before
 * Create fills the cells, while GetMinMaxDiff and CalculateVolumes work straight from the two
 * source grids and need neither. A cell with code 0 in either source has no difference. Later
 * edits go through Update, which writes the survey grid first and then the difference, and
 * UpdateByCell recomputes one block from the sources.
 */
#include "DTMdiff.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

#include "CrossSection.h"
#include "ReckonLib.h"
#include "ProgressDlg.h"
#include "Strings.h"

CDTMdiff::CDTMdiff() = default;

// Keeps the addresses of both grids, so they must outlive this object. Grids of different sizes
// are refused with a CMatrixException thrown by pointer, which the catcher ends with Delete.
CDTMdiff::CDTMdiff(CDTM& survey, CDTM& reference) : m_reference(&reference), m_survey(&survey) {
  if (!reference.HasSameSizes(survey)) {
    const std::string text = GetDTMString(1);
    throw new CMatrixException("CDTMdiff", 172, text.c_str(), 0);
  }
  // The reference's placement from the start, so that positions and cell areas mean the same
  // before Create as after it.
  unsigned long columns = 0, rows = 0;
  reference.GetSizes(m_origin, columns, rows, m_cellSizeX, m_cellSizeY, m_rotation);
  m_cos = std::cos(m_rotation * 3.1415926535898 / 180.0);
  m_sin = std::sin(m_rotation * 3.1415926535898 / 180.0);
}

CDTMdiff::~CDTMdiff() = default;

// Calls f with column, row, survey code and reference code. Empty cells are passed too, so f has
// to test for code 0, and the order of the cells depends on which of the two routes runs, so f
// must not rely on it.
template <class F>
void CDTMdiff::ForEachSourceCell(F&& f) {
  const CMatrixHeader& s = m_survey->Header();
  const CMatrixHeader& r = m_reference->Header();
  const bool sameBlocks = s.blockWidth == r.blockWidth && s.blockHeight == r.blockHeight &&
                          s.blocksAcross == r.blocksAcross && s.blocksDown == r.blocksDown;
  if (sameBlocks) {
    // Both grids walk their blocks in the same order: cell i of a block is column i / height
    // and row i % height inside it.
    int sx = 0, sy = 0, sw = 0, sh = 0, rx = 0, ry = 0, rw = 0, rh = 0;
    unsigned short *sc = nullptr, *rc = nullptr;
    int *sm = nullptr, *rm = nullptr;
    for (;;) {
      // The block's position is saved first, because GetCellNext moves sx and sy on to the next
      // block.
      const int bx = sx, by = sy;
      if (!m_survey->GetCellNext(sx, sy, sw, sh, sc, sm) || !m_reference->GetCellNext(rx, ry, rw, rh, rc, rm)) break;
      const uint32_t x0 = uint32_t(bx) * s.blockWidth, y0 = uint32_t(by) * s.blockHeight;
      // Codes lie column by column: with a block height of 64, column 2 and row 5 are at 2 * 64 +
      // 5 = 133.
      for (int i = 0; i < sw; ++i)
        for (int j = 0; j < sh; ++j) f(x0 + uint32_t(i), y0 + uint32_t(j), sc[i * sh + j], rc[i * sh + j]);
    }
    return;
  }
  // With different block layouts the same index means different cells, so each cell is looked up
  // by column and row. The casts choose the const CellAt, used here for reading.
  for (uint32_t x = 0; x < r.columns; ++x)
    for (uint32_t y = 0; y < r.rows; ++y)
      f(x, y, static_cast<const CDTM&>(*m_survey).CellAt(x, y), static_cast<const CDTM&>(*m_reference).CellAt(x, y));
}

// Makes an empty grid with the reference's geometry, then writes a difference where both sources
// have a depth. False means cancelled; the cells written up to then stay. Fewer than three polygon
// points count as no polygon.
bool CDTMdiff::Create(const char* file, const Gridpt* polygon, int count) {
  Gridpt origin;
  unsigned long columns = 0, rows = 0;
  double cx = 0, cy = 0, rotation = 0;
  m_reference->GetSizes(origin, columns, rows, cx, cy, rotation);
  CDTM::Create(file, origin, columns, rows, cx, cy, rotation, 1);
  CProgressDlg progress(3029);
  progress.Create();
  std::vector<double> pairs;
  if (polygon && count > 2) {
    pairs.resize(size_t(count) * 2);
    // The corners are turned into column and row units, so that they can be compared with cell
    // centres such as 3.5.
    for (int i = 0; i < count; ++i) EN2xy(polygon[i], pairs[2 * i], pairs[2 * i + 1]);
  }
  auto* poly = reinterpret_cast<double(*)[2]>(pairs.data());
  const CGridPointManager<unsigned short>& survey = m_survey->Coder();
  const CGridPointManager<unsigned short>& reference = m_reference->Coder();
  int steps = 0;
  const CMatrixHeader &h = Header(), &s = m_survey->Header(), &r = m_reference->Header();
  auto sameBlocks = [&](const CMatrixHeader& o) {
    return o.blockWidth == h.blockWidth && o.blockHeight == h.blockHeight && o.blocksAcross == h.blocksAcross &&
           o.blocksDown == h.blocksDown;
  };
  // The quick route needs one index to mean the same cell in all three grids, and it has no
  // positions to test against a polygon.
  if (!poly && sameBlocks(s) && sameBlocks(r)) {
    // The three grids share their block layout: walk their blocks side by side.
    int bx = 0, by = 0, w = 0, ht = 0, sx = 0, sy = 0, sw = 0, sh = 0, rx = 0, ry = 0, rw = 0, rh = 0;
    unsigned short *dc = nullptr, *sc = nullptr, *rc = nullptr;
    int *dm = nullptr, *sm = nullptr, *rm = nullptr;
    for (;;) {
      const uint64_t x0 = uint64_t(bx) * h.blockWidth;
      // Progress is looked at once per column of blocks, when the row index is back at 0. With
      // 1000 columns and blocks 64 wide, the second block column stands at 6 percent and makes one
      // step.
      if (by == 0 && steps < int(x0 * 100 / columns)) {
        ++steps;
        progress.StepIt();
        if (progress.CheckCancelButton()) return false;
      }
      if (!GetCellNext(bx, by, w, ht, dc, dm) || !m_survey->GetCellNext(sx, sy, sw, sh, sc, sm) ||
          !m_reference->GetCellNext(rx, ry, rw, rh, rc, rm))
        break;
      const size_t n = size_t(w) * size_t(ht);
      for (size_t i = 0; i < n; ++i) {
        unsigned short a = sc[i], b = rc[i];
        // A difference needs a depth on both sides; otherwise the cell stays as the base Create
        // left it.
        if (!a || !b) continue;
        unsigned short code = 0;
        // Code 0 would read as an empty cell, so a difference is stored only when it could be
        // coded and its code is not 0.
        if (m_coder.SetDepth(survey.GetDepth(a) - reference.GetDepth(b), false, code, nullptr, CGPM::UPD_OVERWRITE) &&
            code) {
          dc[i] = code;
          *dm = 1;
        }
      }
    }
    return true;
  }
  for (uint32_t x = 0; x < columns; ++x) {
    if (steps < int(uint64_t(x) * 100 / columns)) {
      ++steps;
      progress.StepIt();
      if (progress.CheckCancelButton()) return false;
    }
    for (uint32_t y = 0; y < rows; ++y) {
      // A cell belongs to the polygon when its centre does, whatever part of its area the edge
      // cuts off.
      if (poly && !CheckInside(poly, count, x + 0.5, y + 0.5)) continue;
      unsigned short s = static_cast<const CDTM&>(*m_survey).CellAt(x, y);
      unsigned short r = static_cast<const CDTM&>(*m_reference).CellAt(x, y);
      if (!s || !r) continue;
      const double d = survey.GetDepth(s) - reference.GetDepth(r);
      unsigned short code = 0;
      if (m_coder.SetDepth(d, false, code, nullptr, CGPM::UPD_OVERWRITE) && code) CellAt(x, y) = code;
    }
  }
  return true;
}

// When no cell is filled in both grids the arguments are not touched, so the caller must give them
// starting values.
void CDTMdiff::GetMinMaxDiff(double& minDiff, double& maxDiff) {
  const CGridPointManager<unsigned short>& survey = m_survey->Coder();
  const CGridPointManager<unsigned short>& reference = m_reference->Coder();
  bool first = true;
  ForEachSourceCell([&](uint32_t, uint32_t, unsigned short s, unsigned short r) {
    if (!s || !r) return;
    const double d = survey.GetDepth(s) - reference.GetDepth(r);
    // The first difference sets both ends, so that the caller's starting values do not enter the
    // range.
    if (first) {
      minDiff = maxDiff = d;
      first = false;
    } else {
      minDiff = std::min(minDiff, d);
      maxDiff = std::max(maxDiff, d);
    }
  });
}

// Adds up depth differences and multiplies by the cell area once at the end. The volumes come from
// the source depths, so the limits and step of this grid's own coding do not affect them.
void CDTMdiff::CalculateVolumes(double& above, double& below, const Gridpt* polygon, int count) {
  above = below = 0;
  const CGridPointManager<unsigned short>& survey = m_survey->Coder();
  const CGridPointManager<unsigned short>& reference = m_reference->Coder();
  auto add = [&](unsigned short s, unsigned short r) {
    if (!s || !r) return;
    const double d = survey.GetDepth(s) - reference.GetDepth(r);
    // Depths grow downwards: a survey of 8 m over a reference of 10 m gives -2, which is 2 m
    // above. With cells of 2 by 2 that cell adds 8 cubic metres to above.
    if (d <= 0) above += -d;
    else below += d;
  };
  if (!polygon || count < 3) {
    ForEachSourceCell([&](uint32_t, uint32_t, unsigned short s, unsigned short r) { add(s, r); });
  } else {
    std::vector<double> pairs(size_t(count) * 2);
    double xmin = INFINITY, xmax = -INFINITY, ymin = INFINITY, ymax = -INFINITY;
    for (int i = 0; i < count; ++i) {
      double& x = pairs[2 * i];
      double& y = pairs[2 * i + 1];
      EN2xy(polygon[i], x, y);
      xmin = std::min(xmin, x);
      xmax = std::max(xmax, x);
      ymin = std::min(ymin, y);
      ymax = std::max(ymax, y);
    }
    // Returns with both volumes at zero when the polygon has no finite bounds.
    if (!std::isfinite(xmin) || !std::isfinite(xmax) || !std::isfinite(ymin) || !std::isfinite(ymax)) return;
    // The polygon may reach beyond the grid; its bounds are cut to the grid because the cell
    // indexes below are unsigned and must exist.
    xmin = std::max(xmin, 0.0);
    ymin = std::max(ymin, 0.0);
    const uint32_t columns = m_reference->Header().columns, rows = m_reference->Header().rows;
    xmax = std::min(xmax, double(columns));
    ymax = std::min(ymax, double(rows));
    auto* poly = reinterpret_cast<double(*)[2]>(pairs.data());
    // Starting at the whole number below the bound takes in the cell the edge runs through;
    // CheckInside then decides by its centre.
    for (double x = std::trunc(xmin); x < xmax; x += 1)
      for (double y = std::trunc(ymin); y < ymax; y += 1) {
        if (x >= columns || y >= rows || !CheckInside(poly, count, x + 0.5, y + 0.5)) continue;
        add(static_cast<const CDTM&>(*m_survey).CellAt(uint32_t(x), uint32_t(y)),
            static_cast<const CDTM&>(*m_reference).CellAt(uint32_t(x), uint32_t(y)));
      }
  }
  // The cell sizes were set in the constructor, so volumes can be computed before Create.
  const double area = m_cellSizeX * m_cellSizeY;
  above *= area;
  below *= area;
}

// Takes a position in column and row units and a depth, and changes the survey grid itself, not
// just the difference. A CMatrixException is not passed on: it ends as ok = false.
void CDTMdiff::Update(const double& x, const double& y, const double& depth, bool* ok, CGPM::UPDATEMODE mode) {
  // The negated comparisons also refuse NaN, which would pass plain out-of-range tests and then be
  // cast to an index.
  if (!(x >= 0) || !(y >= 0) || !(x < double(Header().columns)) || !(y < double(Header().rows))) {
    if (ok) *ok = false;
    return;
  }
  const auto column = uint32_t(x), row = uint32_t(y);
  try {
    CDTM& survey = *m_survey;
    const unsigned short old = static_cast<const CDTM&>(survey).CellAt(column, row);
    unsigned short code = old;
    // The survey's coder applies the mode to the old code and says whether the cell changes; code
    // starts as the old value for that reason.
    const bool changed = survey.Coder().SetDepth(depth, false, code, ok, mode);
    if (changed) {
      survey.SetNewUpdateTime(true);
      survey.CellAt(column, row) = code;
    }
    // Reported for an unchanged cell as well, with the flag at 0.
    survey.ReportCellChanged(column, row, old, code, changed ? 1 : 0, mode);
    unsigned short r = static_cast<const CDTM&>(*m_reference).CellAt(column, row);
    // The difference is renewed only after a change and when both grids hold a depth there.
    if (changed && code && r) {
      const double d = survey.Coder().GetDepth(code) - m_reference->Coder().GetDepth(r);
      unsigned short diff = 0;
      // A difference outside this grid's coding no longer has a value: the cell is emptied
      // rather than left showing the difference of the survey's old depth.
      if (!m_coder.SetDepth(d, false, diff, ok, CGPM::UPD_OVERWRITE)) diff = 0;
      CellAt(column, row) = diff;
    }
  } catch (CMatrixException* e) {
    if (ok) *ok = false;
    e->Delete();
  }
}

void CDTMdiff::Add(const Gridpt& from, const Gridpt& to, bool* ok, CGPM::UPDATEMODE mode) {
  CDTM::Add(from, to, ok, mode);
}

// One point sets a cell, two go to the line version, and three or more fill the cells whose
// centres lie inside the outline.
void CDTMdiff::Add(const Gridpt* const points, int count, bool* ok, CGPM::UPDATEMODE mode, int) {
  if (count <= 0 || !points) return;
  if (count == 1) {
    Add(points[0], ok, mode);
    return;
  }
  if (count == 2) {
    Add(points[0], points[1], ok, mode);
    return;
  }
  std::vector<double> pairs(size_t(count) * 2);
  double xmin = INFINITY, xmax = -INFINITY, ymin = INFINITY, ymax = -INFINITY;
  for (int i = 0; i < count; ++i) {
    double& x = pairs[2 * i];
    double& y = pairs[2 * i + 1];
    EN2xy(points[i], x, y);
    xmin = std::min(xmin, x);
    xmax = std::max(xmax, x);
    ymin = std::min(ymin, y);
    ymax = std::max(ymax, y);
  }
  if (!std::isfinite(xmin) || !std::isfinite(xmax) || !std::isfinite(ymin) || !std::isfinite(ymax)) {
    if (ok) *ok = false;
    return;
  }
  xmin = std::max(xmin, 0.0);
  ymin = std::max(ymin, 0.0);
  // These are last valid indexes, hence the loops below run up to and including them. An outline
  // wholly beside the grid ends with a maximum below the minimum and fills nothing.
  xmax = std::min(xmax, double(Header().columns) - 1);
  ymax = std::min(ymax, double(Header().rows) - 1);
  // The surface is the plane through the first three points; further corners shape the outline but
  // not the depths.
  const Face3D plane(points[0], points[1], points[2]);
  auto* poly = reinterpret_cast<double(*)[2]>(pairs.data());
  for (double x = std::trunc(xmin); x <= xmax; x += 1)
    for (double y = std::trunc(ymin); y <= ymax; y += 1) {
      if (!CheckInside(poly, count, x + 0.5, y + 0.5)) continue;
      Gridpt centre;
      xy2EN(x + 0.5, y + 0.5, centre);
      // The plane gives heights and Update wants depths, so the sign is turned: a height of -12
      // becomes a depth of 12.
      Update(x, y, -plane.HeightAt(centre.x, centre.y), ok, mode);
    }
}

// Recomputes the differences of one block from the sources and then redraws its bitmap. Block
// indexes outside the grid and a grid that is not open are ignored.
void CDTMdiff::UpdateByCell(int blockX, int blockY) {
  const CMatrixHeader& h = Header();
  if (!IsOpen() || blockX < 0 || blockY < 0 || uint32_t(blockX) >= h.blocksAcross || uint32_t(blockY) >= h.blocksDown)
    return;
  // Held until the bitmap is done; being recursive, the mutex can be taken again by the same
  // thread further down.
  std::lock_guard<std::recursive_mutex> guard(m_lock);
  // Blocks are taken as 64 by 64 cells: block 2 covers columns 128 to 191, cut to 128 to 149 in a
  // grid of 150 columns.
  const uint32_t x0 = uint32_t(blockX) * 64, y0 = uint32_t(blockY) * 64;
  const uint32_t x1 = std::min(x0 + 64, h.columns), y1 = std::min(y0 + 64, h.rows);
  for (uint32_t x = x0; x < x1; ++x)
    for (uint32_t y = y0; y < y1; ++y) {
      unsigned short s = static_cast<const CDTM&>(*m_survey).CellAt(x, y);
      unsigned short r = static_cast<const CDTM&>(*m_reference).CellAt(x, y);
      if (!s || !r) continue;
      unsigned short code = 0;
      // A difference that cannot be coded empties the cell here, since an earlier value may still
      // stand in it.
      if (!m_coder.SetDepth(m_survey->Coder().GetDepth(s) - m_reference->Coder().GetDepth(r), false, code, nullptr,
                            CGPM::UPD_OVERWRITE))
        code = 0;
      CellAt(x, y) = code;
    }
  UpdateBitmapBlock(blockX, blockY);
}

void CDTMdiff::GetCrossSection(const Gridpt& from, const Gridpt& to, double** const distances, double** const depths,
                               int* count) const {
  // The section runs through the survey's depths, not through the differences.
  m_survey->GetCrossSection(from, to, distances, depths, count, INTERPOLATION_FIRST_SET);
}
