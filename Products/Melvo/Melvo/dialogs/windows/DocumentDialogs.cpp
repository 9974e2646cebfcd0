/*
 * Builds the small modal dialogs around a survey document, from naming a new survey to calculating
 * its surrounding polygon. The windows that check input bind their own OK handler, which asks a
 * model and closes just on success. The plain entry windows override TransferDataFromWindow
 * instead, which the toolkit's OK handling calls before it closes the window. The new survey
 * dialog differs: its extra controls belong to the toolkit's file dialog and are reached through a
 * hook, whose model outlives them.
 */
#include "DocumentDialogs.h"

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/sizer.h>
#include <wx/statbox.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>
#include <wx/treectrl.h>

#include "UserInterface.h"

namespace Vyk {

namespace {

// The text is cut at the first NUL byte, and bytes that are not valid UTF-8 give an empty string.
wxString FromUtf8(const std::string& text) { return wxString::FromUTF8(text.c_str()); }
std::string ToUtf8(const wxString& text) { return std::string(text.utf8_str()); }

// OK and Cancel (or OK alone) under the controls, laid out as the toolkit lays out buttons.
void FinishLayout(wxDialog& dialog, wxSizer* controls, long buttons) {
  auto* top = new wxBoxSizer(wxVERTICAL);
  top->Add(controls, 1, wxEXPAND | wxALL, 10);
  top->Add(dialog.CreateSeparatedButtonSizer(buttons), 0, wxEXPAND | wxLEFT | wxRIGHT | wxBOTTOM, 10);
  // Fits the window to the controls already added, so callers finish their sizer first; the
  // position is set from the fitted size.
  dialog.SetSizerAndFit(top);
  dialog.CentreOnParent();
}

}  // namespace

// --- new survey ------------------------------------------------------------------------------------

// The quality controls the save dialog shows below its own: the two radios and the name.
class CZLDNewDialog::CHook : public wxFileDialogCustomizeHook {
 public:
  // Works on its own copy of the start values, so they can be set and read with or without
  // controls on screen.
  explicit CHook(const CNewSurveyModel& start) : model(start) {}

  // The toolkit calls this when it builds its window. The pointers taken here belong to that
  // window, and the controls appear in the order they are added.
  void AddCustomControls(wxFileDialogCustomize& customizer) override {
    customizer.AddStaticText("Quality Type:");
    // The doubled ampersand shows as one. The radios are added one after the other so that the
    // toolkit treats them as one group.
    m_tpe = customizer.AddRadioButton("Total Horizontal && Vertical Uncertainty");
    m_custom = customizer.AddRadioButton("Custom");
    customizer.AddStaticText("Custom Name:");
    m_name = customizer.AddTextCtrl();
    m_name->SetValue(FromUtf8(model.qualityName));
    (model.customQuality ? m_custom : m_tpe)->SetValue(true);
    m_tpe->Bind(wxEVT_RADIOBUTTON, [this](wxCommandEvent&) { Choose(false); });
    m_custom->Bind(wxEVT_RADIOBUTTON, [this](wxCommandEvent&) { Choose(true); });
    UpdateEnabled();
  }
  void UpdateCustomControls() override { UpdateEnabled(); }
  // Called by the toolkit when the user accepts, while the controls still exist. After that the
  // model is the sole holder of the entries.
  void TransferDataFromCustomControls() override {
    if (!m_name) return;
    model.customQuality = m_custom->GetValue();
    model.qualityName = ToUtf8(m_name->GetValue());
  }

