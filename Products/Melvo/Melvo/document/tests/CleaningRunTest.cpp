// Profile runs over small models with known flags: passes, failures, write-back, the status-bar
// messages, the cleaning log and the cleaning command.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <regex>

#include "CleaningCommand.h"
#include "CleaningLog.h"
#include "CleaningProfile.h"
#include "CleaningTestSupport.h"
#include "FilterFactory.h"
#include "MelvoDocTestSupport.h"
#include "MainWindowMessages.h"
#include "PointFilters.h"
#include "ProgressDialog.h"
#include "SmartReader.h"
#include "SpotSoundingCache.h"
#include "UpdateHints.h"
#include "UserInterface.h"

using namespace Vyk::Melvo::Filters;
using CleaningTest::Rectangle;

namespace {

// Tests add filters to the profile, run it over the whole model and then look at the soundings.
// The recording frame and progress window keep what the run reported, so order and content can be
// compared afterwards.
class CleaningRunTest : public CleaningTest::CModelFixture {
 protected:
  void SetUp() override {
    // Heights -(c + r) / 10 on 10 x 10: -1.8 .. 0.
    MakeModel(10, 10);
  }
  void Add(FilterKind kind, std::vector<ParameterValue> values = {}) {
    profile.AddEntry({FilterClasses()[kind].id, std::move(values)});
  }
  // The reader works on the fixture's buffer and document, and each run gets a new one, so it
  // always refers to the buffer in use at that moment.
  std::unique_ptr<SmartReader> Reader() {
    auto reader = std::make_unique<SmartReader>(buffer.get());
    reader->SetDocument(&document);
    reader->SetAreaKind(kAreaEntireSurvey);
    return reader;
  }
  bool Run(bool showProgress = true) {
    auto reader = Reader();
    // Without a delay the run does not wait before it closes the progress window.
    profile.SetCloseDelay(0);
    return profile.ExecuteProfile(*reader, showProgress, &frame, &window);
  }
  // Counts soundings with bit 0 of the flags set, read from the model, so it sees what was written
  // back and not just what a filter decided.
  int CountFlagged() {
    int n = 0;
    VYK::ZLD2::CZLDIterator it(Model());
    VYK::ZLD2::SZLDSounding s;
    for (bool more = it.First(s); more; more = it.Next(s)) n += s.flags & 1;
    return n;
  }

  CleaningProfile profile;
  Vyk::CRecordingMainWindowMessages frame;
  DocumentTest::CRecordingProgressWindow window;
};

}  // namespace

TEST_F(CleaningRunTest, RejectedPointsAreWrittenBack) {
  Add(kFilterClipBelow, {ParameterValue::Double(0xFFFF, -1.05)});  // c + r > 10.5: 36 soundings
  Add(kFilterClipAbove, {ParameterValue::Double(0xFFFF, -0.15)});  // c + r < 1.5: 3 soundings
  ASSERT_TRUE(Run());
  // No sounding lies beyond both limits, so the two counts add up: 36 + 3 = 39.
  EXPECT_EQ(CountFlagged(), 39);
  EXPECT_EQ(FlagsAt(9, 9), 1);
  EXPECT_EQ(FlagsAt(5, 5), 0);
  EXPECT_EQ(window.lines, (std::vector<std::string>{"Cleaning entire survey.", "Cleaning will take place in 1 passes.",
                                                    "Pass 1, running cleaning algorithms:", "- Clip below",
                                                    "- Clip above", "Done."}));
  // Apart from progress, the main window gets exactly three messages, and their order matters:
  // 0xA66 opens the run and 0xA67 ends it.
  const auto messages = frame.MessagesWithoutProgress();
  ASSERT_EQ(messages.size(), 3u);
  EXPECT_EQ(messages[0], (Vyk::sWindowMessage{0xA66, 0, 0}));
  EXPECT_EQ(messages[1], (Vyk::sWindowMessage{0xA68, 0, 150}));
  EXPECT_EQ(messages[2], (Vyk::sWindowMessage{0xA67, 0, 0}));
  // The file holds the verdicts.
  ASSERT_TRUE(Model().Close());
  ASSERT_TRUE(Model().Open(document.surveyPath, true));
  EXPECT_EQ(CountFlagged(), 39);
}

