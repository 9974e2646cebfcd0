/*
 * Supplies what the small frame dialogs show and applies their rules, with no window code. The
 * toolbar model carries the most state: its constructor reads each button's visibility through
 * IsVisible, edits then change m_rows alone, and Accept writes the rows back. Reading and writing
 * both build their keys with ValueName, so a stored choice is found again next time. The about
 * texts, survey sizes and reference level functions are independent of it and of each other.
 */
#include "FrameDialogs.h"

#include <charconv>
#include <cmath>

#include "FileVersion.h"
#include "MelvoOptions.h"
#include "MelvoStrings.h"
#include "VYKRegistry.h"

namespace Vyk {

// Each field is taken from the first translation that has it, so one record can fill gaps left by
// the other.
sAboutTexts MakeAboutTexts(const std::string& programName, const std::string& modulePath) {
  sAboutTexts texts;
  texts.caption = "About " + programName;
  texts.name = programName;
  // The US English record, in Unicode or in the Windows code page.
  std::string product, file, special, legal;
  for (const char* translation : {"040904B0", "040904E4"}) {
    CFileVersion version(modulePath, translation);
    if (product.empty()) product = version.GetProductVersion();
    if (file.empty()) file = version.GetFileVersion();
    if (special.empty()) special = version.GetSpecialBuild();
    if (legal.empty()) legal = version.GetLegalCopyright();
  }
  texts.version = "Version " + product + " (Build " + file + ")";
  if (!special.empty()) texts.version += " (" + special + ")";
  texts.legal = legal;
  return texts;
}

CPrepareSurveyModel::CPrepareSurveyModel(int32_t maximum) {
  // The counter is 64-bit because adding kStep near the top of the 32-bit range would overflow. A
  // maximum of 600000 gives 250000 and 500000, with index 1 selected; one below 250000 gives an
  // empty list and selection -1.
  for (int64_t size = kStep; size <= maximum; size += kStep) m_sizes.push_back(static_cast<int32_t>(size));
  m_selection = static_cast<int>(m_sizes.size()) - 1;
}

std::vector<std::string> CPrepareSurveyModel::Texts() const {
  std::vector<std::string> texts;
  for (int32_t size : m_sizes) texts.push_back(std::to_string(size));
  return texts;
}

void CPrepareSurveyModel::Select(int index) {
  // An index outside the list clears the selection, so Chosen never indexes past m_sizes.
  m_selection = (index >= 0 && index < static_cast<int>(m_sizes.size())) ? index : -1;
}

std::string FormatReferenceLevel(double level) {
  char buffer[64];
  const auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, level, std::chars_format::fixed, 2);
  // A value too long for the buffer in fixed notation, such as 1e70, ends here.
  if (ec != std::errc()) return "0.00";
  std::string text(buffer, end);
  // Small negatives such as -0.001 round to "-0.00"; the sign is dropped.
  if (text == "-0.00") text = "0.00";
  return text;
}

bool ParseReferenceLevel(std::string_view text, double& level) {
  std::size_t i = 0;
  while (i < text.size() && (text[i] == ' ' || text[i] == '\t')) ++i;
  bool negative = false;
  // The sign is consumed by hand because from_chars takes no '+'. The digit check that follows
  // then also refuses a second sign, as in "+-5".
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
  // Only digits or a point begin a number here: "inf" and "nan" are no levels.
  if (i >= text.size() || !((text[i] >= '0' && text[i] <= '9') || text[i] == '.')) return false;
  double value = 0.0;
  const auto [ptr, ec] = std::from_chars(text.data() + i, text.data() + text.size(), value, std::chars_format::general);
  // A lone "." gets past the first-character check and fails here. The output level is left
  // untouched on every failure.
  if (ec != std::errc() || !std::isfinite(value)) return false;
  level = negative ? -value : value;
  return true;
}

bool IsEmbeddedControlButton(int commandId) {
  return commandId == 32954 || commandId == 32941 || commandId == 218 || commandId == 33327;
}

