// The build step that compiles the grid files into the library (cmake/GeoidTables.cmake): it takes
// files in the data layout, and stops on anything else with the file, the line and the fault,
// writing no table.
#include "TempFolder.h"
#include "TestNames.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <ostream>
#include <string>

namespace {

// A grid file of `rows` lines of `columns` values.
std::string GridText(int rows, int columns, const std::string& value = "-9999", const std::string& eol = "\n") {
  std::string text;
  for (int r = 0; r < rows; ++r) {
    // The separator goes before each value but the first, so a row has no trailing space, and
    // every row, the last included, ends with `eol`: GridText(2, 3, "0") gives "0 0 0\n0 0 0\n".
    for (int c = 0; c < columns; ++c) text += (c ? " " : "") + value;
    text += eol;
  }
  return text;
}

// The status stays -1 until the command has run, so an unfilled result can't pass for success.
struct sScriptRun {
  int status = -1;
  std::string log;
};

sScriptRun RunScript(const Vyk::Test::CTempFolder& folder, const std::string& geodemin, const std::string& nz97,
                     const std::string& output) {
  const std::string log = folder.File("log.txt");
  // The single quotes keep spaces in paths from splitting arguments, so no path may itself hold a
  // single quote. CMake needs the -D definitions ahead of -P to pass them to the script. Both
  // output streams go to the log, because CMake writes its errors to stderr.
  const std::string command = std::string("'") + GEOIDDUTCH_CMAKE + "' '-DGEODEMIN=" + geodemin + "' '-DNZ97=" + nz97 +
                              "' '-DOUTPUT=" + output + "' -P '" + GEOIDDUTCH_TABLE_SCRIPT + "' > '" + log + "' 2>&1";
  sScriptRun run;
  run.status = std::system(command.c_str());
  run.log = Vyk::Test::ReadText(log);
  return run;
}

TEST(GeoidTablesScript, WritesTheTablesFromGoodFiles) {
  Vyk::Test::CTempFolder folder("geoidtables");
  // Tabs, CRLF line ends, blank lines and leading zeros are all fine; a leading zero must not
  // turn a value into an octal literal.
  std::string geodemin = "\n007\t-010 " + GridText(1, 50, "0");
  // Drops the "\n" that GridText put after the row, so that the row ends in "\r\n" like the 63
  // after it. Its two hand-written values and 50 zeros make the 52 columns.
  geodemin.pop_back();
  geodemin += "\r\n" + GridText(63, 52, "12", "\r\n") + "\n\n";
  Vyk::Test::WriteText(folder.File("GEODEMIN.txt"), geodemin);
  Vyk::Test::WriteText(folder.File("NZ97.txt"), GridText(80, 66, "-9999"));
  const std::string output = folder.File("GeoidTables.cpp");
  const sScriptRun run = RunScript(folder, folder.File("GEODEMIN.txt"), folder.File("NZ97.txt"), output);
  ASSERT_EQ(run.status, 0) << run.log;
  const std::string text = Vyk::Test::ReadText(output);
  EXPECT_NE(text.find("kGeodeminTable[kGeodeminRows * kGeodeminColumns] = {\n    7, -10, 0, 0,"), std::string::npos)
      << text.substr(0, 600);
  EXPECT_NE(text.find("kNz97Table[kNz97Rows * kNz97Columns] = {\n    -9999, -9999,"), std::string::npos);
  EXPECT_FALSE(std::filesystem::exists(output + ".part"));
}

struct sBadFile {
  const char* name;
  std::string geodemin;  // NZ97 stays good
  const char* message;
};

// GoogleTest finds this by argument-dependent lookup and prints the short name instead of the
// object's contents.
void PrintTo(const sBadFile& file, std::ostream* os) { *os << file.name; }

class GeoidTablesScriptBadFile : public ::testing::TestWithParam<sBadFile> {};

TEST_P(GeoidTablesScriptBadFile, StopsNamingTheFileAndWritesNothing) {
  Vyk::Test::CTempFolder folder("geoidtables");
  const std::string geodemin = folder.File("GEODEMIN.txt");
  // "<missing>" leaves the file uncreated, whereas an empty string creates an empty file; the two
  // cases expect different messages.
  if (GetParam().geodemin != "<missing>") Vyk::Test::WriteText(geodemin, GetParam().geodemin);
  Vyk::Test::WriteText(folder.File("NZ97.txt"), GridText(80, 66));
  const std::string output = folder.File("GeoidTables.cpp");
  const sScriptRun run = RunScript(folder, geodemin, folder.File("NZ97.txt"), output);
  EXPECT_NE(run.status, 0);
  // CMake wraps long messages; compare with the line breaks taken out.
  std::string log;
  for (char c : run.log) {
    if (c != '\n') log += c;
  }
  std::string flat;
  // CMake indents continuation lines, so a removed line break leaves several spaces between two
  // words. Runs of spaces shrink to one here, and a wrapped message matches its one-line form.
  for (size_t i = 0; i < log.size(); ++i) {
    if (log[i] == ' ' && !flat.empty() && flat.back() == ' ') continue;
    flat += log[i];
  }
  EXPECT_NE(flat.find(geodemin), std::string::npos) << run.log;
  EXPECT_NE(flat.find(GetParam().message), std::string::npos) << run.log;
  EXPECT_FALSE(std::filesystem::exists(output));
  EXPECT_FALSE(std::filesystem::exists(output + ".part"));
}

// The substr offsets swap out part of the first row and keep its 52 fields, so only the intended
// fault is present: substr(5) drops "-9999", and substr(6) its space too. The "letter" file also
// has too few rows, yet the character fault is the one expected.
const sBadFile kBadFiles[] = {
    {"missing file", "<missing>", "the grid file does not exist"},
    {"short row", GridText(2, 52) + GridText(1, 51) + GridText(61, 52), "line 3 holds 51 values, 52 expected"},
    {"long row", GridText(1, 53) + GridText(63, 52), "line 1 holds 53 values, 52 expected"},
    {"too few rows", GridText(63, 52), "holds 63 rows, 64 expected"},
    {"too many rows", GridText(65, 52), "line 65: more than 64 rows"},
    {"empty", "", "holds 0 rows, 64 expected"},
    {"decimal value", "1.5" + GridText(64, 52).substr(5), "a character other than digits"},
    {"letter", GridText(10, 52) + "x", "a character other than digits"},
    {"list separator", "1;" + GridText(64, 52).substr(2), "a character other than digits"},
    {"ten digits", "1234567890" + GridText(64, 52).substr(5), "line 1: values must be integers of at most 9 digits"},
    {"lone minus", "- " + GridText(64, 52).substr(6), "line 1: values must be integers"},
};

INSTANTIATE_TEST_SUITE_P(Files, GeoidTablesScriptBadFile, ::testing::ValuesIn(kBadFiles), Vyk::Test::NameOfCase());

}  // namespace
