// The grid statistics report under X: the library's own page shown in the report dialog that
// InitDTMDLLExt installs, its values filled in.

#include <wx/app.h>
#include <wx/dialog.h>
#include <wx/html/htmlwin.h>

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "DTM.h"
#include "GuiActions.h"
#include "ReportDialogSteps.h"
#include "ProgressWnd.h"
#include "TempFolder.h"
#include "UserInterface.h"

namespace {

// Runs `show` and reads the text of the report dialog titled `caption` before closing it.
wxString ReadReport(const wxString& caption, const std::function<void()>& show, std::string& stuck) {
  // Declared before the script, whose steps write to it by reference, so it outlives them.
  wxString text;
  Vyk::Test::CGuiScript script;
  Vyk::Test::ReadReportSteps(script, caption, text);
  // Has to start before show(): the report runs modally, and the script's last step is what ends
  // it.
  script.Start();
  show();
  // Written only on a timeout, so an empty string tells the caller that the steps ran through.
  if (script.TimedOut()) stuck = script.StuckAt();
  return text;
}

}  // namespace

TEST(StatisticsReport, TheMatrixReportOfAGridFileShowsItsValues) {
  Vyk::Ui::CRecordingUserInterface sink;
  Vyk::Ui::CScopedUserInterface scope(sink);
  InitDTMDLLExt();
  Vyk::Test::CTempFolder folder;
  // The characters < & > have a meaning in HTML; the report must show them as plain text.
  const std::string file = folder.File("harbour <&> basin.mtr");
  // 40 x 25 cells give the 1000 expected below, and the unequal cell sizes tell X from Y.
  CDTM grid(file.c_str(), Gridpt(10, 20, 0), 40ul, 25ul, 1.0, 2.0, 0.0, 1);
  grid.SetMinMaxDepth(-10, 10, 0.01, 0);
  // Two neighbouring cells get 2.0 and 4.5: mean (2.0 + 4.5) / 2 = 3.25, and 2 of 1000 cells is
  // 0.2 percent, shown as 0.
  for (unsigned long x : {1ul, 2ul}) {
    bool ok = true;
    grid.Update(x + 0.5, 1.5, x == 1 ? 2.0 : 4.5, &ok, CGPM::UPD_OVERWRITE);
  }
  std::string stuck;
  const wxString text = ReadReport("Matrix Report", [&] { grid.ShowStatistics(); }, stuck);
  EXPECT_TRUE(stuck.empty()) << stuck;
  for (const char* expected :
       {"Matrix Report", "File name:\n", "harbour <&> basin.mtr", "Number of Cells in X-direction:\n40\n",
        "Number of Cells in Y-direction:\n25\n", "Total number of cells:\n1000\n", "Cell size in Y-direction:\n2.00 units",
        "Least depth:\n2.00\n", "Greatest depth:\n4.50\n", "Mean depth:\n3.25\n", "Cells in use (percent):\n0\n",
        "Coordinate mode:\nUnknown internal coordinates ( destination grid assumed )\n", "Datum:\n-\n"})
    EXPECT_NE(text.find(wxString::FromUTF8(expected)), wxString::npos) << expected << "\n" << text;
  EXPECT_TRUE(sink.Messages().empty());
}

TEST(StatisticsReport, AnAddressThatNamesNoPageSaysSo) {
  Vyk::Ui::CRecordingUserInterface sink;
  Vyk::Ui::CScopedUserInterface scope(sink);
  InitDTMDLLExt();
  CDTM grid(nullptr, Gridpt(0, 0, 0), 2ul, 2ul, 1.0, 1.0, 0.0, 0);
  grid.SetMinMaxDepth(-10, 10, 0.01, 0);
  grid.ShowStatistics("res://GroundModelLib.dll/NoSuchReport.html");
  // An assertion that stops the test, since the next checks index the first message.
  ASSERT_EQ(sink.Messages().size(), 1u);
  EXPECT_EQ(sink.Messages()[0].text,
            "The page \"res://GroundModelLib.dll/NoSuchReport.html\" cannot be found: GroundModelLib.dll carries no "
            "page \"NoSuchReport.html\".");
  EXPECT_EQ(sink.Messages()[0].caption, "Matrix Report");
  // The message takes the place of the report; no empty dialog is left open.
  EXPECT_EQ(Vyk::Test::ShownDialog("Matrix Report"), nullptr);
}
