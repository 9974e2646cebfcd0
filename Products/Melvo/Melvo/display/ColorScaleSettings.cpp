#include "ColorScaleSettings.h"

namespace Vyk::DisplayManagers {

CColorScaleSettings::CColorScaleSettings() {
  for (int32_t key = 0; key < 4; ++key) entries[key];
}

const CColorScaleSettings::Entry* CColorScaleSettings::CurrentEntry() const {
  const auto it = entries.find(currentEntry);
  return it == entries.end() ? nullptr : &it->second;
}

const CColorScaleSettings::KindRange* CColorScaleSettings::CurrentRange() const {
  const Entry* entry = CurrentEntry();
  if (!entry) return nullptr;
  const auto it = entry->ranges.find(currentKind);
  return it == entry->ranges.end() ? nullptr : &it->second;
}

}  // namespace Vyk::DisplayManagers
