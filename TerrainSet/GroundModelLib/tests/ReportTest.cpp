// The library's report pages and how reports reach the window library: every token has its
// anchor in the page, the statistics and the volume report ask the installed viewer with the
// right page, title and texts, and a report that is not shown is told otherwise.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "DTMWizardModel.h"
#include "GridFixture.h"
#include "GuideStepLib.h"
#include "ReportView.h"
#include "UserInterface.h"

using GridTest::Scratch;
using GridTest::SetDepth;

namespace {

std::string Page(const char* address) {
  std::string bytes, why;
  EXPECT_TRUE(CModuleResources::Find(address, bytes, why)) << why;
  return bytes;
}

// Looks for the complete opening tag. The closing quote belongs to the match, so MoxNOCX is not
// taken as present just because MoxNOCXCY is.
bool HasAnchor(const std::string& page, const std::string& token) {
  return page.find("<a name=\"" + token + "\">") != std::string::npos;
}

// The text a filled page shows in the anchor of `token` ("(none)" without one).
std::string AnchorText(const std::string& page, const std::string& token) {
  const std::string open = "<a name=\"" + token + "\">";
  const std::size_t at = page.find(open);
  if (at == std::string::npos) return "(none)";
  const std::size_t from = at + open.size();
  // Without a closing tag, `find` gives npos, the length becomes huge and `substr` returns the
  // rest of the page, so a broken anchor shows up as a mismatch instead of an exception.
  return page.substr(from, page.find("</a>", from) - from);
}

// A viewer that records what it was asked and answers as told.
struct sViewerLog {
  std::vector<sReportRequest> requests;
  // By default the viewer answers as if the report was shown; the volume test below counts 5100
  // among the answers that need no message.
  int answer = 5100;
};
// RecordingViewer is a free function with no object to keep state in, so its log lives at
// namespace scope and SetUp empties it for each test.
sViewerLog g_log;
int RecordingViewer(const sReportRequest& request) {
  g_log.requests.push_back(request);
  return g_log.answer;
}

// Puts the recording viewer and a recording message sink in place for one test, so that a test can
// tell what went to the report window from what went to the user as a message.
class Reports : public testing::Test {
 protected:
  void SetUp() override {
    g_log = sViewerLog();
    SetReportViewer(&RecordingViewer);
  }
  // The installed viewer would otherwise outlive the test and still be in place for tests that do
  // not use this fixture.
  void TearDown() override { SetReportViewer(nullptr); }
  // Declared before m_scope, which takes it by reference: members are built in this order and
  // destroyed in reverse, so the scope ends while the sink still exists.
  Vyk::Ui::CRecordingUserInterface m_sink;
  Vyk::Ui::CScopedUserInterface m_scope{m_sink};
};

}  // namespace

TEST(ReportPages, EveryTokenOfTheMatrixReportHasItsAnchor) {
  const std::string page = Page("res://GroundModelLib.dll/MatrixReport.html");
  auto grid = Scratch(4, 3, 2.0, 100, 200);
  SetDepth(*grid, 1, 1, 3.5);
  DatumSurface datum{6378388.0, 1 / 297.0, -87, -98, -121, 0, 0, 0, 0, "ED50", "International"};
  ProjectionX projection{0, 1, 0.9996, 500000, 0, 3, 0, 0, 0, 0, 0, "UTM31"};
  // The geodesy rows get their values from this call; the next test leaves it out and finds the
  // defaults in the same anchors.
  grid->SetInternalDatumProjection(DTM_PLACEMENT_LOCAL_GRID, datum, projection, 1.0);
  const auto tokens = grid->GetReportTokens();
  ASSERT_GT(tokens.size(), 40u) << "the datum and projection rows too";
  for (const auto& [token, text] : tokens) EXPECT_TRUE(HasAnchor(page, token)) << token;
  // Filled: a token whose name begins another's keeps to its own anchor.
  const std::string filled = FillReportAnchors(page, tokens, {});
  // MoxNOCX begins MoxNOCXCY. Filling by a bare name match could put the 4 columns where the cell
  // count belongs, which is 4 x 3 = 12.
  EXPECT_EQ(AnchorText(filled, "MoxNOCX"), "4");
  EXPECT_EQ(AnchorText(filled, "MoxNOCXCY"), "12");
  EXPECT_EQ(AnchorText(filled, "Mox_HDR_DATUM"), "ED50");
  EXPECT_EQ(AnchorText(filled, "Mox_HDR_DATUMTRANS_dX"), "-87.00");
  // The datum holds the flattening as 1/297 and the report shows its inverse, 297.00. The
  // parentheses, slash and bracket are part of the token's name and have to match the page
  // literally.
  EXPECT_EQ(AnchorText(filled, "Mox_HDR_SPHEROID_FLATTENING (1/F = ([A-B]/A)"), "297.00");
  EXPECT_EQ(AnchorText(filled, "Mox_HDR_PROJECTION"), "UTM31");
  EXPECT_EQ(AnchorText(filled, "Mox_HDR_PROJECTION_ALGORITHM"), "TM");
}

TEST(ReportPages, UnknownPlacementLeavesTheGeodesyAnchorsAtTheirDefaults) {
  const std::string page = Page("res://GroundModelLib.dll/MatrixReport.html");
  auto grid = Scratch(2, 2);
  const std::string filled = FillReportAnchors(page, grid->GetReportTokens(), {});
  EXPECT_EQ(AnchorText(filled, "Mox_HDR_P_MODE"), "Unknown internal coordinates ( destination grid assumed )");
  // A missing anchor would give "(none)", so comparing with "-" also proves that the page has
  // these anchors.
  for (const char* token : {"Mox_HDR_DATUM", "Mox_HDR_INTERNAL_UNITS_TO_M", "Mox_HDR_DATUMTRANS_sf",
                            "Mox_HDR_PROJECTION", "Mox_HDR_PROJECTION_PRESENTATION"})
    EXPECT_EQ(AnchorText(filled, token), "-") << token;
}

