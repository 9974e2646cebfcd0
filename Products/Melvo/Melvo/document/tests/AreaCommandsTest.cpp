// The area repair and cube cleaning commands without windows: which areas they refuse (with the
// message), the question before a long run and its "Don't ask me again", what they change in the
// survey, and the refresh of the zoom grid over the area's extent with hints 2 and 6.

#include "AreaCommands.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "CleaningCommand.h"
#include "CleaningDialogModels.h"
#include "MainWindowMessages.h"
#include "MelvoData.h"
#include "MelvoOptions.h"
#include "MelvoPointBuffer.h"
#include "MelvoStrings.h"
#include "TempFolder.h"
#include "UpdateHints.h"
#include "UserInterface.h"
#include "ZLD.h"
#include "ZLDIterator.h"

using namespace Vyk;
using namespace Vyk::Melvo::Filters;
using VYK::ZLD2::CZLDIterator;
using VYK::ZLD2::SZLDSounding;

namespace {

// A flat seabed at -10 m over 40 x 40 m, a sounding every 0.5 m, with 16 spikes 6 m high at
// (5.1 + 10 i, 5.1 + 10 j).
struct AreaCommands : ::testing::Test {
  void SetUp() override {
    ASSERT_TRUE(Model().Create(folder.File("area.zld")));
    for (int i = 0; i < 80; ++i)
      for (int j = 0; j < 80; ++j) Add(i * 0.5, j * 0.5, -10.0);
    for (int i = 0; i < 4; ++i)
      for (int j = 0; j < 4; ++j) Add(5.1 + 10 * i, 5.1 + 10 * j, -4.0);
    ASSERT_TRUE(Model().EndImport());
    document.surveyPath = Model().GetPath();
    request.document = &document;
    request.buffer = buffer.get();
    request.mainWindow = &messages;
    request.hints = &hints;
    request.askBeforeLongOperations = &ask;
  }
  VYK::ZLD2::CZLD& Model() { return buffer->Data().Model(); }
  void Add(double x, double y, double z) {
    const uint8_t quality[4] = {30, 0, 30, 0};  // 0.3 m both ways
    ASSERT_TRUE(Model().AddSounding(x, y, z, quality, 1, 0, 0, 0));
  }
  // Rejected spikes, and the highest unrejected sounding.
  std::pair<int, double> Spikes() {
    int rejected = 0;
    double highest = -1e9;
    CZLDIterator it(Model());
    SZLDSounding s;
    for (bool more = it.First(s); more; more = it.Next(s)) {
      if (s.flags & 1) rejected += s.height > -5;
      else highest = std::max(highest, s.height);
    }
    return {rejected, highest};
  }
  static CRealPolygon Rect(double x1, double y1, double x2, double y2) {
    CRealPolygon p;
    p.SetRect(x1, y1, x2, y2);
    return p;
  }

