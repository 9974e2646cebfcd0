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

#include "ColourScalePreview.h"
#include "GridColourCells.h"
#include "OptionPages.h"
#include "QSplitDialog.h"

class wxButton;

class wxNotebook;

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
  const CMelvoOptions& Working() const { return m_working; }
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

// The colour-map pages: the sounding grid's colours (a property of the zoom grid) and the TPU
// colours of the 3-D group. A property drop-down, then the rows "Color map", "Swap colors",
// "Minimum", "Maximum", "Overflow color", "Underflow color", and "Auto".
class CColourMapPage : public CVYKBasePage {
 public:
  enum Row { ColorMap, Swap, Minimum, Maximum, Overflow, Underflow, kRowCount };
  CColourMapPage(wxWindow* parent, int templateId, CMelvoOptions& working);
  QGridCtrl* PropertyGrid() const { return m_property; }
  QGridCtrl* MapGrid() const { return m_map; }
  // The preview (static 7064): the colour map over the range as the colour bar; what it shows.
  wxWindow* PreviewWindow() const { return m_preview; }
  const OptionPages::sPreview& Preview() const { return m_previewImage; }
  void Fill();
  void PropertyChosen();
  void MapEdited(int row);
  void ColourClicked(int row);
  virtual bool Auto() = 0;

 protected:
  virtual std::vector<std::string> Properties() const = 0;
  virtual int PropertyIndex() const = 0;
  virtual void SelectProperty(int index) = 0;
  virtual std::string Text(Row row) const = 0;
  virtual void Set(Row row, const std::string& text) = 0;
  virtual int32_t Colour(Row row) const = 0;
  virtual void SetColour(Row row, int32_t colour) = 0;
  // The map file, range, swap and value kind the preview draws.
  virtual OptionPages::sPreviewRequest PreviewRequest() const = 0;
  void Build();

 private:
  void RepaintPreview();
  QGridCtrl* m_property = nullptr;
  QGridCtrl* m_map = nullptr;
  wxWindow* m_preview = nullptr;
  OptionPages::sPreview m_previewImage;
};

class CPageLayerSGColors : public CColourMapPage {
 public:
  CPageLayerSGColors(wxWindow* parent, CMelvoOptions& working);
  // Where "Auto" takes the range of a property value (0-4, 7, 8) over the zoom grid's layer;
  // the main frame sets it while a grid is open. False: no values.
  using LayerRange = std::function<bool(int property, double& minimum, double& maximum)>;
  static void SetLayerRange(LayerRange range);
  bool Auto() override;

 protected:
  std::vector<std::string> Properties() const override;
  int PropertyIndex() const override { return m_model.PropertyIndex(); }
  void SelectProperty(int index) override { m_model.SelectProperty(index); }
  std::string Text(Row row) const override;
  void Set(Row row, const std::string& text) override;
  int32_t Colour(Row row) const override;
  void SetColour(Row row, int32_t colour) override;
  OptionPages::sPreviewRequest PreviewRequest() const override;

 private:
  mutable OptionPages::CSgColoursModel m_model;
};

class CPageLayersTPEColors : public CColourMapPage {
 public:
  CPageLayersTPEColors(wxWindow* parent, CMelvoOptions& working);
  // The survey "Auto" walks; the main frame sets it while a survey is open (null: none).
  using ModelSource = std::function<VYK::ZLD2::CZLD*()>;
  static void SetModelSource(ModelSource source);
  bool Auto() override;

 protected:
  std::vector<std::string> Properties() const override { return OptionPages::CTpuColoursModel::PropertyChoices(); }
  int PropertyIndex() const override { return m_model.Property(); }
  void SelectProperty(int index) override { m_model.SetProperty(index); }
  std::string Text(Row row) const override;
  void Set(Row row, const std::string& text) override;
  int32_t Colour(Row row) const override;
  void SetColour(Row row, int32_t colour) override;
  OptionPages::sPreviewRequest PreviewRequest() const override;

 private:
  mutable OptionPages::CTpuColoursModel m_model;
};

// The two pages of the sounding grid (kind 12) in a notebook.
class CSgLayersSheet : public wxPanel {
 public:
  CSgLayersSheet(wxWindow* parent, CMelvoOptions& working);
  CPageLayerSGColors* Colours() const { return m_colours; }
  CPageLayerSGRender* Render() const { return m_render; }

 private:
  CPageLayerSGColors* m_colours = nullptr;
  CPageLayerSGRender* m_render = nullptr;
};

// The PRO (17) and exchange-file (18) pages: the files of the overlay set with their check boxes
// (shown), size and date; "Add...", "Remove" and, for PRO, "Refresh".
class CCadLayerPage : public CVYKBasePage {
 public:
  CCadLayerPage(wxWindow* parent, CMelvoOptions& working, OptionPages::CCadPageModel::Kind kind);
  QGridCtrl* Files() const { return m_files; }
  // PRO only (null otherwise): the tabs "Points", "Lines", "Routes" (7019) and the items grid
  // (7021: "Name", "Label", "Layer") of the file of the current files-grid row.
  wxNotebook* ItemTabs() const { return m_tabs; }
  QGridCtrl* Items() const { return m_items; }
  // Exchange files only (null otherwise): the layers grid (1225) of the chosen file, each layer
  // with its check box, colour ("<Use own color>" or a VGA colour) and pen width.
  QGridCtrl* LayersGrid() const { return m_layers; }
  // Shows the items (PRO) or layers (exchange) of the file of files-grid row `row` (from 1).
  void ShowItemsOf(int row);
  void FillItems();
  void FillLayers();
  void Fill();
  // Reads and adds the files; the messages of refused ones are shown (and returned).
  std::vector<std::string> Add(const std::vector<std::string>& paths);
  void Remove(const std::vector<int>& rows);
  std::vector<std::string> Refresh();
  // How refused files are reported (a message box unless replaced; tests).
  static void SetMessageSink(std::function<void(const std::string&)> sink);

 private:
  DisplayManagers::CCadData& Data();
  OptionPages::CCadPageModel::Kind m_kind;
  OptionPages::CCadPageModel m_model;
  QGridCtrl* m_files = nullptr;
  wxNotebook* m_tabs = nullptr;
  QGridCtrl* m_items = nullptr;
  QGridCtrl* m_layers = nullptr;
  std::vector<std::shared_ptr<GridCells::CVgaCombo>> m_layerColours;
  std::string m_itemsFile;  // the file whose items or layers the grids list
  std::vector<std::string> m_names;
};

// Registers the pages of kinds 12, 15 to 18 and 20 to 23 with COptionPropertyCtrl (kind 19 has
// no page).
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
