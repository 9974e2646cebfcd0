#pragma once
// The point splitter: gathers the soundings of a rectangle into memory and cuts them into
// groups of bounded size along medians, for cleaning code that works group by group. Leaves
// hold between the group size and twice the group size minus one points, unless fewer points
// were gathered.

#include <cstdint>
#include <vector>

#include "RealRect.h"

namespace VYK::ZLD2 {

class CZLD;

struct ZLDPoint {
  double x = 0.0, y = 0.0, storedHeight = 0.0, height = 0.0, tpeH = 0.0, tpeV = 0.0;
  int32_t ping = -1, beam = 0, attribute = 0;
  uint16_t flags = 0;
  int32_t sectionId = -1;
  uint16_t index = 0;  // within the section: 0..65535
};

struct SZLDSounding;
// The point the splitter keeps for a sounding of an iteration.
ZLDPoint ToZLDPoint(const SZLDSounding& sounding);

class ZLDPointAcceptor {
 public:
  virtual ~ZLDPointAcceptor() = default;
  virtual bool Accept(const ZLDPoint& point) = 0;
};

class ZLDPointSplitter {
 public:
  class DummyAcceptor : public ZLDPointAcceptor {
   public:
    bool Accept(const ZLDPoint&) override { return true; }
  };

  // The acceptor is not owned; null accepts every point.
  ZLDPointSplitter(CZLD& model, ZLDPointAcceptor* acceptor = nullptr);

  void Run(const CRealRectPosUp& area, int groupSize, bool skipFlagged);
  // Gathers the soundings of `gatherArea` and cuts them as the soundings of `area`: the cuts
  // follow `area`'s shape, whatever reach the gathering had.
  void Run(const CRealRectPosUp& gatherArea, const CRealRectPosUp& area, int groupSize, bool skipFlagged);
  // Gathers the soundings inside the area (with skipFlagged: those without flag bit 0) that the
  // acceptor accepts; Split cuts them into leaves.
  void Gather(const CRealRectPosUp& area, int groupSize, bool skipFlagged);
  void Split();
  // Takes points gathered elsewhere in place of Gather: they must be those Gather would collect,
  // in its order (the order of an iteration over the area), for the same leaves to come out.
  void Assign(const CRealRectPosUp& area, int groupSize, std::vector<ZLDPoint> points);

  std::size_t GetLeafCount() const { return m_leaves.size(); }
  const std::vector<ZLDPoint>& GetLeaf(std::size_t i) const { return m_leaves[i]; }
  std::size_t GetGatheredCount() const { return m_points.size(); }
  int64_t GetPointsInLeaves() const { return m_inLeaves; }

 private:
  void SplitRange(std::size_t begin, std::size_t end, CRealRectPosUp area);

  CZLD& m_model;
  std::vector<ZLDPoint> m_points;
  CRealRectPosUp m_area;
  std::vector<std::vector<ZLDPoint>> m_leaves;
  std::size_t m_groupSize = 1;
  std::size_t m_doubleGroupSize = 2;
  bool m_skipFlagged = false;
  int64_t m_inLeaves = 0;
  DummyAcceptor m_dummy;
  ZLDPointAcceptor* m_acceptor;
};

}  // namespace VYK::ZLD2
