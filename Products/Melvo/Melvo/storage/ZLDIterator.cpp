#include "ZLDIterator.h"

#include <algorithm>
#include <cmath>

#include "ZLD.h"
#include "ZLDSection.h"

namespace VYK::ZLD2 {

namespace {

CRealPolygon Square(const CZLDSection* s) {
  CRealPolygon square;
  square.SetRect(s->X0(), s->Y0(), s->X0() + s->Side(), s->Y0() + s->Side());
  return square;
}

// floor(v / 5000) clamped to [lo, hi]; NaN gives lo.
int64_t CellOf(double v, int64_t lo, int64_t hi) {
  const double c = std::floor(v / kRootSide);
  if (!(c >= static_cast<double>(lo))) return lo;
  if (c > static_cast<double>(hi)) return hi;
  return static_cast<int64_t>(c);
}

}  // namespace

CZLDBaseIterator::CZLDBaseIterator(CZLD& model) : m_model(model), m_tpe(model.IsTpeEnabled()) { ComputeCellRange(); }

CZLDBaseIterator::~CZLDBaseIterator() = default;

// Without an area every root cell is in range: the header's extents hold every sounding in a
// sound file, but the pass does not depend on them, so extents that are wrong cannot hide
// soundings (the roots themselves come from the directory). With an area, its extents.
void CZLDBaseIterator::ComputeCellRange() {
  if (!(m_hasArea && m_polygon.GetCount() >= 3)) {
    m_firstColumn = CZLDSectionIndex::kFirstColumn;
    m_lastColumn = CZLDSectionIndex::kLastColumn;
    m_firstRow = CZLDSectionIndex::kFirstRow;
    m_lastRow = CZLDSectionIndex::kLastRow;
    return;
  }
  double minX, minY, maxX, maxY;
  m_polygon.GetExtents(minX, minY, maxX, maxY);
  if (!(minX <= maxX && minY <= maxY)) {  // an area without extent: no cell
    m_firstColumn = m_firstRow = 0;
    m_lastColumn = m_lastRow = -1;
    return;
  }
  m_firstColumn = CellOf(minX, CZLDSectionIndex::kFirstColumn, CZLDSectionIndex::kLastColumn);
  m_lastColumn = CellOf(maxX, CZLDSectionIndex::kFirstColumn, CZLDSectionIndex::kLastColumn);
  m_firstRow = CellOf(minY, CZLDSectionIndex::kFirstRow, CZLDSectionIndex::kLastRow);
  m_lastRow = CellOf(maxY, CZLDSectionIndex::kFirstRow, CZLDSectionIndex::kLastRow);
}

void CZLDBaseIterator::SetPolygon(const CRealPolygon& polygon, bool sectionsOnly) {
  DropRange();
  m_polygon = polygon;
  m_hasArea = true;
  if (m_polygon.GetCount() >= 3) {
    ComputeCellRange();
    m_total = -1;
    m_sectionsOnly = sectionsOnly;
  }
}

void CZLDBaseIterator::SetRectangle(const CRealRectPosUp& rect, bool sectionsOnly) {
  if (rect.IsNull()) return;
  CRealPolygon corners;
  corners.AddPoint(rect.x1, rect.y2);
  corners.AddPoint(rect.x1, rect.y1);
  corners.AddPoint(rect.x2, rect.y1);
  corners.AddPoint(rect.x2, rect.y2);
  SetPolygon(corners, sectionsOnly);
}

void CZLDBaseIterator::SetProgress(IProgress* progress, std::string status, std::string title) {
  DropRange();
  m_progress = progress;
  m_status = std::move(status);
  m_title = std::move(title);
  UpdateFastPath();
}

bool CZLDBaseIterator::SquareOverlaps(const CZLDSection* s) const {
  return m_polygon.GetCount() < 3 || PolygonsOverlap(Square(s), m_polygon);
}

bool CZLDBaseIterator::SquareInside(const CZLDSection* s) const {
  return m_polygon.GetCount() >= 3 && PolygonContainsPolygon(m_polygon, Square(s));
}

bool CZLDBaseIterator::InCellRange(const CZLDSection* root) const {
  const auto c = static_cast<int64_t>(std::floor(root->X0() / kRootSide));
  const auto r = static_cast<int64_t>(std::floor(root->Y0() / kRootSide));
  return c >= m_firstColumn && c <= m_lastColumn && r >= m_firstRow && r <= m_lastRow;
}

void CZLDBaseIterator::AddSubtree(CZLDSection* section) {
  m_sections.push_back(section);
  for (int q = 0; q < 4; ++q) {
    CZLDSection* child = section->Child(q);
    if (child && SquareOverlaps(child)) AddSubtree(child);
  }
}

void CZLDBaseIterator::BuildSectionList() {
  m_sections.clear();
  m_inside.clear();
  // The roots inside the cell range; the list is sorted by file position afterwards, so the
  // order of this walk does not matter and the index's root list serves instead of every cell.
  for (CZLDSection* root : m_model.GetIndex().Roots()) {
    if (!InCellRange(root)) continue;
    AddSubtree(root);
  }
  if (m_exclude) std::erase_if(m_sections, [this](const CZLDSection* s) { return m_exclude(*s); });
  std::stable_sort(m_sections.begin(), m_sections.end(),
                   [](const CZLDSection* a, const CZLDSection* b) { return a->BlockOffset() < b->BlockOffset(); });
  // Decide once per section whether its soundings need the polygon test. An area of fewer
  // than three points has no inside: every sounding fails the test.
  const bool test = m_hasArea && !m_sectionsOnly;
  m_inside.assign(m_sections.size(), test ? 0 : 1);
  if (test)
    for (std::size_t i = 0; i < m_sections.size(); ++i) m_inside[i] = SquareInside(m_sections[i]) ? 1 : 0;
}

bool CZLDBaseIterator::First(SZLDSounding& out) {
  m_rangeNext = m_rangeEnd = nullptr;
  BuildSectionList();
  m_position = 0;
  m_index = 0;
  m_returned = 0;
  m_section = nullptr;
  m_count = -1;
  m_ended = m_sections.empty();
  m_reportedPercent = -1;
  m_nextReport = 0;
  m_passTotal = m_progress ? GetTotal() : 0;
  m_sectionInside = false;
  UpdateFastPath();
  return Next(out);
}

void CZLDBaseIterator::UpdateFastPath() {
  m_fast = !m_ended && m_section != nullptr && m_count >= 0 && m_sectionInside && m_filter == nullptr;
  // Next reports when the returned count reaches m_nextReport, so the inline step stops one
  // short of it.
  m_fastLimit = m_progress ? m_nextReport - 1 : INT64_MAX;
}

void CZLDBaseIterator::EnterSection(CZLDSection* s) {
  m_section = s;
  m_count = s->Count();  // loads the soundings when released
  m_rootX = s->RootX();
  m_rootY = s->RootY();
  m_root[0] = m_rootX;
  m_root[1] = m_rootY;
  m_sectionId = s->Id();
  m_sectionInside = m_inside[m_position] != 0;
  UpdateFastPath();
}

void CZLDBaseIterator::StartRange() {
  // Up to the end of the section, and one short of the next progress report.
  int n = m_count - m_index;
  if (m_fastLimit - m_returned < n) n = static_cast<int>(m_fastLimit - m_returned);
  m_rangeNext = m_section->Record(m_index);
  m_rangeEnd = m_rangeNext + static_cast<std::size_t>(n) * Sounding::kSize;
  m_rangeIndex = m_index;
  m_rangeVersion = m_section->Version();
  m_index += n;
  m_returned += n;
}

bool CZLDBaseIterator::NextSlow(SZLDSounding& out) {
  DropRange();  // the rest of a range whose section was released is read after reloading it
  if (m_ended) return false;
  if (m_fast && m_index < m_count && m_returned < m_fastLimit && m_section->IsLoaded()) {
    StartRange();
    return Next(out);
  }
  if (!Step(out)) {
    m_ended = true;
    UpdateFastPath();
    return false;
  }
  ++m_returned;
  if (m_progress && m_returned >= m_nextReport) {
    const int64_t total = std::max<int64_t>(m_passTotal, 1);
    const int percent = static_cast<int>(std::min<int64_t>(100, m_returned * 100 / total));
    if (percent != m_reportedPercent) {
      m_reportedPercent = percent;
      ProgressInfo info;
      info.fraction = std::min(1.0, static_cast<double>(m_returned) / static_cast<double>(total));
      info.status = m_status;
      info.title = m_title;
      if (!m_progress->Update(info)) {
        m_ended = true;
        --m_returned;
        UpdateFastPath();
        return false;
      }
    }
    m_nextReport = (static_cast<int64_t>(percent) + 1) * total / 100;
    UpdateFastPath();
  }
  return true;
}

bool CZLDBaseIterator::Step(SZLDSounding& out) {
  while (m_position < m_sections.size()) {
    CZLDSection* s = m_sections[m_position];
    if (m_section != s || m_count < 0) EnterSection(s);
    while (m_index < m_count) {
      const int i = m_index++;
      if (!s->IsLoaded()) {  // the caller or a filter made the cache release it
        s->Use();
        // Reloaded from the file: a section can only have shrunk there if another program
        // rewrote the file; never read past what was loaded.
        if (s->KnownCount() < m_count) m_count = s->KnownCount();
        if (i >= m_count) break;
      }
      const uint8_t* r = s->Record(i);
      if (!m_sectionInside) {
        // The polygon test needs only x and y: the rest is decoded for soundings inside.
        const double x = SoundingDecode::Coordinate(m_rootX, Sounding::X(r));
        const double y = SoundingDecode::Coordinate(m_rootY, Sounding::Y(r));
        if (!m_polygon.Contains(x, y)) continue;
      }
      DecodeSoundingPacked(r, m_root, m_tpe, out);
      out.sectionId = m_sectionId;
      out.index = static_cast<uint16_t>(i);
      if (m_filter) {
        const int verdict = m_filter->Accept(&out.x, &out.y, &out.storedHeight, &out.height, &out.tpeH, &out.tpeV,
                                             &out.ping, &out.beam, &out.attribute, &out.flags, out.sectionId, i);
        if (verdict == 1) continue;
        if (verdict != 0) return false;
      }
      return true;
    }
    ++m_position;
    m_index = 0;
    m_count = -1;
    m_section = nullptr;
    m_sectionInside = false;
    UpdateFastPath();
  }
  return false;
}

bool CZLDBaseIterator::First(double& x, double& y, double& height, int32_t& ping, int32_t& beam, int32_t& attribute,
                             uint16_t& flags, int32_t& sectionId, int& index) {
  SZLDSounding s;
  if (!First(s)) return false;
  x = s.x, y = s.y, height = s.height, ping = s.ping, beam = s.beam, attribute = s.attribute, flags = s.flags;
  sectionId = s.sectionId, index = s.index;
  return true;
}

bool CZLDBaseIterator::Next(double& x, double& y, double& height, int32_t& ping, int32_t& beam, int32_t& attribute,
                            uint16_t& flags, int32_t& sectionId, int& index) {
  SZLDSounding s;
  if (!Next(s)) return false;
  x = s.x, y = s.y, height = s.height, ping = s.ping, beam = s.beam, attribute = s.attribute, flags = s.flags;
  sectionId = s.sectionId, index = s.index;
  return true;
}

// Soundings inside the polygon in a section's subtree: 0 for a square outside the polygon, every
// sounding for a square inside it (the section size, without loading, when the section is full
// or has children), else the soundings tested one by one.
int64_t CZLDBaseIterator::CountSubtree(CZLDSection* s) {
  if (!SquareOverlaps(s)) return 0;
  int64_t own = 0;
  if (SquareInside(s)) {
    const bool full = s->ChildCount() > 0 || s->KnownCount() == m_model.GetSectionSize();
    own = full ? m_model.GetSectionSize() : s->Count();
  } else {
    const int n = s->Count();
    for (int i = 0; i < n; ++i) {
      const uint8_t* r = s->Record(i);
      if (m_polygon.Contains(SoundingDecode::Coordinate(s->RootX(), Sounding::X(r)),
                             SoundingDecode::Coordinate(s->RootY(), Sounding::Y(r))))
        ++own;
    }
  }
  for (int q = 0; q < 4; ++q)
    if (CZLDSection* child = s->Child(q)) own += CountSubtree(child);
  return own;
}

int64_t CZLDBaseIterator::GetTotal() {
  if (!m_hasArea || m_polygon.GetCount() < 3) return m_model.GetSoundingCount();
  if (m_total >= 0) return m_total;
  double minX, minY, maxX, maxY, aMinX, aMinY, aMaxX, aMaxY;
  m_model.GetExtents(minX, minY, maxX, maxY);
  m_polygon.GetExtents(aMinX, aMinY, aMaxX, aMaxY);
  if (std::abs(aMinX - minX) <= 10 && std::abs(aMaxX - maxX) <= 10 && std::abs(aMinY - minY) <= 10 &&
      std::abs(aMaxY - maxY) <= 10) {
    m_total = m_model.GetSoundingCount();
    return m_total;
  }
  int64_t total = 0;
  for (CZLDSection* root : m_model.GetIndex().Roots()) {
    if (!InCellRange(root)) continue;
    total += CountSubtree(root);
  }
  m_total = total;
  return m_total;
}

double CZLDBaseIterator::GetProgress() {
  const int64_t total = GetTotal();
  return total > 0 ? static_cast<double>(GetReturnedCount()) / static_cast<double>(total) : 0.0;
}

}  // namespace VYK::ZLD2
