// The process-wide log: filter, prefixes, the log file's banners and line layout, message boxes,
// console echo and use from several threads.

#include "Logging.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <stdlib.h>
#include <time.h>

#include <ctime>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <thread>
#include <vector>

#include "FormatString.h"
#include "TempFolder.h"
#include "UserInterface.h"

namespace fs = std::filesystem;
using namespace Vyk;

namespace {

const std::string kEquals80(80, '=');
// "16/12/2026 12:07:45 -> " and the same with second decimals.
const char* kDatePrefix = R"(\d\d/\d\d/\d{4} \d\d:\d\d:\d\d(\.\d+)? -> )";

// The log is one per process, so each test has to hand it on in a known state: switched off,
// without message flags and with 0 decimals.
class LoggingTest : public ::testing::Test {
 protected:
  void SetUp() override { SetLogDecimals(0); }
  // The log closes before the folder goes (the folder outlives TearDown).
  void TearDown() override {
    // LogShutdown turns off verbosity and outputs but leaves message flags set, so the flags are
    // cleared separately here, and the decimals are put back to 0 as well.
    LogShutdown();
    SetLogMessageFlags(0);
    SetLogDecimals(0);
  }

  std::string LogPath(const std::string& name = "melvo.log") const { return m_folder.File(name); }

  // A file that cannot be opened gives an empty vector. getline yields an empty last line only if
  // that line has its own newline, so the blank line that ends the stop banner is counted.
  static std::vector<std::string> Lines(const std::string& path) {
    std::ifstream in(path);
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
  }

  // The message lines of a closed log: what lies between the start banner (empty line, 80 "=",
  // started line, empty line) and the stop banner (empty line, stopped line, 80 "=", empty line).
  static std::vector<std::string> MessageLines(const std::string& path) {
    std::vector<std::string> lines = Lines(path);
    // Two banners of four lines make 8. With fewer, begin() + 4 would pass end() - 4 and the range
    // would be invalid.
    if (lines.size() < 8) return {};
    return std::vector<std::string>(lines.begin() + 4, lines.end() - 4);
  }

