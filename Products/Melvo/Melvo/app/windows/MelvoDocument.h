#pragma once
// CMelvoDocument: the framework's document around the survey document CMelvoDoc, which it
// holds for the whole run. New and Open go to CMelvoDoc (never to the framework's file
// reading); update hints reach every view of the document; the document's dialogs (file
// choice, new survey, cell size, progress) are shown here over the main window.
//
// CMelvoPlaceholderView: the view of the document template until the views are built; it
// keeps the last hint it received.

#include <wx/docview.h>

#include <memory>
#include <string>
#include <vector>

#include "DocumentPrompts.h"
#include "MelvoDoc.h"
#include "ProgressDialog.h"
#include "SceneBuilders.h"
#include "UpdateHints.h"

namespace Vyk {

class CProgressDialogWindow;

// A hint as the framework's views receive it.
class CHintWrapper : public wxObject {
 public:
  CHintWrapper(int hint, const CHintObject* object) : hint(hint), object(object) {}
  int hint;
  const CHintObject* object;
};

// A view whose hints are sent in the name of another object (its logic, not the toolkit view)
// names that object, so that the document can leave the sender out of its own broadcast.
class IHintSenderIdentity {
 public:
  virtual ~IHintSenderIdentity() = default;
  virtual const void* HintSenderIdentity() const = 0;
};

class CMelvoDocument : public wxDocument, public IUpdateHints, public IDocumentPrompts {
 public:
  CMelvoDocument();
  ~CMelvoDocument() override;

  CMelvoDoc& Doc() { return *m_doc; }
  // The colours of the survey's line files, in the order the views first coloured them; one
  // assignment for every view while the survey is open.
  CLineFilePalette& LineFilePalette() { return m_lineFilePalette; }

  // --- the framework's document -------------------------------------------------------------------
  bool OnNewDocument() override;
  bool OnOpenDocument(const wxString& file) override;
  bool OnCloseDocument() override;
  bool IsModified() const override { return false; }
  bool DeleteContents() override { return true; }

  // --- IUpdateHints -------------------------------------------------------------------------------------
  void SendHint(int hint) override;
  void SendHintObject(int hint, const CHintObject& object) override;
  // Every view but the sender receives the hint; the sender is the view itself or the identity it
  // names (IHintSenderIdentity). Null: every view receives it.
  void SendHint(int hint, const CHintObject* object, const void* sender) override;
  // Every hint sent, in order (tests).
  const std::vector<int>& SentHints() const { return m_sent; }

  // --- IDocumentPrompts -----------------------------------------------------------------------------
  bool ChooseSurveyToOpen(const sOpenFileRequest& request, std::string& path) override;
  bool AskNewSurvey(const std::string& initialFolder, sNewSurveyChoice& choice) override;
  bool AskCellSize(double& cellSize) override;
  void SetPathName(const std::string& path) override;
  void SetTitle(const std::string& title) override;
  void UpdateFrameTitle() override;
  void RunGeodeticSettings() override;
  IProgressDialogWindow& ProgressWindow() override;

  // Dialog answers come from `prompts` instead of dialogs (tests); null restores the dialogs.
  static void SetPromptsOverride(IDocumentPrompts* prompts);

 private:
  class CLazyProgressWindow;
  wxWindow* Owner() const;

  std::unique_ptr<CMelvoDoc> m_doc;
  std::unique_ptr<CLazyProgressWindow> m_progress;
  std::vector<int> m_sent;
  CLineFilePalette m_lineFilePalette;

  wxDECLARE_DYNAMIC_CLASS(CMelvoDocument);
};

class CMelvoPlaceholderView : public wxView {
 public:
  bool OnCreate(wxDocument* doc, long flags) override;
  void OnDraw(wxDC*) override {}
  void OnUpdate(wxView* sender, wxObject* hint) override;
  void OnChangeFilename() override;
  int LastHint() const { return m_lastHint; }

 private:
  int m_lastHint = -1;

  wxDECLARE_DYNAMIC_CLASS(CMelvoPlaceholderView);
};

}  // namespace Vyk
