#include "UserInterface.h"

#include <gtest/gtest.h>

#include <memory>
#include <thread>
#include <type_traits>

using namespace Vyk::Ui;

TEST(UserInterface, ScriptedAnswersThenDefaults) {
  CRecordingUserInterface rec;
  CScopedUserInterface scope(rec);
  rec.ScriptAnswer(Answer::Yes);
  EXPECT_TRUE(AskYesNo("Overwrite?"));
  EXPECT_FALSE(AskYesNo("Overwrite again?"));  // script used up: default No
  EXPECT_EQ(Message("Done"), Answer::Ok);
  EXPECT_EQ(Message("Retry?", "Melvo", MessageKind::Error, Buttons::RetryCancel), Answer::Cancel);

  auto shown = rec.Messages();
  ASSERT_EQ(shown.size(), 4u);
  EXPECT_EQ(shown[0].text, "Overwrite?");
  EXPECT_EQ(shown[0].kind, MessageKind::Question);
  EXPECT_EQ(shown[0].answer, Answer::Yes);
  EXPECT_EQ(shown[3].kind, MessageKind::Error);
}

TEST(UserInterface, ScopeRestoresPreviousSink) {
  CRecordingUserInterface outer, inner;
  CScopedUserInterface a(outer);
  {
    CScopedUserInterface b(inner);
    Message("inner");
  }
  Message("outer");
  ASSERT_EQ(inner.Messages().size(), 1u);
  ASSERT_EQ(outer.Messages().size(), 1u);
  EXPECT_EQ(outer.Messages()[0].text, "outer");
}

TEST(UserInterface, ProgressCancelsFromTheNthReport) {
  CRecordingUserInterface rec;
  CScopedUserInterface scope(rec);
  rec.CancelAfter(3);
  EXPECT_TRUE(Progress(0.1, "a"));
  EXPECT_TRUE(Progress(0.2, "b"));
  EXPECT_FALSE(Progress(0.3, "c"));
  EXPECT_FALSE(Progress(0.4, "d"));
  auto reports = rec.ProgressReports();
  ASSERT_EQ(reports.size(), 4u);
  EXPECT_DOUBLE_EQ(reports[2].fraction, 0.3);
  EXPECT_EQ(reports[2].status, "c");
}

// One progress channel: an IProgress handed to core code reaches the process's sink with its
// three fields, and the sink's "stop" comes back through Update. A plain IProgress shows nothing
// and never stops; progress objects are deleted through the interface.
TEST(UserInterface, ProgressObjectReportsToTheSink) {
  static_assert(std::has_virtual_destructor_v<IProgress>);
  CRecordingUserInterface rec;
  CScopedUserInterface scope(rec);
  rec.CancelAfter(2);
  std::unique_ptr<IProgress> progress = std::make_unique<CUiProgress>();
  EXPECT_TRUE(progress->Update(ProgressInfo{0.25, "Reading sections", "Opening survey"}));
  EXPECT_FALSE(progress->Update(ProgressInfo{0.5, "Reading soundings", "Opening survey"}));
  const auto reports = rec.ProgressReports();
  ASSERT_EQ(reports.size(), 2u);
  EXPECT_DOUBLE_EQ(reports[0].fraction, 0.25);
  EXPECT_EQ(reports[0].status, "Reading sections");
  EXPECT_EQ(reports[0].title, "Opening survey");

  IProgress silent;
  EXPECT_TRUE(silent.Update(ProgressInfo{1.0, "done", ""}));
  EXPECT_EQ(rec.ProgressReports().size(), 2u);
}

TEST(UserInterface, RecordsFromManyThreads) {
  CRecordingUserInterface rec;
  CScopedUserInterface scope(rec);
  std::vector<std::thread> threads;
  for (int t = 0; t < 8; ++t)
    threads.emplace_back([] {
      for (int i = 0; i < 100; ++i) Progress(i / 100.0);
    });
  for (auto& th : threads) th.join();
  EXPECT_EQ(rec.ProgressReports().size(), 800u);
}

// File requests: the recording sink answers from its script, then cancels; the console sink
// cancels; a single-choice request never hands back more than one path.
TEST(UserInterface, FileRequestsAnsweredFromTheScriptThenCancelled) {
  std::vector<std::string> paths{"stale"};
  sOpenFilesRequest request{"Open", "KVD Files (*.kvd)|*.kvd||", "kvd", "", true};
  EXPECT_FALSE(ChooseFilesToOpen(request, paths));  // console sink
  EXPECT_TRUE(paths.empty());

  CRecordingUserInterface rec;
  CScopedUserInterface scope(rec);
  rec.ScriptFiles({"/a/1.kvd", "/a/2.kvd"});
  rec.ScriptFiles({"/b/1.kvd", "/b/2.kvd"});
  rec.ScriptFiles({});
  EXPECT_TRUE(ChooseFilesToOpen(request, paths));
  EXPECT_EQ(paths, (std::vector<std::string>{"/a/1.kvd", "/a/2.kvd"}));
  request.multiple = false;
  EXPECT_TRUE(ChooseFilesToOpen(request, paths));
  EXPECT_EQ(paths, (std::vector<std::string>{"/b/1.kvd"}));
  EXPECT_FALSE(ChooseFilesToOpen(request, paths));  // scripted cancel
  EXPECT_FALSE(ChooseFilesToOpen(request, paths));  // script used up
  EXPECT_TRUE(paths.empty());
  auto requests = rec.FileRequests();
  ASSERT_EQ(requests.size(), 4u);
  EXPECT_EQ(requests[0].filter, "KVD Files (*.kvd)|*.kvd||");
  EXPECT_EQ(requests[0].defaultExtension, "kvd");
  EXPECT_TRUE(requests[0].multiple);
}

