/*
 * Holds the logic behind three dialogs, apart from any window code: managing cleaning profiles,
 * editing one profile and setting up one filter method. The manager works on the entries of a
 * shared list through a selected pointer, while the editor keeps the profile's content in a
 * working copy that reaches the file on Accept. The method model turns a filter prototype's
 * parameter descriptions into text rows and, on Accept, turns the rows back into stored bytes.
 * Operations that can fail return a message for the user, and an empty optional means success.
 */
#include "ProfileDialogModels.h"

#include <algorithm>
#include <filesystem>
#include <strings.h>

#include "DocumentDialogModels.h"
#include "FilterFactory.h"
#include "LittleEndian.h"
#include "MelvoStrings.h"

namespace Vyk::Melvo::Filters {

namespace {

// The string's "%s" replaced by the name (the name is never read as a format).
std::string WithName(int stringId, const std::string& name) {
  std::string text = GetMelvoString(stringId);
  // Only the first "%s" is replaced, and a string without one comes back unchanged.
  const std::size_t at = text.find("%s");
  if (at != std::string::npos) text.replace(at, 2, name);
  return text;
}

// Case is ignored, so "abc" and "ABC" count as equal and the stable sorts below keep them in their
// incoming order.
bool LessByName(const std::string& a, const std::string& b) { return strcasecmp(a.c_str(), b.c_str()) < 0; }

}  // namespace

// --- profile manager -------------------------------------------------------------------------------

std::vector<CProfileManagerModel::sItem> CProfileManagerModel::Items() const {
  std::vector<sItem> items;
  // Each item points at the list's own entry, not at a copy, so it is usable only while that entry
  // exists.
  for (CleaningProfileEntry& entry : m_list.Entries()) items.push_back({entry.name, entry.isBuiltIn ? 1 : 0, &entry});
  std::stable_sort(items.begin(), items.end(), [](const sItem& a, const sItem& b) { return LessByName(a.name, b.name); });
  return items;
}

CProfileManagerModel::sButtons CProfileManagerModel::Buttons() const {
  if (!m_selected) return {};
  // A built-in profile leaves only the first button on.
  return {true, !m_selected->isBuiltIn, !m_selected->isBuiltIn};
}

std::string CProfileManagerModel::Description() {
  if (!m_selected) return {};
  CleaningProfileEntry& entry = *m_selected;
  if (!entry.descriptionLoaded) {
    // Marked before the attempt, so a profile that cannot be loaded is tried once and not on every
    // selection.
    entry.descriptionLoaded = true;
    m_work.Clear();
    // m_work is reused for one profile after another; emptying the text keeps the previous
    // profile's description from showing up here.
    m_work.description.clear();
    const bool loaded = entry.isBuiltIn ? m_work.LoadBuiltIn(entry.resourceId) : m_work.Load(m_list.PathOf(entry.name));
    if (loaded) entry.description = m_work.description;
  }
  return entry.description;
}

std::string CProfileManagerModel::NewCaption() { return GetMelvoString(kStringNewProfileCaption); }
std::string CProfileManagerModel::NewDefaultName() { return GetMelvoString(kStringNewProfileName); }
std::string CProfileManagerModel::CopyCaption() { return GetMelvoString(kStringCopyProfileCaption); }
std::string CProfileManagerModel::CopyDefaultName() const {
  // Without a selection the suggestion is the prefix alone.
  return GetMelvoString(kStringCopyOf) + (m_selected ? m_selected->name : std::string());
}

std::optional<sProfileMessage> CProfileManagerModel::New(const std::string& name) {
  if (!m_list.Create(name)) return sProfileMessage{WithName(kStringProfileCreateError, name), false};
  // The new profile becomes the selection; after a failure the old selection stays.
  m_selected = m_list.Find(name);
  return std::nullopt;
}

std::optional<sProfileMessage> CProfileManagerModel::Copy(const std::string& name) {
  // The selection stays on the source profile, unlike after New.
  if (!m_selected || !m_list.Copy(*m_selected, name))
    return sProfileMessage{WithName(kStringProfileCreateError, name), false};
  return std::nullopt;
}

void CProfileManagerModel::Remove() {
  if (!m_selected || m_selected->isBuiltIn) return;
  CleaningProfileEntry& entry = *m_selected;
  // Reset before Delete, so that the model never keeps a pointer to an entry that is gone; the
  // reference above carries the entry to the call.
  m_selected = nullptr;
  m_list.Delete(entry);
}

std::optional<sProfileMessage> CProfileManagerModel::FinishEdit(const std::string& oldName) {
  if (!m_selected) return std::nullopt;
  const std::string newName = m_selected->name;
  // The edited name already stands in the entry. With "A" changed to "B", the entry is set back to
  // "A" and Rename is asked for "B", so the list sees the entry under its old name and a refusal
  // needs no undo here.
  m_selected->name = oldName;
  if (newName == oldName || m_list.Rename(*m_selected, newName)) return std::nullopt;
  return sProfileMessage{WithName(kStringProfileRenameError, newName), true};
}

// --- profile editor --------------------------------------------------------------------------------

std::optional<sProfileMessage> CProfileEditorModel::Open() {
  name = m_entry.name;
  description = m_entry.description;
  m_work.Clear();
  m_work.description.clear();
  const std::string path = m_list.PathOf(m_entry.name);
  std::error_code error;
  // A missing file fails the first test and goes on to Load, which then supplies the error text.
  // For an empty file Load is skipped, so the path is set by hand.
  if (std::filesystem::is_regular_file(path, error) && std::filesystem::file_size(path, error) == 0 && !error) {
    // A profile just made by New: its file is empty until the first save.
    m_work.path = path;
    return std::nullopt;
  }
  if (!m_work.Load(path)) {
    std::string text = GetMelvoString(kStringProfileLoadError);
    if (!m_work.GetLastError().empty()) text += "\n\n" + m_work.GetLastError();
    return sProfileMessage{text, false};
  }
  description = m_work.description;
  m_entry.description = m_work.description;
  // Spares the manager's Description() a second load of the same file.
  m_entry.descriptionLoaded = true;
  return std::nullopt;
}

CProfileEditorModel::sButtons CProfileEditorModel::Buttons(std::optional<std::size_t> selected) const {
  sButtons buttons;
  // An index past the end counts as no selection: with 3 entries, index 3 turns the item buttons
  // off.
  const bool item = selected && *selected < m_work.entries.size();
  buttons.edit = buttons.remove = buttons.up = buttons.down = item;
  buttons.removeAll = !m_work.entries.empty();
  return buttons;
}

std::optional<sProfileMessage> CProfileEditorModel::Accept() {
  // The text goes to the working profile, which Save writes, and to the list entry, which the
  // manager shows.
  m_work.description = description;
  m_entry.description = description;
  m_entry.name = name;
  if (!m_work.Save()) return sProfileMessage{GetMelvoString(kStringProfileSaveError), false};
  return std::nullopt;
}

// --- method dialog ---------------------------------------------------------------------------------

CFilterMethodModel::CFilterMethodModel(FilterEntry& entry, const CleaningProfile& profile) : m_entry(entry) {
  auto methods = profile.FillMethodCombo();
  std::stable_sort(methods.begin(), methods.end(),
                   [](const auto& a, const auto& b) { return LessByName(a.first, b.first); });
  // Both vectors are filled in the sorted order, so an index into the names also finds the
  // prototype.
  for (const auto& [name, prototype] : methods) {
    m_names.push_back(name);
    m_prototypes.push_back(prototype);
  }
  for (std::size_t i = 0; i < m_prototypes.size(); ++i)
    if (m_prototypes[i]->GetClassId() == entry.classId) {
      // The entry already has a known method: it is preselected and the choice is locked.
      m_methodEnabled = false;
      SelectMethod(static_cast<int>(i));
    }
}

void CFilterMethodModel::SelectMethod(int index) {
  // Rows are rebuilt from nothing, so text typed for the previous method is dropped. An invalid
  // index leaves no rows and m_method at -1, which Accept turns down.
  m_rows.clear();
  m_method = index;
  if (index < 0 || static_cast<std::size_t>(index) >= m_prototypes.size()) {
    m_method = -1;
    return;
  }
  const CMelvoFilterBase& prototype = *m_prototypes[static_cast<std::size_t>(index)];
  // Parameter ids are compared within one class only; another method's stored value under the same
  // id must not appear here.
  const bool sameClass = prototype.GetClassId() == m_entry.classId;
  for (const FilterParameter& d : prototype.GetParameters()) {
    // Other types get no row. Their stored values survive an edit all the same, because Accept
    // starts from a copy of the entry.
    if (d.type != kParamInteger && d.type != kParamFloat && d.type != kParamDouble && d.type != kParamChoice &&
        d.type != kParamText)
      continue;
    sRow row;
    row.id = d.id;
    row.type = d.type;
    row.name = d.text;
    std::vector<uint8_t> bytes = d.defaultValue;
    if (sameClass)
      for (const ParameterValue& v : m_entry.parameters)
        if (v.id == d.id && v.type == d.type) {
          bytes = v.value;
          row.stored = v.value;
          break;
        }
    // Shorter values leave the text empty instead of being read past their end.
    const std::size_t need = d.type == kParamDouble ? 8 : 4;
    if (d.type == kParamChoice) {
      row.optionIds = d.OptionIds();
      const int32_t current = bytes.size() >= 4 ? LE::Get<int32_t>(bytes.data()) : 0;
      for (int32_t optionId : row.optionIds) {
        const FilterParameter* option = prototype.FindOption(d.id, optionId);
        // An option without a description still gets an empty text, which keeps options and
        // optionIds in step for the lookup in Accept.
        row.options.push_back(option ? option->text : std::string());
        if (optionId == current) row.text = row.options.back();
      }
      // The choice's default holds its option list, not a value: show the first option.
      if (row.text.empty() && !row.options.empty() && !row.stored) row.text = row.options.front();
    } else if (d.type == kParamText) {
      // Text ends at the first zero byte, or at the end of the value if there is none.
      row.text.assign(bytes.begin(), std::find(bytes.begin(), bytes.end(), uint8_t{0}));
    } else if (bytes.size() >= need) {
      if (d.type == kParamInteger) row.text = FormatNumberText("%d", LE::Get<int32_t>(bytes.data()));
      if (d.type == kParamFloat) row.text = FormatNumberText("%.2f", static_cast<double>(LE::Get<float>(bytes.data())));
      if (d.type == kParamDouble) row.text = FormatNumberText("%.4f", LE::Get<double>(bytes.data()));
    }
    // Accept compares with this to tell an untouched row. A stored double of 0.123456 shows as
    // 0.1235; if left alone, its exact bytes are kept.
    row.shown = row.text;
    m_rows.push_back(std::move(row));
  }
}

CFilterMethodModel::sAcceptResult CFilterMethodModel::Accept() {
  sAcceptResult result;
  if (m_method < 0) return result;
  // All changes go into a copy, so a bad row or a refused value leaves the entry as it was.
  FilterEntry candidate = m_entry;
  candidate.classId = m_prototypes[static_cast<std::size_t>(m_method)]->GetClassId();
  // Parameters of the former method mean nothing to another class.
  if (!(candidate.classId == m_entry.classId)) candidate.parameters.clear();
  for (std::size_t i = 0; i < m_rows.size(); ++i) {
    const sRow& row = m_rows[i];
    ParameterValue value{row.id, row.type, {}};
    if (row.stored && row.text == row.shown) {
      value.value = *row.stored;  // untouched: the stored bytes, not their rounded text
    } else if (row.type == kParamText) {
      value.value.assign(row.text.begin(), row.text.end());
      value.value.push_back(0);
    } else if (row.type == kParamChoice) {
      // The option is found by its text and the position gives its id; of two equal texts the
      // first is taken.
      const auto it = std::find(row.options.begin(), row.options.end(), row.text);
      if (it == row.options.end()) {
        result.badRow = static_cast<int>(i);
        return result;
      }
      value = ParameterValue::Integer(row.id, kParamChoice, row.optionIds[static_cast<std::size_t>(it - row.options.begin())]);
    } else {
      const std::optional<double> number = ParseNumberText(row.text);
      // An integer row must hold a whole number: 2.5 becomes 2 in the conversion, differs from the
      // original and marks the row as bad.
      if (!number || (row.type == kParamInteger && (*number != static_cast<double>(static_cast<int32_t>(*number))))) {
        result.badRow = static_cast<int>(i);
        return result;
      }
      if (row.type == kParamInteger) value = ParameterValue::Integer(row.id, kParamInteger, static_cast<int32_t>(*number));
      if (row.type == kParamDouble) value = ParameterValue::Double(row.id, *number);
      if (row.type == kParamFloat) {
        value.value.resize(4);
        LE::Put<float>(value.value.data(), static_cast<float>(*number));
      }
    }
    auto same = std::find_if(candidate.parameters.begin(), candidate.parameters.end(),
                             [&](const ParameterValue& p) { return p.id == row.id; });
    // A known id is replaced in place, which keeps the order of the parameters; a new one goes to
    // the end.
    if (same != candidate.parameters.end())
      *same = std::move(value);
    else
      candidate.parameters.push_back(std::move(value));
  }
  // A throwaway filter tries out every value, including those without a row. A class that yields
  // no filter, or the first refused value, rejects the whole entry.
  const std::unique_ptr<CMelvoFilterBase> filter = CreateFilter(candidate.classId);
  bool accepted = filter != nullptr;
  for (const ParameterValue& p : candidate.parameters) {
    if (!accepted) break;
    accepted = filter->SetParameter(p.id, p.value.data(), static_cast<int>(p.value.size()), true);
  }
  if (!accepted) {
    result.message = GetMelvoString(kStringFilterRefused);
    return result;
  }
  m_entry = std::move(candidate);
  result.accepted = true;
  return result;
}

}  // namespace Vyk::Melvo::Filters
