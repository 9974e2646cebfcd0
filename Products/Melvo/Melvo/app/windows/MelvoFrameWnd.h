#pragma once
// CMelvoFrameWnd: a pane frame of the main window: a self-drawn caption with its text and
// caption buttons above a body that holds the pane's toolbars and its view. A mouse button
// pressed anywhere in the frame makes it the active one (message 2668 to the main window);
// releasing the left button over caption button i sends message 2560 with word i.
//
// Until the views exist, the body holds a plain placeholder window.

#include <wx/panel.h>

#include <memory>
#include <string>
#include <vector>

#include "CaptionPainter.h"

class wxAuiManager;

namespace Vyk {

class CMelvoToolbarFrameWndImpl;
class IMainWindowMessages;

class CMelvoFrameWnd : public wxPanel {
 public:
  // `pane`: 0 overview, 1 zoom grid, 2 3-D view, 3 side view (sent with the messages).
  CMelvoFrameWnd(wxWindow* parent, int pane, const std::string& caption, IMainWindowMessages& messages);
  ~CMelvoFrameWnd() override;

  int Pane() const { return m_pane; }
  // Up to 8 glyph characters; a 0 character ends the list early.
  void SetCaptionButtons(const std::string& glyphs);
  const std::string& CaptionButtons() const { return m_glyphs; }
  void SetActive(bool active);
  bool IsActive() const { return m_active; }
  int CaptionHeightPixels() const { return m_captionHeight; }
  // Where the caption buttons lie (x within the caption).
  std::vector<sCaptionButton> ButtonPlaces() const;
  // The caption as drawn now.
  Canvas::CImage RenderCaption() const;

  // The body: toolbars and the view go here.
  wxWindow* Body() const { return m_body; }
  wxWindow* View() const { return m_view; }
  // The pane's view (a child of Body()) in place of the one shown; the old one is destroyed.
  void SetView(wxWindow* view);
  wxAuiManager& Aui() { return *m_aui; }
  // The pane's toolbars (created by the toolbar-frame part when the frame has any).
  CMelvoToolbarFrameWndImpl* Toolbars() { return m_toolbars.get(); }
  void CreateToolbars(const std::vector<int>& ids, int32_t buttonSize);
  // The name the toolbar layout is kept under ("BarState\<name>-Summary"): the caption unless
  // the frame names its own.
  virtual std::string SavedStateName() const { return m_caption; }

 private:
  void OnCaptionPaint(wxPaintEvent& event);
  void OnCaptionLeftUp(wxMouseEvent& event);
  void OnAnyMouseDown(wxMouseEvent& event);
  void BindMouseDown(wxWindow* window);

  int m_pane;
  std::string m_caption;
  std::string m_glyphs;
  bool m_active = false;
  int m_captionHeight = 0;
  Canvas::CFont m_font;
  IMainWindowMessages& m_messages;
  wxWindow* m_captionWindow = nullptr;
  wxPanel* m_body = nullptr;
  wxWindow* m_view = nullptr;
  std::unique_ptr<wxAuiManager> m_aui;
  std::unique_ptr<CMelvoToolbarFrameWndImpl> m_toolbars;
};

}  // namespace Vyk
