// The error log: messages reach an installed sink, or else one line each in "FaultLog.txt" of
// the user's data folder.

#include "FaultLogLib.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "ScopedEnvironment.h"
#include "TempFolder.h"

using namespace Vyk::Test;

TEST(FaultLog, ASinkReceivesEveryRecordedMessage) {
  std::vector<sFaultLogMessage> seen;
  SetFaultLogSink([&](const sFaultLogMessage& m) { seen.push_back(m); });
  {
    // The first argument is the lowest message type the log passes on: with 1 the error arrives
    // and the debug message is dropped, so one entry is expected below.
    std::unique_ptr<CFaultLogLib> log(new CFaultLogLib(1, 1, 1));
    log->FaultLogLib(MT_ERROR, "ReckonLib", "ReadFile", "Failed to open file x", 0xFFFFFFFFul);
    log->FaultLogLib(MT_DEBUG, "ReckonLib", "ReadFile", "below the minimum type", 0);
  }
  // The sink refers to the local vector, so it has to be removed before that vector goes out of
  // scope; the next test also needs to run without a sink.
  SetFaultLogSink(nullptr);
  ASSERT_EQ(seen.size(), 1u);
  EXPECT_EQ(seen[0].type, 2);
  EXPECT_EQ(seen[0].module, "ReckonLib");
  EXPECT_EQ(seen[0].function, "ReadFile");
  EXPECT_EQ(seen[0].text, "Failed to open file x");
  EXPECT_EQ(seen[0].code, 0xFFFFFFFFu);
}

TEST(FaultLog, WithoutASinkMessagesAreAppendedToTheUsersLogFile) {
  CTempFolder folder("faultlog");
  CScopedEnvironment env;
  // Moves the user's data folder into the temporary one, so the test neither reads nor extends a
  // real log. It must come before the path is asked for.
  env.Set("XDG_DATA_HOME", folder.Path().c_str());
  const std::string path = folder.File("VYK/FaultLog.txt");
  EXPECT_EQ(FaultLogFilePath(), path);
  CFaultLogLib log(0, 1, 1);
  log.FaultLogLib(MT_INFORMATION, "ReckonLib", "CreateTriangles", "Nr of points = 3", 0xFFFFFFFFul);
  log.FaultLogLib(MT_FATAL, "ReckonLib", "PutDos", "two\tlines\r\nhere", 5);
  const std::string text = ReadText(path);
  const std::size_t first = text.find('\n');
  ASSERT_NE(first, std::string::npos);
  // The second part runs to the end of the file, so comparing it also shows that nothing follows
  // the second message.
  const std::string line1 = text.substr(0, first), line2 = text.substr(first + 1);
  // The time stamp, then the fields.
  ASSERT_EQ(line1.size() > 21 ? line1[20] : 0, '\t') << line1;
  EXPECT_EQ(line1.substr(21), "information\tReckonLib\tCreateTriangles\tNr of points = 3\tFFFFFFFF");
  // Tab, carriage return and line feed each become one space, hence two spaces before "here"; this
  // keeps a message on one line and its fields separable. The code is padded to eight hex digits.
  EXPECT_EQ(line2.substr(21), "fatal\tReckonLib\tPutDos\ttwo lines  here\t00000005\n");

  // A log that writes nothing to the file, and the break number and window it keeps.
  CFaultLogLib quiet(0, 0, 4);
  quiet.FaultLogLib(MT_ERROR, "m", "f", "t", 0);
  EXPECT_EQ(ReadText(path), text);
  EXPECT_EQ(quiet.GetBreakNumber(), 4);
  // The return value is not the new number: it gives 1 while the number goes from 4 to 5.
  EXPECT_EQ(quiet.IncreaseBreakNumber(), 1);
  EXPECT_EQ(quiet.GetBreakNumber(), 5);
  quiet.Reset(0);
  EXPECT_EQ(quiet.GetBreakNumber(), 0);
  int window = 0;
  quiet.SetWindow(&window);
  EXPECT_EQ(quiet.GetWindow(), &window);
}
