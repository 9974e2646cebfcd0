/*
 * Runs a wizard that gathers the settings for a new terrain matrix and leaves the finished grid
 * and palette with the wizard object. The start page's selection number picks the road: imports
 * pass through the prescan and size pages, an empty matrix goes to the size page, and a
 * differential one has a page of its own, with a destination page put in front of the first two
 * roads when enabled. Pages share state through the wizard and its model. On the way forward
 * OnWizardNext may refuse, then OnKillActive stores values, and the page that appears gets
 * OnSetActive. The size page and the difference page end the wizard, each producing the result
 * itself.
 */
#include "DTMWizard.h"

#include <sys/stat.h>
#include <wx/button.h>
#include <wx/utils.h>
#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/radiobut.h>
#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <locale>
#include <sstream>
#include <stdexcept>

#include "GuideStepLib.h"
#include "ModelDialogs.h"
#include "Strings.h"
#include "TriSpanLib.h"
#include "UserInterface.h"
#include "XYZfile.h"

namespace {

// Numbers shown and read in the C locale, whatever the process locale is.
std::string Format(double value, int decimals) {
  std::ostringstream out;
  out.imbue(std::locale::classic());
  out.setf(std::ios::fixed);
  out.precision(decimals);
  out << value;
  return out.str();
}

// Shortest general notation with up to 15 significant digits and no padding: 2.5 gives "2.5" where
// Format with three decimals gives "2.500". Very large or small values switch to exponent form,
// which Parse reads back.
std::string Plain(double value) {
  std::ostringstream out;
  out.imbue(std::locale::classic());
  out.precision(15);
  out << value;
  return out.str();
}

// Accepts a text only when it is one number with nothing but white space around it: " 12.5 " gives
// 12.5, while "", "12,5" and "12m" are refused. On failure value is left untouched, and callers
// rely on that to keep their last good number.
bool Parse(const wxString& text, double& value) {
  std::istringstream in(text.ToStdString());
  in.imbue(std::locale::classic());
  double v = 0;
  in >> v;
  // Must be tested before the white space is skipped, because std::ws on a stream already at its
  // end can set the fail bit even though the number was read.
  if (in.fail()) return false;
  in >> std::ws;
  if (!in.eof()) return false;
  value = v;
  return true;
}

// Only asks whether stat finds the path; the content is not looked at. The empty path, as left by
// a cancelled file dialog, counts as not found.
bool FileReadable(const std::string& path) {
  struct stat st {};
  return !path.empty() && ::stat(path.c_str(), &st) == 0;
}

const char kCaption[] = "DTM Wizard";

}  // namespace

// ---- pages in general ----

CDTMWizardPage::CDTMWizardPage(CDTMWizard* wizard, const wxString& caption)
    : wxWizardPage(wizard), m_wizard(wizard), m_caption(caption) {}

// The page order is not stored in the pages: wxWizard asks each time, so the road follows the
// current selection on the start page even after the user has gone back and changed it.
wxWizardPage* CDTMWizardPage::GetPrev() const { return m_wizard->PrevOf(this); }
wxWizardPage* CDTMWizardPage::GetNext() const { return m_wizard->NextOf(this); }

// ---- start page ----

CDTMstartPage::CDTMstartPage(CDTMWizard* wizard) : CDTMWizardPage(wizard, kCaption) {
  auto* top = new wxBoxSizer(wxVERTICAL);
  // The index into these arrays is the selection number used all over the wizard: 0 empty, 1
  // differential, 2 xyz file, 3 triangle file. Reordering the entries would change the road taken
  // in NextOf and the import done in OnWizardNext.
  static const int ids[5] = {4021, 4045, 4019, 4020, 4023};
  static const char* captions[5] = {"Create empty DTM", "Create differential DTM", "Create from xyz data file",
                                    "Create from triangle file", "Create from bin lat/lon"};
  top->Add(new wxStaticText(this, 5005, "Create matrix"), 0, wxALL, 3);
  // The toolkit always checks one radio of a group: a hidden one stands for "no choice".
  m_none = new wxRadioButton(this, wxID_ANY, "", wxDefaultPosition, wxDefaultSize, wxRB_GROUP);
  m_none->Hide();
  for (int i = 0; i < 5; ++i) {
    m_radio[i] = new wxRadioButton(this, ids[i], captions[i]);
    // The index is captured by value, since the loop variable is gone by the time the button is
    // clicked.
    m_radio[i]->Bind(wxEVT_RADIOBUTTON, [this, i](wxCommandEvent&) { Select(i); });
    top->Add(m_radio[i], 0, wxALL, 3);
    if (i == 1) top->Add(new wxStaticText(this, wxID_ANY, "Import data"), 0, wxALL, 3);
  }
  // The last entry keeps its index but can't be picked by the user; NextOf has no page for
  // selection 4.
  m_radio[4]->Hide();
  m_radio[4]->Disable();
  auto* xyz = new wxBoxSizer(wxHORIZONTAL);
  m_xyzEdit = new wxTextCtrl(this, IDC_XYZPATH, "");
  m_xyzBrowse = new wxButton(this, IDC_XYZBROWSE, "...", wxDefaultPosition, wxDefaultSize, wxBU_EXACTFIT);
  m_xyzBrowse->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { BrowseXyz(); });
  xyz->Add(m_xyzEdit, 1);
  xyz->Add(m_xyzBrowse);
  top->Add(xyz, 0, wxEXPAND | wxALL, 3);
  auto* tri = new wxBoxSizer(wxHORIZONTAL);
  m_triEdit = new wxTextCtrl(this, IDC_TRIPATH, "");
  m_triBrowse = new wxButton(this, IDC_TRIBROWSE, "...", wxDefaultPosition, wxDefaultSize, wxBU_EXACTFIT);
  m_triBrowse->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { BrowseTriangles(); });
  tri->Add(m_triEdit, 1);
  tri->Add(m_triBrowse);
  top->Add(tri, 0, wxEXPAND | wxALL, 3);
  SetSizerAndFit(top);
}

void CDTMstartPage::Read() {
  m_strXyzPath = m_xyzEdit->GetValue().utf8_string();
  m_strTrianglePath = m_triEdit->GetValue().utf8_string();
}

// ChangeValue sends no text event, unlike SetValue. A selection outside 0 to 4 checks the hidden
// radio, which is what clears all the visible ones.
void CDTMstartPage::Write() {
  m_xyzEdit->ChangeValue(wxString::FromUTF8(m_strXyzPath));
  m_triEdit->ChangeValue(wxString::FromUTF8(m_strTrianglePath));
  if (m_nSelection >= 0 && m_nSelection < 5)
    m_radio[m_nSelection]->SetValue(true);
  else
    m_none->SetValue(true);
}

