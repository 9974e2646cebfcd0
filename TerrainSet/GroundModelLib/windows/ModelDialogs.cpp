/*
 * Carries the corrections, update mode and palette choice between dialog controls and public
 * members. The caller fills the members, runs the dialog and reads them back after OK. In the
 * import dialog edits pass through OnChange, which keeps the corrected range in step, and Read
 * checks the fields once more before closing. The palette chooser rereads its database at each
 * selection and owns the palette its preview points at, so that pointer is cleared before the
 * palette goes. GetDepthPalette runs the chooser and hands the palette to its caller.
 */
#include "ModelDialogs.h"

#include <wx/button.h>
#include <wx/dcclient.h>
#include <wx/image.h>
#include <wx/choice.h>
#include <wx/listbox.h>
#include <wx/sizer.h>
#include <wx/statbox.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include <cstdio>
#include <cstdlib>
#include <locale>
#include <sstream>

#include "DTMWizardModel.h"
#include "GuideStepWindows.h"
#include "Strings.h"
#include "UserInterface.h"

namespace {
// Position in this table is the list index and must match kModeStrings entry for entry: index 1
// shows string 10 and means UPD_MINIMUM.
const CGPM::UPDATEMODE kModes[3] = {CGPM::UPD_OVERWRITE, CGPM::UPD_MINIMUM, CGPM::UPD_MAXIMUM};
const int kModeStrings[3] = {9, 10, 11};

wxChoice* ModeList(wxWindow* parent, int id, const wxPoint& at) {
  auto* list = new wxChoice(parent, id, at, wxSize(220, -1));
  for (int s : kModeStrings) list->Append(wxString::FromUTF8(GetDTMString(s)));
  list->SetSelection(0);
  return list;
}

// Numbers in fields: "C" formatting whatever the locale, as the dialog framework's plain double.
std::string Number(double v) {
  // Fifteen significant digits keep 0.1 as "0.1" instead of exposing its binary remainder.
  char text[64];
  std::snprintf(text, sizeof text, "%.15g", v);
  std::string s(text);
  // snprintf follows the C locale and may write a decimal comma, which ParseNumber would refuse
  // when the field is read back.
  for (char& c : s)
    if (c == ',') c = '.';
  return s;
}

// The whole text must be one number, with blanks allowed around it: "12 " gives 12, while "", "12
// m" and "12,5" fail. On failure `out` keeps its old value.
bool ParseNumber(const wxString& text, double& out) {
  const std::string s = text.ToStdString();
  const char* begin = s.c_str();
  while (*begin == ' ') ++begin;
  if (!*begin) return false;
  std::istringstream in(begin);
  in.imbue(std::locale::classic());
  double v = 0;
  if (!(in >> v)) return false;
  in >> std::ws;
  if (!in.eof()) return false;
  out = v;
  return true;
}
}  // namespace

// No selection (-1) falls back to overwriting, as does an index past the table.
CGPM::UPDATEMODE UpdateModeOfListIndex(int index) { return index >= 0 && index < 3 ? kModes[index] : CGPM::UPD_OVERWRITE; }

// ---- update mode ----

CUpdModeDlg::CUpdModeDlg(wxWindow* parent) : wxDialog(parent, IDD, "Set Update Mode") {
  m_list = ModeList(this, IDC_MODE, wxPoint(10, 10));
  new wxButton(this, wxID_OK, "OK", wxPoint(10, 50));
  new wxButton(this, wxID_CANCEL, "Cancel", wxPoint(110, 50));
  SetClientSize(240, 90);
  // This handler runs ahead of wxDialog's own OK handling, so the list is read before the dialog
  // ends. Cancel stays with wxDialog and leaves m_mode alone.
  Bind(wxEVT_BUTTON, &CUpdModeDlg::OnOK, this, wxID_OK);
}

void CUpdModeDlg::Read() { m_mode = UpdateModeOfListIndex(m_list->GetSelection()); }

