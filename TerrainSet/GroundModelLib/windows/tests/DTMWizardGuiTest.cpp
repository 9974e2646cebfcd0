// The terrain model wizard under X: its pages opened through the wizard's own buttons, driven
// through their controls, state checked on each.

#include "DTMWizard.h"

#include <wx/app.h>
#include <wx/button.h>
#include <wx/choice.h>
#include <wx/html/htmlwin.h>
#include <wx/radiobut.h>
#include <wx/textctrl.h>
#include <wx/uiaction.h>

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <functional>

#include "GuiActions.h"
#include "ReportDialogSteps.h"
#include "GuideStepLib.h"
#include "ScopedLocale.h"
#include "TempFolder.h"
#include "UserInterface.h"

namespace {

// Runs the wizard modally and `drive` inside its loop; the wizard is cancelled afterwards
// unless drive closed it. Returns what RunWizard returned.
bool RunDriven(CDTMWizard& wizard, const std::function<void()>& drive) {
  wxTheApp->CallAfter([&] {
    Vyk::Test::WaitFor([&] { return wizard.IsShown(); });
    Vyk::Test::Settle(50);
    drive();
    if (wizard.IsModal()) wizard.EndModal(wxID_CANCEL);
  });
  return wizard.Run();
}

void ClickButton(wxWindow* button) {
  wxUIActionSimulator sim;
  sim.MouseMove(button->GetScreenPosition() + wxPoint(button->GetSize().x / 2, button->GetSize().y / 2));
  Vyk::Test::Settle(50);
  sim.MouseClick();
  Vyk::Test::Settle(100);
}

// A plain grid file of 3 x 2 cells of 2 m at (100, 200), coded 1.5..8 by 0.0001 m, holding the
// given depths, row 0 first.
void WriteGrid(const std::string& file, const double depths[6]) {
  CDTM grid(file.c_str(), Gridpt(100, 200, 0), 3, 2, 2.0, 2.0, 0.0, 0);
  grid.SetMinMaxDepth(1.5, 8, 0.0001, 0);
  for (int i = 0; i < 6; ++i) {
    bool ok = true;
    grid.Update(i % 3 + 0.5, i / 3 + 0.5, depths[i], &ok, CGPM::UPD_OVERWRITE);
  }
}

}  // namespace

TEST(DTMWizard, NoHintShowsTheStartPageWithNoChoiceAndNoFurtherPage) {
  CDTMWizard wizard(nullptr);
  RunDriven(wizard, [&] {
    EXPECT_EQ(wizard.GetCurrentPage(), wizard.StartPage());
    EXPECT_EQ(wizard.StartPage()->m_nSelection, -2);
    for (int i = 0; i < 5; ++i) EXPECT_FALSE(wizard.StartPage()->Radio(i)->GetValue()) << i;
    EXPECT_EQ(wizard.NextOf(wizard.StartPage()), nullptr);
    EXPECT_EQ(wizard.WizardButtons(), 2);
    EXPECT_EQ(wizard.GetTitle(), "DTM Wizard");
    // The path edits are off until their road is chosen.
    EXPECT_FALSE(wizard.StartPage()->XyzPath()->IsEnabled());
    EXPECT_FALSE(wizard.StartPage()->TrianglePath()->IsEnabled());
  });
  EXPECT_EQ(wizard.Result(), nullptr);
}

TEST(DTMWizard, XyzHintWithoutAFileSaysSoAndStays) {
  Vyk::Ui::CRecordingUserInterface sink;
  Vyk::Ui::CScopedUserInterface scope(sink);
  CDTMWizard wizard(nullptr);
  wizard.m_nHint = CDTMWizard::HINT_XYZ;
  RunDriven(wizard, [&] {
    // The hint presses Next by itself.
    ASSERT_TRUE(Vyk::Test::WaitFor([&] { return !sink.Messages().empty(); }));
    EXPECT_EQ(sink.Messages()[0].text, "No valid file set");
    EXPECT_EQ(wizard.GetCurrentPage(), wizard.StartPage());
    EXPECT_TRUE(wizard.StartPage()->Radio(2)->GetValue());
    EXPECT_TRUE(wizard.StartPage()->XyzPath()->IsEnabled());
    // A path that names no file: the same message on the user's Next, still the start page.
    wizard.StartPage()->XyzPath()->ChangeValue("/nonexistent/folder/survey.xyz");
    ClickButton(wizard.FindWindow(wxID_FORWARD));
    ASSERT_TRUE(Vyk::Test::WaitFor([&] { return sink.Messages().size() == 2; }));
    EXPECT_EQ(sink.Messages()[1].text, "No valid file set");
    EXPECT_EQ(wizard.GetCurrentPage(), wizard.StartPage());
  });
}

