#pragma once
// Writes the CUBE surface into a grid: layer "Cube" holds one record per node (flags 1, count =
// the chosen hypothesis's soundings n, sum = n x depth, smallest value = the hypothesis-strength
// ratio, largest value = the uncertainty), so a layer's mean reads back as the depth, value kind
// 1 as the ratio and kind 2 as the uncertainty. With hypotheses, layers "Hypothesis No. %d"
// take each node's hypotheses (count, count x depth, the uncertainty in both value fields): the
// chosen one in layer 0, the others in order in the next layers. End rebuilds levels 1 to 5 of
// every layer over the area.

#include <cstdint>
#include <string>
#include <vector>

#include "IProgress.h"
#include "VykCubePointWriter.h"

namespace Vyk {
class CVYKGrid;
}

namespace Vyk::Melvo::Imports {

class CVykCubeGridWriter : public Vyk::CVykCubePointWriter {
 public:
  // The grid (open for writing) and the progress stay owned by the caller.
  CVykCubeGridWriter(Vyk::CVYKGrid& grid, IProgress* progress);

  bool Begin(const CRealRectPosUp& area, bool withHypotheses) override;
  bool End() override;
  bool WriteNode(double x, double y, double depth, double ratio, double uncertainty, int count) override;
  bool WriteHypotheses(int n, int chosenIndex, const double* depths, const double* uncertainties,
                       const int* counts) override;
  // Why a call returned false (naming the grid's file).
  const std::string& Error() const { return m_error; }
  // The nodes written so far.
  int64_t NodeCount() const { return m_nodes; }

  static constexpr const char* kCubeLayer = "Cube";
  static std::string HypothesisLayerName(int i);

 private:
  bool Fail(const std::string& what);
  int FindOrAddLayer(const std::string& name);
  bool WriteAt(int layer, int count, double sum, double smallest, double largest);

  Vyk::CVYKGrid& m_grid;
  IProgress* m_progress;
  CRealRectPosUp m_area;
  int m_cubeLayer = -1;
  std::vector<int> m_hypothesisLayers;
  std::vector<uint8_t> m_record;
  int32_t m_column = 0, m_row = 0;
  int m_cellColumn = 0, m_cellRow = 0;
  int64_t m_nodes = 0;
  std::string m_error;
};

}  // namespace Vyk::Melvo::Imports
