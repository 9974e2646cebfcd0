// The import and export commands on real dialogs, driven under a display through the frame's
// dispatcher with a scripted sink: the file requests they make, the overwrite question, and
// files equal to those of the headless command given the dialog's record.

#include <gtest/gtest.h>
#include <wx/button.h>
#include <wx/choice.h>
#include <wx/frame.h>
#include <wx/textctrl.h>
#include <wx/uiaction.h>

#include <filesystem>
#include <fstream>
#include <functional>

#include "ASCIILayoutFile.h"
#include "ASCIIPointExport.h"
#include "ASCIIPointImport.h"
#include "AsciiDialogWindows.h"
#include "CubeExport.h"
#include "ExportDialogWindows.h"
#include "GuiActions.h"
#include "ImportExportCommands.h"
#include "LittleEndian.h"
#include "MelvoOptions.h"
#include "MelvoStrings.h"
#include "ScopedRegistryFolder.h"
#include "TempFolder.h"
#include "UserInterface.h"
#include "ZLD.h"

using namespace Vyk;
using namespace Vyk::Melvo::Imports;
using Vyk::Test::CGuiScript;

namespace {

// Each test scripts the answers to the file requests, queues GUI steps, and then calls RunImport
// or RunExport, which block in the dialog while the steps run. The outcome is read from the
// command's last result, the recorder and the files. Member order matters: folder is declared
// before model and so outlives it, and recorder is declared before the scope that refers to it.
class ImportExportCommandsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    frame = new wxFrame(nullptr, wxID_ANY, "owner");
    ASSERT_TRUE(Vyk::Test::ShowFrame(*frame, 20, 20, 500, 400));
    ASSERT_TRUE(model.Create(folder.File("survey.zld")));
    // Soundings on a 10 m square every 0.5 m at depth -8.5, with TPEs.
    for (double y = 0.25; y < 10; y += 0.5)
      for (double x = 0.25; x < 10; x += 0.5) {
        uint8_t quality[4];
        // The quality word is stored as four bytes in little-endian order, whatever the byte order
        // of the machine.
        Vyk::LE::Put<uint32_t>(quality, Vyk::Format::ASCII::TpeQualityWord(0.3, 0.2));
        // Twenty by twenty points give 400 soundings between 1000 and 1010 in x and 5000 and 5010
        // in y. The depth slopes slightly with x, from -8.5025 to -8.5975.
        ASSERT_TRUE(model.AddSounding(1000 + x, 5000 + y, -8.5 - 0.01 * x, quality, -1, 0, 0, 0));
      }
    context.model = &model;
    // The dialog's export and the headless one share this context and are compared byte for byte,
    // so both run with the same single thread.
    context.cubeThreads = 1;
    // The first save request is expected to start in this folder.
    options.ExportPath = folder.Path().string();
  }
  void TearDown() override {
    frame->Destroy();
    Vyk::Test::Settle(50);
  }
  // Queues the steps of a real mouse click on the OK button of the dialog of type D. Nothing is
  // pressed here: the dialog usually does not exist yet, so each step looks it up when it runs.
  // The steps hold this, so the script must not outlive the fixture.
  template <class D>
  void ClickOk(CGuiScript& script) {
    script.Step("wait for the dialog", [] {}, [] {
      D* dialog = Vyk::Test::FindShownTopLevel<D>();
      // The dialog has to be on screen first, since the next step turns the button's position into
      // screen coordinates.
      return dialog && dialog->IsShownOnScreen();
    });
    script.Step("move to OK", [this] {
      wxWindow* ok = Vyk::Test::FindShownTopLevel<D>()->FindWindow(wxID_OK);
      // The simulator works in screen coordinates, so the middle of the button is converted from
      // the button's own.
      simulator.MouseMove(ok->ClientToScreen(wxPoint(ok->GetSize().x / 2, ok->GetSize().y / 2)));
    });
    script.Step("press OK", [this] { simulator.MouseDown(wxMOUSE_BTN_LEFT); });
    script.Step("release OK", [this] { simulator.MouseUp(wxMOUSE_BTN_LEFT); });
  }

  Vyk::Test::CTempFolder folder;
  wxFrame* frame = nullptr;
  wxUIActionSimulator simulator;
  Ui::CRecordingUserInterface recorder;
  Ui::CScopedUserInterface scope{recorder};
  VYK::ZLD2::CZLD model;
  GridCommandContext context;
  CMelvoOptions options;
};

