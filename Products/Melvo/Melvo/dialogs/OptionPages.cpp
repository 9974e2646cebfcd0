/*
 * Carries the logic behind the option pages without any window code: models turn settings into
 * cell texts and cell texts back into settings. Plain pages are lists of rows naming option keys,
 * read and written as double through a visitor over the key list; the sounding grid, GeoTIFF, CAD
 * and TPU models work on their own records. The page models hold a reference to the options or
 * data they edit, which therefore must outlive them. CViewPropertiesModel keeps a snapshot, a
 * working copy and the live options, and Apply carries the edits from the working copy to the live
 * ones.
 */
#include "OptionPages.h"

#include <sys/stat.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>
#include <ctime>
#include <limits>
#include <type_traits>
#include <variant>

#include "DxfReader.h"
#include "GridColourCells.h"
#include "Primitives.h"
#include "ProReader.h"
#include "WdxReader.h"
#include "ZLD.h"
#include "ZLDIterator.h"

namespace Vyk::OptionPages {

// --- numbers in text ---------------------------------------------------------------------------

namespace {

// std::from_chars accepts neither leading blanks nor a plus sign, so both are removed before
// parsing. One plus is dropped, after the blanks: " +5" becomes "5", while "+ 5" becomes " 5",
// which the parser then refuses.
std::string_view SkipBlanks(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
  if (!text.empty() && text.front() == '+') text.remove_prefix(1);
  return text;
}

}  // namespace

// Parses the longest number at the start and ignores what follows, so "12 m" gives 12 and "1,5"
// gives 1; the decimal sign is a point whatever the locale. Empty text, text without a leading
// number, values too large for a double, and "inf" or "nan" give nullopt, and callers choose their
// own fallback.
std::optional<double> ParseNumber(std::string_view text) {
  text = SkipBlanks(text);
  double value = 0.0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error != std::errc() || end == text.data() || !std::isfinite(value)) return std::nullopt;
  return value;
}

// Goes through ParseNumber so that "2.9" is accepted and cut towards zero to 2, and "-2.9" to -2.
std::optional<int32_t> ParseInteger(std::string_view text) {
  const auto value = ParseNumber(text);
  if (!value) return std::nullopt;
  const double cut = std::trunc(*value);
  // The range is tested on the double, since converting a value outside int32_t is undefined
  // behaviour. Both limits are exactly representable as double, so the comparison is exact.
  if (cut < std::numeric_limits<int32_t>::min() || cut > std::numeric_limits<int32_t>::max()) return std::nullopt;
  return static_cast<int32_t>(cut);
}

// Understands just the format shapes named below and takes nothing else from the string; width,
// flags and surrounding text are ignored. std::to_chars keeps the decimal point independent of the
// locale, matching what ParseNumber reads.
std::string FormatNumber(const char* format, double value) {
  // The formats in use are "%d" and "%[0].<n>[l]f"; the digits after the point give the precision.
  char buffer[128];
  if (std::strcmp(format, "%d") == 0) {
    // The fraction is cut, not rounded, and infinities and NaN become 0 because they have no
    // integer value. An int64_t needs at most 20 characters, so the buffer suffices.
    const auto [end, error] =
        std::to_chars(buffer, buffer + sizeof buffer, static_cast<int64_t>(std::isfinite(value) ? value : 0.0));
    return std::string(buffer, end);
  }
  // Six digits is the printf default when the format has no precision. For "%0.1lf" the text after
  // the point is "1lf", and atoi stops at the letter and gives 1.
  int precision = 6;
  if (const char* dot = std::strchr(format, '.')) precision = std::atoi(dot + 1);
  const auto [end, error] = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, precision);
  // Fixed notation of a huge value, such as 1e200 with its 201 digits before the point, does not
  // fit the buffer; the text is then "0".
  if (error != std::errc()) return "0";
  return std::string(buffer, end);
}

// --- option access through the key list --------------------------------------------------------

namespace {

// Visitor handed to CMelvoOptions::VisitKeys that picks one option by name. Key is a template
// because the members differ in type, so f must compile for each of them. It holds f by reference
// and therefore must not outlive the call in WithKey.
template <class F>
struct KeyFinder {
  std::string_view key;
  F& f;
  bool found = false;
  void Section(const char*) {}
  template <class Name, class Member, class Default, class Access, class Limits>
  void Key(const Name& name, Member& member, const Default&, Access, const Limits&) {
    // The first key with the name wins; the visit itself goes on to the end, and the flag keeps a
    // later key of the same name from reaching f.
    if (!found && key == std::string_view(name)) {
      found = true;
      f(member);
    }
  }
};

// Options is deduced with its constness, so GetOption sees read-only members and SetOption
// writable ones through the same code. The result says whether the name exists, not whether f
// could use the member.
template <class Options, class F>
bool WithKey(Options& options, std::string_view key, F&& f) {
  KeyFinder<F> visitor{key, f};
  CMelvoOptions::VisitKeys(options, visitor);
  return visitor.found;
}

}  // namespace

// True only for a known key with a number or bool behind it. Otherwise value is left as it was, so
// callers set their default before the call.
bool GetOption(const CMelvoOptions& options, std::string_view key, double& value) {
  bool numeric = false;
  const bool found = WithKey(options, key, [&](const auto& member) {
    using T = std::decay_t<decltype(member)>;
    if constexpr (std::is_arithmetic_v<T>) {
      value = static_cast<double>(member);
      numeric = true;
    }
  });
  return found && numeric;
}

// Converts the double to the member's own type. An unknown key or a text member is left alone and
// reported as false.
bool SetOption(CMelvoOptions& options, std::string_view key, double value) {
  bool numeric = false;
  const bool found = WithKey(options, key, [&](auto& member) {
    using T = std::decay_t<decltype(member)>;
    // bool is itself an integral type, so this test has to come before the next one. With the
    // clamping below, -1 would be limited to 0 and stored as false; here it is true like any other
    // nonzero value.
    if constexpr (std::is_same_v<T, bool>) {
      member = value != 0.0;
      numeric = true;
    } else if constexpr (std::is_integral_v<T>) {
      // Limited to the type's range before the cast, because converting an out-of-range double is
      // undefined. An int32_t member given 3e9 ends at 2147483647; a fraction within the range is
      // cut.
      member = static_cast<T>(std::clamp(value, double(std::numeric_limits<T>::min()), double(std::numeric_limits<T>::max())));
      numeric = true;
    } else if constexpr (std::is_arithmetic_v<T>) {
      member = static_cast<T>(value);
      numeric = true;
    }
  });
  return found && numeric;
}

// Picks the last level whose value does not exceed the given one, which is the nearest lower level
// when the list ascends. With 500000, 1000000, 1500000 and 2000000, the value 1200000 gives index
// 1, and 100 gives index 0 although it lies below the first level. An empty list also gives 0, so
// callers test for that before subscripting.
int LevelIndex(const std::vector<sLevel>& levels, double value) {
  int index = 0;
  for (std::size_t i = 0; i < levels.size(); ++i)
    if (value >= levels[i].value) index = static_cast<int>(i);
  return index;
}

// --- option page ---------------------------------------------------------------------------------

COptionPageModel::COptionPageModel(CMelvoOptions& working, std::vector<sOptionRow> settings,
                                   std::vector<sOptionRow> colours)
    : m_working(working), m_settings(std::move(settings)), m_colours(std::move(colours)) {}

// An unknown key reads as 0, because GetOption leaves the preset value untouched. A misspelt key
// in a row list therefore shows up as a constant 0, not as an error.
double COptionPageModel::Value(const sOptionRow& row) const {
  double value = 0.0;
  GetOption(m_working, row.key, value);
  return value;
}

