// The import and export commands on real dialogs, driven under a display through the frame's
// dispatcher with a scripted sink: the file requests they make, the overwrite question, and
// files equal to those of the headless command given the dialog's record.

#include <gtest/gtest.h>
#include <wx/button.h>
#include <wx/frame.h>
#include <wx/textctrl.h>
#include <wx/uiaction.h>

#include <filesystem>
#include <fstream>
#include <functional>

#include "ASCIIPointImport.h"
#include "CubeExport.h"
#include "ExportDialogWindows.h"
#include "GuiActions.h"
#include "ImportExportCommands.h"
#include "LittleEndian.h"
#include "MelvoOptions.h"
#include "MelvoStrings.h"
#include "TempFolder.h"
#include "UserInterface.h"
#include "ZLD.h"

using namespace Vyk;
using namespace Vyk::Melvo::Imports;
using Vyk::Test::CGuiScript;

namespace {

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
        Vyk::LE::Put<uint32_t>(quality, Vyk::Format::ASCII::TpeQualityWord(0.3, 0.2));
        ASSERT_TRUE(model.AddSounding(1000 + x, 5000 + y, -8.5 - 0.01 * x, quality, -1, 0, 0, 0));
      }
    context.model = &model;
    context.cubeThreads = 1;
    options.ExportPath = folder.Path().string();
  }
  void TearDown() override {
    frame->Destroy();
    Vyk::Test::Settle(50);
  }
  template <class D>
  void ClickOk(CGuiScript& script) {
    script.Step("wait for the dialog", [] {}, [] {
      D* dialog = Vyk::Test::FindShownTopLevel<D>();
      return dialog && dialog->IsShownOnScreen();
    });
    script.Step("move to OK", [this] {
      wxWindow* ok = Vyk::Test::FindShownTopLevel<D>()->FindWindow(wxID_OK);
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
  std::ofstream(existing) << "keep";
  std::filesystem::create_directory(folder.File("out"));
  const std::string target = folder.File("out/cube.cpts");
  recorder.Clear();
  recorder.ScriptFiles({existing});
  recorder.ScriptAnswer(Ui::Answer::No);
  recorder.ScriptFiles({target});
  using D = CExportCubeAsciiDialog;
  CGuiScript script;
  script.Step("wait", [] {}, [] { return Vyk::Test::FindShownTopLevel<D>() != nullptr; });
  script.Step("cell size 1, space separated", [] {
    D* dialog = Vyk::Test::FindShownTopLevel<D>();
    static_cast<wxTextCtrl*>(dialog->FindWindow(D::kCellSizeId))->ChangeValue("1.0");
    static_cast<wxChoice*>(dialog->FindWindow(D::kSeparatorId))->SetSelection(2);
  });
  ClickOk<D>(script);
  script.Start();
  RunExport(kKindCubeText, commands);
  EXPECT_FALSE(script.TimedOut()) << script.StuckAt();
  ASSERT_TRUE(commands.LastResult().ok);
  EXPECT_GT(commands.LastResult().count, 0);
  EXPECT_EQ(recorder.SaveRequests().size(), 2u);
  ASSERT_EQ(recorder.Messages().size(), 1u);
  EXPECT_EQ(recorder.Messages()[0].text, GetMelvoString(kStringFileExists));
  EXPECT_EQ(Vyk::Test::ReadText(existing), "keep");
  EXPECT_EQ(options.ExportPath, folder.File("out"));

  CExportCubeModel expected(true, options.CreationCellSize);
  expected.cellSizeText = "1.0";
  expected.separator = 2;
  ASSERT_EQ(expected.Accept().result, EAcceptResult::kAccepted);
  const std::string headless = folder.File("headless.cpts");
  ASSERT_TRUE(Melvo::Imports::ExportCubeText(context, headless, expected.settings).ok);
  EXPECT_EQ(Vyk::Test::ReadBytes(target), Vyk::Test::ReadBytes(headless));
}

}  // namespace
