/*
 * Builds the view properties dialog and the pages it shows. The dialog's model hands out working
 * options; the pages edit these, and Apply or OK passes the changes on and calls the owner's
 * callback. A page follows one path for an edit: the grid's event is deferred with CallAfter, the
 * handler gives the cell to the page's model, Fill shows what the model made of it, and
 * SetModified climbs to the dialog, which enables Apply. Pages are made by factories that must be
 * registered with COptionPropertyCtrl before one is shown.
 */
#include "ViewPropertiesWindows.h"

#include <wx/button.h>
#include <wx/colordlg.h>
#include <wx/dcclient.h>
#include <wx/filedlg.h>
#include <wx/menu.h>
#include <wx/msgdlg.h>
#include <wx/notebook.h>
#include <wx/utils.h>
#include <wx/sizer.h>
#include <wx/stattext.h>

#include "ControlBitmap.h"
#include "PageIcons.h"
#include "ProgressWindows.h"
#include "VYKFileDialog.h"
#include "PropertyCtrl.h"
#include "QGridCtrl.h"
#include "ShortcutBarCtrl.h"
#include "VYKRegistry.h"
#include "ZLD.h"

namespace Vyk {

namespace {

using OptionPages::RowKind;

// One chooser shared by all pages, made on first use. While it is empty, ChooseColour opens the
// toolkit's colour dialog.
CVYKBasePage::ColourChooser& Chooser() {
  static CVYKBasePage::ColourChooser chooser;
  return chooser;
}

// Red sits in the lowest byte: 0x0000FF is pure red and 0xFF0000 pure blue. ToColorRef packs the
// same way, so the two undo each other; alpha is not kept.
wxColour FromColorRef(int32_t c) { return wxColour(c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF); }
int32_t ToColorRef(const wxColour& c) { return c.Red() | (c.Green() << 8) | (c.Blue() << 16); }

// A two-column grid: labels in the fixed first column.
QGridCtrl* MakeGrid(wxWindow* parent, int rows) {
  auto* grid = new QGridCtrl(parent, wxID_ANY);
  // No header row is fixed, so row i of a model is row i of the grid. The CAD grids differ: they
  // fix a header and their data starts at row 1.
  grid->Setup(rows, 2, 0, 1, nullptr, false);
  return grid;
}

void SetRowLabel(QGridCtrl* grid, int row, const std::string& label) {
  grid->SetCellValue(row, 0, wxString::FromUTF8(label));
  // The label is locked so that only column 1 can be edited.
  grid->SetReadOnly(row, 0);
}

}  // namespace

// --- base page -------------------------------------------------------------------------------------

CVYKBasePage::CVYKBasePage(wxWindow* parent, int templateId, CMelvoOptions& working)
    : wxPanel(parent, wxID_ANY), m_templateId(templateId), m_working(working) {}

// Walks up the parents to the nearest host, because a page may sit several windows deep, as in the
// notebook of CSgLayersSheet. Without a host the call does nothing.
void CVYKBasePage::SetModified() {
  for (wxWindow* w = GetParent(); w; w = w->GetParent())
    if (auto* host = dynamic_cast<IViewPropertiesHost*>(w)) {
      host->SetModified();
      return;
    }
}

void CVYKBasePage::SetColourChooser(ColourChooser chooser) { Chooser() = std::move(chooser); }

// Gives the chosen colour, or no value when the user cancels; callers must then leave their model
// and the modified state alone.
std::optional<int32_t> CVYKBasePage::ChooseColour(wxWindow* parent, int32_t colour) {
  if (Chooser()) return Chooser()(parent, colour);
  wxColourData data;
  data.SetColour(FromColorRef(colour));
  wxColourDialog dialog(parent, &data);
  if (dialog.ShowModal() != wxID_OK) return std::nullopt;
  return ToColorRef(dialog.GetColourData().GetColour());
}

// --- table pages -----------------------------------------------------------------------------------

COptionTablePage::COptionTablePage(wxWindow* parent, CMelvoOptions& working, OptionPages::COptionPageModel model)
    : CVYKBasePage(parent, 30024, working), m_model(std::move(model)) {
  auto* sizer = new wxBoxSizer(wxVERTICAL);
  // The row count is fixed here from the model; Fill later rewrites the cells but never adds rows.
  m_settings = MakeGrid(this, static_cast<int>(m_model.Settings().size()));
  m_colours = MakeGrid(this, static_cast<int>(m_model.Colours().size()));
  sizer->Add(new wxStaticText(this, wxID_ANY, "Settings"), 0, wxALL, 4);
  sizer->Add(m_settings, 1, wxEXPAND | wxLEFT | wxRIGHT, 4);
  sizer->Add(new wxStaticText(this, wxID_ANY, "Colors"), 0, wxALL, 4);
  sizer->Add(m_colours, 1, wxEXPAND | wxLEFT | wxRIGHT | wxBOTTOM, 4);
  SetSizer(sizer);
  for (std::size_t i = 0; i < m_model.Settings().size(); ++i) {
    const auto& row = m_model.Settings()[i];
    const int r = static_cast<int>(i);
    SetRowLabel(m_settings, r, row.label);
    // Check rows get a tick box and level rows a drop-down; rows of other kinds keep the grid's
    // plain cell.
    if (row.kind == RowKind::Check)
      m_settings->SetCellType(r, 1, GridCells::kCheck, "");
    else if (row.kind == RowKind::Levels)
      m_settings->SetCellType(r, 1, GridCells::kCombo, m_model.Text(i), 0, 0, -1, m_model.Choices(i));
  }
  for (std::size_t i = 0; i < m_model.Colours().size(); ++i) {
    SetRowLabel(m_colours, static_cast<int>(i), m_model.Colours()[i].label);
    // The colour cell is only a swatch: it takes no typing and changes through the click handler
    // below.
    m_colours->SetReadOnly(static_cast<int>(i), 1);
  }
  // Filled before the handlers are bound, so these first values cannot come back as edits.
  Fill();
  m_settings->AutoSizeColumn(0);
  m_colours->AutoSizeColumn(0);
  m_settings->Bind(wxEVT_GRID_CELL_CHANGED, [this](wxGridEvent& e) {
    // Deferred until the grid has finished its own handling of the edit, since SettingsEdited
    // rewrites the same cells.
    if (e.GetCol() == 1) CallAfter([this] { SettingsEdited(); });
    e.Skip();
  });
  // A click on a swatch (a quick second click comes as a double click) opens the colour dialog.
  const auto swatch = [this](wxGridEvent& e) {
    if (e.GetCol() == 1 && e.GetRow() >= 0) {
      // The row is copied because the event no longer exists when the deferred call runs. Such a
      // click is not skipped, so the grid does nothing more with it.
      const int row = e.GetRow();
      CallAfter([this, row] { ColourClicked(row); });
    } else {
      e.Skip();
    }
  };
  m_colours->Bind(wxEVT_GRID_CELL_LEFT_CLICK, swatch);
  m_colours->Bind(wxEVT_GRID_CELL_LEFT_DCLICK, swatch);
}

// Shows the model in both grids. It reads nothing back, so an edit must reach the model before
// this is called or it is lost.
void COptionTablePage::Fill() {
  for (std::size_t i = 0; i < m_model.Settings().size(); ++i) {
    const int r = static_cast<int>(i);
    if (m_model.Settings()[i].kind == RowKind::Check)
      m_settings->SetCheck(r, 1, m_model.Checked(i));
    else
      m_settings->SetCellValue(r, 1, wxString::FromUTF8(m_model.Text(i)));
  }
  for (std::size_t i = 0; i < m_model.Colours().size(); ++i)
    m_colours->SetCellBackgroundColour(static_cast<int>(i), 1, FromColorRef(m_model.Colour(i)));
  m_settings->ForceRefresh();
  m_colours->ForceRefresh();
}

// Collects the whole settings column, not just the edited cell, because ReadBack takes one string
// per setting in row order. A tick box gives "1" or "0".
void COptionTablePage::SettingsEdited() {
  std::vector<std::string> cells;
  for (std::size_t i = 0; i < m_model.Settings().size(); ++i) {
    const int r = static_cast<int>(i);
    if (m_model.Settings()[i].kind == RowKind::Check)
      cells.push_back(m_settings->GetCheck(r, 1) ? "1" : "0");
    else
      cells.push_back(m_settings->GetCellValue(r, 1).ToStdString(wxConvUTF8));
  }
  m_model.ReadBack(cells);
  // Shows the values as the model now holds them, which may differ from what was typed.
  Fill();
  SetModified();
}

void COptionTablePage::ColourClicked(int row) {
  // The row comes from a deferred click, so it is checked against the model before use.
  if (row < 0 || row >= static_cast<int>(m_model.Colours().size())) return;
  const auto chosen = ChooseColour(this, m_model.Colour(row));
  if (!chosen) return;
  m_model.SetColour(row, *chosen);
  SetModified();
  Fill();
}

// --- render page -----------------------------------------------------------------------------------

CPageLayerSGRender::CPageLayerSGRender(wxWindow* parent, CMelvoOptions& working)
    : CVYKBasePage(parent, 30008, working), m_model(working) {
  using R = OptionPages::CSgRenderModel;
  auto* sizer = new wxBoxSizer(wxVERTICAL);
  m_grid = MakeGrid(this, R::kRowCount);
  sizer->Add(m_grid, 1, wxEXPAND | wxALL, 4);
  SetSizer(sizer);
  // Grid rows double as the model's Row values, hence the casts; the grid must keep exactly that
  // order.
  for (int r = 0; r < R::kRowCount; ++r) {
    SetRowLabel(m_grid, r, R::Label(static_cast<R::Row>(r)));
    const auto choices = m_model.Choices(static_cast<R::Row>(r));
    // Cell borders is the one tick row. Rows with choices become drop-downs, and a row with none
    // stays a plain text cell.
    if (r == R::CellBorders)
      m_grid->SetCellType(r, 1, GridCells::kCheck, "");
    else if (!choices.empty())
      m_grid->SetCellType(r, 1, GridCells::kCombo, m_model.Text(static_cast<R::Row>(r)), 0, 0, -1, choices);
  }
  Fill();
  m_grid->AutoSizeColumn(0);
  m_grid->Bind(wxEVT_GRID_CELL_CHANGED, [this](wxGridEvent& e) {
    const int row = e.GetRow();
    // Only the row number is carried into the deferred call, as the event itself will be gone.
    if (e.GetCol() == 1) CallAfter([this, row] { CellEdited(row); });
    e.Skip();
  });
  // A value the drop-downs do not offer was brought to its fallback: the page is changed.
  if (m_model.Normalised()) CallAfter([this] { SetModified(); });
}

void CPageLayerSGRender::Fill() {
  using R = OptionPages::CSgRenderModel;
  for (int r = 0; r < R::kRowCount; ++r) {
    const std::string text = m_model.Text(static_cast<R::Row>(r));
    // The model gives the tick as text, where "1" means ticked and anything else not.
    if (r == R::CellBorders)
      m_grid->SetCheck(r, 1, text == "1");
    else
      m_grid->SetCellValue(r, 1, wxString::FromUTF8(text));
  }
  m_grid->ForceRefresh();
}

void CPageLayerSGRender::CellEdited(int row) {
  using R = OptionPages::CSgRenderModel;
  if (row < 0 || row >= R::kRowCount) return;
  // Turns the cell into the text form that the model's Text also uses, so a tick travels as "1" or
  // "0" in both directions.
  const std::string text = row == R::CellBorders ? (m_grid->GetCheck(row, 1) ? "1" : "0")
                                                 : m_grid->GetCellValue(row, 1).ToStdString(wxConvUTF8);
  m_model.Set(static_cast<R::Row>(row), text);
  // One setting is written but the whole page is shown again, so a row that depends on it would
  // not be left stale.
  Fill();
  SetModified();
}

// --- GeoTIFF page ----------------------------------------------------------------------------------

namespace {
// The template's control ids; those above the toolkit's range become the window's name.
enum { kIdAdd = 33261, kIdRemove = 33262, kIdMoveUp = 7004, kIdMoveDown = 7005, kIdFiles = 33260, kIdOptions = 33265 };
// Gives an id as a window name: 33261 becomes "33261", by which the control can be found.
wxString IdName(int id) { return wxString::Format("%d", id); }
}

CPageLayerGeoTiff::CPageLayerGeoTiff(wxWindow* parent, CMelvoOptions& working)
    : CVYKBasePage(parent, 265, working), m_model(working.GeoTiffSettings) {
  auto* sizer = new wxBoxSizer(wxVERTICAL);
  sizer->Add(new wxStaticText(this, wxID_ANY, "GeoTiff Draw Files"), 0, wxALL, 4);
  m_files = new QGridCtrl(this, wxID_ANY);
  m_files->SetName(IdName(kIdFiles));
  sizer->Add(m_files, 1, wxEXPAND | wxLEFT | wxRIGHT, 4);
  auto* buttons = new wxBoxSizer(wxHORIZONTAL);
  for (auto [id, label] : {std::pair{kIdAdd, "Add"}, {kIdRemove, "Remove"}, {kIdMoveUp, "Move up"}, {kIdMoveDown, "Move down"}}) {
    auto* button = new wxButton(this, wxID_ANY, label, wxDefaultPosition, wxDefaultSize, 0, wxDefaultValidator, IdName(id));
    button->Bind(wxEVT_BUTTON, [this, id = id](wxCommandEvent& e) {
      // The button was made with an automatic id, so the template's id is put into the event
      // before OnButton switches on it.
      e.SetId(id);
      OnButton(e);
    });
    buttons->Add(button, 0, wxALL, 2);
  }
  sizer->Add(buttons, 0, wxALL, 2);
  // The options grid stays hidden, as its group.
  m_options = new QGridCtrl(this, wxID_ANY);
  m_options->SetName(IdName(kIdOptions));
  m_options->Setup(1, 2, 0, 1, nullptr, false);
  SetRowLabel(m_options, 0, "Transparency");
  m_options->SetCellType(0, 1, GridCells::kCombo, m_model.TransparencyText(), 0, 0, -1,
                         OptionPages::CGeoTiffPageModel::TransparencyChoices());
  // Hidden but still live: Fill writes its cell, and its change handler still feeds the model.
  m_options->Hide();
  sizer->Add(m_options, 0, wxEXPAND);
  SetSizer(sizer);
  m_files->Bind(wxEVT_GRID_CELL_CHANGED, [this](wxGridEvent& e) {
    const int row = e.GetRow();
    CallAfter([this, row] {
      // The tick box and the file name share column 0, so the check is read from there. No header
      // is fixed in this grid, which lets the row serve as the entry's index.
      m_model.Tick(row, m_files->GetCheck(row, 0));
      SetModified();
    });
    e.Skip();
  });
  m_options->Bind(wxEVT_GRID_CELL_CHANGED, [this](wxGridEvent& e) {
    CallAfter([this] {
      m_model.SetTransparencyText(m_options->GetCellValue(0, 1).ToStdString(wxConvUTF8));
      SetModified();
    });
    e.Skip();
  });
  Fill();
  // Settings that already count as changed when the page opens enable Apply as well; the deferred
  // call reaches the host after this constructor has returned.
  if (working.GeoTiffSettings.IsChanged()) CallAfter([this] { SetModified(); });
}

// Rebuilds the file grid from the working settings. Setup runs each time because adding and
// removing change the number of rows.
void CPageLayerGeoTiff::Fill() {
  const auto& entries = Working().GeoTiffSettings.Entries();
  m_files->Setup(static_cast<int>(entries.size()), 2, 0, 0, nullptr, true);
  for (std::size_t i = 0; i < entries.size(); ++i) {
    const int r = static_cast<int>(i);
    // Only the last part of the path is shown: "/maps/a.tif" appears as "a.tif", and a path
    // without a slash appears whole.
    const auto slash = entries[i].path.find_last_of('/');
    m_files->SetCellType(r, 0, GridCells::kCheck,
                         slash == std::string::npos ? entries[i].path : entries[i].path.substr(slash + 1));
    m_files->SetCheck(r, 0, entries[i].shown);
    m_files->SetCellBackgroundColour(r, 1, FromColorRef(static_cast<int32_t>(entries[i].colour)));
    m_files->SetReadOnly(r, 1);
  }
  m_options->SetCellValue(0, 1, wxString::FromUTF8(m_model.TransparencyText()));
  m_files->ForceRefresh();
}

void CPageLayerGeoTiff::Add(const std::vector<std::string>& paths) {
  // Nothing chosen means nothing changed, so the page is not marked as modified.
  if (paths.empty()) return;
  m_model.Add(paths);
  Fill();
  SetModified();
}
void CPageLayerGeoTiff::Remove(int row) {
  // The sign is tested before the cast, since -1 would become a huge index. When the model refuses
  // the row, neither the grid nor the modified state changes.
  if (row >= 0 && m_model.Remove(static_cast<std::size_t>(row))) Fill(), SetModified();
}
void CPageLayerGeoTiff::MoveUp(int row) {
  // The model answers whether the entry moved; a refused move leaves the page unmodified.
  if (row >= 0 && m_model.MoveUp(static_cast<std::size_t>(row))) Fill(), SetModified();
}
void CPageLayerGeoTiff::MoveDown(int row) {
  if (row >= 0 && m_model.MoveDown(static_cast<std::size_t>(row))) Fill(), SetModified();
}

void CPageLayerGeoTiff::OnButton(wxCommandEvent& event) {
  const wxArrayInt rows = m_files->GetSelectedRows();
  // The first selected row counts, or else the row of the cursor. That can be -1 in an empty grid,
  // which Remove, MoveUp and MoveDown ignore.
  const int row = rows.empty() ? m_files->GetGridCursorRow() : rows[0];
  switch (event.GetId()) {
    case kIdAdd: {
      CVYKFileDialog dialog(this, true, "Add", {}, "Tiff files (*.tif)|*.tif||", "tif", wxFD_MULTIPLE);
      dialog.SetDirectory(wxString::FromUTF8(Working().GraphicsPath));
      // After a cancel the page is left as it was, without a refill or a modified mark.
      if (dialog.ShowModal() != wxID_OK) return;
      Add(dialog.GetChosenPaths());
      break;
    }
    case kIdRemove: Remove(row); break;
    case kIdMoveUp: MoveUp(row); break;
    case kIdMoveDown: MoveDown(row); break;
    default: event.Skip();
  }
}

// --- colour-map pages -------------------------------------------------------------------------------

namespace {
// Label r goes on grid row r, and the Row constants address the same rows, so the order here must
// match them.
const char* const kMapLabels[CColourMapPage::kRowCount] = {"Color map", "Swap colors", "Minimum", "Maximum",
                                                          "Overflow color", "Underflow color"};
const char* const kColorMapFilter = "Color maps (*.clr)|*.clr|All Files (*.*)|*.*||";
}  // namespace

CColourMapPage::CColourMapPage(wxWindow* parent, int templateId, CMelvoOptions& working)
    : CVYKBasePage(parent, templateId, working) {}

// Makes the controls, fills them and binds the handlers. It is called from the derived
// constructors and not from the base one, because it uses Properties, Text, Colour and
// PreviewRequest, which the derived classes supply from their own models.
void CColourMapPage::Build() {
  auto* sizer = new wxBoxSizer(wxVERTICAL);
  m_property = MakeGrid(this, 1);
  SetRowLabel(m_property, 0, "Property");
  m_property->SetCellType(0, 1, GridCells::kCombo, "", 0, 0, -1, Properties());
  m_map = MakeGrid(this, kRowCount);
  for (int r = 0; r < kRowCount; ++r) SetRowLabel(m_map, r, kMapLabels[r]);
  m_map->SetCellType(ColorMap, 1, GridCells::kBrowseButton, "");
  m_map->SetCellType(Swap, 1, GridCells::kCheck, "");
  // The two colour rows take no typing; a click on them opens the colour dialog.
  m_map->SetReadOnly(Overflow, 1);
  m_map->SetReadOnly(Underflow, 1);
  auto* autoButton = new wxButton(this, wxID_ANY, "Auto");
  m_preview = new wxWindow(this, 7064, wxDefaultPosition, wxSize(-1, 120), wxBORDER_SUNKEN);
  // This style stops the toolkit from erasing the background first; the paint handler covers the
  // area with the picture, which avoids flicker.
  m_preview->SetBackgroundStyle(wxBG_STYLE_PAINT);
  m_preview->Bind(wxEVT_PAINT, [this](wxPaintEvent&) {
    wxPaintDC dc(m_preview);
    const wxSize size = m_preview->GetClientSize();
    // The picture is made for one size. After a resize, say from 300 to 400 pixels wide, it is
    // painted anew; otherwise the kept one is simply drawn again.
    if (m_previewImage.image.Width() != size.x || m_previewImage.image.Height() != size.y) RepaintPreview();
    dc.DrawBitmap(Controls::ImageToBitmap(m_previewImage.image), 0, 0);
  });
  sizer->Add(m_property, 0, wxEXPAND | wxALL, 4);
  sizer->Add(m_map, 1, wxEXPAND | wxLEFT | wxRIGHT, 4);
  sizer->Add(autoButton, 0, wxALL, 4);
  sizer->Add(m_preview, 1, wxEXPAND | wxLEFT | wxRIGHT | wxBOTTOM, 4);
  SetSizer(sizer);
  Fill();
  m_property->AutoSizeColumn(0);
  m_map->AutoSizeColumn(0);
  m_property->Bind(wxEVT_GRID_CELL_CHANGED, [this](wxGridEvent& e) {
    CallAfter([this] { PropertyChosen(); });
    e.Skip();
  });
  m_map->Bind(wxEVT_GRID_CELL_CHANGED, [this](wxGridEvent& e) {
    const int row = e.GetRow();
    CallAfter([this, row] { MapEdited(row); });
    e.Skip();
  });
  const auto click = [this](wxGridEvent& e) {
    // Only a click on a colour cell is taken over; clicks elsewhere are skipped so that the grid
    // can select and edit as usual.
    if (e.GetCol() == 1 && (e.GetRow() == Overflow || e.GetRow() == Underflow)) {
      const int row = e.GetRow();
      CallAfter([this, row] { ColourClicked(row); });
    } else {
      e.Skip();
    }
  };
  m_map->Bind(wxEVT_GRID_CELL_LEFT_CLICK, click);
  m_map->Bind(wxEVT_GRID_CELL_LEFT_DCLICK, click);
  m_map->Bind(wxEVT_QGRID_BUTTON, [this](wxGridEvent& e) {
    // Just the colour map row carries a browse button, so an event from another row is ignored.
    if (e.GetRow() != ColorMap) return;
    CVYKFileDialog dialog(this, true, "Color map", {}, kColorMapFilter, "clr");
    if (dialog.ShowModal() != wxID_OK || dialog.GetChosenPath().empty()) return;
    Set(ColorMap, dialog.GetChosenPath());
    Fill();
    SetModified();
  });
  autoButton->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) {
    // Auto answers false when it found no range; the cells and the modified state then stay as
    // they are.
    if (Auto()) {
      Fill();
      SetModified();
    }
  });
}

