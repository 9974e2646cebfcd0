#pragma once
// The pre-filter of the KVD import as the "Pre-filter data" dialog edits it: which status bits
// reject a sounding, the outlier switch and threshold, and whether rejected soundings are left
// out. Plain logic, so the window over it only fills and reads its controls.

#include <array>
#include <cstdint>
#include <string>

namespace VYK::ZLD2 {

// The values the pre-filter dialog edits, with the defaults of a new import.
struct sPreFilterSettings {
  uint32_t rejectMask = 0;
  bool rejectOutliers = true;
  int32_t outlierThreshold = 10000;
  bool skipRejected = true;
  bool operator==(const sPreFilterSettings&) const = default;
};

// One entry of the flag list: its text and the status bit it stands for.
struct sPreFilterFlag {
  const char* text;
  uint32_t bit;
};

inline constexpr std::size_t kPreFilterFlagCount = 13;
// The flag list in display order. The import inverts the accepted bit 0x40000 before testing
// the mask, so the last entry rejects soundings that were not accepted.
const std::array<sPreFilterFlag, kPreFilterFlagCount>& PreFilterFlags();

// A decimal integer read as the C library's atoi reads it: leading blanks, an optional sign,
// then digits; 0 when there are none. Values beyond the 32-bit range saturate.
int32_t ParseLeadingInt(const std::string& text);

// The dialog's state between opening and OK.
class CPreFilterModel {
 public:
  // Thresholds below this are refused while the outlier switch is on.
  static constexpr int32_t kMinimumThreshold = 100;
  // The string-table entry shown when the threshold is refused.
  static constexpr int kThresholdTooSmallString = 11;

  explicit CPreFilterModel(const sPreFilterSettings& settings = {});

  // The controls' values: one check per flag entry, the two boxes and the threshold text.
  std::array<bool, kPreFilterFlagCount> checked{};
  bool rejectOutliers = true;
  bool skipRejected = true;
  std::string thresholdText;

  // OK: 0 when the values were taken over as the settings; else the string entry to show, and
  // the settings stay as they were (the mask included), so Cancel afterwards keeps them.
  int Accept();
  // The settings: those given until an Accept passed.
  const sPreFilterSettings& Settings() const { return m_settings; }

 private:
  sPreFilterSettings m_settings;
};

}  // namespace VYK::ZLD2
