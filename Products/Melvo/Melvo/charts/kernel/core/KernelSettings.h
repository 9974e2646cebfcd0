#pragma once
// The chart kernel's single-precision record of the mariner's display choices, which the
// conditional symbology reads while it builds the presentation of a cell. The kernel holds one
// with the defaults; every view starts from a copy and is filled from its mariner settings; a
// view keeps, per cell, the record its presentation was built with and rebuilds the cell when
// Differs says the current one would draw it differently.
//
// Header-only and dependent on nothing but the standard library, so the chart input, the
// presentation procedures and the kernel share this one record (the chart input knows it as
// PresentationSettings).

#include <cstdint>
#include <map>
#include <set>
#include <string>

namespace Vyk {

class CKernelSettings {
 public:
  // The viewing group of the depth-contour labels: hidden by default.
  static constexpr uint32_t ContourLabelGroup = 33021;

  CKernelSettings() = default;

  // True when a cell built with `stored` could look different built with `current`: one of the
  // seven depths differs (a NaN always differs), one of the compared flags differs, or the
  // contour labels are hidden in one and not the other. The other fields act at drawing time.
  static bool Differs(const CKernelSettings& stored, const CKernelSettings& current) {
    // Written as "not equal" so that a NaN on either side differs.
    const float CKernelSettings::*const depths[] = {
        &CKernelSettings::m_dIntertidalContour, &CKernelSettings::m_dShallowContour,
        &CKernelSettings::m_dSafetyContour,     &CKernelSettings::m_dSafetyDepth,
        &CKernelSettings::m_dDeepContour,       &CKernelSettings::m_dTide,
        &CKernelSettings::m_fClearanceLimit,
    };
    for (auto depth : depths)
      if (!(stored.*depth == current.*depth)) return true;
    const bool CKernelSettings::*const flags[] = {
        &CKernelSettings::m_bShowDeepSoundings,    &CKernelSettings::m_bShowShallowSoundings,
        &CKernelSettings::m_bShowShallowPattern,   &CKernelSettings::m_bShowInformationPoints,
        &CKernelSettings::m_bShowLightDescription, &CKernelSettings::m_bSymbolizedAreaBoundaries,
        &CKernelSettings::m_bShowTwoShades,        &CKernelSettings::m_bShowCoverageOutline,
    };
    for (auto flag : flags)
      if (stored.*flag != current.*flag) return true;
    return stored.m_HiddenGroups.count(ContourLabelGroup) != current.m_HiddenGroups.count(ContourLabelGroup);
  }

  // The snapshot test of the kernel view: true when a cell symbolised with one record must be
  // symbolised again for the other. Not an equality of all fields (see Differs).
  friend bool operator!=(const CKernelSettings& a, const CKernelSettings& b) { return Differs(a, b); }

  // Copies the mariner's choices (any record with the mariner settings' member names). The
  // clearance limit and the named values keep their values.
  template <class Mariner>
  void FillFromMarinerSettings(const Mariner& mariner) {
    m_dIntertidalContour = static_cast<float>(mariner.m_dIntertidalContour);
    m_dShallowContour = static_cast<float>(mariner.m_dShallowContour);
    m_dSafetyDepth = static_cast<float>(mariner.m_dSafetyDepth);
    m_dSafetyContour = static_cast<float>(mariner.m_dSafetyContour);
    m_dDeepContour = static_cast<float>(mariner.m_dDeepContour);
    m_dTide = static_cast<float>(mariner.m_dTide);
    m_bShowDeepSoundings = mariner.m_bShowDeepSoundings;
    m_bShowInformationPoints = mariner.m_bShowInformationPoints;
    m_bShowLightDescription = mariner.m_bShowLightDescription;
    m_bShowShallowPattern = mariner.m_bShowShallowPattern;
    m_bShowShallowSoundings = mariner.m_bShowShallowSoundings;
    m_bSymbolizedAreaBoundaries = mariner.m_bSymbolizedAreaBoundaries;
    m_bShowTwoShades = mariner.m_bShowTwoShades;
    m_bFullLengthSectorLightLines = mariner.m_bFullLengthSectorLightLines;
    m_bUseSCAMIN = mariner.m_bUseSCAMIN;
    m_bShowCoverageOutline = mariner.m_bShowCoverageOutline;
    m_nViewClass = mariner.m_nViewClass;
    m_HiddenGroups = mariner.m_HiddenGroups;
    m_HiddenTextGroups = mariner.m_HiddenTextGroups;
  }

  float m_dIntertidalContour = 0.0f;  // metres
  float m_dShallowContour = 2.0f;
  float m_dSafetyDepth = 10.0f;
  float m_dSafetyContour = 10.0f;
  float m_dDeepContour = 20.0f;
  float m_dTide = 0.0f;  // added to the depth attributes before they are compared
  // The Inland bridges' vertical clearance (attribute 181) is tested against it. No mariner
  // setting feeds it.
  float m_fClearanceLimit = 5.0f;
  bool m_bShowDeepSoundings = true;
  bool m_bShowInformationPoints = true;
  bool m_bShowLightDescription = true;
  bool m_bShowShallowPattern = false;
  bool m_bShowShallowSoundings = true;
  bool m_bSymbolizedAreaBoundaries = true;
  bool m_bShowTwoShades = false;
  bool m_bFullLengthSectorLightLines = false;
  bool m_bUseSCAMIN = true;
  // Also the cross-cell depth search: the areas under an object are looked up in the cells the
  // view draws before the object's own cell.
  bool m_bShowCoverageOutline = true;
  int32_t m_nViewClass = 1;
  std::set<uint32_t> m_HiddenGroups{ContourLabelGroup};
  std::set<uint16_t> m_HiddenTextGroups;
  // Carried through copies, never compared; nothing in the kernel reads them yet.
  std::map<std::string, int32_t> m_NamedValues;
};

// The chart input's and the presentation procedures' name for the same record.
using PresentationSettings = CKernelSettings;

}  // namespace Vyk