void CColourMapPage::Fill() {
  const auto properties = Properties();
  // An index outside the list shows an empty property cell instead of reading past the names.
  const int index = PropertyIndex();
  m_property->SetCellValue(0, 1, index >= 0 && index < static_cast<int>(properties.size())
                                     ? wxString::FromUTF8(properties[index]) : wxString());
  m_map->SetCellValue(ColorMap, 1, wxString::FromUTF8(Text(ColorMap)));
  m_map->SetCheck(Swap, 1, Text(Swap) == "1");
  m_map->SetCellValue(Minimum, 1, wxString::FromUTF8(Text(Minimum)));
  m_map->SetCellValue(Maximum, 1, wxString::FromUTF8(Text(Maximum)));
  m_map->SetCellBackgroundColour(Overflow, 1, FromColorRef(Colour(Overflow)));
  m_map->SetCellBackgroundColour(Underflow, 1, FromColorRef(Colour(Underflow)));
  m_property->ForceRefresh();
  m_map->ForceRefresh();
  // The picture is painted again here because range, swap, map or colours may have changed;
  // Refresh then only has to get it drawn.
  RepaintPreview();
  if (m_preview) m_preview->Refresh();
}

void CColourMapPage::RepaintPreview() {
  // Without the preview window there is no size to paint for.
  if (!m_preview) return;
  const wxSize size = m_preview->GetClientSize();
  // A window that is not laid out yet may report no area; 0 by 0 is raised to 1 by 1 so that a
  // picture can still be made.
  m_previewImage = OptionPages::PaintColourScalePreview(std::max(size.x, 1), std::max(size.y, 1), PreviewRequest());
}

