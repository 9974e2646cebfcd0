/*
 * Shows a list of lines in a two-column list control and passes the user's commands on to it. The
 * CLinesList, held by reference, decides what is allowed for a row and carries out the changes; a
 * row number in the control is the index of the line there. After a change RefreshList brings the
 * rows into step, and UpdateButtons then enables the buttons for the first selected row. The
 * window is modeless and destroys itself in OnClose, after telling its owner.
 */
#include "LinesDialog.h"

#include <wx/sizer.h>
#include <wx/statbox.h>
#include <wx/textdlg.h>

#include "ProDialogWindows.h"
#include "UserInterface.h"

namespace Vyk {

namespace {

// Cancelling gives no value, while OK on an empty field gives an empty string, which is left to
// Rename to accept or refuse.
std::optional<std::string> AskNameByTextEntry(wxWindow* parent, const std::string& current) {
  wxTextEntryDialog dialog(parent, "", "Enter a name", wxString::FromUTF8(current));
  if (dialog.ShowModal() != wxID_OK) return std::nullopt;
  return std::string(dialog.GetValue().utf8_str());
}

wxButton* AddButton(wxWindow* parent, wxSizer* sizer, int id, const char* label) {
  auto* button = new wxButton(parent, id, label);
  sizer->Add(button, 0, wxEXPAND | wxALL, 2);
  return button;
}

}  // namespace

CLinesDialog::CLinesDialog(wxWindow* parent, Melvo::CLinesList& lines)
    : QDialog(parent, IDD, "Lines"), m_lines(lines), m_askName(AskNameByTextEntry) {
  auto* top = new wxBoxSizer(wxHORIZONTAL);
  // Without the single-selection style several rows can be selected. SavePro uses them all, while
  // the other commands act on the first.
  m_list = new wxListCtrl(this, kList, wxDefaultPosition, wxSize(300, 280), wxLC_REPORT | wxLC_EDIT_LABELS);
  m_list->AppendColumn("Line");
  m_list->AppendColumn("Segments");
  top->Add(m_list, 1, wxEXPAND | wxALL, 6);

  auto* buttons = new wxBoxSizer(wxVERTICAL);
  auto* exchange = new wxStaticBoxSizer(wxVERTICAL, this, "Import/Export");
  AddButton(this, exchange, kLoad, "&Load .pro");
  AddButton(this, exchange, kSave, "&Save .pro");
  buttons->Add(exchange, 0, wxEXPAND | wxBOTTOM, 4);
  auto* use = new wxStaticBoxSizer(wxVERTICAL, this, "Use line as...");
  AddButton(this, use, kScrollLine, "... s&croll line");
  AddButton(this, use, kPolygon, "... &polygon");
  AddButton(this, use, kProfile, "... p&rofile");
  buttons->Add(use, 0, wxEXPAND | wxBOTTOM, 4);
  auto* manage = new wxStaticBoxSizer(wxVERTICAL, this, "Manage lines");
  AddButton(this, manage, kCopy, "&Copy");
  AddButton(this, manage, kDelete, "&Delete");
  AddButton(this, manage, kRename, "&Rename");
  buttons->Add(manage, 0, wxEXPAND | wxBOTTOM, 4);
  buttons->AddStretchSpacer();
  AddButton(this, buttons, wxID_CANCEL, "Close");
  top->Add(buttons, 0, wxEXPAND | wxALL, 6);
  SetSizerAndFit(top);
  // Escape then acts like the Close button, so it reaches OnClose through OnButton.
  SetEscapeId(wxID_CANCEL);

  // Bound without an id, so it receives the clicks of all buttons in the dialog; OnButton sorts
  // them out by id.
  Bind(wxEVT_BUTTON, &CLinesDialog::OnButton, this);
  m_list->Bind(wxEVT_LIST_ITEM_SELECTED, [this](wxListEvent& e) {
    UpdateButtons();
    e.Skip();
  });
  m_list->Bind(wxEVT_LIST_ITEM_DESELECTED, [this](wxListEvent& e) {
    UpdateButtons();
    e.Skip();
  });
  m_list->Bind(wxEVT_LIST_BEGIN_LABEL_EDIT, &CLinesDialog::OnBeginEdit, this);
  m_list->Bind(wxEVT_LIST_END_LABEL_EDIT, &CLinesDialog::OnEndEdit, this);
  m_list->Bind(wxEVT_SIZE, &CLinesDialog::OnSize, this);
  Bind(wxEVT_CLOSE_WINDOW, [this](wxCloseEvent&) { OnClose(); });

  // The lines are read again before the rows are built from them.
  m_lines.RefreshAll();
  RefreshList();
  SizeColumns();
}

int CLinesDialog::GetSelected() const {
  return static_cast<int>(m_list->GetNextItem(-1, wxLIST_NEXT_ALL, wxLIST_STATE_SELECTED));
}

// Makes `row` the sole selection, clearing the others. A row outside the list, such as -1, leaves
// nothing selected.
void CLinesDialog::Select(int row) {
  for (long i = 0; i < m_list->GetItemCount(); ++i)
    m_list->SetItemState(i, i == row ? wxLIST_STATE_SELECTED | wxLIST_STATE_FOCUSED : 0,
                         wxLIST_STATE_SELECTED | wxLIST_STATE_FOCUSED);
  UpdateButtons();
}

void CLinesDialog::RefreshList() {
  // Read before surplus rows are deleted, since the selected row may be among them. When the last
  // of five rows is deleted, 4 is remembered, four rows remain, and min(4, 3) selects the new last
  // row. A multiple selection shrinks to its first row.
  const int selected = GetSelected();
  const int count = m_lines.GetCount();
  while (m_list->GetItemCount() > count) m_list->DeleteItem(m_list->GetItemCount() - 1);
  for (int i = 0; i < count; ++i) {
    const wxString name = wxString::FromUTF8(m_lines.Line(i).name);
    // Existing rows are overwritten in place and only missing ones are inserted, so the list is
    // not emptied on each refresh.
    if (i >= m_list->GetItemCount()) m_list->InsertItem(i, name);
    else m_list->SetItemText(i, name);
    m_list->SetItem(i, 1, wxString::FromUTF8(m_lines.SegmentsText(i)));
  }
  if (selected >= 0) Select(std::min(selected, count - 1));
  else UpdateButtons();
}

void CLinesDialog::OnMainWindowMessage(int message) {
  m_lines.Refresh(message);
  RefreshList();
}

// `row` is -1 when nothing is selected, and it is passed on as it is, so the Can... checks have to
// handle it.
void CLinesDialog::UpdateButtons() {
  const int row = GetSelected();
  FindWindow(kCopy)->Enable(m_lines.CanCopy(row));
  FindWindow(kDelete)->Enable(m_lines.CanDelete(row));
  FindWindow(kRename)->Enable(m_lines.CanRename(row));
  FindWindow(kScrollLine)->Enable(m_lines.CanUseAsScrollLine(row));
  FindWindow(kPolygon)->Enable(m_lines.CanUseAsPolygon(row));
  FindWindow(kProfile)->Enable(m_lines.CanUseAsProfile(row));
  FindWindow(kSave)->Enable(row >= 0);
}

void CLinesDialog::OnButton(wxCommandEvent& event) {
  const int row = GetSelected();
  switch (event.GetId()) {
    case kCopy:
      if (m_lines.Copy(row)) {
        RefreshList();
        // The last row is selected, as the copy is expected at the end of the list.
        Select(m_lines.GetCount() - 1);
      }
      break;
    case kDelete:
      if (m_lines.Delete(row)) RefreshList();
      break;
    case kRename:
      if (m_lines.CanRename(row)) {
        // The list is refreshed only if a name was given and Rename accepted it. CanRename is
        // checked first, which also keeps Line from being called for a row that cannot be renamed.
        if (auto name = m_askName(this, m_lines.Line(row).name); name && m_lines.Rename(row, *name)) RefreshList();
      }
      break;
    case kScrollLine:
      m_lines.UseAsScrollLine(row);
      break;
    case kPolygon:
      m_lines.UseAsPolygon(row);
      break;
    case kProfile:
      m_lines.UseAsProfile(row);
      break;
    case kLoad:
      LoadPro();
      break;
    case kSave:
      SavePro();
      break;
    case wxID_CANCEL:
      OnClose();
      break;
    default:
      // Clicks with other ids go on to the base class handlers.
      event.Skip();
      break;
  }
}

void CLinesDialog::LoadPro() {
  const std::optional<sProPolygon> chosen = RunImportProToPoly(this, m_lineDataFolder);
  if (!chosen) return;
  m_lines.Add(chosen->name, chosen->polygon);
  RefreshList();
  Select(m_lines.GetCount() - 1);
}

void CLinesDialog::SavePro() {
  std::vector<int> rows;
  // Each search starts after the row found before, and -1 ends the loop.
  for (long item = m_list->GetNextItem(-1, wxLIST_NEXT_ALL, wxLIST_STATE_SELECTED); item >= 0;
       item = m_list->GetNextItem(item, wxLIST_NEXT_ALL, wxLIST_STATE_SELECTED))
    if (item < m_lines.GetCount()) rows.push_back(static_cast<int>(item));
  if (rows.empty()) return;
  // A single line goes through the export dialog with its own name. Several lines skip that dialog
  // and go into one file chosen here.
  if (rows.size() == 1) {
    const auto& line = m_lines.Line(rows.front());
    RunExportPolyToPro(this, {line.polygon}, line.name, m_lineDataFolder);
    return;
  }
  Ui::sSaveFileRequest request;
  request.filter = Melvo::Imports::kProFilter;
  request.defaultExtension = "pro";
  request.startFolder = m_lineDataFolder;
  std::string path;
  if (!Ui::ChooseFileToSave(request, path)) return;
  std::vector<std::pair<std::string, CRealPolygon>> lines;
  for (int row : rows) lines.emplace_back(m_lines.Line(row).name, m_lines.Line(row).polygon);
  std::string message;
  if (!Melvo::Imports::WriteProPolylines(path, "LINES", 0, lines, message))
    Ui::Message(message, "Melvo", Ui::MessageKind::Warning);
}

// The veto stops the edit field from opening on a line that may not be renamed.
void CLinesDialog::OnBeginEdit(wxListEvent& event) {
  if (!m_lines.CanRename(static_cast<int>(event.GetIndex()))) event.Veto();
}

void CLinesDialog::OnEndEdit(wxListEvent& event) {
  // A cancelled edit never reaches Rename. The veto makes the control keep the old label; without
  // it the control shows the typed text itself, so no refresh is needed.
  if (event.IsEditCancelled() ||
      !m_lines.Rename(static_cast<int>(event.GetIndex()), std::string(event.GetLabel().utf8_str())))
    event.Veto();
}

void CLinesDialog::OnSize(wxSizeEvent& event) {
  SizeColumns();
  // Skip lets the list control do its own resizing as well.
  event.Skip();
}

// About four fifths go to the name and one fifth to the segments, with 30 pixels left free. A
// client width of 300 gives 210 and 60; at 50 both results would be 10, so the minimum of 20
// applies.
void CLinesDialog::SizeColumns() {
  const int width = m_list->GetClientSize().x;
  m_list->SetColumnWidth(0, std::max(20, width * 4 / 5 - 30));
  m_list->SetColumnWidth(1, std::max(20, width / 5));
}

// Reached from the Close button and from the window's close event. The callback is cleared after
// its call, so a second close arriving before the window is really deleted does not notify the
// owner twice.
void CLinesDialog::OnClose() {
  if (m_onClosed) m_onClosed();
  m_onClosed = nullptr;
  Destroy();
}

}  // namespace Vyk
