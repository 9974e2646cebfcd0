#pragma once
// CPendingFilter: the stand-in for a filter class whose run is not built yet. It carries the
// class's id, name, mode word and parameter descriptors, so profiles holding it load, save,
// describe and divide into passes; SetParameter takes the values the descriptors allow. Run,
// it hands out no point and its Finish fails, so the run reports "Error running filter"
// without touching the model.

#include "MelvoFilterBase.h"

namespace Vyk::Melvo::Filters {

class CPendingFilter : public CMelvoFilterBase {
 public:
  void GetClassId(GUID& id) const override { id = m_id; }
  // A descriptor's id with a value of its type's size (a choice: one of its options).
  bool SetParameter(int id, const void* data, int size, bool interactive) override;
  bool Next(FilterPoint& point) override { return false; }
  bool Finish() override { return false; }
  bool Apply(FilterPoint& point) override { return false; }

 protected:
  CPendingFilter(int kind, std::string name, uint32_t modeFlags);

 private:
  GUID m_id;
};

}  // namespace Vyk::Melvo::Filters
