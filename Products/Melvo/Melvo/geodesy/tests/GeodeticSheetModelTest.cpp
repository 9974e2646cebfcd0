// The geodetic settings sheet without its windows, on survey databases written for the test: the
// pages a database gives, the messages of a database that is missing, damaged or incomplete, the
// "..." request, and what OK and Cancel return through CGeodeticSettingsArgs::Edit.

#include <gtest/gtest.h>

#include <deque>
#include <functional>
#include <string>
#include <vector>

#include "GeodeticSheetModel.h"
#include "GeodeticSheetTestSupport.h"
#include "ShippedDatabases.h"
#include "TempFolder.h"
#include "TestNames.h"
#include "UserInterface.h"

namespace {

using Page = CGeodeticSheetModel::Page;
using Vyk::Test::CHandHeader;

// Shows the sheet as a test's script says.
class CScriptedSheet : public IGeodeticSheetRunner {
 public:
  // The script stands in for the user. It works on the live model, and its return value becomes
  // RunSheet's: true for OK, false for Cancel.
  explicit CScriptedSheet(std::function<bool(CGeodeticSheetModel&)> script) : m_script(std::move(script)) {}
  // Copies what the model shows before the script runs, so pagesShown, pathShown and levelShown
  // hold the sheet as it opened, even if the script browses or edits afterwards.
  bool RunSheet(CGeodeticSheetModel& model) override {
    ++runs;
    pagesShown = model.Pages();
    pathShown = model.DatabasePath();
    levelShown = model.ReferenceLevel();
    return m_script(model);
  }
  int runs = 0;
  std::vector<int> pagesShown;
  std::string pathShown;
  double levelShown = 0.0;

 private:
  std::function<bool(CGeodeticSheetModel&)> m_script;
};

// Answers the "..." requests from a list; an empty answer is Cancel.
class CScriptedFileRequest : public IGeodeticFileRequest {
 public:
  explicit CScriptedFileRequest(std::deque<std::string> answers) : m_answers(std::move(answers)) {}
  // The request is recorded before an answer is looked up, so a cancelled one counts in asked too.
  // A list that has run out also means Cancel. An empty answer still overwrites chosenPath, so a
  // caller must go by the return value.
  bool ChooseDatabase(const std::string& currentPath, std::string& chosenPath) override {
    asked.push_back(currentPath);
    if (m_answers.empty()) return false;
    chosenPath = m_answers.front();
    m_answers.pop_front();
    return !chosenPath.empty();
  }
  std::vector<std::string> asked;

 private:
  std::deque<std::string> m_answers;
};

// Collects the messages of each test in its own recording user interface and keeps the databases
// in its own folder. The members are public because the lambdas in kDatabases reach them through a
// reference to the fixture.
class GeodeticSheetModel : public ::testing::Test {
 public:
  void SetUp() override { Vyk::Ui::SetCurrent(&ui); }
  // The current user interface is set from the address of a member, so it has to be cleared before
  // the fixture is destroyed, or it would dangle.
  void TearDown() override { Vyk::Ui::SetCurrent(nullptr); }

  // A failed write is reported with its error text but doesn't stop the test: the path is returned
  // all the same, and the checks that follow may then fail as well.
  std::string Write(const std::string& name, CHandHeader& header) {
    const std::string path = folder.File(name);
    std::string error;
    EXPECT_TRUE(header.Write(path, error)) << error;
    return path;
  }
  std::string OneDatum() {
    CHandHeader h;
    return Write("utm31.db", Vyk::Test::Wgs84Utm31(h));
  }
  // A shipped database: ED50 / UTM 31N linked to WGS 84 as datum 2.
  std::string TwoDatums() {
    CHandHeader h;
    BuildShippedDatabase({"ed50.db", "ED50", 31, true}, h.list);
    return Write("ed50.db", h);
  }
  // Returns the texts in the order they were shown and checks on the way that each was a warning.
  // Nothing is cleared, so a call sees every message since the test began.
  std::vector<std::string> Messages() const {
    std::vector<std::string> texts;
    for (const auto& m : ui.Messages()) {
      EXPECT_EQ(m.kind, Vyk::Ui::MessageKind::Warning) << m.text;
      texts.push_back(m.text);
    }
    return texts;
  }

