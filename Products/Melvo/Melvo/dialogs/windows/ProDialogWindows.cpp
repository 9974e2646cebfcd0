/*
 * Runs the two PRO dialogs and the ready-made calls that carry a polygon or a scroll line through
 * them. The export dialog copies its controls into its model on OK and lets the model write the
 * file; the import loads a model first, lists its elements in the dialog and reads the choice back
 * from the model after OK. The scroll line functions convert between vertices and a polygon around
 * these calls. Both OK handlers close the dialog only when the model agrees, so wxID_OK means that
 * the file was written or an element chosen.
 */
#include "ProDialogWindows.h"

#include <wx/button.h>
#include <wx/sizer.h>
#include <wx/stattext.h>

#include <utility>

#include "ScrollLine.h"
#include "UserInterface.h"

namespace Vyk {

using namespace Melvo::Imports;

namespace {

wxString FromUtf8(const std::string& text) { return wxString::FromUTF8(text.c_str()); }
std::string ToUtf8(const wxString& text) { return std::string(text.utf8_str()); }

// The fit comes before the centring, which needs the final size. The controls take all spare
// height; the button row keeps its own.
void FinishLayout(wxDialog& dialog, wxSizer* controls) {
  auto* top = new wxBoxSizer(wxVERTICAL);
  top->Add(controls, 1, wxEXPAND | wxALL, 10);
  top->Add(dialog.CreateSeparatedButtonSizer(wxOK | wxCANCEL), 0, wxEXPAND | wxLEFT | wxRIGHT | wxBOTTOM, 10);
  dialog.SetSizerAndFit(top);
  dialog.CentreOnParent();
}

}  // namespace

// --- Export polygon to PRO ------------------------------------------------------------------------

CExportPolyToProDialog::CExportPolyToProDialog(wxWindow* parent, std::vector<CRealPolygon> rings,
                                               const std::string& defaultName, std::string startFolder)
    : QDialog(parent, kTemplateId, "Export polygon to PRO", wxDefaultPosition, wxDefaultSize, wxDEFAULT_DIALOG_STYLE),
      m_model(std::move(rings), defaultName),
      m_startFolder(std::move(startFolder)) {
  // The controls are not kept in members; OnBrowse and OnOk find them again by the ids given here.
  auto* grid = new wxFlexGridSizer(2, 6, 8);
  grid->AddGrowableCol(1);
  grid->Add(new wxStaticText(this, wxID_ANY, "Name:"), 0, wxALIGN_CENTER_VERTICAL);
  grid->Add(new wxTextCtrl(this, kNameId, FromUtf8(m_model.name)), 1, wxEXPAND);
  grid->Add(new wxStaticText(this, wxID_ANY, "File:"), 0, wxALIGN_CENTER_VERTICAL);
  auto* fileRow = new wxBoxSizer(wxHORIZONTAL);
  fileRow->Add(new wxTextCtrl(this, kFileId, wxEmptyString, wxDefaultPosition, wxSize(260, -1)), 1,
               wxALIGN_CENTER_VERTICAL | wxRIGHT, 6);
  fileRow->Add(new wxButton(this, kBrowseId, "Browse..."), 0, wxALIGN_CENTER_VERTICAL);
  grid->Add(fileRow, 1, wxEXPAND);
  grid->Add(new wxStaticText(this, wxID_ANY, "Colour:"), 0, wxALIGN_CENTER_VERTICAL);
  auto* colour = new wxChoice(this, kColourId);
  for (const std::string& name : CExportPolyToProModel::ColourNames()) colour->Append(FromUtf8(name));
  // The index in the list is the colour number in the model, so the names must stay in the order
  // ColourNames gives them.
  colour->SetSelection(m_model.colour);
  grid->Add(colour, 1, wxEXPAND);
  FinishLayout(*this, grid);
  Bind(wxEVT_BUTTON, &CExportPolyToProDialog::OnBrowse, this, kBrowseId);
  // OnOk replaces the default closing, as it does not skip the event.
  Bind(wxEVT_BUTTON, &CExportPolyToProDialog::OnOk, this, wxID_OK);
}

void CExportPolyToProDialog::OnBrowse(wxCommandEvent&) {
  Ui::sSaveFileRequest request;
  request.filter = kProFilter;
  request.defaultExtension = "pro";
  request.startFolder = m_startFolder;
  request.fileName = ToUtf8(static_cast<wxTextCtrl*>(FindWindow(kFileId))->GetValue());
  std::string path;
  // A cancelled request leaves the typed file name alone. ChangeValue sets the text without
  // sending a text event.
  if (Ui::ChooseFileToSave(request, path)) static_cast<wxTextCtrl*>(FindWindow(kFileId))->ChangeValue(FromUtf8(path));
}

void CExportPolyToProDialog::OnOk(wxCommandEvent&) {
  m_model.name = ToUtf8(static_cast<wxTextCtrl*>(FindWindow(kNameId))->GetValue());
  m_model.path = ToUtf8(static_cast<wxTextCtrl*>(FindWindow(kFileId))->GetValue());
  // No selection gives -1, which becomes colour 0.
  m_model.colour = std::max(0, static_cast<wxChoice*>(FindWindow(kColourId))->GetSelection());
  std::string message;
  if (m_model.Write(message)) {
    EndModal(wxID_OK);
    return;
  }
  Ui::Message(message, "Melvo", Ui::MessageKind::Warning);  // the dialog stays open
}

// --- Import polygon from PRO ----------------------------------------------------------------------

CImportProToPolyDialog::CImportProToPolyDialog(wxWindow* parent, CImportProToPolyModel model)
    : QDialog(parent, kTemplateId, "Import polygon from PRO", wxDefaultPosition, wxDefaultSize, wxDEFAULT_DIALOG_STYLE),
      m_model(std::move(model)) {
  constexpr int kWidth = 360;
  m_list = new wxListCtrl(this, kListId, wxDefaultPosition, wxSize(kWidth, 220), wxLC_REPORT | wxLC_SINGLE_SEL);
  // The column widths add up to the list: 180 + 90 + 90 = 360.
  m_list->AppendColumn("Name", wxLIST_FORMAT_LEFT, kWidth / 2);
  m_list->AppendColumn("Type", wxLIST_FORMAT_LEFT, kWidth / 4);
  m_list->AppendColumn("Layer", wxLIST_FORMAT_LEFT, kWidth / 4);
  // Rows follow the order of Elements(), and OnOk hands the number of the selected row to Choose.
  long row = 0;
  for (const sProElement& element : m_model.Elements()) {
    m_list->InsertItem(row, FromUtf8(element.name));
    m_list->SetItem(row, 1, FromUtf8(element.type));
    m_list->SetItem(row, 2, FromUtf8(element.layer));
    ++row;
  }
  auto* sizer = new wxBoxSizer(wxVERTICAL);
  sizer->Add(m_list, 1, wxEXPAND);
  FinishLayout(*this, sizer);
  Bind(wxEVT_BUTTON, &CImportProToPolyDialog::OnOk, this, wxID_OK);
}

void CImportProToPolyDialog::OnOk(wxCommandEvent&) {
  // Gives -1 when no row is selected, and that value goes to Choose as it is.
  const long selected = m_list->GetNextItem(-1, wxLIST_NEXT_ALL, wxLIST_STATE_SELECTED);
  if (m_model.Choose(static_cast<int>(selected))) EndModal(wxID_OK);  // nothing chosen: stays
}

std::optional<sProPolygon> RunImportProToPoly(wxWindow* parent, const std::string& startFolder) {
  std::vector<std::string> files;
  if (!Ui::ChooseFilesToOpen({"", kProFilter, "pro", startFolder, false}, files) || files.empty()) return std::nullopt;
  CImportProToPolyModel model;
  std::string message;
  if (!model.Load(files.front(), message)) {
    Ui::Message(message, "Melvo", Ui::MessageKind::Warning);
    return std::nullopt;
  }
  // The loaded model moves into the dialog, so from here on it is read through Model().
  CImportProToPolyDialog dialog(parent, std::move(model));
  if (dialog.ShowModal() != wxID_OK) return std::nullopt;
  return sProPolygon{dialog.Model().ChosenName(), dialog.Model().ChosenPolygon()};
}

bool RunExportPolyToPro(wxWindow* parent, std::vector<CRealPolygon> rings, const std::string& name,
                        const std::string& startFolder) {
  CExportPolyToProDialog dialog(parent, std::move(rings), name, startFolder);
  return dialog.ShowModal() == wxID_OK;
}

bool ExportScrollLineToPro(wxWindow* parent, const CScrollLine& line, const std::string& startFolder) {
  CRealPolygon vertices;
  for (int i = 0; i < line.GetVertexCount(); ++i) vertices.AddPoint(line.Vertex(i).X(), line.Vertex(i).Y(), 0.0);
  return RunExportPolyToPro(parent, {vertices}, "Scroll_reference", startFolder);
}

bool ImportScrollLineFromPro(wxWindow* parent, CScrollLine& line, const std::string& startFolder) {
  const std::optional<sProPolygon> chosen = RunImportProToPoly(parent, startFolder);
  // The old vertices are cleared only once a polygon is chosen, so a cancelled import keeps them.
  // Only x and y of the chosen points are taken over.
  if (chosen) {
    line.Clear();
    for (const auto& p : chosen->polygon.GetPoints()) line.AppendGridPoint(p.x, p.y);
  }
  line.active = true;
  return chosen.has_value();
}

}  // namespace Vyk
