#pragma once
// Applies the items of S-57 updates to a loaded cell, following the S-57 update mechanism
// (record update instruction RUIN; update instruction, index and count of the pointer and
// coordinate control fields). An instruction that cannot be carried out is skipped and noted
// (kind, record id); the application never throws for update content.
//
// One visitor serves the whole sequence of updates of a cell: for each update in order the
// caller clears `notes`, lets every item accept the visitor and reads the notes; after the
// last update it calls Finish (the destructor does when nobody has), which carries out the
// deletions of edges and nodes, rebuilds the edge users, and adds its own notes. Edges and
// nodes are never removed while items are applied, so later items may still refer to them.
//
// Note kinds (record id: the item's; for 42 to 44 the record's):
//   0 edge insert without pointers               1 edge insert whose CCNC differs from its points
//   2 attribute to delete not present            3 connected node to delete not found
//   4 isolated node to delete not found          5 edge to delete not found
//   6 feature to delete not found                9 edge pointer for a feature neither line nor area
//  10 node pointer for a feature not a point    11 connected node to insert exists
//  12 isolated node to insert exists            13 edge to insert exists
//  14 feature to insert exists                  15 feature to insert has an unknown PRIM
//  17 edge insert pointer not a connected node with TOPI 1 or 2
//  19 isolated node to modify not found         20 feature to modify not found
//  21 isolated node without coordinates         22 sounding insert without 3-D points
//  23 sounding index out of range               24 sounding count mismatch or beyond the list
//  25 isolated node modify with 2-D and 3-D     26 connected node without 2-D coordinates, or
//                                                  coordinate insert or delete on it
//  27 attribute to delete not present (connected node)
//  28 edge coordinate insert or modify without points
//  29 edge pointer count does not match          30 edge pointer names no existing connected node
//  31 edge pointer with TOPI other than 1 or 2   32 edge coordinate index out of range
//  33 edge coordinate count mismatch or beyond   35 spatial pointer delete on an area without rings
//  36 spatial pointer delete beyond the elements 37 spatial pointer modify beyond the list
//  38 spatial pointer modify with its count exhausted
//  39 spatial pointer insert beyond the list     40 spatial pointer insert with its count exhausted
//  41 edge to modify not found or pending deletion
//  42 edge to delete still used by a feature     43 isolated node to delete still used by a point
//  44 connected node to delete still used by an edge or a point
//  45 modify or delete whose RVER is not the record's version plus 1
//  46 feature record with a RUIN other than 1, 2 or 3
//  47 feature pointer update (FFIX, NFPT) outside the links or the FFPT entries
//  48 spatial pointer that names neither a node nor an edge (nothing of the pointers applied)
//
// A record made empty by a pointer (a feature naming a node or edge that an update inserts
// later) is filled by that insert without note 11, 12 or 13. An edge modify is checked whole
// before any of it is applied (note 29 also for a VPIX outside the edge's two pointers).

#include <cstdint>
#include <memory>
#include <set>
#include <utility>
#include <vector>

#include "Cell.h"
#include "S57Enumerations.h"
#include "Update.h"

namespace Vyk::S57 {

struct UpdateNote {
  int kind = 0;
  uint32_t recordId = 0;
  bool operator==(const UpdateNote&) const = default;
};

class CApplyUpdateVisitor : public CUpdateVisitor, public CS57Enumerations {
 public:
  // cell is changed by the items; not owned.
  explicit CApplyUpdateVisitor(CCell& cell);
  ~CApplyUpdateVisitor() override;
  CApplyUpdateVisitor(const CApplyUpdateVisitor&) = delete;
  CApplyUpdateVisitor& operator=(const CApplyUpdateVisitor&) = delete;

  void Visit(const CUpdateVRID& item) override;
  void Visit(const CUpdateFRID& item) override;
  void Visit(CUpdateVRID& item) override { Visit(static_cast<const CUpdateVRID&>(item)); }
  void Visit(CUpdateFRID& item) override { Visit(static_cast<const CUpdateFRID&>(item)); }

  // Destroys the deleted features, removes the edges and then the nodes whose deletion is
  // pending and that nothing uses any more (noting the others), and rebuilds the edge users.
  // Once only; later calls do nothing.
  void Finish();

  std::vector<UpdateNote> notes;

 private:
  void Note(int kind, uint32_t id) { notes.push_back({kind, id}); }
  void IsolatedNode(const CUpdateVRID& item);
  void ConnectedNode(const CUpdateVRID& item);
  void Edge(const CUpdateVRID& item);
  // Attribute pairs onto a map: a deleted value removes (note absentKind when absent).
  void ApplyAttributes(CAttributes<int>& attributes, const UpdateAttributes& pairs, int absentKind, uint32_t id);
  bool FeatureLinks(CFeature& feature, const CUpdateFRID& item);
  void SpatialPointers(CFeature& feature, const CUpdateFRID& item);
  NodeRecord& TakeNode(int rcnm, uint32_t id);
  EdgeRecord& TakeEdge(uint32_t id);
  static void ComputeExtent(EdgeRecord& edge);

  CCell& m_cell;
  std::vector<std::unique_ptr<CFeature>> m_removed;
  std::set<uint32_t> m_pendingEdges;
  std::vector<std::pair<int, uint32_t>> m_pendingNodes;  // (RCNM, id) in order
  std::set<std::pair<int, uint32_t>> m_placeholders;    // (RCNM, id) made empty by a pointer
  bool m_finished = false;
};

}  // namespace Vyk::S57
