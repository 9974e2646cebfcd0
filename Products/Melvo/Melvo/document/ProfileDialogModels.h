#pragma once
// The logic of the cleaning profile dialogs, free of the toolkit: the profile manager (its list,
// buttons, description loading, New, Copy, Edit and Remove), the profile editor over one stored
// profile, and the method dialog's parameter rows with what their OK hands back. The windows in
// dialogs/windows sit on top.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "CleaningProfile.h"
#include "CleaningProfileList.h"

namespace Vyk::Melvo::Filters {

// A message the window shows (caption "Error"), with its icon.
struct sProfileMessage {
  std::string text;
  bool warning = false;  // otherwise the error icon
};

// --- profile manager -------------------------------------------------------------------------------
class CProfileManagerModel {
 public:
  struct sItem {
    std::string name;
    int image = 0;  // 0 stored, 1 built in
    CleaningProfileEntry* entry = nullptr;
  };
  struct sButtons {
    bool copy = false, edit = false, remove = false;
  };

  // `work` is the document's work profile, into which descriptions are loaded.
  CProfileManagerModel(CleaningProfileList& list, CleaningProfile& work) : m_list(list), m_work(work) {}

  // The list's items, sorted by name as the list view shows them.
  std::vector<sItem> Items() const;
  void Select(CleaningProfileEntry* entry) { m_selected = entry; }
  CleaningProfileEntry* Selected() const { return m_selected; }
  sButtons Buttons() const;
  // The selected entry's description, loaded on first use; empty without a selection.
  std::string Description();

  // Texts of the name dialog for New and Copy.
  static std::string NewCaption();
  static std::string NewDefaultName();
  static std::string CopyCaption();
  std::string CopyDefaultName() const;

  // New: creates the profile and selects it (the caller then edits it); a message on failure.
  std::optional<sProfileMessage> New(const std::string& name);
  std::optional<sProfileMessage> Copy(const std::string& name);
  void Remove();
  // After the editor's OK on the selected entry: `oldName` is the name the entry had before, the
  // entry now holds the edited name. Gives the entry back its old name and renames it when the
  // names differ; a warning when the rename fails (the other changes are saved).
  std::optional<sProfileMessage> FinishEdit(const std::string& oldName);

 private:
  CleaningProfileList& m_list;
  CleaningProfile& m_work;
  CleaningProfileEntry* m_selected = nullptr;
};

// --- profile editor --------------------------------------------------------------------------------
class CProfileEditorModel {
 public:
  struct sButtons {
    bool add = true, edit = false, remove = false, removeAll = false, up = false, down = false;
  };

  CProfileEditorModel(CleaningProfileList& list, CleaningProfileEntry& entry, CleaningProfile& work)
      : m_list(list), m_entry(entry), m_work(work) {}

  // Loads the profile. A stored profile that fails to load gives the message (string 141 and the
  // reason naming the file) and the editor must not open.
  std::optional<sProfileMessage> Open();

  std::string name, description;
  bool nameEditable = true;

  CleaningProfile& Profile() { return m_work; }
  std::vector<sProfileTreeItem> Tree() const { return m_work.FillTree(); }
  // Buttons for the selected entry index (none: nothing selected).
  sButtons Buttons(std::optional<std::size_t> selected) const;

  // OK: description and name to the entry, description to the profile, then Save; the message
  // (string 140) when that fails. The dialog closes either way.
  std::optional<sProfileMessage> Accept();

 private:
  CleaningProfileList& m_list;
  CleaningProfileEntry& m_entry;
  CleaningProfile& m_work;
};

// --- method dialog ---------------------------------------------------------------------------------
class CFilterMethodModel {
 public:
  struct sRow {
    int32_t id = 0;
    int32_t type = 0;
    std::string name;
    std::string text;                  // the value cell
    std::vector<std::string> options;  // a choice's option texts, in its order
    std::vector<int32_t> optionIds;
    // The entry's stored bytes and the text they were shown as: a cell left at that text
    // keeps those bytes.
    std::optional<std::vector<uint8_t>> stored;
    std::string shown;
  };
  static constexpr uint32_t kNameCellColour = 0xD0FFFF;

  CFilterMethodModel(FilterEntry& entry, const CleaningProfile& profile);

  // The prototypes' names and the one selected (-1: none yet).
  const std::vector<std::string>& Methods() const { return m_names; }
  int Method() const { return m_method; }
  // An existing entry keeps its filter.
  bool IsMethodEnabled() const { return m_methodEnabled; }
  void SelectMethod(int index);
  std::vector<sRow>& Rows() { return m_rows; }

  struct sAcceptResult {
    bool accepted = false;
    int badRow = -1;      // a cell whose text is no value: select and focus it
    std::string message;  // string 215 when the filter refused the values
  };
  // The entry changes only when every value is read and the filter accepts them all.
  sAcceptResult Accept();

 private:
  FilterEntry& m_entry;
  std::vector<std::string> m_names;
  std::vector<const CMelvoFilterBase*> m_prototypes;
  int m_method = -1;
  bool m_methodEnabled = true;
  std::vector<sRow> m_rows;
};

}  // namespace Vyk::Melvo::Filters
