#pragma once
// Vyk::KVD2::CGeodetic: the geodetic description of a KVD file's coordinates: a WKT text, the
// length unit's name and its factor to metres, and a list of numbers carried with the record.
//
// Stored body, version 2 (every form; the version is an int32):
//   int32   version 2
//   string  WKT (compact)
//   string  reserved text, written empty, skipped when read
//   double  reserved, written 0.0, skipped
//   double  reserved, written 0.0, skipped
//   double  factor to metres          (from version 2 on)
//   string  unit name                 (from version 2 on)
//   int32   reserved, written 0, skipped
//   uint16  number count n
//   n x double numbers
// Version 1 lacks the factor and the unit name; reading it leaves them as they were. Versions 0
// and above 2 raise error 7 "KVD GEODETIC" (the version field then holds the value read).

#include <cstdint>
#include <string>
#include <vector>

#include "Archive.h"

namespace Vyk::KVD2 {

class CGeodetic : public ISerializable {
 public:
  CGeodetic() = default;
  ~CGeodetic() override = default;
  CGeodetic(const CGeodetic&) = default;
  CGeodetic& operator=(const CGeodetic&) = default;

  void Save(IArchive& archive, int32_t form) const override;
  void Load(IArchive& archive) override;

  // Keeps the version field; empties the number list.
  void Clear();
  int32_t GetVersion() const { return m_version; }
  std::string GetWkt() const { return m_wkt; }
  void SetWkt(const std::string& wkt) { m_wkt = wkt; }
  double GetFactor() const { return m_factor; }
  void SetFactor(double factor) { m_factor = factor; }
  std::string GetUnitName() const { return m_unitName; }
  void SetUnitName(const std::string& name) { m_unitName = name; }
  // At most 65535 numbers can be stored (the count is 16 bits); Save refuses more.
  std::vector<double>& Numbers() { return m_numbers; }
  const std::vector<double>& Numbers() const { return m_numbers; }

  // Factors and numbers compare as doubles (a NaN is never equal).
  bool operator==(const CGeodetic& other) const;
  bool operator!=(const CGeodetic& other) const { return !(*this == other); }

 private:
  int32_t m_version = 2;
  std::string m_wkt;
  double m_factor = 1.0;
  std::string m_unitName = "Meters";
  std::vector<double> m_numbers = std::vector<double>(8, 0.0);
};

}  // namespace Vyk::KVD2
