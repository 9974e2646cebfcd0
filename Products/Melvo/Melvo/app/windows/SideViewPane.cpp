/*
 * Puts the side view into its pane and connects it to the survey document. A site object answers
 * what the view's logic asks of the document, the main frame and the dialogs, while a toolkit view
 * brings the document's hints to that logic. Menu commands and tool-bar drop-downs enter through
 * handlers bound in the pane's constructor; redraws and timers come back through the site's
 * pointer to the toolkit view. The document may delete that toolkit view first, so the pane and
 * the site both hold plain pointers that are cleared when it goes. The frame makes its toolbars at
 * once, but the pane only when a document is attached.
 */
#include "SideViewPane.h"

#include <wx/app.h>
#include <wx/frame.h>
#include <wx/sizer.h>
#include <wx/weakref.h>

#include <functional>
#include <optional>

#include "CleaningLog.h"
#include "FrameEvents.h"
#include "FrameMessages.h"
#include "MainFrame.h"
#include "MainMenu.h"
#include "MelvoDocument.h"
#include "MelvoOptions.h"
#include "MelvoPointBuffer.h"
#include "SideViewWindow.h"
#include "QuickColourMenu.h"
#include "SpotSoundingDialog.h"
#include "ViewInfoDialogs.h"
#include "SpotSoundingCache.h"

namespace Vyk {

namespace {

// The pane sets wxView after construction and it becomes null again when the document deletes the
// view, so every use here tests it first.
class CDocumentSite : public ISideViewSite {
 public:
  explicit CDocumentSite(CMelvoDocument& document) : m_document(document) {}
  bool HasScrollLine() const override { return m_document.Doc().ScrollLine().GetVertexCount() >= 2; }
  void UpdateZoomGrid(const CRealRectPosUp& rect) override { m_document.Doc().UpdateZoomGrid(rect); }
  void Log(const std::string& text) override { Melvo::Filters::AppendCleaningLog(m_document.Doc().GetSurveyPath(), text); }
  // Two messages have an effect here and others are dropped. The text matters only for the status
  // line, and it is lost when the top window is not a frame.
  void PostMainMessage(int message, const std::string& text) override {
    if (message == CSideViewController::kMessageStatusText)
      if (auto* frame = dynamic_cast<wxFrame*>(wxTheApp ? wxTheApp->GetTopWindow() : nullptr))
        frame->SetStatusText(wxString::FromUTF8(text));
    // The imported-files selector takes the line files (and their colours) again.
    if (message == CSideViewController::kMessageAssignColours)
      if (CMainFrame* frame = CMainFrame::Instance()) frame->Post(kMsgRefreshImportedFiles, 0, 0);
  }
  // The rebuild goes straight to this view's logic with no sender, not by way of the document.
  void Redraw() override {
    if (wxView) wxView->GetBaseView().OnUpdate(nullptr, CBaseView::kHintRebuild, nullptr);
  }
  // The timer number is ignored, here and in StopTimer, so different numbers would share the
  // view's one timer.
  void StartTimer(int, int milliseconds) override {
    if (wxView) wxView->StartTimer(milliseconds);
  }
  void StopTimer(int) override {
    if (wxView) wxView->StopTimer();
  }
  // A cancelled dialog leaves the caller's colour as it was and returns false.
  bool ChooseColour(uint32_t& colour) override {
    const auto chosen = Views::ChooseColourInDialog(wxView ? wxView->GetPanel() : nullptr, colour);
    if (chosen) colour = *chosen;
    return chosen.has_value();
  }
  void ShowProperties() override {
    if (CMainFrame* frame = CMainFrame::Instance()) frame->ShowViewProperties(kSlicePropertiesPage);
  }
  // Returns the new state: true when the dialog was just opened. The reference is cleared by hand
  // because Destroy on a top-level window is deferred, and until then the dialog would still count
  // as open.
  bool ToggleExtendedInformation() override {
    if (m_info) {
      m_info->Destroy();
      m_info = nullptr;
      return false;
    }
    wxWindow* owner = wxView && wxView->GetPanel() ? wxGetTopLevelParent(wxView->GetPanel()) : nullptr;
    auto* dialog = new CSliceViewInfoDialog(owner);
    // Closed by the user: the view hears of it (2678) and destroys it, so the command shows it
    // closed. Without a main window it goes at once.
    dialog->Bind(wxEVT_CLOSE_WINDOW, [dialog](wxCloseEvent&) {
      if (CMainFrame* frame = CMainFrame::Instance())
        frame->Post(CSideViewPane::kMsgCloseExtendedInformation, 0, 0);
      else
        dialog->Destroy();
    });
    m_info = dialog;
    dialog->Show();
    return true;
  }
  bool IsExtendedInformationOpen() const override { return m_info != nullptr; }
  void CloseExtendedInformation() {
    if (m_info) m_info->Destroy();
    m_info = nullptr;
  }
  void ShowSliceInfo(const OptionPages::sSliceInfo& info) override {
    if (m_info) m_info->SetInfo(info);
  }
  // The view properties dialog's page of the side view.
  static constexpr int kSlicePropertiesPage = 8;
  bool LineColoursAssigned() const override { return true; }
  // The survey's one assignment of line-file colours, which the 3-D view shares.
  uint32_t LineColour(int lineFile) const override { return m_document.LineFilePalette().ColourOf(lineFile); }
  // The flags are written only when the dialog returns a value; a cancelled dialog returns false,
  // and the sounding's flags are not set here.
  bool EditSpotSounding(VYK::ZLD2::SZLDSounding& sounding) override {
    const std::optional<uint16_t> flags =
        Views::RunSpotSoundingDialog(wxView ? wxView->GetPanel() : nullptr, sounding, &CSpotSoundingCache::Instance(),
                                     m_document.Doc().GetSurveyPath(), Views::SpotDialogUse::kAdd);
    if (!flags) return false;
    sounding.flags = *flags;
    return true;
  }
  Controls::CMelvoSideWxView* wxView = nullptr;

