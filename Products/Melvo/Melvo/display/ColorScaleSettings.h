#pragma once
// The colour scale settings: per entry key a colour map and legend file, how the map is
// stretched over the values, and per value kind the range shown; and where and whether the
// colour bar is drawn. Owned by the document, shared with the colour scale manager and the
// property pages.

#include <cstdint>
#include <map>
#include <string>

namespace Vyk::DisplayManagers {

class CColorScaleSettings {
 public:
  struct KindRange {
    double minimum = 0;
    double maximum = 0;
    bool reverse = false;
    bool operator==(const KindRange&) const = default;
  };

  struct Entry {
    // 2: the map's own values are shown as they stand; any other value stretches the map over
    // the kind's range.
    static constexpr int32_t kRangeAsMap = 2;
    int32_t rangeMode = 0;
    std::string colorMapFile;
    std::string legendFile;
    uint32_t colorAboveRange = 0x0000FF;  // 0x00BBGGRR
    uint32_t colorBelowRange = 0xFF0000;
    std::map<int32_t, KindRange> ranges;  // by value kind
    bool operator==(const Entry&) const = default;
  };

  // Where the bar stands in the view.
  enum : int32_t { kNotDrawn = 0, kLeft = 1, kRight = 2, kTop = 3, kBottom = 4 };

  // Made with the entries 0 to 3.
  CColorScaleSettings();

  // The entry of the current entry key; null when there is none.
  const Entry* CurrentEntry() const;
  // The range of the current kind in the current entry; null when there is none.
  const KindRange* CurrentRange() const;

  bool operator==(const CColorScaleSettings&) const = default;

  std::map<int32_t, Entry> entries;
  bool shown = true;
  bool keepSize = true;  // a legend that does not fit is hidden rather than shrunk
  int32_t position = kRight;
  int32_t currentKind = 0;
  int32_t currentEntry = 0;
  bool flag = true;  // kept for the property pages
};

}  // namespace Vyk::DisplayManagers
