/*
 * Builds the import and export dialogs in code and moves their values between controls and models.
 * A constructor fills the controls from its model, and FinishLayout sizes the window. On OK, the
 * handler copies the controls back into the model, looking them up by id, and the export dialogs
 * then ask the model's Accept whether to close. A refused attempt leaves the dialog open with the
 * user's input, and the next OK reads every control afresh. Callers read the settings through the
 * accessors once the modal loop has ended; the preview window has no OK step and just reloads its
 * text.
 */
#include "ExportDialogWindows.h"

#include <wx/button.h>
#include <wx/sizer.h>
#include <wx/spinbutt.h>
#include <wx/stattext.h>

#include <functional>

#include "DocumentDialogModels.h"
#include "UserInterface.h"

namespace Vyk {

using namespace Melvo::Imports;

namespace {

// Goes through c_str(), so text after an embedded NUL is dropped. wxString::FromUTF8 gives an
// empty string when the bytes are not valid UTF-8.
wxString FromUtf8(const std::string& text) { return wxString::FromUTF8(text.c_str()); }
std::string ToUtf8(const wxString& text) { return std::string(text.utf8_str()); }

// Call this after all controls exist, because SetSizerAndFit measures them to find the window size
// and the centring then depends on that size. The OK button made here carries wxID_OK, the id that
// the dialogs bind their handlers to.
void FinishLayout(wxDialog& dialog, wxSizer* controls, long buttons = wxOK | wxCANCEL) {
  auto* top = new wxBoxSizer(wxVERTICAL);
  top->Add(controls, 1, wxEXPAND | wxALL, 10);
  top->Add(dialog.CreateSeparatedButtonSizer(buttons), 0, wxEXPAND | wxLEFT | wxRIGHT | wxBOTTOM, 10);
  dialog.SetSizerAndFit(top);
  dialog.CentreOnParent();
}

// Label and control rows of a two-column form.
class CForm {
 public:
  // Column 1 takes the spare width, so the controls stretch while the labels keep their natural
  // size. The grid is a raw pointer that belongs to nobody until the caller places Sizer() in the
  // dialog's layout, after which the dialog's sizer tree deletes it.
  explicit CForm(wxWindow* parent) : m_parent(parent), m_grid(new wxFlexGridSizer(2, 6, 8)) { m_grid->AddGrowableCol(1); }
  template <class T>
  T* Row(const char* label, T* control) {
    m_grid->Add(new wxStaticText(m_parent, wxID_ANY, label), 0, wxALIGN_CENTER_VERTICAL);
    m_grid->Add(control, 1, wxEXPAND);
    return control;
  }
  void Row(const char* label, wxSizer* sizer) {
    m_grid->Add(new wxStaticText(m_parent, wxID_ANY, label), 0, wxALIGN_CENTER_VERTICAL);
    m_grid->Add(sizer, 1, wxEXPAND);
  }
  // The control takes the label cell and the spacer fills the second one. Without the spacer, the
  // next Row would put its label in the control column and shift every row after it.
  void Span(wxWindow* control) {
    m_grid->Add(control, 0, wxALIGN_CENTER_VERTICAL);
    m_grid->AddSpacer(0);
  }
  wxFlexGridSizer* Sizer() const { return m_grid; }

