// The small document dialogs opened under a display and driven: new survey, cell size, file
// properties, annotation text, annotation export, name and surrounding polygon.

#include <gtest/gtest.h>
#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/frame.h>
#include <wx/radiobut.h>
#include <wx/stattext.h>
#include <wx/testing.h>
#include <wx/textctrl.h>
#include <wx/treectrl.h>
#include <wx/uiaction.h>

#include <functional>
#include <memory>

#include "DocumentDialogs.h"
#include "GuiActions.h"
#include "OwnedDialogTest.h"
#include "TempFolder.h"
#include "UserInterface.h"
#include "ZLD.h"

using namespace Vyk;
using Vyk::Test::CGuiScript;

namespace {

class DocumentDialogs : public Vyk::Test::COwnedDialogTest {};

// --- new survey ------------------------------------------------------------------------------------

// Stands in for the user of the new-survey dialog: checks what the dialog starts with, picks the
// quality choice and a path; no path answers Cancel.
class CExpectNewSurvey : public wxExpectModalBase<CZLDNewDialog, CExpectNewSurvey> {
 public:
  CExpectNewSurvey(std::string path, bool startCustom, std::string startName, bool custom, std::string name)
      : m_path(std::move(path)), m_startCustom(startCustom), m_startName(std::move(startName)), m_custom(custom),
        m_name(std::move(name)) {}

 protected:
  int OnInvoked(CZLDNewDialog* dialog) const override {
    EXPECT_EQ(dialog->Model().customQuality, m_startCustom);
    EXPECT_EQ(dialog->Model().qualityName, m_startName);
    EXPECT_TRUE(dialog->HasFlag(wxFD_SAVE) && dialog->HasFlag(wxFD_OVERWRITE_PROMPT));
    EXPECT_FALSE(dialog->HasFlag(wxFD_CHANGE_DIR));
    if (m_path.empty()) return wxID_CANCEL;
    dialog->ChooseCustom(m_custom);
    dialog->SetQualityName(m_name);
    dialog->SetPath(m_path);
    return wxID_OK;
  }

