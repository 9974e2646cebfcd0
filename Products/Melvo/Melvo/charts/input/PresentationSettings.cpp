/*
 * Compares two settings records through tables of member pointers, floats first, then flags, then
 * one hidden group, and stops at the first difference. A member missing from these tables does not
 * affect the result.
 */
#include "PresentationSettings.h"

namespace Vyk {

bool PresentationSettings::Differs(const PresentationSettings& stored, const PresentationSettings& current) {
  // Written as "not equal" so that a NaN on either side differs.
  const float PresentationSettings::*depths[] = {
      &PresentationSettings::m_dIntertidalContour, &PresentationSettings::m_dShallowContour,
      &PresentationSettings::m_dSafetyContour,     &PresentationSettings::m_dSafetyDepth,
      &PresentationSettings::m_dDeepContour,       &PresentationSettings::m_dTide,
      &PresentationSettings::m_fClearanceLimit,
  };
  // A record holding a NaN in one of these members differs even from itself.
  for (auto depth : depths)
    if (!(stored.*depth == current.*depth)) return true;
  const bool PresentationSettings::*flags[] = {
      &PresentationSettings::m_bShowDeepSoundings,    &PresentationSettings::m_bShowShallowSoundings,
      &PresentationSettings::m_bShowShallowPattern,   &PresentationSettings::m_bShowInformationPoints,
      &PresentationSettings::m_bShowLightDescription, &PresentationSettings::m_bSymbolizedAreaBoundaries,
      &PresentationSettings::m_bShowTwoShades,        &PresentationSettings::m_bShowCoverageOutline,
  };
  for (auto flag : flags)
    if (stored.*flag != current.*flag) return true;
  // Only this group's count matters; a change to other hidden groups alone still returns false.
  return stored.m_HiddenGroups.count(ContourLabelGroup) != current.m_HiddenGroups.count(ContourLabelGroup);
}

}  // namespace Vyk
