#pragma once
// The writer that the CUBE grid driver (VykCube.h) hands the reconstructed surface to: the
// cube grid and text exports, and the cube surface cleaning filter.
//
// Call sequence of one run: Begin; per part, in Z order: SetOrigin, SetGridSize, then, for a
// part that received soundings, WriteNode (each followed by WriteHypotheses when hypotheses
// are exported) for the inner nodes, row by row, and EndPart; finally End. A false from any
// operation ends the run (End is still called).

#include "RealRect.h"

namespace Vyk {

class CVykCubePointWriter {
 public:
  virtual ~CVykCubePointWriter() = default;
  // area: the survey's extent snapped outward to whole cells.
  virtual bool Begin(const CRealRectPosUp& area, bool withHypotheses) = 0;
  virtual bool End() = 0;
  // The position of node (0, 0) of the next part; nodes lie `cell` apart, rows run southward.
  virtual bool SetOrigin(double x, double y) { return true; }
  virtual bool SetGridSize(int columns, int rows) { return true; }
  // After the nodes of a part; rectangle: the part's own cells (without its overlap).
  virtual bool EndPart(const CRealRectPosUp& rectangle) { return true; }
  // count: the chosen hypothesis's number of soundings.
  virtual bool WriteNode(double x, double y, double depth, double ratio, double uncertainty, int count) = 0;
  // The node's hypotheses, sorted by uncertainty; n of them are offered (at most the maximum the
  // driver was given), while the arrays hold every hypothesis of the node, so chosenIndex (the
  // hypothesis WriteNode reported) may be read even when it is not below n.
  virtual bool WriteHypotheses(int n, int chosenIndex, const double* depths, const double* uncertainties,
                               const int* counts) = 0;
};

}  // namespace Vyk
