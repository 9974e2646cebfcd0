/*
 * Builds a pane from a self-painted caption strip above a body that has its own wxAuiManager, with
 * the view in the centre and toolbars docked around it. Glyphs and active state are kept as
 * fields, and a change to them just repaints the strip. Painting and hit-testing both start from
 * the strip's current width and m_captionHeight. Clicks leave as messages that carry the pane
 * number, and the receiver decides what they mean.
 */
#include "MelvoFrameWnd.h"

#include <wx/aui/framemanager.h>
#include <wx/dcclient.h>
#include <wx/settings.h>
#include <wx/sizer.h>

#include "ControlBitmap.h"
#include "FrameMessages.h"
#include "MainWindowMessages.h"
#include "MelvoToolBar.h"

namespace Vyk {

namespace {

Canvas::COLORREF SystemColour(wxSystemColour which) { return Controls::ToColorRef(wxSystemSettings::GetColour(which)); }

// Read anew for each rendering, so changed system colours show at the next repaint.
sCaptionColours SystemCaptionColours() {
  sCaptionColours c;
  c.activeBack = SystemColour(wxSYS_COLOUR_ACTIVECAPTION);
  c.activeGradient = SystemColour(wxSYS_COLOUR_GRADIENTACTIVECAPTION);
  c.activeText = SystemColour(wxSYS_COLOUR_CAPTIONTEXT);
  c.face = SystemColour(wxSYS_COLOUR_BTNFACE);
  c.shadow = SystemColour(wxSYS_COLOUR_BTNSHADOW);
  c.greyText = SystemColour(wxSYS_COLOUR_GRAYTEXT);
  return c;
}

}  // namespace

CMelvoFrameWnd::CMelvoFrameWnd(wxWindow* parent, int pane, const std::string& caption, IMainWindowMessages& messages)
    : wxPanel(parent, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxBORDER_NONE),
      m_pane(pane),
      m_caption(caption),
      m_messages(messages) {
  // The font comes first: the caption height is worked out from it, and the caption window is
  // created with that height.
  m_font = Controls::CanvasFontOf(*this);
  m_captionHeight = CaptionHeight(m_font);
  m_captionWindow = new wxWindow(this, wxID_ANY, wxDefaultPosition, wxSize(-1, m_captionHeight), wxBORDER_NONE);
  m_captionWindow->SetMinSize(wxSize(-1, m_captionHeight));
  // The paint handler covers the whole strip, so the system need not erase it first, which would
  // flicker.
  m_captionWindow->SetBackgroundStyle(wxBG_STYLE_PAINT);
  m_captionWindow->Bind(wxEVT_PAINT, &CMelvoFrameWnd::OnCaptionPaint, this);
  m_captionWindow->Bind(wxEVT_LEFT_UP, &CMelvoFrameWnd::OnCaptionLeftUp, this);
  m_body = new wxPanel(this, wxID_ANY);
  m_view = new wxPanel(m_body, wxID_ANY);
  m_view->SetBackgroundColour(*wxWHITE);
  // The manager works on the body, not on the frame, so docked toolbars cannot push the caption
  // aside.
  m_aui = std::make_unique<wxAuiManager>(m_body, wxAUI_MGR_DEFAULT);
  m_aui->AddPane(m_view, wxAuiPaneInfo().Name("view").CenterPane().PaneBorder(false));
  m_aui->Update();
  auto* sizer = new wxBoxSizer(wxVERTICAL);
  sizer->Add(m_captionWindow, 0, wxEXPAND);
  sizer->Add(m_body, 1, wxEXPAND);
  SetSizer(sizer);
  // Mouse events do not travel up to parent windows, so each window needs its own binding.
  for (wxWindow* w : {static_cast<wxWindow*>(this), m_captionWindow, static_cast<wxWindow*>(m_body), m_view})
    BindMouseDown(w);
}

CMelvoFrameWnd::~CMelvoFrameWnd() {
  // The toolbars hold a reference to the manager, so they go first.
  m_toolbars.reset();
  // The manager must let go of the body before the base class destroys the child windows.
  m_aui->UnInit();
}

void CMelvoFrameWnd::BindMouseDown(wxWindow* window) {
  for (auto type : {wxEVT_LEFT_DOWN, wxEVT_RIGHT_DOWN, wxEVT_MIDDLE_DOWN})
    window->Bind(type, &CMelvoFrameWnd::OnAnyMouseDown, this);
}

void CMelvoFrameWnd::CreateToolbars(const std::vector<int>& ids, int32_t buttonSize) {
  m_toolbars = std::make_unique<CMelvoToolbarFrameWndImpl>(*m_body, *m_aui, SavedStateName(), m_messages);
  // A click on one of the pane's toolbars makes the pane active too.
  m_toolbars->SetBarCreated([this](CMelvoToolBar& bar) { BindMouseDown(&bar); });
  // Must follow SetBarCreated, because the callback runs while each bar is built.
  m_toolbars->CreateToolbars(ids, buttonSize);
}

void CMelvoFrameWnd::SetView(wxWindow* view) {
  if (!view || view == m_view) return;
  // Detached before it is destroyed, so the manager keeps no pointer to a dead window.
  m_aui->DetachPane(m_view);
  m_view->Destroy();
  m_view = view;
  m_aui->AddPane(m_view, wxAuiPaneInfo().Name("view").CenterPane().PaneBorder(false));
  m_aui->Update();
  BindMouseDown(m_view);
}

void CMelvoFrameWnd::SetCaptionButtons(const std::string& glyphs) {
  // Without a 0 character, find gives npos and the whole string is kept. Ten glyphs are cut to
  // eight; an unchanged result causes no repaint.
  std::string kept = glyphs.substr(0, glyphs.find('\0'));
  if (kept.size() > 8) kept.resize(8);
  if (kept == m_glyphs) return;
  m_glyphs = kept;
  m_captionWindow->Refresh();
}

void CMelvoFrameWnd::SetActive(bool active) {
  if (active == m_active) return;
  m_active = active;
  m_captionWindow->Refresh();
}

std::vector<sCaptionButton> CMelvoFrameWnd::ButtonPlaces() const {
  return CaptionButtonPlaces(m_captionWindow->GetClientSize().x, m_captionHeight, m_glyphs.size());
}

Canvas::CImage CMelvoFrameWnd::RenderCaption() const {
  // The strip can have no width before it is laid out; the image is kept at least one pixel wide.
  Canvas::CImage image(std::max(m_captionWindow->GetClientSize().x, 1), m_captionHeight);
  PaintCaption(image, m_caption, m_glyphs, m_active, m_font, SystemCaptionColours());
  return image;
}

void CMelvoFrameWnd::OnCaptionPaint(wxPaintEvent&) {
  wxPaintDC dc(m_captionWindow);
  dc.DrawBitmap(Controls::ImageToBitmap(RenderCaption()), 0, 0);
}

void CMelvoFrameWnd::OnCaptionLeftUp(wxMouseEvent& event) {
  event.Skip();
  if (event.GetY() < 0 || event.GetY() >= m_captionHeight) return;
  const int button = CaptionButtonAt(ButtonPlaces(), event.GetX());
  if (button >= 0) m_messages.Post(kMsgPaneButton, button, m_pane);
}

void CMelvoFrameWnd::OnAnyMouseDown(wxMouseEvent& event) {
  event.Skip();
  // Only the press that changes the state is reported. Other frames are not deactivated here.
  if (m_active) return;
  SetActive(true);
  m_messages.Post(kMsgPaneActivated, 0, m_pane);
}

}  // namespace Vyk
