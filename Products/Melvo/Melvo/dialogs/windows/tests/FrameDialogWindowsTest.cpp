// The about box, the toolbar customising dialog, the validation size, the reference-level page
// and the export metadata form, each opened under a display and driven as the user would.

#include <gtest/gtest.h>
#include <wx/button.h>
#include <wx/frame.h>
#include <wx/statbmp.h>

#include <cstdlib>
#include <functional>

#include "FrameDialogWindows.h"
#include "GuiActions.h"
#include "MelvoStrings.h"
#include "ScopedRegistryFolder.h"
#include "TempFolder.h"
#include "UserInterface.h"

using namespace Vyk;

namespace {

// Dialogs are built on the owner frame, driven, and then checked through their controls, the
// stored settings and what ui recorded. ui is the current interface during each test, so messages
// can be counted and read afterwards.
class FrameDialogWindows : public ::testing::Test {
 protected:
  // If the frame does not come up, the fatal assertion makes googletest skip the test body, while
  // TearDown still runs.
  void SetUp() override {
    Ui::SetCurrent(&ui);
    frame = new wxFrame(nullptr, wxID_ANY, "owner");
    ASSERT_TRUE(Vyk::Test::ShowFrame(*frame, 20, 20, 500, 400));
  }
  // The current pointer is cleared while ui still exists, so it does not outlive the fixture.
  // wxWidgets only queues a top-level window for deletion on Destroy, hence the settling after it.
  void TearDown() override {
    Ui::SetCurrent(nullptr);
    frame->Destroy();
    Vyk::Test::Settle(50);
  }
  // Runs the modal dialog, doing `steps` from inside its loop.
  static int RunModal(wxDialog& dialog, std::function<void()> steps) {
    // ShowModal does not return until the dialog ends, so the steps are queued first and run from
    // its nested loop. They must finish with a click that closes the dialog, or the test stays
    // here.
    dialog.CallAfter([steps] { steps(); });
    return dialog.ShowModal();
  }
  // Sends the button event straight to the handler, so its effects are there when Click returns.
  // The enabled state is not consulted, which lets a test press a disabled button.
  static void Click(wxWindow& dialog, int id) {
    wxWindow* button = dialog.FindWindow(id);
    ASSERT_NE(button, nullptr);
    wxCommandEvent click(wxEVT_BUTTON, id);
    click.SetEventObject(button);
    button->GetEventHandler()->ProcessEvent(click);
  }
  std::vector<std::string> MessageTexts() const {
    std::vector<std::string> texts;
    for (const auto& shown : ui.Messages()) texts.push_back(shown.text);
    return texts;
  }

