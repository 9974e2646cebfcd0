#pragma once
// Vyk::KVD2::CFixData: one position fix: fix number, time (total seconds as
// CVYKTime::GetSeconds gives them) and X, Y, Z.
//
// Stored body (Save writes version 2 whatever the form):
//   uint8   version 2
//   int32   fix number
//   double  time, X, Y, Z
// Version 1 carries only the fix number and the time; another version raises error 7 "KVD FIX".

#include <cstdint>

#include "Archive.h"
#include "VYKTime.h"

namespace Vyk::KVD2 {

struct sFixValues {
  int32_t fixNumber = 0;
  double time = 0.0;
  double x = 0.0;
  double y = 0.0;
  double z = 0.0;
  bool operator==(const sFixValues&) const = default;
};

class CFixData : public ISerializable {
 public:
  CFixData() = default;
  ~CFixData() override = default;
  CFixData(const CFixData&) = default;
  CFixData& operator=(const CFixData&) = default;

  void Save(IArchive& archive, int32_t form) const override;
  void Load(IArchive& archive) override;

  void Clear() { m_v = sFixValues(); }
  void Set(int32_t fixNumber, const CVYKTime& time) { Set(fixNumber, time.GetSeconds()); }
  void Set(int32_t fixNumber, double seconds) {
    m_v.fixNumber = fixNumber;
    m_v.time = seconds;
  }
  void SetPosition(double x, double y, double z) {
    m_v.x = x;
    m_v.y = y;
    m_v.z = z;
  }
  CVYKTime GetTime() const;
  static int32_t GetVersion() { return 2; }
  int32_t GetFixNumber() const { return m_v.fixNumber; }
  double GetTimeSeconds() const { return m_v.time; }
  const sFixValues& Values() const { return m_v; }

  bool operator==(const CFixData& other) const { return m_v == other.m_v; }
  bool operator!=(const CFixData& other) const { return !(m_v == other.m_v); }

 private:
  sFixValues m_v;
};

}  // namespace Vyk::KVD2