std::string COptionPageModel::Text(std::size_t row) const {
  // at() throws std::out_of_range for a row beyond the list.
  const sOptionRow& r = m_settings.at(row);
  const double value = Value(r);
  switch (r.kind) {
    case RowKind::Check:
      return value != 0.0 ? "1" : "0";
    case RowKind::Levels:
      // An in-between value appears as its nearest lower level; ReadBack takes care not to store
      // that rounding.
      return r.levels.empty() ? std::string() : r.levels[LevelIndex(r.levels, value)].text;
    case RowKind::Integer:
      return FormatNumber("%d", value);
    case RowKind::Number:
      return FormatNumber(r.format ? r.format : "%.2lf", value);
    case RowKind::Colour:
      // Colours have no cell text; they travel through Colour and SetColour.
      break;
  }
  return {};
}

bool COptionPageModel::Checked(std::size_t row) const { return Value(m_settings.at(row)) != 0.0; }

// Empty for a row without levels. The order is that of the levels, so a position here equals the
// index from LevelIndex.
std::vector<std::string> COptionPageModel::Choices(std::size_t row) const {
  std::vector<std::string> texts;
  for (const sLevel& level : m_settings.at(row).levels) texts.emplace_back(level.text);
  return texts;
}

std::vector<std::string> COptionPageModel::Texts() const {
  std::vector<std::string> texts;
  for (std::size_t i = 0; i < m_settings.size(); ++i) texts.push_back(Text(i));
  return texts;
}

// Takes the cells in the order Texts produced them and returns whether a stored value changed.
// Each row is parsed, limited and stored in turn; rows without a cell keep their value, and so do
// colour rows. Unreadable numbers count as 0 before the limits apply: with limits 0.01 to 10, an
// empty cell stores 0.01 and "50" stores 10.
bool COptionPageModel::ReadBack(const std::vector<std::string>& cells) {
  bool changed = false;
  for (std::size_t i = 0; i < m_settings.size() && i < cells.size(); ++i) {
    const sOptionRow& r = m_settings[i];
    // Read before the store, as the starting point for both the level comparison and the change
    // test.
    const double before = Value(r);
    double value = before;
    switch (r.kind) {
      case RowKind::Check:
        value = cells[i] == "1" ? 1.0 : 0.0;
        break;
      case RowKind::Levels: {
        const auto level = std::find_if(r.levels.begin(), r.levels.end(),
                                        [&](const sLevel& l) { return cells[i] == l.text; });
        if (level == r.levels.end()) continue;  // not a choice: the value stays
        // The shown level of the stored value stands for it: the value is kept unless another
        // level was chosen.
        if (LevelIndex(r.levels, before) != level - r.levels.begin()) value = level->value;
        break;
      }
      case RowKind::Integer:
        value = ParseInteger(cells[i]).value_or(0);
        break;
      case RowKind::Number:
        value = ParseNumber(cells[i]).value_or(0.0);
        break;
      case RowKind::Colour:
        continue;
    }
    // Limits are optional and each side is tested alone, after parsing, so that the fallback 0 is
    // limited too.
    if (r.minimum && value < *r.minimum) value = *r.minimum;
    if (r.maximum && value > *r.maximum) value = *r.maximum;
    SetOption(m_working, r.key, value);
    // The option is read again because storing may narrow or clamp it; comparing with the parsed
    // value could report a change that never reached the member.
    changed |= Value(r) != before;
  }
  return changed;
}

// Passing a colour through double loses nothing, since a double holds each int32_t exactly.
int32_t COptionPageModel::Colour(std::size_t row) const { return static_cast<int32_t>(Value(m_colours.at(row))); }

void COptionPageModel::SetColour(std::size_t row, int32_t colour) { SetOption(m_working, m_colours.at(row).key, colour); }

// The second string of a row is the option key and has to match the name that VisitKeys reports,
// character for character. The returned model refers to working, so working must stay alive as
// long as the model does.
COptionPageModel Page3DPointsModel(CMelvoOptions& working) {
  return COptionPageModel(working,
                          {{"Point size", "TDViewPointSize", RowKind::Number, "%.4f", 0.01, 10.0},
                           {"Scale points", "TDViewScalePoints", RowKind::Check},
                           {"Show disabled soundings", "ShowDisabledPoints", RowKind::Check},
                           {"Show spotsoundings", "TDViewShowSpotsoundings", RowKind::Check}},
                          {{"Normal soundings", "TDViewPointColor", RowKind::Colour},
                           {"Disabled soundings", "DisabledPointColor", RowKind::Colour}});
}

// The point count is a Levels row: it stores the number beside the chosen text and has no format
// and no limits, hence the empty places before its list. The levels must ascend for LevelIndex to
// find the right one.
COptionPageModel Page3DOthersModel(CMelvoOptions& working) {
  return COptionPageModel(
      working,
      {{"Vertical exaggeration", "VerticalExaggeration", RowKind::Number, "%.2lf", 0.5, 250.0},
       {"Show pivot point", "TDViewShowPivotPoint", RowKind::Check},
       {"Auto-size slice box", "TDViewAutoSizeScrollBox", RowKind::Check},
       {"Auto link distance", "TDViewAutoLinkDistance", RowKind::Check},
       {"Maximum link distance", "TDViewMaxLinkDistance", RowKind::Number, "%.2lf", 0.2, 1000.0},
       {"Max # of points", "ViewMaxPointCount", RowKind::Levels, nullptr, {}, {},
        {{"Low", 500000}, {"Medium", 1000000}, {"High", 1500000}, {"Very high", 2000000}}}},
      {{"Background", "TDViewBackColor", RowKind::Colour},
       {"Selection box", "TDViewSelectionBoxColor", RowKind::Colour},
       {"Scroll line", "TDViewScrollLineColor", RowKind::Colour},
       {"Pivot point", "TDViewPivotColor", RowKind::Colour}});
}

// The two SCAMIN rows carry no limits, so what bounds them is the range of the member's type, and
// text that is not a number stores 0.
COptionPageModel PageGridOthersModel(CMelvoOptions& working) {
  return COptionPageModel(
      working,
      {{"Keep custom scroll line", "ZoomGridKeepScrollLine", RowKind::Check},
       {"Show spotsoundings", "ZoomGridViewShowSpotsoundings", RowKind::Check},
       {"Golden soundings SCAMIN", "ZoomGridViewGoldenSoundingSCAMIN", RowKind::Integer, "%d"},
       {"Classified soundings SCAMIN", "ZoomGridViewClassifiedSoundingSCAMIN", RowKind::Integer, "%d"}},
      {{"Background", "ZoomGridBackColor", RowKind::Colour},
       {"Selection box", "ZoomGridSelectionBoxColor", RowKind::Colour},
       {"Scroll line", "ZoomGridScrollLineColor", RowKind::Colour},
       {"Grid selection", "ZoomGridPhase1SelectionColor", RowKind::Colour},
       {"3D selection", "ZoomGridPhase2SelectionColor", RowKind::Colour},
       {"Validation box", "ZoomGridValidationBoxColor", RowKind::Colour},
       {"Region without edits", "ZoomGridValidationViewedColor", RowKind::Colour},
       {"Region with edits", "ZoomGridValidationEditedColor", RowKind::Colour}});
}

COptionPageModel PageSliceOthersModel(CMelvoOptions& working) {
  return COptionPageModel(working,
                          {{"Make big points extra big", "SliceViewShowBigDotsExtraBig", RowKind::Check},
                           {"Show disabled soundings", "SliceViewShowDisabledPoints", RowKind::Check}},
                          {{"Background", "SliceViewBackColor", RowKind::Colour},
                           {"Soundings", "SliceViewPointColor", RowKind::Colour},
                           {"Grid lines", "SliceViewGridColor", RowKind::Colour}});
}

