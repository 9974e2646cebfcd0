#pragma once
// The side view in the main frame's side-view pane: the pane's frame (CMelvoSideFrame) with the
// view's toolbars, the view, its toolkit view attached to the survey document (its hints arrive
// there), its panel filling the frame's view area, and what the view needs of the document and
// the frame.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "ViewPaneFrame.h"

class wxUpdateUIEvent;
class wxView;
class wxWindow;

namespace Vyk {

class CMelvoDocument;
class CMelvoSideView;
class IMainWindowMessages;
class ISideViewSite;
namespace Controls {
class CBaseViewPanel;
class CMelvoSideWxView;
}  // namespace Controls

class CSideViewPane {
 public:
  // Builds the view in `parent` (the pane's view area) for the document.
  CSideViewPane(wxWindow* parent, CMelvoDocument& document);
  // Detaches the view from the document and removes its panel.
  ~CSideViewPane();
  CSideViewPane(const CSideViewPane&) = delete;
  CSideViewPane& operator=(const CSideViewPane&) = delete;

  // The state of one of the side view's commands (the event's id is the toolkit's); false when
  // the command is not the side view's.
  bool UpdateCommand(wxUpdateUIEvent& event);
  // The side view's messages from the main window: 2678 closes the extended-information dialog
  // (its close box sends it). False for other messages.
  static constexpr uint32_t kMsgCloseExtendedInformation = 2678;
  bool OnMessage(uint32_t message);
  CMelvoSideView& View() { return *m_view; }
  // What the view asks of the program (its line colours among them).
  ISideViewSite& Site() { return *m_site; }
  Controls::CBaseViewPanel* Panel() const { return m_panel; }
  Controls::CMelvoSideWxView* WxView() const { return m_wxView; }
  // The view as the document lists it; null once the document has deleted it.
  const wxView* DocumentView() const;

 private:
  std::unique_ptr<ISideViewSite> m_site;
  std::unique_ptr<CMelvoSideView> m_view;
  Controls::CMelvoSideWxView* m_wxView = nullptr;  // deleted here; the document only lists it
  Controls::CBaseViewPanel* m_panel = nullptr;
  CMelvoDocument* m_document;
};

// The lower right pane: toolbars 0x501, 0x502 and 0x504 (the colour mapping of 0x501 and the
// colours of 0x504 with drop-down arrows) over the side view, which comes with the document.
class CMelvoSideFrame : public CViewPaneFrame {
 public:
  static constexpr int kPane = 3;
  static const std::vector<int>& ToolbarIds();

  CMelvoSideFrame(wxWindow* parent, const std::string& caption, IMainWindowMessages& messages, int32_t buttonSize);
  ~CMelvoSideFrame() override;
  // Null until the document stands.
  CSideViewPane* SideView() const { return m_view.get(); }
  void AttachDocument(CMelvoDocument& document) override;
  void DetachDocument() override { m_view.reset(); }

 private:
  bool IsOwnView(const wxView& view) const override;

  std::unique_ptr<CSideViewPane> m_view;
};

}  // namespace Vyk
