/*
 * Gathers edge records from a feature by double dispatch, and the direct children of a cell by
 * object class. The results are borrowed pointers into the cell.
 */
#include "EdgeExtracter.h"

namespace Vyk::S57 {

void EdgeExtracter::Visit(const CArea& area) {
  for (const auto& ring : area.rings)
    for (const auto& reference : ring)
      if (reference.edge) edges.push_back(reference.edge);
}

void EdgeExtracter::Visit(const CLine& line) {
  for (const auto& reference : line.edges)
    if (reference.edge) edges.push_back(reference.edge);
}

std::set<const EdgeRecord*>& ExtractEdges(const CFeature& feature, std::set<const EdgeRecord*>& edges) {
  EdgeExtracter extracter;
  // The feature is const, so Accept reaches the const visits overridden above; a collection hands
  // on its children, so nested lines and areas contribute too.
  feature.Accept(extracter);
  edges.insert(extracter.edges.begin(), extracter.edges.end());
  return edges;
}

std::vector<const CFeature*>& CollectFeaturesOfClass(const CCell& cell, uint32_t objectClass,
                                                     std::vector<const CFeature*>& features) {
  for (const auto& child : cell.children)
    if (child && child->objectClass == objectClass) features.push_back(child.get());
  return features;
}

}  // namespace Vyk::S57