TEST_F(ImportExportCommandsTest, CubeTextExportWritesWhatTheHeadlessCommandWrites) {
  CImportExportCommands commands(frame, context, options);
  // This file is not created, and the script expects no metadata form between the file request and
  // the export dialog.
  commands.SetMetadataPath(folder.File("no-metadata.cfg"));

  // Cancel at the file request: no dialog, nothing run.
  recorder.ScriptFiles({});
  RunExport(kKindCubeText, commands);
  EXPECT_FALSE(commands.LastResult().ok);
  ASSERT_EQ(recorder.SaveRequests().size(), 1u);
  EXPECT_EQ(recorder.SaveRequests()[0].filter, CImportExportCommands::kCubeTextFilter);
  EXPECT_EQ(recorder.SaveRequests()[0].startFolder, folder.Path().string());

  // An existing file: No to 193 asks again; the second file is written.
  const std::string existing = folder.File("old.cpts");
  // The temporary stream is closed at the end of the statement, so the text is on disk before the
  // export looks for the file.
  std::ofstream(existing) << "keep";
  // The second file goes to another folder so that the change of ExportPath can be told from its
  // starting value.
  std::filesystem::create_directory(folder.File("out"));
  const std::string target = folder.File("out/cube.cpts");
  // Clearing drops the cancelled run's request, so the two save requests counted below both belong
  // to this run.
  recorder.Clear();
  // The answers are given in the order they will be asked for: the existing file, No to
  // overwriting it, then the new file.
  recorder.ScriptFiles({existing});
  recorder.ScriptAnswer(Ui::Answer::No);
  recorder.ScriptFiles({target});
  using D = CExportCubeAsciiDialog;
  CGuiScript script;
  script.Step("wait", [] {}, [] { return Vyk::Test::FindShownTopLevel<D>() != nullptr; });
  script.Step("cell size 1, space separated", [] {
    D* dialog = Vyk::Test::FindShownTopLevel<D>();
    // ChangeValue sends no text event, so the new cell size reaches the export through what the
    // dialog reads from the control on OK.
    static_cast<wxTextCtrl*>(dialog->FindWindow(D::kCellSizeId))->ChangeValue("1.0");
    static_cast<wxChoice*>(dialog->FindWindow(D::kSeparatorId))->SetSelection(2);
  });
  ClickOk<D>(script);
  // The script has to be started before RunExport, which does not return until the dialog has been
  // closed.
  script.Start();
  RunExport(kKindCubeText, commands);
  EXPECT_FALSE(script.TimedOut()) << script.StuckAt();
  ASSERT_TRUE(commands.LastResult().ok);
  EXPECT_GT(commands.LastResult().count, 0);
  EXPECT_EQ(recorder.SaveRequests().size(), 2u);
  ASSERT_EQ(recorder.Messages().size(), 1u);
  EXPECT_EQ(recorder.Messages()[0].text, GetMelvoString(kStringFileExists));
  // The refused file still holds its old text, so answering No left it untouched.
  EXPECT_EQ(Vyk::Test::ReadText(existing), "keep");
  EXPECT_EQ(options.ExportPath, folder.File("out"));

  CExportCubeModel expected(true, options.CreationCellSize);
  expected.cellSizeText = "1.0";
  expected.separator = 2;
  // Accept turns the typed text into the settings used two statements further on, so it has to
  // succeed first.
  ASSERT_EQ(expected.Accept().result, EAcceptResult::kAccepted);
  const std::string headless = folder.File("headless.cpts");
  ASSERT_TRUE(Melvo::Imports::ExportCubeText(context, headless, expected.settings).ok);
  EXPECT_EQ(Vyk::Test::ReadBytes(target), Vyk::Test::ReadBytes(headless));
}