TEST(ReportPages, TheVolumeReportHasItsSectionsAndAnchors) {
  const std::string page = Page("res://GroundModelLib.dll/VolumeReport.html");
  CDTMdiffCalc calc;
  // A polygon is needed for the MoxPOLY token, the last of the 17; without one the list has 16.
  calc.polygon = {Gridpt(0, 0, 0), Gridpt(10, 0, 0), Gridpt(10, 10, 0)};
  const auto tokens = calc.ReportTokens();
  ASSERT_EQ(tokens.size(), 17u);
  for (const auto& [token, text] : tokens) EXPECT_TRUE(HasAnchor(page, token)) << token;
  // In the order of the report.
  std::size_t at = 0;
  for (const char* text : {"<title>KRVN Volumetric Report</title>", "Volumetric Report",
                           "Calculated Volumes (based on survey units)", "Total volume <i>above</i> reference level: ",
                           "MoxVABOVE", "[units]<sup>3</sup>", "Total volume <i>below</i> reference level: ",
                           "DTM File Names", "The volumes are calculated using the following two DTM matrices:",
                           "Reference DTM:", "Secondary DTM:", "DTM Size", "Number of Cells in X-direction:",
                           "Number of Cells in Y-direction:", "Cell size in X-direction:", "Cell size in Y-direction:",
                           "DTM Corners", "Corner 1", "Corner 4", "Easting/X", "Northing/Y", "MoxPOLY"}) {
    // Each search starts where the last match ended, which is what checks the order. "Volumetric
    // Report" also stands inside the title, and only a search from behind the title proves that
    // the heading exists.
    const std::size_t found = page.find(text, at);
    ASSERT_NE(found, std::string::npos) << text;
    at = found + std::string(text).size();
  }
}

TEST_F(Reports, StatisticsAskTheViewerForTheMatrixReport) {
  auto grid = Scratch(3, 2);
  SetDepth(*grid, 0, 0, 2.25);
  // Without an argument the built-in page is asked for; a path given by the caller reaches the
  // viewer unchanged.
  grid->ShowStatistics();
  grid->ShowStatistics("/reports/own.html");
  ASSERT_EQ(g_log.requests.size(), 2u);
  EXPECT_EQ(g_log.requests[0].address, "res://GroundModelLib.dll/MatrixReport.html");
  EXPECT_EQ(g_log.requests[1].address, "/reports/own.html");
  EXPECT_EQ(g_log.requests[0].title, "Matrix Report");
  // The grid has not changed since the call, so asking for its tokens again must give the same
  // list.
  EXPECT_EQ(g_log.requests[0].tokens, grid->GetReportTokens());
  EXPECT_TRUE(g_log.requests[0].markupTokens.empty()) << "every statistics text is escaped";
  EXPECT_TRUE(m_sink.Messages().empty());
}

TEST_F(Reports, StatisticsWithoutAReportWindowSaySo) {
  // Takes out the viewer SetUp installed, leaving the message as the one way to tell the user.
  SetReportViewer(nullptr);
  auto grid = Scratch(2, 2);
  grid->ShowStatistics();
  ASSERT_EQ(m_sink.Messages().size(), 1u);
  EXPECT_EQ(m_sink.Messages()[0].text, "Matrix Report cannot be shown: this program has no report window.");
}

// A report that is not shown (-1 or 3) tells the volumes in a message; a shown one does not.
TEST_F(Reports, VolumeReportOrTheVolumesInAMessage) {
  CDTMdiffCalc calc;
  calc.volumeAbove = 12.5;
  calc.volumeBelow = 0.125;
  // The polygon is closed, its last point repeating the first.
  calc.polygon = {Gridpt(1, 2, 0), Gridpt(5, 2, 0), Gridpt(5, 6, 0), Gridpt(1, 2, 0)};
  const struct {
    int answer;
    bool told;
  } cases[] = {{5100, false}, {-1, true}, {3, true}, {5101, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.answer);
    m_sink.Clear();
    // The reset also puts the answer back to 5100, so the answer of the case has to be set after
    // it.
    g_log = sViewerLog();
    g_log.answer = c.answer;
    calc.ShowVolumeReport();
    ASSERT_EQ(g_log.requests.size(), 1u);
    const sReportRequest& request = g_log.requests[0];
    EXPECT_EQ(request.address, "res://GroundModelLib.dll/VolumeReport.html");
    EXPECT_EQ(request.title, "Volumetric Report");
    // The polygon token carries a finished HTML table and must reach the page as markup; the other
    // texts, file names among them, are to be escaped.
    EXPECT_EQ(request.markupTokens, std::set<std::string>{"MoxPOLY"});
    EXPECT_EQ(request.tokens.back().second, calc.PolygonTable());
    ASSERT_EQ(m_sink.Messages().size(), c.told ? 1u : 0u);
    if (c.told) {
      // Volumes have three decimals and are padded to a common width: four spaces before 12.500,
      // five before 0.125. The bytes C2 B3 are the UTF-8 form of the superscript three.
      EXPECT_EQ(m_sink.Messages()[0].text,
                "Volumes inside polygon:\nabove reference    12.500 m\xC2\xB3, below reference     0.125 m\xC2\xB3");
    }
  }
}
