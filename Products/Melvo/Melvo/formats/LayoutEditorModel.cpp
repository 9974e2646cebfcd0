/*
 * Holds the state behind an editor of text layouts: the list, the selected index and the index
 * used by the other direction. Load fills the list, the editing methods change it in memory, and
 * Accept checks it and saves it through the same file object that Load read with. The methods
 * reach the selected layout through Current, whose null result for an index out of range makes
 * them do nothing. RunLayoutEditor wraps one run of the window and carries the indexes from the
 * options and back.
 */
#include "LayoutEditorModel.h"

#include <algorithm>
#include <cctype>
#include <map>
#include <stdexcept>

#include "DocumentDialogModels.h"
#include "MelvoOptions.h"
#include "MelvoStrings.h"

namespace Vyk::Melvo::Imports {

using Vyk::Format::ASCII::CField;
using Vyk::Format::ASCII::CLayout;

// Nothing is read here; the list stays empty until Load runs.
CLayoutEditorModel::CLayoutEditorModel(EMode mode, Vyk::Format::ASCII::CCategoryContainer categories,
                                       std::string layoutFile)
    : m_mode(mode), m_categories(std::move(categories)), m_file(std::move(layoutFile)) {}

std::vector<CLayout> LoadLayoutList(const std::string& layoutFile, std::string* error) {
  Vyk::Format::ASCII::CLayoutFile file;
  return LoadLayoutList(file, layoutFile, error);
}

std::vector<CLayout> LoadLayoutList(Vyk::Format::ASCII::CLayoutFile& file, const std::string& layoutFile,
                                    std::string* error) {
  std::string reason;
  std::vector<CLayout> layouts;
  try {
    layouts = file.LayoutList(layoutFile, &reason);
  } catch (const std::exception& e) {
    // The built-ins could not be written into a new file: they are offered all the same.
    reason = e.what();
    // The path is put in front only when the message lacks it, so it is not named twice.
    if (reason.find(layoutFile) == std::string::npos) reason = "\"" + layoutFile + "\": " + reason;
    layouts = Vyk::Format::ASCII::BuiltInLayouts();
  }
  if (error) *error = reason;
  return layouts;
}

std::optional<std::string> CLayoutEditorModel::Load() {
  std::string error;
  layouts = LoadLayoutList(m_layoutFile, m_file, &error);
  // A stored index can lie past the end of a list that has become shorter; the first layout is
  // then selected. An index of -1 passes through unchanged.
  if (current >= static_cast<int>(layouts.size())) current = layouts.empty() ? -1 : 0;
  if (error.empty()) return std::nullopt;
  return error;
}

std::string CLayoutEditorModel::Title() const {
  return GetMelvoString(m_mode == EMode::kImport ? kStringImportLayoutTitle : kStringExportLayoutTitle);
}

std::vector<std::string> CLayoutEditorModel::LayoutTexts() const {
  std::vector<std::string> texts;
  for (const CLayout& layout : layouts) texts.push_back(layout.readOnly ? "*" + layout.description : layout.description);
  return texts;
}

// The pointer leads into `layouts`, so adding or deleting a layout makes it invalid.
CLayout* CLayoutEditorModel::Current() {
  if (current < 0 || current >= static_cast<int>(layouts.size())) return nullptr;
  return &layouts[static_cast<std::size_t>(current)];
}

bool CLayoutEditorModel::IsCurrentEditable() {
  const CLayout* layout = Current();
  return layout && !layout->readOnly;
}

void CLayoutEditorModel::New() {
  CLayout layout;
  layout.description = m_mode == EMode::kImport ? "NEW IMPORT LAYOUT" : "NEW EXPORT LAYOUT";
  layout.categories = m_categories;
  layouts.push_back(std::move(layout));
  current = static_cast<int>(layouts.size()) - 1;
}

void CLayoutEditorModel::CopyCurrent() {
  const CLayout* layout = Current();
  if (!layout) return;
  // The copy is completed before push_back, which may move the list's storage and leave `layout`
  // dangling.
  CLayout copy = *layout;
  copy.description = "Copy of " + layout->description;
  // A copy of a read-only layout has to be editable.
  copy.readOnly = false;
  layouts.push_back(std::move(copy));
  current = static_cast<int>(layouts.size()) - 1;
}

std::string CLayoutEditorModel::DeleteQuestion() {
  if (!IsCurrentEditable()) return {};
  std::string text = GetMelvoString(kStringDeleteLayout);
  const std::size_t at = text.find("%s");
  // Only the first %s is replaced; a text without one is returned as it is.
  if (at != std::string::npos) text.replace(at, 2, Current()->description);
  return text;
}

void CLayoutEditorModel::DeleteCurrent() {
  if (!IsCurrentEditable()) return;
  const int removed = current;
  layouts.erase(layouts.begin() + removed);
  // Later layouts move down by one, and the other index has to follow. Deleting index 1 turns an
  // other index of 3 into 2, turns 1 into 0 and leaves 0 or -1 alone.
  if (otherIndex == removed)
    otherIndex = 0;
  else if (otherIndex > removed)
    --otherIndex;
  // The layout that followed the deleted one becomes current, or the new last one when the end was
  // deleted.
  current = layouts.empty() ? -1 : std::min(removed, static_cast<int>(layouts.size()) - 1);
}

std::vector<sLayoutChoice> CLayoutEditorModel::SeparationChoices() {
  std::vector<sLayoutChoice> choices{{"[None]", 0}, {"TAB", 9}, {"SPACE", 32}, {"COMMA", 44}};
  // Covers the printable ASCII characters after the space, without letters and digits. 44 is left
  // out because it is already listed as COMMA.
  for (int c = 33; c <= 126; ++c)
    if (c != 44 && !std::isalnum(c)) choices.push_back({std::string(" ") + static_cast<char>(c), c});
  return choices;
}

std::vector<sLayoutChoice> CLayoutEditorModel::AlignmentChoices() { return {{"Left", 1}, {"Center", 2}, {"Right", 3}}; }

std::vector<sLayoutChoice> CLayoutEditorModel::HeaderChoices() {
  return {{"[None]", 0}, {"All in one row", 1}, {"Each field one row", 2}, {"Cyclone (Total Number of Lines)", 3}};
}

std::vector<sLayoutChoice> CLayoutEditorModel::CategoryChoices() {
  CLayout* layout = Current();
  if (!layout) return {};
  bool hasSkip = false;
  for (const auto& [index, category] : layout->categories) hasSkip = hasSkip || category.valueType == 0;
  // This changes the layout itself, not just the returned list, so fields set to -1 find their
  // category later, for example in FieldTexts.
  if (!hasSkip) layout->categories.SetCategory(-1, {0, kSkip});
  std::vector<sLayoutChoice> choices;
  for (const auto& [index, category] : layout->categories) choices.push_back({category.description, index});
  return choices;
}

void CLayoutEditorModel::SpinRow(bool startRow, int steps) {
  CLayout* layout = Current();
  if (!layout || layout->readOnly) return;
  int& row = startRow ? layout->startRow : layout->endRow;
  // Row 2 with -5 steps stops at 0.
  row = std::max(0, row + steps);
}

// Without a current layout the position is 0, and InsertField then does nothing.
void CLayoutEditorModel::AddField() { InsertField(Current() ? Current()->fields.size() : 0); }

void CLayoutEditorModel::InsertField(std::size_t before) {
  CLayout* layout = Current();
  if (!layout || layout->readOnly) return;
  // The fields are copied out first because the list is cleared and filled again in the new order.
  // A position past the end appends.
  std::vector<CField> fields(layout->fields.begin(), layout->fields.end());
  fields.insert(fields.begin() + static_cast<std::ptrdiff_t>(std::min(before, fields.size())), CField());
  layout->fields.Clear();
  for (const CField& f : fields) layout->fields.Add(f);
}

void CLayoutEditorModel::DeleteField(std::size_t index) {
  CLayout* layout = Current();
  if (!layout || layout->readOnly || index >= layout->fields.size()) return;
  std::vector<CField> fields(layout->fields.begin(), layout->fields.end());
  fields.erase(fields.begin() + static_cast<std::ptrdiff_t>(index));
  layout->fields.Clear();
  for (const CField& f : fields) layout->fields.Add(f);
}

void CLayoutEditorModel::MoveFieldUp(std::size_t index) {
  CLayout* layout = Current();
  if (!layout || layout->readOnly || index == 0 || index >= layout->fields.size()) return;
  std::swap(layout->fields[index - 1], layout->fields[index]);
}

void CLayoutEditorModel::MoveFieldDown(std::size_t index) {
  CLayout* layout = Current();
  // Adding to the index instead of subtracting from the size matters for an empty list, where
  // size() - 1 would wrap to a huge number.
  if (!layout || layout->readOnly || index + 1 >= layout->fields.size()) return;
  std::swap(layout->fields[index], layout->fields[index + 1]);
}

std::vector<std::string> CLayoutEditorModel::FieldTexts(std::size_t index) {
  CLayout* layout = Current();
  if (!layout || index >= layout->fields.size()) return {};
  const CField& field = layout->fields[index];
  const Vyk::Format::ASCII::sCategory* category = layout->categories.Find(field.category);
  std::map<int, std::string> names;
  if (category) Vyk::Format::ASCII::GetFormatNames(category->valueType, names);
  const auto name = names.find(field.formatType);
  // The field number shown counts from 1. An unknown category shows as "[Skip]", and a format type
  // without a name among those of the category's value type falls back to the field's own format
  // string.
  return {FormatNumberText("%zu", index + 1),
          category ? category->description : std::string(kSkip),
          FormatNumberText("%d", field.id),
          FormatNumberText("%d", field.start),
          FormatNumberText("%d", field.length),
          FormatNumberText("%.5f", field.scaleFactor),
          name != names.end() ? name->second : field.formatString};
}

CLayoutEditorModel::EAccept CLayoutEditorModel::Accept(std::string& error) {
  for (std::size_t i = 0; i < layouts.size(); ++i)
    if (!layouts[i].CheckFields()) {
      // The first layout that fails is selected so that the user sees which one to correct.
      // Nothing is saved, and `error` is left as it was.
      current = static_cast<int>(i);
      return EAccept::kStay;
    }
  try {
    m_layoutFile.Save(m_file, layouts);
  } catch (const std::exception& e) {
    error = e.what();
    if (error.find(m_file) == std::string::npos) error = "\"" + m_file + "\": " + error;
    return EAccept::kError;
  }
  return EAccept::kAccepted;
}

int RunLayoutEditor(CLayoutEditorModel::EMode mode, const Vyk::Format::ASCII::CCategoryContainer& categories,
                    const std::string& layoutFile, Vyk::CMelvoOptions& options,
                    const std::function<bool(CLayoutEditorModel&)>& run) {
  const bool import = mode == CLayoutEditorModel::EMode::kImport;
  int32_t& own = import ? options.AsciiImportLayout : options.AsciiExportLayout;
  int32_t& other = import ? options.AsciiExportLayout : options.AsciiImportLayout;
  // The model is handed over without its list; Load has to be called from within `run`.
  CLayoutEditorModel editor(mode, categories, layoutFile);
  editor.current = own;
  editor.otherIndex = other;
  const int start = own;
  int result = start;
  if (run(editor)) {
    // Both indexes are taken over after OK alone, since deletions in a cancelled run do not count.
    result = editor.current;
    other = editor.otherIndex;
  }
  // -1 comes back when all layouts were deleted; the option then keeps its old value.
  if (result != -1) own = result;
  return result;
}

}  // namespace Vyk::Melvo::Imports