TEST_F(ImportExportCommandsTest, AsciiImportAndExportMatchTheHeadlessCommands) {
  CImportExportCommands commands(frame, context, options);
  commands.SetMetadataPath(folder.File("no-metadata.cfg"));
  const std::string layoutFile = folder.File("ASCIIConfig.xml");
  commands.SetLayoutFile(layoutFile);
  const std::string input = folder.File("points.txt");
  {
    // Binary mode keeps the written line ends as they are, and the enclosing block closes the file
    // before the import opens it.
    std::ofstream out(input, std::ios::binary);
    // The sums bind tighter than the stream operator, so the lines run from "2000.5,6000.25,-3.5"
    // to "2004.5,6004.25,-7.5".
    for (int i = 0; i < 5; ++i) out << 2000 + i << ".5," << 6000 + i << ".25,-" << 3 + i << ".5\r\n";
  }
  const int64_t before = model.GetSoundingCount();
  recorder.ScriptFiles({input});
  using I = CImportAsciiDialog;
  std::string fileType;
  CGuiScript importing;
  importing.Step("wait", [] {}, [] { return Vyk::Test::FindShownTopLevel<I>() != nullptr; });
  importing.Step("look", [&fileType] {
    fileType = Vyk::Test::FindShownTopLevel<I>()->List()->GetItemText(0, 1).utf8_string();
    // One step of the spin raises the vertical factor to the 1.2 given to the headless import
    // below.
    Vyk::Test::FindShownTopLevel<I>()->Spin(1);
  });
  ClickOk<I>(importing);
  importing.Start();
  RunImport(kKindAsciiPoints, commands);
  EXPECT_FALSE(importing.TimedOut()) << importing.StuckAt();
  EXPECT_EQ(fileType, "Ascii");
  ASSERT_TRUE(commands.LastResult().ok);
  // Each of the five lines became one sounding, and the model grew by the same number.
  EXPECT_EQ(commands.LastResult().count, 5);
  EXPECT_EQ(model.GetSoundingCount(), before + 5);
  EXPECT_EQ(options.AsciiPath, folder.Path().string());

  // The same file and record through the headless import, into a model of its own.
  VYK::ZLD2::CZLD other;
  ASSERT_TRUE(other.Create(folder.File("other.zld")));
  Vyk::Format::ASCII::AsciiImportSettings settings;
  settings.files = {input};
  // The layout is read from the same layout file the command was given, and its first entry is
  // used.
  settings.layout = Vyk::Format::ASCII::CLayoutFile().LayoutList(layoutFile)[0];
  settings.verticalScale = 1.2;
  Ui::CUiProgress progress;
  // Just the number of points is compared here; the scaled heights are checked in the exported
  // text at the end.
  EXPECT_EQ(Vyk::Format::ASCII::ImportAscii(other, settings, progress), 5);

  // Export of the whole survey to one file.
  const std::string target = folder.File("export.pts");
  recorder.ScriptFiles({target});
  using E = CExportAsciiDialog;
  CGuiScript exporting;
  // No separate waiting step is needed, as ClickOk begins by waiting for the dialog.
  ClickOk<E>(exporting);
  exporting.Start();
  RunExport(kKindAsciiPoints, commands);
  EXPECT_FALSE(exporting.TimedOut()) << exporting.StuckAt();
  ASSERT_TRUE(commands.LastResult().ok);
  Vyk::Format::ASCII::AsciiExportSettings exportSettings;
  exportSettings.layouts = Vyk::Format::ASCII::CLayoutFile().LayoutList(layoutFile);
  // The command's run leaves its layout choice in the options, so the headless export is given the
  // same one.
  exportSettings.layoutIndex = options.AsciiExportLayout;
  exportSettings.target = folder.File("headless.pts");
  ASSERT_TRUE(Vyk::Format::ASCII::ExportAscii(model, exportSettings, nullptr).ok);
  EXPECT_EQ(Vyk::Test::ReadBytes(target), Vyk::Test::ReadBytes(exportSettings.target));
  // The survey now holds 405 soundings, 400 from SetUp and 5 imported, and the export covers them
  // all.
  EXPECT_EQ(commands.LastResult().count, model.GetSoundingCount());
  // The imported heights were scaled by the spun factor 1.2: -3.5 became -4.2.
  EXPECT_NE(Vyk::Test::ReadText(target).find("-4.2"), std::string::npos);
}

