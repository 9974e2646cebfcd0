#pragma once
// The window side of the view base: the panel that shows the view's composed picture and the
// wx view that hands the document's update hints to the plain view (CBaseView of dialogs/).

#include <wx/docview.h>
#include <wx/panel.h>

#include "BaseView.h"
#include "Image.h"

namespace Vyk {

class CHintObject;

namespace Controls {

// The object of the document's update broadcast through wxDocument::UpdateAllViews: the hint
// number, its object (null when none) and the identity of the sending view (null when none).
class CWxUpdateHint : public wxObject {
 public:
  CWxUpdateHint(int hint, const CHintObject* object, const void* sender)
      : hint(hint), object(object), sender(sender) {}
  int hint;
  const CHintObject* object;
  const void* sender;
};

// Shows a CBaseView: sizes and paints go to the view, the view's invalidations come back as
// repaints (never erased first). While a tracker runs, a temporary picture (the view's picture
// with the rubber figure) is shown instead. The view must outlive the panel (the panel is a child
// window, destroyed with its frame; it detaches itself from the view then).
class CBaseViewPanel : public wxPanel, public IBaseViewWindow {
 public:
  CBaseViewPanel(wxWindow* parent, CBaseView& view, wxWindowID id = wxID_ANY);
  ~CBaseViewPanel() override;

  Canvas::RECT GetClientRect() const override;
  void Invalidate() override { Refresh(false); }

  // The view's whole picture composed now (background and overlay), of the client size; the
  // window colour where the view has none.
  const Canvas::CImage& ComposedPicture();
  // What the panel last painted from the view.
  const Canvas::CImage& Screen() const { return m_screen; }
  // Shows image in place of the view's picture until called with null; repaints at once.
  void ShowTemporary(const Canvas::CImage* image);
  bool ShowsTemporary() const { return m_hasTemporary; }

  CBaseView& GetView() { return m_view; }

 private:
  void OnSize(wxSizeEvent& event);
  void OnPaint(wxPaintEvent& event);

  CBaseView& m_view;
  Canvas::CImage m_screen;
  Canvas::CImage m_temporary;
  bool m_hasTemporary = false;
};

// The toolkit's view over a CBaseView (not owned; it must outlive this view and its panel). The
// plain view is the hint identity of this view: a hint it sent (CWxUpdateHint::sender ==
// &GetBaseView()) is not delivered back to it.
class CWxBaseView : public wxView {
 public:
  explicit CWxBaseView(CBaseView& view) : m_view(view) {}

  // Makes the panel that shows the view, a child of parent (the view's frame); once.
  CBaseViewPanel* CreatePanel(wxWindow* parent);
  CBaseViewPanel* GetPanel() const { return m_panel; }
  CBaseView& GetBaseView() { return m_view; }
  const void* HintSender() const { return &m_view; }

  void OnDraw(wxDC* dc) override;
  // A CWxUpdateHint goes to the plain view; no object is hint 0.
  void OnUpdate(wxView* sender, wxObject* hint) override;

 private:
  CBaseView& m_view;
  CBaseViewPanel* m_panel = nullptr;
};

// An opaque image as the toolkit's bitmap (alpha dropped).
wxBitmap OpaqueImageToBitmap(const Canvas::CImage& image, const wxRect& area);

}  // namespace Controls
}  // namespace Vyk