void CDTMstartPage::EnableControls() {
  m_xyzEdit->Enable(m_nSelection == 2);
  m_xyzBrowse->Enable(m_nSelection == 2);
  m_triEdit->Enable(m_nSelection == 3);
  m_triBrowse->Enable(m_nSelection == 3);
}

// Runs once per wizard, so coming back to this page keeps the user's choice instead of applying
// the hint again.
void CDTMstartPage::InitPage() {
  if (m_initDone) return;
  m_initDone = true;
  m_nSelection = m_wizard->m_nHint;
  Write();
  EnableControls();
  // Any hint except -2 also leaves the page on its own. The press is queued because this runs
  // inside the page change: by the time it is handled, OnSetActive has set the buttons, and
  // PressNext does nothing on a disabled one.
  if (m_wizard->m_nHint != -2) m_wizard->CallAfter([w = m_wizard] { w->PressNext(); });
}

void CDTMstartPage::OnSetActive() {
  InitPage();
  // A geoid model can only be imported, so the label with id 5005 and the first two choices
  // disappear.
  if (m_wizard->m_bGeoidModel) {
    if (wxWindow* label = FindWindow(5005)) label->Hide();
    m_radio[0]->Hide();
    m_radio[1]->Hide();
  }
  m_wizard->SetWizardButtons(ButtonFlags());
}

void CDTMstartPage::Select(int selection) {
  // Both typed paths are fetched first, because a successful browse calls Write, which rewrites
  // both edits from the members and would otherwise drop text typed in the other one.
  Read();
  m_nSelection = selection;
  // A file dialog opens by itself only while the matching path is still empty. If it is cancelled
  // the selection stands, and OnWizardNext will stop at the missing file.
  if (selection == 2 && m_strXyzPath.empty()) BrowseXyz();
  if (selection == 3 && m_strTrianglePath.empty()) BrowseTriangles();
  EnableControls();
  m_wizard->SetWizardButtons(ButtonFlags());
}

// Choosing a file counts as finishing the page: Next is pressed as soon as the running handler has
// returned, so Select still gets to update the controls and buttons first. A cancelled dialog
// changes nothing.
void CDTMstartPage::BrowseXyz() {
  Vyk::Ui::sOpenFilesRequest request;
  request.filter = GetDTMString(21);
  std::vector<std::string> paths;
  if (!Vyk::Ui::ChooseFilesToOpen(request, paths) || paths.empty()) return;
  m_strXyzPath = paths[0];
  Write();
  m_wizard->CallAfter([w = m_wizard] { w->PressNext(); });
}

void CDTMstartPage::BrowseTriangles() {
  Vyk::Ui::sOpenFilesRequest request;
  request.filter = GetDTMString(324);
  std::vector<std::string> paths;
  if (!Vyk::Ui::ChooseFilesToOpen(request, paths) || paths.empty()) return;
  m_strTrianglePath = paths[0];
  Write();
  m_wizard->CallAfter([w = m_wizard] { w->PressNext(); });
}

// Loads the chosen file before the page is left, so that the prescan page already has its range
// when it appears. False keeps the user here. Selections that import nothing just record
// themselves in the model.
bool CDTMstartPage::OnWizardNext() {
  Read();
  CDTMWizardModel& model = m_wizard->m_model;
  model.selection = m_nSelection;
  if (m_nSelection == 2) {
    if (!FileReadable(m_strXyzPath)) {
      Vyk::Ui::Message(GetDTMString(3019), kCaption, Vyk::Ui::MessageKind::Warning);
      return false;
    }
    // The reader stays in the model after the prescan. When the prescan fails it is dropped again
    // and xyzPath keeps its former value.
    model.xyzFile = std::make_unique<CXYZfile>(m_strXyzPath.c_str());
    if (!model.xyzFile->Prescan()) {
      model.xyzFile.reset();
      return false;
    }
    model.xyzPath = m_strXyzPath;
    // Axis 0 is easting, 1 northing and 2 depth; the prescan page uses the same indices for its
    // offsets, factors and corrected ranges.
    CxyzPrescanPage* p = m_wizard->PrescanPage();
    p->m_fileMin[0] = model.xyzFile->minX;
    p->m_fileMax[0] = model.xyzFile->maxX;
    p->m_fileMin[1] = model.xyzFile->minY;
    p->m_fileMax[1] = model.xyzFile->maxY;
    p->m_fileMin[2] = model.xyzFile->minDepth;
    p->m_fileMax[2] = model.xyzFile->maxDepth;
  } else if (m_nSelection == 3) {
    if (!FileReadable(m_strTrianglePath)) {
      Vyk::Ui::Message(GetDTMString(3019), kCaption, Vyk::Ui::MessageKind::Warning);
      return false;
    }
    // The range object is created once and reused when the user comes back, so it is cleared
    // before each read and again on each way out that fails.
    if (!model.triangles) model.triangles = std::make_unique<CTriangleRange>();
    model.triangles->ClearL();
    try {
      model.triangles->ReadAlternateTriangleFileL(m_strTrianglePath.c_str());
    } catch (...) {
      model.triangles->ClearL();
      return false;
    }
    if (!model.triangles->FileLoaded()) {
      model.triangles->ClearL();
      return false;
    }
    double minE = 0, minN = 0, minH = 0, maxE = 0, maxN = 0, maxH = 0;
    model.triangles->GetMinMaxL(minE, minN, minH, maxE, maxN, maxH);
    CxyzPrescanPage* p = m_wizard->PrescanPage();
    p->m_fileMin[0] = minE;
    p->m_fileMax[0] = maxE;
    p->m_fileMin[1] = minN;
    p->m_fileMax[1] = maxN;
    // Heights become depths and swap ends.
    p->m_fileMin[2] = -maxH;
    // Heights from 10 to 50, for example, give depths from -50 to -10. Negating without swapping
    // would put the minimum above the maximum.
    p->m_fileMax[2] = -minH;
  }
  return true;
}

// ---- prescan page ----

namespace {
// Field ids by row (file min, file max, offset, factor, corrected min, corrected max) and axis.
int PrescanId(int row, int axis) { return 2000 + row * 3 + axis; }
}  // namespace

