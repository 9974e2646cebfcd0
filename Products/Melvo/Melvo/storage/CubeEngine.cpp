#include "CubeEngine.h"

#include <algorithm>
#include <cmath>

namespace Vyk {

namespace {
bool InRange(double v, double lo, double hi) { return v >= lo && v <= hi; }
}  // namespace

void CubeSettings::ApplyTo(sCubeParam& p) const {
  p.method = method == 0 ? CUBE_PRIOR : method == 2 ? CUBE_POSTERIOR : method == 3 ? CUBE_PREDICTED : CUBE_LIKELIHOOD;
  p.confidenceScale = confidence == 0 ? 1.0f : confidence == 1 ? 1.69f : confidence == 3 ? 2.56f : 1.96f;
  if (InRange(distanceExponent, 1.0, 10.0)) {
    p.distanceExponent = distanceExponent;
    p.inverseDistanceExponent = 1.0 / distanceExponent;
    // The variance scale is defined as spacing ^ -exponent: it follows the exponent.
    p.varianceScale = std::pow(p.spacing, -p.distanceExponent);
  }
  if (queueLength >= 3 && queueLength <= 101) p.queueLength = queueLength;
  if (InRange(discount, 0.8, 1.0)) p.discount = static_cast<float>(discount);
  if (InRange(bayesOffset, 0.1, 10.0)) p.bayesOffset = static_cast<float>(bayesOffset);
  if (InRange(bayesThreshold, 0.001, 10.0)) p.bayesThreshold = static_cast<float>(bayesThreshold);
  if (runLengthLimit >= 1 && runLengthLimit <= 10) p.runLengthLimit = runLengthLimit;
  if (InRange(minContext, 0.0, 1000.0)) p.minContext = static_cast<float>(minContext);
  if (InRange(maxContext, 0.0, 3000.0)) p.maxContext = static_cast<float>(maxContext);
  if (InRange(blunderMin, 1.0, 1000.0)) p.blunderMin = static_cast<float>(blunderMin);
  if (InRange(blunderFraction, 0.0, 1.0)) p.blunderFraction = static_cast<float>(blunderFraction);
  if (InRange(blunderScalar, 0.0, 10.0)) p.blunderScalar = static_cast<float>(blunderScalar);
  if (InRange(captureDistance, 1.0, 100.0)) p.captureScale = static_cast<float>(captureDistance / 100.0);
}

bool CubeResultGrid::GetNode(int column, int row, sCubeResultNode& node) const {
  if (column < 0 || row < 0 || column >= columns || row >= rows) return false;
  const std::size_t at = static_cast<std::size_t>(row) * columns + column;
  node.column = column;
  node.row = row;
  node.x = originX + column * spacing;
  node.y = originY - row * spacing;
  node.depth = depth[at];
  node.uncertainty = uncertainty[at];
  node.ratio = ratio[at];
  const bool valid = count[at] != noData && depth[at] != noData && uncertainty[at] != noData && ratio[at] != noData;
  node.count = count[at] != noData ? static_cast<int>(count[at]) : 0;  // the no-data value has no int form
  return valid;
}

bool CubeEngine::Init(double spacing, int columns, int rows) {
  // A grid of the same shape is emptied rather than freed and made again: the same fresh state,
  // without handing its megabyte back to the C heap and taking it again for every part (on
  // many threads at once, each of those trims and growths of the heap stalls the others).
  sCubeGrid* kept = nullptr;
  if (m_grid && m_grid->columns == columns && m_grid->rows == rows && m_grid->dx == static_cast<float>(spacing) &&
      m_grid->dy == static_cast<float>(spacing) && m_grid->cacheMode == CUBE_CACHE_DEPTH) {
    kept = m_grid;
    m_grid = nullptr;
  }
  Clear();
  m_spacing = spacing;
  if (kept) cube_grid_reset(kept);
  m_grid = kept ? kept : cube_grid_alloc(columns, rows, spacing, spacing, CUBE_CACHE_DEPTH);
  if (!m_grid) return false;
  m_param = cube_param_init(3, spacing, spacing);
  if (!m_param) {
    Clear();
    return false;
  }
  m_settings.ApplyTo(*m_param);
  return true;
}

bool CubeEngine::AddSounding(double x, double y, double z, double horizontalVariance, double verticalVariance) {
  ++m_offered;
  if (!m_grid) return false;
  const sCubeSounding s{x, y, static_cast<float>(z), 0.0f, static_cast<float>(verticalVariance),
                        static_cast<float>(horizontalVariance)};
  int nodes = 0;
  if (!cube_grid_insert(m_grid, m_param, &s, 1, m_originX, m_originY, nodes)) return false;
  ++m_inserted;
  m_unflushed = true;
  return true;
}

bool CubeEngine::Extract(CubeResultGrid& result) {
  if (!m_grid) return false;
  if (m_unflushed) {
    if (!cube_grid_flush(m_grid, m_param)) return false;
    m_unflushed = false;
  }
  const std::size_t n = static_cast<std::size_t>(m_grid->columns) * static_cast<std::size_t>(m_grid->rows);
  result.columns = m_grid->columns;
  result.rows = m_grid->rows;
  result.originX = m_originX;
  result.originY = m_originY;
  result.spacing = m_spacing;
  result.noData = m_param->noData;
  result.depth.resize(n);
  result.uncertainty.resize(n);
  result.ratio.resize(n);
  result.count.resize(n);
  return cube_grid_extract(m_grid, m_param, result.depth.data(), result.uncertainty.data(), result.ratio.data()) &&
         cube_grid_hypothesis_counts(m_grid, m_param, result.count.data());
}

bool CubeEngine::GetHypotheses(int column, int row, std::vector<sCubeHypothesisInfo>& out) {
  out.clear();
  if (!m_grid) return false;
  // Called for every node of every part: the entries go through a small buffer on the stack, a
  // node holding more through one of its size.
  constexpr int kRoom = 16;
  sHypoEntry local[kRoom];
  const sHypoEntry* entries = local;
  std::vector<sHypoEntry> many;
  const int held = cube_grid_node_hypotheses(m_grid, m_param, column, row, local, kRoom);
  if (held < 0) return false;
  if (held > kRoom) {
    many.resize(static_cast<std::size_t>(held));
    cube_grid_node_hypotheses(m_grid, m_param, column, row, many.data(), held);
    entries = many.data();
  }
  out.reserve(static_cast<std::size_t>(held));
  bool numbers = true;
  for (int i = 0; i < held; ++i) {
    out.push_back({entries[i].depth, entries[i].soundings, entries[i].uncertainty});
    numbers = numbers && !std::isnan(entries[i].uncertainty);
  }
  auto less = [](const sCubeHypothesisInfo& a, const sCubeHypothesisInfo& b) { return a.uncertainty < b.uncertainty; };
  if (numbers && out.size() <= static_cast<std::size_t>(kRoom)) {
    // A stable insertion sort: without NaN the order is a strict weak one, whose stable sort is
    // one sequence, so this gives what std::stable_sort gives, without its buffer.
    for (std::size_t i = 1; i < out.size(); ++i) {
      const sCubeHypothesisInfo v = out[i];
      std::size_t j = i;
      for (; j > 0 && less(v, out[j - 1]); --j) out[j] = out[j - 1];
      out[j] = v;
    }
  } else {
    std::stable_sort(out.begin(), out.end(), less);
  }
  return true;
}

void CubeEngine::Clear() {
  cube_grid_release(m_grid);
  cube_free(m_param);
  m_grid = nullptr;
  m_param = nullptr;
  m_offered = m_inserted = 0;
  m_unflushed = false;
}

}  // namespace Vyk
