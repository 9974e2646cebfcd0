/*
 * Implements traversal, copying and ownership for the feature tree. Accept hands a feature to the
 * visitor under its concrete class, and a collection then passes the visitor down to its children
 * between the enter and leave hooks. Copying a collection clones its children deeply, yet the
 * clones keep the node and edge pointers of their originals.
 */
#include "Features.h"

#include <stdexcept>

#include "FeatureVisitor.h"

namespace Vyk::S57 {

// The body is repeated in each class because the static type of *this selects the Visit overload.
void CPoint::Accept(CFeatureVisitor& visitor) const { visitor.Visit(*this); }
void CPoint::Accept(CFeatureVisitor& visitor) { visitor.Visit(*this); }
void CLine::Accept(CFeatureVisitor& visitor) const { visitor.Visit(*this); }
void CLine::Accept(CFeatureVisitor& visitor) { visitor.Visit(*this); }
void CArea::Accept(CFeatureVisitor& visitor) const { visitor.Visit(*this); }
void CArea::Accept(CFeatureVisitor& visitor) { visitor.Visit(*this); }

// A null argument matches the first reference that has no edge record.
const CFeatureEdge* CArea::FindEdgeReference(const EdgeRecord* edge) const {
  for (const auto& ring : rings)
    for (const auto& reference : ring)
      if (reference.edge == edge) return &reference;
  return nullptr;
}

CArea::EdgeIterator::EdgeIterator(const CArea& area) : m_area(&area) { SkipEmptyRings(); }

// Keeps the rule that the position is either on a real reference or past the last ring, which is
// what AtEnd tests. With ring sizes 2, 0 and 1, stepping on from ring 0, index 1 lands on ring 2,
// index 0.
void CArea::EdgeIterator::SkipEmptyRings() {
  while (m_ring < m_area->rings.size() && m_index >= m_area->rings[m_ring].size()) {
    ++m_ring;
    m_index = 0;
  }
}

CArea::EdgeIterator& CArea::EdgeIterator::operator++() {
  if (AtEnd()) return *this;
  ++m_index;
  SkipEmptyRings();
  return *this;
}

CCollection::CCollection(const CCollection& other) : CFeature(other) {
  children.reserve(other.children.size());
  for (const auto& child : other.children) children.emplace_back(child->Clone());
}

CCollection& CCollection::operator=(const CCollection& other) {
  if (this == &other) return *this;
  // Clone first: the source may be one of this collection's own descendants.
  Children copies;
  // If a clone throws, this collection is still unchanged.
  copies.reserve(other.children.size());
  for (const auto& child : other.children) copies.emplace_back(child->Clone());
  CFeature::operator=(other);
  // This destroys the old children, possibly including the source itself, so other must not be
  // read afterwards.
  children = std::move(copies);
  return *this;
}

void CCollection::Accept(CFeatureVisitor& visitor) const {
  visitor.Visit(*this);
  visitor.EnterChildren(*this);
  // A unique_ptr yields a mutable child even in a const collection; without the cast the children
  // would reach the visitor's mutable group. Children must not be null.
  for (const auto& child : children) static_cast<const CFeature&>(*child).Accept(visitor);
  visitor.LeaveChildren(*this);
}

void CCollection::Accept(CFeatureVisitor& visitor) {
  visitor.Visit(*this);
  visitor.EnterChildren(*this);
  // The visitor must not add or erase children of this collection here, as that would invalidate
  // the running loop.
  for (const auto& child : children) child->Accept(visitor);
  visitor.LeaveChildren(*this);
}

CCollection::iterator CCollection::AddClone(const CFeature& feature) {
  children.emplace_back(feature.Clone());
  return children.end() - 1;
}

CCollection::iterator CCollection::AddNewPoint() {
  children.push_back(std::make_unique<CPoint>());
  return children.end() - 1;
}

CCollection::iterator CCollection::AddNewLine() {
  children.push_back(std::make_unique<CLine>());
  return children.end() - 1;
}

CCollection::iterator CCollection::AddNewArea() {
  children.push_back(std::make_unique<CArea>());
  return children.end() - 1;
}

CCollection::iterator CCollection::AddNewCollection() {
  children.push_back(std::make_unique<CCollection>());
  return children.end() - 1;
}

// The caller owns the result, which is not yet part of any collection.
std::unique_ptr<CFeature> CCollection::MakeFeature(int primitive) {
  switch (primitive) {
    case PrimitivePoint:
      return std::make_unique<CPoint>();
    case PrimitiveLine:
      return std::make_unique<CLine>();
    case PrimitiveArea:
      return std::make_unique<CArea>();
    case PrimitiveNone:
      return std::make_unique<CCollection>();
    default:
      return nullptr;
  }
}

CCollection::iterator CCollection::Erase(iterator position) { return children.erase(position); }

CCollection::iterator CCollection::EraseRange(iterator first, iterator last) { return children.erase(first, last); }

void CCollection::Reserve(std::size_t count) {
  // The test comes before the vector is touched, so a refused count changes nothing; 2^30 - 1 is
  // the largest count passed on.
  if (count >= (std::size_t{1} << 30)) throw std::length_error("vector<T> too long");
  children.reserve(count);
}

}  // namespace Vyk::S57
