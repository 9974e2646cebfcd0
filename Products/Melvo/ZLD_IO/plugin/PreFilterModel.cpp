/*
 * Turns pre-filter settings into editable control values and back. The constructor spreads the
 * mask over one check per flag entry and prints the threshold as text; Accept parses that text,
 * validates it and rebuilds the mask. Both directions pair checks with flags by position.
 */
#include "PreFilterModel.h"

#include <climits>
#include <cstdio>

namespace VYK::ZLD2 {

const std::array<sPreFilterFlag, kPreFilterFlagCount>& PreFilterFlags() {
  static const std::array<sPreFilterFlag, kPreFilterFlagCount> flags = {{
      {"Depth blocking", 0x1},
      {"Range blocking", 0x2},
      {"Sector blocking", 0x4},
      {"Quality blocking", 0x800},
      {"Heave blocking", 0x8},
      {"Excluded", 0x10},
      {"Brightness test", 0x20},
      {"Colinearity test", 0x40},
      {"Despiked", 0x80},
      {"Reduced", 0x100},
      {"TPE XY blocking", 0x200},
      {"TPE Z blocking", 0x400},
      {"NOT Accepted in Melvo", 0x40000},
  }};
  return flags;
}

int32_t ParseLeadingInt(const std::string& text) {
  std::size_t i = 0;
  // The blanks isspace accepts in the "C" locale.
  while (i < text.size() && (text[i] == ' ' || (text[i] >= '\t' && text[i] <= '\r'))) ++i;
  bool negative = false;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
  int64_t value = 0;
  for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
    value = value * 10 + (text[i] - '0');
    // Capping at 2^31 on every digit keeps the 64-bit value from overflowing however long the text
    // is. The cap is one above INT32_MAX so that "-2147483648" keeps its value; the positive case
    // is trimmed after the sign is applied.
    if (value > static_cast<int64_t>(INT32_MAX) + 1) value = static_cast<int64_t>(INT32_MAX) + 1;
  }
  if (negative) value = -value;
  if (value > INT32_MAX) value = INT32_MAX;
  return static_cast<int32_t>(value);
}

CPreFilterModel::CPreFilterModel(const sPreFilterSettings& settings) : m_settings(settings) {
  for (std::size_t i = 0; i < kPreFilterFlagCount; ++i) checked[i] = (settings.rejectMask & PreFilterFlags()[i].bit) != 0;
  rejectOutliers = settings.rejectOutliers;
  skipRejected = settings.skipRejected;
  char text[16];
  std::snprintf(text, sizeof text, "%d", static_cast<int>(settings.outlierThreshold));
  thresholdText = text;
}

int CPreFilterModel::Accept() {
  const int32_t threshold = ParseLeadingInt(thresholdText);
  // Returns before any setting is written. "99" or text without digits (read as 0) is refused only
  // with the outlier switch on; with it off, the number is stored as it is.
  if (threshold < kMinimumThreshold && rejectOutliers) return kThresholdTooSmallString;
  uint32_t mask = 0;
  for (std::size_t i = 0; i < kPreFilterFlagCount; ++i)
    if (checked[i]) mask |= PreFilterFlags()[i].bit;
  m_settings.rejectMask = mask;
  m_settings.outlierThreshold = threshold;
  m_settings.rejectOutliers = rejectOutliers;
  m_settings.skipRejected = skipRejected;
  return 0;
}

}  // namespace VYK::ZLD2
