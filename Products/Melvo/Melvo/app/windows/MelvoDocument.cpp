/*
 * Joins the framework's document to the survey document: New, Open and Close go down to m_doc, and
 * m_doc reaches back through the hint, prompt and message interfaces handed to it in the
 * constructor. A hint is recorded and then passed to the views one by one; a question to the user
 * goes to the prompts override when one is set, and otherwise to a dialog over the main window.
 * The main window is looked up at each use, except for the message sink, which is chosen once at
 * construction.
 */
#include "MelvoDocument.h"

#include <wx/app.h>
#include <wx/filedlg.h>

#include "DocumentDialogs.h"
#include "GridPanes.h"
#include "MainFrame.h"
#include "MainWindowMessages.h"
#include "MelvoPointBuffer.h"
#include "ProgressWindows.h"

namespace Vyk {

wxIMPLEMENT_DYNAMIC_CLASS(CMelvoDocument, wxDocument);
wxIMPLEMENT_DYNAMIC_CLASS(CMelvoPlaceholderView, wxView);

namespace {

// Shared by every document and not owned: whoever sets it must set null again before the object
// goes away.
IDocumentPrompts* g_promptsOverride = nullptr;

CMainFrame* MainFrame() { return CMainFrame::Instance(); }

// Messages for a document made without a main frame: nowhere to go.
class CNoMainWindow : public IMainWindowMessages {
 public:
  void Post(uint32_t, int64_t, int64_t) override {}
  void PostMessageBox(const std::string&) override {}
};
// Static, because the survey document is given a reference to it and must find it alive for as
// long as it runs.
CNoMainWindow g_noMainWindow;

// The MFC-style filter "A (*.a)|*.a|B|*.b||" as the toolkit's dialogs take it.
wxString DialogFilter(const std::string& filter) {
  // The toolkit wants plain pairs of text and pattern, so the closing bars have to go:
  // "A|*.a|B|*.b||" becomes "A|*.a|B|*.b".
  std::string f = filter;
  while (!f.empty() && f.back() == '|') f.pop_back();
  return wxString::FromUTF8(f);
}

}  // namespace

// The progress dialog's window, made when the first report comes and closed once the
// user-interface thread is idle again.
class CMelvoDocument::CLazyProgressWindow : public IProgressDialogWindow {
 public:
  explicit CLazyProgressWindow(CMelvoDocument& owner) : m_owner(owner) {}
  void SetBarRange(int maximum) override { Window().SetBarRange(maximum); }
  void SetBarPosition(int position) override { Window().SetBarPosition(position); }
  void SetPercentText(const std::string& text) override { Window().SetPercentText(text); }
  void SetRemainingText(const std::string& text) override { Window().SetRemainingText(text); }
  void AddLine(const std::string& text) override { Window().AddLine(text); }
  void RemoveFirstLine() override { Window().RemoveFirstLine(); }
  void ProcessMessages() override { Window().ProcessMessages(); }

