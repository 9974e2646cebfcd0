#pragma once
// The ten cleaning profiles built into the program, each the bytes of a profile file kept in
// memory under its resource id, in the order the profile list shows them.

#include <cstdint>
#include <vector>

namespace Vyk::Melvo::Filters {

struct sBuiltInProfile {
  const char* name;
  int resourceId;
};

// The built-ins in list order.
const std::vector<sBuiltInProfile>& BuiltInProfiles();
// The profile file bytes of a built-in; null for an unknown resource id.
const std::vector<uint8_t>* BuiltInProfileBytes(int resourceId);

}  // namespace Vyk::Melvo::Filters