  Vyk::Test::CTempFolder folder{"areacommands"};
  std::unique_ptr<CMelvoPointBuffer> buffer = std::make_unique<CMelvoPointBuffer>(16);
  CBasicFilterDocument document;
  CRecordingMainWindowMessages messages;
  CRecordingUpdateHints hints;
  bool ask = true;
  sAreaCommandRequest request;
  Ui::CRecordingUserInterface ui;
  Ui::CScopedUserInterface scope{ui};
};

TEST_F(AreaCommands, CubeCleaningAreaByTheSelector) {
  const CRealPolygon bufferPolygon = Rect(1, 2, 11, 12), selection = Rect(20, 20, 30, 35), none;
  struct Case {
    const char* name;
    int index;
    const CRealPolygon& bufferPolygon;
    const CRealPolygon& selection;
    bool taken;
    bool message;
    CRealRectPosUp expected;
  } cases[] = {
      {"slice box: not supported", 0, bufferPolygon, selection, false, true, {}},
      {"3-D view: the buffer polygon's extent", 1, bufferPolygon, selection, true, false, {1, 12, 11, 2}},
      {"3-D view without a polygon", 1, none, selection, false, false, {}},
      {"entire survey: the model's extent", 2, none, none, true, false, {0, 39.5, 39.5, 0}},
      {"selection: its extent", 3, bufferPolygon, selection, true, false, {20, 35, 30, 20}},
      {"selection empty", 3, bufferPolygon, none, false, false, {}},
      {"outside the selection: not supported", 4, bufferPolygon, selection, false, true, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ui.Clear();
    CRealRectPosUp rect;
    EXPECT_EQ(CubeCleaningArea(c.index, c.bufferPolygon, c.selection, *buffer, rect), c.taken);
    ASSERT_EQ(ui.Messages().size(), c.message ? 1u : 0u);
    if (c.message) {
      EXPECT_EQ(ui.Messages()[0].text, kTextAreaNotSupported);
    }
    if (c.taken) {
      EXPECT_DOUBLE_EQ(rect.x1, c.expected.x1);
      EXPECT_DOUBLE_EQ(rect.y1, c.expected.y1);
      EXPECT_DOUBLE_EQ(rect.x2, c.expected.x2);
      EXPECT_DOUBLE_EQ(rect.y2, c.expected.y2);
    }
  }
}

TEST_F(AreaCommands, CubeCleaningRejectsTheSpikesInsideTheRectangleAndRefreshes) {
  CCubeCleaningSettings settings;
  settings.Load(CMelvoOptions());
  std::string message;
  ASSERT_EQ(settings.Accept(message), CCubeCleaningSettings::EAccept::kAccepted) << message;
  CRealRectPosUp rect;
  ASSERT_TRUE(CubeCleaningArea(3, {}, Rect(0, 0, 20, 20), *buffer, rect));
  EXPECT_EQ(ExecuteCubeCleaningCommand(settings, rect, request), AreaCommandResult::Succeeded);
  EXPECT_EQ(Spikes().first, 4);  // the four spikes inside (0, 0)-(20, 20)
  EXPECT_TRUE(ui.Messages().empty());
  ASSERT_EQ(document.updatedAreas.size(), 1u);
  EXPECT_EQ(document.updatedAreas[0].x2, 20.0);
  EXPECT_EQ(hints.Hints(), (std::vector<int>{2, 6}));

  // Then the entire survey: every spike.
  ASSERT_TRUE(CubeCleaningArea(2, {}, {}, *buffer, rect));
  EXPECT_EQ(ExecuteCubeCleaningCommand(settings, rect, request), AreaCommandResult::Succeeded);
  EXPECT_EQ(Spikes().first, 16);
}

TEST_F(AreaCommands, CubeCleaningThatFailsSaysSoAndStillRefreshes) {
  CCubeCleaningSettings settings;
  settings.cellSize = -1.0;  // a value the filter refuses
  CRealRectPosUp rect(0, 20, 20, 0);
  EXPECT_EQ(ExecuteCubeCleaningCommand(settings, rect, request), AreaCommandResult::Failed);
  ASSERT_EQ(ui.Messages().size(), 1u);
  EXPECT_EQ(ui.Messages()[0].text, kTextErrorRunningFilter);
  EXPECT_EQ(ui.Messages()[0].caption, GetMelvoString(kStringError));
  EXPECT_EQ(Spikes().first, 0);
  EXPECT_EQ(hints.Hints(), (std::vector<int>{2, 6}));
}

TEST_F(AreaCommands, RepairAsksFirstThenSmoothsTheAreaOnly) {
  CRepairSettings settings;
  settings.radiusText = "2.0";
  ASSERT_FALSE(settings.Accept().has_value());
  // Outside the polygon selection is refused at once.
  EXPECT_EQ(ExecuteRepairCommand(settings, 4, Rect(0, 0, 20, 20), request), AreaCommandResult::Unsupported);
  ASSERT_EQ(ui.Messages().size(), 1u);
  EXPECT_EQ(ui.Messages()[0].text, kTextAreaNotSupported);

  // No: nothing runs, nothing is refreshed.
  ui.Clear();
  ui.ScriptAnswer(Ui::Answer::No);
  EXPECT_EQ(ExecuteRepairCommand(settings, 3, Rect(0, 0, 20, 20), request), AreaCommandResult::Declined);
  EXPECT_EQ(ui.Messages().size(), 1u);
  EXPECT_EQ(ui.Messages()[0].text, GetMelvoString(kStringLongOperation));
  EXPECT_TRUE(document.updatedAreas.empty());
  EXPECT_TRUE(hints.Hints().empty());
  EXPECT_EQ(Spikes().second, -4.0);
  EXPECT_TRUE(ask);

  // Yes with the box ticked: the spikes inside are pulled down, those outside stay; the flag is
  // cleared, so the next run does not ask.
  ui.Clear();
  ui.ScriptAnswer(Ui::Answer::Yes, true);
  EXPECT_EQ(ExecuteRepairCommand(settings, 3, Rect(0, 0, 20, 20), request), AreaCommandResult::Succeeded);
  EXPECT_FALSE(ask);
  ASSERT_EQ(messages.Messages().size(), 1u);  // 2675 before the run
  EXPECT_EQ(messages.Messages()[0].message, 2675u);
  CZLDIterator it(Model());
  SZLDSounding s;
  int raisedInside = 0, spikesOutside = 0;
  for (bool more = it.First(s); more; more = it.Next(s)) {
    const bool inside = s.x < 20 && s.y < 20;
    if (inside && s.height > -5) ++raisedInside;
    if (!inside && s.height > -5) ++spikesOutside;
  }
  EXPECT_EQ(raisedInside, 0);
  EXPECT_EQ(spikesOutside, 12);
  ASSERT_EQ(document.updatedAreas.size(), 1u);
  EXPECT_EQ(hints.Hints(), (std::vector<int>{2, 6}));
  ui.Clear();
  EXPECT_EQ(ExecuteRepairCommand(settings, 2, {}, request), AreaCommandResult::Succeeded);
  EXPECT_TRUE(ui.Messages().empty());  // not asked again
  EXPECT_EQ(document.updatedAreas.back().x2, 39.5);  // the model's extent
}

}  // namespace
