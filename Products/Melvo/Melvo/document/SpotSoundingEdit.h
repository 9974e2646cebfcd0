#pragma once
// The editing of one spot sounding: which class list it offers (plain or golden), which class
// its flags show, the measurement and classification methods of a golden sounding's spot-list
// record, and what OK changes: the sounding's flags, the record's codes (the spot file then
// written back) and the line in the cleaning log. The window over it only shows and picks.

#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <vector>

class CSpotSoundingCache;
struct sSpotRecord;

namespace Vyk::Melvo {

// The sounding as the dialog receives it.
struct sSpotSoundingInput {
  double x = 0.0, y = 0.0, height = 0.0;
  uint16_t flags = 0;
  double tpuHorizontal = 0.0, tpuVertical = 0.0;
};

// The method tables: code and text of each method, in ascending code order.
struct sSpotMethodTables {
  std::map<int, std::string> measurement;
  std::map<int, std::string> classification;
  // "measurementmethods.csv" and "classificationmethods.csv" of the data folder.
  static sSpotMethodTables LoadDefault();
};

class CSpotSoundingEditModel {
 public:
  static constexpr uint16_t kGolden = 0x1000;
  static constexpr uint16_t kClassBits = 0x2C00;

  // What OK did.
  struct sResult {
    bool changed = false;         // false: the dialog ends as cancelled
    uint16_t flags = 0;           // the sounding's flags to store
    bool recordChanged = false;   // the spot-list record got new codes
    std::string logText;          // "Changed sounding at (...)" when changed
    std::string error;            // the spot file or the log could not be written
  };

  // cache: where the sounding's spot-list record is looked up and written back (may be null:
  // no record). surveyPath: the survey whose cleaning log takes the line (empty: none).
  CSpotSoundingEditModel(const sSpotSoundingInput& sounding, CSpotSoundingCache* cache, std::string surveyPath,
                         sSpotMethodTables tables);

  bool IsGolden() const { return (m_sounding.flags & kGolden) != 0; }
  bool HasRecord() const { return m_record != nullptr; }
  // The methods and the time are shown for a golden sounding with a spot-list record only.
  bool ShowsMethods() const { return IsGolden() && HasRecord(); }

  std::vector<std::string> ClassItems() const;
  // The class entry the flags show; -1 none. For a golden sounding with both class bits it is
  // 2, which the list does not hold, so nothing is selected.
  int InitialClass() const { return ClassOfFlags(m_sounding.flags); }
  static int ClassOfFlags(uint16_t flags);
  // The flags with the class entry applied: 0x2C00 cleared, then the entry's bits.
  static uint16_t FlagsWithClass(uint16_t flags, int classIndex);

  // The method lists (empty unless ShowsMethods) and the entries of the record's codes (-1 when
  // a code is not in its table).
  const std::vector<std::pair<int, std::string>>& MeasurementItems() const { return m_measurement; }
  const std::vector<std::pair<int, std::string>>& ClassificationItems() const { return m_classification; }
  int InitialMeasurement() const { return m_initialMeasurement; }
  int InitialClassification() const { return m_initialClassification; }

  std::string EastText() const;    // "%.2lf"
  std::string NorthText() const;
  std::string HeightText() const;
  std::string TpuHorizontalText() const;  // "%.4lf"
  std::string TpuVerticalText() const;
  std::string TimeText() const;

  // OK with the entries picked (-1: none). Applies the changes to the record, writes the spot
  // file back when the record changed and appends the log line when anything changed.
  sResult Accept(int classIndex, int measurementIndex, int classificationIndex);

 private:
  sSpotSoundingInput m_sounding;
  CSpotSoundingCache* m_cache;
  sSpotRecord* m_record = nullptr;
  std::string m_surveyPath;
  std::vector<std::pair<int, std::string>> m_measurement, m_classification;
  int m_initialMeasurement = -1, m_initialClassification = -1;
};

// A number printed with a fixed count of decimals, with a point whatever the locale.
std::string FixedText(double value, int decimals);

}  // namespace Vyk::Melvo