// --- sounding grid: rendering ------------------------------------------------------------------

namespace {

// In these lists the text is what a cell shows and the number is what the record stores. Changing
// a number makes records holding the old one fall back in the CSgRenderModel constructor.
const std::vector<sLevel> kRenderTypes = {{"Gradient colors", 0}, {"Sun Illuminated", 1}, {"Gradient & Sun", 2}};
const std::vector<sLevel> kExaggerations = {{"0.5 x", 0.5}, {"1.0 x", 1}, {"2.0 x", 2}, {"5.0 x", 5}, {"10.0 x", 10}};
const std::vector<sLevel> kContrasts = {{"0%", 0},   {"10%", 10}, {"20%", 20}, {"30%", 30}, {"40%", 40},  {"50%", 50},
                                        {"60%", 60}, {"70%", 70}, {"80%", 80}, {"90%", 90}, {"100%", 100}};
const std::vector<sLevel> kOpacities = {{"0%", 0}, {"25%", 25}, {"50%", 50}, {"75%", 75}, {"100%", 100}};
const std::vector<sLevel> kCoverage = {{"Disabled", 0}, {"1 Level", 1},  {"2 Levels", 2},
                                       {"3 Levels", 3}, {"4 Levels", 4}, {"5 Levels", 5}};

// Unlike LevelIndex this demands equality, which works for doubles here because the stored values
// are copied from these same lists. Null means the value is not on offer. The pointer refers into
// the list passed in.
const sLevel* Exact(const std::vector<sLevel>& levels, double value) {
  for (const sLevel& l : levels)
    if (l.value == value) return &l;
  return nullptr;
}
// Null for a text that is not in the list, which CSgRenderModel::Set uses to leave a field
// unchanged.
const sLevel* ByText(const std::vector<sLevel>& levels, const std::string& text) {
  for (const sLevel& l : levels)
    if (text == l.text) return &l;
  return nullptr;
}
std::vector<std::string> TextsOf(const std::vector<sLevel>& levels) {
  std::vector<std::string> texts;
  for (const sLevel& l : levels) texts.emplace_back(l.text);
  return texts;
}

}  // namespace

const char* CSgRenderModel::Label(Row row) {
  static const char* const labels[kRowCount] = {"Render grid",  "Azimuth",     "Elevation",        "Shade Exaggeration",
                                                "Shade Contrast", "Opacity", "Improve coverage", "Draw cell borders"};
  return labels[row];
}

// Brings list-based fields that hold no offered value to a fallback, so that their cells can show
// a choice: an opacity of 60 becomes 100 and an exaggeration of 1.5 becomes 1.0. Azimuth and
// elevation are free numbers and stay as they are.
CSgRenderModel::CSgRenderModel(CMelvoOptions& working) : m_working(working) {
  auto& s = m_working.SoundingGrid1.settings;
  const auto before = s;
  if (!Exact(kRenderTypes, s.colouringMode)) s.colouringMode = 2;
  if (!Exact(kExaggerations, s.exaggeration)) s.exaggeration = 1.0;
  if (!Exact(kContrasts, s.contrast)) s.contrast = 100.0;
  if (!Exact(kOpacities, s.opacity)) s.opacity = 100.0;
  // An unusable depth switches the search off instead of being corrected; with the search off the
  // depth is not looked at, so it may hold anything.
  if (s.gapSearch && (s.gapSearchDepth < 1 || s.gapSearchDepth > 5)) s.gapSearch = 0;
  // Compared with the copy taken before the fallbacks, so the flag tells whether opening the page
  // altered the record.
  m_normalised = !(before == s);
  // Only viewing the page changes nothing; an edit (or a value brought to its fallback) makes the
  // keys equal to the record.
  if (m_normalised) Sync();
}

// Copies the record to the separate option keys, in this one direction. The record is the master:
// call this after changing it, or the two descriptions of the same rendering drift apart.
void CSgRenderModel::Sync() {
  const auto& s = m_working.SoundingGrid1.settings;
  // The key counts from 1 where the record counts from 0, so "Gradient & Sun" is 2 in the record
  // and 3 in the key.
  m_working.ZoomGridRenderOptions = s.colouringMode + 1;
  m_working.ZoomGridTransparency = static_cast<float>(s.opacity);
  m_working.ZoomGridShowCellBorders = s.cellOutlines != 0;
  m_working.GridManagerSunAzimuth = s.sunAzimuth;
  m_working.GridManagerSunElevation = s.sunElevation;
  m_working.GridManagerShadingExaggeration = s.exaggeration;
  m_working.GridManagerContrast = s.contrast;
  m_working.GridManagerImproveCoverage = s.gapSearch != 0;
  // While the search is off the key keeps its earlier depth, just as Set keeps the depth in the
  // record.
  if (s.gapSearch) m_working.GridManagerBorrowLevels = s.gapSearchDepth;
}

// List rows show an empty text if the record holds a value outside the list; the constructor's
// fallbacks prevent that for what it finds on opening.
std::string CSgRenderModel::Text(Row row) const {
  const auto& s = m_working.SoundingGrid1.settings;
  auto level = [](const std::vector<sLevel>& levels, double v) -> std::string {
    const sLevel* l = Exact(levels, v);
    return l ? l->text : "";
  };
  switch (row) {
    case RenderType: return level(kRenderTypes, s.colouringMode);
    case Azimuth: return FormatNumber("%0.1lf", s.sunAzimuth);
    case Elevation: return FormatNumber("%0.1lf", s.sunElevation);
    case ShadeExaggeration: return level(kExaggerations, s.exaggeration);
    case ShadeContrast: return level(kContrasts, s.contrast);
    case Opacity: return level(kOpacities, s.opacity);
    // Switch and depth form one cell: off is shown as level 0, "Disabled", whatever depth is
    // remembered.
    case ImproveCoverage: return level(kCoverage, s.gapSearch ? s.gapSearchDepth : 0);
    case CellBorders: return s.cellOutlines ? "1" : "0";
    default: return {};
  }
}

std::vector<std::string> CSgRenderModel::Choices(Row row) const {
  switch (row) {
    case RenderType: return TextsOf(kRenderTypes);
    case ShadeExaggeration: return TextsOf(kExaggerations);
    case ShadeContrast: return TextsOf(kContrasts);
    case Opacity: return TextsOf(kOpacities);
    case ImproveCoverage: return TextsOf(kCoverage);
    default: return {};
  }
}

// Applies one edited cell and returns whether the record changed. A text outside a row's list
// leaves the field alone, while an unreadable angle becomes 0.
bool CSgRenderModel::Set(Row row, const std::string& text) {
  auto& s = m_working.SoundingGrid1.settings;
  const auto before = s;
  auto choose = [&](const std::vector<sLevel>& levels, auto& field) {
    // The lists store double, so the value is cast to the type of the field, integer or floating
    // point.
    if (const sLevel* l = ByText(levels, text)) field = static_cast<std::decay_t<decltype(field)>>(l->value);
  };
  switch (row) {
    case RenderType: choose(kRenderTypes, s.colouringMode); break;
    case Azimuth: s.sunAzimuth = ParseNumber(text).value_or(0.0); break;
    case Elevation: s.sunElevation = ParseNumber(text).value_or(0.0); break;
    case ShadeExaggeration: choose(kExaggerations, s.exaggeration); break;
    case ShadeContrast: choose(kContrasts, s.contrast); break;
    case Opacity: choose(kOpacities, s.opacity); break;
    case ImproveCoverage:
      if (const sLevel* l = ByText(kCoverage, text)) {
        // "3 Levels" sets the switch to 1 and the depth to 3; "Disabled" clears the switch and
        // leaves the depth at 3.
        s.gapSearch = l->value > 0 ? 1 : 0;
        if (l->value > 0) s.gapSearchDepth = static_cast<int32_t>(l->value);
      }
      break;
    case CellBorders: s.cellOutlines = text == "1" ? 1 : 0; break;
    default: break;
  }
  // Runs even when the record did not change, so any edit brings the keys into line with it.
  Sync();
  return !(before == s);
}

