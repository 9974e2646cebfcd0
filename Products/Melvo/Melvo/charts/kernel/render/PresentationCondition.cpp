/*
 * Decides whether a presentation passes the display settings, the view scale and, in the dated
 * condition, the feature's dates, and writes a presentation out as diagnostic text. Dates from the
 * clock and from the attributes are reduced to one day number, so start and end tests are plain
 * integer comparisons; only the period test turns the number back into month and day. The dated
 * condition reuses the two protected tests of the standard one and puts its own between them.
 * Attribute text that cannot be parsed removes its own test and leaves the others in force.
 */
#include "PresentationCondition.h"

#include <chrono>
#include <ctime>
#include <optional>

#include "Features.h"

namespace Vyk {

namespace {

constexpr int kDATEND = 85;
constexpr int kDATSTA = 86;
constexpr int kPEREND = 118;
constexpr int kPERSTA = 119;
// Links the two day counts: DayNumber adds it and DateOf subtracts it. 1 January 2000 is 10957
// days after the epoch, which gives 2451545.
constexpr int32_t kJulianDayOfUnixEpoch = 2440588;

// The inverse of DayNumber. The number is widened to a signed 64-bit value before the subtraction,
// so a day before 1970 gives a negative count instead of wrapping round.
std::chrono::year_month_day DateOf(uint32_t dayNumber) {
  return std::chrono::year_month_day{std::chrono::sys_days{std::chrono::days{int64_t(dayNumber) - kJulianDayOfUnixEpoch}}};
}

// The attribute as text: a text as it stands, an integer in decimal; nothing for the rest.
std::optional<std::string> TextOf(const S57::CFeature& feature, int code) {
  const auto it = feature.attributes.find(code);
  if (it == feature.attributes.end()) return std::nullopt;
  if (const auto* text = std::get_if<std::string>(&it->second)) return *text;
  // A date stored as the integer 20240501 becomes eight digits here and then parses like a textual
  // one.
  if (const auto* number = std::get_if<int32_t>(&it->second)) return std::to_string(*number);
  return std::nullopt;
}

// Decimal digits only, as a number; nothing for any other character or an empty text.
std::optional<unsigned> Digits(const std::string& text, std::size_t first, std::size_t count) {
  if (first + count > text.size() || count == 0) return std::nullopt;
  unsigned value = 0;
  for (std::size_t i = first; i < first + count; ++i) {
    if (text[i] < '0' || text[i] > '9') return std::nullopt;
    value = value * 10 + unsigned(text[i] - '0');
  }
  return value;
}

// CCYYMMDD as a day number; nothing when it is not a valid calendar date.
std::optional<uint32_t> ParseDate(const std::string& text) {
  if (text.size() != 8) return std::nullopt;
  const auto year = Digits(text, 0, 4);
  const auto month = Digits(text, 4, 2);
  const auto day = Digits(text, 6, 2);
  if (!year || !month || !day) return std::nullopt;
  const std::chrono::year_month_day date{std::chrono::year(int(*year)), std::chrono::month(*month), std::chrono::day(*day)};
  // Eight digits are not enough: 20230229 gets this far and is refused because that February has
  // 28 days.
  if (!date.ok()) return std::nullopt;
  return DayNumber(int(*year), *month, *day);
}

// Whether value lies from first to last inclusive, wrapping over the end of the cycle when last
// is before first.
bool InCyclicRange(unsigned value, unsigned first, unsigned last) {
  // With 1101 to 331 (November to March) first is the larger, so 115 passes by the second
  // comparison and 601 fails both.
  return first <= last ? value >= first && value <= last : value >= first || value <= last;
}

// The periodic test. True when the period cannot be read (it then counts as absent).
bool WithinPeriod(const std::string& start, const std::string& end, uint32_t date) {
  if (start.size() != end.size()) return true;
  const auto today = DateOf(date);
  const unsigned month = unsigned(today.month());
  const unsigned day = unsigned(today.day());
  // Both ends must start with the dashes that stand for "every year". If only one of two
  // six-character texts does, the CCYYMM branch below meets a dash where it needs a digit and the
  // period counts as absent.
  const bool periodic = start.rfind("--", 0) == 0 && end.rfind("--", 0) == 0;
  if (start.size() == 6 && periodic) {
    const auto m1 = Digits(start, 2, 2), d1 = Digits(start, 4, 2);
    const auto m2 = Digits(end, 2, 2), d2 = Digits(end, 4, 2);
    if (!m1 || !d1 || !m2 || !d2) return true;
    // Month and day are joined into one ordered number: --0415 to --1015 becomes 415 to 1015, and
    // 20 May, 520, lies within.
    return InCyclicRange(month * 100 + day, *m1 * 100 + *d1, *m2 * 100 + *d2);
  }
  if (start.size() == 4 && periodic) {
    const auto m1 = Digits(start, 2, 2), m2 = Digits(end, 2, 2);
    if (!m1 || !m2) return true;
    return InCyclicRange(month, *m1, *m2);
  }
  if (start.size() == 6) {
    // CCYYMM: whole months, both included.
    const auto y1 = Digits(start, 0, 4), m1 = Digits(start, 4, 2);
    const auto y2 = Digits(end, 0, 4), m2 = Digits(end, 4, 2);
    if (!y1 || !m1 || !y2 || !m2 || *m1 < 1 || *m1 > 12 || *m2 < 1 || *m2 > 12) return true;
    // Months are counted in one run across the years, so December and the following January differ
    // by one: March 2024 is 2024 * 12 + 2 = 24290. This range has years and therefore does not
    // wrap.
    const unsigned here = unsigned(int(today.year())) * 12 + month - 1;
    return here >= *y1 * 12 + *m1 - 1 && here <= *y2 * 12 + *m2 - 1;
  }
  return true;
}

}  // namespace

// Makes no check of its own; ParseDate tests the date with ok() before it calls this.
uint32_t DayNumber(int year, unsigned month, unsigned day) {
  const std::chrono::sys_days days{std::chrono::year_month_day{std::chrono::year(year), std::chrono::month(month), std::chrono::day(day)}};
  return static_cast<uint32_t>(days.time_since_epoch().count() + kJulianDayOfUnixEpoch);
}

uint32_t LocalDateClock::Today() const {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  // tm_year counts from 1900 and tm_mon from 0, hence the two additions.
  return DayNumber(local.tm_year + 1900, unsigned(local.tm_mon + 1), unsigned(local.tm_mday));
}

bool StandardPresentationCondition::PassesCategoryAndGroup(const CPresentation& presentation) const {
  // The view class is an inclusive limit: a category equal to it is still drawn.
  if (presentation.displayCategory > m_settings->m_nViewClass) return false;
  return !m_settings->m_HiddenGroups.count(static_cast<uint32_t>(presentation.viewingGroup));
}

bool StandardPresentationCondition::PassesScaleMinimum(const CPresentation& presentation) const {
  // Both values are scale denominators, so a larger one means a smaller scale. With a minimum of
  // 50000 a view at 25000 or 50000 passes and one at 100000 fails.
  return presentation.noScaleMinimum || !m_settings->m_bUseSCAMIN ||
         m_scale <= static_cast<uint32_t>(presentation.scaleMinimum);
}

bool StandardPresentationCondition::Evaluate(const CPresentation& presentation) {
  return PassesCategoryAndGroup(presentation) && PassesScaleMinimum(presentation);
}

// Each bound is tested alone and includes its own day, so a feature with only a start date stays
// valid from that day on. The period is tested only when both of its ends are present.
bool DatePresentationCondition::FeatureValidOn(const S57::CFeature& feature, uint32_t date) {
  if (const auto text = TextOf(feature, kDATSTA)) {
    const auto start = ParseDate(*text);
    if (start && date < *start) return false;
  }
  if (const auto text = TextOf(feature, kDATEND)) {
    const auto end = ParseDate(*text);
    if (end && date > *end) return false;
  }
  const auto start = TextOf(feature, kPERSTA);
  const auto end = TextOf(feature, kPEREND);
  if (start && end) return WithinPeriod(*start, *end, date);
  return true;
}

bool DatePresentationCondition::Evaluate(const CPresentation& presentation) {
  if (!PassesCategoryAndGroup(presentation)) return false;
  // A presentation with no feature has no dates to fail. The date was fixed in the constructor, so
  // a condition gives the same answer even if midnight passes while it is in use.
  if (presentation.feature && !FeatureValidOn(*presentation.feature, m_date)) return false;
  return PassesScaleMinimum(presentation);
}

namespace {

// Each word brings its own comma and blank, so an unknown kind adds nothing to the line, not even
// a stray separator.
const char* LineKindWord(int32_t kind) {
  switch (kind) {
    case LineSolid: return "solid, ";
    case LineDashed: return "dahed, ";
    case LineDotted: return "dotted, ";
    case LineComplex: return "complex, ";
    case LineInvisible: return "invisible, ";
    default: return "";
  }
}

std::string InstructionText(const CInstruction& instruction) {
  switch (instruction.Kind()) {
    case InstructionSymbol:
      return "symbol, index" + std::to_string(std::get<CSymbolInstruction>(instruction).index);
    case InstructionLine: {
      std::string text = "line, elements: ";
      for (const auto& segment : std::get<CLineInstruction>(instruction).segments)
        text += std::string(LineKindWord(segment.kind)) + "color " + std::to_string(segment.value) + ", thickness " +
                std::to_string(segment.width) + "; ";
      return text;
    }
    case InstructionFill: return "solid fill";
    case InstructionPattern: return "complex fill";
    case InstructionLabel: return "label";
    case InstructionSounding: return "sounding";
    case InstructionSector: return "sector light";
  }
  // A kind outside the cases gives an empty text; PresentationText still writes its indented line,
  // so lines and instructions stay in step.
  return {};
}

}  // namespace

std::string PresentationText(const CPresentation& presentation) {
  // The label "group" carries the display category and "view group" the viewing group. The
  // priority is printed as an unsigned 16-bit number, so -1 would appear as 65535.
  std::string text = "priority " + std::to_string(static_cast<uint16_t>(presentation.displayPriority)) + ", group " +
                     std::to_string(static_cast<uint16_t>(presentation.displayCategory)) + ", view group " +
                     std::to_string(static_cast<uint32_t>(presentation.viewingGroup)) + ", scamin " +
                     std::to_string(static_cast<uint32_t>(presentation.scaleMinimum)) + ", always visible : " +
                     (presentation.noScaleMinimum ? "yes" : "no") + ", over radar : " +
                     (presentation.overRadar == 1 ? "yes" : "no") + "\n";
  for (const auto& instruction : presentation.instructions) text += "    " + InstructionText(instruction) + "\n";
  return text;
}

}  // namespace Vyk
