#pragma once
// Per system and transducer, 3-D boxes around the footprint positions of a KVD2 file and the
// number of footprints in each (stream 1005).
//
// Stored forms:
//   SystemExtents           uint8 version (1 or 2); int32 system ID; int32 transducer ID;
//                           6 doubles raw box; 6 doubles valid box; version 2 only: 6 doubles
//                           rejected box and uint32 rejected count; uint32 raw count;
//                           uint32 valid count
//   SystemExtentsContainer  uint8 version (1 or 2); uint32 count; the entries
// Boxes hold minimum X, Y, Z, then maximum X, Y, Z; a box means something only when its count
// is above 0.

#include <array>
#include <cstdint>
#include <vector>

#include "Archive.h"
#include "RealRect.h"

namespace Vyk::KVD2 {

class CKVD;
class CPing;

using Box3 = std::array<double, 6>;

class SystemExtents : public ISerializable {
 public:
  static constexpr uint8_t kVersion = 2;

  SystemExtents() = default;
  SystemExtents(int32_t systemID, int32_t transducerID) : systemID(systemID), transducerID(transducerID) {}
  void Save(IArchive& archive, int32_t form) const override;
  void Load(IArchive& archive) override;
  // The valid box, widened by the rejected box when there are rejected footprints.
  Box3 GetValidatedBox() const;
  bool operator==(const SystemExtents&) const = default;

  uint8_t version = kVersion;
  int32_t systemID = 0;
  int32_t transducerID = 0;
  Box3 rawBox{};
  Box3 validBox{};
  Box3 rejectedBox{};
  uint32_t rawCount = 0;
  uint32_t validCount = 0;
  uint32_t rejectedCount = 0;
};

class SystemExtentsContainer : public ISerializable {
 public:
  void Save(IArchive& archive, int32_t form) const override;
  void Load(IArchive& archive) override;

  SystemExtents* Find(int32_t systemID, int32_t transducerID);
  const SystemExtents* Find(int32_t systemID, int32_t transducerID) const;
  const SystemExtents* FindBySystem(int32_t systemID) const;
  // Unions over all entries; six zeros for an empty list.
  Box3 GetRawBox() const;
  Box3 GetValidBox() const;
  Box3 GetRejectedBox() const;
  Box3 GetValidatedBox() const;
  CRealRectPosUp GetRawRect() const;
  CRealRectPosUp GetValidRect() const;
  CRealRectPosUp GetRejectedRect() const;
  CRealRectPosUp GetValidatedRect() const;
  uint64_t GetRawCount() const;
  uint64_t GetValidCount() const;
  uint64_t GetRejectedCount() const;
  uint64_t GetValidatedCount() const;
  void Clear();

  uint8_t version = SystemExtents::kVersion;
  std::vector<SystemExtents> entries;
};

// Fills a container (not owned) from pings.
class ExtentsFiller {
 public:
  explicit ExtentsFiller(SystemExtentsContainer& container) : m_container(container) {}
  virtual ~ExtentsFiller() = default;
  // AddPing for every ping of every transducer of every system of the model, in list order.
  void Fill(const CKVD& model);
  void AddPing(int32_t systemID, int32_t transducerID, const CPing& ping);

 private:
  SystemExtentsContainer& m_container;
};

}  // namespace Vyk::KVD2
