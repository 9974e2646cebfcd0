/*
 * Copies, compares and edits the chart display settings and writes them out as text, while
 * tracking whether they have changed. Assignment and SetGroupVisible raise the changed flag when
 * they alter something, and nothing here lowers it. Groups are stored by what is hidden, so an
 * empty set means that nothing is hidden. Assignment, comparison and Dump each list the settings
 * by hand, so a new setting has to be added to all three.
 */
#include "MarinerSettings.h"

#include <array>
#include <charconv>

namespace {

// Starts the new line itself, so headings and fields in Dump need no line end of their own and
// Dump adds a single one at the end.
void Line(std::string& out, const char* name) {
  out += "\n\t";
  out += name;
  out += '\t';
}

void Field(std::string& out, const char* name, bool value) {
  Line(out, name);
  out += value ? '1' : '0';
}

// Bool values take the overload above and print as 1 or 0.
void Field(std::string& out, const char* name, int value) {
  Line(out, name);
  out += std::to_string(value);
}

// As "%.*g" prints it in the C locale.
template <class T>
void Field(std::string& out, const char* name, T value, int digits) {
  // to_chars ignores the locale, so the decimal sign is a point everywhere. It writes no
  // terminating zero, which is why the text is appended up to result.ptr.
  Line(out, name);
  std::array<char, 64> buffer{};
  const auto result = std::to_chars(buffer.data(), buffer.data() + buffer.size(), value, std::chars_format::general, digits);
  out.append(buffer.data(), result.ptr);
}

// Joins the numbers with commas and no spaces, as in 3,7,12. An empty set adds nothing, leaving
// the field's name followed by a tab.
template <class Set>
void Members(std::string& out, const Set& set) {
  bool first = true;
  for (const auto member : set) {
    if (!first) out += ',';
    out += std::to_string(member);
    first = false;
  }
}

}  // namespace

CMarinerSettings& CMarinerSettings::operator=(const CMarinerSettings& other) {
  if (this == &other) return *this;
  // The comparison has to come before the copying, since afterwards both sides would be equal. The
  // other object's flag is not copied: it describes that object's history. Assigning equal
  // settings leaves this flag as it was, so an earlier change stays recorded.
  if (!(*this == other)) m_bIsChanged = true;
  m_nViewClass = other.m_nViewClass;
  m_nPresentation = other.m_nPresentation;
  m_bShowShallowPattern = other.m_bShowShallowPattern;
  m_bUseSCAMIN = other.m_bUseSCAMIN;
  m_bSymbolizedAreaBoundaries = other.m_bSymbolizedAreaBoundaries;
  m_dIconScaleFactor = other.m_dIconScaleFactor;
  m_dLineScaleFactor = other.m_dLineScaleFactor;
  m_dTextScaleFactor = other.m_dTextScaleFactor;
  m_bFullLengthSectorLightLines = other.m_bFullLengthSectorLightLines;
  m_bShowCellBorders = other.m_bShowCellBorders;
  m_bShowInformationPoints = other.m_bShowInformationPoints;
  m_bShowLightDescription = other.m_bShowLightDescription;
  m_bShowDeepSoundings = other.m_bShowDeepSoundings;
  m_bShowShallowSoundings = other.m_bShowShallowSoundings;
  m_bShowTwoShades = other.m_bShowTwoShades;
  m_dDeepContour = other.m_dDeepContour;
  m_dShallowContour = other.m_dShallowContour;
  m_dSafetyContour = other.m_dSafetyContour;
  m_dSafetyDepth = other.m_dSafetyDepth;
  m_dTide = other.m_dTide;
  m_dIntertidalContour = other.m_dIntertidalContour;
  m_fAreaTransparency = other.m_fAreaTransparency;
  m_fNonWgs84AreaTransparency = other.m_fNonWgs84AreaTransparency;
  m_bShowScaleWarning = other.m_bShowScaleWarning;
  m_bShowNorthUpWarning = other.m_bShowNorthUpWarning;
  m_bShowCoverageOutline = other.m_bShowCoverageOutline;
  m_HiddenGroups = other.m_HiddenGroups;
  m_HiddenTextGroups = other.m_HiddenTextGroups;
  return *this;
}

