/*
 * Shows a CGeodeticSheetModel as a notebook: the first page chooses the database, the others
 * display what the model holds about it. The model decides which pages there are, and RebuildPages
 * makes them anew whenever Browse has brought another database, while the database page stays for
 * the life of the sheet. Accept hands the path and the reference level to the model when OK is
 * pressed, and CGeodeticSheetRunner runs the whole as a modal dialog and reports whether it ended
 * with OK.
 */
#include "GeodeticSheet.h"

#include <wx/bookctrl.h>
#include <wx/sizer.h>
#include <wx/stattext.h>

#include <filesystem>

#include "FrameDialogWindows.h"
#include "VYKFileDialog.h"

namespace Vyk {

namespace {

wxString Text(const std::string& text) { return wxString::FromUTF8(text.c_str()); }

wxColour Colour(unsigned rgb) { return wxColour((rgb >> 16) & 0xFF, (rgb >> 8) & 0xFF, rgb & 0xFF); }

}  // namespace

// --- the file request -------------------------------------------------------------------------------

bool CGeodeticFileRequest::ChooseDatabase(const std::string& currentPath, std::string& chosenPath) {
  const std::filesystem::path current(currentPath);
  CVYKFileDialog dialog(m_parent, true, wxString(), current.filename().string(), kFilter, "db");
  if (current.has_parent_path()) dialog.SetDirectory(Text(current.parent_path().string()));
  if (dialog.ShowModal() != wxID_OK) return false;
  chosenPath = dialog.GetChosenPath();
  // OK without a path counts as no choice. On Cancel chosenPath is left as the caller passed it.
  return !chosenPath.empty();
}

// --- the database page ------------------------------------------------------------------------------

CGeodeticDatabasePage::CGeodeticDatabasePage(wxWindow* parent, CGeodeticSheet& sheet)
    : wxPanel(parent, kTemplateId), m_sheet(sheet) {
  SetName(Text(CGeodeticSheetModel::PageTitle(kTemplateId)));
  auto* top = new wxBoxSizer(wxVERTICAL);
  auto* explanation = new wxStaticText(this, wxID_ANY, CGeodeticSheetModel::kDatabaseExplanation);
  explanation->Wrap(380);
  top->Add(explanation, 0, wxALL, 6);
  auto* row = new wxBoxSizer(wxHORIZONTAL);
  m_edit = new wxTextCtrl(this, kEditId, wxString());
  row->Add(m_edit, 1, wxALIGN_CENTER_VERTICAL | wxRIGHT, 4);
  m_browse = new wxButton(this, kBrowseId, "...", wxDefaultPosition, wxSize(32, -1), wxBU_EXACTFIT);
  row->Add(m_browse, 0, wxALIGN_CENTER_VERTICAL);
  top->Add(row, 0, wxEXPAND | wxALL, 6);
  auto* note = new wxStaticText(this, wxID_ANY, CGeodeticSheetModel::kWgs84Note);
  note->Wrap(380);
  top->Add(note, 0, wxALL, 6);
  SetSizer(top);
  // The sheet does the work, because another database changes the other pages too. The handler
  // runs inside this page's button, which is why RebuildPages must not delete the database page.
  m_browse->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { m_sheet.Browse(); });
}

bool CGeodeticDatabasePage::TransferDataToWindow() {
  // ChangeValue, unlike SetValue, sends no text event, so filling the field doesn't look like
  // typing.
  m_edit->ChangeValue(Text(m_sheet.Model().DatabasePath()));
  return true;
}

// --- the parameter pages ----------------------------------------------------------------------------

CGeodeticParameterPage::CGeodeticParameterPage(wxWindow* parent, int templateId, const CGeodeticSheetModel& model)
    : wxPanel(parent, templateId) {
  SetName(Text(CGeodeticSheetModel::PageTitle(templateId)));
  const auto rows = model.PageRows(templateId);
  // Row 0 is the header, so grid row r shows rows[r - 1], and a page without rows still has its
  // header.
  m_rows = static_cast<int>(rows.size()) + 1;
  m_grid = new QGridCtrl(this, kGridId);
  m_grid->Setup(m_rows, m_columns, 1, 0, nullptr, false);
  m_grid->EnableEditing(false);
  const wxColour header = Colour(CGeodeticSheetModel::kHeaderColour), cells = Colour(CGeodeticSheetModel::kRowColour);
  m_grid->SetCellValue(0, 0, CGeodeticSheetModel::kPropertyHeader);
  m_grid->SetCellValue(0, 1, CGeodeticSheetModel::kValueHeader);
  for (int col = 0; col < m_columns; ++col) m_grid->SetCellBackgroundColour(0, col, header);
  for (int r = 1; r < m_rows; ++r) {
    const auto& row = rows[static_cast<std::size_t>(r - 1)];
    m_grid->SetCellValue(r, 0, Text(row.first));
    m_grid->SetCellValue(r, 1, Text(row.second));
    for (int col = 0; col < m_columns; ++col) {
      m_grid->SetCellBackgroundColour(r, col, cells);
      m_grid->SetReadOnly(r, col);
    }
  }
  // Widths come from the cell texts, so this has to follow the filling.
  m_grid->AutoSizeColumns();
  auto* top = new wxBoxSizer(wxVERTICAL);
  top->Add(m_grid, 1, wxEXPAND | wxALL, 6);
  SetSizer(top);
}

