#pragma once
// CMelvoApp: the program's application object, and CMelvoSession, what it runs: start-up
// (InitInstance: the settings stage, the recent-file list, the document template, the main
// window, the plug-in scan and the document's post-start action) and shut-down (ExitInstance:
// the options freed). The session runs inside any application object, so the window tests
// start the program in their own process.

#include <wx/app.h>
#include <wx/docview.h>

#include <memory>
#include <string>

#include "WxUserInterface.h"

namespace Vyk {

class CMainFrame;
class CMelvoDocument;

class CMelvoSession {
 public:
  // `surveyFile`: the survey to open (empty: a new, empty document). `ui`: the user-interface
  // sink while the session runs (null: the program's dialogs).
  explicit CMelvoSession(std::string surveyFile = {}, Ui::IUserInterface* ui = nullptr);
  ~CMelvoSession();
  CMelvoSession(const CMelvoSession&) = delete;
  CMelvoSession& operator=(const CMelvoSession&) = delete;

  bool InitInstance();
  int ExitInstance();

  // The settings stage; the settings mode it chose.
  void InitSettings();
  bool IsFamilyMode() const { return m_familyMode; }
  const std::string& CompanionSettingsPath() const { return m_companionPath; }
  CMainFrame* MainFrame() const { return m_frame; }
  CMelvoDocument* ActiveDocument() const;
  wxDocManager* DocManager() const { return m_docManager.get(); }

  static constexpr int kRecentFiles = 4;

 private:
  void LoadRecentFiles();
  void SaveRecentFiles();
  void OnDropFiles(wxDropFilesEvent& event);

  std::string m_surveyFile;
  std::string m_companionPath;
  bool m_familyMode = false;
  std::unique_ptr<wxDocManager> m_docManager;
  CMainFrame* m_frame = nullptr;
  CWxUserInterface m_wxUi;
  Ui::IUserInterface* m_ui;
};

class CMelvoApp : public wxApp {
 public:
  explicit CMelvoApp(std::string surveyFile = {}) : m_session(std::move(surveyFile)) {}
  bool OnInit() override { return m_session.InitInstance(); }
  int OnExit() override {
    m_session.ExitInstance();
    return wxApp::OnExit();
  }
  CMelvoSession& Session() { return m_session; }

 private:
  CMelvoSession m_session;
};

}  // namespace Vyk
