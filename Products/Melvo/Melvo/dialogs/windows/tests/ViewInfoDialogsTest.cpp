// The box, light and slice information dialogs in real windows: values typed and applied, quick
// tools, sliders, and the messages their owner receives.

#include <gtest/gtest.h>
#include <wx/button.h>
#include <wx/slider.h>
#include <wx/textctrl.h>

#include <cmath>
#include <vector>

#include "GuiActions.h"
#include "ViewInfoDialogs.h"

using namespace Vyk;
using Vyk::Test::CGuiScript;

namespace {

// Keeps what the dialogs report in the order it comes in. The scripts wait on the number of
// messages to know that a click has taken effect, and the test compares the whole list at the end.
struct CRecordingOwner : IViewDialogOwner {
  std::vector<std::pair<uint32_t, int64_t>> messages;
  void OnViewDialogMessage(uint32_t message, int64_t wParam) override { messages.emplace_back(message, wParam); }
};

// Runs the script to its end or to its time-out. Watching both lets a stuck script fail at once
// with the name of its step, instead of using up the 30 seconds.
void RunScript(CGuiScript& script) {
  script.Step("done", [] {});
  script.Start();
  EXPECT_TRUE(Vyk::Test::WaitFor([&script] { return script.Finished() || script.TimedOut(); }, 30000));
  EXPECT_FALSE(script.TimedOut()) << "stuck at " << script.StuckAt();
}

void Click(CGuiScript& script, wxWindow* button, std::function<bool()> until) {
  script.MoveTo(button, 6, 6).LeftDown().LeftUp(std::move(until));
}

}  // namespace

TEST(ViewInfoDialogs, BoxAndLightPostToTheirOwnerAndSliceInfoShowsTexts) {
  CRecordingOwner owner;
  auto* box = new CBoxPropertiesDialog(nullptr, owner, 1000, 2000, -10, 3);
  OptionPages::sBox start;
  start.width = 20, start.height = 6, start.length = 40, start.heading = 10;
  box->SetBox(start);
  box->SetPosition(wxPoint(30, 30));
  box->Show();
  ASSERT_TRUE(Vyk::Test::WaitFor([&] { return box->IsShownOnScreen(); }, 15000));
  Vyk::Test::Settle(100);
  // The height edit shows the stored height divided by 3: 6 reads 2.00, and the 10 typed further
  // down is stored as 30.
  EXPECT_EQ(box->Edit(CBoxPropertiesDialog::kIdH)->GetValue(), "2.00");
  EXPECT_EQ(box->Edit(CBoxPropertiesDialog::kIdE)->GetValue(), "1000.00");

  CGuiScript script;
  script.Step("heading", [&] {
    box->Edit(CBoxPropertiesDialog::kIdHeading)->SetFocus();
    box->Edit(CBoxPropertiesDialog::kIdHeading)->SelectAll();
  });
  script.Key('-').Key('3').Key('0');
  Click(script, box->FindWindow(CBoxPropertiesDialog::kIdApplyPosition), [&] { return owner.messages.size() == 1; });
  // The typed -30 is brought into a full turn when applied: -30 + 360 = 330.
  script.Step("check heading", [] {}, [&] { return box->Box().heading == 330; });
  // The flip adds half a turn: 330 + 180 - 360 = 150, the heading checked after the script.
  Click(script, box->FindWindow(CBoxPropertiesDialog::kIdFlip), [&] { return owner.messages.size() == 2; });
  script.Step("size", [&] {
    box->Edit(CBoxPropertiesDialog::kIdH)->SetFocus();
    box->Edit(CBoxPropertiesDialog::kIdH)->SelectAll();
  });
  script.Key('1').Key('0');
  Click(script, box->FindWindow(CBoxPropertiesDialog::kIdApplySize), [&] { return owner.messages.size() == 3; });
  Click(script, box->FindWindow(CBoxPropertiesDialog::kIdReset), [&] { return owner.messages.size() == 4; });
  Click(script, box->FindWindow(wxID_CANCEL), [&] { return owner.messages.size() == 5; });
  RunScript(script);
  EXPECT_DOUBLE_EQ(box->Box().heading, 150);
  EXPECT_DOUBLE_EQ(box->Box().height, 30);
  EXPECT_EQ(box->Edit(CBoxPropertiesDialog::kIdH)->GetValue(), "10.00");
  EXPECT_EQ(box->Edit(CBoxPropertiesDialog::kIdHeading)->GetValue(), "150.00");
  // Both applies and the flip send 2680 with 0, the reset sends the same message with 1, and
  // Cancel sends 2679.
  const std::vector<std::pair<uint32_t, int64_t>> expected = {{2680, 0}, {2680, 0}, {2680, 0}, {2680, 1}, {2679, 0}};
  EXPECT_EQ(owner.messages, expected);
  box->Destroy();

  owner.messages.clear();
  auto* light = new CLightingPropertiesDialog(nullptr, owner, 0.75, -1, 0.2);
  light->Show();
  ASSERT_TRUE(Vyk::Test::WaitFor([&] { return light->IsShownOnScreen(); }, 15000));
  // atan2(-1, 0.75) + 360 degrees, and the light from above shown with a negative sign.
  EXPECT_EQ(light->AzimuthSlider()->GetValue(), 306);
  // The angle is -53.1301 + 360 = 306.8699; the edit shows four decimals while the slider drops
  // the fraction.
  EXPECT_EQ(light->AzimuthEdit()->GetValue(), "306.8699");
  // wxSlider::SetValue sends no event, so the event a drag would cause is built here and handed to
  // the slider's handlers.
  auto move = [&](wxSlider* slider, int value) {
    slider->SetValue(value);
    wxCommandEvent event(wxEVT_SLIDER, slider->GetId());
    event.SetEventObject(slider);
    event.SetInt(value);
    slider->GetEventHandler()->ProcessEvent(event);
  };
  move(light->ElevationSlider(), 90);
  EXPECT_NEAR(light->Z(), 0.0, 1e-12);
  // The slider runs against the elevation: position 90 gave z = 0, and position 0 gives z = -1,
  // shown as 90 degrees.
  move(light->ElevationSlider(), 0);
  EXPECT_NEAR(light->Z(), -1.0, 1e-9);
  EXPECT_EQ(light->ElevationEdit()->GetValue(), "90.0000");
  CGuiScript close;
  // Both slider messages must have arrived first, so that a third one can only come from OK.
  close.Step("wait", [] {}, [&] { return owner.messages.size() == 2; });
  Click(close, light->FindWindow(wxID_OK), [&] { return owner.messages.size() == 3; });
  RunScript(close);
  EXPECT_EQ(owner.messages, (std::vector<std::pair<uint32_t, int64_t>>{{2683, 0}, {2683, 0}, {2682, 0}}));
  light->Destroy();

  auto* info = new CSliceViewInfoDialog(nullptr);
  OptionPages::sSliceInfo s;
  s.e = 100.25, s.hasPing = true, s.flags = 1, s.beam = 12, s.vessel = "Hydro";
  info->SetInfo(s);
  EXPECT_EQ(info->Text(1072), "100.250");
  EXPECT_EQ(info->Text(1085), "D");
  EXPECT_EQ(info->Text(1084), "12");
  EXPECT_EQ(info->Text(1093), "Hydro");
  info->Destroy();
  Vyk::Test::Settle(50);
}