// Leaves m_bIsChanged out, so two objects with the same settings are equal whatever their
// histories. Floating-point values are compared exactly, so even the smallest difference counts as
// a change when operator= asks.
bool CMarinerSettings::operator==(const CMarinerSettings& o) const {
  return m_nViewClass == o.m_nViewClass && m_nPresentation == o.m_nPresentation &&
         m_bShowShallowPattern == o.m_bShowShallowPattern && m_bUseSCAMIN == o.m_bUseSCAMIN &&
         m_bSymbolizedAreaBoundaries == o.m_bSymbolizedAreaBoundaries && m_dIconScaleFactor == o.m_dIconScaleFactor &&
         m_dLineScaleFactor == o.m_dLineScaleFactor && m_dTextScaleFactor == o.m_dTextScaleFactor &&
         m_bFullLengthSectorLightLines == o.m_bFullLengthSectorLightLines &&
         m_bShowCellBorders == o.m_bShowCellBorders && m_bShowInformationPoints == o.m_bShowInformationPoints &&
         m_bShowLightDescription == o.m_bShowLightDescription && m_bShowDeepSoundings == o.m_bShowDeepSoundings &&
         m_bShowShallowSoundings == o.m_bShowShallowSoundings && m_bShowTwoShades == o.m_bShowTwoShades &&
         m_dDeepContour == o.m_dDeepContour && m_dShallowContour == o.m_dShallowContour &&
         m_dSafetyContour == o.m_dSafetyContour && m_dSafetyDepth == o.m_dSafetyDepth && m_dTide == o.m_dTide &&
         m_dIntertidalContour == o.m_dIntertidalContour && m_fAreaTransparency == o.m_fAreaTransparency &&
         m_fNonWgs84AreaTransparency == o.m_fNonWgs84AreaTransparency &&
         m_bShowScaleWarning == o.m_bShowScaleWarning && m_bShowNorthUpWarning == o.m_bShowNorthUpWarning &&
         m_bShowCoverageOutline == o.m_bShowCoverageOutline && m_HiddenGroups == o.m_HiddenGroups &&
         m_HiddenTextGroups == o.m_HiddenTextGroups;
}

// Showing a group removes it from the hidden set and hiding inserts it. erase and insert report
// whether the set really changed: hiding group 7 twice gives true, then false, and the second call
// does not touch the flag. Text groups have their own set, which is not affected here.
bool CMarinerSettings::SetGroupVisible(uint32_t group, bool visible) {
  const bool changed = visible ? m_HiddenGroups.erase(group) != 0 : m_HiddenGroups.insert(group).second;
  if (changed) m_bIsChanged = true;
  return changed;
}

// Looks at groups 21, 22 and 24 to 31 and stops at the first visible one. Group 23 is left out, so
// the answer is false when it alone is visible.
bool CMarinerSettings::AnyOtherTextGroupVisible() const {
  if (IsTextGroupVisible(21) || IsTextGroupVisible(22)) return true;
  for (uint16_t group = 24; group <= 31; ++group)
    if (IsTextGroupVisible(group)) return true;
  return false;
}

// Writes the sections in a fixed order, with each field on its own line as tab, name, tab, value.
// The changed flag comes first and is only read, so dumping does not reset it.
std::string CMarinerSettings::Dump() const {
  std::string out = "Dump of Mariner settings\nTrack if settings have changed";
  Field(out, "m_bIsChanged", m_bIsChanged);
  out += "\nPresentation";
  Field(out, "m_nViewClass", m_nViewClass);
  Field(out, "m_nPresentation", m_nPresentation);
  Field(out, "m_bShowShallowPattern", m_bShowShallowPattern);
  Field(out, "m_bUseSCAMIN", m_bUseSCAMIN);
  Field(out, "m_bSymbolizedAreaBoundaries", m_bSymbolizedAreaBoundaries);
  // 17 significant digits are enough to recover a double exactly, and the 9 used further down do
  // the same for a float. The price is that 0.1 prints as 0.10000000000000001.
  Field(out, "m_dIconScaleFactor", m_dIconScaleFactor, 17);
  Field(out, "m_dLineScaleFactor", m_dLineScaleFactor, 17);
  Field(out, "m_dTextScaleFactor", m_dTextScaleFactor, 17);
  out += "\nInformation";
  Field(out, "m_bFullLengthSectorLightLines", m_bFullLengthSectorLightLines);
  Field(out, "m_bShowCellBorders", m_bShowCellBorders);
  Field(out, "m_bShowInformationPoints", m_bShowInformationPoints);
  Field(out, "m_bShowLightDescription", m_bShowLightDescription);
  out += "\nDepth Presentation";
  Field(out, "m_bShowDeepSoundings", m_bShowDeepSoundings);
  Field(out, "m_bShowShallowSoundings", m_bShowShallowSoundings);
  Field(out, "m_bShowTwoShades", m_bShowTwoShades);
  out += "\nDepth Values";
  Field(out, "m_dDeepContour", m_dDeepContour, 17);
  Field(out, "m_dShallowContour", m_dShallowContour, 17);
  Field(out, "m_dSafetyContour", m_dSafetyContour, 17);
  Field(out, "m_dSafetyDepth", m_dSafetyDepth, 17);
  Field(out, "m_dTide", m_dTide, 17);
  Field(out, "m_dIntertidalContour", m_dIntertidalContour, 17);
  out += "\nTransparency Values";
  Field(out, "m_fAreaTransparency", m_fAreaTransparency, 9);
  out += "\nARCS specific settings";
  Field(out, "m_fNonWgs84AreaTransparency", m_fNonWgs84AreaTransparency, 9);
  Field(out, "m_bShowScaleWarning", m_bShowScaleWarning);
  Field(out, "m_bShowNorthUpWarning", m_bShowNorthUpWarning);
  out += "\nHidden Groups";
  // The sets are written without Field, so the line start and tabs are spelled out here to match
  // its layout.
  out += "\n\tm_HiddenGroups\t";
  Members(out, m_HiddenGroups);
  out += "\n\tm_HiddenTextGroups\t";
  Members(out, m_HiddenTextGroups);
  out += "\n";
  return out;
}