// Builds a row of three fields for each of six quantities. Only offset and factor can be edited;
// the file range and the corrected range are shown for information. The first Write at the end
// fills the fields from the members, without raising the change handlers bound here.
CxyzPrescanPage::CxyzPrescanPage(CDTMWizard* wizard) : CDTMWizardPage(wizard, "DTM Wizard - Prescan Page") {
  auto* grid = new wxFlexGridSizer(4, 3, 3);
  grid->Add(new wxStaticText(this, wxID_ANY, ""));
  for (const char* head : {"Easting", "Northing", "Depth"}) grid->Add(new wxStaticText(this, wxID_ANY, head));
  static const char* rows[6] = {"Minimum:", "Maximum:", "Offset:", "Factor:", "Minimum:", "Maximum:"};
  for (int row = 0; row < 6; ++row) {
    grid->Add(new wxStaticText(this, wxID_ANY, rows[row]));
    for (int axis = 0; axis < 3; ++axis) {
      auto* edit = new wxTextCtrl(this, PrescanId(row, axis), "");
      if (row != 2 && row != 3) edit->Disable();
      else {
        edit->Bind(wxEVT_TEXT, [this, axis](wxCommandEvent&) { OnChange(axis); });
        edit->Bind(wxEVT_KILL_FOCUS, [this, axis](wxFocusEvent& e) {
          OnChange(axis);
          e.Skip();
        });
      }
      m_fields[row * 3 + axis] = edit;
      grid->Add(edit);
    }
  }
  auto* top = new wxBoxSizer(wxVERTICAL);
  top->Add(grid, 0, wxALL, 3);
  top->Add(new wxStaticText(this, wxID_ANY, "Update Mode"), 0, wxALL, 3);
  m_list = new wxChoice(this, IDC_MODE);
  for (int id : {9, 10, 11}) m_list->Append(wxString::FromUTF8(GetDTMString(id)));
  top->Add(m_list, 0, wxALL, 3);
  SetSizerAndFit(top);
  Write();
}

// Inverse of PrescanId: subtracting 2000 gives the index into m_fields, so 2010 is index 10. An id
// outside the 18 fields gives null.
wxTextCtrl* CxyzPrescanPage::Field(int id) const {
  const int index = id - 2000;
  return index >= 0 && index < 18 ? m_fields[index] : nullptr;
}

void CxyzPrescanPage::Write() {
  for (int axis = 0; axis < 3; ++axis) {
    m_fields[0 * 3 + axis]->ChangeValue(Plain(m_fileMin[axis]));
    m_fields[1 * 3 + axis]->ChangeValue(Plain(m_fileMax[axis]));
    m_fields[2 * 3 + axis]->ChangeValue(Plain(m_offset[axis]));
    m_fields[3 * 3 + axis]->ChangeValue(Plain(m_factor[axis]));
    m_fields[4 * 3 + axis]->ChangeValue(Plain(m_correctedMin[axis]));
    m_fields[5 * 3 + axis]->ChangeValue(Plain(m_correctedMax[axis]));
  }
}

// Fetches just the editable rows and the update mode. It stops at the first field that isn't a
// number, and that field's member keeps its earlier value. No list selection counts as the first
// entry.
bool CxyzPrescanPage::Read() {
  for (int axis = 0; axis < 3; ++axis) {
    if (!Parse(m_fields[2 * 3 + axis]->GetValue(), m_offset[axis])) return false;
    if (!Parse(m_fields[3 * 3 + axis]->GetValue(), m_factor[axis])) return false;
  }
  const int sel = m_list->GetSelection();
  m_mode = UpdateModeOfListIndex(sel < 0 ? 0 : sel);
  return true;
}

// Called for each keystroke and again when focus leaves, so the corrected range follows the
// typing. Both fields of the axis must hold a number, since the range needs the pair.
void CxyzPrescanPage::OnChange(int axis) {
  // A field being typed may not hold a number yet: nothing changes until it does.
  double offset = 0, factor = 0;
  if (!Parse(m_fields[2 * 3 + axis]->GetValue(), offset) || !Parse(m_fields[3 * 3 + axis]->GetValue(), factor))
    return;
  m_offset[axis] = offset;
  m_factor[axis] = factor;
  // The last values used are remembered so that leaving an unchanged field does not calculate the
  // range a second time.
  if (factor != m_lastFactor[axis] || offset != m_lastOffset[axis]) {
    CorrectedRange(m_fileMin[axis], m_fileMax[axis], factor, offset, m_correctedMin[axis], m_correctedMax[axis]);
    m_fields[4 * 3 + axis]->ChangeValue(Plain(m_correctedMin[axis]));
    m_fields[5 * 3 + axis]->ChangeValue(Plain(m_correctedMax[axis]));
  }
  m_lastFactor[axis] = factor;
  m_lastOffset[axis] = offset;
}

// The file range may have been replaced by the start page since the last visit, so the corrected
// range is worked out afresh with the offsets and factors still held here. The update mode goes
// back to its first entry on each visit.
void CxyzPrescanPage::OnSetActive() {
  m_wizard->SetWizardButtons(ButtonFlags());
  for (int axis = 0; axis < 3; ++axis)
    CorrectedRange(m_fileMin[axis], m_fileMax[axis], m_factor[axis], m_offset[axis], m_correctedMin[axis],
                   m_correctedMax[axis]);
  Write();
  m_list->SetSelection(0);
}

// Copies the corrections to the model whenever the page is left, backwards as well as forwards.
// The size page separately takes the corrected range straight from this page's members.
void CxyzPrescanPage::OnKillActive() {
  Read();
  CDTMWizardModel& model = m_wizard->m_model;
  model.factorE = m_factor[0];
  model.offsetE = m_offset[0];
  model.factorN = m_factor[1];
  model.offsetN = m_offset[1];
  model.factorDepth = m_factor[2];
  model.offsetDepth = m_offset[2];
  model.updateMode = m_mode;
}

// ---- size page ----