  Vyk::Test::CTempFolder m_folder{"foundtext-log"};
};

TEST_F(LoggingTest, LogFileHasStartBannerMessageLinesAndStopBanner) {
  for (bool local : {true, false}) {
    SCOPED_TRACE(local ? "local time" : "UTC");
    const std::string path = LogPath(local ? "ltz.log" : "utc.log");
    LogInit(3, LogOutputFile, 0, path.c_str(), false, 0, local);
    LogMessage(2, "CTabrinManager::Draw() : Error Drawing level %d", 3);
    LogShutdown();

    const std::vector<std::string> lines = Lines(path);
    // Four banner lines, one message line and four banner lines. The assertion stops the test
    // before lines that don't exist are indexed.
    ASSERT_EQ(lines.size(), 9u);
    EXPECT_EQ(lines[0], "");
    EXPECT_EQ(lines[1], kEquals80);
    EXPECT_TRUE(std::regex_match(lines[2], std::regex(std::string(R"(===================== Logging Started )"
                                                                  R"(\d\d/\d\d/\d{4} \d\d:\d\d:\d\d )") +
                                                      (local ? "LTZ" : "UTC") + " ==================")))
        << lines[2];
    EXPECT_EQ(lines[3], "");
    // Two blanks stand between the arrow and the level: one ends the date prefix, the other comes
    // from the line pattern.
    EXPECT_TRUE(std::regex_match(
        lines[4], std::regex(std::string(kDatePrefix) + R"( ERROR  : CTabrinManager::Draw\(\) : Error Drawing level 3)")))
        << lines[4];
    EXPECT_EQ(lines[5], "");
    EXPECT_TRUE(std::regex_match(lines[6], std::regex(R"(===================== Logging Stopped )"
                                                      R"(\d\d/\d\d/\d{4} \d\d:\d\d:\d\d ======================)")))
        << lines[6];
    EXPECT_EQ(lines[7], kEquals80);
    EXPECT_EQ(lines[8], "");
  }
}

TEST_F(LoggingTest, BannerDateIsTodaysDateAsDayMonthYear) {
  const std::string path = LogPath();
  // The time is taken on both sides of LogInit because midnight may pass in between; the banner
  // may then show either day.
  const std::time_t before = std::time(nullptr);
  LogInit(1, LogOutputFile, 0, path.c_str(), false, 0, true);
  LogShutdown();
  const std::time_t after = std::time(nullptr);
  std::vector<std::string> dates;
  for (std::time_t t : {before, after}) {
    std::tm tm{};
    localtime_r(&t, &tm);
    char buf[16];
    std::strftime(buf, sizeof buf, "%d/%m/%Y", &tm);
    dates.push_back(buf);
  }
  // at() throws if the log has fewer than three lines, so a missing banner fails the test instead
  // of reading past the end.
  const std::string started = Lines(path).at(2);
  EXPECT_TRUE(started.find(dates[0]) != std::string::npos || started.find(dates[1]) != std::string::npos)
      << started;
}

TEST_F(LoggingTest, VerbosityDecidesWhichLevelsAreWritten) {
  // Verbosity 1 lets levels 2 and 3 through, 2 adds levels 0 and 1, and 3 adds level 4. Levels
  // outside the known range, here -1 and 99, are treated as debug messages.
  struct Case {
    int verbosity;
    int level;
    bool written;
    const char* prefix;
  } cases[] = {
      {1, 0, false, "INFO   : "},  {1, 1, false, "WARNING: "}, {1, 2, true, "ERROR  : "},
      {1, 3, true, "FATAL  : "},   {2, 0, true, "INFO   : "},  {2, 1, true, "WARNING: "},
      {2, 4, false, "DEBUG  : "},  {3, 4, true, "DEBUG  : "},  {3, -1, true, "DEBUG  : "},
      {3, 99, true, "DEBUG  : "},
  };
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "verbosity " << c.verbosity << " level " << c.level);
    const std::string path = LogPath("v" + std::to_string(n++) + ".log");
    // Decimals of -1 leave out the date prefix, so the whole line can be compared with a fixed
    // text.
    LogInit(c.verbosity, LogOutputFile, 0, path.c_str(), false, -1, true);
    EXPECT_EQ(IsLogged(c.level), c.written);
    LogMessage(c.level, "text %s", "here");
    LogShutdown();
    const std::vector<std::string> lines = MessageLines(path);
    if (c.written) {
      // Without a date prefix the line pattern "%0s %s" still puts its one blank first.
      ASSERT_EQ(lines.size(), 1u);
      EXPECT_EQ(lines[0], std::string(" ") + c.prefix + "text here");
    } else {
      EXPECT_TRUE(lines.empty());
    }
    SetLogDecimals(0);
  }
}

TEST_F(LoggingTest, VerbosityZeroLogsNothingAndOpensNoFile) {
  const std::string path = LogPath();
  LogInit(0, LogOutputFile, 0, path.c_str(), false, 0, true);
  EXPECT_FALSE(IsLogged(2));
  LogMessage(3, "nothing");
  EXPECT_FALSE(fs::exists(path));
}

TEST_F(LoggingTest, BrokenBarSplitsAMessageIntoIndentedContinuationLines) {
  // Bars in a row count as one separator and bars at either end add no empty segment: "first", one
  // bar, "second", two bars, "third" gives three lines, not four.
  struct Case {
    const char* name;
    std::string text;
    std::vector<std::string> segments;
  } cases[] = {
      {"Windows-1252 bar", "first\xA6second\xA6\xA6third", {"first", "second", "third"}},
      {"UTF-8 bar", "first\xC2\xA6second\xC2\xA6\xC2\xA6third", {"first", "second", "third"}},
      {"bar at both ends", "\xA6only\xA6", {"only"}},
      // "æ" is C3 A6 in UTF-8 and "…" is E2 80 A6: the byte A6 inside them is no separator.
      {"UTF-8 text holding byte A6", "s\xC3\xA6t\xE2\x80\xA6", {"s\xC3\xA6t\xE2\x80\xA6"}},
  };
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string path = LogPath("s" + std::to_string(n++) + ".log");
    LogInit(2, LogOutputFile, 0, path.c_str(), false, 0, true);
    // The text goes in as an argument, so the split is tested on the formatted message and not on
    // the format string.
    LogMessage(0, "%s", c.text.c_str());
    LogShutdown();
    std::vector<std::string> lines = MessageLines(path);
    ASSERT_EQ(lines.size(), c.segments.size());
    const std::string& first = lines[0];
    std::smatch m;
    // Group 1 is the whole date prefix, group 2 the optional decimals inside kDatePrefix, and
    // group 3 the text. A new group in kDatePrefix would shift the index used below.
    ASSERT_TRUE(std::regex_match(first, m, std::regex(std::string("(") + kDatePrefix + ") INFO   : (.*)")));
    EXPECT_EQ(m[3].str(), c.segments[0]);
    // Date 10, blank 1, clock 8 and arrow with its blanks 4 make 23 characters.
    const std::size_t width = m[1].length();
    EXPECT_EQ(width, 23u);  // "16/12/2026 12:07:45 -> "
    for (std::size_t i = 1; i < c.segments.size(); ++i) {
      // A continuation line has blanks in place of the date, 23 plus the pattern's own one, and
      // repeats the level prefix so that the texts line up.
      EXPECT_EQ(lines[i], std::string(width + 1, ' ') + "INFO   : " + c.segments[i]);
    }
  }
}

