#include "SplineDespikeDriver.h"

#include <algorithm>
#include <memory>
#include <system_error>

#include "VYKGrid.h"
#include "VYKGridLocalSplitter.h"
#include "ZLD.h"
#include "ZLDIterator.h"
#include "ZLDPointSplitter.h"

namespace Vyk {

namespace {

bool InDespikeRange(double value) { return value >= 1.0 && value <= 4.0; }

CRealPolygon RectanglePolygon(const CRealRectPosUp& r) {
  CRealPolygon p;
  p.SetRect(r.x1, r.y1, r.x2, r.y2);
  return p;
}

}  // namespace

SplineDespikeDriver::SplineDespikeDriver(VYK::ZLD2::CZLD& model, VYK::ZLD2::ZLDPointAcceptor* acceptor,
                                         CVYKGrid& zoomGrid)
    : m_model(model), m_acceptor(acceptor), m_grid(zoomGrid) {}

void SplineDespikeDriver::SetArea(const CRealPolygon& polygon) {
  if (polygon.GetCount() > 2) m_settings.area = polygon;
}

void SplineDespikeDriver::SetParameters(int batchSize, double fpsd, double spsd, double appr, double rovDepth,
                                        double verticalReference) {
  if (batchSize >= 3) m_settings.batchSize = batchSize;
  if (InDespikeRange(fpsd)) m_settings.fpsd = fpsd;
  if (InDespikeRange(spsd)) m_settings.spsd = spsd;
  m_settings.appr = appr;
  m_settings.rovDepth = rovDepth;
  m_settings.verticalReference = verticalReference;
}

bool SplineDespikeDriver::ListPartitions(std::vector<CRealRectPosUp>& parts, int& skipped) const {
  std::vector<CRealRectPosUp> gather;
  return ListPartitions(parts, gather, skipped);
}

bool SplineDespikeDriver::ListPartitions(std::vector<CRealRectPosUp>& parts, std::vector<CRealRectPosUp>& gather,
                                         int& skipped) const {
  parts.clear();
  gather.clear();
  skipped = 0;
  const bool hasArea = m_settings.HasArea();
  CRealRectPosUp bounds;
  if (hasArea) {
    double minX, minY, maxX, maxY;
    m_settings.area.GetExtents(minX, minY, maxX, maxY);
    bounds = CRealRectPosUp(minX, maxY, maxX, minY);
  } else {
    m_model.GetExtents(bounds);
  }

  CVYKGridLocalSplitter splitter(m_grid, 0);
  if (!splitter.Split(bounds, static_cast<int64_t>(kPartitionTargetFactor) * m_settings.batchSize)) return false;
  // The outer partitions gather up to the area's border, so soundings on its east and north
  // sides, and any the zoom grid does not count, are despiked too; each partition is cut into
  // cells by its own rectangle.
  const std::vector<CRealRectPosUp>& cut = splitter.GetParts();
  const std::vector<CRealRectPosUp> reach = GatheringRectangles(cut, bounds);
  for (std::size_t i = 0; i < cut.size(); ++i) {
    if (hasArea && !PolygonsOverlap(RectanglePolygon(cut[i]), m_settings.area)) {
      ++skipped;
    } else {
      parts.push_back(cut[i]);
      gather.push_back(reach[i]);
    }
  }
  return true;
}

// The partitions come row by row, rows from south to north: a row is a run of partitions with
// the same rows of cells, side by side from west to east. Several rows are read in one pass over
// the model and their soundings sorted into the partitions, which gives each partition the
// soundings its own rectangle would gather, in the same order (a rectangle holds x1 <= x < x2,
// y2 <= y < y1), while a section larger than a partition is read once for many partitions.
std::size_t SplineDespikeDriver::RowEnd(const std::vector<CRealRectPosUp>& parts, std::size_t first) {
  std::size_t end = first + 1;
  while (end < parts.size() && parts[end].y1 == parts[first].y1 && parts[end].y2 == parts[first].y2 &&
         parts[end].x1 >= parts[end - 1].x2)
    ++end;
  return end;
}

std::size_t SplineDespikeDriver::PassEnd(const std::vector<CRealRectPosUp>& parts, std::size_t first) {
  std::size_t end = RowEnd(parts, first);
  for (int row = 1; row < kRowsPerPass && end < parts.size() && parts[end].y2 >= parts[end - 1].y1; ++row)
    end = RowEnd(parts, end);
  return end;
}

void SplineDespikeDriver::GatherRows(const std::vector<CRealRectPosUp>& parts, std::size_t first, std::size_t end,
                                     std::vector<std::vector<VYK::ZLD2::ZLDPoint>>& buckets) const {
  struct sRow {
    double north;
    std::size_t first, end;  // offsets from `first`
  };
  buckets.assign(end - first, {});
  std::vector<sRow> rows;
  std::vector<double> souths, wests;
  double west = parts[first].x1, east = parts[first].x2;
  for (std::size_t k = first; k < end;) {
    const std::size_t rowEnd = RowEnd(parts, k);
    rows.push_back({parts[k].y1, k - first, rowEnd - first});
    souths.push_back(parts[k].y2);
    west = std::min(west, parts[k].x1);
    east = std::max(east, parts[rowEnd - 1].x2);
    k = rowEnd;
  }
  for (std::size_t k = first; k < end; ++k) wests.push_back(parts[k].x1);
  const CRealRectPosUp pass(west, rows.back().north, east, souths.front());
  // The iterator visits the sections that meet the rows; the rectangle test is made here, as the
  // rectangle's own test makes it, in plain comparisons.
  VYK::ZLD2::CZLDIterator it(m_model);
  it.SetRectangle(pass, true);
  VYK::ZLD2::SZLDSounding s;
  // Soundings come section by section, so most fall in the partition of the one before.
  const std::size_t expected = static_cast<std::size_t>(kPartitionTargetFactor) * m_settings.batchSize;
  std::size_t k = 0;
  CRealRectPosUp last = parts[first];
  for (bool more = it.First(s); more; more = it.Next(s)) {
    if (!(last.x1 <= s.x && s.x < last.x2 && last.y2 <= s.y && s.y < last.y1)) {
      const auto above = std::upper_bound(souths.begin(), souths.end(), s.y);
      if (above == souths.begin()) continue;
      const sRow& row = rows[static_cast<std::size_t>(above - souths.begin()) - 1];
      if (!(s.y < row.north)) continue;  // between two rows
      const auto rowWests = wests.begin() + static_cast<std::ptrdiff_t>(row.first);
      const auto after = std::upper_bound(rowWests, wests.begin() + static_cast<std::ptrdiff_t>(row.end), s.x);
      if (after == rowWests) continue;
      const std::size_t at = static_cast<std::size_t>(after - wests.begin()) - 1;
      if (!(s.x < parts[first + at].x2)) continue;  // between two partitions (one skipped)
      k = at;
      last = parts[first + k];
    }
    const VYK::ZLD2::ZLDPoint p = VYK::ZLD2::ToZLDPoint(s);
    if (m_acceptor && !m_acceptor->Accept(p)) continue;
    std::vector<VYK::ZLD2::ZLDPoint>& bucket = buckets[k];
    if (bucket.capacity() == 0) bucket.reserve(expected);
    bucket.push_back(p);
  }
}

bool SplineDespikeDriver::Trial(sTrial& trial) const {
  trial = {};
  std::vector<CRealRectPosUp> parts, gather;
  int skipped = 0;
  if (!ListPartitions(parts, gather, skipped) || parts.empty()) return false;
  std::unique_ptr<IGlissanFilter> filter =
      m_queueOptions.filters ? m_queueOptions.filters(m_settings) : CGlissanLibraryFilter::Create(m_settings);
  if (!filter) return false;
  const double shift = m_settings.rovDepth - m_settings.verticalReference;
  const std::size_t n = parts.size();
  const std::size_t tried = std::min<std::size_t>(n, kTrialPartitions);
  std::vector<double> spans;
  std::vector<VESTOBRIN_POINT_ASD> records;
  for (std::size_t t = 0; t < tried; ++t) {
    const std::size_t i = (2 * t + 1) * n / (2 * tried);  // spread over the list
    VYK::ZLD2::ZLDPointSplitter cells(m_model, m_acceptor);
    cells.Run(gather[i], parts[i], m_settings.batchSize, false);
    for (std::size_t c = 0; c < cells.GetLeafCount(); ++c) {
      records.clear();
      CRealRectPosUp extent;
      for (const VYK::ZLD2::ZLDPoint& p : cells.GetLeaf(c)) {
        if (p.flags & 1) continue;
        if (records.empty()) extent = CRealRectPosUp(p.x, p.y, p.x, p.y);
        extent.AddPoint(p.x, p.y);
        records.push_back(MakeDespikeRecord(static_cast<uint32_t>(records.size()), p.x, p.y, p.height + shift,
                                            p.tpeH, p.tpeV));
      }
      if (records.size() < CGlissanWorkItem::kMinimumFitCount) continue;
      if (filter->Execute(static_cast<uint32_t>(records.size()), records.data()) == 0) continue;
      ++trial.cells;
      trial.tested += static_cast<int64_t>(records.size());
      for (const VESTOBRIN_POINT_ASD& r : records) trial.rejected += r.flags == m_settings.mask;
      spans.push_back(std::max(extent.Width(), extent.Height()));
    }
  }
  if (spans.empty()) return false;
  std::nth_element(spans.begin(), spans.begin() + static_cast<std::ptrdiff_t>(spans.size() / 2), spans.end());
  trial.cellSpan = spans[spans.size() / 2];
  return true;
}

bool SplineDespikeDriver::Run(IProgress& progress) {
  m_statistics = {};
  m_partitions = m_skipped = m_handed = 0;
  m_stopped = false;
  std::vector<CRealRectPosUp> parts, gather;
  if (!ListPartitions(parts, gather, m_skipped)) return false;
  m_partitions = static_cast<int>(parts.size()) + m_skipped;

  std::unique_ptr<CGlissanQueue> queue;
  try {
    queue = std::make_unique<CGlissanQueue>(m_model, m_settings, m_queueOptions);
  } catch (const std::system_error&) {
    return false;  // the threads already started were stopped and joined by the queue
  }

  // The partitions of one pass over the model go out in as many sets as the queue has items,
  // so every worker has work for as long as the next pass takes to read. The next pass is read
  // ahead while every worker is busy (the producer would only wait), so a worker that finishes
  // gets its next set at once instead of waiting for the read. Partitions do not overlap, so
  // reading a pass before the results of the one before are written changes nothing. The last
  // pass has no next one to keep the workers busy while its sets finish: its sets shrink as it
  // goes (each half of what is left per worker, down to one partition), so the workers end
  // together instead of all waiting on the one that took a large set last.
  const std::size_t n = parts.size();
  const std::size_t items = queue->GetItemCount();
  std::vector<std::vector<VYK::ZLD2::ZLDPoint>> buckets, ahead;
  std::vector<std::unique_ptr<VYK::ZLD2::ZLDPointSplitter>> set;
  std::size_t setSize = 1;
  std::size_t unhanded = 0;  // partitions with soundings of the last pass not yet in a set
  std::size_t passFirst = 0, passEnd = 0;
  std::size_t aheadFirst = n, aheadEnd = n;
  const auto readAhead = [&] {
    if (aheadFirst == passEnd || passEnd >= n) return;
    aheadFirst = passEnd;
    aheadEnd = PassEnd(parts, passEnd);
    GatherRows(gather, aheadFirst, aheadEnd, ahead);
  };
  const auto handOut = [&] {
    if (set.empty()) return;
    CGlissanWorkItem* item = queue->TryAcquire();
    if (!item) {
      readAhead();
      item = queue->Acquire();
    }
    item->Collect(m_statistics);
    item->Hand(std::move(set));
    set.clear();
  };
  for (std::size_t i = 0; i < n; ++i) {
    if (!progress.Update(ProgressInfo{static_cast<double>(i) / static_cast<double>(n), kProgressText, kProgressText})) {
      m_stopped = true;
      break;
    }
    if (i == passEnd) {
      handOut();
      passFirst = i;
      if (aheadFirst == i) {
        buckets.swap(ahead);
        passEnd = aheadEnd;
        aheadFirst = n;
      } else {
        passEnd = PassEnd(parts, i);
        GatherRows(gather, passFirst, passEnd, buckets);
      }
      std::size_t filled = 0;
      for (const auto& b : buckets) filled += !b.empty();
      setSize = std::max<std::size_t>(1, (filled + items - 1) / items);
      unhanded = passEnd == n ? filled : 0;
    }
    std::vector<VYK::ZLD2::ZLDPoint>& points = buckets[i - passFirst];
    if (points.empty()) continue;
    if (unhanded > 0) {
      if (set.empty()) setSize = std::max<std::size_t>(1, unhanded / (2 * items));
      --unhanded;
    }
    auto cells = std::make_unique<VYK::ZLD2::ZLDPointSplitter>(m_model, m_acceptor);
    cells->Assign(parts[i], m_settings.batchSize, std::move(points));
    set.push_back(std::move(cells));
    ++m_handed;
    if (set.size() >= setSize) handOut();
  }
  // After a stop too: the partitions already taken are despiked and written.
  handOut();
  queue->Finish(m_statistics);
  queue.reset();
  return !m_stopped && m_statistics.failedSets == 0;
}

}  // namespace Vyk
