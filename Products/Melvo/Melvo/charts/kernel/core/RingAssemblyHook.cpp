// The cell manager's and the depth-area merge's ring assembly: areas rebuilt from their edges.
// Kept apart from the view, whose canvas types share names with the geometry library's.

#include "AreaRings.h"
#include "CellManager.h"

namespace Vyk {

S57::RingAssembly MakeRingAssembly() {
  return [](const std::vector<const S57::CArea*>& areas) {
    std::vector<std::unique_ptr<S57::CArea>> outputs;
    EdgeReferenceList references;
    for (const S57::CArea* area : areas)
      for (const auto& ring : area->rings) references.insert(references.end(), ring.begin(), ring.end());
    if (!BuildAreasFromEdges(std::move(references), areas, outputs)) outputs.clear();
    return outputs;
  };
}

}  // namespace Vyk