 private:
  CMelvoDocument& m_document;
  // Weak, because the dialog can also go without this class, with its owner window or through its
  // own close handler; the reference then turns null instead of dangling.
  wxWeakRef<CSliceViewInfoDialog> m_info;
};

// The document's hints come wrapped as the main frame's documents wrap them.
class CDocumentSideWxView : public Controls::CMelvoSideWxView, public IHintSenderIdentity {
 public:
  explicit CDocumentSideWxView(CMelvoSideView& view) : CMelvoSideWxView(view), m_identity(&view) {}
  // The side view's hints name the view's logic as their sender.
  const void* HintSenderIdentity() const override { return m_identity; }
  // The document deletes its views when it closes: the pane hears of it.
  ~CDocumentSideWxView() override {
    // Runs when the document deletes the view. The pane clears the callback before its own delete,
    // so it is not called back in the middle of its destructor.
    if (onGone) onGone();
  }
  std::function<void()> onGone;
  // A wrapped hint is unpacked into the form the base class takes. The new hint lives on the
  // stack, so it is valid only during this call. Other hints pass through unchanged.
  void OnUpdate(wxView* sender, wxObject* hint) override {
    if (auto* wrapped = dynamic_cast<CHintWrapper*>(hint)) {
      Controls::CWxUpdateHint update(wrapped->hint, wrapped->object, nullptr);
      CMelvoSideWxView::OnUpdate(sender, &update);
      return;
    }
    CMelvoSideWxView::OnUpdate(sender, hint);
  }