// The clip judges heights the shift has already changed: -(c + r) / 10 + 0.5 is above 0 for c + r
// up to 4, which is 1 + 2 + 3 + 4 + 5 = 15 soundings.
TEST_F(CleaningRunTest, HeightsChangeOnlyWhereAFilterSaysSo) {
  Add(kFilterZShift, {ParameterValue::Double(0xFFFF, 0.5)});
  Add(kFilterClipAbove, {ParameterValue::Double(0xFFFF, 0.0)});  // shifted heights above 0: c + r < 5
  ASSERT_TRUE(Run(false));
  EXPECT_EQ(CountFlagged(), 15);
  VYK::ZLD2::CZLDIterator it(Model());
  VYK::ZLD2::SZLDSounding s;
  // The stored height keeps the original value beside the current one, and rejected soundings are
  // shifted like the others.
  for (bool more = it.First(s); more; more = it.Next(s)) EXPECT_NEAR(s.height, s.storedHeight + 0.5, 1e-6);
  // With showProgress false nothing is written to the window, although one was passed in.
  EXPECT_TRUE(window.lines.empty());
  // Raw value puts everything back.
  profile.entries.clear();
  ASSERT_TRUE(profile.LoadBuiltIn(254));
  ASSERT_TRUE(Run(false));
  EXPECT_EQ(CountFlagged(), 0);
  // Exact equality holds because the stored height is put back as it is, not calculated by undoing
  // the shift. First starts the iterator over, so it can be used again after the run.
  for (bool more = it.First(s); more; more = it.Next(s)) EXPECT_EQ(s.height, s.storedHeight);
}

TEST_F(CleaningRunTest, SplineBetweenTwoClipsRunsInThreePassesAndFailsTheRunWithoutAZoomGrid) {
  // The fixture's document has no zoom grid, which the surface spline divides the area by: its
  // pass fails, the clips around it still run.
  Add(kFilterClipBelow, {ParameterValue::Double(0xFFFF, -1.05)});
  Add(kFilterSurfaceSpline, {ParameterValue::Integer(0x1000, kParamChoice, 2), ParameterValue::Double(0x1001, 0.0)});
  Add(kFilterClipAbove, {ParameterValue::Double(0xFFFF, -0.15)});
  // One failed pass makes the result false, yet what the other passes have written stays. A false
  // result does not mean that the survey is unchanged.
  EXPECT_FALSE(Run());
  EXPECT_EQ(CountFlagged(), 39) << "both clip passes ran";
  EXPECT_NE(std::find(window.lines.begin(), window.lines.end(), "Cleaning will take place in 3 passes."),
            window.lines.end());
  EXPECT_NE(std::find(window.lines.begin(), window.lines.end(), "Pass 3, running cleaning algorithms:"),
            window.lines.end());
  // The pass that fails must also give up its read lock, or later writers would wait on it.
  EXPECT_EQ(buffer->DataLock().ReaderCount(), 0);
}

TEST_F(CleaningRunTest, AFailedSetParameterSkipsItsPassOnly) {
  // Clip below takes its level as a double of eight bytes and gets a four-byte integer here.
  Add(kFilterClipBelow, {ParameterValue::Integer(0xFFFF, kParamInteger, 3)});  // wrong size: refused
  // The spline keeps the two clips in separate passes. Side by side they would share one, and the
  // refused parameter would stop the second clip as well.
  Add(kFilterSurfaceSpline, {});
  Add(kFilterClipAbove, {ParameterValue::Double(0xFFFF, -0.15)});
  EXPECT_FALSE(Run());
  EXPECT_EQ(CountFlagged(), 3) << "the first pass pulled nothing, the last ran";
  EXPECT_EQ(buffer->DataLock().ReaderCount(), 0);
}

