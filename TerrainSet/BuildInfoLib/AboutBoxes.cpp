/*
 * Shows a program's version in an about box and, from its extra button, a sortable list of the
 * versions of the programs and libraries in a folder. CAppAboutBox::DoModal builds the window on
 * the stack, publishes it through m_window, and InitDialog then fills it from the version record.
 * The list dialog fills its model once, on the first ShowModal, and ShowRows redraws the whole
 * control from that model after each column click. Sorting and column order live in the model, so
 * the control only mirrors them.
 */
#include "AboutBoxes.h"

#include <wx/button.h>
#include <wx/dcmemory.h>
#include <wx/display.h>
#include <wx/imaglist.h>
#include <wx/listctrl.h>
#include <wx/statbmp.h>
#include <wx/statbox.h>
#include <wx/stattext.h>

#include <filesystem>

namespace {

// The link names the running executable whatever the working folder is. The working folder is used
// only when the link cannot be read.
std::string ProgramFolder() {
  std::error_code ec;
  const auto p = std::filesystem::read_symlink("/proc/self/exe", ec);
  if (!ec) return p.parent_path().string();
  return std::filesystem::current_path(ec).string();
}

// Dialog units scale with the window's font, so the layout follows the font in use. Position and
// size are converted separately and both come back in pixels.
wxRect Dlu(wxWindow* w, int x, int y, int cx, int cy) {
  const wxPoint p = w->ConvertDialogToPixels(wxPoint(x, y));
  const wxSize s = w->ConvertDialogToPixels(wxSize(cx, cy));
  return wxRect(p, s);
}

}  // namespace

const char* BuildInfoString(int id) {
  switch (id) {
    case IDS_VERSION: return "Version";
    case IDS_APPLICATION: return "Application";
    case IDS_PRODUCT_LIB: return "Product Lib";
    case IDS_COMPANY_LIB: return "Company Lib";
    case IDS_GROUP: return "Group";
    default: return "";
  }
}

wxBitmap BuildInfoImage(int id) {
  // Only 7000 is drawn at 32 x 32. An unknown identifier falls through to the last branch and gets
  // the red drawing at 16 x 16.
  const int size = id == 7000 ? 32 : 16;
  wxBitmap bitmap(size, size, 24);
  wxMemoryDC dc(bitmap);
  // The background is black because the version list adds images 107 and 108 with black as their
  // mask colour, which makes it transparent there.
  dc.SetBackground(*wxBLACK_BRUSH);
  dc.Clear();
  if (id == 107) {  // a program: a window with a blue title bar
    dc.SetPen(*wxBLACK_PEN);
    dc.SetBrush(*wxWHITE_BRUSH);
    dc.DrawRectangle(1, 2, 14, 12);
    dc.SetBrush(wxBrush(wxColour(0, 0, 128)));
    dc.DrawRectangle(1, 2, 14, 4);
  } else if (id == 108) {  // a library: a yellow gear-like block
    dc.SetPen(*wxBLACK_PEN);
    dc.SetBrush(wxBrush(wxColour(255, 255, 0)));
    dc.DrawRectangle(3, 3, 10, 10);
    dc.DrawRectangle(6, 1, 4, 14);
    dc.DrawRectangle(1, 6, 14, 4);
  } else {  // the library's own icon: a red rounded square with a white wave
    dc.SetPen(wxPen(wxColour(255, 0, 0)));
    dc.SetBrush(wxBrush(wxColour(255, 0, 0)));
    dc.DrawRoundedRectangle(0, 0, size, size, 7);
    dc.SetPen(wxPen(*wxWHITE, 3));
    dc.DrawLine(4, 20, 12, 12);
    dc.DrawLine(12, 12, 20, 20);
    dc.DrawLine(20, 20, 28, 12);
  }
  // The bitmap must be released from the drawing context before it is handed out, since a bitmap
  // still selected there may not be used elsewhere.
  dc.SelectObject(wxNullBitmap);
  return bitmap;
}

// ---- the version list ---------------------------------------------------------------------