void CUpdModeDlg::OnOK(wxCommandEvent&) {
  Read();
  EndModal(wxID_OK);
}

// ---- import ----

CImportDlg::CImportDlg(wxWindow* parent) : wxDialog(parent, IDD, "Import xyz file into DTM") {
  const char* columns[3] = {"Easting", "Northing", "Depth"};
  for (int a = 0; a < 3; ++a) new wxStaticText(this, wxID_ANY, columns[a], wxPoint(110 + 110 * a, 8));
  const struct {
    const char* label;
    // Id of the Easting field; Northing and depth follow at +1 and +2, so the depth offset is 2006
    // + 2 = 2008. OnChange, Write and Read rely on this numbering.
    int first;
    bool editable;
  } rows[6] = {{"Minimum:", 2000, false}, {"Maximum:", 2003, false}, {"Offset:", 2006, true},
               {"Factor:", 2009, true},   {"Minimum:", 2012, false}, {"Maximum:", 2015, false}};
  for (int r = 0; r < 6; ++r) {
    new wxStaticText(this, wxID_ANY, rows[r].label, wxPoint(10, 32 + 28 * r));
    for (int a = 0; a < 3; ++a) {
      auto* field = new wxTextCtrl(this, rows[r].first + a, "", wxPoint(110 + 110 * a, 28 + 28 * r), wxSize(100, -1));
      field->Enable(rows[r].editable);
      if (rows[r].editable) {
        field->Bind(wxEVT_TEXT, [this, a](wxCommandEvent&) { OnChange(a); });
        field->Bind(wxEVT_KILL_FOCUS, [this, a](wxFocusEvent& e) {
          OnChange(a);
          // Without Skip the native control would not finish its own handling of the lost focus.
          e.Skip();
        });
      }
    }
  }
  // The first corner's ids lie outside the run of the other three, hence a table; Write repeats it
  // and must stay the same.
  const int cornerE[4] = {2024, 2018, 2019, 2020}, cornerN[4] = {2025, 2021, 2022, 2023};
  for (int c = 0; c < 4; ++c) {
    new wxTextCtrl(this, cornerE[c], "", wxPoint(10 + 100 * c, 210), wxSize(95, -1));
    new wxTextCtrl(this, cornerN[c], "", wxPoint(10 + 100 * c, 238), wxSize(95, -1));
    Field(cornerE[c])->Disable();
    Field(cornerN[c])->Disable();
  }
  new wxTextCtrl(this, 2026, "", wxPoint(10, 266), wxSize(95, -1));
  new wxTextCtrl(this, 2027, "", wxPoint(110, 266), wxSize(95, -1));
  Field(2026)->Disable();
  Field(2027)->Disable();
  // Created after all number fields: OnChange takes a null m_list as the sign that its fields may
  // not exist yet.
  m_list = ModeList(this, IDC_MODE, wxPoint(10, 296));
  m_list->Disable();
  new wxButton(this, wxID_OK, "OK", wxPoint(250, 296));
  new wxButton(this, wxID_CANCEL, "Cancel", wxPoint(340, 296));
  SetClientSize(440, 336);
  Bind(wxEVT_BUTTON, &CImportDlg::OnOK, this, wxID_OK);
}

// Null for an id that is no text field. The callers use the result unchecked, so they may pass
// only ids created in the constructor.
wxTextCtrl* CImportDlg::Field(int id) const {
  // Among the children only: the dialog's own id is one of the field ids.
  for (wxWindow* child : GetChildren())
    if (child->GetId() == id)
      if (auto* field = dynamic_cast<wxTextCtrl*>(child)) return field;
  return nullptr;
}