// Toolbar 1 with command 32954 gives "0001000080ba"; a separator at index 3 gives "0001se000003".
// Separators are keyed by position, so reordering the definition moves their stored state to other
// entries.
std::string CCustomizeToolbarModel::ValueName(int toolbarId, const sToolbarButtonEntry& entry, std::size_t index) {
  char name[40];
  if (entry.separator)
    std::snprintf(name, sizeof name, "%04xse%06x", static_cast<unsigned>(toolbarId), static_cast<unsigned>(index));
  else
    std::snprintf(name, sizeof name, "%04x%08x", static_cast<unsigned>(toolbarId),
                  static_cast<unsigned>(entry.commandId));
  return name;
}

bool CCustomizeToolbarModel::IsVisible(ISettingsProvider& barState, int toolbarId, const sToolbarButtonEntry& entry,
                                       std::size_t index) {
  int32_t value = entry.shownByDefault ? 1 : 0;
  barState.GetInt(ValueName(toolbarId, entry, index), value, value);
  return value != 0;
}

// The entries are copied but barState is held by reference, so it must outlive the model.
CCustomizeToolbarModel::CCustomizeToolbarModel(int toolbarId, const std::vector<sToolbarButtonEntry>& entries,
                                               ISettingsProvider& barState)
    : m_toolbarId(toolbarId), m_entries(entries), m_barState(barState) {
  for (std::size_t i = 0; i < m_entries.size(); ++i) {
    const sToolbarButtonEntry& entry = m_entries[i];
    sRow row;
    row.entry = i;
    row.text = entry.separator ? GetMelvoString(kStringSeparator) : entry.customiseName;
    row.embedded = !entry.separator && IsEmbeddedControlButton(entry.commandId);
    row.image = entry.separator ? kSeparatorImage : row.embedded ? kEmbeddedControlImage : entry.image;
    row.checked = IsVisible(m_barState, m_toolbarId, entry, i);
    m_rows.push_back(row);
  }
}

void CCustomizeToolbarModel::SetChecked(std::size_t row, bool checked) {
  if (row < m_rows.size() && !m_rows[row].embedded) m_rows[row].checked = checked;
}

// Unlike SetChecked, this lets an embedded-control row be unchecked; Accept checks it again.
void CCustomizeToolbarModel::ToggleFromList(std::size_t row, bool checked) {
  if (row < m_rows.size()) m_rows[row].checked = checked;
}

bool CCustomizeToolbarModel::CanEnable(int row) const {
  if (row < 0 || row >= static_cast<int>(m_rows.size())) return false;
  const sRow& r = m_rows[static_cast<std::size_t>(row)];
  return !r.embedded && !r.checked;
}

bool CCustomizeToolbarModel::CanDisable(int row) const {
  if (row < 0 || row >= static_cast<int>(m_rows.size())) return false;
  const sRow& r = m_rows[static_cast<std::size_t>(row)];
  return !r.embedded && r.checked;
}

bool CCustomizeToolbarModel::Accept(std::string& message, std::vector<std::string>& notices) {
  notices.clear();
  bool any = false;
  // This test runs before embedded rows are re-checked, so unchecking everything is refused even
  // when such a row exists, and nothing has been written yet.
  for (const sRow& row : m_rows) any = any || row.checked;
  if (!any) {
    message = GetMelvoString(kStringCannotDisableAllButtons);
    return false;
  }
  for (sRow& row : m_rows) {
    if (row.embedded && !row.checked) {
      // Set before the write below, so that 1 is stored for the row.
      row.checked = true;
      notices.push_back(GetMelvoString(kStringButtonReEnabled));
    }
    m_barState.WriteInt(ValueName(m_toolbarId, m_entries[row.entry], row.entry), row.checked ? 1 : 0);
  }
  return true;
}

// The caller owns the provider and must keep it alive as long as any toolbar model built on it.
std::unique_ptr<ISettingsProvider> OpenBarStateSettings() {
  return std::make_unique<CVYKRegistry>(CMelvoOptions::kProgramName, "BarState", kProductMelvo, kAreaNone);
}

}  // namespace Vyk
