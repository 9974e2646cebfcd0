/*
 * Implements visitor dispatch for the drawing primitives and the deep copying of collections. Each
 * Accept passes *this to Visit, where its static type and constness choose the overload, so a
 * class that inherits Accept, as CWaypoint does, arrives as its base. A collection copies itself
 * through its children's Clone and hands a visitor down through their Accept.
 */
#include "Primitives.h"

#include "PrimitiveVisitor.h"

namespace Vyk::Cad {

bool RingListsEqual(const std::vector<Ring>& a, const std::vector<Ring>& b) { return a == b; }

void CPoint::Accept(CPrimitiveVisitor& visitor) { visitor.Visit(*this); }
void CPoint::Accept(CPrimitiveVisitor& visitor) const { visitor.Visit(*this); }
void CLine::Accept(CPrimitiveVisitor& visitor) { visitor.Visit(*this); }
void CLine::Accept(CPrimitiveVisitor& visitor) const { visitor.Visit(*this); }
void CPolygon::Accept(CPrimitiveVisitor& visitor) { visitor.Visit(*this); }
void CPolygon::Accept(CPrimitiveVisitor& visitor) const { visitor.Visit(*this); }
void CArea::Accept(CPrimitiveVisitor& visitor) { visitor.Visit(*this); }
void CArea::Accept(CPrimitiveVisitor& visitor) const { visitor.Visit(*this); }
void CAreaSet::Accept(CPrimitiveVisitor& visitor) { visitor.Visit(*this); }
void CAreaSet::Accept(CPrimitiveVisitor& visitor) const { visitor.Visit(*this); }

// Clone preserves each child's dynamic type and recurses into nested collections, so the two trees
// share no child. The base copy brings attributes, presentation and identifier. No child may be
// null.
CPrimitiveCollection::CPrimitiveCollection(const CPrimitiveCollection& other) : CPrimitive(other) {
  children.reserve(other.children.size());
  for (const auto& child : other.children) children.emplace_back(child->Clone());
}

CPrimitiveCollection& CPrimitiveCollection::operator=(const CPrimitiveCollection& other) {
  if (this == &other) return *this;
  // Copy first: `other` may live among our own children and die when they are replaced.
  CPrimitiveCollection copy(other);
  *this = std::move(copy);
  return *this;
}

void CPrimitiveCollection::Accept(CPrimitiveVisitor& visitor) {
  visitor.Visit(*this);
  if (!visitor.EnterCollection(*this)) return;
  // Without the cast the unique_ptr would yield a mutable child, and overload resolution would
  // pick the mutable Accept.
  for (const auto& child : children) static_cast<const CPrimitive&>(*child).Accept(visitor);
  visitor.LeaveCollection(*this);
}

void CPrimitiveCollection::Accept(CPrimitiveVisitor& visitor) const {
  visitor.Visit(*this);
  if (!visitor.EnterCollection(*this)) return;
  for (const auto& child : children) static_cast<const CPrimitive&>(*child).Accept(visitor);
  visitor.LeaveCollection(*this);
}

CPrimitive* CPrimitiveCollection::Add(std::unique_ptr<CPrimitive> child) {
  children.push_back(std::move(child));
  return children.back().get();
}

}  // namespace Vyk::Cad
