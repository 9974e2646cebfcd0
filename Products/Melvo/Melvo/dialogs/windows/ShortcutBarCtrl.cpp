/*
 * Puts the bar's model into a window: mouse, size and timer events go to m_bar, and its reports
 * come back through the owner interface as command events or repaints. Painting draws the model
 * into m_image and copies that to the screen. A held scroll arrow is a state spread over m_held,
 * the pushed look, the mouse capture and the scroll timer, which have to be set and ended
 * together. A second timer ends the hover highlight once the pointer is outside.
 */
#include "ShortcutBarCtrl.h"

#include <wx/dcbuffer.h>
#include <wx/image.h>
#include <wx/log.h>
#include <wx/settings.h>

#include <filesystem>
#include <memory>

#include "ControlBitmap.h"

namespace Vyk::Dialogs {

wxDEFINE_EVENT(EVT_SHORTCUT_GROUP_SELECTED, wxCommandEvent);
wxDEFINE_EVENT(EVT_SHORTCUT_ITEM_SELECTED, wxCommandEvent);

namespace {

Canvas::COLORREF Colour(wxSystemColour which) {
  const wxColour c = wxSystemSettings::GetColour(which);
  return Canvas::RGB(c.Red(), c.Green(), c.Blue());
}

sBarColours SystemColours() {
  sBarColours colours;
  colours.face = Colour(wxSYS_COLOUR_BTNFACE);
  colours.headerText = Colour(wxSYS_COLOUR_BTNTEXT);
  colours.light = Colour(wxSYS_COLOUR_3DLIGHT);
  colours.highlight = Colour(wxSYS_COLOUR_BTNHIGHLIGHT);
  colours.shadow = Colour(wxSYS_COLOUR_BTNSHADOW);
  colours.darkShadow = Colour(wxSYS_COLOUR_3DDKSHADOW);
  // These two copy fields filled above, so they have to come after them.
  colours.background = colours.shadow;
  colours.text = colours.highlight;
  return colours;
}

int HeaderHeight() {
  const int menu = wxSystemSettings::GetMetric(wxSYS_MENU_Y);
  // GetMetric returns -1 where the platform has no such metric; the header is then 22 high.
  return menu > 0 ? menu : 22;
}

}  // namespace

// Lets the model place and show a toolkit window without knowing wxWidgets. It only borrows the
// window and never destroys it.
class CShortcutBarCtrl::CChildWindow : public IBarChildWindow {
 public:
  explicit CChildWindow(wxWindow* window) : m_window(window) {}
  void Place(const RECT& r) override { m_window->SetSize(r.left, r.top, r.Width(), r.Height()); }
  void Show(bool show) override { m_window->Show(show); }