OptionPages::sPreviewRequest CPageLayerSGColors::PreviewRequest() const {
  OptionPages::sPreviewRequest request;
  request.colourMapFile = Working().ColorMapFileName;
  request.minimum = m_model.Range().minimum;
  request.maximum = m_model.Range().maximum;
  request.swap = m_model.Range().swap;
  // The position in the property list is turned into the property's own value, which is what the
  // preview expects.
  request.valueKind = OptionPages::CSgColoursModel::PropertyValue(m_model.PropertyIndex());
  return request;
}

// Leaves valueKind at its default, unlike the request of CPageLayerSGColors; the rest is taken
// from this page's own map file and range.
OptionPages::sPreviewRequest CPageLayersTPEColors::PreviewRequest() const {
  OptionPages::sPreviewRequest request;
  request.colourMapFile = Working().TPEColorMapFileName;
  request.minimum = m_model.Range().minimum;
  request.maximum = m_model.Range().maximum;
  request.swap = m_model.Range().swap;
  return request;
}

void CColourMapPage::PropertyChosen() {
  const auto properties = Properties();
  const std::string chosen = m_property->GetCellValue(0, 1).ToStdString(wxConvUTF8);
  // The drop-down gives back text, so its position is looked up by name. A text that is not in the
  // list selects nothing, and Fill puts the current property back.
  const auto it = std::find(properties.begin(), properties.end(), chosen);
  if (it != properties.end()) SelectProperty(static_cast<int>(it - properties.begin()));
  // Each property can have its own range, so the whole page is shown again for the one now
  // selected.
  Fill();
  SetModified();
}