 private:
  // Each window made here queues one reset, which runs when the event loop next handles pending
  // calls; a report after that makes a fresh window. Without an application object nothing is
  // queued, and the window lives as long as this object.
  CProgressDialogWindow& Window() {
    if (!m_window) {
      m_window = std::make_unique<CProgressDialogWindow>(m_owner.Owner());
      if (wxTheApp) wxTheApp->CallAfter([this] { m_window.reset(); });
    }
    return *m_window;
  }
  CMelvoDocument& m_owner;
  std::unique_ptr<CProgressDialogWindow> m_window;
};

// The main frame must exist before the document is made: without it the message sink is the silent
// one, and that choice is not revisited later.
CMelvoDocument::CMelvoDocument() : m_progress(std::make_unique<CLazyProgressWindow>(*this)) {
  CMainFrame* frame = MainFrame();
  IMainWindowMessages& messages = frame ? static_cast<IMainWindowMessages&>(*frame) : g_noMainWindow;
  m_doc = std::make_unique<CMelvoDoc>(CMelvoPointBuffer::GetInstance(), *this, messages, *this);
}

// Defined here because CLazyProgressWindow is a complete type only in this file, and the
// unique_ptr needs that to delete it.
CMelvoDocument::~CMelvoDocument() = default;

wxWindow* CMelvoDocument::Owner() const { return MainFrame(); }

void CMelvoDocument::SetPromptsOverride(IDocumentPrompts* prompts) { g_promptsOverride = prompts; }

bool CMelvoDocument::OnNewDocument() {
  // The qualified call is needed: the class's own SetTitle hides the base one and would also
  // report to the prompts override.
  wxDocument::SetTitle("Untitled");
  return m_doc->OnNewDocument();
}

bool CMelvoDocument::OnOpenDocument(const wxString& file) { return m_doc->OnOpenDocument(file.utf8_string()); }

bool CMelvoDocument::OnCloseDocument() {
  m_doc->OnCloseDocument();
  return true;
}

void CMelvoDocument::SendHint(int hint) { SendHint(hint, nullptr, nullptr); }

void CMelvoDocument::SendHintObject(int hint, const CHintObject& object) { SendHint(hint, &object, nullptr); }

void CMelvoDocument::SendHint(int hint, const CHintObject* object, const void* sender) {
  // Recorded before delivery, so a hint sent by a view from within OnUpdate is listed after the
  // one that caused it.
  m_sent.push_back(hint);
  // The wrapper lives on the stack and only borrows the object, so a view must not keep either
  // pointer after OnUpdate returns.
  CHintWrapper wrapper(hint, object);
  // A view may close (and leave the list) while a hint travels: walk a copy, and skip views no
  // longer listed.
  const wxList views = GetViews();
  for (wxList::compatibility_iterator node = views.GetFirst(); node; node = node->GetNext()) {
    auto* view = static_cast<wxView*>(node->GetData());
    if (!GetViews().Member(view)) continue;
    if (sender) {
      // The comparison is by plain address: a sender must pass its wxView pointer or exactly the
      // pointer its HintSenderIdentity returns, or it gets its own hint back.
      const auto* named = dynamic_cast<const IHintSenderIdentity*>(view);
      if (view == sender || (named && named->HintSenderIdentity() == sender)) continue;
    }
    // The sender is already left out above, so the framework's own sender argument stays null.
    view->OnUpdate(nullptr, &wrapper);
  }
}

bool CMelvoDocument::ChooseSurveyToOpen(const sOpenFileRequest& request, std::string& path) {
  if (g_promptsOverride) return g_promptsOverride->ChooseSurveyToOpen(request, path);
  long style = wxFD_OPEN;
  if (request.fileMustExist) style |= wxFD_FILE_MUST_EXIST;
  wxFileDialog dialog(Owner(), "Open", wxString::FromUTF8(request.initialFolder), wxString(),
                      DialogFilter(request.filter), style);
  // On cancel the caller's path is left as it was.
  if (dialog.ShowModal() != wxID_OK) return false;
  path = dialog.GetPath().utf8_string();
  return true;
}

bool CMelvoDocument::AskNewSurvey(const std::string& initialFolder, sNewSurveyChoice& choice) {
  if (g_promptsOverride) return g_promptsOverride->AskNewSurvey(initialFolder, choice);
  return RunNewSurveyDialog(Owner(), initialFolder, choice);
}

bool CMelvoDocument::AskCellSize(double& cellSize) {
  if (g_promptsOverride) return g_promptsOverride->AskCellSize(cellSize);
  return RunRebuildDialog(Owner(), cellSize);
}

void CMelvoDocument::SetPathName(const std::string& path) {
  // False keeps the framework from notifying the views, so OnChangeFilename does not run here. An
  // empty path stays out of the recent-file list. Unlike the questions above, the override is told
  // in addition to the normal work, not in place of it.
  SetFilename(wxString::FromUTF8(path), false);
  if (wxDocManager* manager = GetDocumentManager(); manager && !path.empty())
    manager->AddFileToHistory(wxString::FromUTF8(path));
  if (g_promptsOverride) g_promptsOverride->SetPathName(path);
}

void CMelvoDocument::SetTitle(const std::string& title) {
  wxDocument::SetTitle(wxString::FromUTF8(title));
  if (g_promptsOverride) g_promptsOverride->SetTitle(title);
}

void CMelvoDocument::UpdateFrameTitle() {
  if (CMainFrame* frame = MainFrame()) frame->UpdateFrameTitle();
}

void CMelvoDocument::RunGeodeticSettings() {
  if (g_promptsOverride) {
    g_promptsOverride->RunGeodeticSettings();
    return;
  }
  if (CMainFrame* frame = MainFrame()) frame->RunGeodeticSettings();
}

// Handing out the reference opens nothing; the window appears with the first call made on it.
IProgressDialogWindow& CMelvoDocument::ProgressWindow() {
  if (g_promptsOverride) return g_promptsOverride->ProgressWindow();
  return *m_progress;
}

bool CMelvoPlaceholderView::OnCreate(wxDocument* doc, long flags) {
  if (!wxView::OnCreate(doc, flags)) return false;
  // The view gets no frame of its own but shares the main one, and the grid panes are attached
  // only after the base class has accepted the view.
  SetFrame(MainFrame());
  if (auto* document = dynamic_cast<CMelvoDocument*>(doc)) AttachGridPanes(*document);
  return true;
}

void CMelvoPlaceholderView::OnUpdate(wxView*, wxObject* hint) {
  // A null hint, or one that is not a CHintWrapper, fails the cast and leaves the last hint
  // unchanged.
  if (auto* wrapper = dynamic_cast<CHintWrapper*>(hint)) m_lastHint = wrapper->hint;
}

void CMelvoPlaceholderView::OnChangeFilename() {
  if (CMainFrame* frame = MainFrame()) frame->UpdateFrameTitle();
}

}  // namespace Vyk