TEST(DTMWizard, EmptyRoadThroughDestinationAndSizePagesMakesTheGrid) {
  Vyk::Ui::CRecordingUserInterface sink;
  Vyk::Ui::CScopedUserInterface scope(sink);
  CDTMWizard wizard(nullptr);
  wizard.m_nHint = CDTMWizard::HINT_EMPTY;
  wizard.m_bDestinationPage = 1;
  wizard.m_nPlacementMode = 0;
  wizard.m_dUnitFactor = 0.3048006;  // neither a metre nor a US survey foot
  const bool finished = RunDriven(wizard, [&] {
    ASSERT_TRUE(Vyk::Test::WaitFor([&] { return wizard.GetCurrentPage() == wizard.DestinationPage(); }));
    CDTMdestinationPage* dest = wizard.DestinationPage();
    EXPECT_EQ(dest->List()->GetStringSelection(), "Local grid coordinates");
    EXPECT_EQ(dest->List()->GetCount(), 4u);
    EXPECT_EQ(dest->List()->GetString(0), "Unknown internal coordinates ( destination grid assumed )");
    EXPECT_EQ(wizard.m_nPlacementMode, 2);
    EXPECT_EQ(wizard.WizardButtons(), 3);
    // The unit radio stayed on metre, and the page set the factor from it.
    EXPECT_TRUE(dest->Meter()->GetValue());
    EXPECT_DOUBLE_EQ(wizard.m_dUnitFactor, 1.0);
    ClickButton(wizard.FindWindow(wxID_FORWARD));
    ASSERT_TRUE(Vyk::Test::WaitFor([&] { return wizard.GetCurrentPage() == wizard.SizePage(); }));
    EXPECT_EQ(wizard.WizardButtons(), 5);
    EXPECT_EQ(wizard.SizePage()->Field(4004)->GetValue(), "1001");
    EXPECT_EQ(wizard.SizePage()->Field(4011)->GetValue(), "1002001");
    EXPECT_EQ(wizard.SizePage()->Field(2017)->GetValue(), "100.00");
    ClickButton(wizard.FindWindow(wxID_FORWARD));  // Finish
    Vyk::Test::WaitFor([&] { return !wizard.IsShown(); });
  });
  EXPECT_TRUE(finished);
  EXPECT_EQ(wizard.GetFinalSelection(), CDTMWizard::HINT_EMPTY);
  ASSERT_NE(wizard.Result(), nullptr);
  ASSERT_NE(wizard.Palette(), nullptr);
  Gridpt origin;
  unsigned long columns = 0, rows = 0;
  double cellX = 0, cellY = 0, rotation = 0;
  wizard.Result()->GetSizes(origin, columns, rows, cellX, cellY, rotation);
  EXPECT_NEAR(origin.x, -0.5, 1e-9);
  EXPECT_NEAR(origin.y, -0.5, 1e-9);
  EXPECT_EQ(columns, 1001u);
  EXPECT_EQ(rows, 1001u);
  double lo = 0, hi = 0, interval = 0;
  wizard.Result()->Coder().GetMinMaxDepth(lo, hi, interval);
  EXPECT_NEAR(lo, -100 - 200.0 / 65533, 1e-9);
  EXPECT_NEAR(hi, 100, 1e-9);
  EXPECT_EQ(wizard.Palette()->GetColorCount(), 2);
  EXPECT_TRUE(sink.Messages().empty());
}

