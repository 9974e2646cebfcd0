#pragma once
// Vyk::KVD2::CSystem: one survey system (echo sounder, pipe tracker, magnetometer, ...) with its
// ID, name, type, error budget and values, the transducers it owns (each with its pings) and, in
// files of the older generation, the point and transducer-position records that FinishLoading
// turns into a transducer with pings.
//
// Stored body (Save writes version 6 whatever the form):
//   int32   version 6
//   string  name (compact length prefix, then the bytes)
//   int32   system ID
//   int32   type
//   136     error budget: 17 doubles, entries 1..17 in the error model's internal form
//   uint16  value count n (2)
//   n x double values
// Read: version 1 name, ID; 2 adds the type; 3 adds one int32 that becomes the first value;
// 4: name, ID, type, uint16 n, n doubles; 5 and 6 as written. Any other raises error 7
// "KVD SYSTEM". The system keeps two values whatever n says: the first two read are kept, the
// rest read and dropped, and with n below 2 the others keep what they held.
// The transducers are not part of the system's own body.

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "Archive.h"
#include "PointData.h"
#include "TotalPropagatedError.h"
#include "Transducer.h"
#include "TransducerData.h"

namespace Vyk::KVD2 {

struct sSystemKey {
  int32_t systemID = 0;
  int32_t type = 0;
};

struct sSystemBudget {
  std::array<double, 17> entries{};
};

class CSystem : public ISerializable {
 public:
  // System types.
  static constexpr int32_t kSingleBeam = 1;
  static constexpr int32_t kMultibeam = 2;
  static constexpr int32_t kPipeTracker = 3;
  static constexpr int32_t kLeveling = 4;
  static constexpr int32_t kMerge = 5;
  static constexpr int32_t kDetectedPipe = 6;
  static constexpr int32_t kMagnetometer = 7;

  CSystem() { Clear(); }
  ~CSystem() override = default;
  // Deep copies; the transducers of the copy point back to the copy.
  CSystem(const CSystem& other);
  CSystem& operator=(const CSystem& other);

  void Save(IArchive& archive, int32_t form) const override;
  void Load(IArchive& archive) override;

  void Clear();
  std::string GetName() const { return m_name; }
  void SetName(const std::string& name) { m_name = name; }
  int32_t GetSystemID() const { return m_key.systemID; }
  void SetSystemID(int32_t id) { m_key.systemID = id; }
  int32_t GetType() const { return m_key.type; }
  void SetType(int32_t type) { m_key.type = type; }
  int32_t GetVersion() const { return m_version; }
  bool IsEmpty() const { return m_empty; }
  void SetEmpty(bool empty) { m_empty = empty; }
  const std::vector<double>& GetValues() const { return m_values; }
  void SetValue(std::size_t index, double value) {
    if (index < m_values.size()) m_values[index] = value;
  }
  bool HasValues() const;
  const std::array<double, 17>& GetErrorBudget() const { return m_budget.entries; }
  void SetErrorBudget(const std::array<double, 17>& budget) { m_budget.entries = budget; }
  CTotalPropagatedError& ErrorModel() { return m_errorModel; }
  const CTotalPropagatedError& ErrorModel() const { return m_errorModel; }

  bool IsCoverageType() const;
  static std::string TypeName(int32_t type);

  // --- transducers ---------------------------------------------------------------------------
  std::size_t GetTransducerCount() const { return m_transducers.size(); }
  CTransducer* GetTransducer(std::size_t index) const {
    return index < m_transducers.size() ? m_transducers[index].get() : nullptr;
  }
  CTransducer* FindTransducer(int32_t transducerID) const;
  // Merges t's pings and beam list into the transducer with t's ID, or appends a copy of t.
  void AddTransducer(CTransducer& t);
  // Deletes every transducer with its pings.
  void DeleteTransducers() { m_transducers.clear(); }
  // The system without pings: name, ID, type, error budget, values and transducer headers.
  CSystem CopyHeader() const;
  void SetMark21();
  void ClearMark21();

  // --- counts ----------------------------------------------------------------------------------
  std::size_t GetPingCount() const;
  std::size_t GetValidPingCount() const;
  std::size_t GetRejectedPingCount() const { return GetPingCount() - GetValidPingCount(); }
  std::size_t GetFootprintCount() const;
  std::size_t GetValidFootprintCount() const;
  std::size_t GetRejectedFootprintCount() const { return GetFootprintCount() - GetValidFootprintCount(); }

  // --- records of the older generation -------------------------------------------------------
  std::vector<CTransducerData>& TransducerData() { return m_transducerData; }
  const std::vector<CTransducerData>& TransducerData() const { return m_transducerData; }
  std::vector<CPointData>& PointData() { return m_pointData; }
  const std::vector<CPointData>& PointData() const { return m_pointData; }
  void GrowTransducerData(std::size_t n) { m_transducerData.resize(m_transducerData.size() + n); }
  void GrowPointData(std::size_t n) { m_pointData.resize(m_pointData.size() + n); }
  // Heights (second position Z, coordinate units) and times of the valid point records.
  double GetLowestPointHeight() const;
  double GetHighestPointHeight() const;
  double GetMeanPointHeight() const;
  bool GetPointTimeRange(double& earliest, double& latest) const;
  // Builds one transducer with pings from the two record lists and empties them; false when
  // both lists are empty.
  bool FinishLoading();

  bool operator==(const CSystem& other) const;
  bool operator!=(const CSystem& other) const { return !(*this == other); }

 private:
  void ReadValues(IArchive& archive);

  std::vector<double> m_values;
  int32_t m_version = 0;
  std::string m_name;
  sSystemKey m_key;
  bool m_empty = false;
  std::vector<CTransducerData> m_transducerData;
  std::vector<CPointData> m_pointData;
  std::vector<std::unique_ptr<CTransducer>> m_transducers;
  sSystemBudget m_budget;
  CTotalPropagatedError m_errorModel;
};

}  // namespace Vyk::KVD2