void CColourMapPage::MapEdited(int row) {
  // Gives the edited row alone to the derived page. The colour rows have no text and end in the
  // return below without marking the page; they change through ColourClicked.
  if (row == Swap)
    Set(Swap, m_map->GetCheck(Swap, 1) ? "1" : "0");
  else if (row == Minimum || row == Maximum || row == ColorMap)
    Set(static_cast<Row>(row), m_map->GetCellValue(row, 1).ToStdString(wxConvUTF8));
  else
    return;
  Fill();
  SetModified();
}

// Is reached only for the overflow and underflow rows, as the click handler filters the others
// out. A cancelled dialog changes nothing.
void CColourMapPage::ColourClicked(int row) {
  const auto chosen = ChooseColour(this, Colour(static_cast<Row>(row)));
  if (!chosen) return;
  SetColour(static_cast<Row>(row), *chosen);
  SetModified();
  Fill();
}

namespace {
// One source shared by all pages of this class, kept in a function-local static so that it exists
// on first use. It stays empty until SetLayerRange is called.
CPageLayerSGColors::LayerRange& LayerRangeSource() {
  static CPageLayerSGColors::LayerRange source;
  return source;
}
CPageLayersTPEColors::ModelSource& TpuModelSource() {
  static CPageLayersTPEColors::ModelSource source;
  return source;
}
}  // namespace

CPageLayerSGColors::CPageLayerSGColors(wxWindow* parent, CMelvoOptions& working)
    : CColourMapPage(parent, 292, working), m_model(working) {
  // By now m_model has been constructed, which Build needs because it fills the page straight
  // away.
  Build();
}

void CPageLayerSGColors::SetLayerRange(LayerRange range) { LayerRangeSource() = std::move(range); }

std::vector<std::string> CPageLayerSGColors::Properties() const {
  std::vector<std::string> names;
  // The order matters: the position of a name in this list is the index that SelectProperty
  // receives.
  for (int i = 0; i < OptionPages::CSgColoursModel::kPropertyCount; ++i)
    names.emplace_back(OptionPages::CSgColoursModel::PropertyName(i));
  return names;
}

std::string CPageLayerSGColors::Text(Row row) const {
  switch (row) {
    case ColorMap: return Working().ColorMapFileName;
    case Swap: return m_model.Range().swap ? "1" : "0";
    case Minimum: return m_model.MinimumText();
    case Maximum: return m_model.MaximumText();
    // The overflow and underflow rows are shown as colours, so they have no text.
    default: return {};
  }
}

