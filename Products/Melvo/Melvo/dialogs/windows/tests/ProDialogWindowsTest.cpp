// The PRO pair opened under a display and driven: the export refuses a file it cannot open (the
// message names it, the dialog stays), takes a file chosen with "Browse..." and writes what the
// headless model writes for the same record; the import lists a project's lines and routes and
// hands back the one chosen.

#include <gtest/gtest.h>
#include <wx/choice.h>
#include <wx/listctrl.h>
#include <wx/textctrl.h>

#include <fstream>
#include <iterator>

#include "GuiActions.h"
#include "OwnedDialogTest.h"
#include "ProDialogWindows.h"
#include "ScopedEnvironment.h"
#include "ScrollLine.h"
#include "TempFolder.h"
#include "UserInterface.h"

using namespace Vyk;
using namespace Vyk::Melvo::Imports;
using Vyk::Test::CGuiScript;

namespace {

std::vector<char> ReadAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::vector<char>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

std::vector<CRealPolygon> Rings() {
  CRealPolygon buoy, outline;
  buoy.AddPoint(10, 20, -3);
  outline.AddPoint(0, 0, 0);
  outline.AddPoint(5, 0, 1);
  outline.AddPoint(5, 2.5, 2);
  return {buoy, outline};
}

class ProDialogWindows : public Vyk::Test::COwnedDialogTest {
 protected:
  void SetUp() override {
    environment.Set("VYK_DATA_DIR", data.Path().c_str());
    COwnedDialogTest::SetUp();
  }

  // The messages shown, but the project writer's notice that this test's data folder holds no
  // attribute definition file.
  std::vector<Ui::CRecordingUserInterface::sShown> Messages() const {
    std::vector<Ui::CRecordingUserInterface::sShown> shown;
    for (const auto& m : recorder.Messages())
      if (m.text.find("LineDatabaseManager.adf") == std::string::npos) shown.push_back(m);
    return shown;
  }