// The export's transformation: choosing one enables the database path; a database that is not
// there keeps the dialog open with its message; a survey without a geodetic configuration cannot
// be transformed, and nothing is written.
TEST_F(ImportExportCommandsTest, AsciiExportTransformationNeedsItsDatabaseAndTheSurveysConfiguration) {
  CImportExportCommands commands(frame, context, options);
  commands.SetMetadataPath(folder.File("no-metadata.cfg"));
  commands.SetLayoutFile(folder.File("ASCIIConfig.xml"));
  const std::string database = folder.File("target.db");
  // The file merely has to exist to get past the dialog; the export then stops at the survey's
  // lack of a configuration.
  std::ofstream(database) << "not read here";
  const std::string target = folder.File("transformed.pts");
  recorder.ScriptFiles({target});
  using E = CExportAsciiDialog;
  // Selecting by code raises no event, so the choice event is sent as well; without it the dialog
  // would not learn of the change and the path would stay disabled.
  auto choose = [](int index) {
    auto* choice = static_cast<wxChoice*>(Vyk::Test::FindShownTopLevel<E>()->FindWindow(E::kTransformationId));
    choice->SetSelection(index);
    wxCommandEvent changed(wxEVT_CHOICE, E::kTransformationId);
    changed.SetEventObject(choice);
    changed.SetInt(index);
    choice->ProcessWindowEvent(changed);
  };
  // Looks the control up at each call, so it may be used just while the dialog is open.
  auto path = [] { return static_cast<wxTextCtrl*>(Vyk::Test::FindShownTopLevel<E>()->FindWindow(E::kDatabaseId)); };
  CGuiScript script;
  script.Step("wait", [] {}, [] { return Vyk::Test::FindShownTopLevel<E>() != nullptr; });
  script.Step("2d transformation, missing database", [&] {
    EXPECT_FALSE(path()->IsEnabled());
    choose(1);
    EXPECT_TRUE(path()->IsEnabled());
    EXPECT_TRUE(Vyk::Test::FindShownTopLevel<E>()->FindWindow(E::kBrowseId)->IsEnabled());
    path()->ChangeValue(wxString::FromUTF8(folder.File("missing.db")));
  });
  ClickOk<E>(script);
  // The step is done once one message is recorded, so the second OK is not pressed before the
  // first has been refused. Finding the dialog here shows that the refusal left it open.
  script.Step("refused; the database that exists", [&] {
    EXPECT_NE(Vyk::Test::FindShownTopLevel<E>(), nullptr);
    path()->ChangeValue(wxString::FromUTF8(database));
  }, [&] { return recorder.Messages().size() == 1; });
  ClickOk<E>(script);
  script.Start();
  RunExport(kKindAsciiPoints, commands);
  EXPECT_FALSE(script.TimedOut()) << script.StuckAt();
  // The first message comes from the dialog's refusal, the second from the export that ran after
  // the dialog was accepted.
  ASSERT_EQ(recorder.Messages().size(), 2u);
  EXPECT_EQ(recorder.Messages()[0].text, kTransformationDatabaseMissing);
  EXPECT_EQ(recorder.Messages()[0].kind, Ui::MessageKind::Warning);
  EXPECT_NE(recorder.Messages()[1].text.find("no geodetic configuration"), std::string::npos);
  EXPECT_FALSE(commands.LastResult().ok);
  EXPECT_FALSE(std::filesystem::exists(target));
}

}  // namespace

