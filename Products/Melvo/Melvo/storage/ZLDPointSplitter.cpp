/*
 * Collects the soundings of a rectangle into one array and cuts that array recursively into leaves
 * of bounded size. Gather or Assign fills the array and sets the area and group size, and Split
 * then sorts and halves ranges of it in place, copying each finished range into a leaf. Filling
 * clears the old leaves, so Split must follow before leaves are read.
 */
#include "ZLDPointSplitter.h"

#include <algorithm>

#include "ZLD.h"
#include "ZLDIterator.h"

namespace VYK::ZLD2 {

ZLDPointSplitter::ZLDPointSplitter(CZLD& model, ZLDPointAcceptor* acceptor)
    : m_model(model), m_acceptor(acceptor ? acceptor : &m_dummy) {}

void ZLDPointSplitter::Run(const CRealRectPosUp& area, int groupSize, bool skipFlagged) {
  Gather(area, groupSize, skipFlagged);
  Split();
}

void ZLDPointSplitter::Run(const CRealRectPosUp& gatherArea, const CRealRectPosUp& area, int groupSize,
                           bool skipFlagged) {
  Gather(gatherArea, groupSize, skipFlagged);
  // Gather has just set the area to the wider rectangle, so this must come after it and before
  // Split.
  m_area = area;
  Split();
}

void ZLDPointSplitter::Gather(const CRealRectPosUp& area, int groupSize, bool skipFlagged) {
  m_area = area;
  // At least 1, so the leaf limit is at least 2 and a range that is cut always has two non-empty
  // halves; the recursion ends.
  m_groupSize = static_cast<std::size_t>(std::max(groupSize, 1));
  m_doubleGroupSize = 2 * m_groupSize;
  m_skipFlagged = skipFlagged;
  m_points.clear();
  m_leaves.clear();
  m_inLeaves = 0;

  CZLDIterator it(m_model);
  // A null rectangle sets no area, and the pass then covers the whole model.
  it.SetRectangle(area, false);
  SZLDSounding s;
  for (bool more = it.First(s); more; more = it.Next(s)) {
    const ZLDPoint p = ToZLDPoint(s);
    // Flagged points are dropped before the acceptor is asked, so it never sees them.
    if ((!m_skipFlagged || !(p.flags & 1)) && m_acceptor->Accept(p)) m_points.push_back(p);
  }
}

ZLDPoint ToZLDPoint(const SZLDSounding& s) {
  ZLDPoint p;
  p.x = s.x;
  p.y = s.y;
  p.storedHeight = s.storedHeight;
  p.height = s.height;
  p.tpeH = s.tpeH;
  p.tpeV = s.tpeV;
  p.ping = s.ping;
  p.beam = s.beam;
  p.attribute = s.attribute;
  p.flags = s.flags;
  p.sectionId = s.sectionId;
  p.index = s.index;
  return p;
}

void ZLDPointSplitter::Assign(const CRealRectPosUp& area, int groupSize, std::vector<ZLDPoint> points) {
  m_area = area;
  m_groupSize = static_cast<std::size_t>(std::max(groupSize, 1));
  m_doubleGroupSize = 2 * m_groupSize;
  m_points = std::move(points);
  m_leaves.clear();
  m_inLeaves = 0;
}

void ZLDPointSplitter::Split() {
  m_leaves.clear();
  m_inLeaves = 0;
  // With no points this still yields one empty leaf.
  SplitRange(0, m_points.size(), m_area);
}

// Lists below twice the group size become leaves; larger ones are sorted (stably) along x when
// their area is at least as wide as high, else along y, and cut at the median. The halves get
// the area cut at the coordinate of the first point of the second half.
void ZLDPointSplitter::SplitRange(std::size_t begin, std::size_t end, CRealRectPosUp area) {
  const std::size_t n = end - begin;
  if (n < m_doubleGroupSize) {
    m_leaves.emplace_back(m_points.begin() + static_cast<std::ptrdiff_t>(begin),
                          m_points.begin() + static_cast<std::ptrdiff_t>(end));
    m_inLeaves += static_cast<int64_t>(n);
    return;
  }
  const auto first = m_points.begin() + static_cast<std::ptrdiff_t>(begin);
  const auto last = m_points.begin() + static_cast<std::ptrdiff_t>(end);
  // With group size 100, 450 points become 225 and 225, then each 112 and 113, which are leaves.
  const std::size_t cut = begin + n / 2;
  const double height = area.Height();
  const bool alongX = height != 0.0 ? area.Width() / height >= 1.0 : true;
  CRealRectPosUp low = area, high = area;
  if (alongX) {
    std::stable_sort(first, last, [](const ZLDPoint& a, const ZLDPoint& b) { return a.x < b.x; });
    low.x2 = m_points[cut].x;
    high.x1 = m_points[cut].x;
  } else {
    std::stable_sort(first, last, [](const ZLDPoint& a, const ZLDPoint& b) { return a.y < b.y; });
    // y1 is the upper edge here, so the low half takes the cut there.
    low.y1 = m_points[cut].y;
    high.y2 = m_points[cut].y;
  }
  SplitRange(begin, cut, low);
  SplitRange(cut, end, high);
}

}  // namespace VYK::ZLD2