CVersionAboutBox::CVersionAboutBox(const char* folder, wxWindow* parent)
    : wxDialog(parent, IDD_VERSION_ABOUT, "Version AboutBox", wxDefaultPosition, wxDefaultSize,
               wxDEFAULT_DIALOG_STYLE),
      m_folder(folder && *folder ? folder : ProgramFolder()) {
  SetClientSize(Dlu(this, 0, 0, 334, 175).GetSize());
  m_list = new wxListCtrl(this, IDC_VERSION_LIST, Dlu(this, 7, 7, 320, 144).GetPosition(),
                          Dlu(this, 7, 7, 320, 144).GetSize(), wxLC_REPORT | wxLC_SINGLE_SEL | wxLC_SORT_ASCENDING);
  auto* ok = new wxButton(this, wxID_OK, "OK", Dlu(this, 293, 151, 34, 12).GetPosition(),
                          Dlu(this, 293, 151, 34, 12).GetSize());
  ok->SetDefault();
  auto* images = new wxImageList(16, 16, true, 2);
  // The order matters: a row's image number is an index into this list, 0 for a program and 1 for
  // a library.
  images->Add(BuildInfoImage(107), *wxBLACK);
  images->Add(BuildInfoImage(108), *wxBLACK);
  // AssignImageList hands the images over to the control, which deletes them. With SetImageList
  // the dialog would have to do so itself.
  m_list->AssignImageList(images, wxIMAGE_LIST_SMALL);
  m_list->Bind(wxEVT_LIST_COL_CLICK, &CVersionAboutBox::OnColumnclick, this);
}

CVersionAboutBox::~CVersionAboutBox() = default;

void CVersionAboutBox::Fill() {
  // The folder is read once per dialog, so ForceApps has an effect only before the first
  // ShowModal. Forcing an empty list counts as no list, and the folder is searched.
  if (m_filled) return;
  m_filled = true;
  if (m_files.empty()) CVersionListModel::CollectFiles(m_folder, m_files);
  m_model.Fill(m_folder, m_files);
  ShowRows();
}

int CVersionAboutBox::ShowModal() {
  Fill();
  return wxDialog::ShowModal();
}

// The toolkit cannot move list columns, so the columns are laid out again in the model's
// display order after each click.
void CVersionAboutBox::ShowRows() {
  // Indexed by model column, in the same order as sVersionRow::cells. With the order 2, 0, 1, 3, 4
  // the first heading is therefore kTitles[2], "Version".
  static const int kTitles[5] = {IDS_APPLICATION, IDS_GROUP, IDS_VERSION, IDS_PRODUCT_LIB, IDS_COMPANY_LIB};
  // Everything is removed and inserted again, so painting is held back until Thaw to avoid
  // flicker.
  m_list->Freeze();
  m_list->ClearAll();
  const std::vector<int>& order = m_model.Order();
  for (std::size_t c = 0; c < order.size(); ++c)
    m_list->InsertColumn(static_cast<long>(c), BuildInfoString(kTitles[order[c]]), wxLIST_FORMAT_LEFT,
                         order[c] == 0 ? 200 : 130);
  long index = 0;
  for (const sVersionRow& row : m_model.Rows()) {
    // The picture belongs to the name, so it is shown only while the name is the first column; -1
    // means no image.
    const long item = m_list->InsertItem(index++, row.cells[order[0]], order[0] == 0 ? row.image : -1);
    m_list->SetItemData(item, row.data);
    for (std::size_t c = 1; c < order.size(); ++c) m_list->SetItem(item, static_cast<long>(c), row.cells[order[c]]);
  }
  // Widths are fitted only now, when the rows exist, and replace the 200 and 130 given at
  // insertion.
  for (std::size_t c = 0; c < order.size(); ++c) m_list->SetColumnWidth(static_cast<int>(c), wxLIST_AUTOSIZE_USEHEADER);
  m_list->Thaw();
}

void CVersionAboutBox::OnColumnclick(wxListEvent& event) {
  const int shown = event.GetColumn();
  // The toolkit reports -1 for a click outside the columns.
  if (shown < 0 || shown >= static_cast<int>(m_model.Order().size())) return;
  // The event gives the position on screen, while the model wants its own column number. With the
  // order 2, 0, 1, 3, 4 a click on position 1 means column 0, the name.
  m_model.ColumnClick(m_model.Order()[static_cast<std::size_t>(shown)]);
  ShowRows();
}

// ---- the about box ------------------------------------------------------------------------

