// The spot-sounding dialog run for the views: opened under a display, its class picked and OK or
// Cancel pressed, the flags it hands back for editing and for adding.

#include <gtest/gtest.h>
#include <wx/choice.h>
#include <wx/frame.h>

#include <optional>
#include <string>

#include "DlgEditSpotsounding.h"
#include "GuiActions.h"
#include "SpotSoundingDialog.h"
#include "ZLDSounding.h"

using namespace Vyk;
using namespace Vyk::Views;
using Vyk::Test::CGuiScript;

namespace {

struct sDialogCase {
  const char* name;
  SpotDialogUse use;
  uint16_t flags;        // the sounding's flags as the dialog gets them
  int pickClass;         // the class entry picked before the button; -1 leaves it as shown
  int button;            // wxID_OK or wxID_CANCEL
  bool shown;            // whether the dialog opens at all
  std::optional<uint16_t> expected;
};

class SpotSoundingDialog : public ::testing::TestWithParam<sDialogCase> {};

TEST_P(SpotSoundingDialog, HandsBackTheFlagsToStore) {
  const sDialogCase& c = GetParam();
  wxFrame* frame = new wxFrame(nullptr, wxID_ANY, "owner");
  ASSERT_TRUE(Vyk::Test::ShowFrame(*frame, 20, 20, 300, 200));
  VYK::ZLD2::SZLDSounding sounding;
  sounding.x = 1050.25;
  sounding.y = 2050.5;
  sounding.height = -5.125;
  sounding.tpeH = 0.25;
  sounding.tpeV = 0.5;
  sounding.flags = c.flags;

  bool opened = false;
  CGuiScript script;
  script.Step("wait", [] {}, [] { return Vyk::Test::FindShownTopLevel<CDlgEditSpotsounding>() != nullptr; });
  script.Step("answer", [&c, &opened] {
    CDlgEditSpotsounding* dialog = Vyk::Test::FindShownTopLevel<CDlgEditSpotsounding>();
    opened = true;
    EXPECT_EQ(dialog->Edit(CDlgEditSpotsounding::kEast)->GetValue(), "1050.25");
    EXPECT_EQ(dialog->Edit(CDlgEditSpotsounding::kTpuVertical)->GetValue(), "0.5000");
    if (c.pickClass >= 0) dialog->ClassChoice()->SetSelection(c.pickClass);
    wxCommandEvent click(wxEVT_BUTTON, c.button);
    click.SetEventObject(dialog->FindWindow(c.button));
    dialog->GetEventHandler()->ProcessEvent(click);
  });
  if (c.shown) script.Start();
  const std::optional<uint16_t> flags = RunSpotSoundingDialog(frame, sounding, nullptr, std::string(), c.use);
  EXPECT_EQ(opened, c.shown);
  EXPECT_EQ(flags, c.expected);
  frame->Destroy();
  Vyk::Test::Settle(20);
}

// Plain classes: 0 Deep (0x0400), 1 Shallow (0x0800), 2 Regular (none); a changed class clears
// 0x2C00 first.
INSTANTIATE_TEST_SUITE_P(
    Answers, SpotSoundingDialog,
    ::testing::Values(
        sDialogCase{"EditShallowToDeep", SpotDialogUse::kEdit, 0x0A00, 0, wxID_OK, true, uint16_t{0x0600}},
        sDialogCase{"EditUnchangedOkIsCancel", SpotDialogUse::kEdit, 0x0A00, -1, wxID_OK, true, std::nullopt},
        sDialogCase{"EditCancelled", SpotDialogUse::kEdit, 0x0A00, 0, wxID_CANCEL, true, std::nullopt},
        sDialogCase{"EditGoldenWithoutRecordNotShown", SpotDialogUse::kEdit, 0x1A00, 0, wxID_OK, false, std::nullopt},
        sDialogCase{"AddRegularUnchangedOk", SpotDialogUse::kAdd, 0x0200, -1, wxID_OK, true, uint16_t{0x0200}},
        sDialogCase{"AddAsShallow", SpotDialogUse::kAdd, 0x0200, 1, wxID_OK, true, uint16_t{0x0A00}},
        sDialogCase{"AddCancelled", SpotDialogUse::kAdd, 0x0200, 1, wxID_CANCEL, true, std::nullopt}),
    [](const ::testing::TestParamInfo<sDialogCase>& info) { return std::string(info.param.name); });

}  // namespace
