// Melvo's command line: the options and the survey read from the arguments, and the built
// program run with them (its version from its own record, "--" before a name that starts with
// '-', an unknown option refused).

#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "CommandLine.h"
#include "DynamicLibrary.h"
#include "ModuleVersion.h"
#include "TempFolder.h"
#include "TestNames.h"
#include "ZLD.h"

using namespace Vyk;
using Action = sCommandLine::Action;

namespace {

// One row of the table below: the arguments without the program name, and the result expected from
// them. An expected error is the bare message, without the "Melvo: " that main prints in front.
struct ArgumentsCase {
  const char* name;
  std::vector<const char*> arguments;
  Action action;
  const char* path;
  const char* error;
  bool summary = false;
};

// googletest finds this by argument-dependent lookup, so it must stay in the namespace of
// ArgumentsCase. Without it a failing case would be printed as raw bytes.
void PrintTo(const ArgumentsCase& c, std::ostream* os) { *os << c.name; }

class ParseArguments : public ::testing::TestWithParam<ArgumentsCase> {};

TEST_P(ParseArguments, GivesTheActionAndTheSurvey) {
  const ArgumentsCase& c = GetParam();
  std::vector<const char*> argv{"Melvo"};
  argv.insert(argv.end(), c.arguments.begin(), c.arguments.end());
  argv.push_back(nullptr);
  // The array is built like the one main receives, with a null pointer at the end that is not
  // counted. For {"a.zld"} it holds three entries and the count passed is 2.
  const sCommandLine line = ParseCommandLine(static_cast<int>(argv.size()) - 1, argv.data());
  EXPECT_EQ(line.action, c.action);
  EXPECT_EQ(line.path, c.path);
  EXPECT_EQ(line.error, c.error);
  EXPECT_EQ(line.summary, c.summary);
}

// An Error with an empty message means that no survey was given, and main relies on that
// difference to open a window on a new document instead of refusing. Help and version win even
// after a survey, and the path is then expected to be empty. After "--" or a chart option, a
// leading dash no longer makes an option.
INSTANTIATE_TEST_SUITE_P(
    CommandLine, ParseArguments,
    ::testing::Values(
        ArgumentsCase{"a survey", {"a.zld"}, Action::Describe, "a.zld", ""},
        ArgumentsCase{"the summary of a survey", {"--summary", "a.zld"}, Action::Describe, "a.zld", "", true},
        ArgumentsCase{"nothing: the usage", {}, Action::Error, "", ""},
        ArgumentsCase{"version", {"--version"}, Action::Version, "", ""},
        ArgumentsCase{"help", {"--help"}, Action::Help, "", ""},
        ArgumentsCase{"short help", {"-h"}, Action::Help, "", ""},
        ArgumentsCase{"version before a survey", {"--version", "a.zld"}, Action::Version, "", ""},
        ArgumentsCase{"version after a survey", {"a.zld", "--version"}, Action::Version, "", ""},
        ArgumentsCase{"the first of help and version decides", {"-h", "--version"}, Action::Help, "", ""},
        ArgumentsCase{"double dash: version is a file name", {"--", "--version"}, Action::Describe, "--version", ""},
        ArgumentsCase{"double dash: a name with a dash", {"--", "-s.zld"}, Action::Describe, "-s.zld", ""},
        ArgumentsCase{"double dash after the survey", {"a.zld", "--"}, Action::Describe, "a.zld", ""},
        ArgumentsCase{"a second double dash is a name", {"--", "--"}, Action::Describe, "--", ""},
        ArgumentsCase{"a lone dash is a name", {"-"}, Action::Describe, "-", ""},
        ArgumentsCase{"unknown option", {"-x"}, Action::Error, "", "unknown option -x"},
        ArgumentsCase{"mistyped option", {"--versoin", "a.zld"}, Action::Error, "", "unknown option --versoin"},
        ArgumentsCase{"two surveys", {"a.zld", "b.zld"}, Action::Error, "", "one survey at a time (2 given)"},
        ArgumentsCase{"two surveys after a double dash", {"--", "a.zld", "-b"}, Action::Error, "",
                      "one survey at a time (2 given)"},
        ArgumentsCase{"only a double dash", {"--"}, Action::Error, "", ""},
        ArgumentsCase{"chart import", {"--import-charts", "/enc/root"}, Action::ImportCharts, "/enc/root", ""},
        ArgumentsCase{"chart check of a name with a dash", {"--check-charts", "-x.000"}, Action::CheckCharts, "-x.000",
                      ""},
        ArgumentsCase{"chart import without cells", {"--import-charts"}, Action::Error, "",
                      "--import-charts needs the cells' folder or file"}),
    Vyk::Test::NameOfCase());

TEST(CommandLine, VersionTextNamesProductVersionAndDescription) {
  DynLib::sModuleVersion version;
  // The 10 shows that each part is written as a whole decimal number and not as a single digit.
  const uint16_t numbers[4] = {2, 10, 0, 7};
  std::memcpy(version.fileVersion, numbers, sizeof numbers);
  std::strcpy(version.productName, "Melvo");
  std::strcpy(version.fileDescription, "Melvo survey cleaning");
  EXPECT_EQ(VersionText(version), "Melvo 2.10.0.7 (Melvo survey cleaning)");
  version.fileDescription[0] = 0;
  // An empty description takes the brackets and the space before them away as well.
  EXPECT_EQ(VersionText(version), "Melvo 2.10.0.7");
  // A name that fills its field without a terminating zero stays within the field.
  std::memset(version.productName, 'M', sizeof version.productName);
  EXPECT_EQ(VersionText(version), std::string(sizeof version.productName, 'M') + " 2.10.0.7");
}

// --- the built program -------------------------------------------------------------------------

std::string BinDir() {
  // The variable wins whenever it is set. It should hold an absolute path, because RunMelvo
  // changes the folder before it starts the program.
  const char* dir = std::getenv("MELVO_TEST_BIN_DIR");
  return dir ? dir : DynLib::ProgramFolder();
}

struct sRun {
  // Stays -1 when the fork fails or a signal ends the program, which no real exit status (0 to
  // 255) can be mistaken for.
  int status = -1;
  std::string out, err;
};

// Runs the program with the arguments in `folder`, its output caught in files there.
sRun RunMelvo(const Vyk::Test::CTempFolder& folder, const std::vector<std::string>& arguments) {
  const std::string program = BinDir() + "/Melvo";
  const std::string out = folder.File("stdout.txt"), err = folder.File("stderr.txt");
  // The pointers refer to the strings of the caller and to program, which all outlive the exec.
  // The const_cast only satisfies the signature of execv.
  std::vector<char*> argv{const_cast<char*>(program.c_str())};
  for (const auto& a : arguments) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  // Output goes to files and not to pipes, so the parent can simply wait: a child that prints a
  // lot cannot block on a full pipe.
  const pid_t pid = ::fork();
  if (pid == 0) {
    const int o = ::open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    const int e = ::open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    // 126 reports a failed set-up and 127 a failed exec. _exit is used so that the child does not
    // flush the buffers or run the exit handlers it inherited from the test.
    if (o < 0 || e < 0 || ::dup2(o, 1) < 0 || ::dup2(e, 2) < 0 || ::chdir(folder.Path().c_str()) != 0) ::_exit(126);
    // No display: the program prints its summary instead of opening its window.
    ::unsetenv("DISPLAY");
    ::unsetenv("WAYLAND_DISPLAY");
    ::execv(program.c_str(), argv.data());
    ::_exit(127);
  }
  sRun run;
  int status = 0;
  if (pid > 0 && ::waitpid(pid, &status, 0) == pid && WIFEXITED(status)) run.status = WEXITSTATUS(status);
  // Read only after the wait, when the files are complete. The next run in the same folder
  // truncates them, so the text is kept in the result.
  run.out = Vyk::Test::ReadText(out);
  run.err = Vyk::Test::ReadText(err);
  return run;
}

TEST(MelvoProgram, VersionComesFromTheProgramsVersionRecord) {
  DynLib::sModuleVersion record;
  ASSERT_TRUE(DynLib::ReadModuleVersion(BinDir() + "/Melvo", record));
  EXPECT_STREQ(record.productName, "Melvo");
  // The combined value is zero only if all four parts are zero, so a record that was never filled
  // in fails here.
  EXPECT_NE(record.fileVersion[0] | record.fileVersion[1] | record.fileVersion[2] | record.fileVersion[3], 0);
  Vyk::Test::CTempFolder folder;
  const sRun run = RunMelvo(folder, {"--version"});
  EXPECT_EQ(run.status, 0);
  // Both sides are formatted by VersionText, so this compares the records; the format itself is
  // checked in the test above.
  EXPECT_EQ(run.out, VersionText(record) + "\n");
  EXPECT_EQ(run.err, "");
}

TEST(MelvoProgram, DoubleDashMakesTheNextArgumentASurvey) {
  Vyk::Test::CTempFolder folder;
  // "--version" after "--" is a file that does not exist: named as such, not a version.
  sRun run = RunMelvo(folder, {"--", "--version"});
  EXPECT_EQ(run.status, 1);
  // Searched for and not compared whole, because without --summary the line about the missing
  // display comes first on standard error.
  EXPECT_NE(run.err.find("Melvo: --version: the file does not exist"), std::string::npos) << run.err;
  // A version line would start with "Melvo 2."; the program's other lines have a colon after the
  // name.
  EXPECT_EQ(run.out.find("Melvo 2."), std::string::npos) << run.out;

  // A survey whose name starts with '-' opens after "--".
  {
    // The block ends before the program runs, so the survey is closed by then; the program refuses
    // one that another writer holds locked.
    VYK::ZLD2::CZLD model;
    ASSERT_TRUE(model.Create(folder.File("-survey.zld")));
    ASSERT_TRUE(model.AddSounding(10.0, 20.0, -5.0, 0));
    ASSERT_TRUE(model.Close());
  }
  // The bare file name is enough because the child has changed into the folder.
  run = RunMelvo(folder, {"--", "-survey.zld"});
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_NE(run.out.find("Melvo: survey -survey.zld: 1 soundings"), std::string::npos) << run.out;
}

TEST(MelvoProgram, PrintsTheSummaryWhenAskedOrWithoutADisplay) {
  Vyk::Test::CTempFolder folder;
  {
    VYK::ZLD2::CZLD model;
    ASSERT_TRUE(model.Create(folder.File("survey.zld")));
    ASSERT_TRUE(model.AddSounding(10.0, 20.0, -5.0, 0));
    // The two soundings differ in both directions, so swapped axes or a missed point would show in
    // the extents: 10 to 30 east, 20 to 25 north.
    ASSERT_TRUE(model.AddSounding(30.0, 25.0, -6.0, 0));
    ASSERT_TRUE(model.Close());
  }
  // Asked for: the summary and nothing on standard error.
  sRun run = RunMelvo(folder, {"--summary", "survey.zld"});
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.err, "");
  EXPECT_NE(run.out.find("Melvo: survey survey.zld: 2 soundings"), std::string::npos) << run.out;
  EXPECT_NE(run.out.find("Melvo: extents E 10.00 to 30.00, N 20.00 to 25.00"), std::string::npos) << run.out;

  // Without a display: one line on standard error, then the same summary.
  const std::string summary = run.out;
  run = RunMelvo(folder, {"survey.zld"});
  // Falling back to the summary counts as success, so the status is 0 here too.
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.err, "Melvo: no display to open the window on; printing the survey's summary instead\n");
  // The whole output is compared, the plug-in lines included.
  EXPECT_EQ(run.out, summary);
}

TEST(MelvoProgram, UnknownOptionIsRefusedWithTheUsage) {
  Vyk::Test::CTempFolder folder;
  const sRun run = RunMelvo(folder, {"--versoin"});
  // 2 stands for wrong usage, apart from the 1 given for a survey that cannot be read.
  EXPECT_EQ(run.status, 2);
  EXPECT_EQ(run.out, "");
  // rfind with position 0 matches only at the very start, so the message must come first and the
  // usage right after it, while the rest of the usage may change.
  EXPECT_EQ(run.err.rfind("Melvo: unknown option --versoin\nusage: Melvo", 0), 0u) << run.err;
}

}  // namespace