namespace {
// One row per edit field. The table drives the building, writing and reading of the page, so a
// field added here needs a matching entry in either SizeMember or SizeCount.
struct sSizeField {
  int id;
  const char* label;
  int decimals;  // -1: plain, -2: unsigned
};
const sSizeField kSizeFields[] = {
    {4037, "Grid Angle   (+/- 180)", 2}, {4018, "Total size d X/E", 3}, {4019, "Total size d Y/N", 3},
    {2012, "Minimum (LLC) X/E", 2},      {2013, "Minimum (LLC) Y/N", 2}, {2015, "Maximum (URC) X/E", 2},
    {2016, "Maximum (URC) Y/N", 2},      {4003, "Spacing  (Cell Size) X/E", 3},
    {4005, "Spacing  (Cell Size) Y/N", 3}, {4004, "Total Cells X/E", -2}, {4006, "Total Cells Y/N", -2},
    {4011, "Total #cells ( X x Y ) :", -2}, {2014, "Minimum Depth", 2}, {2017, "Maximum Depth", 2},
    {4049, "Interval", -1}};

// Maps a control id to the value behind it. Null means the id is not a floating-point field; Write
// and Read try SizeCount first and use this result unchecked, so each table id must be known to
// one of the two.
double* SizeMember(CDTMsizeCalc& c, int id) {
  switch (id) {
    case 4037: return &c.gridAngle;
    case 4018: return &c.sizeX;
    case 4019: return &c.sizeY;
    case 2012: return &c.minX;
    case 2013: return &c.minY;
    case 2015: return &c.maxX;
    case 2016: return &c.maxY;
    case 4003: return &c.cellSizeX;
    case 4005: return &c.cellSizeY;
    case 2014: return &c.minDepth;
    case 2017: return &c.maxDepth;
    case 4049: return &c.interval;
    default: return nullptr;
  }
}
// The whole-number counterpart of SizeMember. A non-null answer is also what makes Read apply the
// integer rules.
unsigned* SizeCount(CDTMsizeCalc& c, int id) {
  return id == 4004 ? &c.columns : id == 4006 ? &c.rows : id == 4011 ? &c.totalCells : nullptr;
}
}  // namespace

CDTMsizePage::CDTMsizePage(CDTMWizard* wizard, CxyzPrescanPage* prescan)
    : CDTMWizardPage(wizard, "DTM Wizard - DTM Size Page"), m_prescan(prescan) {
  auto* top = new wxBoxSizer(wxVERTICAL);
  auto* orient = new wxBoxSizer(wxHORIZONTAL);
  auto* rotated = new wxRadioButton(this, 4034, "Rotated", wxDefaultPosition, wxDefaultSize, wxRB_GROUP);
  auto* parallel = new wxRadioButton(this, 4035, "Parallel to NE axes");
  orient->Add(rotated);
  orient->Add(parallel);
  top->Add(orient, 0, wxALL, 3);
  auto* grid = new wxFlexGridSizer(4, 3, 3);
  for (const sSizeField& f : kSizeFields) {
    grid->Add(new wxStaticText(this, wxID_ANY, f.label));
    auto* edit = new wxTextCtrl(this, f.id, "");
    // The total is a product of the calculation, not an input: it can't be typed in, and Read
    // skips it.
    if (f.id == 4011) edit->SetEditable(false);
    const int id = f.id;
    // Each field tells Leave its own id, because which values are derived depends on which field
    // was edited last. Skip lets the control finish its own focus handling.
    edit->Bind(wxEVT_KILL_FOCUS, [this, id](wxFocusEvent& e) {
      Leave(id);
      e.Skip();
    });
    grid->Add(edit);
  }
  top->Add(grid, 0, wxALL, 3);
  auto* centres = new wxCheckBox(this, 4048, "Use Center of Cells for Depth position");
  auto* interval = new wxCheckBox(this, 4050, "Use Interval");
  top->Add(centres, 0, wxALL, 3);
  top->Add(interval, 0, wxALL, 3);
  top->Add(new wxStaticText(this, wxID_ANY,
                            "( Reserve some extra space if you want to add values later that fall outside this scope )"),
           0, wxALL, 3);
  auto* copy = new wxButton(this, 4038, "Copy from existing ...");
  top->Add(copy, 0, wxALL, 3);
  SetSizerAndFit(top);
  // Both radios report id 4034: Leave only needs to know that the orientation changed, and Read
  // finds out the new one.
  rotated->Bind(wxEVT_RADIOBUTTON, [this](wxCommandEvent&) { Leave(4034); });
  parallel->Bind(wxEVT_RADIOBUTTON, [this](wxCommandEvent&) { Leave(4034); });
  centres->Bind(wxEVT_CHECKBOX, [this](wxCommandEvent&) { Leave(4048); });
  interval->Bind(wxEVT_CHECKBOX, [this](wxCommandEvent&) { Leave(4050); });
  copy->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { CopyFromExisting(); });
  Write();
}

wxTextCtrl* CDTMsizePage::Field(int id) const { return dynamic_cast<wxTextCtrl*>(FindWindow(id)); }

// Shows the calculation and sets which fields are open. Because Read takes the numbers back from
// the text, the table's decimals also limit the precision that is kept: 12.3456 in a two-decimal
// field returns as 12.35.
void CDTMsizePage::Write() {
  for (const sSizeField& f : kSizeFields) {
    wxTextCtrl* edit = Field(f.id);
    if (unsigned* count = SizeCount(m_calc, f.id))
      edit->ChangeValue(std::to_string(*count));
    else
      edit->ChangeValue(f.decimals < 0 ? Plain(*SizeMember(m_calc, f.id)) : Format(*SizeMember(m_calc, f.id), f.decimals));
  }
  static_cast<wxRadioButton*>(FindWindow(4034))->SetValue(m_calc.orientation == 0);
  static_cast<wxRadioButton*>(FindWindow(4035))->SetValue(m_calc.orientation == 1);
  static_cast<wxCheckBox*>(FindWindow(4048))->SetValue(m_calc.centres != 0);
  static_cast<wxCheckBox*>(FindWindow(4050))->SetValue(m_calc.useInterval != 0);
  // Rotated grids are given by angle and total size, so the upper right corner is closed; grids
  // parallel to the axes are the reverse. In the same way the interval and the maximum depth
  // exclude each other.
  const bool rotated = m_calc.orientation == 0;
  for (int id : {4037, 4018, 4019}) Field(id)->Enable(rotated);
  for (int id : {2015, 2016}) Field(id)->Enable(!rotated);
  Field(2017)->Enable(!m_calc.useInterval);
  Field(4049)->Enable(m_calc.useInterval != 0);
}

