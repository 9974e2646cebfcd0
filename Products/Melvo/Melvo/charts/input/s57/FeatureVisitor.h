#pragma once
// Double dispatch over the feature tree. Every visit does nothing by default and the four
// collection hooks return true, so a visitor overrides only what it needs. The cell and plain
// feature visits (the first two of each group) are called by no feature class; they are there
// for visitors that present a cell or a feature themselves.

namespace Vyk::S57 {

class CFeature;
class CCollection;
class CArea;
class CLine;
class CPoint;
class CCell;

class CFeatureVisitor {
 public:
  virtual ~CFeatureVisitor() = default;

  // The const group.
  virtual void Visit(const CCell&) {}
  virtual void Visit(const CFeature&) {}
  virtual void Visit(const CCollection&) {}
  virtual void Visit(const CArea&) {}
  virtual void Visit(const CLine&) {}
  virtual void Visit(const CPoint&) {}
  // The mutable group.
  virtual void Visit(CCell&) {}
  virtual void Visit(CFeature&) {}
  virtual void Visit(CCollection&) {}
  virtual void Visit(CArea&) {}
  virtual void Visit(CLine&) {}
  virtual void Visit(CPoint&) {}
  // Around the children of a collection; the results are not consulted.
  virtual bool EnterChildren(const CCollection&) { return true; }
  virtual bool EnterChildren(CCollection&) { return true; }
  virtual bool LeaveChildren(const CCollection&) { return true; }
  virtual bool LeaveChildren(CCollection&) { return true; }
};

}  // namespace Vyk::S57