TEST(DTMWizard, XyzRoadPrescansTheFileAndCorrectsTheRanges) {
  Vyk::Test::CTempFolder folder;
  const std::string path = folder.File("survey.xyz");
  { std::ofstream(path) << "100 200 -5\n110 230 -7.5\n105 210 -6\n"; }
  CDTMWizard wizard(nullptr);
  wizard.m_nHint = CDTMWizard::HINT_XYZ;
  wizard.StartPage()->m_strXyzPath = path;
  RunDriven(wizard, [&] {
    ASSERT_TRUE(Vyk::Test::WaitFor([&] { return wizard.GetCurrentPage() == wizard.PrescanPage(); }));
    CxyzPrescanPage* page = wizard.PrescanPage();
    EXPECT_EQ(wizard.WizardButtons(), 3);
    EXPECT_EQ(page->Field(2000)->GetValue(), "100");
    EXPECT_EQ(page->Field(2003)->GetValue(), "110");
    EXPECT_EQ(page->Field(2002)->GetValue(), "5");
    EXPECT_EQ(page->Field(2005)->GetValue(), "7.5");
    EXPECT_EQ(page->List()->GetStringSelection(), "Overwrite with Latest Value");
    // Factor -1 on depth typed: the corrected ends swap so the minimum stays the smaller.
    page->Field(2011)->SetFocus();
    page->Field(2011)->SelectAll();
    wxUIActionSimulator sim;
    sim.Text("-1");
    ASSERT_TRUE(Vyk::Test::WaitFor([&] { return page->Field(2011)->GetValue() == "-1"; }));
    EXPECT_EQ(page->Field(2014)->GetValue(), "-7.5");
    EXPECT_EQ(page->Field(2017)->GetValue(), "-5");
    ClickButton(wizard.FindWindow(wxID_FORWARD));
    ASSERT_TRUE(Vyk::Test::WaitFor([&] { return wizard.GetCurrentPage() == wizard.SizePage(); }));
    EXPECT_DOUBLE_EQ(wizard.m_model.factorDepth, -1);
    EXPECT_EQ(wizard.SizePage()->Field(2012)->GetValue(), "100.00");
    EXPECT_EQ(wizard.SizePage()->Field(2016)->GetValue(), "230.00");
  });
}

// Paths are UTF-8 whatever the process locale: under the "C" locale a path with letters beyond
// ASCII goes from the page's edits to the model byte for byte, and the file is read.
TEST(DTMWizard, PathsWithLettersBeyondAsciiReachTheModelIntact) {
  Vyk::Test::CTempFolder folder;
  const std::string path = folder.File("m\xc3\xa5linger \xc3\xb8st \xc3\xa9t\xc3\xa9.xyz");
  const std::string triangles = folder.File("tri\xc3\xa9s \xc3\xb8.dpv");
  { std::ofstream(path) << "100 200 -5\n110 230 -7.5\n"; }
  Vyk::Test::CScopedGlobalLocale plain("C");
  ASSERT_TRUE(plain.Ok());
  CDTMWizard wizard(nullptr);
  wizard.m_nHint = CDTMWizard::HINT_XYZ;
  // Both go through their edits (shown, then read back when Next is pressed).
  wizard.StartPage()->m_strXyzPath = path;
  wizard.StartPage()->m_strTrianglePath = triangles;
  RunDriven(wizard, [&] {
    ASSERT_TRUE(Vyk::Test::WaitFor([&] { return wizard.GetCurrentPage() == wizard.PrescanPage(); }));
    EXPECT_EQ(wizard.m_model.xyzPath, path);
    EXPECT_EQ(wizard.StartPage()->m_strTrianglePath, triangles);
    EXPECT_EQ(wizard.PrescanPage()->Field(2003)->GetValue(), "110");
  });
}

TEST(DTMWizard, CopyFromACorruptGridNamesItAndKeepsTheValues) {
  Vyk::Test::CTempFolder folder;
  const std::string bad = folder.File("broken.mtr");
  { std::ofstream(bad) << "this is no terrain grid"; }
  Vyk::Ui::CRecordingUserInterface sink;
  Vyk::Ui::CScopedUserInterface scope(sink);
  sink.ScriptFiles({bad});
  CDTMWizard wizard(nullptr);
  wizard.m_nHint = CDTMWizard::HINT_EMPTY;
  RunDriven(wizard, [&] {
    ASSERT_TRUE(Vyk::Test::WaitFor([&] { return wizard.GetCurrentPage() == wizard.SizePage(); }));
    ClickButton(wizard.SizePage()->FindWindow(4038));
    ASSERT_TRUE(Vyk::Test::WaitFor([&] { return !sink.Messages().empty(); }));
    const std::string text = sink.Messages()[0].text;
    EXPECT_EQ(text.rfind("Failed to open DTM due to: ", 0), 0u) << text;
    EXPECT_NE(text.find("broken.mtr"), std::string::npos) << text;
    ASSERT_EQ(sink.FileRequests().size(), 1u);
    EXPECT_NE(sink.FileRequests()[0].filter.find("*.mtrTheo"), std::string::npos);
    EXPECT_EQ(wizard.SizePage()->Field(4004)->GetValue(), "1001");
    EXPECT_EQ(wizard.SizePage()->Field(2015)->GetValue(), "1000.00");
  });
}

