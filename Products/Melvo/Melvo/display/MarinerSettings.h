#pragma once
// The mariner's chart display settings of one viewport: symbol set, symbol, line and text sizes,
// safety depths and contours, which soundings show, area opacity, and the hidden viewing and text
// groups. The chart display manager hands them to the kernel view and the view's canvases; the
// record tracks whether anything changed since its owner last cleared the flag.

#include <cstdint>
#include <set>
#include <string>

class CMarinerSettings {
 public:
  CMarinerSettings() = default;
  CMarinerSettings(const CMarinerSettings&) = default;
  // Copies every value but the changed flag; marks this record changed when the values differ
  // (a record already marked stays marked).
  CMarinerSettings& operator=(const CMarinerSettings& other);
  // Every value but the changed flag, the two sets included.
  bool operator==(const CMarinerSettings& other) const;

  // Set whenever a value of the record changes; the viewport clears it once its managers know.
  bool m_bIsChanged = true;
  int m_nViewClass = 2;
  // 0 simplified symbols, 1 paper chart, 2 paper chart with the "RODARAVEV" style.
  int m_nPresentation = 1;
  bool m_bShowShallowPattern = false;
  bool m_bUseSCAMIN = true;
  bool m_bSymbolizedAreaBoundaries = true;
  double m_dIconScaleFactor = 0.6;
  double m_dLineScaleFactor = 0.6;
  double m_dTextScaleFactor = 0.6;
  bool m_bFullLengthSectorLightLines = false;
  bool m_bShowCellBorders = false;
  bool m_bShowInformationPoints = false;
  bool m_bShowLightDescription = false;
  bool m_bShowDeepSoundings = true;
  bool m_bShowShallowSoundings = true;
  bool m_bShowTwoShades = false;
  double m_dDeepContour = 25.0;     // metres
  double m_dShallowContour = 5.0;
  double m_dSafetyContour = 20.0;
  double m_dSafetyDepth = 20.0;
  double m_dTide = 0.0;
  double m_dIntertidalContour = 0.0;
  float m_fAreaTransparency = 1.0f;  // opacity of area fills, 1 opaque
  float m_fNonWgs84AreaTransparency = 0.25f;
  bool m_bShowScaleWarning = true;
  bool m_bShowNorthUpWarning = true;
  bool m_bShowCoverageOutline = true;
  std::set<uint32_t> m_HiddenGroups;       // hidden viewing groups
  std::set<uint16_t> m_HiddenTextGroups;   // hidden text groups

  // Each setter returns false and changes nothing when the value is the one held (floating
  // values compare exactly); otherwise it stores the value, marks the record and returns true.
  bool SetViewClass(int value) { return Assign(m_nViewClass, value); }
  bool SetPresentation(int value) { return Assign(m_nPresentation, value); }
  bool SetShowShallowPattern(bool value) { return Assign(m_bShowShallowPattern, value); }
  bool SetUseSCAMIN(bool value) { return Assign(m_bUseSCAMIN, value); }
  bool SetSymbolizedAreaBoundaries(bool value) { return Assign(m_bSymbolizedAreaBoundaries, value); }
  bool SetIconScaleFactor(double value) { return Assign(m_dIconScaleFactor, value); }
  bool SetLineScaleFactor(double value) { return Assign(m_dLineScaleFactor, value); }
  bool SetTextScaleFactor(double value) { return Assign(m_dTextScaleFactor, value); }
  bool SetFullLengthSectorLightLines(bool value) { return Assign(m_bFullLengthSectorLightLines, value); }
  bool SetShowCellBorders(bool value) { return Assign(m_bShowCellBorders, value); }
  bool SetShowInformationPoints(bool value) { return Assign(m_bShowInformationPoints, value); }
  bool SetShowLightDescription(bool value) { return Assign(m_bShowLightDescription, value); }
  bool SetShowDeepSoundings(bool value) { return Assign(m_bShowDeepSoundings, value); }
  bool SetShowShallowSoundings(bool value) { return Assign(m_bShowShallowSoundings, value); }
  bool SetShowTwoShades(bool value) { return Assign(m_bShowTwoShades, value); }
  bool SetDeepContour(double value) { return Assign(m_dDeepContour, value); }
  bool SetShallowContour(double value) { return Assign(m_dShallowContour, value); }
  bool SetSafetyContour(double value) { return Assign(m_dSafetyContour, value); }
  bool SetSafetyDepth(double value) { return Assign(m_dSafetyDepth, value); }
  bool SetTide(double value) { return Assign(m_dTide, value); }
  bool SetIntertidalContour(double value) { return Assign(m_dIntertidalContour, value); }
  bool SetAreaTransparency(float value) { return Assign(m_fAreaTransparency, value); }
  bool SetNonWgs84AreaTransparency(float value) { return Assign(m_fNonWgs84AreaTransparency, value); }
  bool SetShowScaleWarning(bool value) { return Assign(m_bShowScaleWarning, value); }
  bool SetShowNorthUpWarning(bool value) { return Assign(m_bShowNorthUpWarning, value); }
  bool SetShowCoverageOutline(bool value) { return Assign(m_bShowCoverageOutline, value); }