// The file range, factors, offsets and m_pDTM must be set before this call. Without a grid the
// corners and depth limits keep the values the members already hold.
void CImportDlg::InitDialog() {
  if (m_pDTM) {
    Gridpt corners[4];
    m_pDTM->GetCorners(corners);
    for (int c = 0; c < 4; ++c) {
      m_cornerE[c] = corners[c].x;
      m_cornerN[c] = corners[c].y;
    }
    double interval = 0;
    m_pDTM->Coder().GetMinMaxDepth(m_gridMinDepth, m_gridMaxDepth, interval);
  }
  for (int a = 0; a < 3; ++a) Recompute(a);
  m_list->SetSelection(0);
  // A disabled list stays on entry 0, so Read then yields UPD_OVERWRITE.
  m_list->Enable(m_updateModeEnabled != 0);
  Write();
}

// Starts from the file's range, not from the last corrected one, so successive edits do not add
// up.
void CImportDlg::Recompute(int axis) {
  CorrectedRange(m_fileMin[axis], m_fileMax[axis], m_factor[axis], m_offset[axis], m_correctedMin[axis],
                 m_correctedMax[axis]);
}

// Runs at each keystroke and again on loss of focus. Half-typed text such as "-" is no number and
// leaves members and corrected range as they were.
void CImportDlg::OnChange(int axis) {
  if (!m_list) return;  // still being built
  double f = 0, o = 0;
  if (!ParseNumber(Field(2009 + axis)->GetValue(), f) || !ParseNumber(Field(2006 + axis)->GetValue(), o)) return;
  m_factor[axis] = f;
  m_offset[axis] = o;
  // Compares values, not text: changing "1" to "1.0" recomputes nothing. The initial last values
  // (0 and 0.1) differ from the default factor 1 and offset 0, so with those the first call does
  // recompute.
  if (f != m_lastFactor[axis] || o != m_lastOffset[axis]) {
    Recompute(axis);
    Field(2012 + axis)->ChangeValue(Number(m_correctedMin[axis]));
    Field(2015 + axis)->ChangeValue(Number(m_correctedMax[axis]));
  }
  m_lastFactor[axis] = f;
  m_lastOffset[axis] = o;
}

// ChangeValue, unlike SetValue, sends no text event. With an event, writing an offset would call
// OnChange, which would read the old factor from its field over the new m_factor before that was
// written.
void CImportDlg::Write() {
  for (int a = 0; a < 3; ++a) {
    Field(2000 + a)->ChangeValue(Number(m_fileMin[a]));
    Field(2003 + a)->ChangeValue(Number(m_fileMax[a]));
    Field(2006 + a)->ChangeValue(Number(m_offset[a]));
    Field(2009 + a)->ChangeValue(Number(m_factor[a]));
    Field(2012 + a)->ChangeValue(Number(m_correctedMin[a]));
    Field(2015 + a)->ChangeValue(Number(m_correctedMax[a]));
  }
  const int cornerE[4] = {2024, 2018, 2019, 2020}, cornerN[4] = {2025, 2021, 2022, 2023};
  for (int c = 0; c < 4; ++c) {
    Field(cornerE[c])->ChangeValue(Number(m_cornerE[c]));
    Field(cornerN[c])->ChangeValue(Number(m_cornerN[c]));
  }
  Field(2026)->ChangeValue(Number(m_gridMinDepth));
  Field(2027)->ChangeValue(Number(m_gridMaxDepth));
}

// Stops at the first bad field and puts the focus there; the mode and the values read before it
// have already been stored.
bool CImportDlg::Read() {
  m_mode = UpdateModeOfListIndex(m_list->GetSelection());
  for (int a = 0; a < 3; ++a) {
    // For axis 1 the ids are 2007 and 2010; those below 2009 are offsets, the others factors.
    for (int id : {2006 + a, 2009 + a}) {
      double v = 0;
      if (!ParseNumber(Field(id)->GetValue(), v)) {
        Vyk::Ui::Message("Please enter a number.", "Melvo", Vyk::Ui::MessageKind::Warning);
        Field(id)->SetFocus();
        return false;
      }
      (id < 2009 ? m_offset : m_factor)[a] = v;
    }
  }
  return true;
}

void CImportDlg::OnOK(wxCommandEvent&) {
  if (Read()) EndModal(wxID_OK);
}