 private:
  const void* m_identity;
};

}  // namespace

// The site must exist before the view's logic, which is given a reference to it. The members are
// declared in the same order, so on destruction the logic goes before the site.
CSideViewPane::CSideViewPane(wxWindow* parent, CMelvoDocument& document) : m_document(&document) {
  auto site = std::make_unique<CDocumentSite>(document);
  CDocumentSite* rawSite = site.get();
  m_site = std::move(site);
  m_view = std::make_unique<CMelvoSideView>(CMelvoPointBuffer::GetInstance(), CMelvoOptions::GetInstance(), document,
                                            *m_site, CSpotSoundingCache::Instance());
  auto* wxView = new CDocumentSideWxView(*m_view);
  // Both pointers must be cleared together: the handlers below test the pane's, the site's methods
  // test their own.
  wxView->onGone = [this, rawSite] {
    m_wxView = nullptr;
    rawSite->wxView = nullptr;
  };
  m_wxView = wxView;
  rawSite->wxView = m_wxView;
  // This enters the view in the document's list, which is how hints reach it and also why the
  // document can delete it.
  m_wxView->SetDocument(&document);
  m_panel = m_wxView->Create(parent);
  // The tool bars' drop-down arrows (message 2672 to every child window).
  m_panel->Bind(EVT_MELVO_MESSAGE, [this](wxThreadEvent& event) {
    const sWindowMessage message = MessageOf(event);
    // The message goes to every child window, so one that is not a drop-down, or not for this
    // view's commands, is skipped for other handlers.
    if (message.message != kMsgToolbarDropDown || !m_wxView) return event.Skip();
    int x = 0, y = 0;
    UnpackScreenPoint(message.lParam, x, y);
    if (!m_wxView->DropDown(static_cast<int>(message.wParam), wxPoint(x, y))) event.Skip();
  });
  // Commands arrive with the toolkit's ids.
  m_wxView->Bind(wxEVT_MENU, [this](wxCommandEvent& event) {
    // Bound on the view itself, so the handler cannot outlive it and needs no null test, unlike
    // the panel's handler above.
    if (!m_wxView->RunCommand(CommandOf(event.GetId()))) event.Skip();
  });
  auto* sizer = new wxBoxSizer(wxVERTICAL);
  sizer->Add(m_panel, 1, wxEXPAND);
  parent->SetSizer(sizer);
  parent->Layout();
}

// The panel goes first, while the toolkit view and the logic behind it still stand; the unique
// pointers release the logic and the site after this body.
CSideViewPane::~CSideViewPane() {
  if (m_panel) m_panel->Destroy();
  m_panel = nullptr;
  // The view leaves the document's list as it goes (unless the document deleted it already).
  if (m_wxView) {
    static_cast<CDocumentSideWxView*>(m_wxView)->onGone = nullptr;
    delete m_wxView;
    m_wxView = nullptr;
  }
}

// On false the event is left untouched. That is the answer for a foreign command and also for
// every command once the document has deleted the view.
bool CSideViewPane::UpdateCommand(wxUpdateUIEvent& event) {
  bool enabled = false, checked = false;
  if (!m_wxView || !m_wxView->UpdateCommand(CommandOf(event.GetId()), enabled, checked)) return false;
  event.Enable(enabled);
  if (event.IsCheckable()) event.Check(checked);
  return true;
}

const wxView* CSideViewPane::DocumentView() const { return m_wxView; }

bool CSideViewPane::OnMessage(uint32_t message) {
  if (message != kMsgCloseExtendedInformation) return false;
  // The cast holds because the constructor puts nothing but a CDocumentSite into m_site. The
  // message counts as handled even if no dialog is open.
  static_cast<CDocumentSite&>(*m_site).CloseExtendedInformation();
  return true;
}

// --- the pane frame ----------------------------------------------------------------------------------------

const std::vector<int>& CMelvoSideFrame::ToolbarIds() {
  static const std::vector<int> ids{0x501, 0x502, 0x504};
  return ids;
}

CMelvoSideFrame::CMelvoSideFrame(wxWindow* parent, const std::string& caption, IMainWindowMessages& messages,
                                 int32_t buttonSize)
    : CViewPaneFrame(parent, kPane, caption, messages) {
  CreateToolbars(ToolbarIds(), buttonSize);
  KeepBackground(*this);
}

CMelvoSideFrame::~CMelvoSideFrame() = default;

// A second document is ignored while a pane exists; DetachDocument must come first.
void CMelvoSideFrame::AttachDocument(CMelvoDocument& document) {
  if (m_view) return;
  m_view = std::make_unique<CSideViewPane>(View(), document);
  // The view's panel covers the view area.
  KeepBackground(*View());
}

// Compares addresses. Without a pane, or after the document has deleted the view, no view matches.
bool CMelvoSideFrame::IsOwnView(const wxView& view) const { return m_view && m_view->DocumentView() == &view; }

}  // namespace Vyk