// --- sounding grid: colours ---------------------------------------------------------------------

namespace {
const char* const kPropertyNames[CSgColoursModel::kPropertyCount] = {
    "Mean", "Shallowest", "Deepest", "Count", "95% Confidence level", "Date and Time", "Quality"};
// Runs parallel to the names: a list position is not the stored number. Position 5, "Date and
// Time", stands for 7, and 5 and 6 are not offered. The stored number also selects the entry in
// LevelRanges.
const int kPropertyValues[CSgColoursModel::kPropertyCount] = {0, 1, 2, 3, 4, 7, 8};
}  // namespace

// The index is not checked here or in PropertyValue; it must lie in 0 to kPropertyCount - 1.
const char* CSgColoursModel::PropertyName(int index) { return kPropertyNames[index]; }
int CSgColoursModel::PropertyValue(int index) { return kPropertyValues[index]; }

CSgColoursModel::CSgColoursModel(CMelvoOptions& working) : m_working(working) {}

// A stored number that is not offered is treated as position 0, so the result can be passed to
// PropertyValue without a check.
int CSgColoursModel::PropertyIndex() const {
  for (int i = 0; i < kPropertyCount; ++i)
    if (kPropertyValues[i] == m_working.ZoomGridProperty) return i;
  return 0;
}

// Writes the key and the grid record together, since both name the coloured property. An index
// outside the list changes neither.
void CSgColoursModel::SelectProperty(int index) {
  if (index < 0 || index >= kPropertyCount) return;
  m_working.ZoomGridProperty = kPropertyValues[index];
  m_working.SoundingGrid1.settings.valueKind = kPropertyValues[index];
}

// Each property has its own range, so selecting another one switches to that range and leaves the
// first untouched. The reference leads into the working options: writing through it is the edit.
sLevelRange& CSgColoursModel::Range() { return m_working.LevelRanges[PropertyValue(PropertyIndex())]; }

// Takes seconds since the 1970 epoch and cuts any fraction. NaN and infinities give an empty text,
// as they cannot be converted to time_t.
std::string LocalTimeText(double seconds) {
  if (!std::isfinite(seconds)) return {};
  const std::time_t t = static_cast<std::time_t>(seconds);
  std::tm local{};
  if (!localtime_r(&t, &local)) return {};
  char text[64];
  std::strftime(text, sizeof text, "%Y/%m/%d %H:%M:%S", &local);
  return text;
}

// The reverse of LocalTimeText. Seconds may be missing, as five fields are enough; with fewer the
// result is nullopt. mktime carries fields over when they exceed their range, so month 13 becomes
// January of the next year.
std::optional<double> ParseLocalTime(const std::string& text) {
  std::tm local{};
  int seconds = 0;
  if (std::sscanf(text.c_str(), "%d/%d/%d %d:%d:%d", &local.tm_year, &local.tm_mon, &local.tm_mday, &local.tm_hour,
                  &local.tm_min, &seconds) < 5)
    return std::nullopt;
  local.tm_sec = seconds;
  // tm counts years from 1900 and months from 0: 2000 becomes 100 and March, 3, becomes 2.
  local.tm_year -= 1900;
  local.tm_mon -= 1;
  // A negative value lets mktime work out from the local zone whether daylight saving applied; 0
  // would shift summer times by an hour.
  local.tm_isdst = -1;
  const std::time_t t = std::mktime(&local);
  // mktime reports failure as -1, so the one real instant with that number, a second before the
  // epoch, is refused too.
  if (t == static_cast<std::time_t>(-1)) return std::nullopt;
  return static_cast<double>(t);
}

std::string CSgColoursModel::MinimumText() const {
  // The range is looked up directly because Range() hands out a writable reference and cannot be
  // called from a const method.
  const auto& r = m_working.LevelRanges[PropertyValue(PropertyIndex())];
  return IsDateTime() ? LocalTimeText(r.minimum) : FormatNumber("%0.2lf", r.minimum);
}
std::string CSgColoursModel::MaximumText() const {
  const auto& r = m_working.LevelRanges[PropertyValue(PropertyIndex())];
  return IsDateTime() ? LocalTimeText(r.maximum) : FormatNumber("%0.2lf", r.maximum);
}
void CSgColoursModel::SetMinimum(const std::string& text) {
  // Unreadable text stores 0, which for the time property is the epoch itself. Minimum and maximum
  // are stored independently; no order between them is enforced here.
  Range().minimum = (IsDateTime() ? ParseLocalTime(text) : ParseNumber(text)).value_or(0.0);
}
void CSgColoursModel::SetMaximum(const std::string& text) {
  Range().maximum = (IsDateTime() ? ParseLocalTime(text) : ParseNumber(text)).value_or(0.0);
}
// The colour is held twice, in the option key and in the grid record; both are written so that
// they stay equal.
void CSgColoursModel::SetOverflowColour(int32_t colour) {
  m_working.GridManagerOverflowColor = colour;
  m_working.SoundingGrid1.settings.colourAboveRange = colour;
}
void CSgColoursModel::SetUnderflowColour(int32_t colour) {
  m_working.GridManagerUnderflowColor = colour;
  m_working.SoundingGrid1.settings.colourBelowRange = colour;
}
// layerRange fills in the limits and returns whether it has any. On failure the stored range stays
// as it was.
bool CSgColoursModel::Auto(const std::function<bool(double&, double&)>& layerRange) {
  double minimum = 0, maximum = 0;
  // Written as a negated <= so that a NaN on either side is refused along with a reversed range;
  // equal limits pass.
  if (!layerRange || !layerRange(minimum, maximum) || !(minimum <= maximum)) return false;
  Range().minimum = minimum;
  Range().maximum = maximum;
  return true;
}

// --- GeoTIFF page --------------------------------------------------------------------------------

namespace {
// Position i belongs to the text i * 10 percent. The steps are not even: 90% is 225 and 100% is
// 255, so the value has to come from this list, not from a formula.
const int kTransparencyValues[] = {0, 25, 50, 75, 100, 125, 150, 175, 200, 225, 255};
}

// A transparency that is not in the list cannot be shown as a choice, so 128, for example, becomes
// 255, shown as "100%". This counts as a change because the settings now differ from what was
// stored.
CGeoTiffPageModel::CGeoTiffPageModel(DisplayManagers::CGeoTiffSettings& settings) : m_settings(settings) {
  if (std::find(std::begin(kTransparencyValues), std::end(kTransparencyValues), m_settings.GetTransparency()) ==
      std::end(kTransparencyValues)) {
    m_settings.SetTransparency(255);
    m_settings.SetChanged(true);
  }
}

std::vector<std::string> CGeoTiffPageModel::TransparencyChoices() {
  std::vector<std::string> texts;
  for (int i = 0; i <= 10; ++i) texts.push_back(std::to_string(i * 10) + "%");
  return texts;
}

std::string CGeoTiffPageModel::TransparencyText() const {
  for (int i = 0; i <= 10; ++i)
    if (kTransparencyValues[i] == m_settings.GetTransparency()) return std::to_string(i * 10) + "%";
  return "100%";
}