TEST_F(LoggingTest, DecimalsShapeTheClockAndZeroKeepsTheSetting) {
  SetLogDecimals(2);
  const std::string path = LogPath();
  LogInit(2, LogOutputFile, 0, path.c_str(), false, 0, true);  // 0 keeps 2
  EXPECT_EQ(GetLogDecimals(), 2);
  LogMessage(1, "two decimals");
  LogShutdown();
  const std::vector<std::string> lines = MessageLines(path);
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_TRUE(std::regex_match(lines[0], std::regex(R"(\d\d/\d\d/\d{4} \d\d:\d\d:\d\d\.\d\d ->  WARNING: two decimals)")))
      << lines[0];
}

TEST_F(LoggingTest, ClockFormatRoundsToMillisecondsAndHonoursDecimalsAndSeparator) {
  // 45296.789 s is 12 * 3600 + 34 * 60 + 56.789. The time is rounded to milliseconds first, then
  // extra decimals are cut, not rounded: .789 with one decimal gives .7. More than 3 decimals act
  // as 3. 86399.9996 rounds to a full day and wraps to 00:00:00.000. A zero separator leaves
  // nothing between the fields.
  struct Case {
    double seconds;
    int decimals;
    char separator;
    const char* text;
  } cases[] = {
      {45296.789, 0, ':', "12:34:56"},      {45296.789, 1, ':', "12:34:56.7"},
      {45296.789, 2, ':', "12:34:56.78"},   {45296.789, 3, ':', "12:34:56.789"},
      {45296.789, 7, ':', "12:34:56.789"},  {45296.0004, 3, ':', "12:34:56.000"},
      {86399.9996, 3, ':', "00:00:00.000"}, {3661.0, 0, '-', "01-01-01"},
      {3661.0, 0, '\0', "010101"},          {0.05, 1, ':', "00:00:00.0"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(FormatClock(c.seconds, c.decimals, c.separator), c.text);
  }
}

// The date prefix of fixed instants in UTC. 16/12/2026 12:07:45 UTC is 1797422865 s after
// 1970-01-01 (20803 days * 86400 + 43665 s); 31/12/2026 23:59:59 is 1798761599 s.
TEST_F(LoggingTest, DatePrefixOfAnInstantIsDayMonthYearClockAndArrow) {
  // Decimals are cut after the rounding to milliseconds: .678 gives .6 and .67. In the last row
  // 1798761599.9996 s has already become 1798761600.000, so the date moves on even though no
  // decimals are shown. Negative decimals give no prefix at all.
  struct Case {
    long long microseconds;
    int decimals;
    const char* prefix;
  } cases[] = {
      {1797422865678000LL, 0, "16/12/2026 12:07:45 -> "},
      {1797422865678000LL, 1, "16/12/2026 12:07:45.6 -> "},
      {1797422865678000LL, 2, "16/12/2026 12:07:45.67 -> "},
      {1797422865678000LL, 3, "16/12/2026 12:07:45.678 -> "},
      {1797422865678000LL, 9, "16/12/2026 12:07:45.678 -> "},
      {1797422865678000LL, -1, ""},
      {951782400000000LL, 1, "29/02/2000 00:00:00.0 -> "},
      // Rounded to whole milliseconds first; rounding up past midnight moves the date too.
      {1798761599999400LL, 3, "31/12/2026 23:59:59.999 -> "},
      {1798761599999600LL, 3, "01/01/2027 00:00:00.000 -> "},
      {1798761599999600LL, 0, "01/01/2027 00:00:00 -> "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.prefix);
    EXPECT_EQ(LogDatePrefix(c.microseconds, false, c.decimals), c.prefix);
  }
}

// Switching to UTC through LogInit without a new path also moves the open file's stop banner
// to UTC. The zone is set 12 hours east of UTC so the two clocks differ.
TEST_F(LoggingTest, LogInitTimeZoneSwitchReachesTheOpenFile) {
  const char* oldTz = std::getenv("TZ");
  // A copy is needed, because the pointer from getenv may no longer be valid once setenv changes
  // the variable.
  const std::string savedTz = oldTz ? oldTz : "";
  // In a POSIX TZ value the sign counts westward, so -12 means 12 hours ahead of UTC.
  setenv("TZ", "XYZ-12", 1);
  tzset();
  const std::string path = LogPath();
  LogInit(2, LogOutputFile, 0, path.c_str(), false, 0, true);
  LogInit(2, LogOutputFile, 0, nullptr, false, 0, false);  // no path: the file stays open
  const std::time_t before = std::time(nullptr);
  LogShutdown();
  const std::time_t after = std::time(nullptr);
  // The zone is restored before the first assertion, since a failing ASSERT leaves the function
  // and would pass the changed zone on to later tests.
  if (oldTz) setenv("TZ", savedTz.c_str(), 1);
  else unsetenv("TZ");
  tzset();

  const std::vector<std::string> lines = Lines(path);
  ASSERT_EQ(lines.size(), 8u);
  // The start banner was written before the switch and keeps LTZ; only the stop banner shows the
  // new zone.
  EXPECT_NE(lines[2].find(" LTZ "), std::string::npos) << lines[2];
  // time() reads the coarse clock, which may still show the previous second when the log's
  // clock has turned: one second past `after` is allowed.
  std::vector<std::string> utc;
  for (std::time_t t = before; t <= after + 1; ++t) {
    std::tm tm{};
    gmtime_r(&t, &tm);
    char buf[32];
    std::strftime(buf, sizeof buf, "%d/%m/%Y %H:%M:%S", &tm);
    utc.push_back(std::string("===================== Logging Stopped ") + buf + " ======================");
  }
  EXPECT_NE(std::find(utc.begin(), utc.end(), lines[5]), utc.end()) << lines[5];
}

TEST_F(LoggingTest, OpeningAnOpenLogFileChangesNothingAndMissingFoldersAreCreated) {
  const std::string first = m_folder.File("a/b/first.log");
  const std::string second = m_folder.File("second.log");
  {
    CLogFile file;
    file.Open(first, false);
    ASSERT_TRUE(file.IsOpen());
    file.Open(second, false);
    // Had the second Open taken effect, second.log would exist by now. The 8 lines checked below,
    // one start and one stop banner, show that the first file was not closed and started again
    // either.
    EXPECT_FALSE(fs::exists(second));
  }  // the destructor closes with the stop banner
  const std::vector<std::string> lines = Lines(first);
  ASSERT_EQ(lines.size(), 8u);
  EXPECT_NE(lines[2].find("Logging Started"), std::string::npos);
  EXPECT_NE(lines[5].find("Logging Stopped"), std::string::npos);
}

TEST_F(LoggingTest, AppendKeepsEarlierSessionsAndTruncateDropsThem) {
  const std::string path = LogPath();
  LogInit(2, LogOutputFile, 0, path.c_str(), false, -1, true);
  LogMessage(0, "one");
  LogShutdown();
  LogInit(2, LogOutputFile, 0, path.c_str(), true, -1, true);
  LogMessage(0, "two");
  LogShutdown();
  // Two sessions of 4 + 1 + 4 lines each. The truncating session further down writes no message,
  // which leaves its two banners, 8 lines.
  EXPECT_EQ(Lines(path).size(), 18u);
  LogInit(2, LogOutputFile, 0, path.c_str(), false, -1, true);
  LogShutdown();
  EXPECT_EQ(Lines(path).size(), 8u);
}

TEST_F(LoggingTest, UnopenableLogFileLeavesFileOutputOffWithoutError) {
  // A regular file stands where a folder would be needed, so creating the folder fails whatever
  // rights the test runs with.
  const std::string blocker = LogPath("plain-file");
  std::ofstream(blocker) << "x";
  const std::string path = blocker + "/sub/melvo.log";  // its folder cannot be made
  LogInit(2, LogOutputFile, 0, path.c_str(), false, 0, true);
  EXPECT_FALSE(IsLogFileOpen());
  LogMessage(2, "goes nowhere");
  EXPECT_FALSE(fs::exists(path));
}

TEST_F(LoggingTest, ShutdownSwitchesEverythingOff) {
  const std::string path = LogPath();
  LogInit(3, LogOutputFile | LogOutputConsole, LogFlagConsole, path.c_str(), false, 0, true);
  LogShutdown();
  EXPECT_EQ(GetLogVerbosity(), 0);
  EXPECT_EQ(GetLogOutputs(), 0);
  EXPECT_EQ(GetLogMessageFlags(), 12);
  EXPECT_FALSE(IsLogFileOpen());
  testing::internal::CaptureStdout();
  LogMessage(2, "after shutdown");
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
}

// The second call of each pair returns what the first one set, which proves that the value was
// stored. The first calls expect 0 and so rely on the state that SetUp and the previous TearDown
// leave.
TEST_F(LoggingTest, SettersReturnThePreviousValue) {
  EXPECT_EQ(SetLogVerbosity(2), 0);
  EXPECT_EQ(SetLogVerbosity(3), 2);
  EXPECT_EQ(SetLogOutputs(5), 0);
  EXPECT_EQ(SetLogOutputs(1), 5);
  EXPECT_EQ(SetLogMessageFlags(2), 0);
  EXPECT_EQ(SetLogMessageFlags(0), 2);
  EXPECT_EQ(SetLogDecimals(3), 0);
  EXPECT_EQ(SetLogDecimals(0), 3);
}

TEST_F(LoggingTest, ConsoleEchoNeedsTheFlagAndTheOutputAndCarriesNoDate) {
  struct Case {
    int outputs;
    int flags;
    std::string expected;
  } cases[] = {
      {LogOutputConsole, LogFlagConsole, "WARNING: a\nWARNING: b\n"},
      {LogOutputConsole, 0, ""},
      {0, LogFlagConsole, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.expected);
    LogInit(2, c.outputs, c.flags, nullptr, false, 0, true);
    testing::internal::CaptureStdout();
    // The literal is split because a hex escape takes every hex digit that follows: in one piece,
    // the b would become part of the escape.
    LogMessage(1, "a\xA6" "b");
    EXPECT_EQ(testing::internal::GetCapturedStdout(), c.expected);
    LogShutdown();
  }
}

// LogMessageFlags uses the flags of its own call, so the first message is hidden without affecting
// the second.
TEST_F(LoggingTest, NoFileFlagKeepsAMessageOutOfTheFile) {
  const std::string path = LogPath();
  LogInit(2, LogOutputFile, 0, path.c_str(), false, -1, true);
  LogMessageFlags(LogFlagNoFile, 2, "hidden");
  LogMessageFlags(0, 2, "shown");
  LogShutdown();
  const std::vector<std::string> lines = MessageLines(path);
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0], " ERROR  : shown");
}

