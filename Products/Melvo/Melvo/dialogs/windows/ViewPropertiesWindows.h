#pragma once
// The view properties dialog and its option pages as windows over the models of OptionPages.h:
// CVYKBasePage (a panel whose edits mark the dialog modified; colour cells open the colour
// dialog), the table pages of the grid, 3-D and slice groups, the sounding grid's render page,
// the GeoTIFF page, and CDiaViewProperties (a split dialog with the shortcut bar of the groups
// and the page area). The pages register themselves with COptionPropertyCtrl by kind.

#include <wx/panel.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "OptionPages.h"
#include "QSplitDialog.h"

class wxButton;

namespace Vyk {

class QGridCtrl;
class COptionPropertyCtrl;

namespace Dialogs {
class CShortcutBarCtrl;
}

// What a page tells the dialog it sits in.
class IViewPropertiesHost {
 public:
  virtual ~IViewPropertiesHost() = default;
  virtual void SetModified() = 0;
};

class CVYKBasePage : public wxPanel {
 public:
  CVYKBasePage(wxWindow* parent, int templateId, CMelvoOptions& working);
  int TemplateId() const { return m_templateId; }
  CMelvoOptions& Working() { return m_working; }
  // Walks up the parents to the view properties dialog and marks it modified (Apply enabled).
  void SetModified();

  // The colour chooser: the toolkit's colour dialog with the stored colour (0x00BBGGRR);
  // nothing when cancelled. Tests replace it.
  using ColourChooser = std::function<std::optional<int32_t>(wxWindow* parent, int32_t colour)>;
  static void SetColourChooser(ColourChooser chooser);
  static std::optional<int32_t> ChooseColour(wxWindow* parent, int32_t colour);

 private:
  int m_templateId;
  CMelvoOptions& m_working;
};

// A page of rows: the settings grid and the colour grid of one table (OptionPages.h).
class COptionTablePage : public CVYKBasePage {
 public:
  COptionTablePage(wxWindow* parent, CMelvoOptions& working, OptionPages::COptionPageModel model);
  QGridCtrl* SettingsGrid() const { return m_settings; }
  QGridCtrl* ColourGrid() const { return m_colours; }
  OptionPages::COptionPageModel& Model() { return m_model; }
  // Writes the working copy's values into both grids.
  void Fill();
  // What an edited settings cell does: every row read back, the grid refilled, the dialog modified.
  void SettingsEdited();
  // What a click on colour row `row` does.
  void ColourClicked(int row);

 private:
  OptionPages::COptionPageModel m_model;
  QGridCtrl* m_settings = nullptr;
  QGridCtrl* m_colours = nullptr;
};

// The sounding grid's render page: one grid of the render rows.
class CPageLayerSGRender : public CVYKBasePage {
 public:
  CPageLayerSGRender(wxWindow* parent, CMelvoOptions& working);
  QGridCtrl* Grid() const { return m_grid; }
  void Fill();
  void CellEdited(int row);

 private:
  OptionPages::CSgRenderModel m_model;
  QGridCtrl* m_grid = nullptr;
};

// The GeoTIFF page: the files with their check boxes and the transparency drop-down.
class CPageLayerGeoTiff : public CVYKBasePage {
 public:
  CPageLayerGeoTiff(wxWindow* parent, CMelvoOptions& working);
  QGridCtrl* Files() const { return m_files; }
  QGridCtrl* Options() const { return m_options; }
  void Fill();
  // The buttons, by the selected row (Add takes the chosen files; tests hand them in).
  void Add(const std::vector<std::string>& paths);
  void Remove(int row);
  void MoveUp(int row);
  void MoveDown(int row);

 private:
  void OnButton(wxCommandEvent& event);
  OptionPages::CGeoTiffPageModel m_model;
  QGridCtrl* m_files = nullptr;
  QGridCtrl* m_options = nullptr;
};

// Registers the pages of kinds 15, 16, 20, 22, 23 and 30008 (the render page on its own) with
// COptionPropertyCtrl; kind 12 shows the render page until the colours page exists.
void RegisterViewPropertyPages();

class CDiaViewProperties : public Dialogs::CQSplitDialog, public IViewPropertiesHost {
 public:
  static constexpr int kTemplateId = 168;
  static constexpr int kIdOk = 1, kIdCancel = 2, kIdApply = 1201;
  static constexpr int kLargeIcons = 32812, kSmallIcons = 32813;

  // onApplied runs after each copy into the options (the owner posts 1524 from it).
  CDiaViewProperties(wxWindow* parent, CMelvoOptions& options, int flags, std::function<void()> onApplied);
  ~CDiaViewProperties() override;

  void SetModified() override;
  bool Modified() const { return m_model.Modified(); }
  OptionPages::CViewPropertiesModel& Model() { return m_model; }
  COptionPropertyCtrl* PageArea() const { return m_pages; }
  Dialogs::CShortcutBarCtrl* Bar() const { return m_bar; }
  wxButton* ApplyButton() const { return m_apply; }
  // Shows page `item` of group `group`.
  bool ShowPage(int group, int item);
  int CurrentKind() const { return m_kind; }

  void Apply();
  void Ok();
  void Cancel();

 private:
  void OnGroup(wxCommandEvent& event);
  void OnItem(wxCommandEvent& event);

  OptionPages::CViewPropertiesModel m_model;
  std::function<void()> m_onApplied;
  Dialogs::CShortcutBarCtrl* m_bar = nullptr;
  COptionPropertyCtrl* m_pages = nullptr;
  wxButton* m_apply = nullptr;
  int m_kind = -1;
};

}  // namespace Vyk
