#pragma once
// Double dispatch over the primitives. The first group of operations receives mutable
// primitives, the second const ones. Every operation does nothing by default and both
// EnterCollection operations return true, so a visitor overrides only what it needs. A waypoint
// has no operation of its own: it arrives as a point, and a visitor that treats it apart tests
// the point's dynamic type. Children of a collection always arrive at the const group.

#include "Primitives.h"

namespace Vyk::Cad {

class CPrimitiveVisitor {
 public:
  virtual ~CPrimitiveVisitor() = default;

  virtual void Visit(CPrimitiveCollection&) {}
  virtual void Visit(CAreaSet&) {}
  virtual void Visit(CArea&) {}
  virtual void Visit(CPolygon&) {}
  virtual void Visit(CLine&) {}
  virtual void Visit(CPoint&) {}
  virtual void Visit(const CPrimitiveCollection&) {}
  virtual void Visit(const CAreaSet&) {}
  virtual void Visit(const CArea&) {}
  virtual void Visit(const CPolygon&) {}
  virtual void Visit(const CLine&) {}
  virtual void Visit(const CPoint&) {}
  // False skips the collection's children and its LeaveCollection.
  virtual bool EnterCollection(CPrimitiveCollection&) { return true; }
  virtual bool EnterCollection(const CPrimitiveCollection&) { return true; }
  virtual void LeaveCollection(CPrimitiveCollection&) {}
  virtual void LeaveCollection(const CPrimitiveCollection&) {}
};

}  // namespace Vyk::Cad