// --- the sheet --------------------------------------------------------------------------------------

CGeodeticSheet::CGeodeticSheet(wxWindow* parent, CGeodeticSheetModel& model, IGeodeticFileRequest* request)
    : m_model(model), m_request(request), m_ownRequest(this) {
  // The style has to be set before Create, which makes the book control from it; the pages below
  // need that control as their parent.
  SetSheetStyle(wxPROPSHEET_NOTEBOOK);
  Create(parent, wxID_ANY, CGeodeticSheetModel::kCaption, wxDefaultPosition, wxDefaultSize,
         wxDEFAULT_DIALOG_STYLE | wxRESIZE_BORDER);
  CreateButtons(wxOK | wxCANCEL);
  m_databasePage = new CGeodeticDatabasePage(GetBookCtrl(), *this);
  GetBookCtrl()->AddPage(m_databasePage, Text(CGeodeticSheetModel::PageTitle(CGeodeticDatabasePage::kTemplateId)));
  m_databasePage->TransferDataToWindow();
  RebuildPages();
  // OnOk doesn't call Skip, so the dialog's own handling of OK doesn't close the sheet behind a
  // refused level.
  Bind(wxEVT_BUTTON, &CGeodeticSheet::OnOk, this, wxID_OK);
  SetMinSize(wxSize(460, 380));
  LayoutDialog();
}

CGeodeticSheet::~CGeodeticSheet() = default;

ReferenceLevel* CGeodeticSheet::LevelPage() const {
  return dynamic_cast<ReferenceLevel*>(FindPage(CGeodeticSheetModel::kReferenceLevelPage));
}

// Pages are found by window id, since their positions depend on what the model lists; null if
// there is no such page.
wxWindow* CGeodeticSheet::FindPage(int templateId) const {
  wxBookCtrlBase* book = GetBookCtrl();
  for (std::size_t i = 0; i < book->GetPageCount(); ++i)
    if (book->GetPage(i)->GetId() == templateId) return book->GetPage(i);
  return nullptr;
}

std::vector<std::string> CGeodeticSheet::PageTitles() const {
  std::vector<std::string> titles;
  wxBookCtrlBase* book = GetBookCtrl();
  for (std::size_t i = 0; i < book->GetPageCount(); ++i) titles.push_back(book->GetPageText(i).utf8_string());
  return titles;
}

void CGeodeticSheet::RebuildPages() {
  // A level typed on the page that goes is kept for the page that comes.
  if (ReferenceLevel* level = LevelPage()) {
    // Text that can't be read as a level is dropped, and the model keeps the one it had.
    double typed = 0.0;
    if (ParseReferenceLevel(level->Edit()->GetValue().utf8_string(), typed)) m_model.SetReferenceLevel(typed);
  }
  wxBookCtrlBase* book = GetBookCtrl();
  // Page 0 is the one that stays, so it is selected before the others are deleted from the end;
  // ChangeSelection does that without page-change events.
  book->ChangeSelection(0);
  while (book->GetPageCount() > 1) book->DeletePage(book->GetPageCount() - 1);
  for (int id : m_model.Pages()) {
    wxWindow* page = nullptr;
    switch (id) {
      case CGeodeticSheetModel::kSurveyDatumPage: page = new CGeodeticSurveyDatumPage(book, m_model); break;
      case CGeodeticSheetModel::kSecondDatumPage: page = new CGeodeticSecondDatumPage(book, m_model); break;
      case CGeodeticSheetModel::kDatumShiftPage: page = new CGeodeticDatumShiftPage(book, m_model); break;
      case CGeodeticSheetModel::kProjectionPage: page = new CGeodeticProjectionPage(book, m_model); break;
      case CGeodeticSheetModel::kReferenceLevelPage: {
        auto* level = new ReferenceLevel(book);
        level->m_referenceLevel = m_model.ReferenceLevel();
        level->TransferDataToWindow();
        page = level;
        break;
      }
      default: break;  // the database page stays
    }
    // An id without a case above leaves page null and adds nothing.
    if (page) book->AddPage(page, Text(CGeodeticSheetModel::PageTitle(id)));
  }
  book->Layout();
}

void CGeodeticSheet::Browse() {
  IGeodeticFileRequest& request = m_request ? *m_request : m_ownRequest;
  if (!m_model.Browse(request)) return;
  m_databasePage->TransferDataToWindow();
  RebuildPages();
}

bool CGeodeticSheet::Accept() {
  double level = m_model.ReferenceLevel();
  if (ReferenceLevel* page = LevelPage()) {
    // A level the page refuses brings that page to the front and keeps the sheet open; the model
    // isn't touched.
    if (!page->TransferDataFromWindow()) {
      GetBookCtrl()->SetSelection(static_cast<std::size_t>(GetBookCtrl()->FindPage(page)));
      return false;
    }
    level = page->m_referenceLevel;
  }
  // The path comes from the field and not from the model, so a typed path counts as well as a
  // browsed one.
  m_model.Accept(m_databasePage->Edit()->GetValue().utf8_string(), level);
  return true;
}

void CGeodeticSheet::OnOk(wxCommandEvent&) {
  if (Accept()) EndModal(wxID_OK);
}

bool CGeodeticSheetRunner::RunSheet(CGeodeticSheetModel& model) {
  CGeodeticSheet sheet(m_parent, model, m_request);
  return sheet.ShowModal() == wxID_OK;
}

}  // namespace Vyk
