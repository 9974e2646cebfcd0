#pragma once
// One S-57 update file (exchange purpose 2: ".001", ".002" ... beside the base cell) as a list
// of update items: one per vector record (CUpdateVRID) and one per feature record
// (CUpdateFRID), each holding the record's update instruction (RUIN) and the fields it carries.
// The items are applied to a loaded cell by CApplyUpdateVisitor (ApplyUpdateVisitor.h).

#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "Attributes.h"
#include "Primitives.h"
#include "S57Enumerations.h"
#include "SpatialRecords.h"

namespace Vyk::S57 {

class CUpdateVisitor;
class CUpdateVRID;
class CUpdateFRID;

using UpdateAttributes = std::vector<std::pair<int, AttributeValue>>;

class CUpdateItemBase : public CS57Enumerations {
 public:
  CUpdateItemBase() = default;
  CUpdateItemBase(const CUpdateItemBase&) = default;
  CUpdateItemBase& operator=(const CUpdateItemBase&) = default;
  virtual ~CUpdateItemBase() = default;
  // A new heap copy; the caller owns it.
  virtual CUpdateItemBase* Clone() const = 0;
  virtual void Accept(CUpdateVisitor& visitor) = 0;
  virtual void Accept(CUpdateVisitor& visitor) const = 0;

  int rcnm = RecordFeature;  // 100 when none was read
  uint32_t rcid = 0;
  int ruin = UpdateInsert;
  int rver = 1;
};

// An ordered list of owned items; both accepts forward to each item in order.
class CUpdateCollection : public CUpdateItemBase {
 public:
  CUpdateCollection() = default;
  CUpdateCollection(const CUpdateCollection&) = delete;
  CUpdateCollection& operator=(const CUpdateCollection&) = delete;
  // A new collection with default record fields holding clones of the items (an update's
  // header values are not copied).
  CUpdateItemBase* Clone() const override;
  void Accept(CUpdateVisitor& visitor) override;
  void Accept(CUpdateVisitor& visitor) const override;

  std::vector<std::unique_ptr<CUpdateItemBase>> items;
};

// One update file: its header values under the cell header codes and its items in file order.
class CUpdate : public CUpdateCollection {
 public:
  CAttributes<int> header;
};

struct VectorPointer {
  uint8_t rcnm = 0;
  uint32_t rcid = 0;
  int ornt = 255;
  int topi = 255;
  int usag = 255;
  int mask = 255;
};

class CUpdateVRID : public CUpdateItemBase {
 public:
  CUpdateItemBase* Clone() const override { return new CUpdateVRID(*this); }
  void Accept(CUpdateVisitor& visitor) override;
  void Accept(CUpdateVisitor& visitor) const override;

  UpdateAttributes attributes;  // ATTV
  int vpui = 1;
  int vpix = 0;
  int nvpt = 0;
  std::vector<VectorPointer> pointers;  // VRPT
  int ccui = 1;
  int ccix = 0;
  int ccnc = 0;
  std::vector<Cad::Point> coordinates2D;  // SG2D, degrees
  std::vector<Sounding> coordinates3D;    // SG3D, degrees and depth
};

struct FeaturePointer {
  uint16_t agen = 0;
  uint32_t fidn = 0;
  uint16_t fids = 0;
  int rind = 3;
  std::string comt;
};

struct SpatialPointer {
  uint8_t rcnm = 0;
  uint32_t rcid = 0;
  int ornt = 255;
  int usag = 255;
  int mask = 255;
};

class CUpdateFRID : public CUpdateItemBase {
 public:
  CUpdateItemBase* Clone() const override { return new CUpdateFRID(*this); }
  void Accept(CUpdateVisitor& visitor) override;
  void Accept(CUpdateVisitor& visitor) const override;

  int prim = 255;
  uint32_t objl = 0;
  bool hasObjectId = false;  // FOID AGEN was read
  uint16_t agen = 0;
  uint32_t fidn = 0;
  uint16_t fids = 0;
  UpdateAttributes attf;
  UpdateAttributes natf;
  int ffui = 1;
  int ffix = 0;
  int nfpt = 0;
  std::vector<FeaturePointer> ffpt;
  int fsui = 1;
  int fsix = 0;
  int nspt = 0;
  std::vector<SpatialPointer> fspt;
};

class CUpdateVisitor {
 public:
  virtual ~CUpdateVisitor() = default;
  virtual void Visit(const CUpdateVRID&) {}
  virtual void Visit(const CUpdateFRID&) {}
  virtual void Visit(CUpdateVRID&) {}
  virtual void Visit(CUpdateFRID&) {}
};

}  // namespace Vyk::S57
