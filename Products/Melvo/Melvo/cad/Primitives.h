#pragma once
// The vector drawing model: points, polylines, polygons, areas with holes, sets of rings and
// collections of primitives. CAD files and drawings are read into these; the CAD overlays draw
// them; the chart code uses the area set as the operand and result of every area computation.
// Every primitive carries an attribute map and a presentation; traversal is by double dispatch
// through CPrimitiveVisitor. Primitives are values with deep copies; a collection owns its
// children. Coordinates are whatever world coordinates the owner uses (metres or degrees).

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "Attributes.h"
#include "Presentation.h"

namespace Vyk::Cad {

class CPrimitiveVisitor;

// A planar point; compared component by component with exact equality.
struct Point {
  double x = 0.0;
  double y = 0.0;
  bool operator==(const Point&) const = default;
};

// One ring of an area set: its points, closed implicitly (the last point connects to the first),
// and whether it bounds a hole. `mark` is carried by every copy, swap and move but means nothing
// to the geometry, and two rings that differ only in it compare equal.
struct Ring {
  std::vector<Point> points;
  bool hole = false;
  bool mark = false;

  bool operator==(const Ring& other) const { return hole == other.hole && points == other.points; }
};

// Equal when both lists hold the same number of rings and, ring by ring, the same hole flag and
// exactly equal points (`mark` not compared).
bool RingListsEqual(const std::vector<Ring>& a, const std::vector<Ring>& b);

class CPrimitive {
 public:
  CPrimitive() = default;
  CPrimitive(const CPrimitive&) = default;
  CPrimitive(CPrimitive&&) = default;
  CPrimitive& operator=(const CPrimitive&) = default;
  CPrimitive& operator=(CPrimitive&&) = default;
  virtual ~CPrimitive() = default;

  // A new heap copy of the dynamic type; the caller owns it.
  virtual CPrimitive* Clone() const = 0;
  // Calls the visitor's operation of the mutable group for the dynamic type.
  virtual void Accept(CPrimitiveVisitor& visitor) = 0;
  // Calls the visitor's operation of the const group for the dynamic type.
  virtual void Accept(CPrimitiveVisitor& visitor) const = 0;

  CAttributes<int> attributes;
  CPresentation presentation;
  // Kept in the CAD file, where collections use it as their layer key.
  int32_t identifier = 0;
};

class CPoint : public CPrimitive {
 public:
  CPoint() = default;
  CPoint(double px, double py) : x(px), y(py) {}
  CPoint* Clone() const override { return new CPoint(*this); }
  void Accept(CPrimitiveVisitor& visitor) override;
  void Accept(CPrimitiveVisitor& visitor) const override;

  double x = 0.0;
  double y = 0.0;
};

// An open polyline.
class CLine : public CPrimitive {
 public:
  CLine() = default;
  explicit CLine(std::vector<Point> vertices) : points(std::move(vertices)) {}
  CLine* Clone() const override { return new CLine(*this); }
  void Accept(CPrimitiveVisitor& visitor) override;
  void Accept(CPrimitiveVisitor& visitor) const override;

  std::vector<Point> points;
};

// One closed ring.
class CPolygon : public CPrimitive {
 public:
  CPolygon() = default;
  explicit CPolygon(std::vector<Point> vertices) : points(std::move(vertices)) {}
  CPolygon* Clone() const override { return new CPolygon(*this); }
  void Accept(CPrimitiveVisitor& visitor) override;
  void Accept(CPrimitiveVisitor& visitor) const override;

  std::vector<Point> points;
};

// An area: the first ring is the outer boundary, every further ring a hole.
class CArea : public CPrimitive {
 public:
  CArea* Clone() const override { return new CArea(*this); }
  void Accept(CPrimitiveVisitor& visitor) override;
  void Accept(CPrimitiveVisitor& visitor) const override;

  std::vector<std::vector<Point>> rings;
};

// Any number of outer rings and holes, in no required order and with no required orientation;
// the hole flags say which rings are holes. The geometry functions work on `rings` directly.
class CAreaSet : public CPrimitive {
 public:
  CAreaSet* Clone() const override { return new CAreaSet(*this); }
  void Accept(CPrimitiveVisitor& visitor) override;
  void Accept(CPrimitiveVisitor& visitor) const override;

  void Clear() { rings.clear(); }
  // Erases the ring at `index`; the following rings move up.
  void EraseRing(std::size_t index) { rings.erase(rings.begin() + static_cast<std::ptrdiff_t>(index)); }

  std::vector<Ring> rings;
};

// Owns its children and deletes them with itself; copies and clones copy the whole tree.
class CPrimitiveCollection : public CPrimitive {
 public:
  CPrimitiveCollection() = default;
  CPrimitiveCollection(const CPrimitiveCollection& other);
  CPrimitiveCollection(CPrimitiveCollection&&) noexcept = default;
  // Replaces attributes, presentation, identifier and children by copies of the other's. The
  // copy is complete before anything of this collection is dropped, so the source may be one
  // of this collection's own descendants; assigning a collection to itself changes nothing.
  CPrimitiveCollection& operator=(const CPrimitiveCollection& other);
  CPrimitiveCollection& operator=(CPrimitiveCollection&&) noexcept = default;
  ~CPrimitiveCollection() override = default;

  CPrimitiveCollection* Clone() const override { return new CPrimitiveCollection(*this); }
  // Visits the collection, then, when EnterCollection of the same group returns true, every
  // child through its const Accept, and then LeaveCollection. Children always arrive at the
  // const group, whichever Accept started the traversal.
  void Accept(CPrimitiveVisitor& visitor) override;
  void Accept(CPrimitiveVisitor& visitor) const override;

  // Takes ownership of `child` and appends it; returns it.
  CPrimitive* Add(std::unique_ptr<CPrimitive> child);

  std::vector<std::unique_ptr<CPrimitive>> children;
};

}  // namespace Vyk::Cad

namespace Vyk::CadLib {

// A point with range rings: each item marks a ring around the waypoint whose radius is the
// distance to the item's position, labelled there. A waypoint arrives at the point visits.
class CWaypoint : public Cad::CPoint {
 public:
  struct Item {
    Cad::Point position;
    std::string label;
    bool operator==(const Item&) const = default;
  };

  CWaypoint() = default;
  CWaypoint(double px, double py) : CPoint(px, py) {}
  CWaypoint* Clone() const override { return new CWaypoint(*this); }

  std::vector<Item> items;
};

}  // namespace Vyk::CadLib
