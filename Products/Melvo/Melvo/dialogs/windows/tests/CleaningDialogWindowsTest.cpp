// The area repair and cube cleaning settings dialogs opened under a display and driven: what
// they start with, their spin buttons, the values OK refuses and the record OK hands over.

#include <gtest/gtest.h>
#include <wx/button.h>
#include <wx/choice.h>
#include <wx/frame.h>
#include <wx/spinbutt.h>
#include <wx/textctrl.h>
#include <wx/uiaction.h>

#include <functional>

#include "CleaningDialogWindows.h"
#include "GuiActions.h"
#include "OwnedDialogTest.h"
#include "MelvoOptions.h"
#include "UserInterface.h"

using namespace Vyk;
using Vyk::Test::CGuiScript;

namespace {

class CleaningDialogWindows : public Vyk::Test::COwnedDialogTest {
 protected:
  // One step of a spin button, as its arrow sends it.
  template <class D>
  static void SpinStep(int id, bool up) {
    wxSpinButton* spin = Control<wxSpinButton, D>(id);
    wxSpinEvent event(up ? wxEVT_SPIN_UP : wxEVT_SPIN_DOWN, id);
    event.SetEventObject(spin);
    spin->ProcessWindowEvent(event);
  }
};

TEST_F(CleaningDialogWindows, RepairDialogSpinsRefusesSmallRadiusAndHandsOverItsRecord) {
  Ui::CRecordingUserInterface recorder;
  Ui::CScopedUserInterface scope(recorder);
  CMelvoOptions options;
  options.RepairAreaRadius = "1.0";
  options.RepairAreaAlgorithm = 1;
  options.RepairAreaAccuracy = 3;
  using D = CRepairFilterDialog;
  std::string afterSpin;
  CGuiScript script;
  WaitShown<D>(script);
  script.Step("opening", [&] {
    D* dialog = Shown<D>();
    EXPECT_EQ(dialog->GetId(), 272);
    EXPECT_EQ(dialog->GetTitle(), "Repair area");
    EXPECT_EQ((Control<wxChoice, D>(D::kWeightingId)->GetStringSelection()), "Average");
    EXPECT_EQ((Control<wxChoice, D>(D::kAccuracyId)->GetStringSelection()), "High accuracy");
    EXPECT_EQ((Control<wxChoice, D>(D::kAccuracyId)->GetCount()), 5u);
    SpinStep<D>(D::kSpinId, true);
    afterSpin = Control<wxTextCtrl, D>(D::kRadiusId)->GetValue().ToStdString();
    Control<wxTextCtrl, D>(D::kRadiusId)->ChangeValue("0.01");
  });
  const auto ok = [] { return Shown<D>() ? Shown<D>()->FindWindow(wxID_OK) : nullptr; };
  Click(script, "OK", ok, [&recorder] { return recorder.Messages().size() == 1; });
  script.Step("take 0.02, near, density", [] {
    Control<wxTextCtrl, D>(D::kRadiusId)->ChangeValue("0.02");
    Control<wxChoice, D>(D::kWeightingId)->SetSelection(0);
    Control<wxCheckBox, D>(D::kDensityId)->SetValue(true);
  });
  Click(script, "OK", ok);
  script.Start();
  CRepairSettings settings;
  EXPECT_TRUE(RunRepairFilterDialog(frame, options, settings));
  EXPECT_FALSE(script.TimedOut()) << script.StuckAt();
  EXPECT_EQ(afterSpin, "1.500");
  ASSERT_EQ(recorder.Messages().size(), 1u);
  EXPECT_EQ(recorder.Messages()[0].text, "The radius may not be 0.");
  // The record equals the one the headless model takes from the same input.
  CRepairSettings expected;
  expected.radiusText = "0.02";
  expected.weighting = 0;
  expected.accuracy = 3;
  expected.weighDensity = true;
  ASSERT_FALSE(expected.Accept());
  EXPECT_EQ(settings.radius, expected.radius);
  EXPECT_EQ(settings.weighting, expected.weighting);
  EXPECT_EQ(settings.accuracy, expected.accuracy);
  EXPECT_EQ(settings.weighDensity, expected.weighDensity);
  EXPECT_EQ(CRepairSettings::RepairMethod(settings.weighting), 1);
  EXPECT_EQ(options.RepairAreaRadius, "0.02");
  EXPECT_EQ(options.RepairAreaAlgorithm, 0);
  EXPECT_TRUE(options.RepairAreaWeighDensity);
}

TEST_F(CleaningDialogWindows, CubeCleaningDialogFloorsPriorityAndSearchRange) {
  Ui::CRecordingUserInterface recorder;
  Ui::CScopedUserInterface scope(recorder);
  CMelvoOptions options;
  options.UncertaintyCellSize = 2.0;
  options.UncertaintyToleranceAbove = 4.0;
  options.UncertaintyToleranceBelow = 2.0;
  using D = CSUCTSettingsDlg;
  using F = CCubeCleaningSettings;
  std::vector<std::string> spun;
  bool disabledUnderPriority = false, enabledUnderPosterior = false;
  CGuiScript script;
  WaitShown<D>(script);
  script.Step("opening", [&] {
    D* dialog = Shown<D>();
    EXPECT_EQ(dialog->GetId(), 283);
    EXPECT_EQ(dialog->GetTitle(), "Dorvel++ settings");
    EXPECT_EQ((Control<wxTextCtrl, D>(D::kCellSizeId)->GetValue()), "2.00");
    EXPECT_EQ((Control<wxTextCtrl, D>(D::kSearchMaxId)->GetValue()), "8.0000");
    EXPECT_EQ((Control<wxTextCtrl, D>(D::kMedianId)->GetValue()), "7");
    disabledUnderPriority = true;
    for (int id : {D::kSearchMinId, D::kSearchMaxId, D::kMedianId, D::kCaptureId})
      disabledUnderPriority = disabledUnderPriority && !Control<wxTextCtrl, D>(id)->IsEnabled();
    Control<wxTextCtrl, D>(D::kCellSizeId)->ChangeValue("0.70");
    SpinStep<D>(D::kCellSpinId, false);
    spun.push_back(Control<wxTextCtrl, D>(D::kCellSizeId)->GetValue().ToStdString());
    SpinStep<D>(D::kCellSpinId, false);
    spun.push_back(Control<wxTextCtrl, D>(D::kCellSizeId)->GetValue().ToStdString());
    Control<wxTextCtrl, D>(D::kCellSizeId)->ChangeValue("0.19");
  });
  const auto ok = [] { return Shown<D>() ? Shown<D>()->FindWindow(wxID_OK) : nullptr; };
  Click(script, "OK", ok, [&recorder] { return recorder.Messages().size() == 1; });
  script.Step("posterior, search 9 to 8", [&] {
    wxChoice* method = Control<wxChoice, D>(D::kMethodId);
    method->SetSelection(2);
    wxCommandEvent event(wxEVT_CHOICE, D::kMethodId);
    event.SetEventObject(method);
    event.SetInt(2);
    method->ProcessWindowEvent(event);
    enabledUnderPosterior = Control<wxTextCtrl, D>(D::kSearchMinId)->IsEnabled();
    Control<wxTextCtrl, D>(D::kCellSizeId)->ChangeValue("0.20");
    Control<wxTextCtrl, D>(D::kSearchMinId)->ChangeValue("9");
  });
  Click(script, "OK", ok);
  script.Step("still open, silent", [] { Control<wxTextCtrl, D>(D::kSearchMinId)->ChangeValue("2"); },
              [] { return Shown<D>() != nullptr; });
  Click(script, "OK", ok);
  script.Start();
  F settings;
  EXPECT_TRUE(RunCubeCleaningDialog(frame, options, settings));
  EXPECT_FALSE(script.TimedOut()) << script.StuckAt();
  EXPECT_EQ(spun, (std::vector<std::string>{"0.20", "0.20"}));
  EXPECT_TRUE(disabledUnderPriority);
  EXPECT_TRUE(enabledUnderPosterior);
  ASSERT_EQ(recorder.Messages().size(), 1u);
  EXPECT_EQ(recorder.Messages()[0].text, "The cell size value is too small.");

  F expected;
  expected.Load(CMelvoOptions());
  expected.text[F::kCellSize] = "0.20";
  expected.text[F::kAbove] = "4.00";
  expected.text[F::kBelow] = "2.00";
  expected.text[F::kSearchMin] = "2";
  expected.method = 2;
  std::string message;
  ASSERT_EQ(expected.Accept(message), F::EAccept::kAccepted);
  EXPECT_EQ(settings.cellSize, expected.cellSize);
  EXPECT_EQ(settings.above, expected.above);
  EXPECT_EQ(settings.below, expected.below);
  EXPECT_EQ(settings.cube.method, 2);
  EXPECT_EQ(settings.cube.minContext, expected.cube.minContext);
  EXPECT_EQ(settings.cube.maxContext, expected.cube.maxContext);
  EXPECT_EQ(settings.cube.queueLength, expected.cube.queueLength);
  EXPECT_EQ(options.UncertaintyCellSize, 0.2);
}

}  // namespace