TEST(DTMWizard, TypedCellSizeSetsTheCountAndAZeroCellSizeKeepsThePageOpen) {
  Vyk::Ui::CRecordingUserInterface sink;
  Vyk::Ui::CScopedUserInterface scope(sink);
  CDTMWizard wizard(nullptr);
  wizard.m_nHint = CDTMWizard::HINT_EMPTY;
  RunDriven(wizard, [&] {
    ASSERT_TRUE(Vyk::Test::WaitFor([&] { return wizard.GetCurrentPage() == wizard.SizePage(); }));
    CDTMsizePage* page = wizard.SizePage();
    page->Field(4003)->SetFocus();
    page->Field(4003)->SelectAll();
    wxUIActionSimulator sim;
    sim.Text("2.5");
    Vyk::Test::Settle(50);
    page->Field(4005)->SetFocus();  // leaving the cell size recomputes the columns
    // Cell centres: ceiling((1000 + 1.25) / 2.5) = 401 columns.
    ASSERT_TRUE(Vyk::Test::WaitFor([&] { return page->Field(4004)->GetValue() == "401"; }));
    EXPECT_EQ(page->Field(4011)->GetValue(), "401401");
    // A zero cell size: Finish keeps the page, silently, and no grid is made.
    page->Field(4005)->SelectAll();
    sim.Text("0");
    Vyk::Test::WaitFor([&] { return page->Field(4005)->GetValue() == "0"; });
    ClickButton(wizard.FindWindow(wxID_FORWARD));
    EXPECT_TRUE(wizard.IsShown());
    EXPECT_EQ(wizard.GetCurrentPage(), page);
    EXPECT_EQ(wizard.Result(), nullptr);
    EXPECT_TRUE(sink.Messages().empty());
  });
}

TEST(DTMWizard, DifferenceRoadShowsOnlyTheDifferencePage) {
  CDTMWizard wizard(nullptr);
  wizard.m_nHint = CDTMWizard::HINT_DIFFERENTIAL;
  RunDriven(wizard, [&] {
    ASSERT_TRUE(Vyk::Test::WaitFor([&] { return wizard.GetCurrentPage() == wizard.DiffPage(); }));
    EXPECT_EQ(wizard.NextOf(wizard.DiffPage()), nullptr);
    EXPECT_EQ(wizard.PrevOf(wizard.DiffPage()), wizard.StartPage());
    // Without usable grids the page offers Back only.
    EXPECT_EQ(wizard.WizardButtons(), 1);
    EXPECT_FALSE(wizard.FindWindow(wxID_FORWARD)->IsEnabled());
  });
  EXPECT_EQ(wizard.Result(), nullptr);
}