 private:
  wxWindow* m_parent;
  wxFlexGridSizer* m_grid;
};

// With an empty list nothing is selected, and GetSelection later returns wxNOT_FOUND (-1). Readers
// of such a list have to cope with that value.
wxChoice* MakeChoice(wxWindow* parent, int id, const std::vector<std::string>& texts, int selected = 0) {
  auto* choice = new wxChoice(parent, id);
  for (const std::string& text : texts) choice->Append(FromUtf8(text));
  if (!texts.empty()) choice->SetSelection(selected);
  return choice;
}

// N is deduced from the array, so the result follows the table's length. The order is kept, which
// makes a list position equal to the table index.
template <std::size_t N>
std::vector<std::string> Texts(const char* const (&texts)[N]) {
  return std::vector<std::string>(texts, texts + N);
}

// Adds one entry per item in the same order, because SelectedArea uses the list position as an
// index into the same vector. The dialog must therefore keep its item vector unchanged while it is
// open.
wxChoice* MakeAreaChoice(wxWindow* parent, int id, const std::vector<sChoiceItem>& items) {
  std::vector<std::string> texts;
  for (const sChoiceItem& item : items) texts.push_back(item.text);
  return MakeChoice(parent, id, texts);
}

// Turns the list position back into the item's data value. With no selection (-1), or a position
// past the end, the result is the entire survey. The sign is tested before the cast, since -1 as a
// size_t would be a huge index.
int SelectedArea(wxWindow& dialog, int id, const std::vector<sChoiceItem>& items) {
  const int index = static_cast<wxChoice*>(dialog.FindWindow(id))->GetSelection();
  return index >= 0 && static_cast<std::size_t>(index) < items.size() ? items[static_cast<std::size_t>(index)].data
                                                                       : kAreaEntireSurvey;
}

// These readers neither test the FindWindow result nor check the control's type. Pass only an id
// that this dialog has really created, and with the matching control class; an id from a row that
// was left out gives a null pointer.
std::string TextOf(wxWindow& dialog, int id) { return ToUtf8(static_cast<wxTextCtrl*>(dialog.FindWindow(id))->GetValue()); }
int ChoiceOf(wxWindow& dialog, int id) { return static_cast<wxChoice*>(dialog.FindWindow(id))->GetSelection(); }
bool CheckOf(wxWindow& dialog, int id) { return static_cast<wxCheckBox*>(dialog.FindWindow(id))->GetValue(); }
bool RadioOf(wxWindow& dialog, int id) { return static_cast<wxRadioButton*>(dialog.FindWindow(id))->GetValue(); }

// Shows an outcome's message or question; true when the dialog may close.
bool Conclude(const sAcceptOutcome& outcome) {
  // A message or a silent stay keeps the dialog open. A question closes it only on Yes, so any
  // other answer takes the user back to the controls.
  switch (outcome.result) {
    case EAcceptResult::kAccepted:
      return true;
    case EAcceptResult::kMessage:
      Ui::Message(outcome.message, "Melvo", Ui::MessageKind::Error);
      return false;
    case EAcceptResult::kStay:
      return false;
    case EAcceptResult::kAsk:
      return Ui::Message(outcome.message, "Melvo", Ui::MessageKind::Question, Ui::Buttons::YesNo) == Ui::Answer::Yes;
  }
  // Reached only for a value outside the cases above; the dialog then stays open.
  return false;
}

}  // namespace

// --- Export profile ASCII -------------------------------------------------------------------------

CExportProfileAsciiDialog::CExportProfileAsciiDialog(wxWindow* parent, bool canConvert)
    : QDialog(parent, kTemplateId, "Export profile ASCII", wxDefaultPosition, wxDefaultSize, wxDEFAULT_DIALOG_STYLE) {
  m_model.canConvert = canConvert;
  CForm form(this);
  auto* scaleRow = new wxBoxSizer(wxHORIZONTAL);
  scaleRow->Add(new wxTextCtrl(this, kScaleId, FromUtf8(m_model.scaleText)), 1, wxALIGN_CENTER_VERTICAL | wxRIGHT, 6);
  scaleRow->Add(new wxButton(this, kInvertId, "Invert"), 0, wxALIGN_CENTER_VERTICAL);  // does nothing
  form.Row("Vertical scale factor:", scaleRow);
  form.Row("File format:", MakeChoice(this, kEncodingId, Texts(kEncodingChoices)));
  form.Row("Separator:", MakeChoice(this, kSeparatorId, Texts(kSeparatorChoices)));
  form.Row("File layout:", MakeChoice(this, kLayoutId, Texts(CExportProfileAsciiModel::kLayoutChoices)));
  // wxRB_GROUP starts a new group, and the "one point every" button created further down without
  // the flag joins it. That order of creation is what makes the two exclude each other.
  form.Span(new wxRadioButton(this, kAllPointsId, "Export all points in the profile", wxDefaultPosition,
                              wxDefaultSize, wxRB_GROUP));
  auto* everyRow = new wxBoxSizer(wxHORIZONTAL);
  everyRow->Add(new wxTextCtrl(this, kDistanceId, FromUtf8(m_model.distanceText)), 1, wxALIGN_CENTER_VERTICAL | wxRIGHT, 6);
  everyRow->Add(new wxStaticText(this, wxID_ANY, "m"), 0, wxALIGN_CENTER_VERTICAL);
  // The empty label keeps the button in the control column, directly above the row with its
  // distance.
  form.Row("", new wxRadioButton(this, kEveryId, "Export one point every"));
  form.Row("", everyRow);
  static_cast<wxRadioButton*>(FindWindow(kAllPointsId))->SetValue(true);
  FinishLayout(*this, form.Sizer());
  // The handler runs before wxDialog's own OK handling and does not call Skip, so pressing OK
  // closes the window only through the EndModal in OnOk. The other dialogs with an OK button rely
  // on the same arrangement.
  Bind(wxEVT_BUTTON, &CExportProfileAsciiDialog::OnOk, this, wxID_OK);
}

void CExportProfileAsciiDialog::OnOk(wxCommandEvent&) {
  m_model.scaleText = TextOf(*this, kScaleId);
  m_model.encoding = ChoiceOf(*this, kEncodingId);
  m_model.separator = ChoiceOf(*this, kSeparatorId);
  m_model.layout = ChoiceOf(*this, kLayoutId);
  // Reading one button is enough, because the two form a group: false means one point per
  // distance.
  m_model.everyPoint = RadioOf(*this, kAllPointsId);
  m_model.distanceText = TextOf(*this, kDistanceId);
  if (Conclude(m_model.Accept())) EndModal(wxID_OK);
}

// --- Export Cube ----------------------------------------------------------------------------------

CExportCubeDialog::CExportCubeDialog(wxWindow* parent, const AreaPolygons& areas, double creationCellSize,
                                     const CubeSettings& record, bool text)
    : QDialog(parent, text ? CExportCubeAsciiDialog::kTemplateId : kTemplateId,
              text ? "Export Cube grid as ASCII" : "Export Cube", wxDefaultPosition, wxDefaultSize,
              wxDEFAULT_DIALOG_STYLE),
      m_model(text, creationCellSize, record),
      m_areas(BuildAreaList(areas)) {
  // One constructor serves both Cube dialogs. The `text` flag picks the template id and caption,
  // and adds the file type, encoding and separator rows. The area items are already built in the
  // initializer list, since the area row needs them.
  CForm form(this);
  if (text)
    form.Row("File type:", MakeChoice(this, kFileTypeId, {"Points file [X Y Z Uncertainty Count] (*.cpts)"}));
  form.Row("Area:", MakeAreaChoice(this, kAreaId, m_areas));
  form.Row("Cell size (node interval):", new wxTextCtrl(this, kCellSizeId, FromUtf8(m_model.cellSizeText)));
  auto* hypotheses = new wxCheckBox(this, kExportHypothesesId, "Export");
  hypotheses->SetValue(m_model.exportHypotheses);
  auto* hypothesesRow = new wxBoxSizer(wxHORIZONTAL);
  hypothesesRow->Add(hypotheses, 0, wxALIGN_CENTER_VERTICAL | wxRIGHT, 6);
  hypothesesRow->Add(new wxTextCtrl(this, kHypothesesId, FromUtf8(m_model.hypothesesText)), 1);
  form.Row("Alternative hypotheses:", hypothesesRow);
  // The model stores the method as a list position, both for the initial selection and on OK.
  // Reordering these entries would change the meaning of a stored number.
  form.Row("Surface extraction method:",
           MakeChoice(this, kMethodId,
                      {"Priority (95% conf. int.)", "Likelihood (95% conf. int.)", "Posterior (95% conf. int.)"},
                      m_model.method));
  form.Row("Approximate surface median length:", new wxTextCtrl(this, kMedianId, FromUtf8(m_model.medianLengthText)));
  form.Row("Capture distance (% of water depth):", new wxTextCtrl(this, kCaptureId, FromUtf8(m_model.captureText)));
  form.Row("Search distance in nodes, min:", new wxTextCtrl(this, kSearchMinId, FromUtf8(m_model.searchMinText)));
  form.Row("Search distance in nodes, max:", new wxTextCtrl(this, kSearchMaxId, FromUtf8(m_model.searchMaxText)));
  if (text) {
    form.Row("Encoding:", MakeChoice(this, kEncodingId, Texts(kEncodingChoices)));
    form.Row("Separator:", MakeChoice(this, kSeparatorId, Texts(kSeparatorChoices)));
  }
  FinishLayout(*this, form.Sizer());
  Bind(wxEVT_BUTTON, &CExportCubeDialog::OnOk, this, wxID_OK);
}

void CExportCubeDialog::OnOk(wxCommandEvent&) {
  m_model.area = SelectedArea(*this, kAreaId, m_areas);
  m_model.cellSizeText = TextOf(*this, kCellSizeId);
  m_model.exportHypotheses = CheckOf(*this, kExportHypothesesId);
  m_model.hypothesesText = TextOf(*this, kHypothesesId);
  m_model.method = ChoiceOf(*this, kMethodId);
  m_model.medianLengthText = TextOf(*this, kMedianId);
  m_model.captureText = TextOf(*this, kCaptureId);
  m_model.searchMinText = TextOf(*this, kSearchMinId);
  m_model.searchMaxText = TextOf(*this, kSearchMaxId);
  // The encoding and separator lists exist only in the text form, so this test has to match the
  // one in the constructor. Reading them in the other form would use a null pointer.
  if (m_model.text) {
    m_model.encoding = ChoiceOf(*this, kEncodingId);
    m_model.separator = ChoiceOf(*this, kSeparatorId);
  }
  if (Conclude(m_model.Accept())) EndModal(wxID_OK);
}

// --- Export Grid ----------------------------------------------------------------------------------

CExportGridDialog::CExportGridDialog(wxWindow* parent, const AreaPolygons& areas, bool targetIsGrid,
                                     const std::vector<CExportGridModel::sLayer>& layers, double cellSize)
    : QDialog(parent, kTemplateId, "Export Grid", wxDefaultPosition, wxDefaultSize, wxDEFAULT_DIALOG_STYLE),
      m_areas(BuildAreaList(areas)) {
  m_model.targetIsGrid = targetIsGrid;
  m_model.layers = layers;
  // The %g form keeps six significant digits, so 0.33333333 is offered as 0.333333. OnOk reads
  // this text back, so the shortened number is what the model receives even if the user leaves it
  // alone.
  m_model.cellSizeText = FormatNumberText("%g", cellSize);
  auto* column = new wxBoxSizer(wxVERTICAL);
  column->Add(new wxRadioButton(this, kNewGridId, "Create a new grid file or overwrite the existing file",
                                wxDefaultPosition, wxDefaultSize, wxRB_GROUP));
  column->Add(new wxRadioButton(this, kMergeId, "Merge with the existing grid file"), 0, wxTOP, 4);
  // A second wxRB_GROUP separates the three layer buttons from the new/merge pair above. Without
  // it all five would form one group, and choosing a layer mode would clear the merge choice.
  column->Add(new wxRadioButton(this, kNewLayerId, "Create new layer", wxDefaultPosition, wxDefaultSize, wxRB_GROUP),
              0, wxTOP, 10);
  column->Add(new wxRadioButton(this, kOverwriteLayerId, "Overwrite existing layer"), 0, wxTOP, 4);
  column->Add(new wxRadioButton(this, kInsertLayerId, "Insert into existing layer"), 0, wxTOP, 4);
  CForm form(this);
  form.Row("Area:", MakeAreaChoice(this, kAreaId, m_areas));
  // The names follow the order of `layers`, so the list position read on OK is also an index into
  // m_model.layers.
  std::vector<std::string> names;
  for (const auto& layer : layers) names.push_back(layer.name);
  form.Row("Layer:", MakeChoice(this, kLayerId, names));
  form.Row("New layer name:", new wxTextCtrl(this, kLayerNameId, ""));
  form.Row("Bin size:", new wxTextCtrl(this, kCellSizeId, FromUtf8(m_model.cellSizeText)));
  form.Row("Units:", MakeChoice(this, kUnitsId, {"Survey units", "Geographical seconds"}));
  column->Add(form.Sizer(), 0, wxEXPAND | wxTOP, 10);
  // Both groups get their starting choice before UpdateEnabled runs, because it works from the
  // state of the buttons.
  static_cast<wxRadioButton*>(FindWindow(kNewGridId))->SetValue(true);
  static_cast<wxRadioButton*>(FindWindow(kNewLayerId))->SetValue(true);
  // When the target is not an existing grid, the new-grid button stays the only choice in its
  // pair, and the layer controls therefore stay disabled.
  FindWindow(kMergeId)->Enable(targetIsGrid);
  for (int id : {kNewGridId, kMergeId, kNewLayerId, kOverwriteLayerId, kInsertLayerId})
    FindWindow(id)->Bind(wxEVT_RADIOBUTTON, [this](wxCommandEvent&) { UpdateEnabled(); });
  // Setting a radio button from code sends no event, so the first enabled state has to be worked
  // out by hand.
  UpdateEnabled();
  FinishLayout(*this, column);
  Bind(wxEVT_BUTTON, &CExportGridDialog::OnOk, this, wxID_OK);
}

// Derives every enabled state from two questions: merging or not, and new layer or not. Merge with
// "Overwrite" enables the layer list only; merge with "Create new layer" enables the name only.
// Without merging, the layer buttons, list and name are all off, while bin size and units are on.
void CExportGridDialog::UpdateEnabled() {
  const bool merging = RadioOf(*this, kMergeId);
  for (int id : {kNewLayerId, kOverwriteLayerId, kInsertLayerId}) FindWindow(id)->Enable(merging);
  const bool newLayer = !merging || RadioOf(*this, kNewLayerId);
  FindWindow(kLayerId)->Enable(merging && !newLayer);
  FindWindow(kLayerNameId)->Enable(merging && newLayer);
  FindWindow(kCellSizeId)->Enable(!merging);
  FindWindow(kUnitsId)->Enable(!merging);
}

void CExportGridDialog::OnOk(wxCommandEvent&) {
  m_model.newGrid = RadioOf(*this, kNewGridId);
  // The mode is 0 for a new layer, 1 for overwrite and 2 for insert, the last being what remains
  // when the other two are off. Disabled buttons keep their state, so a mode is stored for a new
  // grid as well.
  m_model.layerMode = RadioOf(*this, kNewLayerId) ? 0 : RadioOf(*this, kOverwriteLayerId) ? 1 : 2;
  m_model.area = SelectedArea(*this, kAreaId, m_areas);
  // This is -1 when the file has no layers, because the list is then empty.
  m_model.layerIndex = ChoiceOf(*this, kLayerId);
  m_model.layerName = TextOf(*this, kLayerNameId);
  m_model.cellSizeText = TextOf(*this, kCellSizeId);
  m_model.units = ChoiceOf(*this, kUnitsId);
  if (Conclude(m_model.Accept())) EndModal(wxID_OK);
}

// --- Export grid as ASCII -------------------------------------------------------------------------

CExportGridAsciiDialog::CExportGridAsciiDialog(wxWindow* parent, const AreaPolygons& areas, double cellSize,
                                               bool matrix)
    : QDialog(parent, kTemplateId, "Export grid as ASCII", wxDefaultPosition, wxDefaultSize, wxDEFAULT_DIALOG_STYLE),
      m_areas(BuildAreaList(areas)) {
  m_model.settings.matrix = matrix;
  m_model.cellSizeText = FormatNumberText("%g", cellSize);
  CForm form(this);
  form.Row("File type:", MakeChoice(this, kFileTypeId,
                                    {matrix ? "Matrix file (*.mtr)" : "Points file [X Y <property>] (*.pts)"}));
  form.Row("Area:", MakeAreaChoice(this, kAreaId, m_areas));
  form.Row("Encoding:", MakeChoice(this, kEncodingId, Texts(kEncodingChoices)));
  form.Row("Separator:", MakeChoice(this, kSeparatorId, Texts(kSeparatorChoices)));
  form.Row("Property:", MakeChoice(this, kValueId, {"Mean", "Shallowest", "Deepest", "Standard deviation"}));
  auto* cellRow = new wxBoxSizer(wxHORIZONTAL);
  cellRow->Add(new wxTextCtrl(this, kCellSizeId, FromUtf8(m_model.cellSizeText)), 1, wxALIGN_CENTER_VERTICAL);
  auto* spin = new wxSpinButton(this, kCellSpinId, wxDefaultPosition, wxDefaultSize, wxSP_VERTICAL);
  // The spin button's own value means nothing here; it only reports clicks. A range on both sides
  // of 0 leaves room for a step in either direction.
  spin->SetRange(-1000000, 1000000);
  // Steps the number in the edit, starting from whatever the user typed; text that gives no number
  // counts as 0. The result is never below 0.01: "2.5" steps up to 3.5, while "0.5" steps down to
  // -0.5 and becomes 0.01, from which the next step up gives 1.01.
  const auto step = [this, spin](wxSpinEvent& event, double by) {
    const double value = ParseNumberText(TextOf(*this, kCellSizeId)).value_or(0.0) + by;
    static_cast<wxTextCtrl*>(FindWindow(kCellSizeId))->ChangeValue(FromUtf8(FormatNumberText("%g", std::max(value, 0.01))));
    // Refusing the change and returning to 0 keeps the button away from the ends of its range,
    // where an arrow would stop responding.
    event.Veto();
    spin->SetValue(0);
  };
  // The handlers copy `step`, because the local lambda is gone once the constructor returns. The
  // copies hold `this` and `spin`, which live as long as the dialog.
  spin->Bind(wxEVT_SPIN_UP, [step](wxSpinEvent& e) { step(e, 1.0); });
  spin->Bind(wxEVT_SPIN_DOWN, [step](wxSpinEvent& e) { step(e, -1.0); });
  cellRow->Add(spin, 0, wxALIGN_CENTER_VERTICAL);
  form.Row("Grid cell size:", cellRow);
  form.Span(new wxCheckBox(this, kCentreId, " Export using the bin center"));
  FinishLayout(*this, form.Sizer());
  Bind(wxEVT_BUTTON, [this](wxCommandEvent&) {
    // The area is stored twice: as the item's data value and, on the next line, as its position in
    // the list. These settings are written before Accept runs, so they change even when the dialog
    // then stays open.
    m_model.settings.area = SelectedArea(*this, kAreaId, m_areas);
    m_model.settings.areaIndex = ChoiceOf(*this, kAreaId);
    m_model.settings.encoding = ChoiceOf(*this, kEncodingId);
    m_model.settings.separator = ChoiceOf(*this, kSeparatorId);
    m_model.settings.value = ChoiceOf(*this, kValueId);
    m_model.settings.cellCentre = CheckOf(*this, kCentreId);
    m_model.cellSizeText = TextOf(*this, kCellSizeId);
    if (Conclude(m_model.Accept())) EndModal(wxID_OK);
  }, wxID_OK);
}

// --- Import grid ----------------------------------------------------------------------------------

CImportGridDialog::CImportGridDialog(wxWindow* parent, const std::vector<std::string>& layerNames)
    : QDialog(parent, kTemplateId, "Import grid", wxDefaultPosition, wxDefaultSize, wxDEFAULT_DIALOG_STYLE) {
  CForm form(this);
  form.Row("Layer:", MakeChoice(this, kLayerId, layerNames));
  form.Row("Grid property:", MakeChoice(this, kValueId, {"Mean", "Shallowest", "Deepest", "Shallowest + Deepest"}));
  form.Row("Used area:", MakeChoice(this, kUsedAreaId, {"All"}));
  FinishLayout(*this, form.Sizer());
  Bind(wxEVT_BUTTON, [this](wxCommandEvent&) {
    // With no layers the list reports -1, which becomes layer 0 here. The dialog makes no other
    // check, so OK closes it at once.
    m_settings.layer = std::max(0, ChoiceOf(*this, kLayerId));
    m_settings.value = ChoiceOf(*this, kValueId);
    EndModal(wxID_OK);
  }, wxID_OK);
}

// --- Export Triangles -----------------------------------------------------------------------------

CExportMoxGridDialog::CExportMoxGridDialog(wxWindow* parent, const AreaPolygons& areas)
    : QDialog(parent, kTemplateId, "Export Triangles", wxDefaultPosition, wxDefaultSize, wxDEFAULT_DIALOG_STYLE),
      m_areas(BuildAreaList(areas)) {
  CForm form(this);
  form.Row("File type:", MakeChoice(this, kFileTypeId, {"Triangle file (*.dpv)"}));
  form.Row("Area:", MakeAreaChoice(this, kAreaId, m_areas));
  auto* automatic = new wxCheckBox(this, kAutomaticId, "Automatic determination of best maximum link distance");
  automatic->SetValue(m_model.automatic);
  form.Span(automatic);
  form.Row("Maximum link distance:", new wxTextCtrl(this, kMaximumId, FromUtf8(m_model.maximumText)));
  FindWindow(kMaximumId)->Enable(m_model.IsMaximumEnabled());
  // The flag goes into the model first, since the model then decides whether the maximum can be
  // edited. The constructor asks the same question, so both places follow one rule.
  automatic->Bind(wxEVT_CHECKBOX, [this](wxCommandEvent&) {
    m_model.automatic = CheckOf(*this, kAutomaticId);
    FindWindow(kMaximumId)->Enable(m_model.IsMaximumEnabled());
  });
  FinishLayout(*this, form.Sizer());
  Bind(wxEVT_BUTTON, [this](wxCommandEvent&) {
    m_model.area = SelectedArea(*this, kAreaId, m_areas);
    m_model.automatic = CheckOf(*this, kAutomaticId);
    m_model.maximumText = TextOf(*this, kMaximumId);
    // Accept gives a plain true or false here, so Conclude has no part in it; on false the dialog
    // simply stays open.
    if (m_model.Accept()) EndModal(wxID_OK);
  }, wxID_OK);
}

// --- File preview ---------------------------------------------------------------------------------

CDiaASCIIPreview::CDiaASCIIPreview(wxWindow* parent, std::string path)
    : QDialog(parent, kTemplateId, "Preview"), m_path(std::move(path)) {
  // Lines are not wrapped, so each file line stays on one row and long ones are reached with the
  // horizontal scroll bar.
  m_text = new wxTextCtrl(this, kTextId, "", wxDefaultPosition, wxSize(500, 300),
                          wxTE_MULTILINE | wxTE_READONLY | wxTE_DONTWRAP | wxHSCROLL);
  // A fixed-pitch font lines up the columns of the file, and it lets Reload estimate a line's
  // width from a single character width.
  m_text->SetFont(wxFont(wxFontInfo(9).Family(wxFONTFAMILY_TELETYPE)));
  auto* top = new wxBoxSizer(wxVERTICAL);
  top->Add(m_text, 1, wxEXPAND | wxALL, 6);
  SetSizerAndFit(top);
  // Runs last because it needs the text control and widens the window from the size fitted just
  // above.
  Reload();
}

void CDiaASCIIPreview::Reload() {
  const std::optional<sPreviewText> preview = BuildPreviewText(m_path);
  // When no preview can be built, the text is cleared so that old content does not remain, and the
  // window keeps its width.
  m_text->ChangeValue(preview ? FromUtf8(preview->text) : wxString());
  if (preview) {
    // The line length is capped at 160 characters. With a character width of 8, a longest line of
    // 50 gives 50 * 8 + 40 = 440 pixels, and one of 300 gives 160 * 8 + 40 = 1320.
    const int width = std::min<int>(static_cast<int>(preview->longestLine), 160) * m_text->GetCharWidth() + 40;
    // Taking the larger width means a reload can widen the window but does not shrink it, so a
    // size the user has dragged wider survives. The height is left as it is.
    SetClientSize(std::max(GetClientSize().x, width), GetClientSize().y);
  }
  Raise();
}

}  // namespace Vyk