TEST_F(LoggingTest, MessageBoxGoesThroughTheUserInterfaceWithTheLevelsIcon) {
  Ui::CRecordingUserInterface sink;
  // Declared after the sink, so it is destroyed first and the sink outlives its use as the user
  // interface.
  Ui::CScopedUserInterface scope(sink);
  LogInit(3, LogOutputMessageBox, LogFlagMessageBox, nullptr, false, 0, true);
  LogMessage(2, "failed %d", 1);
  LogMessage(1, "careful");
  LogMessage(0, "note");
  LogMessageFlags(0, 3, "no box without the flag");
  // Only the output is switched off and the message box flag stays set, so the next message shows
  // that the flag alone is not enough.
  SetLogOutputs(0);
  LogMessage(2, "no box without the output");
  const auto shown = sink.Messages();
  ASSERT_EQ(shown.size(), 3u);
  EXPECT_EQ(shown[0].text, "failed 1");
  EXPECT_EQ(shown[0].caption, "");
  EXPECT_EQ(shown[0].kind, Ui::MessageKind::Error);
  EXPECT_EQ(shown[1].kind, Ui::MessageKind::Warning);
  EXPECT_EQ(shown[2].kind, Ui::MessageKind::Information);
}

TEST_F(LoggingTest, PrefixesAndIconsByLevel) {
  struct Case {
    int level;
    const char* prefix;
    int icon;
  } cases[] = {{0, "INFO   : ", 64}, {1, "WARNING: ", 48}, {2, "ERROR  : ", 16},
               {3, "FATAL  : ", 16}, {4, "DEBUG  : ", 64}, {-7, "DEBUG  : ", 64}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.level);
    EXPECT_STREQ(LogLevelPrefix(c.level), c.prefix);
    // All prefixes have the same width, which keeps the message texts in one column.
    EXPECT_EQ(std::string(LogLevelPrefix(c.level)).size(), 9u);
    EXPECT_EQ(LogLevelIcon(c.level), c.icon);
  }
}

