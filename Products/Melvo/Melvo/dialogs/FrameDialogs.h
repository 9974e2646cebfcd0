#pragma once
// The content and rules of the small dialogs the application and its main frame open: the
// about box, the toolbar customising dialog, the dialog that prepares a survey for validation
// and the reference-level page of the geodetic settings. The windows (dialogs/windows/
// FrameDialogWindows.h) show these and hand back their results.

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "SettingsProvider.h"

namespace Vyk {

// About box: the texts shown, read from the module's version record.
struct sAboutTexts {
  std::string caption;  // "About <program>"
  std::string name;     // the program's name
  std::string version;  // "Version <product> (Build <file>)" and " (<special build>)" when there is one
  std::string legal;    // the legal notice, empty without one
};
// The texts for the program `programName` whose module is `modulePath` (a path or the file
// name of a loaded module). A module without a version record gives both versions empty.
sAboutTexts MakeAboutTexts(const std::string& programName, const std::string& modulePath);

// Prepare survey for validation: the target sizes of the validation boxes.
class CPrepareSurveyModel {
 public:
  static constexpr int32_t kStep = 250000;

  // 250000, 500000, ... up to and including `maximum`; the last one is selected.
  explicit CPrepareSurveyModel(int32_t maximum);
  const std::vector<int32_t>& Sizes() const { return m_sizes; }
  // The entries as shown ("%d").
  std::vector<std::string> Texts() const;
  int Selection() const { return m_selection; }
  void Select(int index);
  // OK is offered only with an entry selected: a list without one (a maximum below the first
  // size) has no size to give, and -1 is no target count.
  bool CanAccept() const { return m_selection >= 0; }
  // The chosen size; -1 without a selection.
  int32_t Chosen() const { return m_selection >= 0 ? m_sizes[static_cast<std::size_t>(m_selection)] : -1; }

 private:
  std::vector<int32_t> m_sizes;
  int m_selection = -1;
};

// Reference level page.
inline constexpr const char* kReferenceLevelNotANumber =
    "The reference level must be a number, for example \"0\" or \"-1.25\".";
// The level as the page shows it ("%.2lf", whatever the process locale).
std::string FormatReferenceLevel(double level);
// The leading number of the text ("12.5 m" reads 12.5), in the C locale; false when the text
// does not begin with a finite number (blanks before it allowed).
bool ParseReferenceLevel(std::string_view text, double& level);

// Customise toolbar: one entry of a toolbar's button definition.
struct sToolbarButtonEntry {
  int commandId = 0;  // 0 for a separator
  bool separator = false;
  std::string customiseName;
  int image = 0;
  bool shownByDefault = true;
};

// The toolbar buttons that hold an embedded control (area list, profile list, sub selection,
// auto move delay): they cannot be hidden.
bool IsEmbeddedControlButton(int commandId);

class CCustomizeToolbarModel {
 public:
  static constexpr int kSeparatorImage = 68;
  static constexpr int kEmbeddedControlImage = 67;

  struct sRow {
    std::string text;
    int image = 0;
    bool checked = false;
    bool embedded = false;  // a row that cannot be unchecked for good
    std::size_t entry = 0;  // the index of the entry in the definition
  };

  // The rows of the toolbar `toolbarId`, each checked as its button's stored visibility
  // (the entry's shown-by-default flag when none is stored) in `barState`.
  CCustomizeToolbarModel(int toolbarId, const std::vector<sToolbarButtonEntry>& entries, ISettingsProvider& barState);

  const std::vector<sRow>& Rows() const { return m_rows; }
  // Enable / Disable: check or uncheck a row; an embedded-control row is left as it is.
  void SetChecked(std::size_t row, bool checked);
  // Checking a row's box directly (the list's own check box).
  void ToggleFromList(std::size_t row, bool checked);
  // What the two buttons offer for the hot row (none: -1).
  bool CanEnable(int row) const;
  bool CanDisable(int row) const;

  // OK. With no row checked: false and `message` string 163 (the dialog stays open).
  // Otherwise stores each row's visibility (an embedded-control row always visible) and
  // gives in `notices` string 158 once for each embedded-control row that was unchecked.
  bool Accept(std::string& message, std::vector<std::string>& notices);

  // The value names of "BarState": "%04x%08x" (toolbar id, command id) for a button,
  // "%04xse%06x" (toolbar id, entry index) for a separator.
  static std::string ValueName(int toolbarId, const sToolbarButtonEntry& entry, std::size_t index);
  // The stored visibility of an entry, its shown-by-default flag when none is stored.
  static bool IsVisible(ISettingsProvider& barState, int toolbarId, const sToolbarButtonEntry& entry,
                        std::size_t index);

 private:
  int m_toolbarId;
  std::vector<sToolbarButtonEntry> m_entries;
  ISettingsProvider& m_barState;
  std::vector<sRow> m_rows;
};

// The program's "BarState" settings section, where the visibility of toolbar buttons is kept.
std::unique_ptr<ISettingsProvider> OpenBarStateSettings();

}  // namespace Vyk