  bool GetIsChanged() const { return m_bIsChanged; }
  int GetViewClass() const { return m_nViewClass; }
  int GetPresentation() const { return m_nPresentation; }
  bool GetShowShallowPattern() const { return m_bShowShallowPattern; }
  bool GetUseSCAMIN() const { return m_bUseSCAMIN; }
  bool GetSymbolizedAreaBoundaries() const { return m_bSymbolizedAreaBoundaries; }
  double GetIconScaleFactor() const { return m_dIconScaleFactor; }
  double GetLineScaleFactor() const { return m_dLineScaleFactor; }
  double GetTextScaleFactor() const { return m_dTextScaleFactor; }
  bool GetFullLengthSectorLightLines() const { return m_bFullLengthSectorLightLines; }
  bool GetShowCellBorders() const { return m_bShowCellBorders; }
  bool GetShowInformationPoints() const { return m_bShowInformationPoints; }
  bool GetShowLightDescription() const { return m_bShowLightDescription; }
  bool GetShowDeepSoundings() const { return m_bShowDeepSoundings; }
  bool GetShowShallowSoundings() const { return m_bShowShallowSoundings; }
  bool GetShowTwoShades() const { return m_bShowTwoShades; }
  double GetDeepContour() const { return m_dDeepContour; }
  double GetShallowContour() const { return m_dShallowContour; }
  double GetSafetyContour() const { return m_dSafetyContour; }
  double GetSafetyDepth() const { return m_dSafetyDepth; }
  double GetTide() const { return m_dTide; }
  double GetIntertidalContour() const { return m_dIntertidalContour; }
  float GetAreaTransparency() const { return m_fAreaTransparency; }
  float GetNonWgs84AreaTransparency() const { return m_fNonWgs84AreaTransparency; }
  bool GetShowScaleWarning() const { return m_bShowScaleWarning; }
  bool GetShowNorthUpWarning() const { return m_bShowNorthUpWarning; }
  bool GetShowCoverageOutline() const { return m_bShowCoverageOutline; }
  const std::set<uint32_t>& GetHiddenGroups() const { return m_HiddenGroups; }
  const std::set<uint16_t>& GetHiddenTextGroups() const { return m_HiddenTextGroups; }

  // Visible false hides the group, true shows it; true, and the record marked, only when the
  // set changed.
  bool SetGroupVisible(uint32_t group, bool visible);
  bool IsGroupVisible(uint32_t group) const { return m_HiddenGroups.count(group) == 0; }
  bool IsTextGroupVisible(uint16_t group) const { return m_HiddenTextGroups.count(group) == 0; }
  // Whether any of the text groups 21, 22 and 24 to 31 shows (23, the light descriptions, is
  // governed by m_bShowLightDescription).
  bool AnyOtherTextGroupVisible() const;

  void HideGroup(uint32_t group) { SetGroupVisible(group, false); }
  void ShowGroup(uint32_t group) { SetGroupVisible(group, true); }
  void HideTextGroup(uint16_t group) {
    if (m_HiddenTextGroups.insert(group).second) m_bIsChanged = true;
  }
  void ShowTextGroup(uint16_t group) {
    if (m_HiddenTextGroups.erase(group) != 0) m_bIsChanged = true;
  }

  // The record as text under its headings, one tab-separated line per field; numbers written
  // the same whatever the locale (doubles with 17 significant digits, floats with 9).
  std::string Dump() const;

 private:
  template <class T>
  bool Assign(T& field, T value) {
    if (field == value) return false;
    field = value;
    m_bIsChanged = true;
    return true;
  }
};