// Several threads log at once while another reopens the file: every line arrives whole.
TEST_F(LoggingTest, ConcurrentMessagesNeverInterleave) {
  const std::string path = LogPath();
  LogInit(2, LogOutputFile, 0, path.c_str(), false, 0, true);
  constexpr int kThreads = 8, kMessages = 300;
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([t] {
      // Each message holds one bar and so makes two lines. If another thread's line came between
      // damaged pieces, the patterns below would not match.
      for (int i = 0; i < kMessages; ++i) LogMessage(0, "thread %d message %d \xA6 continued %d", t, i, i);
    });
  }
  std::thread reopener([&] {
    // The file must be reopened for appending: truncating it would drop lines already written and
    // the counts at the end would be short.
    for (int i = 0; i < 20; ++i) SetLogFile(path.c_str(), true);
  });
  for (auto& th : threads) th.join();
  reopener.join();
  LogShutdown();

  std::ifstream in(path);
  // One digit is enough for the thread number only while kThreads is at most 10. The blank at the
  // end is the one before the bar.
  const std::regex first(std::string(kDatePrefix) + R"( INFO   : thread \d message \d+ )");
  // 24 blanks are the 23 of the date prefix plus the pattern's one. The second blank after the
  // colon is the text's own, from behind the bar.
  const std::regex continued(R"( {24}INFO   :  continued \d+)");
  // Matches both the plain "=" lines and the started and stopped lines, as every reopening may add
  // banners among the messages.
  const std::regex banner(R"(=+( Logging (Started|Stopped) .* =+)?)");
  int firstLines = 0, continuedLines = 0;
  for (std::string line; std::getline(in, line);) {
    if (line.empty() || std::regex_match(line, banner)) continue;
    if (std::regex_match(line, first)) ++firstLines;
    else if (std::regex_match(line, continued)) ++continuedLines;
    else ADD_FAILURE() << "damaged line: " << line;
  }
  // 8 * 300 = 2400 lines of each kind. The patterns find damaged lines, the counts find lost or
  // doubled ones.
  EXPECT_EQ(firstLines, kThreads * kMessages);
  EXPECT_EQ(continuedLines, kThreads * kMessages);
}

TEST(FormatString, PrintfFormattingIntoAString) {
  EXPECT_EQ(FormatString("%d-%s", 7, "x"), "7-x");
  EXPECT_EQ(FormatString("%s", ""), "");
  EXPECT_EQ(FormatString("%.3f|%5s|%-3d|", 2.5, "ab", 4), "2.500|   ab|4  |");
  // A result of 5002 characters must come back whole, so the length of the output must not be
  // limited to a small fixed buffer.
  const std::string longText(5000, 'q');
  EXPECT_EQ(FormatString("<%s>", longText.c_str()), "<" + longText + ">");
  EXPECT_EQ(FormatString(nullptr), "");
}

}  // namespace
