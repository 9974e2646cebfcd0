// The area repair as the 3-D view runs it: the repair dialog (its values stored in the options),
// then the repair over the area with the progress dialog; cancelled, nothing runs.

#include <gtest/gtest.h>
#include <wx/frame.h>
#include <wx/testing.h>

#include <memory>

#include "AreaCommandWindows.h"
#include "CleaningDialogWindows.h"
#include "FilterDocument.h"
#include "GuiActions.h"
#include "MelvoData.h"
#include "MelvoOptions.h"
#include "MelvoPointBuffer.h"
#include "TempFolder.h"
#include "UpdateHints.h"
#include "UserInterface.h"
#include "ZLD.h"
#include "SmartReader.h"
#include "ZLDIterator.h"

using namespace Vyk;
using namespace Vyk::Melvo::Filters;

namespace {

// Builds a flat survey with one spike and runs the same repair request twice, first with the
// dialog cancelled and then with it accepted. The cancelled run comes first so that the hint list
// is still empty when it is checked, and the second run's hints can be compared as a whole.
TEST(AreaCommandWindows, RepairDialogThenTheRunWithProgress) {
  Vyk::Test::CTempFolder folder{"repairwindow"};
  auto buffer = std::make_unique<CMelvoPointBuffer>(16);
  VYK::ZLD2::CZLD& model = buffer->Data().Model();
  // The model belongs to the buffer, so this reference is good only while the buffer lives.
  ASSERT_TRUE(model.Create(folder.File("repair.zld")));
  for (int i = 0; i < 20; ++i)
    for (int j = 0; j < 20; ++j) ASSERT_TRUE(model.AddSounding(i * 0.5, j * 0.5, -10.0, 0));
  // The grid covers 0 to 9.5 on both axes at height -10, so this sounding stands 6 above
  // everything around it.
  ASSERT_TRUE(model.AddSounding(5.1, 5.1, -4.0, 0));
  ASSERT_TRUE(model.EndImport());

  auto* frame = new wxFrame(nullptr, wxID_ANY, "owner");
  ASSERT_TRUE(Vyk::Test::ShowFrame(*frame, 20, 20, 400, 300));
  Ui::CRecordingUserInterface ui;
  Ui::CScopedUserInterface scope(ui);
  CBasicFilterDocument document;
  CRecordingUpdateHints hints;
  bool ask = false;
  // The request holds plain pointers to these locals, which therefore have to outlive both runs.
  sAreaCommandRequest request;
  request.document = &document;
  request.buffer = buffer.get();
  request.hints = &hints;
  request.askBeforeLongOperations = &ask;
  CMelvoOptions options;
  options.RepairAreaRadius = "2.000";

  std::optional<AreaCommandResult> result;
  wxTEST_DIALOG(result = RunRepairArea(frame, options, kAreaEntireSurvey, {}, request),
                wxExpectDismissableModal<CRepairFilterDialog>(wxID_CANCEL).Describe("repair, cancelled"));
  EXPECT_FALSE(result.has_value());
  EXPECT_TRUE(hints.Hints().empty());

  wxTEST_DIALOG(result = RunRepairArea(frame, options, kAreaEntireSurvey, {}, request),
                wxExpectDismissableModal<CRepairFilterDialog>(wxID_OK).Describe("repair"));
  // Stops the test here when there is no result, since the next line dereferences it.
  ASSERT_TRUE(result.has_value());
  EXPECT_EQ(*result, AreaCommandResult::Succeeded);
  EXPECT_EQ(hints.Hints(), (std::vector<int>{2, 6}));
  EXPECT_EQ(options.RepairAreaRadius, "2.000");  // the dialog's values went back to the options
  VYK::ZLD2::CZLDIterator it(model);
  VYK::ZLD2::SZLDSounding s;
  double highest = -1e9;
  for (bool more = it.First(s); more; more = it.Next(s)) highest = std::max(highest, s.height);
  // The untouched spike at -4 would fail this limit, while the flat grid at -10 passes.
  EXPECT_LT(highest, -5.0);  // the spike is smoothed away
  EXPECT_TRUE(ui.Messages().empty());
  // A top-level window is deleted later by the event loop, not within this call.
  frame->Destroy();
  Vyk::Test::Settle(50);
}

}  // namespace
