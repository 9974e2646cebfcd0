#pragma once
// The features of an S-57 cell: points, lines, areas and collections. A feature carries the
// values of its FRID, FOID, ATTF/NATF and FFPT fields; its geometry refers, through plain
// pointers, to the spatial records of the cell that owns it (SpatialRecords.h), so a feature
// must not outlive its cell, and a feature copied into another cell must be re-seated
// (ReseatFeature, FeatureGeometry.h). Traversal is by double dispatch through CFeatureVisitor.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <typeinfo>
#include <vector>

#include "Attributes.h"
#include "SpatialRecords.h"

namespace Vyk::S57 {

class CFeatureVisitor;

// The S-57 primitive (PRIM) of a feature record.
enum FeaturePrimitive : int {
  PrimitivePoint = 1,
  PrimitiveLine = 2,
  PrimitiveArea = 3,
  PrimitiveNone = 255,
};

// Relationship indicator (RIND) of a feature link.
enum LinkRelation : int32_t {
  LinkMaster = 1,
  LinkSlave = 2,
  LinkPeer = 3,
};

// One FFPT entry: the long name (LNAM) of the linked feature, its comment and relationship.
struct FeatureLink {
  uint32_t agency = 0;  // producing agency
  uint32_t fidn = 0;    // feature identification number
  uint32_t fids = 0;    // feature identification subdivision
  std::string comment;  // COMT
  int32_t relation = LinkPeer;

  bool operator==(const FeatureLink&) const = default;
};

class CFeature {
 public:
  CFeature() = default;
  CFeature(const CFeature&) = default;
  CFeature& operator=(const CFeature&) = default;
  virtual ~CFeature() = default;

  // A new heap copy of the dynamic class; the caller owns it.
  virtual CFeature* Clone() const = 0;
  // The run-time identity of the dynamic class.
  virtual const std::type_info& Type() const = 0;
  // Presents the feature to the visitor's const group (a collection: see CCollection).
  virtual void Accept(CFeatureVisitor& visitor) const = 0;
  // Presents the feature to the visitor's mutable group.
  virtual void Accept(CFeatureVisitor& visitor) = 0;

  CAttributes<int> attributes;     // ATTF and NATF, converted by the catalogue's value types
  uint32_t objectClass = 0;        // OBJL
  uint32_t recordId = 0;           // FRID RCID
  int32_t recordVersion = 1;       // FRID RVER
  uint16_t agency = 0;             // FOID AGEN
  uint32_t fidn = 0;               // FOID FIDN
  uint16_t fids = 0;               // FOID FIDS
  std::vector<FeatureLink> links;  // FFPT

 protected:
  CFeature(CFeature&&) = default;
  CFeature& operator=(CFeature&&) = default;
};

class CPoint : public CFeature {
 public:
  CPoint* Clone() const override { return new CPoint(*this); }
  const std::type_info& Type() const override { return typeid(CPoint); }
  void Accept(CFeatureVisitor& visitor) const override;
  void Accept(CFeatureVisitor& visitor) override;

  // In one of the owning cell's node tables; null when the point has no node. Not owned.
  NodeRecord* node = nullptr;
};

// Orientation (ORNT) and usage (USAG) of an edge reference.
enum EdgeOrientation : int32_t {
  OrientationForward = 1,
  OrientationReverse = 2,
  OrientationNull = 255,
};
enum EdgeUsage : int32_t {
  UsageExterior = 1,
  UsageInterior = 2,
  UsageExteriorTruncated = 3,
  UsageNull = 255,
};

// One edge reference (FSPT) of a line or an area.
struct CFeatureEdge {
  EdgeRecord* edge = nullptr;  // in the owning cell's edge table; not owned
  int32_t orientation = OrientationForward;
  int32_t usage = UsageExterior;
  bool mask = false;  // FSPT MASK 1

  bool operator==(const CFeatureEdge&) const = default;
};

using EdgeReferences = std::vector<CFeatureEdge>;

class CLine : public CFeature {
 public:
  CLine* Clone() const override { return new CLine(*this); }
  const std::type_info& Type() const override { return typeid(CLine); }
  void Accept(CFeatureVisitor& visitor) const override;
  void Accept(CFeatureVisitor& visitor) override;

  EdgeReferences edges;
  bool assembled = false;  // the references are in final, chained order
};

class CArea : public CFeature {
 public:
  CArea* Clone() const override { return new CArea(*this); }
  const std::type_info& Type() const override { return typeid(CArea); }
  void Accept(CFeatureVisitor& visitor) const override;
  void Accept(CFeatureVisitor& visitor) override;

  // The area's first reference to that edge record, ring by ring; null when it has none.
  const CFeatureEdge* FindEdgeReference(const EdgeRecord* edge) const;

  // Walks every edge reference of every ring, ring by ring. Starts on the first reference of
  // the first non-empty ring (at the end when all rings are empty). Invalid once the rings
  // change.
  class EdgeIterator {
   public:
    explicit EdgeIterator(const CArea& area);
    bool AtEnd() const { return m_ring >= m_area->rings.size(); }
    const CFeatureEdge& operator*() const { return m_area->rings[m_ring][m_index]; }
    const CFeatureEdge* operator->() const { return &**this; }
    EdgeIterator& operator++();
    std::size_t Ring() const { return m_ring; }
    std::size_t Index() const { return m_index; }

   private:
    void SkipEmptyRings();
    const CArea* m_area;
    std::size_t m_ring = 0;
    std::size_t m_index = 0;
  };

  std::vector<EdgeReferences> rings;  // the first ring is the outer boundary
  bool assembled = false;
};

// Owns its children. A cell is a collection of its features.
class CCollection : public CFeature {
 public:
  using Children = std::vector<std::unique_ptr<CFeature>>;
  using iterator = Children::iterator;

  CCollection() = default;
  // Copies the feature part and stores a clone of every child, in order.
  CCollection(const CCollection& other);
  // Nothing for a self-assignment; otherwise the feature part and clones of the children.
  CCollection& operator=(const CCollection& other);
  CCollection(CCollection&&) noexcept = default;
  CCollection& operator=(CCollection&&) noexcept = default;
  ~CCollection() override = default;

  CFeature* Clone() const override { return new CCollection(*this); }
  const std::type_info& Type() const override { return typeid(CCollection); }
  // The collection visit, the enter hook, every child's Accept of the same group in list
  // order, the leave hook. The hooks' results are not consulted: every child is visited.
  void Accept(CFeatureVisitor& visitor) const override;
  void Accept(CFeatureVisitor& visitor) override;

  // Append a clone of the feature (or a new empty child of the kind) and return its position.
  // Positions are invalid after any later add, erase or reserve.
  iterator AddClone(const CFeature& feature);
  iterator AddNewPoint();
  iterator AddNewLine();
  iterator AddNewArea();
  iterator AddNewCollection();
  // A new empty feature of the S-57 primitive (1 point, 2 line, 3 area, 255 collection);
  // null for any other value, which the readers report as an unknown feature type.
  static std::unique_ptr<CFeature> MakeFeature(int primitive);

  // Deletes the child and closes the gap; returns the position of the next child.
  iterator Erase(iterator position);
  iterator EraseRange(iterator first, iterator last);
  // std::length_error "vector<T> too long" for 2^30 children or more.
  void Reserve(std::size_t count);

  Children children;
};

}  // namespace Vyk::S57