void CPageLayerSGColors::Set(Row row, const std::string& text) {
  switch (row) {
    case ColorMap: m_model.SetColorMap(text); break;
    case Swap: m_model.SetSwap(text == "1"); break;
    case Minimum: m_model.SetMinimum(text); break;
    case Maximum: m_model.SetMaximum(text); break;
    default: break;
  }
}

int32_t CPageLayerSGColors::Colour(Row row) const {
  // Any row but Overflow gives the underflow colour, so callers should pass only those two rows.
  return row == Overflow ? Working().GridManagerOverflowColor : Working().GridManagerUnderflowColor;
}

void CPageLayerSGColors::SetColour(Row row, int32_t colour) {
  if (row == Overflow)
    m_model.SetOverflowColour(colour);
  else
    m_model.SetUnderflowColour(colour);
}

bool CPageLayerSGColors::Auto() {
  // With no source set there is nothing to ask, and false tells the button's handler to leave the
  // page alone.
  if (!LayerRangeSource()) return false;
  const int property = OptionPages::CSgColoursModel::PropertyValue(m_model.PropertyIndex());
  wxBusyCursor wait;
  // The model gets a function that asks the shared source for the lowest and highest value of the
  // chosen property. The busy cursor above lasts until this returns.
  return m_model.Auto([property](double& lo, double& hi) { return LayerRangeSource()(property, lo, hi); });
}

CPageLayersTPEColors::CPageLayersTPEColors(wxWindow* parent, CMelvoOptions& working)
    : CColourMapPage(parent, 292, working), m_model(working) {
  Build();
}

// Replaces the source for every page of this class, including those already open, since Auto looks
// it up on each press.
void CPageLayersTPEColors::SetModelSource(ModelSource source) { TpuModelSource() = std::move(source); }

std::string CPageLayersTPEColors::Text(Row row) const {
  const auto& range = m_model.Range();
  switch (row) {
    case ColorMap: return Working().TPEColorMapFileName;
    case Swap: return range.swap ? "1" : "0";
    // Two decimals are shown: 1.239 appears as "1.24". The exact value stays in the range until
    // its own row is edited, because MapEdited writes back only that row.
    case Minimum: return OptionPages::FormatNumber("%0.2lf", range.minimum);
    case Maximum: return OptionPages::FormatNumber("%0.2lf", range.maximum);
    default: return {};
  }
}

void CPageLayersTPEColors::Set(Row row, const std::string& text) {
  auto& range = m_model.Range();
  switch (row) {
    case ColorMap: Working().TPEColorMapFileName = text; break;
    case Swap: range.swap = text == "1"; break;
    // Text that is not a number sets the limit to 0.0 rather than keeping the old one.
    case Minimum: range.minimum = OptionPages::ParseNumber(text).value_or(0.0); break;
    case Maximum: range.maximum = OptionPages::ParseNumber(text).value_or(0.0); break;
    default: break;
  }
}

int32_t CPageLayersTPEColors::Colour(Row row) const {
  return row == Overflow ? Working().TPEOverflowColor : Working().TPEUnderflowColor;
}

void CPageLayersTPEColors::SetColour(Row row, int32_t colour) {
  (row == Overflow ? Working().TPEOverflowColor : Working().TPEUnderflowColor) = colour;
}

bool CPageLayersTPEColors::Auto() {
  // The source is asked on every press, so the model may differ from one press to the next; no
  // source or a null model ends the call with false.
  VYK::ZLD2::CZLD* model = TpuModelSource() ? TpuModelSource()() : nullptr;
  if (!model) return false;
  wxBusyCursor wait;
  // The getter is tied to the property selected now and must live until the pass below is done.
  auto getter = OptionPages::CTpuColoursModel::MakeGetter(*model, m_model.Property());
  // The progress dialog follows the pass over the survey; its line says the range so far.
  CProgressDialogWindow window(this);
  // Made after its window, so it is destroyed before the window it reports to.
  CProgressDialog progress(window);
  progress.AddMessage("Determining Minimum and Maximum...");
  return m_model.Auto(*getter, [&progress](double fraction, const std::string& text) {
    ProgressInfo info;
    info.fraction = fraction;
    info.status = text;
    progress.Update(info);
  });
}

// Puts the colour and render pages into one notebook, both on the same working options. Their
// SetModified calls pass through the notebook and this panel on the way up to the host.
CSgLayersSheet::CSgLayersSheet(wxWindow* parent, CMelvoOptions& working) : wxPanel(parent, wxID_ANY) {
  auto* book = new wxNotebook(this, wxID_ANY);
  m_colours = new CPageLayerSGColors(book, working);
  m_render = new CPageLayerSGRender(book, working);
  book->AddPage(m_colours, "Colors");
  book->AddPage(m_render, "Render Options");
  auto* sizer = new wxBoxSizer(wxVERTICAL);
  sizer->Add(book, 1, wxEXPAND);
  SetSizer(sizer);
}

// --- CAD pages ------------------------------------------------------------------------------------

namespace {
// An optional receiver for the messages of Add and Refresh, shared by both kinds of CAD page.
// While it is empty, the messages appear in message boxes.
std::function<void(const std::string&)>& MessageSink() {
  static std::function<void(const std::string&)> sink;
  return sink;
}
}  // namespace