namespace {

// Inherits the survey and the clicking, and adds a registry folder. As a member it is in place
// before the inherited SetUp runs, and it is destroyed before the base's members.
class TerrainExchangeCommandsTest : public ImportExportCommandsTest {
 protected:
  Vyk::Registry::CScopedRegistryFolder registry;  // no "Location": the program's own IMoxsLib
};

TEST_F(TerrainExchangeCommandsTest, TrianglesAndMatricesGoOutAndComeBackAsSoundings) {
  CImportExportCommands commands(frame, context, options);
  commands.SetMetadataPath(folder.File("no-metadata.cfg"));
  const int64_t surveyed = model.GetSoundingCount();

  // Kind 6 out: the triangle dialog with its defaults (automatic edge length).
  const std::string triangles = folder.File("survey.dpv");
  recorder.ScriptFiles({triangles});
  CGuiScript exporting;
  ClickOk<CExportMoxGridDialog>(exporting);
  exporting.Start();
  RunExport(kKindTriangles, commands);
  EXPECT_FALSE(exporting.TimedOut()) << exporting.StuckAt();
  // The first error is streamed into the failure text; the test for an empty list keeps index 0
  // valid when the command failed without one.
  ASSERT_TRUE(commands.LastResult().ok) << (commands.LastResult().errors.empty() ? "" : commands.LastResult().errors[0]);
  EXPECT_GT(commands.LastResult().count, 0);
  EXPECT_EQ(recorder.SaveRequests().back().filter, CImportExportCommands::kTriangleFilter);

  // Kind 5 out: the gridded-points dialog in its matrix form, cell size 1.
  const std::string matrix = folder.File("survey.mtr");
  recorder.ScriptFiles({matrix});
  using D = CExportGridAsciiDialog;
  CGuiScript gridding;
  gridding.Step("wait", [] {}, [] { return Vyk::Test::FindShownTopLevel<D>() != nullptr; });
  gridding.Step("cell size 1", [] {
    static_cast<wxTextCtrl*>(Vyk::Test::FindShownTopLevel<D>()->FindWindow(D::kCellSizeId))->ChangeValue("1.0");
  });
  ClickOk<D>(gridding);
  gridding.Start();
  RunExport(kKindTerrainMatrix, commands);
  EXPECT_FALSE(gridding.TimedOut()) << gridding.StuckAt();
  ASSERT_TRUE(commands.LastResult().ok) << (commands.LastResult().errors.empty() ? "" : commands.LastResult().errors[0]);
  EXPECT_EQ(commands.LastResult().count, 100);  // the 10 m square in 1 m cells
  EXPECT_TRUE(std::filesystem::exists(matrix));

  // Both back in, with a file that does not exist named and skipped.
  const std::string missing = folder.File("missing.dpv");
  // A missing file does not stop the import: the points of the first file are still added, and the
  // other is reported in one error and in the last message.
  recorder.ScriptFiles({triangles, missing});
  RunImport(kKindTriangles, commands);
  // The 400 soundings come back once each, so points shared by several triangles are not counted
  // again.
  EXPECT_EQ(commands.LastResult().count, surveyed);  // points only
  ASSERT_EQ(commands.LastResult().errors.size(), 1u);
  EXPECT_NE(commands.LastResult().errors[0].find(missing), std::string::npos);
  EXPECT_NE(recorder.Messages().back().text.find(missing), std::string::npos);
  recorder.ScriptFiles({matrix});
  RunImport(kKindTerrainMatrix, commands);
  EXPECT_TRUE(commands.LastResult().ok);
  EXPECT_EQ(commands.LastResult().count, 100);
  // The survey is in the model twice, as surveyed and from the triangles, plus one point for each
  // matrix cell: 2 * 400 + 100 = 900.
  EXPECT_EQ(model.GetSoundingCount(), 2 * surveyed + 100);
}

}  // namespace
