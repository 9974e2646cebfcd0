// The running program started in this process on a survey the test writes: the document's
// prompts answered without windows, the user's data and registry in folders of the test's own,
// and the session, its main frame and the process-wide options torn down after each test.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "GuiActions.h"
#include "MainFrame.h"
#include "MelvoApp.h"
#include "MelvoDocument.h"
#include "MelvoOptions.h"
#include "ProgressDialog.h"
#include "ProjectSettings.h"
#include "ScopedEnvironment.h"
#include "ScopedRegistryFolder.h"
#include "TempFolder.h"
#include "UserInterface.h"
#include "ZLD.h"

namespace Vyk::Test {

// The document's dialogs answered without windows: a cell size of 10 for a survey without a
// zoom grid, no file chosen, no new survey.
class CScriptedPrompts : public IDocumentPrompts {
 public:
  bool ChooseSurveyToOpen(const sOpenFileRequest&, std::string&) override { return false; }
  bool AskNewSurvey(const std::string&, sNewSurveyChoice&) override { return false; }
  bool AskCellSize(double& size) override {
    size = cellSize;
    return true;
  }
  void SetPathName(const std::string&) override {}
  void SetTitle(const std::string&) override {}
  void UpdateFrameTitle() override {}
  void RunGeodeticSettings() override {}
  IProgressDialogWindow& ProgressWindow() override { return m_window; }

  double cellSize = 10.0;

 private:
  CSilentProgressDialogWindow m_window;
};

// A fixture for tests of the running program. The derived fixture writes `survey` (or clears it
// to start on a new document) in its SetUp after calling this one's, then calls Start.
class CSessionFixture : public ::testing::Test {
 protected:
  explicit CSessionFixture(const std::string& name) : folder(name), userData(name + "-data") {}

  void SetUp() override {
    environment.Set("XDG_DATA_HOME", userData.Path().string());
    CMelvoOptions::ReplaceInstance(std::make_unique<CMelvoOptions>());
    CMelvoDocument::SetPromptsOverride(&prompts);
  }
  void TearDown() override {
    if (session) {
      if (CMainFrame* frame = CMainFrame::Instance()) {
        frame->Destroy();
        Settle(50);
      }
      session->ExitInstance();
      session.reset();
    }
    CMelvoDocument::SetPromptsOverride(nullptr);
    CMelvoOptions::DestroyInstance();
    CProjectSettings::DestroyInstance();
  }
  // Starts the program on `survey` in a 1200 x 900 window and waits until it is shown; null when
  // the start failed.
  CMainFrame* Start(int settleMs = 100) {
    session = std::make_unique<CMelvoSession>(survey, &ui);
    if (!session->InitInstance()) return nullptr;
    CMainFrame* frame = session->MainFrame();
    frame->Maximize(false);
    frame->SetClientSize(1200, 900);
    WaitFor([&] { return frame->IsShownOnScreen(); }, 3000);
    Settle(settleMs);
    return frame;
  }

  // Adds an imported file of one ping (with its system and transducer) to a survey being
  // written; answers the ping's index, which is the file's own in a survey of such files only.
  static int32_t AddFileOfOnePing(VYK::ZLD2::CZLD& model, const char* name) {
    const int file = model.AddLineFile(name, name, "project", "user", "vessel");
    const int system = model.AddSystem(file, file + 1, 0, 0, "system");
    const int transducer = model.AddTransducer(system, 1, 256, 0, 0, 0);
    return model.AddPing(system, transducer, 0, 0, 1.6e9, 0, 0, 0);
  }

  CTempFolder folder;
  Registry::CScopedRegistryFolder registry;
  // The user's data (profile files, overlays) in a folder of the test's own.
  CTempFolder userData;
  CScopedEnvironment environment;
  Ui::CRecordingUserInterface ui;
  CScriptedPrompts prompts;
  std::string survey;
  std::unique_ptr<CMelvoSession> session;
};

}  // namespace Vyk::Test
