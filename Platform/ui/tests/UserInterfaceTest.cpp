#include "UserInterface.h"

#include <gtest/gtest.h>

#include <thread>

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