  // Serves the radio clicks and ChooseCustom alike. Without controls it just changes the model,
  // and AddCustomControls later shows that.
  void Choose(bool custom) {
    model.customQuality = custom;
    if (m_custom) {
      // Reading the name first keeps what was typed before the click.
      model.qualityName = ToUtf8(m_name->GetValue());
      (custom ? m_custom : m_tpe)->SetValue(true);
    }
    UpdateEnabled();
  }
  void SetName(const std::string& name) {
    model.qualityName = name;
    if (m_name) m_name->SetValue(FromUtf8(name));
  }
  // The state is also noted in m_nameEnabled, which NameEnabled reports while the controls exist.
  void UpdateEnabled() {
    if (m_name) {
      m_name->Enable(model.IsNameEnabled());
      m_nameEnabled = model.IsNameEnabled();
    }
  }
  // The controls live as long as the toolkit's window; they are forgotten when it closes.
  void Forget() {
    // Null pointers make later calls to Choose, SetName and UpdateEnabled touch the model alone
    // instead of controls that are gone.
    m_tpe = m_custom = nullptr;
    m_name = nullptr;
  }
  bool HasControls() const { return m_name != nullptr; }
  bool NameEnabled() const { return m_name && m_nameEnabled; }

  CNewSurveyModel model;

