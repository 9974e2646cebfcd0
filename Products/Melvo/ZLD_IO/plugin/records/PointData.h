#pragma once
// Vyk::KVD2::CPointData: one measured point of a system: time, system and transducer, two
// positions in hundredths of the coordinate unit, two 16-bit values and status flags.
//
// Stored body, version 2 (written):           version 1 (read only):
//   uint8   version 2                          uint8    version 1
//   double  time (CVYKTime::GetSeconds)        3 bytes  skipped
//   uint8   system ID                          16       CVYKTime record (stored as its seconds)
//   uint8   transducer ID                      int32    system (low 8 bits)
//   int16   first value                        uint32   transducer (modulo 10000, low 8 bits)
//   12      first position (3 x int32)         int32    first value (low 16 bits)
//   12      second position (3 x int32)        3 double first position (x 100, truncated)
//   int16   second value                       3 double second position (x 100, truncated)
//   uint32  status flags                       3 double only the third: x 100, truncated, low 16 bits
//                                              uint32   status flags

#include <array>
#include <cstdint>

#include "Archive.h"
#include "PackedCoordinates.h"
#include "VYKTime.h"

namespace Vyk::KVD2 {

struct sPointDataValues {
  double time = 0.0;
  uint8_t systemID = 0;
  uint8_t transducerID = 0;
  uint16_t firstValue = 0;
  std::array<int32_t, 3> firstPosition{};
  std::array<int32_t, 3> secondPosition{};
  uint16_t secondValue = 0;
  uint32_t status = 0;
  bool operator==(const sPointDataValues&) const = default;
};

class CPointData : public ISerializable {
 public:
  CPointData() = default;
  ~CPointData() override = default;
  CPointData(const CPointData&) = default;
  CPointData& operator=(const CPointData&) = default;

  void Save(IArchive& archive, int32_t form) const override;
  // Versions 1 and 2; another raises error 7 "KVD Point data".
  void Load(IArchive& archive) override;

  void Clear() { m_v = sPointDataValues(); }
  bool operator==(const CPointData& other) const { return m_v == other.m_v; }
  bool operator!=(const CPointData& other) const { return !(m_v == other.m_v); }

  // Selector 1: the first position, any other the second; in coordinate units.
  sMetres GetPosition(int selector) const;
  // Each value x 100, truncated toward zero; mask bit 1 the first, bit 2 the second position.
  void SetPosition(uint32_t mask, double x, double y, double z);
  uint32_t UpdateValidBit() { return m_v.status = ApplyValidityRule(m_v.status); }
  CVYKTime GetTime() const;

  const sPointDataValues& Values() const { return m_v; }
  sPointDataValues& MutableValues() { return m_v; }

 private:
  sPointDataValues m_v;
};

}  // namespace Vyk::KVD2