// An unknown text and the value already set both return before SetChanged, so reselecting the
// current choice does not mark the settings as edited.
void CGeoTiffPageModel::SetTransparencyText(const std::string& text) {
  const auto choices = TransparencyChoices();
  const auto it = std::find(choices.begin(), choices.end(), text);
  if (it == choices.end()) return;
  const int value = kTransparencyValues[it - choices.begin()];
  if (value == m_settings.GetTransparency()) return;
  m_settings.SetTransparency(value);
  m_settings.SetChanged(true);
}

void CGeoTiffPageModel::Add(const std::vector<std::string>& paths) {
  if (paths.empty()) return;
  for (const auto& path : paths) m_settings.Append(path, kWhite, true);
  m_settings.SetChanged(true);
}
bool CGeoTiffPageModel::Remove(std::size_t index) {
  if (!m_settings.Remove(index)) return false;
  m_settings.SetChanged(true);
  return true;
}
bool CGeoTiffPageModel::MoveUp(std::size_t index) {
  // Moving up is the same swap seen from the entry above. The test for 0 must come first: index is
  // unsigned, and 0 - 1 would wrap to a huge number.
  if (index == 0 || !m_settings.SwapWithNext(index - 1)) return false;
  m_settings.SetChanged(true);
  return true;
}
bool CGeoTiffPageModel::MoveDown(std::size_t index) {
  if (!m_settings.SwapWithNext(index)) return false;
  m_settings.SetChanged(true);
  return true;
}
// Does nothing for an index past the end or a state that already holds, which keeps the change
// flag for real edits.
void CGeoTiffPageModel::Tick(std::size_t index, bool shown) {
  if (index >= m_settings.Entries().size() || m_settings.IsShown(index) == shown) return;
  m_settings.SetShown(index, shown);
  m_settings.SetChanged(true);
}

// --- CAD pages -------------------------------------------------------------------------------------

namespace {
// Returns the extension with its point, so "PLAN.WDX" gives ".wdx". A point before the last slash
// belongs to a directory: "/a.b/plan" has no extension.
std::string LowerExtension(const std::string& path) {
  const auto dot = path.find_last_of('.');
  const auto slash = path.find_last_of('/');
  if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return {};
  std::string ext = path.substr(dot);
  // std::tolower is undefined for negative values other than EOF, and a plain char may be
  // negative, hence the cast to unsigned char.
  for (char& c : ext) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return ext;
}
}  // namespace

// Fills file and returns true, or returns false with a message in error. Error has meaning only on
// false: when the exchange reader fails and the drawing reader succeeds, it still holds the first
// message.
bool CCadPageModel::ReadFile(const std::string& path, Vyk::CadLib::CCadFile& file, std::string& error) const {
  if (m_kind == Kind::Pro) {
    Vyk::CadLib::CProReader reader;
    if (reader.Read(path, file)) return true;
    error = reader.Error().empty() ? "Cannot read the project " + path : reader.Error();
    return false;
  }
  // An exchange file first; anything else that is no exchange file as a drawing.
  Vyk::CadLib::CWdxReader wdx;
  if (wdx.Read(path, file)) return true;
  error = wdx.Error().empty() ? "Cannot read " + path : wdx.Error();
  // A file named .wdx is not tried as a drawing, so the message of the exchange reader, which fits
  // the file, is the one reported.
  if (LowerExtension(path) == ".wdx") return false;
  Vyk::CadLib::CDxfReader dxf;
  if (dxf.Read(path, file)) return true;
  error = dxf.Error().empty() ? "Cannot read the drawing " + path : dxf.Error();
  return false;
}

// Reads the files one by one; a failed one adds a message and does not stop the rest. An empty
// result means that each file was read. The path is also the name under which Remove and Refresh
// find the file.
std::vector<std::string> CCadPageModel::Add(const std::vector<std::string>& paths) {
  std::vector<std::string> messages;
  for (const auto& path : paths) {
    Vyk::CadLib::CCadFile file;
    std::string error;
    if (!ReadFile(path, file, error)) {
      messages.push_back(error);
      continue;
    }
    m_data.Add(path, file);
  }
  return messages;
}

void CCadPageModel::Remove(const std::vector<std::string>& names) {
  for (const auto& name : names) m_data.Remove(name);
}

std::vector<std::string> CCadPageModel::Refresh() {
  std::vector<std::string> messages;
  for (const auto& name : m_data.Keys()) {
    Vyk::CadLib::CCadFile file;
    std::string error;
    // On failure the entry is skipped before Add, so the drawing loaded earlier stays in place.
    if (!ReadFile(name, file, error)) {
      messages.push_back(error);
      continue;
    }
    // Read before Add replaces the entry and set again afterwards, so refreshing a hidden file
    // does not depend on the state Add gives it.
    const bool shown = m_data.IsShown(name);
    m_data.Add(name, file);
    m_data.SetShown(name, shown);
  }
  return messages;
}

// Sizes are in units of 1024 * 1024 bytes: 1572864 bytes reads "1.50 Mb". A file that cannot be
// queried gives an empty text, not a zero size.
std::string CCadPageModel::SizeText(const std::string& path) {
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0) return {};
  return FormatNumber("%0.2lf", static_cast<double>(st.st_size) / (1024.0 * 1024.0)) + " Mb";
}

std::string CCadPageModel::DateText(const std::string& path) {
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0) return {};
  std::tm local{};
  const std::time_t t = st.st_mtime;
  if (!localtime_r(&t, &local)) return {};
  char text[32];
  std::strftime(text, sizeof text, "%Y/%m/%d %H:%M", &local);
  return text;
}

std::vector<std::string> CCadPageModel::PenWidthChoices() { return {"<Default>", "1", "2", "3"}; }
// Any text other than the three widths, "<Default>" included, gives -1, which SetLayerPenWidth
// takes as the request to remove the width.
int CCadPageModel::PenWidthValue(const std::string& text) {
  if (text == "1") return 1;
  if (text == "2") return 2;
  if (text == "3") return 3;
  return -1;
}

namespace {

// Attributes are variants: a missing code and one holding something other than a string both give
// an empty text.
std::string ItemText(const Vyk::Cad::CPrimitive& primitive, int code) {
  const auto it = primitive.attributes.find(code);
  if (it == primitive.attributes.end()) return {};
  const std::string* text = std::get_if<std::string>(&it->second);
  return text ? *text : std::string();
}

// Lines and routes share the class CLine; the segment count attribute is what makes one a route.
// The two tests exclude each other, so a line appears in one of the lists, not both.
bool IsItemOfKind(const Vyk::Cad::CPrimitive& primitive, CCadPageModel::ItemKind kind) {
  switch (kind) {
    case CCadPageModel::ItemKind::Points: return dynamic_cast<const Vyk::Cad::CPoint*>(&primitive) != nullptr;
    case CCadPageModel::ItemKind::Lines:
      return dynamic_cast<const Vyk::Cad::CLine*>(&primitive) && !primitive.attributes.Has(Vyk::CadLib::CadAttrSegmentCount);
    case CCadPageModel::ItemKind::Routes:
      return dynamic_cast<const Vyk::Cad::CLine*>(&primitive) && primitive.attributes.Has(Vyk::CadLib::CadAttrSegmentCount);
  }
  return false;
}

// Visible unless the attribute says otherwise: a missing attribute or one of another type counts
// as shown. Among int32_t values only 1 means shown, so 2 counts as hidden.
bool IsShownPrimitive(const Vyk::Cad::CPrimitive& primitive) {
  const auto it = primitive.attributes.find(Vyk::CadLib::CadAttrVisible);
  if (it == primitive.attributes.end()) return true;
  const int32_t* code = std::get_if<int32_t>(&it->second);
  return !code || *code == 1;
}

}  // namespace

