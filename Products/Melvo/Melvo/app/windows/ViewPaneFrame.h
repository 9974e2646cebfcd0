#pragma once
// CViewPaneFrame: the pane frame of one of the main window's four views (the overview, the zoom
// grid view, the 3-D view and the side view), with the view's toolbars. A command reaching the
// frame goes first to each view of the active document other than the frame's own, the first
// that takes it ending the routing; then to the frame's own view, then on as any command goes
// (the frame, the main window). MakePaneFrame makes the frame of each pane.

#include <cstdint>
#include <string>

#include "MelvoFrameWnd.h"

class wxView;

namespace Vyk {

class CMelvoDocument;
class IMainWindowMessages;

class CViewPaneFrame : public CMelvoFrameWnd {
 public:
  // The frame's view of the survey document, made once the document stands (the main window's
  // start); nothing for a frame whose view the document makes itself.
  virtual void AttachDocument(CMelvoDocument&) {}
  // The frame's view leaves the document (the main window going before its panes do).
  virtual void DetachDocument() {}

 protected:
  CViewPaneFrame(wxWindow* parent, int pane, const std::string& caption, IMainWindowMessages& messages);
  // Whether `view` is the frame's own view of the document (offered a command last).
  virtual bool IsOwnView(const wxView& view) const = 0;
  // The window's background is left unpainted: what covers it (the caption, the toolbars, the
  // view) draws every pixel, and an erase under the 3-D canvas would show as flicker.
  static void KeepBackground(wxWindow& window);

 private:
  bool TryBefore(wxEvent& event) override;
  bool RouteCommand(wxEvent& event);
};

// The frame of pane 0 (overview), 1 (zoom grid view), 2 (3-D view) or 3 (side view) with its
// toolbars; the grid frames with their views. Null for any other pane.
CViewPaneFrame* MakePaneFrame(wxWindow* parent, int pane, const std::string& caption, IMainWindowMessages& messages,
                              int32_t buttonSize);

}  // namespace Vyk
