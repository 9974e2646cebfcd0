/*
 * Shows a plain view's composed picture in a toolkit panel and passes the document's hints on to
 * that view. A paint event has the view compose the dirty rectangle into the panel's kept screen
 * image, from which that part is converted to a bitmap and drawn; a temporary picture, while set,
 * replaces this path. The panel registers itself as the view's window when built and withdraws
 * when destroyed. The toolkit's view draws through the panel, so it draws nothing before the panel
 * has been created.
 */
#include "BaseViewWindow.h"

#include <wx/dcbuffer.h>
#include <wx/dcclient.h>
#include <wx/image.h>
#include <wx/settings.h>

#include <algorithm>
#include <cstdlib>

#include "ControlBitmap.h"

namespace Vyk::Controls {

using Canvas::CImage;
using Canvas::RECT;

wxBitmap OpaqueImageToBitmap(const CImage& image, const wxRect& area) {
  const wxRect box = area.Intersect(wxRect(0, 0, image.Width(), image.Height()));
  if (box.IsEmpty()) return wxBitmap();
  // wxImage releases this buffer with free, so it has to come from malloc and not from new.
  auto* rgb = static_cast<unsigned char*>(std::malloc(static_cast<size_t>(box.width) * box.height * 3));
  if (!rgb) return wxBitmap();
  unsigned char* out = rgb;
  for (int y = box.y; y < box.GetBottom() + 1; ++y) {
    const uint32_t* row = image.Row(y);
    for (int x = box.x; x < box.x + box.width; ++x) {
      const Canvas::ARGB p = CImage::Unpremultiply(row[x]);
      *out++ = Canvas::RedOf(p);
      *out++ = Canvas::GreenOf(p);
      *out++ = Canvas::BlueOf(p);
    }
  }
  return wxBitmap(wxImage(box.width, box.height, rgb));  // the image takes the buffer
}

CBaseViewPanel::CBaseViewPanel(wxWindow* parent, CBaseView& view, wxWindowID id)
    : wxPanel(parent, id, wxDefaultPosition, wxDefaultSize, wxFULL_REPAINT_ON_RESIZE | wxWANTS_CHARS), m_view(view) {
  // With this style the toolkit does not erase before a paint, so OnPaint covers the dirty area
  // itself, by picture or by window colour.
  SetBackgroundStyle(wxBG_STYLE_PAINT);
  m_view.SetWindowColour(ToColorRef(wxSystemSettings::GetColour(wxSYS_COLOUR_WINDOW)));
  m_view.SetWindow(this);
  Bind(wxEVT_SIZE, &CBaseViewPanel::OnSize, this);
  Bind(wxEVT_PAINT, &CBaseViewPanel::OnPaint, this);
}

CBaseViewPanel::~CBaseViewPanel() {
  // The view may have been given another window since; only this panel's own registration is
  // withdrawn.
  if (m_view.GetWindow() == this) m_view.SetWindow(nullptr);
}

RECT CBaseViewPanel::GetClientRect() const {
  const wxSize size = GetClientSize();
  return RECT{0, 0, std::max(0, size.x), std::max(0, size.y)};
}

void CBaseViewPanel::OnSize(wxSizeEvent& event) {
  event.Skip();
  const wxSize size = GetClientSize();
  m_view.OnSize(size.x, size.y);
}

const CImage& CBaseViewPanel::ComposedPicture() {
  const RECT client = GetClientRect();
  // The window colour is filled in only when Paint returns an empty rectangle and the kept image
  // is not of the client size.
  if (m_view.Paint(client, m_screen).IsEmpty() &&
      (m_screen.Width() != client.right || m_screen.Height() != client.bottom)) {
    m_screen = CImage(client.right, client.bottom);
    m_screen.Clear(Canvas::ArgbOf(ToColorRef(wxSystemSettings::GetColour(wxSYS_COLOUR_WINDOW))));
  }
  return m_screen;
}

void CBaseViewPanel::ShowTemporary(const CImage* image) {
  m_hasTemporary = image != nullptr;
  m_temporary = image ? *image : CImage();
  Refresh(false);
  // Refresh only marks the panel as dirty; Update makes the paint happen before this returns.
  Update();
}

void CBaseViewPanel::OnPaint(wxPaintEvent&) {
  wxPaintDC dc(this);
  const wxRect box = GetUpdateRegion().GetBox();
  if (m_hasTemporary) {
    const wxBitmap bitmap = OpaqueImageToBitmap(m_temporary, box);
    if (bitmap.IsOk()) dc.DrawBitmap(bitmap, box.GetTopLeft());
    return;
  }
  m_view.Paint(RECT{box.x, box.y, box.x + box.width, box.y + box.height}, m_screen);
  const wxSize client = GetClientSize();
  const wxBitmap bitmap = m_screen.Width() == client.x && m_screen.Height() == client.y
                              ? OpaqueImageToBitmap(m_screen, box)
                              : wxBitmap();
  if (bitmap.IsOk()) {
    dc.DrawBitmap(bitmap, box.Intersect(wxRect(client)).GetTopLeft());
  } else {
    dc.SetBackground(wxBrush(wxSystemSettings::GetColour(wxSYS_COLOUR_WINDOW)));
    dc.Clear();
  }
}

CBaseViewPanel* CWxBaseView::CreatePanel(wxWindow* parent) {
  if (!m_panel) m_panel = new CBaseViewPanel(parent, m_view);
  return m_panel;
}

void CWxBaseView::OnDraw(wxDC* dc) {
  if (!dc || !m_panel) return;
  const CImage& picture = m_panel->ComposedPicture();
  const wxBitmap bitmap = OpaqueImageToBitmap(picture, wxRect(0, 0, picture.Width(), picture.Height()));
  if (bitmap.IsOk()) dc->DrawBitmap(bitmap, 0, 0);
}

void CWxBaseView::OnUpdate(wxView*, wxObject* hint) {
  if (auto* update = dynamic_cast<CWxUpdateHint*>(hint)) {
    // A null sender never counts as a match, so a hint without a sender still reaches the view.
    if (update->sender && update->sender == HintSender()) return;
    m_view.OnUpdate(update->sender, update->hint, update->object);
    return;
  }
  // Another kind of object, or none at all, arrives as hint 0 without a sender.
  m_view.OnUpdate(nullptr, 0, nullptr);
}

}  // namespace Vyk::Controls