// A row's position in this list is the number SetItemShown expects. Both walk the layers and their
// children in the same order and skip the same null and foreign entries; a change to one walk has
// to be made in the other.
std::vector<CCadPageModel::sItem> CCadPageModel::Items(const std::string& name, ItemKind kind) const {
  std::vector<sItem> items;
  m_data.ForEach([&](const std::string& key, const Vyk::CadLib::CCadFile& file) {
    if (key != name) return;
    for (const auto& [layerKey, layer] : file.layers) {
      if (!layer) continue;
      const std::string layerName = ItemText(*layer, Vyk::CadLib::CadAttrName);
      for (const auto& child : layer->children)
        if (child && IsItemOfKind(*child, kind))
          items.push_back({ItemText(*child, Vyk::CadLib::CadAttrName), ItemText(*child, Vyk::CadLib::CadAttrText), layerName,
                           IsShownPrimitive(*child)});
    }
  });
  return items;
}

// Finds the item by counting items of the kind as Items lists them. A negative row or one past the
// end matches nothing and returns false.
bool CCadPageModel::SetItemShown(const std::string& name, ItemKind kind, int row, bool shown) {
  bool done = false;
  m_data.ForEachDrawing([&](const std::string& key, DisplayManagers::CCadData::sDrawing& drawing) {
    if (key != name || done) return;
    int index = 0;
    for (auto& [layerKey, layer] : drawing.file.layers) {
      if (!layer) continue;
      for (auto& child : layer->children) {
        if (!child || !IsItemOfKind(*child, kind)) continue;
        // The counter moves on for each item of the kind, match or not. With row 2 the first two
        // items raise it to 2 and the third is changed.
        if (index++ != row) continue;
        child->attributes[Vyk::CadLib::CadAttrVisible] = shown ? 1 : 0;
        done = true;
        // Leaves the callback, not the method; the done flag makes it return at once for any
        // further drawing.
        return;
      }
    }
  });
  // Marked after the walk and only when an item was found, so a failed call does not make the data
  // look edited.
  if (done) m_data.MarkChanged();
  return done;
}

namespace {

// Reads a number stored as int32_t or as float, the latter rounded to the nearest integer. The
// result is optional so that a missing attribute differs from a stored 0.
std::optional<int64_t> LayerNumber(const Vyk::Cad::CPrimitive& layer, int code) {
  const auto it = layer.attributes.find(code);
  if (it == layer.attributes.end()) return std::nullopt;
  if (const int32_t* i = std::get_if<int32_t>(&it->second)) return *i;
  if (const float* f = std::get_if<float>(&it->second)) return static_cast<int64_t>(std::lround(*f));
  return std::nullopt;
}

uint32_t VgaColour(int index) { return GridCells::CGridCellComboColorVGA().GetItemColor(index); }

}  // namespace

// Lists the non-null layers in file order; ChangeLayer counts them the same way, so a position
// here is the row it takes.
std::vector<CCadPageModel::sLayer> CCadPageModel::Layers(const std::string& name) const {
  std::vector<sLayer> layers;
  m_data.ForEach([&](const std::string& key, const Vyk::CadLib::CCadFile& file) {
    if (key != name) return;
    for (const auto& [layerKey, layer] : file.layers) {
      if (!layer) continue;
      sLayer row;
      row.name = ItemText(*layer, Vyk::CadLib::CadAttrName);
      row.shown = IsShownPrimitive(*layer);
      const auto colour = LayerNumber(*layer, Vyk::CadLib::CadAttrColor);
      const auto own = LayerNumber(*layer, Vyk::CadLib::CadAttrSourceColor);
      // A colour equal to the one the layer was read with is no choice of the user, so row.colour
      // keeps its default. Both sides are optional: without a source colour they differ, and the
      // palette is searched.
      if (colour && colour != own)
        for (int i = 0; i < 16; ++i)
          if (static_cast<uint32_t>(*colour) == VgaColour(i)) {
            row.colour = i;
            break;
          }
      // Widths outside 1 to 3 are not among the choices and leave the default; a stored 2.0f gives
      // 2.
      if (const auto width = LayerNumber(*layer, Vyk::CadLib::CadAttrLineWidth); width && *width >= 1 && *width <= 3)
        row.penWidth = static_cast<int>(*width);
      layers.push_back(row);
    }
  });
  return layers;
}

namespace {

// Calls change(layer) on the layer at `row` of the file; false when there is none.
template <class Change>
bool ChangeLayer(DisplayManagers::CCadData& data, const std::string& name, int row, Change&& change) {
  bool done = false;
  data.ForEachDrawing([&](const std::string& key, DisplayManagers::CCadData::sDrawing& drawing) {
    if (key != name || done || row < 0) return;
    int index = 0;
    for (auto& [layerKey, layer] : drawing.file.layers) {
      // The null test comes first so that a null layer does not advance the counter, which keeps
      // the rows in step with Layers.
      if (!layer || index++ != row) continue;
      change(*layer);
      done = true;
      return;
    }
  });
  if (done) data.MarkChanged();
  return done;
}

}  // namespace

bool CCadPageModel::SetLayerShown(const std::string& file, int row, bool shown) {
  return ChangeLayer(m_data, file, row, [shown](Vyk::Cad::CPrimitive& layer) {
    layer.attributes[Vyk::CadLib::CadAttrVisible] = shown ? 1 : 0;
  });
}

// Colour is a palette position from 0 to 15, or -1 for the layer's own colour. The attribute
// stores the palette's colour value, not the position, and Layers searches the palette to get the
// position back.
bool CCadPageModel::SetLayerColour(const std::string& file, int row, int colour) {
  if (colour < -1 || colour > 15) return false;
  return ChangeLayer(m_data, file, row, [colour](Vyk::Cad::CPrimitive& layer) {
    if (colour >= 0) {
      layer.attributes[Vyk::CadLib::CadAttrColor] = static_cast<int32_t>(VgaColour(colour));
      return;
    }
    // The layer's own colour back: the one it was read with, or none.
    const auto own = layer.attributes.find(Vyk::CadLib::CadAttrSourceColor);
    // When the source colour is put back the two attributes are equal, which is how Layers
    // recognises an unchanged colour; with both absent it finds nothing to show either.
    if (own != layer.attributes.end())
      layer.attributes[Vyk::CadLib::CadAttrColor] = own->second;
    else
      layer.attributes.erase(Vyk::CadLib::CadAttrColor);
  });
}

// -1 removes the attribute, so that no width is recorded; 0 is refused, as is anything above 3.
// The width is stored as float, which LayerNumber reads back.
bool CCadPageModel::SetLayerPenWidth(const std::string& file, int row, int width) {
  if (width != -1 && (width < 1 || width > 3)) return false;
  return ChangeLayer(m_data, file, row, [width](Vyk::Cad::CPrimitive& layer) {
    if (width < 0)
      layer.attributes.erase(Vyk::CadLib::CadAttrLineWidth);
    else
      layer.attributes[Vyk::CadLib::CadAttrLineWidth] = static_cast<float>(width);
  });
}

// --- TPU colours ------------------------------------------------------------------------------------

ZLDValueGetter::ZLDValueGetter(VYK::ZLD2::CZLD& model, Value value) : m_value(value) {
  // Quality values need their own iterator class; the other values share the plain one. The rest
  // of the class works through the common pointer.
  if (value == Value::Quality)
    m_iterator = std::make_unique<VYK::ZLD2::CZLDIteratorQ>(model);
  else
    m_iterator = std::make_unique<VYK::ZLD2::CZLDIterator>(model);
}
// Defined here because destroying the iterator through unique_ptr requires its complete type,
// which ZLDIterator.h provides.
ZLDValueGetter::~ZLDValueGetter() = default;

