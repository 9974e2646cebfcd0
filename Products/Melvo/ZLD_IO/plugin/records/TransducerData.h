#pragma once
// Vyk::KVD2::CTransducerData: one position of a transducer at a time, in hundredths.
//
// Stored body, version 2 (written):           version 1 (read only):
//   uint8   version 2                          uint8    version 1
//   double  time (CVYKTime::GetSeconds)        3 bytes  skipped
//   uint8   system ID                          16       CVYKTime record (stored as its seconds)
//   uint8   transducer ID                      int32    system (low 8 bits)
//   int32   x, y, z                            uint32   transducer (modulo 10000, low 8 bits)
//                                              3 double x, y, z (x 100, truncated)

#include <array>
#include <cstdint>

#include "Archive.h"
#include "VYKTime.h"

namespace Vyk::KVD2 {

struct sTransducerDataValues {
  double time = 0.0;
  uint8_t systemID = 0;
  uint8_t transducerID = 0;
  std::array<int32_t, 3> position{};
  bool operator==(const sTransducerDataValues&) const = default;
};

class CTransducerData : public ISerializable {
 public:
  CTransducerData() = default;
  ~CTransducerData() override = default;
  CTransducerData(const CTransducerData&) = default;
  CTransducerData& operator=(const CTransducerData&) = default;

  void Save(IArchive& archive, int32_t form) const override;
  // Versions 1 and 2; another raises error 7 "KVD Transducer Data".
  void Load(IArchive& archive) override;

  void Clear() { m_v = sTransducerDataValues(); }
  bool operator==(const CTransducerData& other) const { return m_v == other.m_v; }
  bool operator!=(const CTransducerData& other) const { return !(m_v == other.m_v); }

  // Each value x 100, truncated toward zero.
  void SetPosition(double x, double y, double z);
  CVYKTime GetTime() const;

  const sTransducerDataValues& Values() const { return m_v; }
  sTransducerDataValues& MutableValues() { return m_v; }

 private:
  sTransducerDataValues m_v;
};

}  // namespace Vyk::KVD2
