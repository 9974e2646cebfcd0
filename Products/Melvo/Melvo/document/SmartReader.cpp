/*
 * Feeds a cleaning pass with the soundings that the acceptor lets through and stores the returned
 * flags and heights in the model. Prepare sets up one of two sources: an iterator over the model's
 * sections, read ahead in batches, or a grid splitter that delivers whole cells. Next draws from
 * that source and remembers the point's address and flags in m_last, which Write compares to skip
 * points that come back unchanged. SetMode has to precede Prepare, which picks the source by it. A
 * read error ends the pass early and shows up in the result of Commit.
 */
#include "SmartReader.h"

#include <algorithm>
#include <cmath>
#include <exception>

#include "Logging.h"
#include "MelvoPointBuffer.h"
#include "VYKGridLocalSplitter.h"
#include "ZLD.h"
#include "ZLDIterator.h"
#include "ZLDSection.h"

namespace Vyk::Melvo::Filters {

namespace {

constexpr int kDebugLevel = 4;
constexpr uint32_t kHandedOutReadFlags = SmartReader::kReadFlagsHandedOut;
constexpr uint32_t kHandedOutWriteFlags = SmartReader::kWriteFlagsHandedOut;
constexpr std::size_t kCacheLimit = 1000;


// The rectangle's y1 is its upper edge and y2 its lower one.
CRealPolygon RectanglePolygon(const CRealRectPosUp& r) {
  // Closed five-point rectangle: (min x, max y), (max x, max y), (max x, min y), (min x, min y).
  CRealPolygon p;
  p.AddPoint(r.x1, r.y1);
  p.AddPoint(r.x2, r.y1);
  p.AddPoint(r.x2, r.y2);
  p.AddPoint(r.x1, r.y2);
  p.AddPoint(r.x1, r.y1);
  return p;
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// Acceptor

void SmartReaderPointAcceptor::Setup(VYK::ZLD2::CZLD* model, IFilterDocument* document, int areaKind,
                                     const CRealPolygon& area, const std::vector<CRealPolygon>& holes) {
  m_model = model;
  m_document = document;
  bool answer = true;
  // IsAllLines returns true when one answer holds for every line; otherwise each sounding's ping
  // has to be asked about. Without a document the answer stays true and every line passes.
  if (!document || document->IsAllLines(answer))
    m_lines = answer ? kLinesAll : kLinesNone;
  else
    m_lines = kLinesAsk;
  m_testArea = areaKind != kAreaEntireSurvey;
  // For the entire survey the area is emptied and the holes are dropped, as no position is tested.
  m_area.Set(m_testArea ? area : CRealPolygon());
  m_holes.clear();
  if (m_testArea)
    for (const CRealPolygon& hole : holes) m_holes.emplace_back(hole);
}

// Settles the area test for a whole square, so that FillBatch can skip the polygon tests of its
// soundings. Classify answers below 0 for a square outside the polygon, above 0 for one inside and
// 0 for one that has to be tested point by point. Lines are not considered here.
SmartReaderPointAcceptor::Verdict SmartReaderPointAcceptor::SquareVerdict(double x0, double y0, double side) const {
  if (!m_testArea) return kAllPass;
  const double x1 = x0 + side, y1 = y0 + side;
  const int area = m_area.Classify(x0, y0, x1, y1);
  if (area < 0) return kNonePass;
  Verdict verdict = area > 0 ? kAllPass : kTestEach;
  for (const CPolygonContainment& hole : m_holes) {
    const int h = hole.Classify(x0, y0, x1, y1);
    // A square wholly inside one hole is lost whatever the area said, while a hole that merely
    // touches it turns "all pass" into "test each".
    if (h > 0) return kNonePass;
    if (h == 0) verdict = kTestEach;
  }
  return verdict;
}

// ---------------------------------------------------------------------------------------------
// Grid splitter

GridSplitter::GridSplitter(VYK::ZLD2::CZLD& model, CVYKGrid* grid, VYK::ZLD2::ZLDPointAcceptor& acceptor)
    : m_model(model), m_grid(grid), m_acceptor(acceptor) {}

GridSplitter::~GridSplitter() = default;

void GridSplitter::SetArea(const CRealPolygon& area) {
  m_area = area;
  double minX = 0, minY = 0, maxX = 0, maxY = 0;
  if (area.GetExtents(minX, minY, maxX, maxY)) m_rect = CRealRectPosUp(minX, maxY, maxX, minY);
}

// Starts over from the first part, so it can be called again for another pass. No sounding is read
// here; LoadNextPart does that when the first point is asked for.
bool GridSplitter::Start(int cellSize, bool skipRejected) {
  m_cellSize = std::max(cellSize, 1);
  m_skipRejected = skipRejected;
  m_parts.clear();
  m_nextPart = 0;
  m_splitter.reset();
  if (m_area.GetCount() < 3) return false;
  std::vector<CRealRectPosUp> parts;
  if (m_grid) {
    CVYKGridLocalSplitter local(*m_grid, 0);
    // The target is a sounding count: a cell size of 50 asks for parts of about 800. The product
    // is taken in 64 bits so that a large cell size does not overflow.
    if (local.Split(m_rect, 16 * static_cast<int64_t>(m_cellSize))) parts = local.GetParts();
  } else {
    parts.push_back(m_rect);
  }
  if (parts.empty()) return false;
  // Each part gathers with a rectangle that reaches the area's border (soundings on the area's
  // east and north sides, or ones the grid does not count, are not lost) and is cut into cells
  // by its own rectangle, so the cells are those of the part.
  const std::vector<CRealRectPosUp> gather = GatheringRectangles(parts, m_rect);
  // The gathering rectangles are matched to the parts by index, so they are made for the full list
  // before parts that miss the area are dropped.
  for (std::size_t i = 0; i < parts.size(); ++i)
    if (PolygonsOverlap(RectanglePolygon(parts[i]), m_area)) m_parts.push_back({parts[i], gather[i]});
  return !m_parts.empty();
}

// Only one part's soundings are held at a time: a new splitter replaces the previous one. Parts
// without accepted soundings are passed over, so true means that there is a point to hand out.
bool GridSplitter::LoadNextPart() {
  while (m_nextPart < m_parts.size()) {
    m_splitter = std::make_unique<VYK::ZLD2::ZLDPointSplitter>(m_model, &m_acceptor);
    const sPart& part = m_parts[m_nextPart++];
    m_splitter->Run(part.gather, part.own, m_cellSize, m_skipRejected);
    m_leaf = 0;
    m_inLeaf = 0;
    if (m_splitter->GetPointsInLeaves() > 0) return true;
  }
  m_splitter.reset();
  return false;
}

// Works through the leaves of the loaded part, then loads the next part and goes round again.
// After the end the splitter is gone and no part is left, so further calls keep returning false.
bool GridSplitter::Next(VYK::ZLD2::ZLDPoint& point, bool& last) {
  for (;;) {
    if (m_splitter) {
      while (m_leaf < m_splitter->GetLeafCount() && m_inLeaf >= m_splitter->GetLeaf(m_leaf).size()) {
        ++m_leaf;  // empty cells are skipped
        m_inLeaf = 0;
      }
      if (m_leaf < m_splitter->GetLeafCount()) {
        const auto& leaf = m_splitter->GetLeaf(m_leaf);
        point = leaf[m_inLeaf++];
        last = m_inLeaf == leaf.size();
        return true;
      }
    }
    if (!LoadNextPart()) return false;
  }
}

// A part counts as done as soon as it is loaded: with 4 parts the value is 25 while the first is
// being handed out.
int GridSplitter::GetProgress() const {
  if (m_parts.empty()) return 0;
  const double done = static_cast<double>(m_nextPart) / static_cast<double>(m_parts.size()) * 100.0;
  return std::clamp(static_cast<int>(done), 0, 100);
}

// ---------------------------------------------------------------------------------------------
// SmartReader

SmartReader::SmartReader(CMelvoPointBuffer* buffer) : m_buffer(buffer ? buffer : &CMelvoPointBuffer::GetInstance()) {
  m_readFlags = kHandedOutReadFlags;
  m_writeFlags = kHandedOutWriteFlags;
}

// A pass dropped without Commit still holds the data lock; the sources that read the model go
// first, then the lock is given back.
SmartReader::~SmartReader() {
  m_iterator.reset();
  m_splitter.reset();
  ReleaseLock();
}

VYK::ZLD2::CZLD& SmartReader::GetModel() { return m_buffer->Data().Model(); }

// The vertical reference is read once here and stamped on each point from then on.
bool SmartReader::SetDocument(IFilterDocument* document) {
  m_document = document;
  m_verticalReference = document ? document->GetVerticalReference() : 0.0;
  return true;
}

bool SmartReader::SetMode(uint32_t mode) {
  m_mode = mode;
  m_useSplitter = (mode & kModeGridSplitter) != 0;
  m_stop = (mode & kModeNoPoints) != 0;
  m_batchNext = m_batchCount = 0;  // nothing read for another pass is handed out
  return true;
}

void SmartReader::SetOption(int key, int value) {
  // Requests can only raise the size: 20, then 50, then 30 leaves 50. Prepare does not reset it,
  // so it carries over to later passes. It has to be set before the first Next, which starts the
  // splitter with it.
  if (key == kOptionCellSize) {
    m_cellSize = std::max(m_cellSize, value);
  } else if (key == kOptionSkipRejected) {
    m_skipRejected = value == 0;
  }
}

// The flag lets Commit and the destructor both call this while the lock is left only once.
void SmartReader::ReleaseLock() {
  if (m_locked) {
    m_buffer->DataLock().LeaveReader();
    m_locked = false;
  }
}

bool SmartReader::Prepare() {
  static const char* const kName = "Vyk::Melvo::Filters::SmartReader::Prepare";
  // A second Prepare without a Commit between them keeps the lock already held instead of entering
  // again.
  if (!m_locked) {
    m_buffer->DataLock().EnterReader();
    m_locked = true;
  }
  VYK::ZLD2::CZLD& model = GetModel();
  m_iterator.reset();
  m_splitter.reset();
  m_started = m_exhausted = m_readFailed = false;
  m_batchNext = m_batchCount = 0;
  // The acceptor has to be ready before any section is judged, and the cached verdicts are cleared
  // because they belong to the previous area and holes.
  m_acceptor.Setup(&model, m_document, m_areaKind, m_area, m_holes);
  m_sectionVerdicts.clear();
  m_currentSection = -1;
  if (!m_useSplitter) {
    m_iterator = std::make_unique<VYK::ZLD2::CZLDIterator>(model);
    // The iterator only chooses the sections that meet the area; the acceptor tests each
    // sounding against the area and the holes once.
    if (m_areaKind != kAreaEntireSurvey) {
      m_iterator->SetPolygon(m_area, true);
      // A section whose square lies wholly outside the area or inside a hole holds no sounding
      // the reader accepts: it is not even read.
      m_iterator->SetSectionExclusion([this](const VYK::ZLD2::CZLDSection& section) {
        return SectionVerdict(section.Id()) == SmartReaderPointAcceptor::kNonePass;
      });
    }
    LogMessage(kDebugLevel, "%s: ZLD Iterator %d\n", kName, model.GetSectionCount());
  } else {
    CRealRectPosUp bounds;
    if (m_areaKind == kAreaEntireSurvey) {
      model.GetExtents(bounds);
    } else {
      double minX = 0, minY = 0, maxX = 0, maxY = 0;
      if (m_area.GetExtents(minX, minY, maxX, maxY)) bounds = CRealRectPosUp(minX, maxY, maxX, minY);
    }
    m_splitter = std::make_unique<GridSplitter>(model, m_document ? m_document->GetZoomGrid() : nullptr, m_acceptor);
    // The splitter gets just the bounding rectangle, also for a polygon area; the acceptor does
    // the exact polygon and hole test while a part is gathered.
    m_splitter->SetArea(RectanglePolygon(bounds));
    LogMessage(kDebugLevel, "%s : Area bounds %lf %lf %lf %lf\n", kName, bounds.x1, bounds.y1, bounds.x2, bounds.y2);
    LogMessage(kDebugLevel, "%s: Grid Splitter is used\n", kName);
  }
  m_handedOut = 0;
  m_visited = 0;
  m_passTotal = 0;
  m_progress = 0;
  return true;
}

// Called after CopySounding, since m_last is built from the section, index and flags already in
// the point.
void SmartReader::Stamp(FilterPoint& p, uint32_t status) {
  m_last = AsRead(p);
  p.readFlags = kHandedOutReadFlags;
  p.writeFlags = kHandedOutWriteFlags;
  p.status = status;
  p.bufferIndex = 0;
  p.verticalReference = m_verticalReference;
}

void SmartReader::UpdateIteratorProgress() {
  if (m_passTotal <= 0) return;
  // With 300 of 1200 known soundings visited this gives 25. Soundings that were not accepted count
  // too, and a whole batch is counted before its points are handed out. GetProgress does the
  // clamping.
  m_progress = static_cast<int>(static_cast<double>(m_visited) / static_cast<double>(m_passTotal) * 100.0);
}

// Reached from Next when the batch is used up, and for every point in splitter mode, where the
// batch stays empty.
bool SmartReader::NextSlow(FilterPoint& point) {
  if (m_stop) return false;
  try {
    return m_useSplitter ? NextFromSplitter(point) : NextFromIterator(point);
  } catch (const std::exception& e) {
    // A damaged sounding block: the pass ends here and Commit reports the failure.
    LogMessage(2, "Vyk::Melvo::Filters::SmartReader::Next : %s\n", e.what());
    m_readFailed = true;
    // Soundings already read into the current batch are dropped as well, and with both sources
    // gone later calls to Next return false.
    m_batchNext = m_batchCount = 0;
    m_iterator.reset();
    m_splitter.reset();
    return false;
  }
}

bool SmartReader::NextFromIterator(FilterPoint& p) {
  if (m_batchNext == m_batchCount && !FillBatch()) return false;
  HandOut(m_batch[m_batchNext++], p);
  return true;
}

// Reads the next accepted soundings ahead in one tight loop: decoding many soundings in a row
// keeps the pass near the speed of a plain read. Only the point just handed out is written
// back, so reading ahead never misses a change.
bool SmartReader::FillBatch() {
  m_batchNext = m_batchCount = 0;
  if (!m_iterator || m_exhausted) return false;
  // Allocated on first use and kept for later passes; m_batchCount, not the vector's size, tells
  // how many entries are valid.
  if (m_batch.empty()) m_batch.resize(kBatchSize);
  while (m_batchCount < kBatchSize) {
    // Decoded straight into the next free place; a sounding not accepted is overwritten.
    VYK::ZLD2::SZLDSounding& s = m_batch[m_batchCount];
    bool got;
    if (m_started) {
      got = m_iterator->Next(s);
    } else {
      m_started = true;
      got = m_iterator->First(s);
      // The total for the progress is summed once per pass, from the sections the iterator goes
      // through.
      for (const VYK::ZLD2::CZLDSection* section : m_iterator->GetSections()) m_passTotal += section->KnownCount();
    }
    if (!got) {
      // Remembered so that the iterator is not asked again after its end. A partly filled batch is
      // still handed out, and the next call returns false.
      m_exhausted = true;
      break;
    }
    ++m_visited;
    // The verdict is looked up only when the section changes, not for each sounding.
    if (s.sectionId != m_currentSection) {
      m_currentSection = s.sectionId;
      m_currentVerdict = SectionVerdict(s.sectionId);
    }
    // The line test is needed even where the whole section passes, because the verdict covers the
    // area alone. The costlier position test is left to sections that the border or a hole cuts.
    if (m_currentVerdict == SmartReaderPointAcceptor::kNonePass || !m_acceptor.AcceptLine(s.ping)) continue;
    if (m_currentVerdict == SmartReaderPointAcceptor::kTestEach && !m_acceptor.AcceptPosition(s.x, s.y)) continue;
    ++m_batchCount;
  }
  UpdateIteratorProgress();
  return m_batchCount > 0;
}

uint8_t SmartReader::SectionVerdict(int32_t sectionId) {
  // A sounding without a valid section id cannot be judged by its square, so its position is
  // tested.
  if (sectionId < 0) return SmartReaderPointAcceptor::kTestEach;
  const auto at = static_cast<std::size_t>(sectionId);
  if (at >= m_sectionVerdicts.size()) m_sectionVerdicts.resize(at + 1, 0);
  if (m_sectionVerdicts[at] == 0) {
    const VYK::ZLD2::CZLDSection* section = GetModel().FindSection(sectionId);
    const auto verdict = section ? m_acceptor.SquareVerdict(section->X0(), section->Y0(), section->Side())
                                 : SmartReaderPointAcceptor::kTestEach;
    // Stored one higher so that 0 can mean undecided: kTestEach is kept as 1, kAllPass as 2 and
    // kNonePass as 3.
    m_sectionVerdicts[at] = static_cast<uint8_t>(verdict + 1);
  }
  return static_cast<uint8_t>(m_sectionVerdicts[at] - 1);
}

bool SmartReader::NextFromSplitter(FilterPoint& p) {
  if (!m_splitter) return false;
  if (!m_started) {
    m_started = true;
    // Started at the first Next rather than in Prepare, so cell size requests made in between
    // still count. With no parts the splitter is dropped, and later calls end at the first test.
    if (!m_splitter->Start(m_cellSize, m_skipRejected)) {
      m_splitter.reset();
      return false;
    }
  }
  VYK::ZLD2::ZLDPoint z;
  bool last = false;
  if (!m_splitter->Next(z, last)) {
    m_progress = m_splitter->GetProgress();
    return false;
  }
  ++m_handedOut;
  if (m_handedOut % 1000 == 0) m_progress = m_splitter->GetProgress();
  CopySounding(z, p);
  // The mark on a cell's last point tells the receiver that the cell is complete.
  Stamp(p, last ? uint32_t{kStatusLastOfCell} : 0u);
  return true;
}

// The hook sees every point, even one that is then skipped as unchanged. A point other than the
// last one handed out never matches m_last, so its flags are written whether they changed or not.
bool SmartReader::Write(const FilterPoint& p) {
  if (m_hook) m_hook->PointWritten(p);
  if (!(p.status & kStatusHeightChanged) && AsRead(p) == m_last) return true;
  VYK::ZLD2::CZLD& model = GetModel();
  if (p.status & kStatusHeightChanged) {
    if (model.SetFlagsAndHeight(p.sectionId, p.index, p.flags, p.z)) return true;
    // The model refused the height (a correction beyond its range): the verdict is kept all the
    // same, and the run learns of the refusal.
    model.SetFlags(p.sectionId, p.index, p.flags);
    return false;
  }
  model.SetFlags(p.sectionId, p.index, p.flags);
  return true;
}

// EndImport runs even after a read failure, and either failure makes the result false. The failure
// mark stays until the next Prepare, so HasReadFailure can still be asked afterwards.
bool SmartReader::Commit() {
  ReleaseLock();
  m_iterator.reset();
  m_splitter.reset();
  LogMessage(kDebugLevel, "%s: Array offset %d\n", "Vyk::Melvo::Filters::SmartReader::Commit",
             static_cast<int>(m_handedOut));
  const bool saved = GetModel().EndImport();
  return saved && !m_readFailed;
}

int SmartReader::GetProgress() { return std::clamp(m_progress, 0, 100); }

bool SmartReader::GetPing(uint32_t pingIndex, PingInfo& out) {
  // The cache is emptied as a whole once it exceeds the limit, which bounds its memory without
  // tracking the age of entries.
  if (m_pings.size() > kCacheLimit) m_pings.clear();
  if (const auto it = m_pings.find(pingIndex); it != m_pings.end()) {
    out = it->second;
    return true;
  }
  VYK::ZLD2::CZLD& model = GetModel();
  // A negative count is treated as 0, so the unsigned comparison then rejects every index.
  if (pingIndex >= static_cast<uint32_t>(std::max(model.GetPingCount(), 0))) return false;
  PingInfo info;
  // Read into a local value, so a failure leaves the caller's structure untouched and nothing is
  // cached.
  if (!model.GetPing(static_cast<int>(pingIndex), info.system, info.transducer, info.value1, info.value2, info.time,
                     info.tide, info.firstFootprint, info.lastFootprint))
    return false;
  m_pings.emplace(pingIndex, info);
  out = info;
  return true;
}

bool SmartReader::GetTransducerPosition(uint32_t pingIndex, TransducerPosition& out) {
  if (m_positions.size() > kCacheLimit) m_positions.clear();
  if (const auto it = m_positions.find(pingIndex); it != m_positions.end()) {
    out = it->second;
    return true;
  }
  VYK::ZLD2::CZLD& model = GetModel();
  const int count = model.GetTransducerPositionCount();
  // Positions are looked up by ping index, which only fits when the model holds exactly one per
  // ping; with any other count no position is given.
  if (count != model.GetPingCount() || pingIndex >= static_cast<uint32_t>(std::max(count, 0))) return false;
  TransducerPosition position;
  if (!model.GetTransducerPosition(static_cast<int>(pingIndex), position.x, position.y, position.height)) return false;
  m_positions.emplace(pingIndex, position);
  out = position;
  return true;
}

}  // namespace Vyk::Melvo::Filters