// ---- palette colour bar ----

namespace {
// The frame of the palette dialog: white, and the dialog's palette as a colour bar.
class CPaletteFrame : public wxWindow {
 public:
  CPaletteFrame(CPaletteShowDlg* dialog, const wxPoint& at, const wxSize& size)
      : wxWindow(dialog, CPaletteShowDlg::IDC_FRAME, at, size, wxBORDER_NONE | wxFULL_REPAINT_ON_RESIZE),
        m_dialog(dialog) {
    // OnPaint covers the whole client area, so the system need not erase it first, which would
    // flicker.
    SetBackgroundStyle(wxBG_STYLE_PAINT);
    Bind(wxEVT_PAINT, &CPaletteFrame::OnPaint, this);
  }
  Vyk::Canvas::CImage m_image;

 private:
  void OnPaint(wxPaintEvent&) {
    // A paint handler must create its wxPaintDC even when it draws nothing; otherwise Windows
    // keeps the area invalid and sends the paint again.
    wxPaintDC out(this);
    const wxSize size = GetClientSize();
    if (size.x <= 0 || size.y <= 0) return;
    m_image = Vyk::Canvas::CImage(size.x, size.y);
    Vyk::Canvas::CDrawContext dc(&m_image);
    dc.FillSolidRect(0, 0, size.x, size.y, 0xFFFFFF);
    Vyk::Canvas::RECT rect{0, 0, size.x, size.y};
    // The pointer is looked up at each paint, so the caller may set it after construction but must
    // keep the palette alive while the dialog shows. Null leaves the frame white.
    if (m_dialog->m_pPalette) PaletteDraw(dc, rect, m_dialog->m_pPalette, nullptr, nullptr, 0, 0);
    DrawCanvasImage(out, m_image);
  }
  CPaletteShowDlg* m_dialog;
};
}  // namespace

CPaletteShowDlg::CPaletteShowDlg(wxWindow* parent) : wxDialog(parent, IDD, "Dialog") {
  m_frame = new CPaletteFrame(this, wxPoint(10, 10), wxSize(60, 100));
  auto* close = new wxButton(this, wxID_OK, "Close", wxPoint(80, 10));
  close->SetDefault();
  SetClientSize(80 + close->GetSize().x + 10, 120);
}

// The cast holds because the constructor makes m_frame a CPaletteFrame. Until the first paint the
// image is a default-constructed one.
const Vyk::Canvas::CImage& CPaletteShowDlg::LastImage() const { return static_cast<CPaletteFrame*>(m_frame)->m_image; }

// ---- palette choice ----

CSelectPaletteDlg::CSelectPaletteDlg(const std::string& database, wxWindow* parent)
    : wxDialog(parent, IDD, "Select a palette"), m_database(database) {
  m_list = new wxListBox(this, IDC_LIST, wxPoint(10, 10), wxSize(180, 200), 0, nullptr, wxLB_SORT | wxLB_SINGLE);
  auto* frame = new wxStaticBox(this, IDC_FRAME, "", wxPoint(200, 10), wxSize(120, 200));
  new wxButton(this, wxID_OK, "OK", wxPoint(60, 220));
  new wxButton(this, wxID_CANCEL, "Cancel", wxPoint(170, 220));
  SetClientSize(330, 260);
  // The preview fills the frame less one pixel on every side.
  wxRect r = frame->GetRect();
  r.Deflate(1);
  m_preview = new CPalettePreviewWnd;
  m_preview->Create(this, IDC_PREVIEW, r.GetPosition(), r.GetSize());
  m_preview->m_nMargin = 0;
  m_preview->m_nReserved = 0;
  m_list->Bind(wxEVT_LISTBOX, [this](wxCommandEvent&) { OnSelchangePalette(); });
  m_list->Bind(wxEVT_LISTBOX_DCLICK, [this](wxCommandEvent&) { OnDblclkPalette(); });
  Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { Cancel(); }, wxID_CANCEL);
  // Comes last because it fills m_list and sets the palette of m_preview.
  InitiateDatabase();
}