// The refraction needs the transducer position of each sounding's ping even when its points reach
// it through another filter.
TEST_F(CleaningRunTest, RefractionBehindAClipAsksTheAreaReaderForTransducers) {
  // One ping per sounding (0..99), each with its transducer at (0.5, 0.5), at -1.0 for the first
  // 50 and -0.5 for the rest, and a refractor 0.25 below it: soundings below the refractor are
  // corrected, the others (some above their transducer) stay as they are.
  for (int i = 0; i < 100; ++i) {
    // Ping and transducer position are added in pairs, so both get the same index and the ping
    // number leads to the right position.
    ASSERT_GE(Model().AddPing(0, 0, 0, 0, 0.0, 0.0, 0, 0), 0);
    ASSERT_GE(Model().AddTransducerPosition(0.5, 0.5, i < 50 ? -1.0f : -0.5f), 0);
  }
  const double depth = 0.25, velocityCorrection = 20.0;
  // The heights are at most 0, so this clip rejects nothing. It is there to stand in front of the
  // refraction in the same pass.
  Add(kFilterClipAbove, {ParameterValue::Double(0xFFFF, 100.0)});
  Add(kFilterRefraction, {ParameterValue::Double(0x1001, depth), ParameterValue::Double(0x1002, velocityCorrection)});
  ASSERT_TRUE(Run(false));
  VYK::ZLD2::CZLDIterator it(Model());
  VYK::ZLD2::SZLDSounding s;
  int corrected = 0, moved = 0, aboveTransducer = 0;
  for (bool more = it.First(s); more; more = it.Next(s)) {
    SCOPED_TRACE(s.ping);
    const double tz = s.ping < 50 ? -1.0 : -0.5;
    double expected = s.storedHeight;
    // The refractor is at -1.0 - 0.25 = -1.25 for the first 50 pings and at -0.75 for the rest. A
    // height of -1.3 is corrected in either half, -1.0 only in the second.
    if (s.storedHeight < tz - depth) {
      // The expected height comes from the filter's own formula, so the test shows which soundings
      // are corrected and with which transducer, not that the formula is right.
      ASSERT_TRUE(FilterRefraction::CorrectedHeight(s.x, s.y, s.storedHeight, 0.5, 0.5, tz, depth,
                                                    velocityCorrection, expected));
      ++corrected;
      if (std::fabs(expected - s.storedHeight) > 0.05) ++moved;
    }
    if (s.storedHeight > tz) ++aboveTransducer;
    EXPECT_NEAR(s.height, expected, 0.006);
    // A sounding under the refractor may come up to the refractor at most; one above it may not
    // rise at all. The margin covers rounding of the written height.
    EXPECT_LE(s.height, std::max(s.storedHeight, tz - depth) + 0.006) << "no sounding is lifted";
  }
  // Without these counts the loop would also pass on a model where hardly any sounding needs a
  // correction.
  EXPECT_GT(corrected, 10);
  EXPECT_GT(moved, 5);
  EXPECT_GT(aboveTransducer, 10);
}

// A profile without entries is a failure, not a run that does nothing. The closing message 0xA67
// is still sent, as after a successful run.
TEST_F(CleaningRunTest, AnEmptyProfileFails) {
  EXPECT_FALSE(Run());
  const auto messages = frame.Messages();
  ASSERT_EQ(messages.size(), 3u);
  EXPECT_EQ(messages[2].message, 0xA67u);
}

TEST_F(CleaningRunTest, ProgressReachesTheMainWindowEveryTenThousandPulls) {
  buffer = std::make_unique<Vyk::CMelvoPointBuffer>(16);
  MakeModel(150, 150);  // 22500 soundings: two reports
  // The new model has its own path, and the document must name the same survey as the buffer.
  document.surveyPath = Model().GetPath();
  Add(kFilterClipAbove, {ParameterValue::Double(0xFFFF, 100.0)});
  ASSERT_TRUE(Run());
  std::vector<int64_t> progress;
  for (const auto& m : frame.Messages())
    if (m.message == 0xA69) progress.push_back(m.lParam);
  ASSERT_EQ(progress.size(), 2u);
  // The value is a percentage: 10000 of 22500 is about 44, and the second report at 20000 is about
  // 89. The bounds leave some room around the first.
  EXPECT_GT(progress[0], 30);
  EXPECT_LT(progress[0], 55);
  EXPECT_GT(progress[1], progress[0]);
}