 private:
  wxWindow* m_window;
};

CShortcutBarCtrl::CShortcutBarCtrl(wxWindow* parent, wxWindowID id, const wxPoint& pos, const wxSize& size)
    : wxWindow(parent, id, pos, size, wxFULL_REPAINT_ON_RESIZE, "ShortcutBarCtrl"),
      m_bar(SystemColours(), HeaderHeight()),
      m_hoverTimer(this, kHoverTimer),
      m_scrollTimer(this, kScrollTimer) {
  // wxAutoBufferedPaintDC requires this style; it also keeps the background from being erased
  // before each paint.
  SetBackgroundStyle(wxBG_STYLE_PAINT);
  // This is the model's owner, the control itself. The control's own SetOwner names the receiver
  // of the command events instead.
  m_bar.SetOwner(this);
  const wxSize client = GetClientSize();
  m_bar.SetSize(client.x, client.y);
  Bind(wxEVT_PAINT, &CShortcutBarCtrl::OnPaint, this);
  Bind(wxEVT_SIZE, &CShortcutBarCtrl::OnSize, this);
  Bind(wxEVT_MOTION, &CShortcutBarCtrl::OnMotion, this);
  Bind(wxEVT_LEFT_DOWN, &CShortcutBarCtrl::OnLeftDown, this);
  Bind(wxEVT_LEFT_UP, &CShortcutBarCtrl::OnLeftUp, this);
  Bind(wxEVT_LEAVE_WINDOW, &CShortcutBarCtrl::OnLeave, this);
  Bind(wxEVT_TIMER, &CShortcutBarCtrl::OnTimer, this);
  Bind(wxEVT_MOUSE_CAPTURE_LOST, &CShortcutBarCtrl::OnCaptureLost, this);
}

CShortcutBarCtrl::~CShortcutBarCtrl() {
  m_hoverTimer.Stop();
  m_scrollTimer.Stop();
  // wxWidgets does not allow a window to be destroyed while it still holds the mouse capture.
  if (HasCapture()) ReleaseMouse();
  // m_children is declared after m_bar and so is destroyed first; the groups must let go of the
  // adapters before that.
  for (int i = 0; i < m_bar.GroupCount(); ++i) m_bar.GetGroup(i)->child = nullptr;
}

int CShortcutBarCtrl::AddGroup(const std::string& caption, const CBarImageList* small, const CBarImageList* large,
                               uint32_t flags) {
  const int index = m_bar.AddGroup(caption, small, large, flags);
  Refresh(false);
  return index;
}

void CShortcutBarCtrl::SetGroupWindow(int group, wxWindow* window) {
  CBarGroup* g = m_bar.GetGroup(group);
  if (!g) return;
  if (window) {
    // m_children owns the adapter and the group only points to it. Holding it by unique_ptr keeps
    // its address fixed when the vector grows.
    m_children.push_back(std::make_unique<CChildWindow>(window));
    g->child = m_children.back().get();
  } else {
    g->child = nullptr;
  }
  m_bar.SetSize(m_bar.Width(), m_bar.Height());  // places the current group's window
  Refresh(false);
}

bool CShortcutBarCtrl::SetGroupBackground(int group, const std::string& path) {
  CBarGroup* g = m_bar.GetGroup(group);
  if (!g) return false;
  // The path is stored and the old picture dropped before the file is checked, so a failed load
  // leaves the group with the new path and an empty picture.
  g->backgroundPicture = path;
  g->background = Canvas::CImage();
  std::error_code error;
  if (path.empty() || !std::filesystem::is_regular_file(path, error)) return false;
  wxImage picture;
  {
    // Keeps wxWidgets from showing its own error message for an unreadable picture; the caller
    // learns of it from the result alone.
    wxLogNull quiet;
    if (!picture.LoadFile(wxString::FromUTF8(path))) return false;
  }
  Canvas::CImage image(picture.GetWidth(), picture.GetHeight());
  for (int y = 0; y < picture.GetHeight(); ++y)
    for (int x = 0; x < picture.GetWidth(); ++x) {
      // A picture without an alpha channel is taken as fully opaque.
      const uint8_t alpha = picture.HasAlpha() ? picture.GetAlpha(x, y) : 255;
      image.SetStraight(x, y, Canvas::MakeARGB(alpha, picture.GetRed(x, y), picture.GetGreen(x, y), picture.GetBlue(x, y)));
    }
  g->background = std::move(image);
  Refresh(false);
  return true;
}

void CShortcutBarCtrl::Send(wxCommandEvent& event) {
  event.SetEventObject(this);
  // The owner set by the caller comes first, then the parent; with neither, the event is dropped.
  wxEvtHandler* target = m_owner ? m_owner : GetParent() ? GetParent()->GetEventHandler() : nullptr;
  if (target) target->ProcessEvent(event);
}

void CShortcutBarCtrl::GroupSelected(int group) {
  wxCommandEvent event(EVT_SHORTCUT_GROUP_SELECTED, GetId());
  event.SetInt(group);
  Send(event);
}

void CShortcutBarCtrl::ItemSelected(int group, int item) {
  wxCommandEvent event(EVT_SHORTCUT_ITEM_SELECTED, GetId());
  event.SetInt(group);
  event.SetExtraLong(item);
  Send(event);
}

void CShortcutBarCtrl::OnPaint(wxPaintEvent&) {
  // The paint DC has to be created even when there is nothing to draw, or some platforms go on
  // sending paint events.
  wxAutoBufferedPaintDC dc(this);
  // The image is allocated anew only when the bar's size has changed; otherwise the last one is
  // drawn over.
  if (m_image.Width() != m_bar.Width() || m_image.Height() != m_bar.Height())
    m_image = Canvas::CImage(m_bar.Width(), m_bar.Height());
  m_bar.Draw(m_image);
  if (m_image.Width() > 0 && m_image.Height() > 0) dc.DrawBitmap(Controls::ImageToBitmap(m_image), 0, 0, false);
}

void CShortcutBarCtrl::OnSize(wxSizeEvent& event) {
  const wxSize client = GetClientSize();
  m_bar.SetSize(client.x, client.y);
  Refresh(false);
  event.Skip();
}

// The hover timer is started only when it is idle, since a restart at each move would keep putting
// off its next tick.
void CShortcutBarCtrl::OnMotion(wxMouseEvent& event) {
  if (m_bar.TrackMouse(event.GetX(), event.GetY())) Refresh(false);
  // The highlight goes when the mouse has left the bar; a timer watches for it.
  if (m_bar.Hover().kind != CShortcutBar::sHit::kNothing && !m_hoverTimer.IsRunning()) m_hoverTimer.Start(100);
  event.Skip();
}

void CShortcutBarCtrl::OnLeftDown(wxMouseEvent& event) {
  const CShortcutBar::sHit hit = m_bar.HitTest(event.GetX(), event.GetY());
  // The first scroll happens at once and the timer adds the repeats. The capture makes sure the
  // release arrives here even when the pointer has left the bar by then.
  if (hit.kind == CShortcutBar::sHit::kScrollUp || hit.kind == CShortcutBar::sHit::kScrollDown) {
    // A held arrow is drawn pushed and scrolls again every 300 ms.
    m_held = hit.kind;
    m_bar.SetPushed(hit.kind);
    m_bar.Scroll(hit.kind == CShortcutBar::sHit::kScrollUp);
    if (!HasCapture()) CaptureMouse();
    m_scrollTimer.Start(kScrollRepeatMs);
    Refresh(false);
    return;
  }
  m_bar.Click(event.GetX(), event.GetY());
  event.Skip();
}

void CShortcutBarCtrl::OnLeftUp(wxMouseEvent& event) {
  if (m_held != CShortcutBar::sHit::kNothing) {
    m_held = CShortcutBar::sHit::kNothing;
    m_bar.SetPushed(CShortcutBar::sHit::kNothing);
    m_scrollTimer.Stop();
    if (HasCapture()) ReleaseMouse();
    Refresh(false);
  }
  event.Skip();
}

// The capture is already gone here, so it must not be released again. Without a handler for this
// event wxWidgets raises an assertion. The rest of the held state ends as on button release.
void CShortcutBarCtrl::OnCaptureLost(wxMouseCaptureLostEvent&) {
  m_held = CShortcutBar::sHit::kNothing;
  m_bar.SetPushed(CShortcutBar::sHit::kNothing);
  m_scrollTimer.Stop();
  Refresh(false);
}

void CShortcutBarCtrl::OnLeave(wxMouseEvent& event) {
  // While an arrow is held the capture keeps the mouse with the bar, so leaving its area does not
  // count.
  if (m_held == CShortcutBar::sHit::kNothing && m_bar.MouseLeft()) Refresh(false);
  event.Skip();
}

// Serves both timers, told apart by their ids. When Scroll returns false only the repeat stops:
// the arrow stays held and pushed until the button goes up.
void CShortcutBarCtrl::OnTimer(wxTimerEvent& event) {
  if (event.GetId() == kScrollTimer) {
    if (m_held == CShortcutBar::sHit::kNothing || !m_bar.Scroll(m_held == CShortcutBar::sHit::kScrollUp)) {
      m_scrollTimer.Stop();
    }
    return;
  }
  const wxPoint mouse = ScreenToClient(wxGetMousePosition());
  // The pointer's real position is polled, which also works when no leave event came. In a client
  // area 200 wide, x 199 is inside and x 200 is outside.
  if (wxRect(GetClientSize()).Contains(mouse)) return;
  m_hoverTimer.Stop();
  if (m_bar.MouseLeft()) Refresh(false);
}

}  // namespace Vyk::Dialogs
