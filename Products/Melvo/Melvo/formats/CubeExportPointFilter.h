#pragma once
// The sounding filter of the cube grid export: a sounding whose horizontal and vertical TPE are
// both zero cannot be weighed. The first such sounding asks question 232 (stop the CUBE export?):
// No skips it and every later one silently; Yes stops the whole export (Stopped()), which the
// command turns into a stop of the driver, leaving the target as it was.

#include "ZLDIterator.h"

namespace Vyk::Melvo::Imports {

class CCubeExportPointFilter : public VYK::ZLD2::CZLDIteratorFilter {
 public:
  int Accept(double* x, double* y, double* storedHeight, double* height, double* tpeH, double* tpeV, int32_t* ping,
             int32_t* beam, int32_t* attribute, uint16_t* flags, int32_t sectionId, int index) override;
  bool Continue() const { return m_continue; }
  bool Stopped() const { return m_stopped; }

 private:
  bool m_continue = false;
  bool m_stopped = false;
};

}  // namespace Vyk::Melvo::Imports