 private:
  wxFileDialogRadioButton* m_tpe = nullptr;
  wxFileDialogRadioButton* m_custom = nullptr;
  wxFileDialogTextCtrl* m_name = nullptr;
  bool m_nameEnabled = false;
};

CZLDNewDialog::CZLDNewDialog(wxWindow* parent, const std::string& initialFolder, const CNewSurveyModel& start)
    : CVYKFileDialog(parent, false, wxString(), {}, CNewSurveyModel::kFilter, CNewSurveyModel::kDefaultExtension),
      m_hook(new CHook(start)) {
  if (!initialFolder.empty()) SetDirectory(FromUtf8(initialFolder));
  // The dialog keeps using the hook while it is shown, so m_hook must live until ShowModal
  // returns; the destructor frees it.
  SetCustomizeHook(*m_hook);
}

CZLDNewDialog::~CZLDNewDialog() { delete m_hook; }

int CZLDNewDialog::ShowModal() {
  const int result = CVYKFileDialog::ShowModal();
  // The quality controls went with the toolkit's window; the model keeps what they held.
  m_hook->Forget();
  return result;
}

const CNewSurveyModel& CZLDNewDialog::Model() const { return m_hook->model; }
void CZLDNewDialog::ChooseCustom(bool custom) { m_hook->Choose(custom); }
void CZLDNewDialog::SetQualityName(const std::string& name) { m_hook->SetName(name); }
bool CZLDNewDialog::IsNameEditEnabled() const { return m_hook->NameEnabled(); }
bool CZLDNewDialog::HasQualityControls() const { return m_hook->HasControls(); }

// The path comes from the file dialog and the quality values from the hook's model, which stay
// readable after the window has closed.
sNewSurveyChoice CZLDNewDialog::GetChoice() const {
  sNewSurveyChoice choice;
  choice.path = GetChosenPath();
  choice.customQuality = m_hook->model.customQuality;
  choice.qualityName = m_hook->model.qualityName;
  return choice;
}

bool RunNewSurveyDialog(wxWindow* parent, const std::string& initialFolder, sNewSurveyChoice& choice) {
  CNewSurveyModel model;
  std::string path;
  // Each round opens a new dialog. The model and path are copied out before the old one is
  // destroyed, so a refused choice comes back with the entries as the user left them. Cancel
  // returns false and leaves choice untouched.
  for (;;) {
    CZLDNewDialog dialog(parent, initialFolder, model);
    if (!path.empty()) dialog.SetPath(FromUtf8(path));
    const int result = dialog.ShowModal();
    if (result != wxID_OK) return false;
    model = dialog.Model();
    path = dialog.GetChosenPath();
    if (model.CanAccept()) {
      choice = dialog.GetChoice();
      return true;
    }
  }
}

// --- cell size -------------------------------------------------------------------------------------

CRebuildDlg::CRebuildDlg(wxWindow* parent, double cellSize)
    : QDialog(parent, kId, "Rebuild Overview...", wxDefaultPosition, wxDefaultSize, wxDEFAULT_DIALOG_STYLE) {
  m_model.cellSize = cellSize;
  auto* row = new wxBoxSizer(wxHORIZONTAL);
  row->Add(new wxStaticText(this, wxID_ANY, "Cell size to use for overview windows:"), 0,
           wxALIGN_CENTER_VERTICAL | wxRIGHT, 6);
  m_edit = new wxTextCtrl(this, kIdCellSize, FromUtf8(CRebuildModel::FormatCellSize(cellSize)));
  row->Add(m_edit, 1, wxALIGN_CENTER_VERTICAL | wxRIGHT, 6);
  row->Add(new wxStaticText(this, wxID_ANY, "m"), 0, wxALIGN_CENTER_VERTICAL);
  FinishLayout(*this, row, wxOK | wxCANCEL);
  Bind(wxEVT_BUTTON, &CRebuildDlg::OnOk, this, wxID_OK);
}

void CRebuildDlg::OnOk(wxCommandEvent&) {
  // A message means the text was refused: the window stays open with the text selected, so typing
  // replaces it. An empty optional means accepted.
  if (const std::optional<std::string> message = m_model.Accept(ToUtf8(m_edit->GetValue()))) {
    Ui::Message(*message, "Melvo", Ui::MessageKind::Warning);
    m_edit->SetFocus();
    m_edit->SelectAll();
    return;
  }
  EndModal(wxID_OK);
}

// cellSize is both the value shown first and the result; Cancel leaves it as it was.
bool RunRebuildDialog(wxWindow* parent, double& cellSize) {
  CRebuildDlg dialog(parent, cellSize);
  if (dialog.ShowModal() != wxID_OK) return false;
  cellSize = dialog.GetCellSize();
  return true;
}

// --- file properties -------------------------------------------------------------------------------

namespace {

// Adds each node before its children, since a child needs its parent's item id. A node without
// children ends the recursion.
void AddNodes(wxTreeCtrl& tree, const wxTreeItemId& parent, const std::vector<sPropertyNode>& nodes) {
  for (const sPropertyNode& node : nodes) {
    const wxTreeItemId item = tree.AppendItem(parent, FromUtf8(node.text));
    AddNodes(tree, item, node.children);
  }
}

}  // namespace

CFilePropertiesDialog::CFilePropertiesDialog(wxWindow* parent, CZLD& model, const std::string& surveyPath,
                                             const std::vector<std::string>& fileReferences)
    : QDialog(parent, kId, "File properties") {
  auto* column = new wxBoxSizer(wxVERTICAL);
  m_heading = new wxStaticText(this, kIdFile, FromUtf8(FilePropertiesHeading(surveyPath)));
  column->Add(m_heading, 0, wxEXPAND | wxBOTTOM, 6);
  m_tree = new wxTreeCtrl(this, kIdTree, wxDefaultPosition, wxSize(520, 320),
                          wxTR_HAS_BUTTONS | wxTR_LINES_AT_ROOT | wxTR_HIDE_ROOT | wxTR_SINGLE);
  // The style hides the root, so the nodes of the first level appear as the top of the tree.
  const wxTreeItemId root = m_tree->AddRoot(wxString());
  AddNodes(*m_tree, root, BuildFilePropertiesTree(model, surveyPath, fileReferences));
  wxTreeItemIdValue cookie;
  // Opens the first level alone; deeper levels start closed. The cookie carries the position
  // between the two calls and must be the same variable.
  for (wxTreeItemId item = m_tree->GetFirstChild(root, cookie); item.IsOk(); item = m_tree->GetNextChild(root, cookie)) {
    m_tree->Expand(item);
  }
  column->Add(m_tree, 1, wxEXPAND);
  FinishLayout(*this, column, wxOK);
}

// --- annotation ------------------------------------------------------------------------------------

CAnnotationDialog::CAnnotationDialog(wxWindow* parent, const std::vector<std::string>& symbols,
                                     const sAnnotationEdit& start)
    : QDialog(parent, kId, "Edit annotation text"), m_edit(start) {
  auto* column = new wxBoxSizer(wxVERTICAL);
  column->Add(new wxStaticText(this, wxID_ANY, "Annotation symbol"), 0, wxBOTTOM, 3);
  m_symbol = new wxChoice(this, kIdSymbol);
  for (const std::string& symbol : symbols) m_symbol->Append(FromUtf8(symbol));
  // A start symbol outside the list, say 4 with four symbols, selects nothing; OK then stores
  // wxNOT_FOUND unless the user picks one.
  if (start.symbol >= 0 && start.symbol < static_cast<int>(symbols.size())) m_symbol->SetSelection(start.symbol);
  column->Add(m_symbol, 0, wxEXPAND | wxBOTTOM, 6);
  column->Add(new wxStaticText(this, wxID_ANY, "Annotation text"), 0, wxBOTTOM, 3);
  m_text = new wxTextCtrl(this, kIdText, FromUtf8(start.text), wxDefaultPosition, wxSize(420, 90), wxTE_MULTILINE);
  column->Add(m_text, 1, wxEXPAND);
  FinishLayout(*this, column, wxOK | wxCANCEL);
}

// Runs on OK through the toolkit's default handling, so Cancel leaves m_edit with its start
// values.
bool CAnnotationDialog::TransferDataFromWindow() {
  m_edit.symbol = m_symbol->GetSelection();
  m_edit.text = ToUtf8(m_text->GetValue());
  return QDialog::TransferDataFromWindow();
}

// --- annotation export -----------------------------------------------------------------------------

CExportAnnotationsDialog::CExportAnnotationsDialog(wxWindow* parent, const sExportAnnotationsChoice& start)
    : QDialog(parent, kId, "Export annotations", wxDefaultPosition, wxDefaultSize, wxDEFAULT_DIALOG_STYLE),
      m_choice(start) {
  auto* column = new wxBoxSizer(wxVERTICAL);
  auto* exportBox = new wxStaticBoxSizer(wxVERTICAL, this, "Export options");
  // The check boxes are children of their static box, as the toolkit wants for controls laid out
  // inside one.
  m_grid = new wxCheckBox(exportBox->GetStaticBox(), kIdGrid, "Export grid annotations");
  m_validation = new wxCheckBox(exportBox->GetStaticBox(), kIdValidation, "Export validation annotations");
  exportBox->Add(m_grid, 0, wxALL, 4);
  exportBox->Add(m_validation, 0, wxALL, 4);
  auto* formatBox = new wxStaticBoxSizer(wxVERTICAL, this, "Format options");
  m_lineBreaks = new wxCheckBox(formatBox->GetStaticBox(), kIdLineBreaks, "Remove line breaks before exporting");
  formatBox->Add(m_lineBreaks, 0, wxALL, 4);
  column->Add(exportBox, 0, wxEXPAND | wxBOTTOM, 6);
  column->Add(formatBox, 0, wxEXPAND);
  m_grid->SetValue(start.gridAnnotations);
  m_validation->SetValue(start.validationAnnotations);
  m_lineBreaks->SetValue(start.removeLineBreaks);
  FinishLayout(*this, column, wxOK | wxCANCEL);
}

// Copies the three ticks together on OK; until then m_choice holds the start values.
bool CExportAnnotationsDialog::TransferDataFromWindow() {
  m_choice.gridAnnotations = m_grid->GetValue();
  m_choice.validationAnnotations = m_validation->GetValue();
  m_choice.removeLineBreaks = m_lineBreaks->GetValue();
  return QDialog::TransferDataFromWindow();
}

// --- name ------------------------------------------------------------------------------------------

CEnterNameDialog::CEnterNameDialog(wxWindow* parent, const sEnterName& start)
    : QDialog(parent, kId, FromUtf8(start.caption.empty() ? std::string(kCaption) : start.caption), wxDefaultPosition,
              wxDefaultSize, wxDEFAULT_DIALOG_STYLE),
      m_name(start.name) {
  auto* column = new wxBoxSizer(wxVERTICAL);
  m_edit = new wxTextCtrl(this, kIdName, FromUtf8(start.name), wxDefaultPosition, wxSize(320, -1));
  column->Add(m_edit, 0, wxEXPAND);
  FinishLayout(*this, column, wxOK | wxCANCEL);
  // The name is typed at once.
  Bind(wxEVT_INIT_DIALOG, [this](wxInitDialogEvent& event) {
    // Skip lets the dialog's own initialisation run too.
    event.Skip();
    m_edit->SetFocus();
  });
}

// Called on OK; after Cancel m_name is still the start name.
bool CEnterNameDialog::TransferDataFromWindow() {
  m_name = ToUtf8(m_edit->GetValue());
  return QDialog::TransferDataFromWindow();
}

// --- surrounding polygon ---------------------------------------------------------------------------

CHullDialog::CHullDialog(wxWindow* parent, const sHullChoice& start)
    : QDialog(parent, kId, "Calculate surrounding polygon", wxDefaultPosition, wxDefaultSize,
              wxDEFAULT_DIALOG_STYLE),
      m_model(start) {
  auto* column = new wxBoxSizer(wxVERTICAL);
  auto* optimiseBox = new wxStaticBoxSizer(wxHORIZONTAL, this, wxString());
  m_optimise = new wxCheckBox(optimiseBox->GetStaticBox(), kIdOptimise, "Optimize resulting polygon, tolerance");
  m_tolerance = new wxTextCtrl(optimiseBox->GetStaticBox(), kIdTolerance, FromUtf8(CHullModel::FormatTolerance(start.tolerance)));
  optimiseBox->Add(m_optimise, 0, wxALIGN_CENTER_VERTICAL | wxALL, 4);
  optimiseBox->Add(m_tolerance, 1, wxALIGN_CENTER_VERTICAL | wxALL, 4);
  auto* linkBox = new wxStaticBoxSizer(wxVERTICAL, this, wxString());
  m_automatic = new wxCheckBox(linkBox->GetStaticBox(), kIdAutomatic,
                               "Automatic determination of best maximum link distance");
  auto* linkRow = new wxBoxSizer(wxHORIZONTAL);
  linkRow->Add(new wxStaticText(linkBox->GetStaticBox(), wxID_ANY, "Maximum link distance"), 0,
               wxALIGN_CENTER_VERTICAL | wxRIGHT, 6);
  m_linkDistance = new wxTextCtrl(linkBox->GetStaticBox(), kIdLinkDistance,
                                  FromUtf8(CHullModel::FormatLinkDistance(start.maxLinkDistance)));
  linkRow->Add(m_linkDistance, 1, wxALIGN_CENTER_VERTICAL);
  linkBox->Add(m_automatic, 0, wxALL, 4);
  linkBox->Add(linkRow, 0, wxEXPAND | wxALL, 4);
  column->Add(optimiseBox, 0, wxEXPAND | wxBOTTOM, 6);
  column->Add(linkBox, 0, wxEXPAND);
  m_optimise->SetValue(start.optimise);
  m_automatic->SetValue(start.automaticLinkDistance);
  FinishLayout(*this, column, wxOK | wxCANCEL);
  // SetValue sends no check box event, so the first enabled state has to be set here, after both
  // boxes have their start values.
  UpdateEnabled();
  m_optimise->Bind(wxEVT_CHECKBOX, [this](wxCommandEvent&) { UpdateEnabled(); });
  m_automatic->Bind(wxEVT_CHECKBOX, [this](wxCommandEvent&) { UpdateEnabled(); });
  Bind(wxEVT_BUTTON, &CHullDialog::OnOk, this, wxID_OK);
}

// Asks the model with the ticks as they stand on screen, since a click does not write them into
// m_model.
void CHullDialog::UpdateEnabled() {
  m_tolerance->Enable(m_model.IsToleranceEnabled(m_optimise->GetValue()));
  m_linkDistance->Enable(m_model.IsLinkDistanceEnabled(m_automatic->GetValue()));
}

// Hands over both ticks and both texts in one call, a disabled edit's text included, and leaves it
// to the model to judge which count.
void CHullDialog::OnOk(wxCommandEvent&) {
  // A value in use that is not acceptable keeps the dialog open without a word.
  if (!m_model.Accept(m_optimise->GetValue(), ToUtf8(m_tolerance->GetValue()), m_automatic->GetValue(),
                      ToUtf8(m_linkDistance->GetValue()))) {
    return;
  }
  EndModal(wxID_OK);
}

}  // namespace Vyk