CCadLayerPage::CCadLayerPage(wxWindow* parent, CMelvoOptions& working, OptionPages::CCadPageModel::Kind kind)
    : CVYKBasePage(parent, kind == OptionPages::CCadPageModel::Kind::Pro ? 30004 : 30005, working),
      m_kind(kind),
      m_model(kind == OptionPages::CCadPageModel::Kind::Pro ? working.ProCadData : working.WdxCadData, kind) {
  auto* sizer = new wxBoxSizer(wxVERTICAL);
  m_files = new QGridCtrl(this, 7020);
  sizer->Add(m_files, 1, wxEXPAND | wxALL, 4);
  if (kind == OptionPages::CCadPageModel::Kind::Pro) {
    // The notebook serves only as a row of tabs: its pages are empty panels one pixel high, and
    // the single m_items grid below shows the items of the selected tab.
    m_tabs = new wxNotebook(this, 7019);
    for (const std::string& tab : OptionPages::CCadPageModel::ItemTabs())
      m_tabs->AddPage(new wxPanel(m_tabs, wxID_ANY, wxDefaultPosition, wxSize(-1, 1)), wxString::FromUTF8(tab));
    sizer->Add(m_tabs, 0, wxEXPAND | wxLEFT | wxRIGHT | wxTOP, 4);
    m_items = new QGridCtrl(this, 7021);
    sizer->Add(m_items, 1, wxEXPAND | wxLEFT | wxRIGHT | wxBOTTOM, 4);
    m_tabs->Bind(wxEVT_NOTEBOOK_PAGE_CHANGED, [this](wxBookCtrlEvent& e) {
      FillItems();
      e.Skip();
    });
    m_items->Bind(wxEVT_GRID_CELL_CHANGED, [this](wxGridEvent& e) {
      const int row = e.GetRow();
      CallAfter([this, row] {
        // Row 0 is the header, and without a current file there is nothing to change.
        if (row < 1 || m_itemsFile.empty()) return;
        // The order of the tabs doubles as the item kind. No selection (-1) counts as the first
        // tab.
        const auto kind = static_cast<OptionPages::CCadPageModel::ItemKind>(std::max(0, m_tabs->GetSelection()));
        // Item i of the file sits on grid row i + 1, hence row - 1; the page is marked only when
        // the model reports a real change.
        if (m_model.SetItemShown(m_itemsFile, kind, row - 1, m_items->GetCheck(row, 0))) SetModified();
      });
      e.Skip();
    });
  }
  auto* buttons = new wxBoxSizer(wxHORIZONTAL);
  auto* add = new wxButton(this, wxID_ANY, "Add...");
  auto* remove = new wxButton(this, wxID_ANY, "Remove");
  buttons->Add(add, 0, wxALL, 2);
  buttons->Add(remove, 0, wxALL, 2);
  if (kind == OptionPages::CCadPageModel::Kind::Pro) {
    auto* refresh = new wxButton(this, 7016, "Refresh");
    buttons->Add(refresh, 0, wxALL, 2);
    refresh->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { Refresh(); });
  }
  if (kind == OptionPages::CCadPageModel::Kind::Exchange) {
    sizer->Add(new wxStaticText(this, wxID_ANY, "Layers"), 0, wxLEFT | wxTOP, 4);
    m_layers = new QGridCtrl(this, 1225);
    sizer->Add(m_layers, 1, wxEXPAND | wxALL, 4);
    m_layers->Bind(wxEVT_GRID_CELL_CHANGED, [this](wxGridEvent& e) {
      const int row = e.GetRow(), col = e.GetCol();
      CallAfter([this, row, col] {
        if (row < 1 || m_itemsFile.empty()) return;
        bool changed = false;
        if (col == 0) changed = m_model.SetLayerShown(m_itemsFile, row - 1, m_layers->GetCheck(row, 0));
        // The colour is read from the cell object kept for this layer and not from the grid's
        // text. The bound is checked because the list is rebuilt whenever the layers are filled.
        if (col == 1 && static_cast<std::size_t>(row - 1) < m_layerColours.size())
          changed = m_model.SetLayerColour(m_itemsFile, row - 1, m_layerColours[static_cast<std::size_t>(row - 1)]->GetValue());
        if (col == 2)
          changed = m_model.SetLayerPenWidth(m_itemsFile, row - 1,
                                             OptionPages::CCadPageModel::PenWidthValue(m_layers->GetCellValue(row, 2).utf8_string()));
        if (changed) SetModified();
      });
      e.Skip();
    });
  }
  if (m_items || m_layers)
    m_files->Bind(wxEVT_GRID_SELECT_CELL, [this](wxGridEvent& e) {
      // Moving to another file row brings up that file's items or layers.
      ShowItemsOf(e.GetRow());
      e.Skip();
    });
  sizer->Add(buttons, 0, wxALL, 2);
  SetSizer(sizer);
  add->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) {
    const bool pro = m_kind == OptionPages::CCadPageModel::Kind::Pro;
    CVYKFileDialog dialog(this, true, "Add", {},
                          pro ? "PRO files (*.pro)|*.pro|All Files (*.*)|*.*||"
                              : "Supported Files (*.dxf, *.wdx)|*.dxf;*.wdx|All Files (*.*)|*.*||",
                          {}, wxFD_MULTIPLE);
    // Each kind starts in its own folder of the working options.
    dialog.SetDirectory(wxString::FromUTF8(pro ? Working().GraphicsPath : Working().WDXDataPath));
    if (dialog.ShowModal() != wxID_OK) return;
    Add(dialog.GetChosenPaths());
  });
  remove->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) {
    std::vector<int> rows;
    for (int r : m_files->GetSelectedRows()) rows.push_back(r);
    // With no whole row selected, the row of the cursor is removed.
    if (rows.empty() && m_files->GetGridCursorRow() >= 0) rows.push_back(m_files->GetGridCursorRow());
    Remove(rows);
  });
  m_files->Bind(wxEVT_GRID_CELL_CHANGED, [this](wxGridEvent& e) {
    const int row = e.GetRow();
    CallAfter([this, row] {
      // After Fill, m_names has one entry per grid row with an empty one for the header, so the
      // row can be used as the index directly.
      if (row < 0 || row >= static_cast<int>(m_names.size())) return;
      m_model.SetShown(m_names[row], m_files->GetCheck(row, 0));
      SetModified();
    });
    e.Skip();
  });
  Fill();
}

// Makes the same choice by kind as the constructor made for m_model, so the page shows the data
// that its model edits.
DisplayManagers::CCadData& CCadLayerPage::Data() {
  return m_kind == OptionPages::CCadPageModel::Kind::Pro ? Working().ProCadData : Working().WdxCadData;
}

void CCadLayerPage::Fill() {
  m_names = Data().Keys();
  // One row more than there are names: row 0 is the fixed header.
  m_files->Setup(static_cast<int>(m_names.size()) + 1, 3, 1, 0, nullptr, true);
  const char* titles[] = {"File name", "Size", "Date modified"};
  for (int c = 0; c < 3; ++c) m_files->SetCellValue(0, c, titles[c]);
  // The header row is fixed; the data rows follow it.
  m_files->SetCellValue(0, 0, titles[0]);
  for (std::size_t i = 0; i < m_names.size(); ++i) {
    const int r = static_cast<int>(i) + 1;
    m_files->SetCellType(r, 0, GridCells::kCheck, m_names[i]);
    m_files->SetCheck(r, 0, Data().IsShown(m_names[i]));
    m_files->SetCellValue(r, 1, OptionPages::CCadPageModel::SizeText(m_names[i]));
    m_files->SetCellValue(r, 2, OptionPages::CCadPageModel::DateText(m_names[i]));
    m_files->SetReadOnly(r, 1);
    m_files->SetReadOnly(r, 2);
  }
  // Rows of the grid count the header: names are looked up one below.
  m_names.insert(m_names.begin(), std::string());
  m_files->ForceRefresh();
  if (m_items || m_layers) {
    // Keeps the current file if it is still there; otherwise takes the first one, or none when the
    // list is empty.
    if (!Data().Contains(m_itemsFile)) m_itemsFile = m_names.size() > 1 ? m_names[1] : std::string();
    FillItems();
    FillLayers();
  }
}

void CCadLayerPage::ShowItemsOf(int row) {
  // The header, a row past the end and a page without a lower grid are ignored, so the file shown
  // before stays.
  if ((!m_items && !m_layers) || row < 1 || row >= static_cast<int>(m_names.size())) return;
  m_itemsFile = m_names[static_cast<std::size_t>(row)];
  // Both fills may be called for either kind, since each returns at once when its grid was not
  // made.
  FillItems();
  FillLayers();
}