// The difference page's controls by their ids; the reference depth road evaluated per keystroke
// (5 over depths 2.3456..7.8912: -2.655 and 2.892); Finish opens the volume report and the
// wizard hands over the difference grid with its red-to-magenta palette.
TEST(DTMWizard, DifferencePageByDepthOpensTheVolumeReport) {
  Vyk::Ui::CRecordingUserInterface sink;
  Vyk::Ui::CScopedUserInterface scope(sink);
  InitDTMDLLExt();
  Vyk::Test::CTempFolder folder;
  const std::string secondary = folder.File("survey <&> north.mtr");
  const double depths[6] = {2.3456, 7.8912, 4, 4, 5, 6};
  WriteGrid(secondary, depths);
  CDTMWizard wizard(nullptr);
  wizard.m_nHint = CDTMWizard::HINT_DIFFERENTIAL;
  wxString report;
  const bool finished = RunDriven(wizard, [&] {
    ASSERT_TRUE(Vyk::Test::WaitFor([&] { return wizard.GetCurrentPage() == wizard.DiffPage(); }));
    CDTMdiffPage* page = wizard.DiffPage();
    EXPECT_EQ(wizard.GetTitle(), "DTM Wizard - Differential DTM Page");
    for (int id : {4027, 4029, 4040, 4043, 4044}) EXPECT_NE(dynamic_cast<wxTextCtrl*>(page->FindWindow(id)), nullptr) << id;
    for (int id : {4028, 4041}) EXPECT_NE(dynamic_cast<wxButton*>(page->FindWindow(id)), nullptr) << id;
    for (int id : {5001, 5002}) EXPECT_NE(dynamic_cast<wxRadioButton*>(page->FindWindow(id)), nullptr) << id;
    EXPECT_EQ(page->Radio(5001)->GetLabel(), "Reference DTM");
    EXPECT_EQ(page->Radio(5002)->GetLabel(), "Reference depth");
    EXPECT_TRUE(page->Radio(5001)->GetValue());
    EXPECT_TRUE(page->Field(4027)->IsEnabled());
    EXPECT_FALSE(page->Field(4029)->IsEnabled());
    EXPECT_EQ(page->Field(4029)->GetValue(), "0.000");
    // The secondary grid through its browse button: still no reference grid, Back only.
    sink.ScriptFiles({secondary});
    ClickButton(page->FindWindow(4041));
    ASSERT_EQ(sink.FileRequests().size(), 1u);
    EXPECT_EQ(sink.FileRequests()[0].title, "Select a survey DTM");
    EXPECT_EQ(sink.FileRequests()[0].defaultExtension, "mtr");
    EXPECT_EQ(page->Field(4040)->GetValue().ToStdString(wxConvUTF8), secondary);
    EXPECT_EQ(wizard.WizardButtons(), 1);
    // Reference depth: the depth edit instead of the path, evaluated at once against depth 0.
    ClickButton(page->Radio(5002));
    ASSERT_TRUE(Vyk::Test::WaitFor([&] { return wizard.WizardButtons() == 5; }));
    EXPECT_FALSE(page->Field(4027)->IsEnabled());
    EXPECT_FALSE(page->FindWindow(4028)->IsEnabled());
    EXPECT_TRUE(page->Field(4029)->IsEnabled());
    EXPECT_EQ(page->Field(4043)->GetValue(), "2.345");
    EXPECT_EQ(page->Field(4044)->GetValue(), "7.892");
    // Typing 5: each keystroke evaluates.
    page->Field(4029)->SetFocus();
    page->Field(4029)->SelectAll();
    Vyk::Test::Settle(50);
    wxUIActionSimulator sim;
    sim.Char('5');
    ASSERT_TRUE(Vyk::Test::WaitFor([&] { return page->Field(4043)->GetValue() == "-2.655"; }))
        << page->Field(4043)->GetValue();
    EXPECT_EQ(page->Field(4044)->GetValue(), "2.892");
    EXPECT_EQ(page->Field(4029)->GetValue(), "5") << "the depth being typed is left as typed";
    // Finish: the report, read and closed.
    Vyk::Test::CGuiScript script;
    Vyk::Test::ReadReportSteps(script, "Volumetric Report", report);
    script.Start();
    ClickButton(wizard.FindWindow(wxID_FORWARD));
    Vyk::Test::WaitFor([&] { return !wizard.IsShown(); }, 20000);
    EXPECT_FALSE(script.TimedOut()) << script.StuckAt();
  });
  EXPECT_TRUE(finished);
  EXPECT_NE(report.find("Total volume above reference level: 18.62"), wxString::npos) << report;
  EXPECT_NE(report.find("Total volume below reference level: 15.56"), wxString::npos) << report;
  EXPECT_NE(report.find(wxString::FromUTF8("Secondary DTM:" )), wxString::npos) << report;
  EXPECT_NE(report.find(wxString::FromUTF8(secondary)), wxString::npos) << "the name with <&> as typed: " << report;
  EXPECT_NE(report.find("Number of Cells in X-direction:\n3\n"), wxString::npos) << report;
  ASSERT_NE(wizard.Result(), nullptr);
  ASSERT_NE(wizard.Palette(), nullptr);
  const auto& colours = wizard.Palette()->GetDepthColorList();
  ASSERT_EQ(colours.size(), 2u);
  EXPECT_DOUBLE_EQ(colours[0].depth, -2.655);
  EXPECT_EQ(colours[0].colour, 0x0000FFu);
  EXPECT_DOUBLE_EQ(colours[1].depth, 2.892);
  EXPECT_EQ(colours[1].colour, 0xFF00FFu);
  double d = 0;
  ASSERT_TRUE(wizard.Result()->GetDepthLocal(0, 0, d));
  EXPECT_NEAR(d, 2.3456 - 5, 0.001);
  EXPECT_TRUE(sink.Messages().empty()) << sink.Messages()[0].text;
}