namespace {

// The child controls belong to the window and die with it; the pointers are kept so that
// InitDialog and DoModal can fill, hide or bind them.
class CAboutWindow : public wxDialog {
 public:
  CAboutWindow(wxWindow* parent, bool owned)
      : wxDialog(parent, IDD_APP_ABOUT, "About ...", wxDefaultPosition, wxDefaultSize, wxCAPTION | wxSYSTEM_MENU) {
    SetClientSize(Dlu(this, 0, 0, 195, 122).GetSize());
    const wxRect group = Dlu(this, 55, 7, 128, 93);
    box = new wxStaticBox(this, IDC_VIEWER_GROUP, "Viewer", group.GetPosition(), group.GetSize());
    icon = new wxStaticBitmap(this, IDC_APP_ICON, BuildInfoImage(7000), Dlu(this, 17, 19, 0, 0).GetPosition());
    new wxStaticBitmap(this, wxID_ANY, BuildInfoImage(7000), Dlu(this, 17, 50, 0, 0).GetPosition());
    const wxRect v = Dlu(this, 69, 20, 109, 48), c = Dlu(this, 69, 68, 110, 10), contact = Dlu(this, 69, 82, 107, 11);
    version = new wxStaticText(this, IDC_VERSION_TEXT, "Version 1.0", v.GetPosition(), v.GetSize());
    copyright = new wxStaticText(this, IDC_COPYRIGHT, "", c.GetPosition(), c.GetSize());
    new wxStaticText(this, wxID_ANY, "support@vyk.example", contact.GetPosition(), contact.GetSize());
    const wxRect o = Dlu(this, 7, 104, 50, 12), k = Dlu(this, 151, 104, 32, 12);
    other = new wxButton(this, IDC_OTHER_APPS, "&Other Apps ...", o.GetPosition(), o.GetSize());
    auto* ok = new wxButton(this, wxID_OK, "OK", k.GetPosition(), k.GetSize());
    ok->SetDefault();
    if (owned) {
      SetEscapeId(wxID_NONE);  // only OK closes the box
      // The title bar's close request is refused as well, unless the toolkit says that it cannot
      // be vetoed.
      Bind(wxEVT_CLOSE_WINDOW, [](wxCloseEvent& e) {
        if (e.CanVeto()) e.Veto();
      });
    }
  }
  wxStaticBox* box;
  wxStaticBitmap* icon;
  wxStaticText* version;
  wxStaticText* copyright;
  wxButton* other;
};

}  // namespace

CAppAboutBox::CAppAboutBox(wxWindow* parent, const char* custom) : m_parent(parent) { SetCustomString(custom); }

CAppAboutBox::~CAppAboutBox() = default;

int CAppAboutBox::InitDialog() {
  // The cast holds because DoModal is the only place that sets m_window, and it always stores a
  // CAboutWindow. Outside DoModal the pointer is null and nothing is done.
  auto* w = static_cast<CAboutWindow*>(m_window);
  if (!w) return 1;
  CModuleVersion version;
  // A null name makes the reader take the running program.
  const bool read = version.GetFileVersionInfoA(m_program.empty() ? nullptr : m_program.c_str(), nullptr) != 0;
  const sAboutTexts texts = MakeAboutTexts(version, read, m_custom);
  w->box->SetLabel(wxString::FromUTF8(texts.group));
  w->version->SetLabel(wxString::FromUTF8(texts.version));
  w->copyright->SetLabel(wxString::FromUTF8(texts.copyright));
  // Programs here carry no icon: the library's own is the dialog's.
  wxIcon icon;
  icon.CopyFromBitmap(BuildInfoImage(7000));
  w->SetIcon(icon);
  return 1;
}

void CAppAboutBox::OnKrvnversion() {
  // The null folder selects the running program's own folder. The about box is the parent, so the
  // list opens on top of it.
  CVersionAboutBox box(nullptr, m_window);
  box.ShowModal();
}

int CAppAboutBox::DoModal(wxWindow* owner) {
  CAboutWindow window(owner ? owner : m_parent, owner != nullptr);
  // InitDialog and Window() reach the dialog through this pointer, so it is set before the first
  // and cleared before the local window goes out of scope.
  m_window = &window;
  InitDialog();
  if (owner) {
    window.other->Hide();
    const wxRect desktop = wxDisplay(0u).GetClientArea();
    const wxSize size = window.GetSize();
    // Centres within the first display's usable area: with a 1920 wide area starting at 0 and a
    // 400 wide box, x becomes 760.
    window.Move(desktop.x + (desktop.width - size.x) / 2, desktop.y + (desktop.height - size.y) / 2);
  } else {
    window.other->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { OnKrvnversion(); });
  }
  const int result = window.ShowModal();
  m_window = nullptr;
  return result;
}