void CCadLayerPage::FillLayers() {
  if (!m_layers) return;
  const auto layers = m_itemsFile.empty() ? std::vector<OptionPages::CCadPageModel::sLayer>() : m_model.Layers(m_itemsFile);
  m_layers->Setup(static_cast<int>(layers.size()) + 1, 3, 1, 0, nullptr, true);
  const char* titles[] = {"File name", "Color", "Pen width"};
  for (int c = 0; c < 3; ++c) m_layers->SetCellValue(0, c, titles[c]);
  // Rebuilt together with the rows, so entry i always belongs to grid row i + 1.
  m_layerColours.clear();
  const std::vector<std::string> widths = OptionPages::CCadPageModel::PenWidthChoices();
  for (std::size_t i = 0; i < layers.size(); ++i) {
    const int r = static_cast<int>(i) + 1;
    m_layers->SetCellType(r, 0, GridCells::kCheck, layers[i].name);
    m_layers->SetCheck(r, 0, layers[i].shown);
    auto colour = std::make_shared<GridCells::CVgaCombo>();
    colour->SetValue(layers[i].colour);
    // The grid and m_layerColours share this object, so the change handler can read the picked
    // colour from it.
    m_layers->SetColourCell(r, 1, colour);
    m_layerColours.push_back(colour);
    // A negative pen width stands for the first choice in the list; 0 and above are shown as the
    // number.
    const std::string width = layers[i].penWidth < 0 ? widths[0] : std::to_string(layers[i].penWidth);
    m_layers->SetCellType(r, 2, GridCells::kCombo, width, 0, 0, -1, widths);
  }
  m_layers->ForceRefresh();
}

void CCadLayerPage::FillItems() {
  if (!m_items) return;
  const auto kind = static_cast<OptionPages::CCadPageModel::ItemKind>(std::max(0, m_tabs->GetSelection()));
  // With no current file the list is empty, and only the header row remains.
  const auto items = m_itemsFile.empty() ? std::vector<OptionPages::CCadPageModel::sItem>() : m_model.Items(m_itemsFile, kind);
  m_items->Setup(static_cast<int>(items.size()) + 1, 3, 1, 0, nullptr, true);
  const char* titles[] = {"Name", "Label", "Layer"};
  for (int c = 0; c < 3; ++c) m_items->SetCellValue(0, c, titles[c]);
  for (std::size_t i = 0; i < items.size(); ++i) {
    const int r = static_cast<int>(i) + 1;
    m_items->SetCellType(r, 0, GridCells::kCheck, items[i].name);
    m_items->SetCheck(r, 0, items[i].shown);
    m_items->SetCellValue(r, 1, wxString::FromUTF8(items[i].label));
    m_items->SetCellValue(r, 2, wxString::FromUTF8(items[i].layer));
    m_items->SetReadOnly(r, 1);
    m_items->SetReadOnly(r, 2);
  }
  m_items->ForceRefresh();
}

// Adds files to the model, reports each message and returns them all. The grid is refilled only
// when at least one path went through.
std::vector<std::string> CCadLayerPage::Add(const std::vector<std::string>& paths) {
  if (paths.empty()) return {};
  std::vector<std::string> messages;
  {
    // The inner block ends the busy cursor before a message box can open.
    wxBusyCursor wait;
    messages = m_model.Add(paths);
  }
  for (const auto& m : messages) {
    if (MessageSink())
      MessageSink()(m);
    else
      wxMessageBox(wxString::FromUTF8(m), "Melvo", wxOK | wxICON_EXCLAMATION, this);
  }
  // Fewer messages than paths is taken to mean that something was added: 3 paths with 1 message
  // refill the grid, 3 with 3 leave it alone.
  if (messages.size() < paths.size()) {
    Fill();
    SetModified();
  }
  return messages;
}

void CCadLayerPage::Remove(const std::vector<int>& rows) {
  std::vector<std::string> names;
  // The rows are turned into names before anything is removed, because removing shifts the rows.
  // The header and rows outside the list are dropped.
  for (int r : rows)
    if (r >= 1 && r < static_cast<int>(m_names.size())) names.push_back(m_names[r]);
  if (names.empty()) return;
  m_model.Remove(names);
  Fill();
  SetModified();
}

// Lets the model refresh its files and reports its messages as Add does, but then refills and
// marks the page in every case, even when there were messages.
std::vector<std::string> CCadLayerPage::Refresh() {
  std::vector<std::string> messages;
  {
    wxBusyCursor wait;
    messages = m_model.Refresh();
  }
  for (const auto& m : messages) {
    if (MessageSink())
      MessageSink()(m);
    else
      wxMessageBox(wxString::FromUTF8(m), "Melvo", wxOK | wxICON_EXCLAMATION, this);
  }
  Fill();
  SetModified();
  return messages;
}

void CCadLayerPage::SetMessageSink(std::function<void(const std::string&)> sink) { MessageSink() = std::move(sink); }

// --- registration ----------------------------------------------------------------------------------

void RegisterViewPropertyPages() {
  using OptionPages::PageKind;
  // Makes a page factory from a function that builds a table model, so pages that differ only in
  // their rows can share COptionTablePage. The model is built anew each time a page is made.
  auto table = [](OptionPages::COptionPageModel (*make)(CMelvoOptions&)) {
    return [make](wxWindow* parent, CMelvoOptions& options) -> wxWindow* {
      return new COptionTablePage(parent, options, make(options));
    };
  };
  COptionPropertyCtrl::RegisterPage(OptionPages::kPageGridOthers, table(OptionPages::PageGridOthersModel));
  COptionPropertyCtrl::RegisterPage(OptionPages::kPage3DPoints, table(OptionPages::Page3DPointsModel));
  COptionPropertyCtrl::RegisterPage(OptionPages::kPage3DOthers, table(OptionPages::Page3DOthersModel));
  COptionPropertyCtrl::RegisterPage(OptionPages::kPageSliceOthers, table(OptionPages::PageSliceOthersModel));
  COptionPropertyCtrl::RegisterPage(OptionPages::kPageSgLayers, [](wxWindow* parent, CMelvoOptions& options) -> wxWindow* {
    return new CSgLayersSheet(parent, options);
  });
  COptionPropertyCtrl::RegisterPage(OptionPages::kPageTpuColours, [](wxWindow* parent, CMelvoOptions& options) -> wxWindow* {
    return new CPageLayersTPEColors(parent, options);
  });
  COptionPropertyCtrl::RegisterPage(OptionPages::kPagePro, [](wxWindow* parent, CMelvoOptions& options) -> wxWindow* {
    return new CCadLayerPage(parent, options, OptionPages::CCadPageModel::Kind::Pro);
  });
  COptionPropertyCtrl::RegisterPage(OptionPages::kPageWdx, [](wxWindow* parent, CMelvoOptions& options) -> wxWindow* {
    return new CCadLayerPage(parent, options, OptionPages::CCadPageModel::Kind::Exchange);
  });
  COptionPropertyCtrl::RegisterPage(OptionPages::kPageGeoTiff, [](wxWindow* parent, CMelvoOptions& options) -> wxWindow* {
    return new CPageLayerGeoTiff(parent, options);
  });
}

// --- the dialog ------------------------------------------------------------------------------------

namespace {
const char* PageName(int kind) {
  switch (kind) {
    case OptionPages::kPageSgLayers: return "Sounding grid";
    case OptionPages::kPageGridOthers: return "Other";
    case OptionPages::kPageGeoTiff: return "GeoTIFF";
    case OptionPages::kPagePro: return "PRO";
    case OptionPages::kPageWdx: return "Exchange files";
    case OptionPages::kPage3DPoints: return "Points";
    case OptionPages::kPageTpuColours: return "TPU colors";
    case OptionPages::kPage3DOthers: return "Other";
    case OptionPages::kPageSliceOthers: return "Other";
    // An unknown kind gets an empty name, so a new page kind needs a line here for its shortcut to
    // be readable.
    default: return "";
  }
}
}  // namespace

