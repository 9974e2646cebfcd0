/*
 * Holds the small modeless dialogs that go with the 3-D and side views. The box and light dialogs
 * keep their values in a model, show the model's texts and post a message to their owner after a
 * change or a close; the owner then reads the values back. The messages go through CallAfter, so
 * they arrive after the current handler has returned, and the owner must still exist then. The
 * slice dialog has no owner: it only shows, in read-only fields found by control id, the texts it
 * is given.
 */
#include "ViewInfoDialogs.h"

#include <wx/button.h>
#include <wx/sizer.h>
#include <wx/slider.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

namespace Vyk {

namespace {

// Adds a label and its edit as one row of a two-column grid. The edit carries the given id, by
// which the dialogs find it again later.
wxTextCtrl* AddEdit(wxWindow* parent, wxFlexGridSizer* grid, int id, const char* label, long style = 0) {
  grid->Add(new wxStaticText(parent, wxID_ANY, label), 0, wxALIGN_CENTER_VERTICAL | wxALL, 3);
  auto* edit = new wxTextCtrl(parent, id, "", wxDefaultPosition, wxSize(110, -1), style);
  grid->Add(edit, 1, wxEXPAND | wxALL, 3);
  return edit;
}

}  // namespace

// --- box ----------------------------------------------------------------------------------------------

CBoxPropertiesDialog::CBoxPropertiesDialog(wxWindow* parent, IViewDialogOwner& owner, double areaCentreX,
                                           double areaCentreY, double midHeight, double exaggeration)
    : wxDialog(parent, wxID_ANY, "Box properties"), m_model(areaCentreX, areaCentreY, midHeight, exaggeration),
      m_owner(owner) {
  auto* top = new wxBoxSizer(wxVERTICAL);
  auto* position = new wxFlexGridSizer(2);
  AddEdit(this, position, kIdE, "E:");
  AddEdit(this, position, kIdN, "N:");
  AddEdit(this, position, kIdZ, "Z:");
  AddEdit(this, position, kIdHeading, "degrees");
  top->Add(position, 0, wxALL, 4);
  auto* tools = new wxBoxSizer(wxHORIZONTAL);
  for (auto [id, label] : {std::pair{kIdApplyPosition, "Apply"}, {kIdFlip, "Flip"}, {kIdRotateCw, "Rotate 90\u00ba CW"},
                           {kIdRotateCcw, "Rotate 90\u00ba CCW"}})
    tools->Add(new wxButton(this, id, wxString::FromUTF8(label)), 0, wxALL, 2);
  top->Add(tools, 0, wxALL, 2);
  auto* size = new wxFlexGridSizer(2);
  AddEdit(this, size, kIdW, "W:");
  AddEdit(this, size, kIdH, "H:");
  AddEdit(this, size, kIdD, "D:");
  top->Add(size, 0, wxALL, 4);
  auto* more = new wxBoxSizer(wxHORIZONTAL);
  more->Add(new wxButton(this, kIdApplySize, "Apply"), 0, wxALL, 2);
  more->Add(new wxButton(this, kIdReset, "Reset to default position"), 0, wxALL, 2);
  top->Add(more, 0, wxALL, 2);
  top->Add(CreateStdDialogButtonSizer(wxOK | wxCANCEL), 0, wxEXPAND | wxALL, 4);
  SetSizerAndFit(top);
  // The edits start empty, so the model's first values are put in here.
  Fill();

  // Reads an edit at the moment of the click; typing alone changes nothing in the model.
  auto text = [this](int id) { return Edit(id)->GetValue().ToStdString(wxConvUTF8); };
  Bind(wxEVT_BUTTON, [this, text](wxCommandEvent& e) {
    switch (e.GetId()) {
      case kIdApplyPosition:
        m_model.ApplyPosition(text(kIdE), text(kIdN), text(kIdZ), text(kIdHeading));
        break;
      case kIdApplySize:
        m_model.ApplySize(text(kIdW), text(kIdH), text(kIdD));
        break;
      case kIdFlip: m_model.Flip(); break;
      case kIdRotateCw: m_model.RotateCw(); break;
      case kIdRotateCcw: m_model.RotateCcw(); break;
      case kIdReset:
        // A reset does not touch the model: the parameter 1 sets it apart from a plain change (0),
        // and a new box can come back only through SetBox. That is why it returns before Fill.
        Post(kMsgChanged, 1);
        return;
      case wxID_OK:
      case wxID_CANCEL:
        // OK and Cancel take the same way: the dialog is hidden, not destroyed, and steps already
        // applied stay in the model.
        Hide();
        Post(kMsgClosed, 0);
        return;
      default:
        e.Skip();
        return;
    }
    // Rewrites all edits from the model, so they show the values it holds after the step rather
    // than the raw typed text.
    Fill();
    Post(kMsgChanged, 0);
  });
  Bind(wxEVT_CLOSE_WINDOW, [this](wxCloseEvent&) {
    Hide();
    Post(kMsgClosed, 0);
  });
}

// The cast is unchecked, so the id must be that of one of the edits; the same enumeration also
// holds button ids.
wxTextCtrl* CBoxPropertiesDialog::Edit(int id) const { return static_cast<wxTextCtrl*>(FindWindow(id)); }

void CBoxPropertiesDialog::SetBox(const OptionPages::sBox& box) {
  m_model.box = box;
  // The heading is normalised after the copy, so the model never keeps the raw heading of the
  // caller's box.
  m_model.box.heading = OptionPages::NormaliseHeading(box.heading);
  Fill();
}

void CBoxPropertiesDialog::Fill() {
  using M = OptionPages::CBoxPropertiesModel;
  // Pairs each control id with its model field, since the ids do not follow the order of the
  // fields.
  const std::pair<int, M::Field> fields[] = {{kIdE, M::E}, {kIdN, M::N}, {kIdZ, M::Z}, {kIdHeading, M::Heading},
                                             {kIdW, M::W}, {kIdH, M::H}, {kIdD, M::D}};
  for (const auto& [id, field] : fields) Edit(id)->ChangeValue(m_model.Text(field));
}

// Sends a message from the event loop. The lambda holds the owner's address and not the dialog, so
// it reads no member of the dialog when it runs.
void CBoxPropertiesDialog::Post(uint32_t message, int64_t wParam) {
  IViewDialogOwner* owner = &m_owner;
  CallAfter([owner, message, wParam] { owner->OnViewDialogMessage(message, wParam); });
}

// --- light --------------------------------------------------------------------------------------------

CLightingPropertiesDialog::CLightingPropertiesDialog(wxWindow* parent, IViewDialogOwner& owner, double x, double y,
                                                     double z)
    : wxDialog(parent, wxID_ANY, "Light properties"), m_model(x, y, z), m_owner(owner) {
  auto* top = new wxBoxSizer(wxVERTICAL);
  m_azimuth = new wxSlider(this, kIdAzimuthSlider, 0, 0, 360, wxDefaultPosition, wxSize(220, -1), wxSL_HORIZONTAL | wxSL_AUTOTICKS);
  // A tick every 18 steps divides the range 0 to 360 into 20 parts; the elevation's 10 divides 0
  // to 90 into 9.
  m_azimuth->SetTickFreq(18);
  m_elevation = new wxSlider(this, kIdElevationSlider, 0, 0, 90, wxDefaultPosition, wxSize(220, -1), wxSL_HORIZONTAL | wxSL_AUTOTICKS);
  m_elevation->SetTickFreq(10);
  auto* grid = new wxFlexGridSizer(3);
  grid->Add(new wxStaticText(this, wxID_ANY, "Azimuth"), 0, wxALIGN_CENTER_VERTICAL | wxALL, 3);
  grid->Add(m_azimuth, 1, wxEXPAND | wxALL, 3);
  m_azimuthText = new wxTextCtrl(this, kIdAzimuth, "", wxDefaultPosition, wxSize(90, -1), wxTE_READONLY);
  grid->Add(m_azimuthText, 0, wxALL, 3);
  grid->Add(new wxStaticText(this, wxID_ANY, "Elevation"), 0, wxALIGN_CENTER_VERTICAL | wxALL, 3);
  grid->Add(m_elevation, 1, wxEXPAND | wxALL, 3);
  m_elevationText = new wxTextCtrl(this, kIdElevation, "", wxDefaultPosition, wxSize(90, -1), wxTE_READONLY);
  grid->Add(m_elevationText, 0, wxALL, 3);
  top->Add(grid, 0, wxALL, 4);
  top->Add(CreateStdDialogButtonSizer(wxOK | wxCANCEL), 0, wxEXPAND | wxALL, 4);
  SetSizerAndFit(top);

  // OnSlider returns at once while this is set, so the starting positions cannot be taken for the
  // user's moves.
  m_busy = true;
  m_azimuth->SetValue(m_model.AzimuthSlider());
  m_elevation->SetValue(m_model.ElevationSlider());
  m_azimuthText->ChangeValue(m_model.AzimuthText());
  m_elevationText->ChangeValue(m_model.ElevationText());
  m_busy = false;

  Bind(wxEVT_SLIDER, &CLightingPropertiesDialog::OnSlider, this);
  auto close = [this] {
    Hide();
    IViewDialogOwner* o = &m_owner;
    CallAfter([o] { o->OnViewDialogMessage(kMsgClosed, 0); });
  };
  Bind(wxEVT_BUTTON, [close](wxCommandEvent& e) {
    if (e.GetId() == wxID_OK || e.GetId() == wxID_CANCEL)
      close();
    else
      e.Skip();
  });
  Bind(wxEVT_CLOSE_WINDOW, [close](wxCloseEvent&) { close(); });
}

// Passes only the moved slider to the model and rewrites only its text, then tells the owner. An
// event from another slider id ends without a message.
void CLightingPropertiesDialog::OnSlider(wxCommandEvent& event) {
  if (m_busy) return;
  if (event.GetId() == kIdAzimuthSlider) {
    m_model.MoveAzimuth(m_azimuth->GetValue());
    m_azimuthText->ChangeValue(m_model.AzimuthText());
  } else if (event.GetId() == kIdElevationSlider) {
    m_model.MoveElevation(m_elevation->GetValue());
    m_elevationText->ChangeValue(m_model.ElevationText());
  } else {
    return;
  }
  IViewDialogOwner* o = &m_owner;
  CallAfter([o] { o->OnViewDialogMessage(kMsgChanged, 0); });
}

// --- slice information ------------------------------------------------------------------------------

CSliceViewInfoDialog::CSliceViewInfoDialog(wxWindow* parent) : wxDialog(parent, wxID_ANY, "Slice view") {
  auto* grid = new wxFlexGridSizer(2);
  // These ids belong to this dialog alone: 1083 is "V:" here but the H edit in the box dialog, so
  // a control must be looked up within its own dialog.
  const std::pair<int, const char*> rows[] = {{1072, "E:"},    {1080, "N:"},      {1081, "Z:"},         {1082, "H:"},
                                              {1083, "V:"},    {1084, "#:"},      {1085, "Flags:"},     {1076, "Time:"},
                                              {1089, ""},      {1088, ""},        {1090, "System:"},    {1091, "Line name:"},
                                              {1092, "Project:"}, {1093, "Vessel:"}};
  for (const auto& [id, label] : rows) AddEdit(this, grid, id, label, wxTE_READONLY);
  auto* top = new wxBoxSizer(wxVERTICAL);
  top->Add(grid, 1, wxEXPAND | wxALL, 4);
  SetSizerAndFit(top);
}

void CSliceViewInfoDialog::SetInfo(const OptionPages::sSliceInfo& info) {
  // Texts are matched to fields by id; an id without a text field in this dialog is passed over.
  for (const auto& [id, text] : OptionPages::SliceInfoTexts(info))
    if (auto* edit = dynamic_cast<wxTextCtrl*>(FindWindow(id))) edit->ChangeValue(wxString::FromUTF8(text));
  Refresh();
}

wxString CSliceViewInfoDialog::Text(int id) const {
  auto* edit = dynamic_cast<wxTextCtrl*>(FindWindow(id));
  // An unknown id, or one that is not a text field, gives an empty string.
  return edit ? edit->GetValue() : wxString();
}

}  // namespace Vyk