TEST(CleaningLogTest, LinesAreDatedAndAppended) {
  Vyk::Test::CTempFolder dir;
  const std::string survey = dir.File("x.zld");
  // The log lies beside the survey and has its name, with the extension replaced.
  EXPECT_EQ(CleaningLogPath(survey), dir.File("x.log"));
  ASSERT_TRUE(AppendCleaningLog(survey, "Execute filter: one"));
  ASSERT_TRUE(AppendCleaningLog(survey, "two"));
  const std::string text = Vyk::Test::ReadText(dir.File("x.log"));
  // The whole text has to match, so the second call must add its line after the first, with its
  // own date and time, and nothing else may be in the file.
  const std::regex line(R"(\d\d/\d\d/\d{4} \d\d:\d\d:\d\d -> Execute filter: one\n\d\d/\d\d/\d{4} \d\d:\d\d:\d\d -> two\n)");
  EXPECT_TRUE(std::regex_match(text, line)) << text;
  // A folder that does not exist is not created; the call answers false.
  EXPECT_FALSE(AppendCleaningLog(dir.File("missing/x.zld"), "x"));
}

namespace {

// Runs the whole command on a profile found by name, with the question and error boxes answered by
// a recording user interface instead of a person.
class CleaningCommandTest : public CleaningRunTest {
 protected:
  void SetUp() override {
    // Must come first: the request keeps a plain pointer to the buffer that the base class
    // prepares. A test that replaces the buffer later has to set the request again.
    CleaningRunTest::SetUp();
    ::CSpotSoundingCache::ResetInstance();
    request.document = &document;
    request.buffer = buffer.get();
    request.mainWindow = &frame;
    request.hints = &hints;
    request.progressWindow = &window;
    request.closeDelayMs = 0;
  }
  CleaningResult RunEntry(const std::string& name) {
    // The list is built anew for each call, so profile files must be written to the folder before
    // RunEntry is called.
    CleaningProfileList list(dir.File("profiles"));
    const CleaningProfileEntry* entry = list.Find(name);
    EXPECT_NE(entry, nullptr);
    return ExecuteCleaningCommand(list, *entry, request);
  }
  std::string WorkFile() { return dir.File("survey.processing"); }

  sCleaningRequest request;
  Vyk::CRecordingUpdateHints hints;
  Vyk::Ui::CRecordingUserInterface ui;
  // Declared after ui because it refers to it: it is built later and destroyed first.
  Vyk::Ui::CScopedUserInterface scope{ui};
};

// Sees the work file and the suspended cache while points are written.
class CWatchHook : public CFilterHook {
 public:
  explicit CWatchHook(std::string workFile) : m_workFile(std::move(workFile)) {}
  void PointWritten(const FilterPoint&) override {
    ++points;
    // Once seen, the file stays noted; the later points cannot turn the answer back to false.
    sawWorkFile = sawWorkFile || std::filesystem::exists(m_workFile);
    sawSuspended = sawSuspended || ::CSpotSoundingCache::Instance().IsSuspended();
  }
  std::string m_workFile;
  // Static, because the request takes over the hook and the test has no pointer left to ask. The
  // values outlive a run, so a test that counts points must set the counter to zero first.
  inline static int points = 0;
  inline static bool sawWorkFile = false, sawSuspended = false;
};

}  // namespace

// Covers the command from stored file to log. While points are written the work file exists and
// the sounding cache is suspended; afterwards both must be undone.
TEST_F(CleaningCommandTest, RunsAStoredProfileAndCleansUpAfterIt) {
  std::filesystem::create_directories(dir.File("profiles"));
  CleaningProfile stored;
  stored.entries.push_back({FilterClasses()[kFilterClipBelow].id, {ParameterValue::Double(0xFFFF, -1.05)}});
  stored.description = "Deep ones";
  Vyk::Test::WriteBytes(dir.File("profiles/Deep.ryx"), stored.ToBytes());
  CWatchHook::points = 0;
  request.hook = std::make_unique<CWatchHook>(WorkFile());
  request.areaKind = kAreaInsidePolygon;
  request.area = Rectangle(0, 0, 10, 10);
  EXPECT_EQ(RunEntry("Deep"), CleaningResult::Succeeded);
  EXPECT_EQ(CountFlagged(), 36);
  // All 100 points are written back, not just the 36 that are rejected.
  EXPECT_EQ(CWatchHook::points, 100);
  EXPECT_TRUE(CWatchHook::sawWorkFile);
  EXPECT_TRUE(CWatchHook::sawSuspended);
  EXPECT_FALSE(std::filesystem::exists(WorkFile()));
  EXPECT_FALSE(::CSpotSoundingCache::Instance().IsSuspended());
  EXPECT_TRUE(ui.Messages().empty());
  ASSERT_EQ(document.updatedAreas.size(), 1u);
  EXPECT_EQ(document.updatedAreas[0].x2, 10.0);
  // The order of the two hints is part of the comparison.
  EXPECT_EQ(hints.Hints(), (std::vector<int>{2, 6}));
  const std::string log = Vyk::Test::ReadText(dir.File("survey.log"));
  // The log quotes the whole text of Describe, which is headed by the description "Deep ones" and
  // not by the file name "Deep".
  EXPECT_NE(log.find(" -> Execute filter: Deep ones\n-Clip below\n--Level: -1.05\n"), std::string::npos) << log;
  EXPECT_EQ(buffer->DataLock().ReaderCount(), 0);
}

