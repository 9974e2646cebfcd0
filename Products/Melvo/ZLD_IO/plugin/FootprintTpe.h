#pragma once
// The total propagated error of footprints at 95 % confidence, as the import and the KVD
// writing side compute it: one error model (model 2) fed with a system's error budget, then
// with each ping's TPU input, then asked per footprint with its raw offset.

#include <cstddef>

#include "TotalPropagatedError.h"

namespace Vyk::KVD2 {

class CPing;
class CSystem;

class CFootprintTpe {
 public:
  CFootprintTpe();
  // Selects model 2 and takes the system's 17 error-budget entries.
  void SetSystem(const CSystem& system);
  // Takes the ping's decoded TPU input as entries 1 to 6, as it is (the angles in radians), and
  // invalidates the model.
  void SetPing(const CPing& ping);
  // The horizontal (2 dimensions) and vertical (1 dimension) TPE of footprint f at 95 %; a
  // negative variance gives -999 before the scaling.
  void Compute(const CPing& ping, std::size_t f, double& horizontal95, double& vertical95);

 private:
  Vyk::CTotalPropagatedError m_model;
};

}  // namespace Vyk::KVD2