// Save and folder requests: the console cancels; the recording sink answers them from the file
// script, in turn with open requests, and records each kind apart.
TEST(UserInterface, SaveAndFolderRequestsAreScriptedAndRecorded) {
  std::string path = "stale";
  EXPECT_FALSE(ChooseFileToSave({"Save", "Grid files (*.grd)|*.grd||", "grd", "/start", "", true}, path));
  EXPECT_TRUE(path.empty());
  EXPECT_FALSE(ChooseFolder({"Select export folder", ""}, path));

  CRecordingUserInterface rec;
  CScopedUserInterface scope(rec);
  rec.ScriptFiles({"/out/a.grd"});
  rec.ScriptFiles({"/out"});
  rec.ScriptFiles({"/in/b.grd"});
  rec.ScriptFiles({});
  EXPECT_TRUE(ChooseFileToSave({"Save", "Grid files (*.grd)|*.grd||", "grd", "/start", "", true}, path));
  EXPECT_EQ(path, "/out/a.grd");
  EXPECT_TRUE(ChooseFolder({"Select export folder", "/start"}, path));
  EXPECT_EQ(path, "/out");
  std::vector<std::string> paths;
  EXPECT_TRUE(ChooseFilesToOpen({"Open", "", "", "/start", false}, paths));
  EXPECT_EQ(paths, std::vector<std::string>{"/in/b.grd"});
  EXPECT_FALSE(ChooseFileToSave({}, path));  // scripted cancel
  EXPECT_TRUE(path.empty());
  ASSERT_EQ(rec.SaveRequests().size(), 2u);
  EXPECT_EQ(rec.SaveRequests()[0].filter, "Grid files (*.grd)|*.grd||");
  EXPECT_TRUE(rec.SaveRequests()[0].confirmOverwrite);
  ASSERT_EQ(rec.FolderRequests().size(), 1u);
  EXPECT_EQ(rec.FolderRequests()[0].title, "Select export folder");
  EXPECT_EQ(rec.FileRequests().size(), 1u);
  rec.Clear();
  EXPECT_TRUE(rec.SaveRequests().empty());
  EXPECT_TRUE(rec.FolderRequests().empty());
}

// The "Don't ask me again" question: the answer's number, with the tick as bit 0x01000000; a
// sink without that box (the console) answers No, never ticked.
TEST(UserInterface, DontAskAgainQuestionCarriesTheTickInItsAnswer) {
  struct sCase {
    const char* name;
    bool scripted;
    Answer answer;
    bool ticked;
    int expected;
  };
  const sCase cases[] = {
      {"yes ticked", true, Answer::Yes, true, 6 | 0x01000000},
      {"yes", true, Answer::Yes, false, 6},
      {"no ticked", true, Answer::No, true, 7 | 0x01000000},
      {"unscripted", false, Answer::Yes, false, 7},
  };
  for (const sCase& c : cases) {
    SCOPED_TRACE(c.name);
    CRecordingUserInterface rec;
    CScopedUserInterface scope(rec);
    if (c.scripted) rec.ScriptAnswer(c.answer, c.ticked);
    const int result = AskYesNoDontAskAgain("Rebuild the view?", "3-D");
    EXPECT_EQ(result, c.expected);
    EXPECT_EQ((result & ~kDontAskAgainBit) == static_cast<int>(Answer::Yes), c.answer == Answer::Yes && c.scripted);
    const auto shown = rec.Messages();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].kind, MessageKind::Question);
    EXPECT_EQ(shown[0].buttons, Buttons::YesNo);
    EXPECT_EQ(shown[0].dontAskAgain, c.ticked);
  }
  // A tick scripted for a plain question is ignored by it.
  CRecordingUserInterface rec;
  CScopedUserInterface scope(rec);
  rec.ScriptAnswer(Answer::Yes, true);
  EXPECT_TRUE(AskYesNo("Plain?"));
  EXPECT_FALSE(rec.Messages()[0].dontAskAgain);
  // Without a sink: No, and no tick.
  SetCurrent(nullptr);
  EXPECT_EQ(AskYesNoDontAskAgain("Console?"), static_cast<int>(Answer::No));
}

namespace {

TEST(UserInterface, ScopedStartFolderFillsRequestsThatNameNone) {
  Vyk::Ui::CRecordingUserInterface recorder;
  Vyk::Ui::CScopedUserInterface scope(recorder);
  Vyk::Ui::sOpenFilesRequest own;
  own.startFolder = "/own";
  std::vector<std::string> paths;
  {
    Vyk::Ui::CScopedStartFolder outer("/data/kvd");
    {
      Vyk::Ui::CScopedStartFolder inner("/data/inner");
      Vyk::Ui::ChooseFilesToOpen({}, paths);
    }
    Vyk::Ui::ChooseFilesToOpen({}, paths);
    Vyk::Ui::ChooseFilesToOpen(own, paths);  // a request's own folder wins
  }
  Vyk::Ui::ChooseFilesToOpen({}, paths);
  const auto requests = recorder.FileRequests();
  ASSERT_EQ(requests.size(), 4u);
  EXPECT_EQ(requests[0].startFolder, "/data/inner");
  EXPECT_EQ(requests[1].startFolder, "/data/kvd");
  EXPECT_EQ(requests[2].startFolder, "/own");
  EXPECT_EQ(requests[3].startFolder, "");
  EXPECT_EQ(Vyk::Ui::DefaultStartFolder(), "");
}

}  // namespace
