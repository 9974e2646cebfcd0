/*
 * Exercises Vyk::WriteSystemReport, which gathers graphics, distribution, processor and memory
 * details into one text file inside a folder it is given. Apart from the last test, which uses the
 * default sources, the tests begin with sources that do not exist and replace only the ones they
 * need with small files or shell scripts written by the fixture. They then read SystemReport.txt
 * back and compare it with the fixed banners and section texts.
 */
#include "SystemReport.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "TempFolder.h"

namespace fs = std::filesystem;

namespace {

// The banners are compared character for character, so the number of line breaks around them is
// part of the expected format.
const char* const kGraphicsBanner =
    " ==================== DirectX report (dxdiag) ====================================\n\n";
const char* const kSystemBanner =
    "\n\n\n\n\n\n ==================== MS System Information report (msinfo32) ====================\n\n";
const char* const kEndBanner =
    "\n\n\n\n\n\n ==================== END OF SYSTEM REPORT =======================================\n";

// GoogleTest builds a new fixture object for each test, so every test gets its own CTempFolder and
// no report carries over from another.
class SystemReport : public ::testing::Test {
 protected:
  // Sources go into a subfolder, so they never lie beside the report. Writing the same name again
  // replaces the earlier text, which the loop over graphics scripts relies on.
  std::string Write(const std::string& name, const std::string& text, bool executable = false) {
    const fs::path path = m_folder / "sources" / name;
    fs::create_directories(path.parent_path());
    // The unnamed stream is closed at the end of this statement. A script must be complete and no
    // longer open for writing before it is run, since Linux refuses to execute a file that is open
    // for writing.
    std::ofstream(path) << text;
    if (executable) chmod(path.c_str(), 0755);
    return path.string();
  }
  std::string Report() { return Vyk::Test::ReadText((m_folder / "SystemReport.txt").string()); }
  // Gives sources whose paths are never created, so a test that sets one field knows the others
  // are absent. Fields not set here, such as the graphics timeout, keep their defaults.
  Vyk::sSystemReportSources Missing() {
    Vyk::sSystemReportSources s;
    s.osRelease = s.cpuInfo = s.memInfo = (m_folder / "none").string();
    s.glInfoProgram = (m_folder / "noglxinfo").string();
    return s;
  }
  Vyk::Test::CTempFolder m_temp{"sysreport"};
  // Must stay declared after m_temp, because members are initialised in declaration order and this
  // one reads the folder's path.
  const fs::path m_folder = m_temp.Path();
};

TEST_F(SystemReport, EveryMissingSourceGivesItsNotFoundLine) {
  std::string path;
  ASSERT_TRUE(Vyk::WriteSystemReport(m_folder.string(), &path, Missing()));
  EXPECT_EQ(path, (m_folder / "SystemReport.txt").string());
  // When all three system sources are missing, the whole section shrinks to a single line, with no
  // [Kernel] or other headings.
  EXPECT_EQ(Report(), std::string(kGraphicsBanner) + " **** DirectX report NOT FOUND." + kSystemBanner +
                          " **** MS System Information report NOT FOUND." + kEndBanner);
}

TEST_F(SystemReport, SectionsHoldTheSourcesInOrder) {
  Vyk::sSystemReportSources s = Missing();
  s.osRelease = Write("os-release", "PRETTY_NAME=\"Test Linux 1\"\nID=test\n");
  // Two processor blocks give a count of 2, while vendor, model, clock and cache come from the
  // first block; the second model, "Other", must not appear in the report.
  s.cpuInfo = Write("cpuinfo",
                    "processor\t: 0\nvendor_id\t: GenuineTest\nmodel name\t: Test CPU @ 1.00GHz\ncpu MHz\t\t: 999.5\n"
                    "cache size\t: 512 KB\n\nprocessor\t: 1\nvendor_id\t: GenuineTest\nmodel name\t: Other\n");
  // The last line has no line break here, yet the expected text has one plus a blank line, so the
  // writer has to complete it.
  s.memInfo = Write("meminfo", "MemTotal:       16000000 kB\nMemFree:         8000000 kB");
  // The script exits with 2 unless its first argument is -B, so finding its output in the report
  // also proves that the argument was passed.
  s.glInfoProgram = Write("glxinfo", "#!/bin/sh\n[ \"$1\" = \"-B\" ] || exit 2\necho 'OpenGL renderer string: FakeGL'\n", true);
  ASSERT_TRUE(Vyk::WriteSystemReport(m_folder.string(), nullptr, s));
  const std::string r = Report();

  // Searching backwards from position 0 can only match at the start, so this is a "starts with"
  // check. The kernel text depends on the machine, so the comparison stops just before it and the
  // rest is checked from the end.
  ASSERT_EQ(r.rfind(std::string(kGraphicsBanner) + "OpenGL renderer string: FakeGL\n" + kSystemBanner + "[Kernel]\nKernel: ", 0), 0u)
      << r;
  const std::string rest =
      "[Distribution]\nPRETTY_NAME=\"Test Linux 1\"\nID=test\n\n"
      "[Processors]\nProcessors: 2\nVendor: GenuineTest\nModel: Test CPU @ 1.00GHz\nClock (MHz): 999.5\nCache: 512 KB\n\n"
      "[Memory]\nMemTotal:       16000000 kB\nMemFree:         8000000 kB\n\n" +
      std::string(kEndBanner);
  // Without this check a report shorter than the expected tail would make the unsigned subtraction
  // below wrap round.
  ASSERT_GE(r.size(), rest.size());
  EXPECT_EQ(r.substr(r.size() - rest.size()), rest);
  // The graphics program's output file is removed after use.
  EXPECT_FALSE(fs::exists(m_folder / "glinfoReport.txt"));
}

TEST_F(SystemReport, OneMissingSourceIsNamedAndTheOthersStay) {
  Vyk::sSystemReportSources s = Missing();
  // One readable source is enough to bring the headings back; each missing source is then named
  // under its own heading.
  s.memInfo = Write("meminfo", "MemTotal: 1 kB\n");
  ASSERT_TRUE(Vyk::WriteSystemReport(m_folder.string(), nullptr, s));
  const std::string r = Report();
  EXPECT_NE(r.find("[Distribution]\n **** Distribution report NOT FOUND.\n\n"), std::string::npos) << r;
  EXPECT_NE(r.find("[Processors]\n **** Processor report NOT FOUND.\n\n"), std::string::npos);
  EXPECT_NE(r.find("[Memory]\nMemTotal: 1 kB\n\n"), std::string::npos);
}

// A source that exists but cannot be read (here a folder) is named as such, not as missing.
TEST_F(SystemReport, UnreadableSourcesGiveTheirCouldNotBeReadLines) {
  const std::string folder = (m_folder / "sources").string();
  fs::create_directories(folder);
  Vyk::sSystemReportSources s = Missing();
  s.osRelease = s.cpuInfo = s.memInfo = folder;
  ASSERT_TRUE(Vyk::WriteSystemReport(m_folder.string(), nullptr, s));
  EXPECT_EQ(Report(), std::string(kGraphicsBanner) + " **** DirectX report NOT FOUND." + kSystemBanner +
                          " **** MS System Information report COULD NOT BE READ." + kEndBanner);

  // With one source readable, one missing and one unreadable, each section reports its own state.
  // The second call also has to replace the first report.
  s.memInfo = Write("meminfo", "MemTotal: 2 kB\n");
  s.cpuInfo = (m_folder / "none").string();
  ASSERT_TRUE(Vyk::WriteSystemReport(m_folder.string(), nullptr, s));
  const std::string r = Report();
  EXPECT_NE(r.find("[Distribution]\n **** Distribution report COULD NOT BE READ.\n\n"), std::string::npos) << r;
  EXPECT_NE(r.find("[Processors]\n **** Processor report NOT FOUND.\n\n"), std::string::npos) << r;
  EXPECT_NE(r.find("[Memory]\nMemTotal: 2 kB\n\n"), std::string::npos) << r;
}

TEST_F(SystemReport, FailingOrHangingGraphicsProgramGivesNotFound) {
  struct Case {
    const char* what;
    const char* script;
  };
  // The three ways to fail are a non-zero exit, a clean exit without output, and no exit in time.
  // The last script uses exec, so sleep takes over the shell's process instead of running as its
  // child.
  const Case cases[] = {
      {"no display", "#!/bin/sh\necho 'Error: unable to open display' >&2\nexit 1\n"},
      {"no output", "#!/bin/sh\nexit 0\n"},
      {"hangs", "#!/bin/sh\nexec sleep 30\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Vyk::sSystemReportSources s = Missing();
    s.glInfoProgram = Write("glxinfo", c.script, true);
    s.glInfoTimeoutMs = 300;
    const auto start = std::chrono::steady_clock::now();
    ASSERT_TRUE(Vyk::WriteSystemReport(m_folder.string(), nullptr, s));
    // Ten seconds lies far above the 300 ms timeout, to allow for a slow machine, and far below
    // the 30 seconds the script would sleep, so waiting for its end would fail here.
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(10));
    EXPECT_NE(Report().find(std::string(kGraphicsBanner) + " **** DirectX report NOT FOUND." + kSystemBanner),
              std::string::npos);
  }
}

TEST_F(SystemReport, ReplacesAnOldReportWholeAndLeavesNoTemporaryFile) {
  std::ofstream(m_folder / "SystemReport.txt") << "old report";
  ASSERT_TRUE(Vyk::WriteSystemReport(m_folder.string(), nullptr, Missing()));
  EXPECT_EQ(Report().rfind(kGraphicsBanner, 0), 0u);
  int files = 0;
  // Only entries directly in the folder are counted. This test writes no sources, so the report
  // itself is the one file allowed and a leftover temporary would make it 2.
  for (const auto& entry : fs::directory_iterator(m_folder)) files += entry.is_regular_file() ? 1 : 0;
  EXPECT_EQ(files, 1);
}

TEST_F(SystemReport, MissingFolderFailsWithoutWriting) {
  EXPECT_FALSE(Vyk::WriteSystemReport((m_folder / "absent").string(), nullptr, Missing()));
  // The target folder has to exist beforehand; the writer must not create it.
  EXPECT_FALSE(fs::exists(m_folder / "absent"));
}

TEST_F(SystemReport, ReportsThisMachine) {
  Vyk::sSystemReportSources s;
  s.glInfoProgram.clear();  // no display in tests
  ASSERT_TRUE(Vyk::WriteSystemReport(m_folder.string(), nullptr, s));
  const std::string r = Report();
  // The figures differ between machines, so only the fixed text in front of them is looked for.
  EXPECT_NE(r.find("[Memory]\nMemTotal:"), std::string::npos);
  EXPECT_NE(r.find("[Processors]\nProcessors: "), std::string::npos);
}

}  // namespace