  Vyk::Ui::CRecordingUserInterface ui;
  Vyk::Test::CTempFolder folder{"geosheet"};
};

// These lists are compared element by element, so they fix the order of the pages as well as their
// presence. kDatabases copies them while it is being initialised, so they must stay above it in
// this file.
const std::vector<int> kDatabaseOnly{Page::kDatabasePage};
const std::vector<int> kOneDatumPages{Page::kDatabasePage, Page::kSurveyDatumPage, Page::kProjectionPage,
                                      Page::kReferenceLevelPage};
const std::vector<int> kTwoDatumPages{Page::kDatabasePage,   Page::kSurveyDatumPage, Page::kSecondDatumPage,
                                      Page::kDatumShiftPage, Page::kProjectionPage,  Page::kReferenceLevelPage};

// --- what a database gives -----------------------------------------------------------------------------

struct sDatabaseCase {
  const char* name;
  // Writes the database into the folder and returns its path.
  std::function<std::string(GeodeticSheetModel&)> make;
  // The expected result of SetDatabasePath. It doesn't follow from the pages: the database without
  // a WGS 84 datum returns false and still shows four pages.
  bool loaded;
  std::vector<int> pages;
  // The messages, "%s" standing for the path.
  std::vector<std::string> messages;
  // False if the model must end with an empty path. Here only the file that can't be opened does
  // so; damaged or incomplete databases keep their path.
  bool pathKept;
};

// GoogleTest finds this overload by argument lookup and prints the case's name in a failure, where
// it would otherwise dump the bytes of the struct.
void PrintTo(const sDatabaseCase& c, std::ostream* out) { *out << c.name; }

// Deriving from the fixture lets the test pass itself to make, so each case writes into the folder
// of its own run.
class CDatabaseCaseTest : public GeodeticSheetModel, public ::testing::WithParamInterface<sDatabaseCase> {};

// Fills in the first "%s" only; a text without one comes back unchanged. The path is known only
// once make has run, which is why the table can't hold the finished messages.
std::string Replace(std::string text, const std::string& path) {
  const auto at = text.find("%s");
  if (at != std::string::npos) text.replace(at, 2, path);
  return text;
}

TEST_P(CDatabaseCaseTest, GivesItsPagesAndMessages) {
  const sDatabaseCase& c = GetParam();
  const std::string path = c.make(*this);
  sGeodeticSheetData data;
  CGeodeticSheetModel model(data);
  EXPECT_EQ(model.SetDatabasePath(path), c.loaded);
  EXPECT_EQ(model.Pages(), c.pages);
  std::vector<std::string> expected;
  for (const auto& m : c.messages) expected.push_back(Replace(m, path));
  // Order counts: with both datums lacking, the IDS_MSG_ERR_DATUMTRAFO message has to come before
  // the IDS_MSG_ERR_WGS84DATUM one.
  EXPECT_EQ(Messages(), expected);
  EXPECT_EQ(model.DatabasePath(), c.pathKept ? path : std::string());
  // The data keep what the sheet came with until OK.
  EXPECT_EQ(data.databasePath, "");
}

const sDatabaseCase kDatabases[] = {
    {"one datum", [](GeodeticSheetModel& t) { return t.OneDatum(); }, true, kOneDatumPages, {}, true},
    {"second datum", [](GeodeticSheetModel& t) { return t.TwoDatums(); }, true, kTwoDatumPages, {}, true},
    {"missing file", [](GeodeticSheetModel& t) { return t.folder.File("gone.db"); }, false, kDatabaseOnly,
     {"%s: cannot open file for reading", "Database not found"}, false},
    {"no header block",
     [](GeodeticSheetModel& t) {
       // One block of another kind: the file opens, but holds no header definitions.
       const std::string path = t.folder.File("noheader.db");
       Vyk::Test::WriteBytes(path, {1, 0, 0, 0, 7, 0, 0, 0, 4, 0, 0, 0, 1, 2, 3, 4});
       return path;
     },
     false, kDatabaseOnly, {"No header found in file: noheader.db"}, true},
    {"header cut short",
     [](GeodeticSheetModel& t) {
       // A header block whose payload runs past the end of the file.
       const std::string path = t.folder.File("short.db");
       Vyk::Test::WriteBytes(path, {1, 0, 0, 0, 33, 0, 0, 0, 100, 0, 0, 0, 1, 2, 3});
       return path;
     },
     false, kDatabaseOnly, {"%s: unexpected end of file"}, true},
    {"no WGS 84 datum",
     [](GeodeticSheetModel& t) {
       CHandHeader h;
       // Datum 1 and a projection are enough for the four pages of a one-datum database, although
       // the load fails for want of WGS 84.
       h.Datum(1, "Amersfoort", "Bessel 1841", 6377397.155, 299.1528128).Projection(3).Record17({0, 5, 0, 0, 1});
       return t.Write("bessel.db", h);
     },
     false, kOneDatumPages, {"IDS_MSG_ERR_WGS84DATUM\n%s"}, true},
    {"no survey datum",
     [](GeodeticSheetModel& t) {
       CHandHeader h;
       // WGS 84 is present, but as datum 2. With no datum 1 the sheet falls back to the database
       // page, even though a projection is given.
       h.Wgs84(2).Projection(1).Record17({0, 3, 500000, 0, 0.9996});
       return t.Write("nosurvey.db", h);
     },
     false, kDatabaseOnly, {"IDS_MSG_ERR_DATUMTRAFO\n%s"}, true},
    {"neither",
     [](GeodeticSheetModel& t) {
       CHandHeader h;
       h.Datum(2, "Amersfoort", "Bessel 1841", 6377397.155, 299.1528128);
       return t.Write("neither.db", h);
     },
     false, kDatabaseOnly, {"IDS_MSG_ERR_DATUMTRAFO\n%s", "IDS_MSG_ERR_WGS84DATUM\n%s"}, true},
    {"empty path", [](GeodeticSheetModel&) { return std::string(); }, false, kDatabaseOnly, {}, true},
};
// Only the functions are stored when the table is built. They run inside the test body, after
// SetUp, when the folder and the recording interface exist.
INSTANTIATE_TEST_SUITE_P(Table, CDatabaseCaseTest, ::testing::ValuesIn(kDatabases), Vyk::Test::NameOfCase());

TEST_F(GeodeticSheetModel, AnotherDatabaseReplacesTheConfigurationAndItsPages) {
  sGeodeticSheetData data;
  CGeodeticSheetModel model(data);
  ASSERT_TRUE(model.SetDatabasePath(TwoDatums()));
  ASSERT_EQ(model.Pages(), kTwoDatumPages);
  // A database that fails leaves nothing of the one before.
  EXPECT_FALSE(model.SetDatabasePath(folder.File("gone.db")));
  EXPECT_EQ(model.Pages(), kDatabaseOnly);
  // The page list alone wouldn't show a leftover: the transformation and the rows are asked for
  // directly, to prove that the ED50 configuration is gone.
  EXPECT_FALSE(model.Trafo().IsBuilt());
  EXPECT_TRUE(model.PageRows(Page::kSurveyDatumPage).empty());
  EXPECT_TRUE(model.SetDatabasePath(OneDatum()));
  EXPECT_EQ(model.Pages(), kOneDatumPages);
}

// --- the rows of the pages -----------------------------------------------------------------------------

TEST_F(GeodeticSheetModel, PagesShowTheRowsOfTheirGroup) {
  sGeodeticSheetData data;
  CGeodeticSheetModel model(data);
  ASSERT_TRUE(model.SetDatabasePath(TwoDatums()));
  const auto survey = model.PageRows(Page::kSurveyDatumPage);
  // The sizes are asserted rather than expected because the lines below index into the rows; a
  // shorter list would be read out of bounds.
  ASSERT_EQ(survey.size(), 6u);
  EXPECT_EQ(survey[0], CGeodeticSheetModel::sRow("Datum name", "ED50"));
  // The axis tells the two datum pages apart: 6378388 m belongs to ED50's ellipsoid and 6378137 m
  // to WGS 84, so swapped pages would fail here or below.
  EXPECT_EQ(survey[2], CGeodeticSheetModel::sRow("Semi-major axis (a)", "6378388.000"));
  const auto second = model.PageRows(Page::kSecondDatumPage);
  ASSERT_EQ(second.size(), 6u);
  EXPECT_EQ(second[2], CGeodeticSheetModel::sRow("Semi-major axis (a)", "6378137.000"));
  const auto shift = model.PageRows(Page::kDatumShiftPage);
  ASSERT_EQ(shift.size(), 9u);
  EXPECT_EQ(shift[0].first, "From datum to datum");
  EXPECT_NE(shift[0].second.find(" to "), std::string::npos);
  const auto projection = model.PageRows(Page::kProjectionPage);
  ASSERT_EQ(projection.size(), 6u);
  EXPECT_EQ(projection[0].second, "Universal Transverse Mercator (North Hemisphere)");
  // The central meridian of UTM zone 31: 31 * 6 - 183 = 3 degrees east, written as degrees,
  // minutes and seconds with padded zeros.
  EXPECT_EQ(projection[2].second, "003;00;00.00000E");
  // These two pages have a title but no rows, so an empty result doesn't mean that a page is
  // absent.
  EXPECT_TRUE(model.PageRows(Page::kDatabasePage).empty());
  EXPECT_TRUE(model.PageRows(Page::kReferenceLevelPage).empty());
  for (int page : kTwoDatumPages) EXPECT_FALSE(CGeodeticSheetModel::PageTitle(page).empty()) << page;
}

// --- "..." -------------------------------------------------------------------------------------------

TEST_F(GeodeticSheetModel, BrowseLoadsTheChosenDatabaseAndCancelChangesNothing) {
  const std::string one = OneDatum(), two = TwoDatums();
  sGeodeticSheetData data;
  CGeodeticSheetModel model(data);
  model.SetDatabasePath(one);
  // The first request is cancelled by the empty answer and the second picks the other database. As
  // the cancelled one leaves the path alone, both requests must start at the first database.
  CScriptedFileRequest request({"", two});
  EXPECT_FALSE(model.Browse(request));
  EXPECT_EQ(model.DatabasePath(), one);
  EXPECT_EQ(model.Pages(), kOneDatumPages);
  EXPECT_TRUE(model.Browse(request));
  EXPECT_EQ(model.DatabasePath(), two);
  EXPECT_EQ(model.Pages(), kTwoDatumPages);
  // Each request starts at the sheet's path.
  EXPECT_EQ(request.asked, (std::vector<std::string>{one, one}));
  EXPECT_TRUE(Messages().empty());
}

// --- Edit: OK and Cancel ---------------------------------------------------------------------------------

TEST_F(GeodeticSheetModel, OkReturnsTheEditedPathAndLevel) {
  const std::string one = OneDatum(), two = TwoDatums();
  CGeodeticSettingsArgs args;
  args.databasePath = one;
  args.referenceLevel = -1.5;
  // A list filled beforehand, so that the check at the end can tell that OK empties it.
  args.geodeticList = {"left from before"};
  CScriptedSheet sheet([&](CGeodeticSheetModel& model) {
    CScriptedFileRequest request({two});
    model.Browse(request);
    // Browse has already moved the model to the second database, so the path accepted here is the
    // new one. The level goes in as an argument and replaces the -1.5 that came with the
    // arguments.
    model.Accept(model.DatabasePath(), 2.25);
    return true;
  });
  EXPECT_EQ(args.Edit(sheet), 0);
  EXPECT_EQ(sheet.runs, 1);
  EXPECT_EQ(sheet.pagesShown, kOneDatumPages);
  EXPECT_EQ(sheet.pathShown, one);
  EXPECT_EQ(sheet.levelShown, -1.5);
  EXPECT_EQ(args.databasePath, two);
  EXPECT_EQ(args.referenceLevel, 2.25);
  EXPECT_TRUE(args.geodeticList.empty());
}

TEST_F(GeodeticSheetModel, OkTakesAPathTypedIntoTheDatabasePage) {
  CGeodeticSettingsArgs args;
  args.databasePath = OneDatum();
  CScriptedSheet sheet([&](CGeodeticSheetModel& model) {
    // No database was written under this path. OK hands it back as typed, and the level stays at
    // its default of 0.
    model.Accept("/typed/survey.db", model.ReferenceLevel());
    return true;
  });
  args.Edit(sheet);
  EXPECT_EQ(args.databasePath, "/typed/survey.db");
  EXPECT_EQ(args.referenceLevel, 0.0);
}

TEST_F(GeodeticSheetModel, CancelReturnsTheArgumentsAsTheyCameEvenAfterBrowsing) {
  const std::string one = OneDatum(), two = TwoDatums();
  CGeodeticSettingsArgs args;
  args.databasePath = one;
  args.referenceLevel = 3.0;
  CScriptedSheet sheet([&](CGeodeticSheetModel& model) {
    CScriptedFileRequest request({two});
    EXPECT_TRUE(model.Browse(request));
    // Both the path and the level have changed in the model by now, so returning false has to
    // discard two edits, not just one.
    model.SetReferenceLevel(7.0);
    return false;
  });
  args.Edit(sheet);
  EXPECT_EQ(args.databasePath, one);
  EXPECT_EQ(args.referenceLevel, 3.0);
}

TEST_F(GeodeticSheetModel, CancelOnAMissingDatabaseKeepsItsPath) {
  // The sheet clears the path it could not open, but Cancel returns the one that came in.
  const std::string gone = folder.File("gone.db");
  CGeodeticSettingsArgs args;
  args.databasePath = gone;
  CScriptedSheet sheet([](CGeodeticSheetModel&) { return false; });
  args.Edit(sheet);
  // The path was already empty when the sheet opened: the load had failed before the runner was
  // called.
  EXPECT_EQ(sheet.pathShown, "");
  EXPECT_EQ(sheet.pagesShown, kDatabaseOnly);
  EXPECT_EQ(args.databasePath, gone);
  EXPECT_EQ(Messages(), (std::vector<std::string>{gone + ": cannot open file for reading", "Database not found"}));
}

TEST_F(GeodeticSheetModel, EditRunsTheProcessWideRunnerAndWithoutOneChangesNothing) {
  CGeodeticSettingsArgs args;
  args.databasePath = OneDatum();
  args.referenceLevel = 1.0;
  // Makes sure that no runner is left over from elsewhere; otherwise the Edit call below would run
  // it and the case without a runner would go untested.
  ASSERT_EQ(GetGeodeticSheetRunner(), nullptr);
  // Edit returns 0 here just as it does after OK, so the result doesn't tell whether a sheet was
  // shown.
  EXPECT_EQ(args.Edit(), 0);
  EXPECT_EQ(args.referenceLevel, 1.0);
  CScriptedSheet sheet([](CGeodeticSheetModel& model) {
    model.Accept(model.DatabasePath(), 4.0);
    return true;
  });
  SetGeodeticSheetRunner(&sheet);
  args.Edit();
  // The runner is a local object registered by address, so it must be taken out before the test
  // returns. The checks come after this and can't skip it.
  SetGeodeticSheetRunner(nullptr);
  EXPECT_EQ(sheet.runs, 1);
  EXPECT_EQ(args.referenceLevel, 4.0);
}

}  // namespace