bool CDTMsizePage::Read() {
  // Everything is collected in a copy and stored only at the end, so a bad field halfway leaves
  // the calculation as it was. Disabled fields are read too.
  CDTMsizeCalc read = m_calc;
  for (const sSizeField& f : kSizeFields) {
    if (f.id == 4011) continue;
    const wxString text = Field(f.id)->GetValue();
    double value = 0;
    if (!Parse(text, value)) {
      Vyk::Ui::Message(std::string("Please enter a number: ") + f.label, kCaption, Vyk::Ui::MessageKind::Warning);
      return false;
    }
    if (unsigned* count = SizeCount(read, f.id)) {
      // Counts must be whole: 1e3 is accepted as 1000, 2.5 and 0 are refused. The range is checked
      // before the cast because converting a negative or too large double to unsigned is
      // undefined.
      if (!(value >= 1 && value <= 20000) || value != std::floor(value)) {
        Vyk::Ui::Message(std::string("Please enter an integer between 1 and 20000: ") + f.label, kCaption,
                         Vyk::Ui::MessageKind::Warning);
        return false;
      }
      *count = static_cast<unsigned>(value);
    } else {
      if ((f.id == 4018 || f.id == 4019) && !(value >= 0 && value <= 10000000)) {
        Vyk::Ui::Message(std::string("Please enter a number between 0 and 10000000: ") + f.label, kCaption,
                         Vyk::Ui::MessageKind::Warning);
        return false;
      }
      if (f.id == 4037 && !(value >= -180 && value <= 180)) {
        Vyk::Ui::Message(std::string("Please enter a number between -180 and 180: ") + f.label, kCaption,
                         Vyk::Ui::MessageKind::Warning);
        return false;
      }
      *SizeMember(read, f.id) = value;
    }
  }
  read.orientation = static_cast<wxRadioButton*>(FindWindow(4035))->GetValue() ? 1 : 0;
  read.centres = static_cast<wxCheckBox*>(FindWindow(4048))->GetValue() ? 1 : 0;
  read.useInterval = static_cast<wxCheckBox*>(FindWindow(4050))->GetValue() ? 1 : 0;
  m_calc = read;
  return true;
}

// Reads the whole page, lets the calculation adjust the values that depend on the field just left,
// then shows the outcome. If any field is invalid nothing is recalculated. Ids without a case,
// such as the interval checkbox 4050, still reach Write, which opens and closes the dependent
// fields.
void CDTMsizePage::Leave(int id) {
  if (!Read()) return;
  switch (id) {
    // A corner coordinate is handled like the cell count of its axis; the argument is the axis, 0
    // for X/E and 1 for Y/N.
    case 4004: case 2012: case 2015: m_calc.LeaveCount(0); break;
    case 4006: case 2013: case 2016: m_calc.LeaveCount(1); break;
    case 4003: m_calc.LeaveCellSize(0); break;
    case 4005: m_calc.LeaveCellSize(1); break;
    case 4018: m_calc.LeaveSize(0); break;
    case 4019: m_calc.LeaveSize(1); break;
    case 4034: m_calc.OrientationChanged(); break;
    case 4048: m_calc.CentresChanged(); break;
    case 2017: m_calc.LeaveMaxDepth(); break;
    case 4049: m_calc.LeaveInterval(); break;
    case 2014: m_calc.LeaveMinDepth(); break;
    default: break;
  }
  Write();
}

void CDTMsizePage::OnSetActive() {
  m_wizard->SetWizardButtons(ButtonFlags());
  // The corrected range is taken over on each visit, so changes made on the prescan page in
  // between reach this page.
  m_calc.TakeOver(m_prescan->m_correctedMin, m_prescan->m_correctedMax);
  Write();
}

void CDTMsizePage::CopyFromExisting() {
  Vyk::Ui::sOpenFilesRequest request;
  request.filter = GetDTMString(3016);
  std::vector<std::string> paths;
  if (!Vyk::Ui::ChooseFilesToOpen(request, paths) || paths.empty()) return;
  // An empty string means there is nothing to report. The page is refreshed in both cases.
  const std::string message = m_calc.CopyFromExisting(paths[0].c_str());
  if (!message.empty()) Vyk::Ui::Message(message, kCaption, Vyk::Ui::MessageKind::Error);
  Write();
}

// Last page of the import and empty roads. Invalid fields or a failed PrepareFinish keep it open;
// after that the matrix is created while the wizard is still on screen.
bool CDTMsizePage::OnWizardNext() {
  if (!Read()) return false;
  CDTMsizeCalc::sGrid grid;
  if (!m_calc.PrepareFinish(grid)) return false;
  m_wizard->Finish(grid, m_calc);
  return true;  // the wizard closes whatever Finish gave
}

// ---- destination page ----

namespace {
struct sPlacement {
  int stringId;
  int mode;
};
// In the order of the list on the page: the list's selection index is used directly as an index
// into this table, so row 3 means mode 2.
const sPlacement kPlacements[] = {{20, 0}, {17, 1}, {19, 3}, {18, 2}};
// Meters in one US survey foot, which is 1200/3937.
const double kUsSurveyFoot = 0.304800609601219;
}  // namespace

CDTMdestinationPage::CDTMdestinationPage(CDTMWizard* wizard) : CDTMWizardPage(wizard, kCaption) {
  auto* top = new wxBoxSizer(wxVERTICAL);
  top->Add(new wxStaticText(this, wxID_ANY, "Destination settings"), 0, wxALL, 3);
  top->Add(new wxStaticText(this, wxID_ANY, "Coordinate mode"), 0, wxALL, 3);
  m_list = new wxChoice(this, IDC_LIST);
  top->Add(m_list, 0, wxEXPAND | wxALL, 3);
  top->Add(new wxStaticText(this, 5013, "Units"), 0, wxALL, 3);
  m_meter = new wxRadioButton(this, IDC_METER, "Meter", wxDefaultPosition, wxDefaultSize, wxRB_GROUP);
  m_feet = new wxRadioButton(this, IDC_FEET, "US survey feet");
  top->Add(m_meter, 0, wxALL, 3);
  top->Add(m_feet, 0, wxALL, 3);
  top->Add(new wxStaticText(this, 5017, "Geodesy"), 0, wxALL, 3);
  auto* grid = new wxFlexGridSizer(2, 3, 3);
  grid->Add(new wxStaticText(this, 5014, "Geodesy :"));
  grid->Add(m_geodesy = new wxTextCtrl(this, 5009, "", wxDefaultPosition, wxDefaultSize, wxTE_READONLY));
  grid->Add(new wxStaticText(this, 5015, "Datum :"));
  grid->Add(m_datum = new wxTextCtrl(this, 5010, "", wxDefaultPosition, wxDefaultSize, wxTE_READONLY));
  grid->Add(new wxStaticText(this, 5016, "Projection :"));
  grid->Add(m_projection = new wxTextCtrl(this, 5011, "", wxDefaultPosition, wxDefaultSize, wxTE_READONLY));
  top->Add(grid, 0, wxALL, 3);
  auto* modify = new wxButton(this, 5012, "Modify");
  modify->Disable();
  top->Add(modify, 0, wxALL, 3);
  SetSizerAndFit(top);
  m_list->Bind(wxEVT_CHOICE, [this](wxCommandEvent&) { Apply(); });
  m_meter->Bind(wxEVT_RADIOBUTTON, [this](wxCommandEvent&) { Apply(); });
  m_feet->Bind(wxEVT_RADIOBUTTON, [this](wxCommandEvent&) { Apply(); });
}