// Positions the iterator on the first sounding and returns whether there is one. The flag is set
// before that, so an empty model counts as started too.
bool ZLDValueGetter::Start() {
  m_started = true;
  return m_iterator->First(m_sounding);
}

float ZLDValueGetter::Progress() { return static_cast<float>(m_iterator->GetProgress()); }

CTpuColoursModel::CTpuColoursModel(CMelvoOptions& working) : m_working(working) {
  // Any stored number other than 0 or 1 becomes 0, so that SetProperty and the page deal with two
  // values.
  if (m_working.TPETypeProperty != 0 && m_working.TPETypeProperty != 1) m_working.TPETypeProperty = 0;
}

void CTpuColoursModel::SetProperty(int property) {
  if (property == 0 || property == 1) m_working.TPETypeProperty = property;
}

// A model with Q values uses them whatever the property says; otherwise 0 selects the horizontal
// getter and any other number the vertical one.
std::unique_ptr<ZLDValueGetter> CTpuColoursModel::MakeGetter(VYK::ZLD2::CZLD& model, int property) {
  if (model.HasQValue()) return std::make_unique<ZLDQValueGetter>(model);
  if (property == 0) return std::make_unique<ZLDHTPEValueGetter>(model);
  return std::make_unique<ZLDVTPEValueGetter>(model);
}

// Runs through the getter's values and stores their smallest and largest as the range. The limits
// start crossed, so the first finite value sets both: 0.5 gives 0.5 and 0.5, then 0.2 lowers the
// minimum, and 0.3 lies between and is skipped. The getter is used up by the run.
bool CTpuColoursModel::Auto(ZLDValueGetter& getter, const std::function<void(double, const std::string&)>& progress) {
  double minimum = std::numeric_limits<double>::max();
  double maximum = std::numeric_limits<double>::lowest();
  bool any = false;
  double value = 0.0;
  char text[128];
  // The common step compares twice; NaN compares false and is passed over with the infinities.
  while (getter.Next(value)) {
    if (!(value < minimum || value > maximum) || !std::isfinite(value)) continue;
    any = true;
    if (value < minimum) minimum = value;
    if (value > maximum) maximum = value;
    // Reached only when a limit moved, so progress is not reported for each sounding, and a long
    // stretch without new extremes passes without a call.
    if (progress) {
      std::snprintf(text, sizeof text, "Determining Min (%s) and Max (%s)", FormatNumber("%.2lf", minimum).c_str(),
                    FormatNumber("%.2lf", maximum).c_str());
      progress(getter.Progress(), text);
    }
  }
  // Without a finite value the limits are still crossed; returning here keeps them out of the
  // stored range.
  if (!any) return false;
  Range().minimum = minimum;
  Range().maximum = maximum;
  return true;
}

// --- view properties ----------------------------------------------------------------------------------

CViewPropertiesModel::CViewPropertiesModel(CMelvoOptions& options, int flags)
    : m_options(options), m_original(options), m_working(options) {
  // Each flag adds a page group. The layer, GeoTIFF and CAD pages need the zoom grid as well as
  // the grid flag, and they come before the page that the grid group contains in either case.
  if (flags & kGrid) {
    sPageGroup grid{"Grid", {}};
    if (flags & kZoomGridOpen) grid.pages = {kPageSgLayers, kPageGeoTiff, kPagePro, kPageWdx};
    grid.pages.push_back(kPageGridOthers);
    m_groups.push_back(grid);
  }
  if (flags & k3D) m_groups.push_back({"3D", {kPage3DPoints, kPageTpuColours, kPage3DOthers}});
  if (flags & kSlice) m_groups.push_back({"Slice", {kPageSliceOthers}});
}

namespace {

// Merges three option sets key by key: a member is written to the target only if the working copy
// differs from the snapshot. With snapshot 1, working copy 1 and live value 5 the live 5 survives;
// with a working copy of 2 it becomes 2. Copying the whole working set would undo changes made to
// the live options in the meantime.
struct Copier {
  const CMelvoOptions* original;
  const CMelvoOptions* working;
  CMelvoOptions* target;
  void Section(const char*) {}
  template <class Name, class Member, class Default, class Access, class Limits>
  void Key(const Name&, Member& member, const Default&, Access, const Limits&) {
    // The member of `target`; find the same member in the other two by offset.
    const auto offset = reinterpret_cast<const char*>(&member) - reinterpret_cast<const char*>(target);
    // Valid as long as each visited member lies inside the CMelvoOptions object itself; the offset
    // of a member held on the heap would mean nothing in the other two objects.
    const auto& before = *reinterpret_cast<const Member*>(reinterpret_cast<const char*>(original) + offset);
    const auto& after = *reinterpret_cast<const Member*>(reinterpret_cast<const char*>(working) + offset);
    if (!(before == after)) member = after;
  }
};

// Compares the key lists and the shown flag of each entry. The contents of the drawings are not
// compared.
bool SameCadSets(const DisplayManagers::CCadData& a, const DisplayManagers::CCadData& b) {
  if (a.Keys() != b.Keys()) return false;
  for (const auto& key : a.Keys())
    if (a.IsShown(key) != b.IsShown(key)) return false;
  return true;
}

// Turns each option into a name and a text so that members of different types fit one list.
// Numbers are written with nine decimals, so two that agree to that precision count as equal.
struct ValueCollector {
  std::vector<std::pair<std::string, std::string>> values;
  void Section(const char*) {}
  template <class Name, class Member, class Default, class Access, class Limits>
  void Key(const Name& name, const Member& member, const Default&, Access, const Limits&) {
    if constexpr (std::is_same_v<Member, std::string>)
      values.emplace_back(std::string(name), member);
    else
      values.emplace_back(std::string(name), FormatNumber("%.9f", static_cast<double>(member)));
  }
};

}  // namespace

// Names the options that differ between two sets. The visitor runs over the same key list for
// both, so equal positions belong to the same key.
std::vector<std::string> ChangedOptions(const CMelvoOptions& a, const CMelvoOptions& b) {
  ValueCollector ca, cb;
  CMelvoOptions::VisitKeys(a, ca);
  CMelvoOptions::VisitKeys(b, cb);
  std::vector<std::string> names;
  for (std::size_t i = 0; i < ca.values.size() && i < cb.values.size(); ++i)
    if (ca.values[i] != cb.values[i] &&
        (names.empty() || names.back() != ca.values[i].first))
      names.push_back(ca.values[i].first);
  // The grid records, GeoTIFF settings and CAD sets are compared one by one, each under a fixed
  // name of its own.
  if (!(a.SoundingGrid1.settings == b.SoundingGrid1.settings)) names.push_back("SoundingGrid1");
  if (!(a.SoundingGrid2.settings == b.SoundingGrid2.settings)) names.push_back("SoundingGrid2");
  if (!(a.GeoTiffSettings == b.GeoTiffSettings)) names.push_back("GeoTiffSettings");
  if (!SameCadSets(a.ProCadData, b.ProCadData)) names.push_back("ProCadData");
  if (!SameCadSets(a.WdxCadData, b.WdxCadData)) names.push_back("WdxCadData");
  return names;
}

