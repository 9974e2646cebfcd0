#include "GlissanWorkItem.h"

#include <algorithm>

#include "ZLD.h"

namespace Vyk {

using VYK::ZLD2::ZLDPoint;

CGlissanWorkItem::CGlissanWorkItem(int index, const sGlissanSettings& settings, IGlissanQueue& queue,
                                   VYK::ZLD2::CZLD& model, GlissanFilterFactory filters)
    : m_index(index), m_settings(settings), m_queue(queue), m_model(model), m_filters(std::move(filters)) {
  if (!m_filters) m_filters = &CGlissanLibraryFilter::Create;
}

CGlissanWorkItem::~CGlissanWorkItem() { Stop(); }

void CGlissanWorkItem::Start(const GlissanThreadStarter& starter) {
  if (m_thread.joinable()) return;
  std::function<void()> body = [this] { Run(); };
  m_thread = starter ? starter(std::move(body)) : std::thread(std::move(body));
}

void CGlissanWorkItem::Stop() {
  if (!m_thread.joinable()) return;
  m_events.Set(kStopEvent);
  m_thread.join();
}

void CGlissanWorkItem::Hand(std::unique_ptr<VYK::ZLD2::ZLDPointSplitter> cells) {
  std::vector<std::unique_ptr<VYK::ZLD2::ZLDPointSplitter>> set;
  set.push_back(std::move(cells));
  Hand(std::move(set));
}

void CGlissanWorkItem::Hand(std::vector<std::unique_ptr<VYK::ZLD2::ZLDPointSplitter>> cells) {
  m_cells = std::move(cells);
  m_rejected.clear();
  m_calls = m_failedCalls = 0;
  m_setFailed = false;
  m_events.Set(kWorkEvent);
}

void CGlissanWorkItem::Run() {
  // The filter (one library handle) and the record buffer belong to this thread for its life.
  // Nothing may leave the thread: a failure marks the set as not despiked, and the item still
  // goes back to the queue, so the producer never waits for it in vain.
  std::unique_ptr<IGlissanFilter> filter;
  std::vector<VESTOBRIN_POINT_ASD> records;
  try {
    filter = m_filters(m_settings);
    records.resize(2 * static_cast<std::size_t>(std::max(m_settings.batchSize, 1)));
  } catch (...) {
    filter.reset();
  }
  while (m_events.WaitAny() == kWorkEvent) {
    try {
      DespikeSet(filter.get(), records);
    } catch (...) {
      m_rejected.clear();
      m_setFailed = true;
    }
    m_collected = false;
    m_queue.Release(this);
  }
}

void CGlissanWorkItem::DespikeSet(IGlissanFilter* filter, std::vector<VESTOBRIN_POINT_ASD>& records) {
  m_rejected.clear();
  std::size_t gathered = 0;
  for (const auto& cells : m_cells) gathered += cells->GetGatheredCount();
  m_rejected.reserve(gathered);
  for (const auto& cells : m_cells) cells->Split();
  if (!filter) {
    m_setFailed = true;
    return;
  }
  for (const auto& cells : m_cells) DespikeCells(*cells, *filter, records);
  // In model order, so the producer writes each section's flags in one run (a section the cache
  // released meanwhile is loaded once, not once per rejection).
  std::sort(m_rejected.begin(), m_rejected.end(), [](const ZLDPoint* a, const ZLDPoint* b) {
    return a->sectionId != b->sectionId ? a->sectionId < b->sectionId : a->index < b->index;
  });
}

void CGlissanWorkItem::DespikeCells(VYK::ZLD2::ZLDPointSplitter& cells, IGlissanFilter& filter,
                                    std::vector<VESTOBRIN_POINT_ASD>& records) {
  const double shift = m_settings.rovDepth - m_settings.verticalReference;
  const bool hasArea = m_settings.HasArea();
  for (std::size_t c = 0; c < cells.GetLeafCount(); ++c) {
    const std::vector<ZLDPoint>& cell = cells.GetLeaf(c);
    // Cells hold fewer than twice the batch size; a larger one grows the buffer.
    if (cell.size() > records.size()) records.resize(cell.size());
    uint32_t count = 0;
    for (std::size_t i = 0; i < cell.size(); ++i) {
      const ZLDPoint& p = cell[i];
      if (p.flags & 1) continue;
      records[count++] =
          MakeDespikeRecord(static_cast<uint32_t>(i), p.x, p.y, p.height + shift, p.tpeH, p.tpeV);
    }
    // The library fits nothing through fewer than three points: such a cell is left as it is.
    if (count < kMinimumFitCount) continue;
    ++m_calls;
    if (filter.Execute(count, records.data()) == 0) {
      ++m_failedCalls;
      continue;
    }
    for (uint32_t r = 0; r < count; ++r) {
      if (records[r].flags != m_settings.mask) continue;
      const ZLDPoint& p = cell[records[r].id];
      if (hasArea && !m_settings.area.Contains(p.x, p.y)) continue;
      m_rejected.push_back(&p);
    }
  }
}

void CGlissanWorkItem::Collect(sGlissanStatistics& stats) {
  if (m_collected) return;
  for (const auto& cells : m_cells) {
    stats.loaded += static_cast<int64_t>(cells->GetGatheredCount());
    stats.cells += static_cast<int64_t>(cells->GetLeafCount());
  }
  stats.libraryCalls += m_calls;
  stats.failedCalls += m_failedCalls;
  if (m_setFailed) ++stats.failedSets;
  for (const ZLDPoint* p : m_rejected) {
    uint16_t flags = 0;
    if (!m_model.GetFlags(p->sectionId, p->index, flags) || (flags & 1)) continue;
    if (m_model.ChangeFlags(p->sectionId, p->index, true, 1)) ++stats.flagged;
  }
  m_rejected.clear();
  m_cells.clear();
  m_collected = true;
}

}  // namespace Vyk
