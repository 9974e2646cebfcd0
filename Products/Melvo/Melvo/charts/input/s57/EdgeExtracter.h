#pragma once
// Edge and class collections over the feature model, shared by the depth-contour work of the
// chart input and by the conditional symbology: the edges a line or area refers to, and the
// features of one object class in a cell.

#include <cstdint>
#include <set>
#include <vector>

#include "Cell.h"
#include "FeatureVisitor.h"
#include "Features.h"

namespace Vyk::S57 {

// Collects, in visiting order, the edge of every edge reference of the lines and areas it is
// shown (an area ring after ring, each ring in its order). References without an edge record
// are skipped. Points, collections and the mutable group collect nothing.
class EdgeExtracter : public CFeatureVisitor {
 public:
  void Visit(const CArea& area) override;
  void Visit(const CLine& line) override;
  using CFeatureVisitor::Visit;

  std::vector<const EdgeRecord*> edges;
};

// Inserts every edge the feature refers to into the set (each edge once) and returns the set.
std::set<const EdgeRecord*>& ExtractEdges(const CFeature& feature, std::set<const EdgeRecord*>& edges);

// Appends, in the cell's feature order, every feature of the cell whose object class is the
// code, and returns the list.
std::vector<const CFeature*>& CollectFeaturesOfClass(const CCell& cell, uint32_t objectClass,
                                                     std::vector<const CFeature*>& features);

}  // namespace Vyk::S57
