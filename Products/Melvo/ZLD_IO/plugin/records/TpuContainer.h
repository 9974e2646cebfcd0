#pragma once
// Vyk::KVD2::CTpuContainer: the total propagated uncertainty of a ping's footprints, one
// horizontal and one vertical value (metres) per footprint, or none.
//
// Stored body, version 1:
//   uint8   version 1
//   uint32  ping ID
//   double  time
//   int32   n, the number of horizontal values
//   uint16  horizontal scale, uint16 vertical scale
//   n x uint16 horizontal values, n x uint16 vertical values (value x scale)
// The scale of a list follows its largest value (at least 0): above 6553.5 -> 1, above 655.35
// -> 10, above 65.535 -> 100, else 1000. A value the 16-bit form cannot hold (negative, such as
// the no-value marker -999, not a number, or too large) is written as 65535. A scale of 0 read
// from a file is refused as corrupt.

#include <cstdint>
#include <vector>

#include "Archive.h"

namespace Vyk::KVD2 {

class CTpuContainer : public ISerializable {
 public:
  CTpuContainer() = default;
  ~CTpuContainer() override = default;
  CTpuContainer(const CTpuContainer&) = default;
  CTpuContainer& operator=(const CTpuContainer&) = default;
  CTpuContainer(CTpuContainer&&) noexcept = default;
  CTpuContainer& operator=(CTpuContainer&&) noexcept = default;

  void Save(IArchive& archive, int32_t form) const override;
  // Version 1 only; another version, a scale of 0 or an impossible count raise error 7
  // "KVD TPU CONTAINER".
  void Load(IArchive& archive) override;
  static int GetVersion() { return 1; }

  std::vector<float>& Horizontal() { return m_horizontal; }
  std::vector<float>& Vertical() { return m_vertical; }
  const std::vector<float>& Horizontal() const { return m_horizontal; }
  const std::vector<float>& Vertical() const { return m_vertical; }
  uint32_t GetPingID() const { return m_pingID; }
  void SetPingID(uint32_t id) { m_pingID = id; }
  double GetTimeSeconds() const { return m_time; }
  void SetTimeSeconds(double time) { m_time = time; }

  void Reset();
  // Compares the two lists only.
  bool operator==(const CTpuContainer& other) const {
    return m_horizontal == other.m_horizontal && m_vertical == other.m_vertical;
  }
  bool operator!=(const CTpuContainer& other) const { return !(*this == other); }

  // The scale the writer chooses for a list.
  static uint16_t ScaleFor(const std::vector<float>& values);

 private:
  uint32_t m_pingID = 0;
  double m_time = 0.0;
  std::vector<float> m_horizontal;
  std::vector<float> m_vertical;
};

}  // namespace Vyk::KVD2
