#pragma once
// The mariner's chart display settings of one viewport: what the display framework itself keeps
// of them. The chart kernel reads the hidden viewing and text groups whenever the settings change;
// its other display choices join this record with the chart display.

#include <cstdint>
#include <set>

class CMarinerSettings {
 public:
  // Set whenever a value of the record changes; the viewport clears it once its managers know.
  bool m_bIsChanged = true;
  // Declared in this order so that the text groups go first when the record is destroyed.
  std::set<uint32_t> m_HiddenGroups;       // hidden viewing groups
  std::set<uint16_t> m_HiddenTextGroups;   // hidden text groups

  void HideGroup(uint32_t group) {
    if (m_HiddenGroups.insert(group).second) m_bIsChanged = true;
  }
  void ShowGroup(uint32_t group) {
    if (m_HiddenGroups.erase(group) != 0) m_bIsChanged = true;
  }
  void HideTextGroup(uint16_t group) {
    if (m_HiddenTextGroups.insert(group).second) m_bIsChanged = true;
  }
  void ShowTextGroup(uint16_t group) {
    if (m_HiddenTextGroups.erase(group) != 0) m_bIsChanged = true;
  }
};
