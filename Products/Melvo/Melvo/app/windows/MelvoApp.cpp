/*
 * Carries one program session from start-up to shutdown. InitInstance sets up the settings first,
 * because the main frame takes the family-mode flag they yield; the document manager, its
 * template, the frame and one document follow in that order. The survey path is given to the
 * document before the window is shown, and PostStart runs once it stands. ExitInstance writes the
 * recent files back and then takes down the shared options, the user interface pointer and the
 * manager.
 */
#include "MelvoApp.h"

#include <filesystem>

#include "AppSettings.h"
#include "AppStrings.h"
#include "DynamicLibrary.h"
#include "MainFrame.h"
#include "MelvoDocument.h"
#include "MelvoOptions.h"
#include "PathHelpers.h"
#include "ProjectSettings.h"
#include "SplashWnd.h"
#include "Unit.h"
#include "VYKRegistry.h"

namespace Vyk {

namespace {

constexpr const char* kRecentSection = "Recent File List";

// The recent-file list holds four entries.
class CMelvoDocManager : public wxDocManager {
 public:
  // Initialize is put off because a virtual call from the base constructor would not reach the
  // OnCreateFileHistory override below; InitInstance calls it on the finished object.
  CMelvoDocManager() : wxDocManager(0, /*initialize=*/false) {}
  wxFileHistory* OnCreateFileHistory() override { return new wxFileHistory(CMelvoSession::kRecentFiles); }
};

// With the error code passed in, a failed lookup yields an empty string instead of an exception.
std::string CurrentFolder() {
  std::error_code ec;
  return std::filesystem::current_path(ec).string();
}

}  // namespace

CMelvoSession::CMelvoSession(std::string surveyFile, Ui::IUserInterface* ui)
    : m_surveyFile(std::move(surveyFile)), m_ui(ui ? ui : &m_wxUi) {}

CMelvoSession::~CMelvoSession() = default;

CMelvoDocument* CMelvoSession::ActiveDocument() const { return m_frame ? m_frame->Document() : nullptr; }

void CMelvoSession::InitSettings() {
  sStartupEnvironment env;
  env.surveyFile = m_surveyFile;
  env.currentFolder = CurrentFolder();
  env.programFolder = DynLib::ProgramFolder();
  env.projectSettingsFile = CProjectSettings::GetSettingsFilePathFromRegistry(CProjectSettings::kSourceSettingsFile);
  CMelvoOptions& options = CMelvoOptions::GetInstance();
  const CProjectSettings* project = nullptr;
  if (!env.projectSettingsFile.empty()) {
    CProjectSettings& settings = CProjectSettings::GetInstance();
    // Load runs only when the settings are not loaded yet. The project pointer stays null unless a
    // settings path was found and FamilyModeWanted agrees, and that pointer alone decides
    // m_familyMode.
    if (FamilyModeWanted(env, settings.IsLoaded() || settings.Load(env.projectSettingsFile))) project = &settings;
  }
  m_familyMode = project != nullptr;
  ApplySettingsStage(options, env, project);
  // The options keep using this store until ExitInstance sets it back to null.
  if (m_familyMode) CMelvoOptions::SetColorMapFileNameStore(&CProjectSettings::GetInstance());
}

bool CMelvoSession::InitInstance() {
  Ui::SetCurrent(m_ui);
  // This process's length and angle units are its own.
  UseLocalUnitDLL();
  // The splash shows until the main window has its survey; it is repainted between the steps
  // (its window lives on this thread) and closed by its controller on every way out.
  Splash::CSplashController splash;
  splash.Start([] { return new Splash::CMelvoSplashWnd; });
  CMelvoOptions::GetInstance();
  if (wxTheApp) wxTheApp->SetAppName(wxString::FromUTF8(GetAppString(kStrAppName)));
  m_companionPath = Vyk::CompanionSettingsPath(m_surveyFile);
  InitSettings();
  splash.Repaint();

  m_docManager = std::make_unique<CMelvoDocManager>();
  m_docManager->Initialize();
  m_docManager->SetMaxDocsOpen(1);
  // The template registers itself with the manager, which owns and deletes it, so the bare new
  // needs no matching delete here.
  new wxDocTemplate(m_docManager.get(), "Vyk Zld Files", "*.zld", "", "zld", "Vyk.Zld.File", "VYK Zld File",
                    CLASSINFO(CMelvoDocument), CLASSINFO(CMelvoPlaceholderView));
  m_frame = new CMainFrame(m_docManager.get(), m_familyMode);
  LoadRecentFiles();
  if (wxTheApp) wxTheApp->SetTopWindow(m_frame);

  wxDocument* created = m_docManager->CreateDocument(wxString(), wxDOC_NEW);
  auto* doc = dynamic_cast<CMelvoDocument*>(created);
  if (!doc) return false;
  // Failure here returns before the window is shown; a failure found after PostStart has to close
  // a visible window instead.
  if (!m_surveyFile.empty() && !doc->Doc().OnOpenDocument(m_surveyFile)) return false;

  m_frame->Maximize(true);
  m_frame->Show(true);
  m_frame->DragAcceptFiles(true);
  m_frame->Bind(wxEVT_DROP_FILES, &CMelvoSession::OnDropFiles, this);
  splash.Repaint();
  m_frame->SetupAfterStart();
  m_frame->UpdateFrameTitle();
  splash.End(m_frame);

  CMelvoDocument* active = ActiveDocument();
  if (!active) return false;
  // The survey named on the command line is opened here, once the window stands; when it cannot
  // be opened (the document has said why), start-up ends: the window closes as on a user's close.
  active->Doc().PostStart();
  m_frame->UpdateFrameTitle();
  if (!m_surveyFile.empty() && !active->Doc().IsModelOpen()) {
    m_frame->Close(true);
    return false;
  }
  return true;
}

int CMelvoSession::ExitInstance() {
  // Must come before m_docManager is reset, since the list lives in the manager's file history.
  SaveRecentFiles();
  CMelvoOptions::SetColorMapFileNameStore(nullptr);
  CMelvoOptions::DestroyInstance();
  Ui::SetCurrent(nullptr);
  m_docManager.reset();
  return 0;
}

void CMelvoSession::LoadRecentFiles() {
  CVYKRegistry registry(kRecentSection, kProductMelvo, kAreaNone);
  wxFileHistory* history = m_docManager->GetFileHistory();
  // Counts down because each added file goes to the top of the history: File4 is added first and
  // File1 last, so File1 ends up as the newest entry.
  for (int i = kRecentFiles; i >= 1; --i) {
    std::string path;
    if (registry.ReadString("File" + std::to_string(i), path) && !path.empty())
      history->AddFileToHistory(wxString::FromUTF8(path));
  }
}

void CMelvoSession::SaveRecentFiles() {
  if (!m_docManager) return;
  CVYKRegistry registry(kRecentSection, kProductMelvo, kAreaNone);
  wxFileHistory* history = m_docManager->GetFileHistory();
  // Every slot is written, so old entries do not linger: with two files in the history, File3 and
  // File4 become empty strings, which LoadRecentFiles skips.
  for (size_t i = 0; i < kRecentFiles; ++i) {
    const std::string path = i < history->GetCount() ? history->GetHistoryFile(i).utf8_string() : std::string();
    registry.WriteString("File" + std::to_string(i + 1), path);
  }
}

void CMelvoSession::OnDropFiles(wxDropFilesEvent& event) {
  if (event.GetNumberOfFiles() < 1) return;
  // Just the first of several dropped files is opened.
  if (CMelvoDocument* doc = ActiveDocument()) doc->Doc().OnOpenDocument(event.GetFiles()[0].utf8_string());
}

}  // namespace Vyk
