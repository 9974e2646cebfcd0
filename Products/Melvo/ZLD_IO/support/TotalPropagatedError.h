#pragma once
// The total propagated error (TPE) model of a survey system: the horizontal and vertical variance
// of one sounding from the system's error budget, the TPU input of its ping (sound velocity, the
// ping's own horizontal and vertical uncertainty, roll, pitch, heading) and the sounding's
// position relative to the ping.
//
//   model 1 "VYK DTM Error Analysis"     ComputeFromRangeAngle (range and beam angle)
//   model 2 "VYK KVD Error Analysis"     Compute (offsets from the ping)
//   model 3 "CHS Error Budget Analysis"  a name and a reference only, nothing computed
//
// Error budget entries 1..17 are kept in an internal form (SetBudgetEntry converts):
//   1, 2        degrees -> radians
//   3 .. 7, 17  value squared
//   8 .. 16     (degrees -> radians) squared
// Entry 7 holds the range term C: 0 means "compute the default at the next computation and keep
// it here", so every later sounding of the system reuses it until entry 7 is set to 0 again.
//
// Stored body (any form):
//   uint8   version 1
//   int32   model
//   int32   budget size (18)
//   int32   input size (7)
//   18 x double  error budget entries 0..17, internal form
// The TPU input, the state and the working values are not stored.

#include <array>
#include <cstdint>
#include <string>

#include "Archive.h"

namespace Vyk {

class CTotalPropagatedError : public ISerializable {
 public:
  static constexpr int32_t kBudgetSize = 18;
  static constexpr int32_t kInputSize = 7;
  // States of the input check.
  static constexpr int32_t kNotPrepared = 0;
  static constexpr int32_t kInvalid = 1;
  static constexpr int32_t kValid = 2;

  CTotalPropagatedError() { Reset(); }
  ~CTotalPropagatedError() override = default;
  // Copies the model, the error budget and the TPU input; the state and the results start over.
  CTotalPropagatedError(const CTotalPropagatedError& other);
  CTotalPropagatedError& operator=(const CTotalPropagatedError& other);

  void Save(IArchive& archive, int32_t form) const override;
  // Version 1 with budget size 18 and input size 7; anything else raises error 7
  // "CTotalPropagatedError" and leaves the object unchanged.
  void Load(IArchive& archive) override;

  void Reset();
  // 1 to 3 set the model; any other value is refused (false, nothing changes).
  bool SetModel(unsigned model);
  int32_t GetModel() const { return m_model; }
  int32_t GetState() const { return m_state; }
  void Invalidate() { m_state = kNotPrepared; }

  void SetBudgetEntry(int index, double value);
  double GetBudgetEntry(int index) const;
  // Entries 1..17 in internal form, copied as they are (the form a survey system keeps).
  void SetErrorBudget(const double* entries17);
  void GetErrorBudget(double* entries17) const;
  double GetInternalBudgetEntry(int index) const;
  void SetTpuInputEntry(int index, double value);
  double GetTpuInputEntry(int index) const;
  // Entries 1..6 as they are: sound velocity, sigma H, sigma V, roll, pitch, heading (radians).
  // The importers write each ping's decoded TPU input this way and then call Invalidate.
  void SetTpuInputInternal(int index, double value);
  void SetMountAngles(double rollDegrees, double pitchDegrees, double headingDegrees);

  // Model 2 for one sounding at offsets (dx, dy, dz) from the ping; returns V, or 0 when the
  // inputs are invalid. H and V stay in the object.
  double Compute(double dx, double dy, double dz);
  // Model 1 from range and beam angle (degrees), relative to the vessel or absolute.
  double ComputeFromRangeAngle(double range, double angleDegrees, bool relativeToVessel);
  // The formula of the current model on the sounding values already prepared.
  double ComputeForModel();
  // Compute, returning V or H.
  double ComputeVertical(double dx, double dy, double dz) { return Compute(dx, dy, dz); }
  double ComputeHorizontal(double dx, double dy, double dz) {
    Compute(dx, dy, dz);
    return m_H;
  }
  double GetHorizontalVariance() const { return m_H; }
  double GetVerticalVariance() const { return m_V; }

  // Working values of the last computation (for inspection).
  double GetRange() const { return m_range; }
  double GetFootprintAngle() const { return m_footprintAngle; }
  double GetBeamAngle() const { return m_beamAngle; }
  double GetRangeTerm() const { return m_C; }
  double GetAngleTerm() const { return m_D; }

  void Rotate(double x, double y, double z, double& ox, double& oy, double& oz) const;
  void RotateBack(double x, double y, double z, double& ox, double& oy, double& oz) const;

  // A negative argument stands for the object's own model.
  std::string GetModelName(int model = -1) const;
  std::string GetDescription(int model = -1) const;

  // Models compare by their number alone.
  bool operator==(const CTotalPropagatedError& other) const { return m_model == other.m_model; }
  bool operator!=(const CTotalPropagatedError& other) const { return m_model != other.m_model; }

 private:
  void StartComputation(int32_t model);
  bool Prepare();
  double Formula(bool model1);
  void Matrix(double m[3][3]) const;

  int32_t m_model = 0;
  int32_t m_state = kNotPrepared;
  int32_t m_budgetSize = kBudgetSize;
  int32_t m_inputSize = kInputSize;
  std::array<double, kBudgetSize> m_budget{};
  std::array<double, kInputSize> m_input{};
  double m_range = 0.0;
  double m_squaredRange = 0.0;
  double m_footprintAngle = 0.0;
  double m_beamAngle = 0.0;
  double m_m = 1.0, m_w = 1.0, m_k = 1.0;
  double m_s = 0.0;
  double m_C = 0.0, m_D = 0.0;
  double m_H = 0.0, m_V = 0.0;
};

// 1 "Vertical depth limit", 2 "Horizontal position limit", 3 "Depth and position limit",
// anything else "Undefined".
std::string GetTpeLimitKindName(int kind);

}  // namespace Vyk

namespace Vyk::KVD2 {
// A standard deviation scaled to 95 % confidence in 1 to 4 dimensions; other dimension counts
// return the value unchanged.
double ScaleToConfidence95(double value, unsigned dimensions);
}  // namespace Vyk::KVD2