 private:
  std::string m_path;
  bool m_startCustom;
  std::string m_startName;
  bool m_custom;
  std::string m_name;
};

TEST_F(DocumentDialogs, NewSurveyComesBackForACustomQualityWithoutAName) {
  Vyk::Test::CTempFolder folder("newsurvey");
  const std::string first = folder.File("harbour"), second = folder.File("harbour2.zld");
  // OK with the defaults: the path with the extension, per-sounding TPE, "Quality".
  sNewSurveyChoice choice;
  bool ok = false;
  wxTEST_DIALOG(ok = RunNewSurveyDialog(frame, folder.Path().string(), choice),
                CExpectNewSurvey(first, false, "Quality", false, "Quality"));
  EXPECT_TRUE(ok);
  EXPECT_EQ(choice.path, first + ".ZLD");
  EXPECT_FALSE(choice.customQuality);
  EXPECT_EQ(choice.qualityName, sNewSurveyChoice().qualityName);

  // "Custom" with an empty name: the dialog comes back with what was chosen.
  choice = {};
  wxTEST_DIALOG(ok = RunNewSurveyDialog(frame, folder.Path().string(), choice),
                CExpectNewSurvey(first, false, "Quality", true, ""),
                CExpectNewSurvey(second, true, "", true, "Backscatter"));
  EXPECT_TRUE(ok);
  EXPECT_EQ(choice.path, second);
  EXPECT_TRUE(choice.customQuality);
  EXPECT_EQ(choice.qualityName, "Backscatter");

  // Cancel after a refused choice gives nothing.
  choice = {};
  wxTEST_DIALOG(ok = RunNewSurveyDialog(frame, folder.Path().string(), choice),
                CExpectNewSurvey(first, false, "Quality", true, ""), CExpectNewSurvey("", true, "", false, ""));
  EXPECT_FALSE(ok);
  EXPECT_TRUE(choice.path.empty());
}

wxRadioButton* FindRadio(wxWindow* parent, const wxString& label) {
  if (!parent) return nullptr;
  for (wxWindow* child : parent->GetChildren()) {
    if (auto* radio = dynamic_cast<wxRadioButton*>(child); radio && radio->GetLabelText() == label) return radio;
    if (wxRadioButton* found = FindRadio(child, label)) return found;
  }
  return nullptr;
}

TEST_F(DocumentDialogs, NewSurveyNameEditFollowsTheQualityRadios) {
  Vyk::Test::CTempFolder folder("newsurvey");
  CZLDNewDialog dialog(frame, folder.Path().string());
  bool enabledAtOpening = true, enabledAfterCustom = false, enabledAfterTpe = true;
  CGuiScript script;
  script.Step("wait for the controls", [] {}, [&dialog] { return dialog.IsShown() && dialog.HasQualityControls(); });
  script.Step("settle", [] {});
  script.Step("note", [&] { enabledAtOpening = dialog.IsNameEditEnabled(); });
  Click(script, "Custom", [&dialog] { return FindRadio(dialog.GetExtraControl(), "Custom"); },
        [&dialog] { return dialog.IsNameEditEnabled(); });
  script.Step("note", [&] { enabledAfterCustom = dialog.IsNameEditEnabled(); });
  Click(script, "TPE", [&dialog] { return FindRadio(dialog.GetExtraControl(), "Total Horizontal & Vertical Uncertainty"); },
        [&dialog] { return !dialog.IsNameEditEnabled(); });
  script.Step("note", [&] { enabledAfterTpe = dialog.IsNameEditEnabled(); });
  script.Step("close", [&dialog] { dialog.EndModal(wxID_CANCEL); });
  script.Start();
  EXPECT_EQ(dialog.ShowModal(), wxID_CANCEL);
  EXPECT_FALSE(script.TimedOut()) << script.StuckAt();
  EXPECT_FALSE(enabledAtOpening);
  EXPECT_TRUE(enabledAfterCustom);
  EXPECT_FALSE(enabledAfterTpe);
  EXPECT_FALSE(dialog.Model().customQuality);
}

// --- cell size -------------------------------------------------------------------------------------

TEST_F(DocumentDialogs, CellSizeOutsideTheRangeKeepsTheDialogWithTheMessage) {
  Ui::CRecordingUserInterface recorder;
  Ui::CScopedUserInterface scope(recorder);
  std::string shownAtOpening;
  CGuiScript script;
  WaitShown<CRebuildDlg>(script);
  script.Step("note", [&] {
    CRebuildDlg* dialog = Shown<CRebuildDlg>();
    shownAtOpening = dialog->CellSizeEdit()->GetValue().ToStdString();
    EXPECT_EQ(dialog->GetId(), 130);
    EXPECT_EQ(dialog->GetTitle(), "Rebuild Overview...");
  });
  const auto ok = [] { return Shown<CRebuildDlg>() ? Shown<CRebuildDlg>()->FindWindow(wxID_OK) : nullptr; };
  std::size_t expected = 0;
  for (const char* refused : {"0", "100001", "ten"}) {
    script.Step(std::string("type ") + refused,
                [refused] { Control<wxTextCtrl, CRebuildDlg>(CRebuildDlg::kIdCellSize)->ChangeValue(refused); });
    ++expected;
    Click(script, "OK", ok, [&recorder, expected] { return recorder.Messages().size() == expected; });
  }
  script.Step("still open", [] {}, [] { return Shown<CRebuildDlg>() != nullptr; });
  script.Step("type 10", [] { Control<wxTextCtrl, CRebuildDlg>(CRebuildDlg::kIdCellSize)->ChangeValue("10"); });
  Click(script, "OK", ok);
  script.Start();
  double cellSize = 2.5;
  EXPECT_TRUE(RunRebuildDialog(frame, cellSize));
  EXPECT_FALSE(script.TimedOut()) << script.StuckAt();
  EXPECT_EQ(shownAtOpening, "2.5");
  EXPECT_EQ(cellSize, 10.0);
  const auto messages = recorder.Messages();
  ASSERT_EQ(messages.size(), 3u);
  for (const auto& message : messages) {
    EXPECT_EQ(message.text, "Please enter a number between 0.000001 and 100000.");
    EXPECT_EQ(message.kind, Ui::MessageKind::Warning);
  }
  // The headless check takes the same value.
  CRebuildModel model;
  EXPECT_FALSE(model.Accept("10").has_value());
  EXPECT_EQ(model.cellSize, cellSize);

  // Cancel leaves the value offered.
  CGuiScript cancel;
  WaitShown<CRebuildDlg>(cancel);
  Click(cancel, "Cancel", [] { return Shown<CRebuildDlg>()->FindWindow(wxID_CANCEL); });
  cancel.Start();
  EXPECT_FALSE(RunRebuildDialog(frame, cellSize));
  EXPECT_FALSE(cancel.TimedOut()) << cancel.StuckAt();
  EXPECT_EQ(cellSize, 10.0);
}

// --- file properties -------------------------------------------------------------------------------

std::vector<std::string> ChildTexts(wxTreeCtrl& tree, const wxTreeItemId& parent) {
  std::vector<std::string> texts;
  wxTreeItemIdValue cookie;
  for (wxTreeItemId item = tree.GetFirstChild(parent, cookie); item.IsOk(); item = tree.GetNextChild(parent, cookie)) {
    texts.push_back(tree.GetItemText(item).ToStdString());
  }
  return texts;
}

wxTreeItemId ChildNamed(wxTreeCtrl& tree, const wxTreeItemId& parent, const std::string& text) {
  wxTreeItemIdValue cookie;
  for (wxTreeItemId item = tree.GetFirstChild(parent, cookie); item.IsOk(); item = tree.GetNextChild(parent, cookie)) {
    if (tree.GetItemText(item) == text) return item;
  }
  return {};
}

TEST_F(DocumentDialogs, FilePropertiesOfAnEmptyModelShowExtentsNotSet) {
  Vyk::Test::CTempFolder folder("fileprops");
  const std::string path = folder.File("empty.zld");
  CZLD model;
  ASSERT_TRUE(model.Create(path));
  CFilePropertiesDialog dialog(frame, model, path, {"/charts/a.bnx"});
  EXPECT_EQ(dialog.GetId(), 202);
  EXPECT_EQ(dialog.GetTitle(), "File properties");
  EXPECT_EQ(dialog.Heading()->GetLabel(), wxString("File: " + path));
  wxTreeCtrl& tree = *dialog.Tree();
  const wxTreeItemId root = tree.GetRootItem();
  EXPECT_EQ(ChildTexts(tree, root),
            (std::vector<std::string>{"ZLD File information", "Imported KVDs", "External references"}));
  const wxTreeItemId info = ChildNamed(tree, root, "ZLD File information");
  const wxTreeItemId extents = ChildNamed(tree, info, "Extents");
  ASSERT_TRUE(extents.IsOk());
  EXPECT_EQ(ChildTexts(tree, extents),
            (std::vector<std::string>{"Extents: (not set)", "Deepest point: (not set) m",
                                      "Shallowest point: (not set) m", "Mean depth: (not set) m"}));
  EXPECT_EQ(ChildTexts(tree, ChildNamed(tree, root, "External references")),
            (std::vector<std::string>{"File reference: /charts/a.bnx"}));
  // The tree holds the model's texts, node for node.
  const auto nodes = BuildFilePropertiesTree(model, path, {"/charts/a.bnx"});
  std::vector<std::string> expected;
  for (const auto& node : nodes[0].children) expected.push_back(node.text);
  EXPECT_EQ(ChildTexts(tree, info), expected);

  CGuiScript script;
  script.Step("wait", [] {}, [&dialog] { return dialog.IsShownOnScreen(); });
  script.Step("settle", [] {});
  Click(script, "OK", [&dialog] { return dialog.FindWindow(wxID_OK); });
  script.Start();
  EXPECT_EQ(dialog.ShowModal(), wxID_OK);
  EXPECT_FALSE(script.TimedOut()) << script.StuckAt();
}

// --- annotation, export, name ---------------------------------------------------------------------

TEST_F(DocumentDialogs, AnnotationAndExportAndNameHandOverWhatWasChosen) {
  {
    CAnnotationDialog dialog(frame, {"Circle", "Flag", "Wreck"}, {1, "Old pipeline"});
    EXPECT_EQ(dialog.GetTitle(), "Edit annotation text");
    auto* symbol = dynamic_cast<wxChoice*>(dialog.FindWindow(CAnnotationDialog::kIdSymbol));
    auto* text = dynamic_cast<wxTextCtrl*>(dialog.FindWindow(CAnnotationDialog::kIdText));
    ASSERT_TRUE(symbol && text);
    EXPECT_EQ(symbol->GetSelection(), 1);
    EXPECT_EQ(text->GetValue(), "Old pipeline");
    EXPECT_TRUE(text->IsMultiLine());
    CGuiScript script;
    script.Step("wait", [] {}, [&dialog] { return dialog.IsShownOnScreen(); });
    script.Step("edit", [symbol, text] {
      symbol->SetSelection(2);
      text->ChangeValue("Wreck\nfound 2026");
    });
    Click(script, "OK", [&dialog] { return dialog.FindWindow(wxID_OK); });
    script.Start();
    EXPECT_EQ(dialog.ShowModal(), wxID_OK);
    EXPECT_FALSE(script.TimedOut()) << script.StuckAt();
    EXPECT_EQ(dialog.GetEdit().symbol, 2);
    EXPECT_EQ(dialog.GetEdit().text, "Wreck\nfound 2026");
  }
  {
    CExportAnnotationsDialog dialog(frame);
    EXPECT_EQ(dialog.GetTitle(), "Export annotations");
    auto* validation = dynamic_cast<wxCheckBox*>(dialog.FindWindow(CExportAnnotationsDialog::kIdValidation));
    ASSERT_NE(validation, nullptr);
    EXPECT_TRUE(dynamic_cast<wxCheckBox*>(dialog.FindWindow(CExportAnnotationsDialog::kIdGrid))->GetValue());
    EXPECT_FALSE(validation->GetValue());
    EXPECT_TRUE(dynamic_cast<wxCheckBox*>(dialog.FindWindow(CExportAnnotationsDialog::kIdLineBreaks))->GetValue());
    CGuiScript script;
    script.Step("wait", [] {}, [&dialog] { return dialog.IsShownOnScreen(); });
    script.Step("settle", [] {});
    Click(script, "validation", [validation] { return validation; }, [validation] { return validation->GetValue(); });
    Click(script, "OK", [&dialog] { return dialog.FindWindow(wxID_OK); });
    script.Start();
    EXPECT_EQ(dialog.ShowModal(), wxID_OK);
    EXPECT_FALSE(script.TimedOut()) << script.StuckAt();
    EXPECT_TRUE(dialog.GetChoice().gridAnnotations);
    EXPECT_TRUE(dialog.GetChoice().validationAnnotations);
    EXPECT_TRUE(dialog.GetChoice().removeLineBreaks);
  }
  {
    EXPECT_EQ(CEnterNameDialog(frame, {"", "x"}).GetTitle(), "Enter a name");
    CEnterNameDialog dialog(frame, {"New cleaning profile...", "My cleaning profile"});
    EXPECT_EQ(dialog.GetTitle(), "New cleaning profile...");
    EXPECT_EQ(dialog.GetId(), 224);
    auto* edit = dynamic_cast<wxTextCtrl*>(dialog.FindWindow(CEnterNameDialog::kIdName));
    ASSERT_NE(edit, nullptr);
    EXPECT_EQ(edit->GetValue(), "My cleaning profile");
    bool focused = false;
    CGuiScript script;
    script.Step("wait", [] {}, [&dialog] { return dialog.IsShownOnScreen(); });
    script.Step("settle", [] {});
    script.Step("note", [&] {
      focused = wxWindow::FindFocus() == edit;
      edit->ChangeValue("Harbour profile");
    });
    Click(script, "OK", [&dialog] { return dialog.FindWindow(wxID_OK); });
    script.Start();
    EXPECT_EQ(dialog.ShowModal(), wxID_OK);
    EXPECT_FALSE(script.TimedOut()) << script.StuckAt();
    EXPECT_TRUE(focused);
    EXPECT_EQ(dialog.GetEnteredName(), "Harbour profile");
  }
}

// --- surrounding polygon ---------------------------------------------------------------------------

TEST_F(DocumentDialogs, HullRefusesSmallValuesSilentlyAndHandsOverTheUsedOnes) {
  Ui::CRecordingUserInterface recorder;
  Ui::CScopedUserInterface scope(recorder);
  CHullDialog dialog(frame, sHullChoice{true, 5.0, true, 8.0});
  EXPECT_EQ(dialog.GetTitle(), "Calculate surrounding polygon");
  auto* tolerance = dynamic_cast<wxTextCtrl*>(dialog.FindWindow(CHullDialog::kIdTolerance));
  auto* link = dynamic_cast<wxTextCtrl*>(dialog.FindWindow(CHullDialog::kIdLinkDistance));
  auto* automatic = dynamic_cast<wxCheckBox*>(dialog.FindWindow(CHullDialog::kIdAutomatic));
  auto* optimise = dynamic_cast<wxCheckBox*>(dialog.FindWindow(CHullDialog::kIdOptimise));
  ASSERT_TRUE(tolerance && link && automatic && optimise);
  EXPECT_EQ(tolerance->GetValue(), "5.00");
  EXPECT_EQ(link->GetValue(), "8.0000");
  EXPECT_TRUE(tolerance->IsEnabled());
  EXPECT_FALSE(link->IsEnabled());

  bool stayedOpen = false;
  CGuiScript script;
  script.Step("wait", [] {}, [&dialog] { return dialog.IsShownOnScreen(); });
  script.Step("settle", [] {});
  Click(script, "automatic", [automatic] { return automatic; }, [link] { return link->IsEnabled(); });
  script.Step("too small", [tolerance, link] {
    tolerance->ChangeValue("0.19");
    link->ChangeValue("12.5");
  });
  Click(script, "OK", [&dialog] { return dialog.FindWindow(wxID_OK); });
  script.Step("look", [] { Vyk::Test::Settle(0); });
  script.Step("note", [&] { stayedOpen = dialog.IsShown(); });
  script.Step("acceptable", [tolerance] { tolerance->ChangeValue("1.5"); });
  Click(script, "OK", [&dialog] { return dialog.FindWindow(wxID_OK); });
  script.Start();
  EXPECT_EQ(dialog.ShowModal(), wxID_OK);
  EXPECT_FALSE(script.TimedOut()) << script.StuckAt();
  EXPECT_TRUE(stayedOpen);
  EXPECT_TRUE(recorder.Messages().empty());
  const sHullChoice& choice = dialog.GetChoice();
  EXPECT_TRUE(choice.optimise);
  EXPECT_EQ(choice.tolerance, 1.5);
  EXPECT_FALSE(choice.automaticLinkDistance);
  EXPECT_EQ(choice.maxLinkDistance, 12.5);
  // The model takes the same texts to the same record.
  CHullModel model(sHullChoice{true, 5.0, true, 8.0});
  ASSERT_TRUE(model.Accept(true, "1.5", false, "12.5"));
  EXPECT_EQ(model.choice.tolerance, choice.tolerance);
  EXPECT_EQ(model.choice.maxLinkDistance, choice.maxLinkDistance);
}

}  // namespace