  Vyk::Test::CTempFolder folder{"prodialogs"};
  Vyk::Test::CTempFolder data{"prodialogsdata"};
  Vyk::Test::CScopedEnvironment environment;
  Ui::CRecordingUserInterface recorder;
  Ui::CScopedUserInterface scope{recorder};
};

TEST_F(ProDialogWindows, ExportRefusesAnUnopenableFileThenWritesTheModelsBytes) {
  using E = CExportPolyToProDialog;
  const std::string missing = folder.File("missing/hull.pro");
  const std::string target = folder.File("hull.pro");
  CGuiScript script;
  WaitShown<E>(script);
  script.Step("a file in a missing folder", [missing] {
    E* dialog = Vyk::Test::FindShownTopLevel<E>();
    EXPECT_EQ(dialog->GetId(), 275);
    EXPECT_EQ(dialog->GetTitle(), "Export polygon to PRO");
    EXPECT_EQ((Control<wxTextCtrl, E>(E::kNameId)->GetValue()), "Hull");
    EXPECT_EQ((Control<wxChoice, E>(E::kColourId)->GetCount()), 16u);
    EXPECT_EQ((Control<wxChoice, E>(E::kColourId)->GetString(13)), "Light magenta");
    Control<wxTextCtrl, E>(E::kFileId)->ChangeValue(wxString::FromUTF8(missing));
  });
  ClickControl<E>(script, wxID_OK, [this] { return Messages().size() == 1; });
  script.Step("browse to a good file, red", [this, target] {
    EXPECT_NE(Vyk::Test::FindShownTopLevel<E>(), nullptr);  // stays open
    recorder.ScriptFiles({target});
    Control<wxChoice, E>(E::kColourId)->SetSelection(12);
  });
  ClickControl<E>(script, E::kBrowseId, [target] { return Control<wxTextCtrl, E>(E::kFileId)->GetValue() == target; });
  ClickControl<E>(script, wxID_OK);
  script.Start();
  E dialog(frame, Rings(), "Hull", folder.Path().string());
  EXPECT_EQ(dialog.ShowModal(), wxID_OK);
  EXPECT_FALSE(script.TimedOut()) << script.StuckAt();

  ASSERT_EQ(Messages().size(), 1u);
  EXPECT_NE(Messages()[0].text.find(missing), std::string::npos) << Messages()[0].text;
  EXPECT_EQ(Messages()[0].kind, Ui::MessageKind::Warning);
  ASSERT_EQ(recorder.SaveRequests().size(), 1u);
  EXPECT_EQ(recorder.SaveRequests()[0].filter, kProFilter);
  EXPECT_EQ(recorder.SaveRequests()[0].defaultExtension, "pro");
  EXPECT_EQ(recorder.SaveRequests()[0].startFolder, folder.Path().string());

  // The record OK handed to the writer, and the file, equal the headless model's.
  CExportPolyToProModel expected(Rings(), "Hull");
  expected.path = folder.File("headless.pro");
  expected.colour = 12;
  std::string message;
  ASSERT_TRUE(expected.Write(message)) << message;
  EXPECT_EQ(dialog.Model().name, "Hull");
  EXPECT_EQ(dialog.Model().colour, 12);
  EXPECT_EQ(dialog.Model().path, target);
  EXPECT_EQ(ReadAll(target), ReadAll(expected.path));
}

TEST_F(ProDialogWindows, ImportListsTheProjectAndReturnsTheChosenLine) {
  const std::string project = folder.File("lines.pro");
  {
    CExportPolyToProModel writer(Rings(), "QUAY");
    writer.path = project;
    std::string message;
    ASSERT_TRUE(writer.Write(message)) << message;
  }
  using I = CImportProToPolyDialog;
  CGuiScript script;
  WaitShown<I>(script);
  script.Step("nothing selected", [] {
    I* dialog = Vyk::Test::FindShownTopLevel<I>();
    EXPECT_EQ(dialog->GetId(), 276);
    wxListCtrl* list = dialog->List();
    ASSERT_EQ(list->GetItemCount(), 1);  // the point is no line
    EXPECT_EQ(list->GetItemText(0, 0), "QUAY");
    EXPECT_EQ(list->GetItemText(0, 1), "Route");
    EXPECT_EQ(list->GetItemText(0, 2), "QUAY");
    wxListItem column;
    column.SetMask(wxLIST_MASK_TEXT);
    list->GetColumn(1, column);
    EXPECT_EQ(column.GetText(), "Type");
  });
  ClickControl<I>(script, wxID_OK);
  script.Step("still open; select the route", [] {
    I* dialog = Vyk::Test::FindShownTopLevel<I>();
    ASSERT_NE(dialog, nullptr);
    dialog->List()->SetItemState(0, wxLIST_STATE_SELECTED, wxLIST_STATE_SELECTED);
  });
  ClickControl<I>(script, wxID_OK);
  script.Start();
  recorder.ScriptFiles({project});
  const std::optional<sProPolygon> chosen = RunImportProToPoly(frame, folder.Path().string());
  EXPECT_FALSE(script.TimedOut()) << script.StuckAt();
  ASSERT_TRUE(chosen.has_value());
  EXPECT_EQ(chosen->name, "QUAY");
  ASSERT_EQ(chosen->polygon.GetCount(), 3u);
  EXPECT_EQ(chosen->polygon[1].x, 5.0);
  EXPECT_EQ(chosen->polygon[2].y, 2.5);
  ASSERT_EQ(recorder.FileRequests().size(), 1u);
  EXPECT_EQ(recorder.FileRequests()[0].filter, kProFilter);
  EXPECT_TRUE(Messages().empty());

  // A file that is no project: its message names it and no dialog opens; Cancel gives nothing.
  const std::string notes = folder.File("notes.pro");
  std::ofstream(notes) << "text\n";
  recorder.ScriptFiles({notes});
  EXPECT_FALSE(RunImportProToPoly(frame, {}).has_value());
  // (The project bridge first says it could not open the file; the last message gives the reason.)
  ASSERT_FALSE(Messages().empty());
  EXPECT_EQ(Messages().back().text, notes + ": not a project of this program");
  recorder.ScriptFiles({});
  EXPECT_FALSE(RunImportProToPoly(frame, {}).has_value());
}

// The scroll line goes out as "Scroll_reference" at height 0 and comes back from the project
// as the chosen line's vertices, active.
TEST_F(ProDialogWindows, ScrollLineToAndFromPro) {
  CScrollLine line;
  line.AppendGridPoint(100, 200);
  line.AppendGridPoint(150, 260);
  line.AppendGridPoint(190, 240);
  const std::string project = folder.File("scroll.pro");
  using E = CExportPolyToProDialog;
  CGuiScript exporting;
  WaitShown<E>(exporting);
  exporting.Step("the file", [project] {
    EXPECT_EQ((Control<wxTextCtrl, E>(E::kNameId)->GetValue()), "Scroll_reference");
    Control<wxTextCtrl, E>(E::kFileId)->ChangeValue(wxString::FromUTF8(project));
  });
  ClickControl<E>(exporting, wxID_OK);
  exporting.Start();
  EXPECT_TRUE(ExportScrollLineToPro(frame, line, {}));
  EXPECT_FALSE(exporting.TimedOut()) << exporting.StuckAt();

  CImportProToPolyModel written;
  std::string message;
  ASSERT_TRUE(written.Load(project, message)) << message;
  ASSERT_EQ(written.Elements().size(), 1u);
  EXPECT_EQ(written.Elements()[0].name, "Scroll_reference");
  ASSERT_EQ(written.Elements()[0].points.GetCount(), 3u);
  EXPECT_EQ(written.Elements()[0].points[2].x, 190.0);

  // Back into an emptied line, through the import dialog.
  CScrollLine back;
  back.AppendGridPoint(1, 1);
  using I = CImportProToPolyDialog;
  CGuiScript importing;
  WaitShown<I>(importing);
  importing.Step("select the line", [] {
    Vyk::Test::FindShownTopLevel<I>()->List()->SetItemState(0, wxLIST_STATE_SELECTED, wxLIST_STATE_SELECTED);
  });
  ClickControl<I>(importing, wxID_OK);
  importing.Start();
  recorder.ScriptFiles({project});
  EXPECT_TRUE(ImportScrollLineFromPro(frame, back, {}));
  EXPECT_FALSE(importing.TimedOut()) << importing.StuckAt();
  ASSERT_EQ(back.GetVertexCount(), 3);
  EXPECT_EQ(back.Vertex(1).X(), 150.0);
  EXPECT_EQ(back.Vertex(1).Y(), 260.0);
  EXPECT_TRUE(back.active);
  // Cancelled: the line keeps its vertices and still becomes active.
  back.active = false;
  recorder.ScriptFiles({});
  EXPECT_FALSE(ImportScrollLineFromPro(frame, back, {}));
  EXPECT_EQ(back.GetVertexCount(), 3);
  EXPECT_TRUE(back.active);
}

}  // namespace