// A depth text that holds no number reads as 0; the page's own exchange keeps three decimals and
// at most 31 characters.
TEST(DTMWizard, DifferencePageDepthField) {
  const struct {
    const char* text;
    double depth;
  } reads[] = {{"5", 5}, {" -2.5x", -2.5}, {"abc", 0}, {"", 0}, {"+1e1", 10}, {"nan", 0}, {"1e999", 0}};
  for (const auto& r : reads) EXPECT_DOUBLE_EQ(CDTMdiffPage::DepthOfText(r.text), r.depth) << r.text;
  EXPECT_EQ(CDTMdiffPage::DepthText(5), "5.000");
  EXPECT_EQ(CDTMdiffPage::DepthText(-2.0005), "-2.001");
  EXPECT_EQ(CDTMdiffPage::DepthText(1e40).size(), 31u);
}

// The reference grid typed into its edit: leaving the edit evaluates; Finish reports the volumes
// inside the wizard's polygon with its table of points (all but the closing one).
TEST(DTMWizard, DifferencePageAgainstAReferenceGridInsideAPolygon) {
  Vyk::Ui::CRecordingUserInterface sink;
  Vyk::Ui::CScopedUserInterface scope(sink);
  InitDTMDLLExt();
  Vyk::Test::CTempFolder folder;
  const std::string secondary = folder.File("survey.mtr"), reference = folder.File("reference.mtr");
  const double s[6] = {2.3456, 7.8912, 4, 4, 5, 6}, r[6] = {3, 3, 3, 3, 3, 3};
  WriteGrid(secondary, s);
  WriteGrid(reference, r);
  const Gridpt polygon[4] = {Gridpt(99, 199, 0), Gridpt(103, 199, 0), Gridpt(103, 205, 0), Gridpt(99, 199, 0)};
  CDTMWizard wizard(nullptr);
  wizard.m_nHint = CDTMWizard::HINT_DIFFERENTIAL;
  wizard.m_pPolygon = polygon;
  wizard.m_nPolygonPoints = 4;
  wxString report;
  RunDriven(wizard, [&] {
    ASSERT_TRUE(Vyk::Test::WaitFor([&] { return wizard.GetCurrentPage() == wizard.DiffPage(); }));
    CDTMdiffPage* page = wizard.DiffPage();
    page->Field(4044)->SetFocus();
    Vyk::Test::Settle(50);
    page->Field(4040)->ChangeValue(wxString::FromUTF8(secondary));
    page->Field(4027)->ChangeValue(wxString::FromUTF8(reference));
    Vyk::Test::Settle(50);
    EXPECT_EQ(wizard.WizardButtons(), 1) << "nothing evaluated before a path edit is left";
    page->Field(4027)->SetFocus();
    Vyk::Test::Settle(50);
    page->Field(4043)->SetFocus();  // leaving the reference path
    ASSERT_TRUE(Vyk::Test::WaitFor([&] { return wizard.WizardButtons() == 5; }));
    EXPECT_EQ(page->Field(4043)->GetValue(), "-0.655");
    EXPECT_EQ(page->Field(4044)->GetValue(), "4.892");
    Vyk::Test::CGuiScript script;
    Vyk::Test::ReadReportSteps(script, "Volumetric Report", report);
    script.Start();
    ClickButton(wizard.FindWindow(wxID_FORWARD));
    Vyk::Test::WaitFor([&] { return !wizard.IsShown(); }, 20000);
    EXPECT_FALSE(script.TimedOut()) << script.StuckAt();
  });
  ASSERT_NE(wizard.Result(), nullptr);
  for (const char* expected : {"Reference DTM:\n", "reference.mtr", "Bounding Polygon", "Easting", "Northing",
                               "Point 1\n99.00\n199.00\n", "Point 3\n103.00\n205.00"})
    EXPECT_NE(report.find(wxString::FromUTF8(expected)), wxString::npos) << expected << "\n" << report;
  EXPECT_EQ(report.find("Point 4"), wxString::npos) << "the closing point is not listed";
  EXPECT_TRUE(sink.Messages().empty());
}