// Carries the edits to the live options and makes the current state the new starting point, so a
// second call without edits in between writes nothing. Parts outside the key list are compared and
// copied as whole records.
void CViewPropertiesModel::Apply() {
  Copier copier{&m_original, &m_working, &m_options};
  CMelvoOptions::VisitKeys(m_options, copier);
  if (!(m_original.SoundingGrid1.settings == m_working.SoundingGrid1.settings))
    m_options.SoundingGrid1.settings = m_working.SoundingGrid1.settings;
  if (!(m_original.SoundingGrid2.settings == m_working.SoundingGrid2.settings))
    m_options.SoundingGrid2.settings = m_working.SoundingGrid2.settings;
  // The change flag is tested as well as the contents, so settings marked as edited are passed on
  // even if they compare equal.
  if (!(m_original.GeoTiffSettings == m_working.GeoTiffSettings) || m_working.GeoTiffSettings.IsChanged()) {
    m_options.GeoTiffSettings = m_working.GeoTiffSettings;
    // Marks the live settings as changed after the copy, since the assignment could have
    // overwritten an earlier mark.
    m_options.GeoTiffSettings.SetChanged(true);
  }
  if (!SameCadSets(m_original.ProCadData, m_working.ProCadData)) {
    m_options.ProCadData = m_working.ProCadData;
    m_options.ProCadData.MarkChanged();
  }
  if (!SameCadSets(m_original.WdxCadData, m_working.WdxCadData)) {
    m_options.WdxCadData = m_working.WdxCadData;
    m_options.WdxCadData.MarkChanged();
  }
  // Has to follow the comparisons above, which need the old snapshot to tell what was edited.
  m_original = m_working;
  // Cleared in both copies, because the snapshot has just taken over the flag; left set, it would
  // make the next Apply copy the GeoTIFF settings again. The live flag stays set.
  m_working.GeoTiffSettings.SetChanged(false);
  m_original.GeoTiffSettings.SetChanged(false);
  m_modified = false;
}

// --- box, light, slice information --------------------------------------------------------------------

double NormaliseHeading(double degrees) {
  // Maps any angle to the range from 0 up to but not including 360: 725 gives 5 and -90 gives 270.
  // NaN and infinities give 0.
  if (!std::isfinite(degrees)) return 0.0;
  double h = std::fmod(degrees, 360.0);
  if (h < 0) h += 360.0;
  // A tiny negative remainder such as -1e-20 plus 360 rounds to exactly 360, which this step
  // brings back to 0.
  if (h >= 360.0) h -= 360.0;
  return h;
}

// The box is stored relative to the area's offsets and with its height exaggerated; the texts show
// absolute positions and the true height. ApplyPosition and ApplySize do the reverse, so the two
// sides have to change together.
std::string CBoxPropertiesModel::Text(Field field) const {
  switch (field) {
    case E: return FormatNumber("%.2lf", m_areaX + box.centreX);
    case N: return FormatNumber("%.2lf", m_areaY + box.centreY);
    case Z: return FormatNumber("%.2lf", m_mid + box.centreZ);
    case Heading: return FormatNumber("%.2lf", box.heading);
    case W: return FormatNumber("%.2lf", box.width);
    // Stored height 20 with an exaggeration of 2 shows "10.00". The test avoids dividing by 0.
    case H: return FormatNumber("%.2lf", m_ve != 0 ? box.height / m_ve : box.height);
    case D: return FormatNumber("%.2lf", box.length);
    default: return {};
  }
}

// Unreadable text counts as the absolute coordinate 0, so the stored centre becomes minus the
// offset. The heading is brought into one turn before it is stored.
void CBoxPropertiesModel::ApplyPosition(const std::string& e, const std::string& n, const std::string& z,
                                        const std::string& heading) {
  box.centreX = ParseNumber(e).value_or(0.0) - m_areaX;
  box.centreY = ParseNumber(n).value_or(0.0) - m_areaY;
  box.centreZ = ParseNumber(z).value_or(0.0) - m_mid;
  box.heading = NormaliseHeading(ParseNumber(heading).value_or(0.0));
}

void CBoxPropertiesModel::ApplySize(const std::string& w, const std::string& h, const std::string& d) {
  // A side of 0 would make a flat box; sides are raised to 1 as dragging a corner does.
  box.width = std::max(1.0, std::fabs(ParseNumber(w).value_or(0.0)));
  // The limit applies to the exaggerated height: "0.2" with an exaggeration of 2 gives 0.4 and is
  // raised to 1, which Text then shows as "0.50". The sign of an entered size is dropped.
  box.height = std::max(1.0, std::fabs(ParseNumber(h).value_or(0.0)) * m_ve);
  box.length = std::max(1.0, std::fabs(ParseNumber(d).value_or(0.0)));
}

namespace {
// Degrees per radian. The same rounded constant serves both directions, so the rounding largely
// cancels between slider and angle.
constexpr double kDegrees = 57.29578;
}

// Derives the two angles from the direction and leaves the vector's length as given. The zero
// vector gives 0 for both angles, as std::atan2(0, 0) is 0.
CLightModel::CLightModel(double x_, double y_, double z_) : x(x_), y(y_), z(z_) {
  azimuth = std::atan2(y, x);
  // atan2 returns -pi to pi, and the slider and text need one positive turn: the direction (0, -1,
  // 0) gives -90 degrees and becomes 270.
  if (azimuth < 0) azimuth += 2 * M_PI;
  elevation = std::atan2(z, std::sqrt(x * x + y * y));
}

std::string CLightModel::AzimuthText() const { return FormatNumber("%.4lf", azimuth * kDegrees); }
// The sign is turned round for display: a vector pointing down has a negative elevation inside and
// a positive one in the text, so z = -1 alone shows 90.
std::string CLightModel::ElevationText() const { return FormatNumber("%.4lf", elevation * -kDegrees); }
int CLightModel::AzimuthSlider() const { return static_cast<int>(azimuth * kDegrees); }
// Equals 90 plus the internal elevation in degrees, which MoveElevation reverses: position 45
// stores -45 degrees, the text shows 45 and the slider returns to 45.
int CLightModel::ElevationSlider() const { return static_cast<int>(std::lround(90.0 - elevation * -kDegrees)); }

void CLightModel::MoveAzimuth(int position) {
  azimuth = position / kDegrees;
  Recompute();
}
void CLightModel::MoveElevation(int position) {
  elevation = (position - 90) / kDegrees;
  Recompute();
}
// Rebuilds the vector from the angles, with length 1 whatever it was before. It has to run after
// each change of an angle, or the vector and the angles disagree.
void CLightModel::Recompute() {
  x = std::cos(elevation) * std::cos(azimuth);
  y = std::cos(elevation) * std::sin(azimuth);
  z = std::sin(elevation);
}

// Pairs numbers with the texts belonging to them; the position is filled in with or without a
// ping.
std::vector<std::pair<int, std::string>> SliceInfoTexts(const sSliceInfo& i) {
  std::vector<std::pair<int, std::string>> t = {
      {1072, FormatNumber("%.3lf", i.e)}, {1080, FormatNumber("%.3lf", i.n)}, {1081, FormatNumber("%.3lf", i.z)}};
  if (!i.hasPing) {
    // Without a ping the same numbers are returned with empty texts, so a caller that writes the
    // pairs replaces what an earlier ping left. A number added below has to be added here as well.
    for (int id : {1082, 1083, 1084, 1085, 1076, 1089, 1088, 1090, 1091, 1092, 1093}) t.emplace_back(id, "");
    return t;
  }
  t.emplace_back(1082, FormatNumber("%.4lf", i.tpeH));
  t.emplace_back(1083, FormatNumber("%.4lf", i.tpeV));
  t.emplace_back(1084, std::to_string(i.beam));
  // Tests the lowest bit alone: flags 3 gives "D", flags 2 gives an empty text.
  t.emplace_back(1085, (i.flags & 1) ? "D" : "");
  t.emplace_back(1076, i.time);
  t.emplace_back(1089, std::to_string(i.first));
  t.emplace_back(1088, std::to_string(i.second));
  t.emplace_back(1090, i.system);
  t.emplace_back(1091, i.line);
  t.emplace_back(1092, i.project);
  t.emplace_back(1093, i.vessel);
  return t;
}

}  // namespace Vyk::OptionPages
