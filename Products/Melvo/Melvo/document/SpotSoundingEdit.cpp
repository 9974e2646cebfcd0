/*
 * Holds the state behind editing one spot sounding: the sounding's values as text, its class as a
 * list index, and the matching record of the spot file if the cache finds one. Class indices and
 * flag bits are converted both ways through tables whose order must agree. Accept compares the
 * chosen indices with the initial ones, changes the record, saves the spot file and appends to the
 * cleaning log. The new flags are only returned in the result; putting them into the cache or the
 * model is left to the caller.
 */
#include "SpotSoundingEdit.h"

#include <charconv>
#include <cmath>

#include "CleaningLog.h"
#include "SpotSoundingCache.h"

namespace Vyk::Melvo {

namespace {

// The position in this list is the class index, so the order must match kPlainBits and the numbers
// ClassOfFlags returns.
const char* const kPlainClasses[] = {"Deep Spotsounding",  "Shallow Spotsounding", "Regular Spotsounding",
                                     "Saddle Spotsounding", "Ridge Spotsounding",  "Valley Spotsounding"};
const char* const kGoldenClasses[] = {"Deep Golden Sounding", "Shallow Golden Sounding"};

// The class bits of each entry (0x2C00 cleared first) and, for golden soundings, the record's
// class code of each entry.
constexpr uint16_t kPlainBits[] = {0x0400, 0x0800, 0x0000, 0x2000, 0x2800, 0x2400};
// Indexed by the same class index as kGoldenClassCodes; the two must be extended together.
constexpr uint16_t kGoldenBits[] = {0x0400, 0x0800, 0x0C00};
constexpr int kGoldenClassCodes[] = {11, 10, 12};

// Turns the map into a list in ascending code order. The indices passed to Accept are positions in
// this list, not codes.
std::vector<std::pair<int, std::string>> Items(const std::map<int, std::string>& table) {
  return {table.begin(), table.end()};
}

// Gives -1 when the table lacks the code. Accept then sees no change as long as the choice stays
// at -1.
int IndexOfCode(const std::vector<std::pair<int, std::string>>& items, int code) {
  for (std::size_t i = 0; i < items.size(); ++i)
    if (items[i].first == code) return static_cast<int>(i);
  return -1;
}

bool ValidIndex(int index, std::size_t size) { return index >= 0 && static_cast<std::size_t>(index) < size; }

}  // namespace

// Independent of the locale. The buffer holds the longest finite double, 309 digits before the
// point, with decimals to spare; a request that does not fit gives empty text. to_chars writes no
// terminator, hence the construction from a range.
std::string FixedText(double value, int decimals) {
  if (!std::isfinite(value)) return std::isnan(value) ? "nan" : (value < 0 ? "-inf" : "inf");
  char text[400];
  auto [end, ec] = std::to_chars(text, text + sizeof text, value, std::chars_format::fixed, decimals);
  if (ec != std::errc()) return {};
  return std::string(text, end);
}

sSpotMethodTables sSpotMethodTables::LoadDefault() {
  return {LoadMethodTable(MethodTablePath("measurementmethods.csv")),
          LoadMethodTable(MethodTablePath("classificationmethods.csv"))};
}

CSpotSoundingEditModel::CSpotSoundingEditModel(const sSpotSoundingInput& sounding, CSpotSoundingCache* cache,
                                               std::string surveyPath, sSpotMethodTables tables)
    : m_sounding(sounding), m_cache(cache), m_surveyPath(std::move(surveyPath)) {
  if (m_cache) {
    // The cache hands out its records read-only; this edit owns the change of one of them.
    m_record = const_cast<sSpotRecord*>(m_cache->FindSpot(sounding.x, sounding.y, sounding.height));
  }
  // m_record must be set before this test, because the block dereferences it: ShowsMethods may be
  // true only when a record was found. The pointer goes into the cache's list, so reloading the
  // spot file during the edit would invalidate it.
  if (ShowsMethods()) {
    m_measurement = Items(tables.measurement);
    m_classification = Items(tables.classification);
    m_initialMeasurement = IndexOfCode(m_measurement, m_record->MeasurementMethod());
    m_initialClassification = IndexOfCode(m_classification, m_record->ClassificationMethod());
  }
}

std::vector<std::string> CSpotSoundingEditModel::ClassItems() const {
  if (IsGolden()) return {std::begin(kGoldenClasses), std::end(kGoldenClasses)};
  return {std::begin(kPlainClasses), std::end(kPlainClasses)};
}

// Inverse of FlagsWithClass for valid classes. A golden sounding without class bits gives -1,
// while a plain one counts as regular, index 2.
int CSpotSoundingEditModel::ClassOfFlags(uint16_t flags) {
  const bool deep = flags & 0x0400, shallow = flags & 0x0800;
  if (flags & kGolden) {
    if (flags & 0x2000) return -1;  // golden soundings have no shape classes
    if (deep && shallow) return 2;
    return deep ? 0 : shallow ? 1 : -1;
  }
  if (flags & 0x2000) return deep ? 5 : shallow ? 4 : 3;
  return deep ? 0 : shallow ? 1 : 2;
}

// The old class is removed first, so classes never mix: 0x0600 with index 4 becomes 0x0200 and
// then 0x2A00. An index outside the table leaves the class bits cleared.
uint16_t CSpotSoundingEditModel::FlagsWithClass(uint16_t flags, int classIndex) {
  flags = static_cast<uint16_t>(flags & ~kClassBits);
  if (flags & kGolden) {
    if (ValidIndex(classIndex, std::size(kGoldenBits))) flags |= kGoldenBits[classIndex];
  } else if (ValidIndex(classIndex, std::size(kPlainBits))) {
    flags |= kPlainBits[classIndex];
  }
  return flags;
}

std::string CSpotSoundingEditModel::EastText() const { return FixedText(m_sounding.x, 2); }
std::string CSpotSoundingEditModel::NorthText() const { return FixedText(m_sounding.y, 2); }
std::string CSpotSoundingEditModel::HeightText() const { return FixedText(m_sounding.height, 2); }
std::string CSpotSoundingEditModel::TpuHorizontalText() const { return FixedText(m_sounding.tpuHorizontal, 4); }
std::string CSpotSoundingEditModel::TpuVerticalText() const { return FixedText(m_sounding.tpuVertical, 4); }
std::string CSpotSoundingEditModel::TimeText() const { return m_record ? m_record->TimeText() : std::string(); }

// Works on indices, and a negative or out-of-range choice changes nothing in the record. Without
// any change it returns before the file and the log are touched.
CSpotSoundingEditModel::sResult CSpotSoundingEditModel::Accept(int classIndex, int measurementIndex,
                                                               int classificationIndex) {
  sResult result;
  result.flags = m_sounding.flags;
  const bool classChanged = classIndex != InitialClass() && classIndex >= 0;
  if (classChanged) result.flags = FlagsWithClass(m_sounding.flags, classIndex);
  result.changed = classChanged;

  if (ShowsMethods()) {
    // The class code goes into the record only together with a class change, so editing just a
    // method leaves the stored code alone.
    if (classChanged && ValidIndex(classIndex, std::size(kGoldenClassCodes))) {
      m_record->SetClassCode(kGoldenClassCodes[classIndex]);
      result.recordChanged = true;
    }
    if (measurementIndex != m_initialMeasurement && ValidIndex(measurementIndex, m_measurement.size())) {
      m_record->SetMeasurementMethod(m_measurement[static_cast<std::size_t>(measurementIndex)].first);
      result.recordChanged = true;
    }
    if (classificationIndex != m_initialClassification && ValidIndex(classificationIndex, m_classification.size())) {
      m_record->SetClassificationMethod(m_classification[static_cast<std::size_t>(classificationIndex)].first);
      result.recordChanged = true;
    }
    result.changed = result.changed || result.recordChanged;
  }
  if (!result.changed) return result;

  // The spot file is rewritten only when one of the record's fields changed. A failed write does
  // not undo the edit; it fills the error text, and the log line is still attempted.
  if (result.recordChanged && !m_cache->SaveSpotFile())
    result.error = "The spot-sounding file \"" + m_cache->SpotFile() + "\" could not be written.";
  result.logText = "Changed sounding at (" + FixedText(m_sounding.x, 5) + ", " + FixedText(m_sounding.y, 5) + ", " +
                   FixedText(m_sounding.height, 5) + ")";
  // An empty survey path skips the log. If both writes fail, the two messages are joined by a line
  // break.
  if (!m_surveyPath.empty() && !Vyk::Melvo::Filters::AppendCleaningLog(m_surveyPath, result.logText)) {
    if (!result.error.empty()) result.error += "\n";
    result.error += "The cleaning log \"" + Vyk::Melvo::Filters::CleaningLogPath(m_surveyPath) +
                    "\" could not be written.";
  }
  // Later OKs compare against what is now stored.
  m_sounding.flags = result.flags;
  // The indices are read back from the record rather than taken from the arguments, so a choice
  // that was rejected as invalid does not become the new starting point.
  if (ShowsMethods()) {
    m_initialMeasurement = IndexOfCode(m_measurement, m_record->MeasurementMethod());
    m_initialClassification = IndexOfCode(m_classification, m_record->ClassificationMethod());
  }
  return result;
}

}  // namespace Vyk::Melvo
