// The height profile dialog opened under a display and driven: its switches reach the graph, the
// zoom buttons are hidden, and Export writes the file the headless export writes.

#include <gtest/gtest.h>
#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/frame.h>
#include <wx/radiobut.h>
#include <wx/textctrl.h>
#include <wx/uiaction.h>

#include "ExportDialogWindows.h"
#include "GuiActions.h"
#include "MelvoOptions.h"
#include "ProfileDialogWindow.h"
#include "TempFolder.h"
#include "UserInterface.h"

using namespace Vyk;
using Vyk::Test::CGuiScript;

namespace {

// The test drives the profile dialog in two ways: hand-made checkbox events check that the
// switches reach the graph, and a prepared script of mouse steps answers the options dialog that
// Export opens. The recorder stands in for the file chooser, so its answer must be queued before
// Export asks for it. The script must also be started before Export, which does not come back
// until the options dialog is closed. The written file is then compared with heights worked out
// from a straight slope.
TEST(ProfileDialogWindow, SwitchesHiddenZoomAndExport) {
  wxFrame* frame = new wxFrame(nullptr, wxID_ANY, "owner");
  ASSERT_TRUE(Vyk::Test::ShowFrame(*frame, 20, 20, 500, 400));
  Ui::CRecordingUserInterface recorder;
  Ui::CScopedUserInterface scope(recorder);
  Vyk::Test::CTempFolder folder;
  CMelvoOptions options;
  options.AsciiPath = folder.Path().string();
  sProfileGraph profile;
  sProfileGraphSegment segment;
  segment.endX = 12;
  // Two points are enough: the height falls by 1 for each unit of distance, from -1 at 0 to -13 at
  // 12, so the points at 5 and 10 have to be interpolated.
  for (double d : {0.0, 12.0}) segment.points.push_back({d, 100.0, -1.0 - d, d});
  profile.segments.push_back(segment);

  const std::string target = folder.File("profile.pts");
  recorder.ScriptFiles({target});
  wxUIActionSimulator simulator;
  using P = CExportProfileAsciiDialog;
  CGuiScript script;
  script.Step("wait", [] {}, [] { return Vyk::Test::FindShownTopLevel<P>() != nullptr; });
  script.Step("every 5 m", [] {
    P* dialog = Vyk::Test::FindShownTopLevel<P>();
    static_cast<wxRadioButton*>(dialog->FindWindow(P::kEveryId))->SetValue(true);
    static_cast<wxTextCtrl*>(dialog->FindWindow(P::kDistanceId))->ChangeValue("5");
  });
  script.Step("move to OK", [&simulator] {
    wxWindow* ok = Vyk::Test::FindShownTopLevel<P>()->FindWindow(wxID_OK);
    simulator.MouseMove(ok->ClientToScreen(wxPoint(ok->GetSize().x / 2, ok->GetSize().y / 2)));
  });
  script.Step("press OK", [&simulator] { simulator.MouseDown(wxMOUSE_BTN_LEFT); });
  // The step is done only when the options dialog has gone, so a click that missed OK shows up as
  // a stuck script.
  script.Step("release OK", [&simulator] { simulator.MouseUp(wxMOUSE_BTN_LEFT); },
              [] { return Vyk::Test::FindShownTopLevel<P>() == nullptr; });

  {
    // The dialog lives on the stack as a child of the frame, so its block must end before the
    // frame is destroyed, or the frame would delete it as well.
    CMelvoProfileDialog dialog(frame, profile, options, nullptr);
    EXPECT_EQ(dialog.GetId(), 285);
    EXPECT_EQ(dialog.GetTitle(), "Profile");
    for (int id : {CMelvoProfileDialog::kZoomInId, CMelvoProfileDialog::kZoomOutId, CMelvoProfileDialog::kResetId})
      EXPECT_FALSE(dialog.FindWindow(id)->IsShown());
    auto* vertical = static_cast<wxCheckBox*>(dialog.FindWindow(CMelvoProfileDialog::kVerticalId));
    EXPECT_FALSE(vertical->GetValue());  // the graph fills vertically at start
    // SetValue sends no event, so the click's event is built and sent by hand; without it the
    // graph would not hear of the change.
    vertical->SetValue(true);
    wxCommandEvent toggle(wxEVT_CHECKBOX, CMelvoProfileDialog::kVerticalId);
    toggle.SetEventObject(vertical);
    vertical->ProcessWindowEvent(toggle);
    // This switch works in reverse: ticking the box turns the vertical fill off. The noise box
    // below maps directly.
    EXPECT_FALSE(dialog.Graph()->Painter().verticalFill);
    auto* noise = static_cast<wxCheckBox*>(dialog.FindWindow(CMelvoProfileDialog::kNoiseId));
    EXPECT_TRUE(noise->GetValue());
    noise->SetValue(false);
    wxCommandEvent noiseToggle(wxEVT_CHECKBOX, CMelvoProfileDialog::kNoiseId);
    noiseToggle.SetEventObject(noise);
    noise->ProcessWindowEvent(noiseToggle);
    EXPECT_FALSE(dialog.Graph()->Painter().noiseMargin);

    script.Start();
    EXPECT_TRUE(dialog.Export());
    EXPECT_FALSE(script.TimedOut()) << script.StuckAt();
  }
  ASSERT_EQ(recorder.SaveRequests().size(), 1u);
  EXPECT_EQ(recorder.SaveRequests()[0].filter, CMelvoProfileDialog::kExportFilter);
  // Steps of 5 along a length of 12 give 0, 5 and 10, with heights -1, -6 and -11; the end at 12
  // gets no line.
  EXPECT_EQ(Vyk::Test::ReadText(target), "0.0000,100.0000,-1.00\r\n5.0000,100.0000,-6.00\r\n10.0000,100.0000,-11.00\r\n");
  frame->Destroy();
  Vyk::Test::Settle(50);
}

}  // namespace
