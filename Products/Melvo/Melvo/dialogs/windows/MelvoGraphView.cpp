/*
 * Paints the profile through the painter into an image as large as the client area and copies that
 * to the screen; the image stays in m_picture after each paint.
 */
#include "MelvoGraphView.h"

#include <wx/dcbuffer.h>

#include "BaseViewWindow.h"

namespace Vyk::Controls {

CMelvoGraphView::CMelvoGraphView(wxWindow* parent, wxWindowID id, const wxPoint& position, const wxSize& size)
    : wxControl(parent, id, position, size, wxBORDER_NONE | wxFULL_REPAINT_ON_RESIZE) {
  // Leaves the background to OnPaint, which covers the whole client area, so nothing is erased
  // first and flickers.
  SetBackgroundStyle(wxBG_STYLE_PAINT);
  Bind(wxEVT_PAINT, &CMelvoGraphView::OnPaint, this);
}

void CMelvoGraphView::SetProfile(const sProfileGraph* profile) {
  m_painter.SetProfile(profile);
  Refresh(false);
}

bool CMelvoGraphView::LoadColours(const CMelvoOptions& options) { return m_painter.LoadColours(options); }

void CMelvoGraphView::OnPaint(wxPaintEvent&) {
  wxPaintDC dc(this);
  const wxSize client = GetClientSize();
  // An empty client area keeps the previous picture.
  if (client.x <= 0 || client.y <= 0) return;
  // Drawn whole off-screen, then copied in one go.
  m_picture = Canvas::CImage(client.x, client.y);
  m_painter.Paint(m_picture);
  const wxBitmap bitmap = OpaqueImageToBitmap(m_picture, wxRect(0, 0, client.x, client.y));
  if (bitmap.IsOk()) dc.DrawBitmap(bitmap, 0, 0);
}

}  // namespace Vyk::Controls
