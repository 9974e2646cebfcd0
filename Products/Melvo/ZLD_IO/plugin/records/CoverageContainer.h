#pragma once
// Vyk::KVD2::CKVDCoverageContainer: the coverage of a KVD file, one polygon per system and
// transducer (both maps in ascending ID order), and the reducer interface through which the
// coverage determination thins each finished polygon.
//
// Stored body, version 2 (form 0 or 2):
//   int32   2
//   uint32  E, the number of (system, transducer) entries
//   E x (int32 system ID, int32 transducer ID, uint32 k, k x (double x, double y))
// Version 1 (form 1, the older archive generation):
//   int32   1
//   int32   E
//   E x (int32 system ID, int32 transducer ID, int32 1, count k (uint16, or 0xFFFF then uint32),
//        k x (double x, double y, double 0.0))
// Another form or version raises error 7 "KVD Coverage data". Load empties the container first;
// entries of the same IDs join into one polygon in body order; counts are checked against the
// bytes the archive holds.

#include <cstdint>
#include <map>
#include <vector>

#include "Archive.h"

namespace Vyk::KVD2 {

struct sCoveragePoint {
  double x = 0.0;
  double y = 0.0;
  bool operator==(const sCoveragePoint&) const = default;
};
using CoveragePolygon = std::vector<sCoveragePoint>;

class CKVDCoverageContainer : public ISerializable {
 public:
  using TransducerMap = std::map<int32_t, CoveragePolygon>;
  using SystemMap = std::map<int32_t, TransducerMap>;

  CKVDCoverageContainer() = default;
  ~CKVDCoverageContainer() override = default;
  CKVDCoverageContainer(const CKVDCoverageContainer&) = default;
  CKVDCoverageContainer& operator=(const CKVDCoverageContainer&) = default;

  void Save(IArchive& archive, int32_t form) const override;
  void Load(IArchive& archive) override;

  bool IsEmpty() const { return m_polygons.empty(); }
  static int32_t GetVersion() { return 2; }
  std::size_t GetPolygonCount() const;
  void Clear() { m_polygons.clear(); }
  // The polygon of a system and transducer, created empty when absent.
  CoveragePolygon& Polygon(int32_t systemID, int32_t transducerID) { return m_polygons[systemID][transducerID]; }
  const SystemMap& Polygons() const { return m_polygons; }

  // Points compare as doubles, without tolerance.
  bool operator==(const CKVDCoverageContainer& other) const { return m_polygons == other.m_polygons; }
  bool operator!=(const CKVDCoverageContainer& other) const { return !(*this == other); }

 private:
  SystemMap m_polygons;
};

class IKVDCoverageReducer {
 public:
  virtual ~IKVDCoverageReducer() = default;
  // May thin the polygon in place.
  virtual void Reduce(CoveragePolygon& polygon) = 0;
};

// Keeps every vertex.
class NoCoverageReducer : public IKVDCoverageReducer {
 public:
  void Reduce(CoveragePolygon&) override {}
};

}  // namespace Vyk::KVD2
