#pragma once
// Vyk::KVD2::CRawFootPrintCollection: the raw measurements of a ping's footprints, index by
// index beside the validated footprints (the list may be shorter; the default raw footprint,
// code 2 and all else 0, stands in beyond it).
//
// Stored body, version 1:
//   uint8   version 1
//   double  time
//   uint32  ping ID
//   int32   count n, then n x 17 bytes:
//           uint8 resolution code, int16 x, y, z, int16 beam angle, tilt angle, roll,
//           uint32 one-way travel time
// A version other than 1 raises archive error 0 (not 7) "KVD PING RAW FOOTPRINT".

#include <cstdint>
#include <vector>

#include "Archive.h"
#include "Footprint.h"
#include "VYKTime.h"

namespace Vyk::KVD2 {

class CRawFootPrintCollection : public ISerializable {
 public:
  CRawFootPrintCollection() = default;
  ~CRawFootPrintCollection() override = default;
  CRawFootPrintCollection(const CRawFootPrintCollection&) = default;
  CRawFootPrintCollection& operator=(const CRawFootPrintCollection&) = default;
  CRawFootPrintCollection(CRawFootPrintCollection&&) noexcept = default;
  CRawFootPrintCollection& operator=(CRawFootPrintCollection&&) noexcept = default;

  void Save(IArchive& archive, int32_t form) const override;
  void Load(IArchive& archive) override;
  static int GetVersion() { return 1; }

  const RawFootprint& GetAt(std::size_t index) const { return index < m_list.size() ? m_list[index] : kDefault; }
  const RawFootprint& Default() const { return kDefault; }
  std::size_t Size() const { return m_list.size(); }
  bool Empty() const { return m_list.empty(); }
  std::vector<RawFootprint>& List() { return m_list; }
  const std::vector<RawFootprint>& List() const { return m_list; }

  double GetTimeSeconds() const { return m_time; }
  void SetTimeSeconds(double time) { m_time = time; }
  CVYKTime GetTime() const;
  uint32_t GetPingID() const { return m_pingID; }
  void SetPingID(uint32_t id) { m_pingID = id; }

  void Reset();
  bool operator==(const CRawFootPrintCollection& other) const;
  bool operator!=(const CRawFootPrintCollection& other) const { return !(*this == other); }

  // Bytes of one stored raw footprint.
  static constexpr std::size_t kStoredSize = 17;

 private:
  // One for every collection: a survey holds a collection per ping.
  static constexpr RawFootprint kDefault{};
  double m_time = 0.0;
  uint32_t m_pingID = 0;
  std::vector<RawFootprint> m_list;
};

}  // namespace Vyk::KVD2
