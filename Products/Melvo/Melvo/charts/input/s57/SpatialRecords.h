#pragma once
// The spatial records of an S-57 cell: isolated and connected nodes (with the soundings of a
// sounding node) and edges. A cell keeps them by value in node-stable maps keyed by record id,
// so features and edges can point at them for as long as the cell lives.

#include <cstdint>
#include <vector>

#include "Attributes.h"
#include "Primitives.h"

namespace Vyk::S57 {

class CFeature;

// The node kinds: a record of the isolated-node table or of the connected-node table.
enum NodeKind : int32_t {
  NodeIsolated = 100,
  NodeConnected = 110,
};

// One sounding of a sounding node: position in degrees, depth in metres (divided by the cell's
// sounding multiplication factor).
struct Sounding {
  double x = 0.0;
  double y = 0.0;
  float depth = 0.0f;
};

struct NodeRecord {
  double x = 0.0;  // longitude, degrees
  double y = 0.0;  // latitude, degrees
  std::vector<Sounding> soundings;
  int32_t kind = NodeIsolated;
  uint32_t recordId = 0;
  int32_t recordVersion = 0;
  CAttributes<int> attributes;  // ATTV
};

// The bounding rectangle of an edge: start node, interior points and end node.
struct EdgeExtent {
  double xMin = 0.0;
  double yMin = 0.0;
  double xMax = 0.0;
  double yMax = 0.0;
};

struct EdgeRecord {
  NodeRecord* startNode = nullptr;  // in the cell's connected-node table; not owned
  std::vector<Cad::Point> points;   // interior points in edge order, degrees
  NodeRecord* endNode = nullptr;    // as startNode
  uint32_t recordId = 0;
  int32_t recordVersion = 0;
  CAttributes<int> attributes;  // ATTV (QUAPOS 402 ...)
  // The lines and areas that reference the edge, once per reference, in cell order; filled by
  // CCell::CrossReferenceEdges. Not owned.
  std::vector<CFeature*> users;
  EdgeExtent extent;  // filled by CCell::ComputeEdgeExtents
};

}  // namespace Vyk::S57