TEST_F(CleaningCommandTest, OutsideThePolygonReachesTheOutermostSoundings) {
  std::filesystem::create_directories(dir.File("profiles"));
  CleaningProfile stored;
  stored.entries.push_back({FilterClasses()[kFilterDisablePoints].id, {}});
  Vyk::Test::WriteBytes(dir.File("profiles/All.ryx"), stored.ToBytes());
  request.areaKind = kAreaOutsidePolygon;
  // The holes are enough to describe this area; the request's own polygon stays unset. With 15 of
  // the 100 soundings in the hole, 85 are disabled.
  request.holes = {Rectangle(2, 2, 5.2, 7)};  // 15 soundings inside
  EXPECT_EQ(RunEntry("All"), CleaningResult::Succeeded);
  EXPECT_EQ(CountFlagged(), 85);
  EXPECT_EQ(FlagsAt(9, 9), 1) << "the sounding on the extent's corner";
}

TEST_F(CleaningCommandTest, AFilterForTheEntireSurveyAsksFirst) {
  std::filesystem::create_directories(dir.File("profiles"));
  CleaningProfile stored;
  stored.entries.push_back({FilterClasses()[kFilterDecimation].id, {}});
  Vyk::Test::WriteBytes(dir.File("profiles/Thin.ryx"), stored.ToBytes());
  request.areaKind = kAreaSliceBox;
  request.area = Rectangle(0, 0, 2, 2);
  // The answer has to be set before the run, as the question comes up inside the command.
  ui.ScriptAnswer(Vyk::Ui::Answer::No);
  EXPECT_EQ(RunEntry("Thin"), CleaningResult::Declined);
  // After a No the request is as it was, and no log has been started.
  EXPECT_EQ(request.areaKind, kAreaSliceBox);
  EXPECT_EQ(ui.Messages()[0].text, kTextEntireSurveyQuestion);
  EXPECT_FALSE(std::filesystem::exists(dir.File("survey.log")));
  ui.ScriptAnswer(Vyk::Ui::Answer::Yes);
  // The decimation runs over the entire survey.
  EXPECT_EQ(RunEntry("Thin"), CleaningResult::Succeeded);
  // Yes changes the area kind in the request itself, so a caller that uses the request again must
  // set its area anew.
  EXPECT_EQ(request.areaKind, kAreaEntireSurvey);
  EXPECT_FALSE(std::filesystem::exists(WorkFile()));
  EXPECT_FALSE(::CSpotSoundingCache::Instance().IsSuspended());
  EXPECT_GT(CountFlagged(), 0);
}

// The file ends after three bytes of the signature. The command reports that in one message box
// and stops before any view is told to update.
TEST_F(CleaningCommandTest, AProfileThatDoesNotLoadRunsNothing) {
  std::filesystem::create_directories(dir.File("profiles"));
  Vyk::Test::WriteBytes(dir.File("profiles/Broken.ryx"), std::vector<uint8_t>{'V', 'Y', 'K'});
  EXPECT_EQ(RunEntry("Broken"), CleaningResult::LoadFailed);
  ASSERT_EQ(ui.Messages().size(), 1u);
  EXPECT_EQ(ui.Messages()[0].text, "An error occurred loading the filter profile.");
  EXPECT_EQ(ui.Messages()[0].caption, "Error");
  EXPECT_TRUE(hints.Hints().empty());
  // A built-in runs from memory.
  EXPECT_EQ(RunEntry("On-line Flags for EM3000 Series"), CleaningResult::Succeeded);
}