CDiaViewProperties::CDiaViewProperties(wxWindow* parent, CMelvoOptions& options, int flags,
                                       std::function<void()> onApplied)
    : CQSplitDialog(parent, wxID_ANY, "View properties", kTemplateId, kProductMelvo, kAreaDisplays),
      m_model(options, flags),
      m_onApplied(std::move(onApplied)) {
  // Must come before a page is shown, as ShowPage at the end of this constructor already relies on
  // the factories.
  RegisterViewPropertyPages();
  m_bar = new Dialogs::CShortcutBarCtrl(this, wxID_ANY, wxDefaultPosition, wxSize(140, 300));
  // One picture per page kind, painted once, at both sizes.
  static Dialogs::CBarImageList small(16, 16), large(32, 32);
  // The lists are static, so only the first dialog paints the pictures. They are added in the
  // order of IconPageKinds, which PageIconIndex has to match.
  if (small.Count() == 0)
    for (int kind : OptionPages::IconPageKinds()) {
      small.Add(OptionPages::PageIcon(kind, 16));
      large.Add(OptionPages::PageIcon(kind, 32));
    }
  // The bar's groups and items are added in the model's order, because ShowPage uses their
  // positions as indexes into the model.
  for (const auto& group : m_model.Groups()) {
    const int g = m_bar->AddGroup(group.name, &small, &large, 0x800);
    for (int kind : group.pages)
      m_bar->GetGroup(g)->InsertItem(-1, OptionPages::PageIconIndex(kind), PageName(kind), static_cast<uint32_t>(kind), 0);
  }
  // The pages work on the model's working options, so the model must live as long as they do.
  m_pages = new COptionPropertyCtrl(this, wxID_ANY, m_model.Working(), wxDefaultPosition, wxSize(420, 360));
  Dialogs::SplitNode* root = CreateNode(Dialogs::SplitNode::kFirstLeft, nullptr, 0, true);
  SetPaneWindow(root, m_bar, 1, 80, 100, 140, 0);
  SetPaneWindow(root, m_pages, 2, 200, 100, 0, 0);

  auto* ok = new wxButton(this, kIdOk, "OK");
  auto* cancel = new wxButton(this, kIdCancel, "Cancel");
  m_apply = new wxButton(this, kIdApply, "Apply");
  // Nothing is changed yet; SetModified enables the button again.
  m_apply->Disable();
  ok->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { Ok(); });
  cancel->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { Cancel(); });
  m_apply->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { Apply(); });
  Bind(wxEVT_CLOSE_WINDOW, [this](wxCloseEvent&) { Cancel(); });
  // The buttons keep their distance from the bottom right; the split area takes the rest.
  Bind(wxEVT_SIZE, [this, ok, cancel](wxSizeEvent& e) {
    const wxSize client = GetClientSize();
    const wxSize b = m_apply->GetBestSize();
    int x = client.x - 8;
    // Places the buttons from right to left. With a client width of 600 and buttons 80 wide, Apply
    // starts at 512, Cancel at 426 and OK at 340, with gaps of 6.
    for (wxButton* button : {m_apply, cancel, ok}) {
      x -= b.x;
      button->SetSize(x, client.y - 8 - b.y, b.x, b.y);
      x -= 6;
    }
    // Leaves 8 pixels above and below the buttons: with a height of 440 and buttons 30 high, the
    // split area is 394 high and the buttons start at 402.
    SetLayoutRect(0, 0, client.x, client.y - 16 - b.y);
    e.Skip();
  });
  m_bar->SetOwner(this);
  Bind(Dialogs::EVT_SHORTCUT_GROUP_SELECTED, &CDiaViewProperties::OnGroup, this);
  Bind(Dialogs::EVT_SHORTCUT_ITEM_SELECTED, &CDiaViewProperties::OnItem, this);
  Bind(wxEVT_CONTEXT_MENU, [this](wxContextMenuEvent&) {
    wxMenu menu;
    const int group = m_bar->Bar().SelectedGroup();
    // The menu ticks the size used by the selected group; with no group selected it ticks large
    // icons.
    const bool small = group >= 0 && m_bar->HasSmallIcons(group);
    menu.AppendCheckItem(kLargeIcons, "Large icons")->Check(!small);
    menu.AppendCheckItem(kSmallIcons, "Small icons")->Check(small);
    const int chosen = GetPopupMenuSelectionFromUser(menu);
    // Closing the menu without a choice gives neither id and changes nothing.
    if (chosen != kLargeIcons && chosen != kSmallIcons) return;
    // The choice applies to all groups, although the tick was read from the selected one.
    for (int g = 0; g < static_cast<int>(m_model.Groups().size()); ++g) m_bar->SetSmallIcons(chosen == kSmallIcons, g);
    m_bar->Refresh();
  });
  // Set after the size handler is bound, so the resize can lay out the buttons and the split area;
  // the saved layout is restored after that.
  SetClientSize(600, 440);
  RestoreLayout(m_bar);
  if (!m_model.Groups().empty()) {
    m_bar->SelectGroup(0);
    // Shows the first page directly, so the dialog does not open empty.
    ShowPage(0, 0);
  }
}

CDiaViewProperties::~CDiaViewProperties() = default;

// Pages reach this through IViewPropertiesHost whenever they change a value; calling it again is
// harmless.
void CDiaViewProperties::SetModified() {
  m_model.SetModified();
  m_apply->Enable();
}

bool CDiaViewProperties::ShowPage(int group, int item) {
  // Group and item are positions in the bar, checked against the model before use; a bad one
  // returns false and leaves the current page.
  if (group < 0 || group >= static_cast<int>(m_model.Groups().size())) return false;
  const auto& pages = m_model.Groups()[group].pages;
  if (item < 0 || item >= static_cast<int>(pages.size())) return false;
  m_kind = pages[item];
  return m_pages->ShowPage(m_kind);
}

// Choosing a group opens its first page. An item event carries the group in GetInt and the item's
// position in GetExtraLong.
void CDiaViewProperties::OnGroup(wxCommandEvent& event) { ShowPage(event.GetInt(), 0); }
void CDiaViewProperties::OnItem(wxCommandEvent& event) { ShowPage(event.GetInt(), static_cast<int>(event.GetExtraLong())); }

void CDiaViewProperties::Apply() {
  m_model.Apply();
  m_apply->Disable();
  // The callback comes last, after the model has applied the changes, so the owner acts on the new
  // options.
  if (m_onApplied) m_onApplied();
}

void CDiaViewProperties::Ok() {
  // Without changes the callback is not run; after an earlier Apply, only newer changes count.
  if (m_model.Modified()) Apply();
  SaveLayout(m_bar);
  Hide();
  // Destroy puts off the deletion of a top-level window until pending events are done, so it can
  // be called from the dialog's own handler. The dialog must be created with new.
  Destroy();
}

// Also serves the window's close button. Changes not yet applied are dropped with the model, while
// those applied earlier stay; the layout is saved in either case.
void CDiaViewProperties::Cancel() {
  SaveLayout(m_bar);
  Hide();
  Destroy();
}

}  // namespace Vyk
