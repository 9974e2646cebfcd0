/*
 * Stores each node as one record in a cube layer, and its hypotheses as records in numbered layers
 * beside it. Begin prepares the grid and the cube layer, WriteNode finds the node's cell and keeps
 * it in members, and WriteHypotheses writes into that same cell, so it must follow the WriteNode
 * of its node. End comes last, rebuilding the levels and flushing. Failures pass through Fail,
 * which keeps the first message.
 */
#include "VykCubeGridWriter.h"

#include <cstdio>

#include "VYKGrid.h"

namespace Vyk::Melvo::Imports {

namespace {
// flags, count, sum, smallest value, largest value
const std::vector<uint8_t> kCubeFields = {0, 1, 2, 4, 5};
}  // namespace

CVykCubeGridWriter::CVykCubeGridWriter(Vyk::CVYKGrid& grid, IProgress* progress) : m_grid(grid), m_progress(progress) {}

std::string CVykCubeGridWriter::HypothesisLayerName(int i) {
  char name[32];
  std::snprintf(name, sizeof name, "Hypothesis No. %d", i);
  return name;
}

// Returns false so that callers can report and leave in one statement. Later failures do not
// replace the first message, which is nearest to the cause.
bool CVykCubeGridWriter::Fail(const std::string& what) {
  if (m_error.empty()) m_error = "'" + m_grid.GetFileName() + "': " + what;
  return false;
}

// Looks the name up before adding it, so a layer already in the grid is reused. The result is
// negative when the layer can be neither found nor added.
int CVykCubeGridWriter::FindOrAddLayer(const std::string& name) {
  int layer = m_grid.FindLayer(name);
  if (layer < 0 && m_grid.AddLayer(name, kCubeFields)) layer = m_grid.FindLayer(name);
  if (layer < 0) Fail("the layer '" + name + "' cannot be added. " + m_grid.GetLastError());
  return layer;
}

bool CVykCubeGridWriter::Begin(const CRealRectPosUp& area, bool withHypotheses) {
  m_area = area;
  m_hypothesisLayers.clear();
  if (!m_grid.IsOpen() || m_grid.IsReadOnly()) return Fail("the grid is not open for writing.");
  // Nodes lie on the cell centres of a grid whose origin is the area's first corner.
  if (!m_grid.IsOriginSet() && !area.IsNull() && !m_grid.SetOrigin(area.x1, area.y1, false))
    return Fail("the grid's origin cannot be set.");
  m_cubeLayer = FindOrAddLayer(kCubeLayer);
  if (m_cubeLayer < 0) return false;
  m_record.assign(static_cast<std::size_t>(m_grid.GetRecordSize(m_cubeLayer)), 0);
  (void)withHypotheses;  // hypothesis layers are added as nodes need them
  return true;
}

// The generic fields carry other meanings here: for a node, smallest holds the ratio and largest
// the uncertainty; for a hypothesis both hold the uncertainty. The depth is kept only as a sum, to
// be had back as sum divided by count. The cell is the one WriteNode found last.
bool CVykCubeGridWriter::WriteAt(int layer, int count, double sum, double smallest, double largest) {
  const Vyk::CVYKGridCodec& codec = m_grid.GetLayerCodec(layer);
  // Sized anew from the layer's own codec and zeroed, so nothing of the previous record carries
  // over.
  m_record.assign(static_cast<std::size_t>(codec.GetRecordSize()), 0);
  uint8_t* r = m_record.data();
  codec.SetByte(r, Vyk::CVYKGridCodec::kFlags, Vyk::CVYKGridCodec::kHasData);
  codec.SetInt(r, Vyk::CVYKGridCodec::kCount, count);
  codec.SetDouble(r, Vyk::CVYKGridCodec::kSum, sum);
  codec.SetDouble(r, Vyk::CVYKGridCodec::kSmallest, smallest);
  codec.SetDouble(r, Vyk::CVYKGridCodec::kLargest, largest);
  if (!m_grid.WriteRecord(layer, 0, m_column, m_row, m_cellColumn, m_cellRow, r))
    return Fail("a node cannot be written. " + m_grid.GetLastError());
  return true;
}

bool CVykCubeGridWriter::WriteNode(double x, double y, double depth, double ratio, double uncertainty, int count) {
  if (m_cubeLayer < 0) return Fail("no layer to write into.");
  if (!m_grid.GetPartitionIndex(0, x, y, m_column, m_row))
    return Fail("a node lies beyond the grid's index range.");
  // Needs the partition found just above, since the cell is looked up within it.
  m_grid.GetCellIndex(0, x, y, m_column, m_row, m_cellColumn, m_cellRow);
  // Narrowing to float changes the stored value slightly: 3 soundings at 10.1 give about
  // 30.2999992 rather than 30.3. Hypothesis sums are not narrowed.
  const double sum = static_cast<float>(count * depth);  // as the record has always held it
  if (!WriteAt(m_cubeLayer, count, sum, ratio, uncertainty)) return false;
  ++m_nodes;
  return true;
}

// The three arrays need n entries each, and chosenIndex must be a valid index into them, as it is
// used unchecked.
bool CVykCubeGridWriter::WriteHypotheses(int n, int chosenIndex, const double* depths, const double* uncertainties,
                                         const int* counts) {
  if (n <= 0) return true;
  // Layers grow to the largest n met so far; a node with fewer hypotheses writes only to the first
  // n of them.
  while (static_cast<int>(m_hypothesisLayers.size()) < n) {
    const int layer = FindOrAddLayer(HypothesisLayerName(static_cast<int>(m_hypothesisLayers.size())));
    if (layer < 0) return false;
    m_hypothesisLayers.push_back(layer);
  }
  auto write = [&](int slot, int i) {
    return WriteAt(m_hypothesisLayers[slot], counts[i], counts[i] * depths[i], uncertainties[i], uncertainties[i]);
  };
  // The chosen hypothesis in layer 0, then at most n - 1 others in their order.
  if (!write(0, chosenIndex)) return false;
  int slot = 1;
  // With n = 3 and hypothesis 1 chosen, layer 0 gets hypothesis 1, layer 1 gets 0 and layer 2 gets
  // 2.
  for (int i = 0; i < n && slot < n; ++i) {
    if (i == chosenIndex) continue;
    if (!write(slot++, i)) return false;
  }
  return true;
}

// Goes through every layer of the grid, including those this writer did not add, but only within
// the area given to Begin. The flush follows the rebuild so that it covers what the rebuild
// changed.
bool CVykCubeGridWriter::End() {
  for (int layer = 0; layer < m_grid.GetLayerCount(); ++layer)
    if (!m_grid.RebuildLevels(layer, m_area, m_progress)) return Fail("rebuilding the grid's levels failed or was stopped.");
  if (!m_grid.FlushPartitions()) return Fail("writing the grid failed. " + m_grid.GetLastError());
  return true;
}

}  // namespace Vyk::Melvo::Imports