// Next is available only once a coordinate mode is selected; Back always is.
int CDTMdestinationPage::ButtonFlags() const { return m_list->GetSelection() >= 0 ? 3 : 1; }

void CDTMdestinationPage::OnSetActive() {
  m_wizard->SetWizardButtons(1);
  const bool geoid = m_wizard->m_bGeoidModel != 0;
  // Without a geoid model the settings are shown but can't be changed.
  m_list->Enable(geoid);
  m_meter->Enable(geoid);
  m_feet->Enable(geoid);
  // The list is rebuilt on each visit, so it must be emptied first or the rows would repeat and no
  // longer match kPlacements. A mode of 0 on entry becomes 2, which preselects the last row.
  m_list->Clear();
  if (m_wizard->m_nPlacementMode == 0) m_wizard->m_nPlacementMode = 2;
  for (const sPlacement& p : kPlacements) {
    const int index = m_list->Append(wxString::FromUTF8(GetDTMString(p.stringId)));
    if (p.mode == m_wizard->m_nPlacementMode) m_list->SetSelection(index);
  }
  const double factor = m_wizard->m_dUnitFactor;
  // The factor comes in as a double, so it is compared with a tolerance. A factor matching neither
  // unit leaves the earlier unit in place, and Apply then stores the exact factor of that unit.
  if (std::fabs(factor - 1) < 0.00001)
    m_nUnit = 0;
  else if (std::fabs(factor - kUsSurveyFoot) < 1e-10)
    m_nUnit = 1;
  m_meter->SetValue(m_nUnit == 0);
  m_feet->SetValue(m_nUnit == 1);
  m_geodesy->ChangeValue(wxString::FromUTF8(m_wizard->m_strGeodesy));
  const auto& name = m_wizard->m_model.datum.datumName;
  // The name sits in a fixed-size array that may be filled to the end without a terminator, so its
  // length is bounded by the array size.
  m_datum->ChangeValue(wxString::FromUTF8(std::string(name.data(), ::strnlen(name.data(), name.size()))));
  m_projection->ChangeValue("");
  Apply();
}

// Takes the controls as the truth and stores unit and mode in the wizard at once, so nothing is
// left to do when the page is left. With no list selection the stored mode stays.
void CDTMdestinationPage::Apply() {
  m_nUnit = m_feet->GetValue() ? 1 : 0;
  m_wizard->m_dUnitFactor = m_nUnit == 1 ? kUsSurveyFoot : 1.0;
  const int sel = m_list->GetSelection();
  const int v = sel >= 0 && sel < 4 ? kPlacements[sel].mode : -1;
  if (v >= 0) m_wizard->m_nPlacementMode = v;
  // Each mode shows what it needs: 0 nothing more, 1 units, 3 units and geodesy, 2 all of these
  // and the projection.
  const bool units = v >= 1 && v <= 3, geodesy = v == 2 || v == 3, projection = v == 2;
  for (int id : {5013, int(IDC_METER), int(IDC_FEET)}) FindWindow(id)->Show(units);
  for (int id : {5017, 5014, 5009, 5012, 5015, 5010}) FindWindow(id)->Show(geodesy);
  for (int id : {5016, 5011}) FindWindow(id)->Show(projection);
  m_wizard->SetWizardButtons(ButtonFlags());
}

// ---- difference page ----

CDTMdiffPage::CDTMdiffPage(CDTMWizard* wizard) : CDTMWizardPage(wizard, "DTM Wizard - Differential DTM Page") {
  auto* top = new wxBoxSizer(wxVERTICAL);
  auto* paths = new wxFlexGridSizer(3, 3, 3);
  paths->AddGrowableCol(1);
  paths->Add(new wxStaticText(this, wxID_ANY, "Secondary DTM"), 0, wxALIGN_CENTER_VERTICAL);
  paths->Add(new wxTextCtrl(this, IDC_SECONDARY, "", wxDefaultPosition, wxSize(260, -1)), 1, wxEXPAND);
  paths->Add(new wxButton(this, IDC_SECONDARY_BROWSE, "...", wxDefaultPosition, wxDefaultSize, wxBU_EXACTFIT));
  paths->Add(new wxRadioButton(this, IDC_KIND_GRID, "Reference DTM", wxDefaultPosition, wxDefaultSize, wxRB_GROUP), 0,
             wxALIGN_CENTER_VERTICAL);
  paths->Add(new wxTextCtrl(this, IDC_REFERENCE, ""), 1, wxEXPAND);
  paths->Add(new wxButton(this, IDC_REFERENCE_BROWSE, "...", wxDefaultPosition, wxDefaultSize, wxBU_EXACTFIT));
  paths->Add(new wxRadioButton(this, IDC_KIND_DEPTH, "Reference depth"), 0, wxALIGN_CENTER_VERTICAL);
  paths->Add(new wxTextCtrl(this, IDC_DEPTH, DepthText(0)));
  paths->AddSpacer(0);
  top->Add(paths, 0, wxEXPAND | wxALL, 3);
  auto* limits = new wxFlexGridSizer(3, 3, 3);
  limits->AddSpacer(0);
  limits->Add(new wxStaticText(this, wxID_ANY, "Minimum Difference"));
  limits->Add(new wxStaticText(this, wxID_ANY, "Maximum Difference"));
  limits->Add(new wxStaticText(this, wxID_ANY, "D"), 0, wxALIGN_CENTER_VERTICAL);
  limits->Add(new wxTextCtrl(this, IDC_MIN, Plain(0)));
  limits->Add(new wxTextCtrl(this, IDC_MAX, Plain(0)));
  top->Add(limits, 0, wxALL, 3);
  top->Add(new wxStaticText(this, wxID_ANY,
                            "( Reserve some extra space if you want to add values later that fall outside this scope )"),
           0, wxALL, 3);
  SetSizerAndFit(top);
  // The handlers are bound after all controls exist, because they look other fields up by id.
  Radio(IDC_KIND_GRID)->SetValue(true);
  FindWindow(IDC_SECONDARY_BROWSE)->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { BrowseSecondary(); });
  FindWindow(IDC_REFERENCE_BROWSE)->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { BrowseReference(); });
  for (int id : {int(IDC_KIND_GRID), int(IDC_KIND_DEPTH)})
    Radio(id)->Bind(wxEVT_RADIOBUTTON, [this](wxCommandEvent&) { OnKindChanged(); });
  for (int id : {int(IDC_REFERENCE), int(IDC_SECONDARY)})
    Field(id)->Bind(wxEVT_KILL_FOCUS, [this](wxFocusEvent& event) {
      event.Skip();
      // After the focus has moved: a click on Back or Finish is not overtaken by the evaluation.
      CallAfter([this] { OnLeavePath(); });
    });
  Field(IDC_DEPTH)->Bind(wxEVT_TEXT, [this](wxCommandEvent&) { Evaluate(); });
}