CSelectPaletteDlg::~CSelectPaletteDlg() {
  // m_palette is destroyed before the base class deletes the child windows, so the preview must
  // let go of it here.
  if (m_preview) m_preview->m_pPalette = nullptr;
}

bool CSelectPaletteDlg::InitiateDatabase() {
  int32_t selectedId = -1;
  CPaletteDatabase database;
  std::string error;
  bool read = database.Open(m_database, error);
  m_list->Clear();
  if (read) {
    CColourPaletteSet set(&database);
    read = set.Open();
    for (set.MoveFirst(); read && !set.IsEOF(); set.MoveNext()) {
      m_list->Append(wxString::FromUTF8(set.m_strPaletteName));
      // With no name chosen yet the first record read wins, which need not be the top line of the
      // sorted list.
      if (m_selectedName.empty()) m_selectedName = set.m_strPaletteName;
      if (set.m_strPaletteName == m_selectedName) selectedId = set.m_lPaletteId;
    }
  }
  if (!read && selectedId == -1) {
    Vyk::Ui::Message(GetDTMString(3021), "Melvo", Vyk::Ui::MessageKind::Warning);
    m_failed = true;
    Cancel();
    return false;
  }
  // Sorting makes list positions differ from record order, so the entry is found again by name,
  // matching case.
  const int at = m_list->FindString(wxString::FromUTF8(m_selectedName), true);
  if (at != wxNOT_FOUND) m_list->SetSelection(at);
  // The assignment below deletes the previous palette, so the preview must not point at it
  // meanwhile.
  m_preview->m_pPalette = nullptr;
  // An id of -1 here means the database was read but lacks the name, or holds no palettes; a
  // default palette then stands in.
  m_palette = selectedId != -1 ? std::make_unique<CDBDepthPalette>(m_database.c_str(), selectedId)
                               : std::make_unique<CDBDepthPalette>();
  m_preview->m_pPalette = m_palette.get();
  return true;
}

void CSelectPaletteDlg::OnSelchangePalette() {
  const int at = m_list->GetSelection();
  // The name is copied out first, because InitiateDatabase clears the list and then selects by
  // this name.
  if (at != wxNOT_FOUND) m_selectedName = m_list->GetString(unsigned(at)).ToStdString(wxConvUTF8);
  if (!InitiateDatabase()) return;
  m_preview->Refresh(true);
  m_preview->Update();
}

void CSelectPaletteDlg::OnDblclkPalette() {
  const int at = m_list->GetSelection();
  if (at != wxNOT_FOUND) m_selectedName = m_list->GetString(unsigned(at)).ToStdString(wxConvUTF8);
  if (!InitiateDatabase()) return;
  // EndModal is valid only inside ShowModal; otherwise the result is stored and the window hidden.
  if (IsModal()) EndModal(wxID_OK);
  else SetReturnCode(wxID_OK), Hide();
}

void CSelectPaletteDlg::Cancel() {
  // Also reached from the constructor when the database cannot be read. The dialog is not modal
  // then, so only the return code is set, which GetDepthPalette checks before showing anything.
  if (m_preview) m_preview->m_pPalette = nullptr;
  m_palette.reset();
  if (IsModal()) EndModal(wxID_CANCEL);
  else SetReturnCode(wxID_CANCEL);
}

CDBDepthPalette* GetDepthPalette(const std::string& database) {
  CSelectPaletteDlg dialog(database, nullptr);
  // A database that cannot be read has already answered; nothing is shown then.
  if (dialog.GetReturnCode() == wxID_CANCEL && !dialog.Palette()) return nullptr;
  if (dialog.ShowModal() != wxID_OK) return nullptr;
  // Releasing keeps the palette alive past the dialog's destruction; on the null returns it dies
  // with the dialog.
  return dialog.TakePalette().release();
}
