/*
 * Applies feature and vector update records to a CCell in place. Each Visit chooses insert, delete
 * or modify from the record's ruin, checks the record against the cell, and reports what does not
 * fit through Note with a number and the record id. Features hold raw pointers to edges and nodes,
 * and edges to nodes, so the tables must keep the addresses of their entries. Records may name an
 * edge or node before it arrives: an empty placeholder stands in and a later insert fills it.
 * Deletes of edges and nodes are queued until Finish, which drops those nothing points to, so the
 * records must be visited in update order before it runs.
 */
#include "ApplyUpdateVisitor.h"

#include <algorithm>
#include <limits>
#include <unordered_set>

namespace Vyk::S57 {

namespace {

// The position of the feature with that record id in the cell's list; -1 when none.
long FindFeature(const CCell& cell, uint32_t id) {
  // A linear scan, so each feature record costs one pass over the cell. The position holds until
  // the list next changes.
  for (std::size_t i = 0; i < cell.children.size(); ++i)
    if (cell.children[i]->recordId == id) return static_cast<long>(i);
  return -1;
}

// S-57 asks a modify or delete to carry the target's version plus 1.
bool VersionFollows(int updateVersion, int32_t recordVersion) {
  // A record at version 3 accepts an update with version 4 and refuses 3 or 5. The sum is done in
  // 64 bits because adding 1 to the largest int32_t would overflow.
  return static_cast<int64_t>(updateVersion) == static_cast<int64_t>(recordVersion) + 1;
}

// An index range [first, first + count) (1-based) inside a list of size elements.
bool RangeInside(int first, int count, std::size_t size) {
  // With 5 elements, first 4 and count 2 end at 4 + 2 - 1 = 5 and fit, while count 3 ends at 6 and
  // does not. The 64-bit sum keeps large values read from a record from overflowing.
  return first >= 1 && count >= 0 && static_cast<int64_t>(first) + count - 1 <= static_cast<int64_t>(size);
}

}  // namespace

CApplyUpdateVisitor::CApplyUpdateVisitor(CCell& cell) : m_cell(cell) {}

// Leaving the scope completes the queued deletes even when the caller did not call Finish; a
// second run returns at once.
CApplyUpdateVisitor::~CApplyUpdateVisitor() { Finish(); }

// Finds or creates the node a feature points to. A created node has no data from a record yet, so
// it is listed in m_placeholders, which lets a later insert of the same id fill it instead of
// being refused as a duplicate.
NodeRecord& CApplyUpdateVisitor::TakeNode(int rcnm, uint32_t id) {
  NodeTable& table = rcnm == RecordIsolatedNode ? m_cell.isolatedNodes : m_cell.connectedNodes;
  // Must come before table[id], which creates the entry and would make the id look known.
  if (!table.count(id)) m_placeholders.insert({rcnm, id});
  NodeRecord& node = table[id];
  node.recordId = id;
  node.kind = rcnm == RecordIsolatedNode ? NodeIsolated : NodeConnected;
  return node;
}

// The same for edges: the feature gets a stable address at once, and the insert in Edge later
// assigns the real record to that address.
EdgeRecord& CApplyUpdateVisitor::TakeEdge(uint32_t id) {
  if (!m_cell.edges.count(id)) m_placeholders.insert({RecordEdge, id});
  EdgeRecord& edge = m_cell.edges[id];
  edge.recordId = id;
  return edge;
}

// Recomputes the box around the start node, the inner points and the end node. It has to be called
// again whenever one of these moves, since the result is stored in the edge. Start (1, 2) and a
// point (-3, 5) give x from -3 to 1 and y from 2 to 5.
void CApplyUpdateVisitor::ComputeExtent(EdgeRecord& edge) {
  // The limits start inverted so that the first point replaces all four. The maxima need lowest(),
  // as min() of a double is the smallest positive value and would win over negative coordinates.
  EdgeExtent e{std::numeric_limits<double>::max(), std::numeric_limits<double>::max(),
               std::numeric_limits<double>::lowest(), std::numeric_limits<double>::lowest()};
  bool any = false;
  auto add = [&](double x, double y) {
    e.xMin = std::min(e.xMin, x);
    e.yMin = std::min(e.yMin, y);
    e.xMax = std::max(e.xMax, x);
    e.yMax = std::max(e.yMax, y);
    any = true;
  };
  if (edge.startNode) add(edge.startNode->x, edge.startNode->y);
  for (const auto& p : edge.points) add(p.x, p.y);
  if (edge.endNode) add(edge.endNode->x, edge.endNode->y);
  // An edge with no nodes and no points gets the default extent, not the inverted start values.
  edge.extent = any ? e : EdgeExtent{};
}

// Merges the pairs into the attributes: a value overwrites or adds its code, and the deleted
// marker removes it. Deleting a code that is not there is noted under absentKind, and the
// remaining pairs are still applied.
void CApplyUpdateVisitor::ApplyAttributes(CAttributes<int>& attributes, const UpdateAttributes& pairs, int absentKind,
                                          uint32_t id) {
  for (const auto& [code, value] : pairs) {
    if (value.index() == AttributeDeleted) {
      if (!attributes.erase(code)) Note(absentKind, id);
    } else {
      attributes[code] = value;
    }
  }
}

// ---- Feature records ----

void CApplyUpdateVisitor::Visit(const CUpdateFRID& item) {
  // The range test relies on UpdateDelete lying between the two other instructions. Past this
  // point a record that is neither insert nor delete is a modify.
  if (item.ruin < UpdateInsert || item.ruin > UpdateModify) {
    Note(46, item.rcid);
    return;
  }
  const long index = FindFeature(m_cell, item.rcid);
  CFeature* feature = nullptr;
  if (item.ruin == UpdateInsert) {
    if (index >= 0) {
      Note(14, item.rcid);
      return;
    }
    auto created = CCollection::MakeFeature(item.prim);
    if (!created) {
      Note(15, item.rcid);
      return;
    }
    // The raw pointer is taken before the move into the list. It stays valid, because the move
    // hands over ownership and leaves the object where it is.
    feature = created.get();
    m_cell.children.push_back(std::move(created));
  } else {
    if (index < 0) {
      Note(item.ruin == UpdateDelete ? 6 : 20, item.rcid);
      return;
    }
    feature = m_cell.children[static_cast<std::size_t>(index)].get();
    // Checked before anything is written, so an update with the wrong version leaves the feature
    // as it was.
    if (!VersionFollows(item.rver, feature->recordVersion)) {
      Note(45, item.rcid);
      return;
    }
    if (item.ruin == UpdateDelete) {
      // The object leaves the cell's list here but stays alive in m_removed until Finish. Edges
      // and nodes it used no longer count as used by it.
      m_removed.push_back(std::move(m_cell.children[static_cast<std::size_t>(index)]));
      m_cell.children.erase(m_cell.children.begin() + index);
      return;
    }
  }
  // Shared by insert and modify. An insert takes the version as given, while a modify has already
  // shown that it is the old version plus 1.
  feature->recordId = item.rcid;
  feature->objectClass = item.objl;
  feature->recordVersion = item.rver;
  if (item.hasObjectId) {
    feature->agency = item.agen;
    feature->fidn = item.fidn;
    feature->fids = item.fids;
  }
  // Both attribute sets go into the same container, so for a code present in both the value from
  // natf stands.
  ApplyAttributes(feature->attributes, item.attf, 2, item.rcid);
  ApplyAttributes(feature->attributes, item.natf, 2, item.rcid);
  // The link step can end the whole record: on false the spatial pointers are not touched, though
  // the attributes above are already applied.
  if (!FeatureLinks(*feature, item)) return;
  SpatialPointers(*feature, item);
}

// Edits the feature's links by a 1-based position and a count. Returns false when the spatial
// pointers must be left alone; a refused link edit is noted as 47 and still returns true, so they
// are applied.
bool CApplyUpdateVisitor::FeatureLinks(CFeature& feature, const CUpdateFRID& item) {
  int ffix = item.ffix;
  int nfpt = item.nfpt;
  // With neither position nor count given, the edit covers all given pointers from position 1:
  // three pointers become ffix 1 and nfpt 3. A count without a position is not accepted.
  if (ffix == 0 && nfpt == 0) {
    ffix = 1;
    nfpt = static_cast<int>(item.ffpt.size());
  } else if (ffix == 0) {
    return false;
  }
  auto& links = feature.links;
  const std::size_t given = item.ffpt.size();
  auto linkOf = [](const FeaturePointer& p) {
    FeatureLink link;
    link.agency = p.agen;
    link.fidn = p.fidn;
    link.fids = p.fids;
    link.relation = p.rind;
    link.comment = p.comt;
    return link;
  };
  switch (item.ffui) {
    case UpdateInsert:
      if (!RangeInside(ffix, 0, links.size() + 1) || nfpt < 0 || static_cast<std::size_t>(nfpt) > given) break;
      // Adding k keeps the given order. Inserting X and Y at position 2 of A, B gives A, X, Y, B.
      for (int k = 0; k < nfpt; ++k) links.insert(links.begin() + (ffix - 1) + k, linkOf(item.ffpt[static_cast<std::size_t>(k)]));
      return true;
    case UpdateDelete:
      if (!RangeInside(ffix, nfpt, links.size())) break;
      // Position 2 and count 2 remove the elements at indexes 1 and 2. A count of 0 removes
      // nothing.
      links.erase(links.begin() + (ffix - 1), links.begin() + (ffix - 1) + nfpt);
      return true;
    case UpdateModify:
      if (!RangeInside(ffix, nfpt, links.size()) || static_cast<std::size_t>(nfpt) > given) break;
      for (int k = 0; k < nfpt; ++k) links[static_cast<std::size_t>(ffix - 1 + k)] = linkOf(item.ffpt[static_cast<std::size_t>(k)]);
      return true;
    default:
      break;
  }
  Note(47, item.rcid);
  return true;
}

// Edits what the feature's geometry refers to: the single node of a point, or the edge list of a
// line or area. Pointers are applied one by one, so a refusal in the middle keeps those already
// applied.
void CApplyUpdateVisitor::SpatialPointers(CFeature& feature, const CUpdateFRID& item) {
  // At most one of these three is expected to be set, and the branches below test them to tell the
  // kinds of feature apart.
  auto* point = dynamic_cast<CPoint*>(&feature);
  auto* line = dynamic_cast<CLine*>(&feature);
  auto* area = dynamic_cast<CArea*>(&feature);
  // The element list an edge pointer works on; an area's rings are merged into one first.
  auto elements = [&]() -> EdgeReferences* {
    if (line) return &line->edges;
    // Positions in a record count through all rings as one list. With rings of 3 and 2 edges,
    // position 4 is the first edge of the second ring. An area without rings gets an empty one, so
    // that an insert has a list to work on.
    if (area->rings.empty()) area->rings.emplace_back();
    for (std::size_t r = 1; r < area->rings.size(); ++r)
      area->rings[0].insert(area->rings[0].end(), area->rings[r].begin(), area->rings[r].end());
    area->rings.resize(1);
    return &area->rings[0];
  };
  // The stored assembly no longer matches the edge list after an edit, so the flag is cleared for
  // whichever kind this is.
  auto changed = [&]() {
    if (area) area->assembled = false;
    if (line) line->assembled = false;
  };

  if (item.fsui == UpdateDelete) {
    if (point) {
      // A point has one node at most, so position and count play no part.
      point->node = nullptr;
    } else if (line) {
      if (!RangeInside(item.fsix, item.nspt, line->edges.size())) {
        Note(36, item.rcid);
        return;
      }
      line->edges.erase(line->edges.begin() + (item.fsix - 1), line->edges.begin() + (item.fsix - 1 + item.nspt));
      changed();
    } else if (area) {
      if (area->rings.empty()) {
        Note(35, item.rcid);
        return;
      }
      EdgeReferences& list = *elements();
      if (!RangeInside(item.fsix, item.nspt, list.size())) {
        Note(36, item.rcid);
        return;
      }
      list.erase(list.begin() + (item.fsix - 1), list.begin() + (item.fsix - 1 + item.nspt));
      // An area left without edges has no rings at all, rather than one empty ring. The next
      // delete then takes the empty-rings branch above.
      if (list.empty()) area->rings.clear();
      changed();
    }
    return;
  }

  // Tests the record type of all pointers before the first one is applied, so an unknown type
  // changes nothing.
  for (const SpatialPointer& p : item.fspt)
    if (p.rcnm != RecordIsolatedNode && p.rcnm != RecordConnectedNode && p.rcnm != RecordEdge) return Note(48, item.rcid);
  // For an insert, position 0 means the start of the list and count 0 means no limit on the number
  // of pointers. A modify takes both as they are, so a position of 0 is refused below.
  int position = item.fsui == UpdateInsert ? (item.fsix == 0 ? 1 : item.fsix) : item.fsix;
  int64_t remaining = item.fsui == UpdateInsert && item.nspt == 0 ? std::numeric_limits<int64_t>::max() : item.nspt;
  for (const SpatialPointer& p : item.fspt) {
    if (p.rcnm == RecordIsolatedNode || p.rcnm == RecordConnectedNode) {
      if (!point) {
        Note(10, item.rcid);
        return;
      }
      // The last node pointer wins when the record gives several to one point.
      point->node = &TakeNode(p.rcnm, p.rcid);
      continue;
    }
    if (!line && !area) {
      Note(9, item.rcid);
      return;
    }
    EdgeReferences& list = *elements();
    const CFeatureEdge element{&TakeEdge(p.rcid), p.ornt, p.usag, p.mask == 1};
    if (item.fsui == UpdateInsert) {
      // Position size + 1 is allowed and appends. A modify has no such slot, since it must replace
      // an existing element.
      if (position < 1 || static_cast<std::size_t>(position) > list.size() + 1) {
        Note(39, item.rcid);
        return;
      }
      if (remaining <= 0) {
        Note(40, item.rcid);
        return;
      }
      list.insert(list.begin() + (position - 1), element);
    } else if (item.fsui == UpdateModify) {
      if (position < 1 || static_cast<std::size_t>(position) > list.size()) {
        Note(37, item.rcid);
        return;
      }
      if (remaining <= 0) {
        Note(38, item.rcid);
        return;
      }
      list[static_cast<std::size_t>(position - 1)] = element;
    } else {
      return;
    }
    // Moving on after each pointer keeps a run in order: inserting E and F from position 2 puts
    // them at 2 and 3. The list has grown by then, so the next position is still valid.
    ++position;
    --remaining;
    changed();
  }
}

// ---- Vector records ----

void CApplyUpdateVisitor::Visit(const CUpdateVRID& item) {
  // Other record types are ignored without a note.
  switch (item.rcnm) {
    case RecordIsolatedNode: IsolatedNode(item); break;
    case RecordConnectedNode: ConnectedNode(item); break;
    case RecordEdge: Edge(item); break;
    default: break;
  }
}

// Handles a node that holds a 2D position, a list of soundings, or both. A delete is checked now
// but carried out by Finish, because features may still point to the node.
void CApplyUpdateVisitor::IsolatedNode(const CUpdateVRID& item) {
  NodeTable& table = m_cell.isolatedNodes;
  const auto found = table.find(item.rcid);
  switch (item.ruin) {
    case UpdateInsert: {
      // An id already in the table is a duplicate unless it is a placeholder. The erase both tests
      // for this and takes the mark away, so the failure path below has to put it back.
      if (found != table.end() && !m_placeholders.erase({RecordIsolatedNode, item.rcid})) return Note(12, item.rcid);
      if (item.coordinates2D.empty() && item.coordinates3D.empty()) {
        if (found != table.end()) m_placeholders.insert({RecordIsolatedNode, item.rcid});
        return Note(21, item.rcid);
      }
      NodeRecord& node = TakeNode(RecordIsolatedNode, item.rcid);
      // TakeNode marks an id it has just created as a placeholder. This node now has its data, so
      // the mark must go, or a second insert would be accepted.
      m_placeholders.erase({RecordIsolatedNode, item.rcid});
      node.recordVersion = item.rver;
      if (!item.coordinates2D.empty()) {
        node.x = item.coordinates2D[0].x;
        node.y = item.coordinates2D[0].y;
      }
      // Replaces the whole list, so a node given just a 2D position ends up with no soundings.
      node.soundings = item.coordinates3D;
      ApplyAttributes(node.attributes, item.attributes, 2, item.rcid);
      return;
    }
    case UpdateDelete:
      if (found == table.end()) return Note(4, item.rcid);
      if (!VersionFollows(item.rver, found->second.recordVersion)) return Note(45, item.rcid);
      m_pendingNodes.emplace_back(RecordIsolatedNode, item.rcid);
      return;
    case UpdateModify: {
      if (found == table.end()) return Note(19, item.rcid);
      NodeRecord& node = found->second;
      if (!VersionFollows(item.rver, node.recordVersion)) return Note(45, item.rcid);
      // A count of 0 means the coordinates stay as they are and the record changes just the
      // version and attributes.
      if (item.ccnc != 0) {
        auto& soundings = node.soundings;
        const std::size_t n = soundings.size();
        const auto& points = item.coordinates3D;
        switch (item.ccui) {
          case UpdateInsert:
            if (points.empty()) return Note(22, item.rcid);
            if (!RangeInside(item.ccix, 0, n + 1)) return Note(23, item.rcid);
            if (static_cast<std::size_t>(item.ccnc) != points.size()) return Note(24, item.rcid);
            soundings.insert(soundings.begin() + (item.ccix - 1), points.begin(), points.end());
            break;
          case UpdateDelete:
            if (!RangeInside(item.ccix, 0, n)) return Note(23, item.rcid);
            if (!RangeInside(item.ccix, item.ccnc, n)) return Note(24, item.rcid);
            soundings.erase(soundings.begin() + (item.ccix - 1), soundings.begin() + (item.ccix - 1 + item.ccnc));
            break;
          case UpdateModify:
            // A modify either moves the node or overwrites soundings. With both kinds of
            // coordinates it is refused.
            if (!item.coordinates2D.empty() && !points.empty()) return Note(25, item.rcid);
            if (!item.coordinates2D.empty()) {
              node.x = item.coordinates2D[0].x;
              node.y = item.coordinates2D[0].y;
              break;
            }
            if (points.empty()) return Note(21, item.rcid);
            if (!RangeInside(item.ccix, 0, n)) return Note(23, item.rcid);
            if (static_cast<std::size_t>(item.ccnc) != points.size() || !RangeInside(item.ccix, item.ccnc, n))
              return Note(24, item.rcid);
            // Overwrites in place without changing the length: position 2 and count 2 replace the
            // second and third sounding.
            std::copy(points.begin(), points.end(), soundings.begin() + (item.ccix - 1));
            break;
          default: break;
        }
      }
      // Reached after the coordinate checks, so a refused record does not raise the version, and a
      // later one with the same number can still apply.
      node.recordVersion = item.rver;
      ApplyAttributes(node.attributes, item.attributes, 2, item.rcid);
      return;
    }
    default: return;
  }
}

// Like IsolatedNode, but for nodes that edges start and end at. They carry one 2D position and no
// soundings, and absent attributes are noted as 27.
void CApplyUpdateVisitor::ConnectedNode(const CUpdateVRID& item) {
  NodeTable& table = m_cell.connectedNodes;
  const auto found = table.find(item.rcid);
  switch (item.ruin) {
    case UpdateInsert: {
      if (found != table.end() && !m_placeholders.erase({RecordConnectedNode, item.rcid})) return Note(11, item.rcid);
      if (item.coordinates2D.empty()) {
        if (found != table.end()) m_placeholders.insert({RecordConnectedNode, item.rcid});
        return Note(26, item.rcid);
      }
      NodeRecord& node = TakeNode(RecordConnectedNode, item.rcid);
      m_placeholders.erase({RecordConnectedNode, item.rcid});
      node.recordVersion = item.rver;
      node.x = item.coordinates2D[0].x;
      node.y = item.coordinates2D[0].y;
      ApplyAttributes(node.attributes, item.attributes, 27, item.rcid);
      return;
    }
    case UpdateDelete:
      if (found == table.end()) return Note(3, item.rcid);
      if (!VersionFollows(item.rver, found->second.recordVersion)) return Note(45, item.rcid);
      m_pendingNodes.emplace_back(RecordConnectedNode, item.rcid);
      return;
    case UpdateModify: {
      if (found == table.end() || item.coordinates2D.empty()) return Note(26, item.rcid);
      NodeRecord& node = found->second;
      if (!VersionFollows(item.rver, node.recordVersion)) return Note(45, item.rcid);
      if (item.ccui == UpdateInsert || item.ccui == UpdateDelete) return Note(26, item.rcid);
      node.x = item.coordinates2D[0].x;
      node.y = item.coordinates2D[0].y;
      node.recordVersion = item.rver;
      ApplyAttributes(node.attributes, item.attributes, 27, item.rcid);
      // The edges see the new position through their pointers, but their stored extents do not
      // follow by themselves. This looks through all edges, as the node has no list of those that
      // use it.
      for (auto& [id, edge] : m_cell.edges)
        if (edge.startNode == &node || edge.endNode == &node) ComputeExtent(edge);
      return;
    }
    default: return;
  }
}

// Handles an edge with its end nodes and inner points. An edge waiting for deletion is still in
// the table, so insert and modify have to look at m_pendingEdges as well.
void CApplyUpdateVisitor::Edge(const CUpdateVRID& item) {
  EdgeTable& table = m_cell.edges;
  const auto found = table.find(item.rcid);
  const bool pending = m_pendingEdges.count(item.rcid) != 0;
  switch (item.ruin) {
    case UpdateInsert: {
      // A delete followed by an insert of the same id is a replacement, so a pending edge may be
      // inserted again, as may a placeholder. The marks are read here and erased at the end, so a
      // refused insert keeps them.
      if (found != table.end() && !pending && !m_placeholders.count({RecordEdge, item.rcid})) return Note(13, item.rcid);
      // Built aside and moved into the table at the end, so that a return on a bad pointer leaves
      // the existing entry untouched.
      EdgeRecord record;
      record.recordId = item.rcid;
      record.recordVersion = item.rver;
      if (item.pointers.empty()) {
        // Noted, but the edge is still stored, with both node pointers null and an extent from its
        // points.
        Note(0, item.rcid);
      } else {
        // Just the first and last pointers count, and topi tells which end each one sets: 1 the
        // start, 2 the end. A single pointer is seen twice and sets one end. The node must already
        // be in the table, as no placeholder is made here.
        for (const VectorPointer* p : {&item.pointers.front(), &item.pointers.back()}) {
          const auto node = m_cell.connectedNodes.find(p->rcid);
          if (p->rcnm != RecordConnectedNode || node == m_cell.connectedNodes.end() || (p->topi != 1 && p->topi != 2))
            return Note(17, item.rcid);
          (p->topi == 1 ? record.startNode : record.endNode) = &node->second;
        }
      }
      record.points = item.coordinates2D;
      // A wrong count is noted without refusing the edge, and all given points are kept.
      if (static_cast<std::size_t>(item.ccnc) != item.coordinates2D.size()) Note(1, item.rcid);
      ApplyAttributes(record.attributes, item.attributes, 2, item.rcid);
      ComputeExtent(record);
      // Assigned in place: features keep pointing at the same record.
      table[item.rcid] = std::move(record);
      // Cancels the queued delete; otherwise Finish could remove the edge that was just inserted.
      m_pendingEdges.erase(item.rcid);
      m_placeholders.erase({RecordEdge, item.rcid});
      return;
    }
    case UpdateDelete:
      if (found == table.end()) return Note(5, item.rcid);
      if (!VersionFollows(item.rver, found->second.recordVersion)) return Note(45, item.rcid);
      // The edge stays in the table so that the features' pointers remain valid until Finish knows
      // whether any are left.
      m_pendingEdges.insert(item.rcid);
      return;
    case UpdateModify: {
      if (found == table.end() || pending) return Note(41, item.rcid);
      EdgeRecord& edge = found->second;
      if (!VersionFollows(item.rver, edge.recordVersion)) return Note(45, item.rcid);
      // Every check first, so a refused item leaves the edge as it was.
      if (item.vpui == UpdateModify) {
        // An edge has two ends, so with a position given, 1 with count 2 or 2 with count 1 fits
        // and 2 with count 2 does not. The position is used for this check alone; topi decides
        // which end is changed.
        if (static_cast<std::size_t>(item.nvpt) != item.pointers.size() ||
            (item.vpix != 0 && !RangeInside(item.vpix, item.nvpt, 2)))
          return Note(29, item.rcid);
        for (const VectorPointer& p : item.pointers) {
          if (p.rcnm != RecordConnectedNode || !m_cell.connectedNodes.count(p.rcid)) return Note(30, item.rcid);
          if (p.topi != 1 && p.topi != 2) return Note(31, item.rcid);
        }
      }
      auto& points = edge.points;
      const auto& given = item.coordinates2D;
      const std::size_t n = points.size();
      if (item.ccnc != 0) {
        switch (item.ccui) {
          case UpdateInsert:
            if (given.empty()) return Note(28, item.rcid);
            if (!RangeInside(item.ccix, 0, n + 1)) return Note(32, item.rcid);
            if (static_cast<std::size_t>(item.ccnc) != given.size()) return Note(33, item.rcid);
            break;
          case UpdateDelete:
            if (!RangeInside(item.ccix, 0, n)) return Note(32, item.rcid);
            if (!RangeInside(item.ccix, item.ccnc, n)) return Note(33, item.rcid);
            break;
          case UpdateModify:
            if (given.empty()) return Note(28, item.rcid);
            if (!RangeInside(item.ccix, 0, n)) return Note(32, item.rcid);
            if (static_cast<std::size_t>(item.ccnc) != given.size() || !RangeInside(item.ccix, item.ccnc, n))
              return Note(33, item.rcid);
            break;
          default: break;
        }
      }
      // From here on nothing is refused. The lookup with at() cannot fail, because the loop above
      // found each of these nodes.
      if (item.vpui == UpdateModify)
        for (const VectorPointer& p : item.pointers)
          (p.topi == 1 ? edge.startNode : edge.endNode) = &m_cell.connectedNodes.at(p.rcid);
      if (item.ccnc != 0) {
        if (item.ccui == UpdateInsert) points.insert(points.begin() + (item.ccix - 1), given.begin(), given.end());
        if (item.ccui == UpdateDelete)
          points.erase(points.begin() + (item.ccix - 1), points.begin() + (item.ccix - 1 + item.ccnc));
        if (item.ccui == UpdateModify) std::copy(given.begin(), given.end(), points.begin() + (item.ccix - 1));
      }
      edge.recordVersion = item.rver;
      ApplyAttributes(edge.attributes, item.attributes, 2, item.rcid);
      // Has to follow both the node and the point changes, as the extent covers them all.
      ComputeExtent(edge);
      return;
    }
    default: return;
  }
}

// ---- Finishing ----

void CApplyUpdateVisitor::Finish() {
  // Set once, so that the call from the destructor does nothing after an explicit one.
  if (m_finished) return;
  m_finished = true;
  m_removed.clear();

  // Collects the addresses still referred to by the remaining features. Deleted features are no
  // longer in the list, so an edge used by them alone can go.
  std::unordered_set<const EdgeRecord*> usedEdges;
  std::unordered_set<const NodeRecord*> usedNodes;
  for (const auto& child : m_cell.children) {
    if (auto* line = dynamic_cast<const CLine*>(child.get())) {
      for (const auto& e : line->edges) usedEdges.insert(e.edge);
    } else if (auto* area = dynamic_cast<const CArea*>(child.get())) {
      for (const auto& ring : area->rings)
        for (const auto& e : ring) usedEdges.insert(e.edge);
    } else if (auto* point = dynamic_cast<const CPoint*>(child.get())) {
      usedNodes.insert(point->node);
    }
  }
  for (const uint32_t id : m_pendingEdges) {
    const auto found = m_cell.edges.find(id);
    if (found == m_cell.edges.end()) continue;
    // An edge still in use is noted and kept, since erasing it would leave a feature with a
    // dangling pointer.
    if (usedEdges.count(&found->second)) {
      Note(42, id);
    } else {
      m_cell.edges.erase(found);
    }
  }
  // Runs after the edge deletes on purpose: a node used just by an edge deleted above is free to
  // go as well. Null ends may enter the set, which does no harm, as no table entry has a null
  // address.
  for (const auto& [id, edge] : m_cell.edges) {
    usedNodes.insert(edge.startNode);
    usedNodes.insert(edge.endNode);
  }
  for (const auto& [rcnm, id] : m_pendingNodes) {
    NodeTable& table = rcnm == RecordIsolatedNode ? m_cell.isolatedNodes : m_cell.connectedNodes;
    const auto found = table.find(id);
    // The same node can be queued twice; the second entry finds nothing and is skipped.
    if (found == table.end()) continue;
    if (usedNodes.count(&found->second)) {
      Note(rcnm == RecordIsolatedNode ? 43 : 44, id);
    } else {
      table.erase(found);
    }
  }
  m_pendingEdges.clear();
  m_pendingNodes.clear();
  // Comes last so that it works on the tables after all deletes.
  m_cell.CrossReferenceEdges();
}

}  // namespace Vyk::S57