wxTextCtrl* CDTMdiffPage::Field(int id) const { return dynamic_cast<wxTextCtrl*>(FindWindow(id)); }
wxRadioButton* CDTMdiffPage::Radio(int id) const { return dynamic_cast<wxRadioButton*>(FindWindow(id)); }

// Limited to 31 characters, the same length DepthOfText looks at.
std::string CDTMdiffPage::DepthText(double depth) {
  std::string text = Format(depth, 3);
  if (text.size() > 31) text.resize(31);
  return text;
}

double CDTMdiffPage::DepthOfText(const std::string& whole) {
  // The leading number of the first 31 characters, as the C library reads it in the "C" locale.
  const std::string text = whole.substr(0, 31);
  // std::from_chars accepts neither leading blanks nor a plus sign, so both are stepped over here.
  // " +12.5m" gives 12.5, while "abc", a lone "+" and "inf" give 0.
  std::size_t at = text.find_first_not_of(" \t\r\n");
  if (at == std::string::npos) return 0;
  if (text[at] == '+') ++at;
  double value = 0;
  const auto result = std::from_chars(text.data() + at, text.data() + text.size(), value);
  return result.ec == std::errc() && std::isfinite(value) ? value : 0;
}

bool CDTMdiffPage::Read() {
  m_calc.referencePath = Field(IDC_REFERENCE)->GetValue().ToStdString(wxConvUTF8);
  m_calc.secondaryPath = Field(IDC_SECONDARY)->GetValue().ToStdString(wxConvUTF8);
  m_calc.referenceKind = Radio(IDC_KIND_DEPTH)->GetValue() ? 1 : 0;
  m_calc.referenceDepth = DepthOfText(Field(IDC_DEPTH)->GetValue().ToStdString(wxConvUTF8));
  // The polygon is copied anew on each read. A null pointer or a negative count gives an empty
  // polygon.
  m_calc.polygon.assign(m_wizard->m_pPolygon,
                        m_wizard->m_pPolygon + (m_wizard->m_pPolygon ? std::max(m_wizard->m_nPolygonPoints, 0) : 0));
  // The limits must be finite numbers, unlike the depth, which falls back to 0. The paths, kind,
  // depth and polygon are already stored when a bad limit ends the read.
  for (int id : {int(IDC_MIN), int(IDC_MAX)}) {
    double value = 0;
    if (!Parse(Field(id)->GetValue(), value) || !std::isfinite(value)) {
      Vyk::Ui::Message("Please enter a number.", kCaption, Vyk::Ui::MessageKind::Warning);
      Field(id)->SetFocus();
      return false;
    }
    (id == IDC_MIN ? m_calc.minDiff : m_calc.maxDiff) = value;
  }
  return true;
}

void CDTMdiffPage::Write() {
  Field(IDC_REFERENCE)->ChangeValue(wxString::FromUTF8(m_calc.referencePath));
  Field(IDC_SECONDARY)->ChangeValue(wxString::FromUTF8(m_calc.secondaryPath));
  Field(IDC_MIN)->ChangeValue(Plain(m_calc.minDiff));
  Field(IDC_MAX)->ChangeValue(Plain(m_calc.maxDiff));
  // The depth being typed is not rewritten under the user's hands.
  if (wxWindow::FindFocus() != Field(IDC_DEPTH)) Field(IDC_DEPTH)->ChangeValue(DepthText(m_calc.referenceDepth));
  Radio(m_calc.referenceKind == 1 ? IDC_KIND_DEPTH : IDC_KIND_GRID)->SetValue(true);
}

void CDTMdiffPage::SetButtons(int flags) {
  m_buttons = flags;
  // An evaluation queued by a focus change can run when another page is already showing. The flags
  // are then only remembered, so that page's buttons are not disturbed.
  if (m_wizard->GetCurrentPage() == this) m_wizard->SetWizardButtons(flags);
}

void CDTMdiffPage::OnSetActive() {
  SetButtons(1);
  OnKindChanged();
}

void CDTMdiffPage::OnKindChanged() {
  const bool grid = !Radio(IDC_KIND_DEPTH)->GetValue();
  Field(IDC_REFERENCE)->Enable(grid);
  FindWindow(IDC_REFERENCE_BROWSE)->Enable(grid);
  Field(IDC_DEPTH)->Enable(!grid);
  // Switching the kind of reference changes what is compared, so the result is evaluated again
  // from the fields.
  Evaluate();
}

// Evaluates only when a path differs from the one last stored, so merely tabbing through the
// fields costs nothing and does not repeat an error message.
void CDTMdiffPage::OnLeavePath() {
  const std::string reference = m_calc.referencePath, secondary = m_calc.secondaryPath;
  m_calc.referencePath = Field(IDC_REFERENCE)->GetValue().ToStdString(wxConvUTF8);
  m_calc.secondaryPath = Field(IDC_SECONDARY)->GetValue().ToStdString(wxConvUTF8);
  if (m_calc.referencePath != reference || m_calc.secondaryPath != secondary) Evaluate();
}

void CDTMdiffPage::BrowseSecondary() { Browse(IDC_SECONDARY, 3011); }

void CDTMdiffPage::BrowseReference() { Browse(IDC_REFERENCE, 3012); }

void CDTMdiffPage::Browse(int field, int titleId) {
  Vyk::Ui::sOpenFilesRequest request;
  request.title = GetDTMString(titleId);
  request.filter = GetDTMString(16);
  request.defaultExtension = "mtr";
  std::vector<std::string> paths;
  if (!Vyk::Ui::ChooseFilesToOpen(request, paths) || paths.empty()) return;
  Field(field)->ChangeValue(wxString::FromUTF8(paths[0]));
  Evaluate();
}

// Checks the inputs and fills in what can be derived from them. Forward is switched off before the
// check and comes back only after success, so a failed evaluation can't be finished. Inputs that
// are still incomplete end it quietly.
void CDTMdiffPage::Evaluate() {
  if (!Read()) return;
  SetButtons(1);
  if (!m_calc.InputsValid()) return;
  std::string message;
  if (!m_calc.Evaluate(message)) {
    if (!message.empty()) Vyk::Ui::Message(message, kCaption, Vyk::Ui::MessageKind::Error);
    return;
  }
  // Safe from recursion through the depth field's text event, because Write uses ChangeValue.
  Write();
  SetButtons(5);
}