  Registry::CScopedRegistryFolder registry;
  Ui::CRecordingUserInterface ui;
  wxFrame* frame = nullptr;
};

TEST_F(FrameDialogWindows, AboutPrepareAndReferenceLevel) {
  {
    const char* bin = std::getenv("MELVO_TEST_BIN_DIR");
    // getenv gives null for an unset variable, and a std::string must not be built from null, so
    // this check has to precede the path.
    ASSERT_NE(bin, nullptr);
    CAboutBoxDlg about(frame, "Melvo", std::string(bin) + "/Unit.so");
    EXPECT_EQ(about.GetTitle(), "About Melvo");
    auto label = [&](int id) { return dynamic_cast<wxStaticText*>(about.Control(id))->GetLabel(); };
    EXPECT_EQ(label(CAboutBoxDlg::kNameId), "Melvo");
    EXPECT_EQ(label(CAboutBoxDlg::kVersionId), "Version 2.0.0.0 (Build 2.0.0.0)");
    EXPECT_EQ(label(CAboutBoxDlg::kLegalId), "Copyright (C) VYK");
    EXPECT_NE(dynamic_cast<wxStaticBitmap*>(about.Control(CAboutBoxDlg::kIconId)), nullptr);
  }
  struct Case {
    int32_t maximum;
    unsigned count;
    const char* selected;
  };
  // The limit is inclusive: 1000000 offers four sizes with 1000000 selected, while 999999 leaves
  // three and selects 750000.
  for (const Case& c : {Case{1000000, 4, "1000000"}, Case{999999, 3, "750000"}}) {
    SCOPED_TRACE(c.maximum);
    CPrepareSurveyDialog prepare(frame, c.maximum);
    EXPECT_EQ(prepare.GetTitle(), "Prepare survey for validation");
    EXPECT_EQ(prepare.Combo()->GetCount(), c.count);
    EXPECT_EQ(prepare.Combo()->GetStringSelection(), c.selected);
    EXPECT_TRUE(prepare.FindWindow(wxID_OK)->IsEnabled());
  }
  {
    // Choosing an entry and pressing OK gives its size.
    CPrepareSurveyDialog prepare(frame, 1000000);
    EXPECT_EQ(RunModal(prepare,
                       [&] {
                         prepare.Combo()->SetSelection(1);
                         // SetSelection raises no event, so the choice event a user's pick would
                         // cause is sent by hand.
                         wxCommandEvent choice(wxEVT_CHOICE, CPrepareSurveyDialog::kComboId);
                         choice.SetEventObject(prepare.Combo());
                         prepare.Combo()->GetEventHandler()->ProcessEvent(choice);
                         Click(prepare, wxID_OK);
                       }),
              wxID_OK);
    EXPECT_EQ(prepare.Chosen(), 500000);
  }
  {
    // Below the first size there is nothing to choose: OK is not offered and no -1 comes back.
    CPrepareSurveyDialog prepare(frame, 100000);
    EXPECT_EQ(prepare.Combo()->GetCount(), 0u);
    EXPECT_FALSE(prepare.FindWindow(wxID_OK)->IsEnabled());
    // The event reaches the disabled OK button all the same. Had it been acted on, the dialog
    // would have ended with wxID_OK instead of going on to Cancel.
    EXPECT_EQ(RunModal(prepare,
                       [&] {
                         Click(prepare, wxID_OK);  // ignored
                         Click(prepare, wxID_CANCEL);
                       }),
              wxID_CANCEL);
  }

  auto* page = new ReferenceLevel(frame);
  // Three decimals tell the display from the stored value: the edit shows -1.26, yet after the
  // rejected text the member is still -1.256, neither rounded nor overwritten.
  page->m_referenceLevel = -1.256;
  page->TransferDataToWindow();
  EXPECT_EQ(page->Edit()->GetValue(), "-1.26");
  page->Edit()->SetValue("abc");
  EXPECT_FALSE(page->TransferDataFromWindow());
  EXPECT_DOUBLE_EQ(page->m_referenceLevel, -1.256);
  EXPECT_EQ(MessageTexts(), (std::vector<std::string>{kReferenceLevelNotANumber}));
  // A leading number followed by other text is accepted, unlike text with no number in front.
  page->Edit()->SetValue("12.5 m");
  EXPECT_TRUE(page->TransferDataFromWindow());
  EXPECT_DOUBLE_EQ(page->m_referenceLevel, 12.5);
  page->Destroy();
}

TEST_F(FrameDialogWindows, CustomiseToolbar) {
  const std::vector<sToolbarButtonEntry> entries{
      {57601, false, "Open", 0, true},
      {0, true, "", 0, true},
      {32954, false, "Area list", 0, true},
  };
  auto barState = OpenBarStateSettings();
  CCustomizeToolbarDialog dialog(frame, 0xE800, entries, nullptr, *barState);
  EXPECT_EQ(dialog.GetTitle(), "Customize toolbar buttons");
  wxListCtrl* list = dialog.List();
  ASSERT_EQ(list->GetItemCount(), 3);
  EXPECT_EQ(list->GetItemText(1), "Separator");
  EXPECT_EQ(list->GetItemData(2), 2);
  wxListItem column;
  // GetColumn fills in just the parts named in the mask, so the text has to be asked for
  // beforehand.
  column.SetMask(wxLIST_MASK_TEXT);
  ASSERT_TRUE(list->GetColumn(0, column));
  EXPECT_EQ(column.GetText(), "Buttons");
  auto* enable = dialog.FindWindow(CCustomizeToolbarDialog::kEnableId);
  auto* disable = dialog.FindWindow(CCustomizeToolbarDialog::kDisableId);
  // With no hot row neither button is on offer; making row 0 hot turns on the disabling one alone.
  EXPECT_FALSE(enable->IsEnabled());
  EXPECT_FALSE(disable->IsEnabled());
  dialog.SetHotRow(0);
  EXPECT_FALSE(enable->IsEnabled());
  EXPECT_TRUE(disable->IsEnabled());
  dialog.SetHotRow(2);  // the area list holds a control: neither button
  EXPECT_FALSE(enable->IsEnabled());
  EXPECT_FALSE(disable->IsEnabled());

  // No row checked: string 163, the dialog stays; then the area list alone unchecked comes
  // back checked with string 158.
  const int result = RunModal(dialog, [&] {
    for (long i = 0; i < 3; ++i) list->CheckItem(i, false);
    Click(dialog, wxID_OK);
    // The click is handled before it returns, so an accepted OK would already have ended the modal
    // state here.
    EXPECT_TRUE(dialog.IsModal());
    list->CheckItem(0, true);
    list->CheckItem(1, true);
    Click(dialog, wxID_OK);
  });
  EXPECT_EQ(result, wxID_OK);
  EXPECT_EQ(MessageTexts(), (std::vector<std::string>{GetMelvoString(kStringCannotDisableAllButtons),
                                                      GetMelvoString(kStringButtonReEnabled)}));
  EXPECT_TRUE(list->IsItemChecked(2));
  // The settings are opened anew, so the checks below read what OK stored and not the state of
  // barState.
  auto stored = OpenBarStateSettings();
  EXPECT_TRUE(CCustomizeToolbarModel::IsVisible(*stored, 0xE800, entries[2], 2));
  int32_t value = 0;
  // The bar 0xE800 gives "e800" and the command 32954, which is 0x80ba, gives "000080ba".
  EXPECT_TRUE(stored->ReadInt("e800000080ba", value));  // "%04x%08x" of the area list
  EXPECT_EQ(value, 1);
}

TEST_F(FrameDialogWindows, MetadataFormHandsOverWhatTheFormAccepts) {
  Metadata::StoreRememberedPairs("Melvo", {{"Vessel", "Other"}, {"Depth", "12.34567"}});
  Vyk::Test::CTempFolder folder;
  const std::string path = folder.File(Metadata::MetadataConfiguration::kFileName);
  // As the checks below show, the second column sets the type (1 integer, 2 number, 3 date), the
  // third a preset value, the fourth marks an obligatory field and the fifth a read-only one.
  Vyk::Test::WriteText(path, "Vessel,0,Vessel,1,1\nOrder,1,,1,0\nDepth,2,,0,0\nDay,3,,0,0\n");
  Metadata::MetadataConfiguration configuration;
  ASSERT_TRUE(configuration.Load(path));

  Metadata::MetadataDialog dialog(configuration, frame);
  EXPECT_EQ(dialog.GetTitle(), "Set metadata");
  QGridCtrl* grid = dialog.Grid();
  // Four fields and a header row make five, so field i of the form sits in grid row i + 1.
  ASSERT_EQ(grid->GetNumberRows(), 5);
  EXPECT_EQ(grid->GetCellValue(0, 0), "Description");
  EXPECT_EQ(grid->GetCellValue(0, 1), "Value");
  // The preset value of the read-only field wins over the remembered "Other".
  EXPECT_EQ(grid->GetCellValue(1, 1), "Vessel");
  EXPECT_TRUE(grid->IsReadOnly(1, 1));
  EXPECT_TRUE(grid->IsReadOnly(2, 0));
  EXPECT_FALSE(grid->IsReadOnly(2, 1));
  EXPECT_EQ(grid->GetCellTextColour(1, 0), *wxRED);
  EXPECT_NE(grid->GetCellTextColour(3, 0), *wxRED);
  EXPECT_EQ(grid->GetCellValue(3, 1), "12.346");
  // The date cell is the grid's date cell, showing the form's own text.
  EXPECT_EQ(grid->GetCellValue(4, 1), dialog.Form().Rows()[3].value);
  ASSERT_NE(grid->GetCellInfo(4, 1), nullptr);
  EXPECT_EQ(grid->GetCellInfo(4, 1)->bits, GridCells::kShortDate);

  const int result = RunModal(dialog, [&] {
    Click(dialog, wxID_OK);  // Order, obligatory, is empty
    EXPECT_TRUE(dialog.IsModal());
    // A refused OK moves the cursor to the offending cell: Order is field 1, hence row 2.
    EXPECT_EQ(grid->GetGridCursorRow(), 2);
    grid->SetCellValue(2, 1, "x1");
    Click(dialog, wxID_OK);
    grid->SetCellValue(2, 1, "42");
    grid->SetCellValue(3, 1, "-.5");
    Click(dialog, wxID_OK);
  });
  ASSERT_EQ(result, wxID_OK);
  // Three presses of OK gave two messages, so the last one passed, with "-.5" accepted without a
  // digit before the point.
  ASSERT_EQ(ui.Messages().size(), 2u);
  EXPECT_EQ(ui.Messages()[0].text, "The obligatory field \"Order\" is not filled in");
  EXPECT_EQ(ui.Messages()[0].kind, Ui::MessageKind::Error);
  EXPECT_EQ(ui.Messages()[1].text, "The field \"Order\" should be an integer value");

  // The same cells through the headless form store the same pairs.
  const Metadata::Pairs fromWindow = Metadata::LoadRememberedPairs("Melvo");
  EXPECT_EQ(fromWindow, dialog.Result());
  Metadata::CMetadataForm form(configuration, "Melvo");
  // The form counts fields from 0 without the header, so these are grid rows 2 to 4. Vessel is
  // left alone because its value is preset.
  form.SetValue(1, "42");
  form.SetValue(2, "-.5");
  form.SetValue(3, dialog.Result()[3].second);
  // The date is taken from the dialog's result so that the two forms cannot differ in it.
  std::string message;
  std::size_t row = 0;
  ASSERT_TRUE(form.Accept(message, row));
  EXPECT_EQ(form.Result(), fromWindow);
  EXPECT_EQ(Metadata::LoadRememberedPairs("Melvo"), fromWindow);

  // Cancel gives nothing.
  Metadata::MetadataDialog* opened = nullptr;
  // RunMetadataForm creates its own dialog and blocks, so the click is queued on the frame and
  // looks the dialog up once the modal loop runs.
  frame->CallAfter([&] {
    opened = Vyk::Test::FindShownTopLevel<Metadata::MetadataDialog>();
    if (opened) Click(*opened, wxID_CANCEL);
  });
  EXPECT_FALSE(Metadata::RunMetadataForm(frame, configuration).has_value());
  // The dialog has been closed by now, so the pointer is just compared with null and must not be
  // dereferenced.
  EXPECT_NE(opened, nullptr);
}

}  // namespace