bool CDTMdiffPage::OnWizardNext() {
  // The fields are read again, since a limit may have been edited after the last evaluation and
  // has no handler of its own.
  if (!Read() || !m_calc.InputsValid()) return false;
  std::string message;
  try {
    // Lives only inside the try block, so the normal cursor is back before the exception message
    // or the volume report appears.
    wxBusyCursor wait;
    if (!m_calc.Finish(message)) {
      if (!message.empty()) Vyk::Ui::Message(message, kCaption, Vyk::Ui::MessageKind::Error);
      return false;
    }
  } catch (const std::exception& e) {
    // Anything else ends the wizard without a grid, and says why.
    Vyk::Ui::Message(GetDTMString(3010) + e.what(), kCaption, Vyk::Ui::MessageKind::Error);
    m_wizard->SetResult(nullptr, nullptr);
    return true;
  }
  // The volumes in the report (or, when it cannot be shown, in a message); the grid is handed
  // over all the same.
  m_calc.ShowVolumeReport();
  // Moves the grid and palette out of the calculation; the wizard is their owner from here on.
  m_wizard->SetResult(std::move(m_calc.result), std::move(m_calc.palette));
  return true;
}

// ---- the wizard ----

CDTMWizard::CDTMWizard(wxWindow* parent, const wxString& caption) : wxWizard(parent, wxID_ANY, caption) {
  m_start = new CDTMstartPage(this);
  m_prescan = new CxyzPrescanPage(this);
  // The size page keeps a pointer to the prescan page, so that one has to exist first.
  m_size = new CDTMsizePage(this, m_prescan);
  m_diff = new CDTMdiffPage(this);
  m_destination = new CDTMdestinationPage(this);
  // Adding the pages to the page area sizer lets the wizard grow to fit the largest of them, not
  // just the first.
  for (wxWizardPage* page : std::initializer_list<wxWizardPage*>{m_start, m_prescan, m_size, m_diff, m_destination})
    GetPageAreaSizer()->Add(page);
  Bind(wxEVT_WIZARD_PAGE_CHANGING, &CDTMWizard::OnPageChanging, this);
  Bind(wxEVT_WIZARD_PAGE_CHANGED, &CDTMWizard::OnPageChanged, this);
}

CDTMWizard::~CDTMWizard() = default;

bool CDTMWizard::Run() { return RunWizard(m_start); }

// A null next page makes wxWizard treat the current page as the last and label its button Finish.
// Selection -1, no choice, follows the same road as an empty matrix. With the destination page on,
// an xyz import runs start, destination, prescan, size; without it, start, prescan, size.
wxWizardPage* CDTMWizard::NextOf(const wxWizardPage* page) const {
  const int sel = m_start->m_nSelection;
  const bool importRoad = sel == 2 || sel == 3, emptyRoad = sel == 0 || sel == -1;
  if (page == m_start) {
    if (sel == 1) return m_diff;
    if (importRoad) return m_bDestinationPage ? static_cast<wxWizardPage*>(m_destination) : m_prescan;
    if (emptyRoad) return m_bDestinationPage ? static_cast<wxWizardPage*>(m_destination) : m_size;
    return nullptr;
  }
  if (page == m_destination) return importRoad ? static_cast<wxWizardPage*>(m_prescan) : emptyRoad ? m_size : nullptr;
  if (page == m_prescan) return m_size;
  return nullptr;
}

// Mirrors NextOf for the same selection, so Back retraces the road that was taken.
wxWizardPage* CDTMWizard::PrevOf(const wxWizardPage* page) const {
  if (page == m_start) return nullptr;
  if (page == m_diff || page == m_destination) return m_start;
  if (page == m_prescan) return m_bDestinationPage ? static_cast<wxWizardPage*>(m_destination) : m_start;
  if (page == m_size) {
    const int sel = m_start->m_nSelection;
    if (sel == 2 || sel == 3) return m_prescan;
    return m_bDestinationPage ? static_cast<wxWizardPage*>(m_destination) : m_start;
  }
  return nullptr;
}

// Sends the button's own click event, so an automatic step passes the same checks as a real click.
// A missing or disabled button makes it do nothing.
void CDTMWizard::PressNext() {
  auto* next = FindWindow(wxID_FORWARD);
  if (!next || !next->IsEnabled()) return;
  wxCommandEvent event(wxEVT_BUTTON, wxID_FORWARD);
  event.SetEventObject(next);
  next->GetEventHandler()->ProcessEvent(event);
}

// Bit 1 opens Back; bits 2 and 4 both open the forward button, because wxWizard uses one button
// for Next and Finish. So 1 is Back only, and 3 and 5 each open both.
void CDTMWizard::SetWizardButtons(int flags) {
  m_buttons = flags;
  if (wxWindow* back = FindWindow(wxID_BACKWARD)) back->Enable((flags & 1) != 0);
  if (wxWindow* next = FindWindow(wxID_FORWARD)) next->Enable((flags & 6) != 0);
}

void CDTMWizard::OnPageChanging(wxWizardEvent& event) {
  // During this event GetPage is the page being left; in OnPageChanged it is the one that has just
  // appeared.
  auto* page = dynamic_cast<CDTMWizardPage*>(event.GetPage());
  if (!page) return;
  if (event.GetDirection()) {
    // Only the way forward can be refused. The veto returns before OnKillActive, so a page that
    // stays open is not told that it is closing. Going back skips the validation but still stores
    // the values.
    if (!page->OnWizardNext()) {
      event.Veto();
      return;
    }
  }
  page->OnKillActive();
}

void CDTMWizard::OnPageChanged(wxWizardEvent& event) {
  if (auto* page = dynamic_cast<CDTMWizardPage*>(event.GetPage())) {
    SetTitle(page->Caption());
    page->OnSetActive();
  }
}

bool CDTMWizard::Finish(const CDTMsizeCalc::sGrid& grid, const CDTMsizeCalc& size) {
  // The wizard's settings must reach the model before it builds the matrix. The correction factors
  // and the update mode are already there from the prescan page.
  m_model.selection = m_start->m_nSelection;
  m_model.geoidModel = m_bGeoidModel != 0;
  m_model.placementMode = m_nPlacementMode;
  m_model.unitFactor = m_dUnitFactor;
  // The model shows "Failed to create matrix" itself; a failed XYZ fill has no message.
  const bool ok = m_model.Finish(grid, size);
  // Result and palette are taken over whether or not the model reported success.
  m_result = std::move(m_model.result);
  m_palette = std::move(m_model.palette);
  return ok;
}
