/*
 * Shows a borderless start-up picture above other windows until the program ends it. The picture
 * comes from a resource or a file, and must be chosen before CreateSplash, which loads it, sizes
 * and shapes the window to it and shows it. CMelvoSplashWnd chooses the program's own bitmap and
 * builds its text from the executable's version data. The controller keeps at most one such
 * window: Start makes it through a factory, Repaint forces it onto the screen, and End permits the
 * close and passes the focus on.
 */
#include "SplashWnd.h"

#include <wx/app.h>
#include <wx/dcbuffer.h>
#include <wx/display.h>
#include <wx/image.h>
#include <wx/region.h>

#include <cstdio>

#include "ControlBitmap.h"

namespace Vyk::Splash {

CSplashWnd::CSplashWnd() = default;
CSplashWnd::~CSplashWnd() = default;

// The path has to be cleared because CreateSplash prefers a file: an older path would win over the
// new resource.
void CSplashWnd::SetBitmapResource(unsigned resource) {
  m_resource = resource;
  m_file.clear();
}

void CSplashWnd::SetBitmapFile(const std::string& path) {
  m_file = path;
  m_resource = 0;
}

namespace {
Canvas::CImage LoadFile(const std::string& path) {
  wxImage image;
  // Testing for the file first avoids the toolkit's error message for a missing one. Each failure
  // gives an empty image, which CreateSplash turns into false.
  if (path.empty() || !wxFileExists(wxString::FromUTF8(path)) || !image.LoadFile(wxString::FromUTF8(path)) || !image.IsOk())
    return {};
  Canvas::CImage out(image.GetWidth(), image.GetHeight());
  // Pixels of an image without an alpha channel become fully opaque (255).
  for (int y = 0; y < image.GetHeight(); ++y)
    for (int x = 0; x < image.GetWidth(); ++x)
      out.SetStraight(x, y, Canvas::MakeARGB(image.HasAlpha() ? image.GetAlpha(x, y) : 255, image.GetRed(x, y), image.GetGreen(x, y),
                                             image.GetBlue(x, y)));
  return out;
}
}  // namespace

bool CSplashWnd::CreateSplash() {
  m_bitmap = m_file.empty() ? LoadSplashBitmap(m_resource) : LoadFile(m_file);
  if (m_bitmap.Width() == 0 || m_bitmap.Height() == 0) return false;
  // A pop-up of the bitmap's size, without frame or task-bar entry, above other windows. (GTK
  // draws no class drop shadow; the window manager shadows what it will.)
  if (!Create(nullptr, wxID_ANY, "Melvo", wxDefaultPosition, wxSize(m_bitmap.Width(), m_bitmap.Height()),
              wxBORDER_NONE | wxSTAY_ON_TOP | wxFRAME_NO_TASKBAR | (m_layered ? wxFRAME_SHAPED : 0)))
    return false;
  // wxAutoBufferedPaintDC in OnPaint requires this background style.
  SetBackgroundStyle(wxBG_STYLE_PAINT);
  SetClientSize(m_bitmap.Width(), m_bitmap.Height());
  SetCursor(wxCursor(wxCURSOR_ARROW));
  if (m_layered) {
    const wxBitmap shape = Controls::ImageToBitmap(m_bitmap);
    // Pixels of the key colour are cut out of the window. This works only with wxFRAME_SHAPED,
    // given at creation under the same m_layered test.
    SetShape(wxRegion(shape, wxColour(Canvas::GetRValue(m_colourKey), Canvas::GetGValue(m_colourKey), Canvas::GetBValue(m_colourKey))));
  }
  Bind(wxEVT_PAINT, &CSplashWnd::OnPaint, this);
  Bind(wxEVT_CLOSE_WINDOW, &CSplashWnd::OnClose, this);
  Bind(wxEVT_LEFT_DOWN, &CSplashWnd::OnLeftDown, this);
  Bind(wxEVT_MOTION, &CSplashWnd::OnMotion, this);
  Bind(wxEVT_LEFT_UP, &CSplashWnd::OnLeftUp, this);
  // GTK gives a frame without children its own size when it is first shown: size it after.
  Show();
  SetClientSize(m_bitmap.Width(), m_bitmap.Height());
  CentreOnScreen();
  return true;
}

void CSplashWnd::OnPaint(wxPaintEvent&) {
  wxAutoBufferedPaintDC dc(this);
  dc.DrawBitmap(Controls::ImageToBitmap(Render()), 0, 0, false);
}

// Until m_mayClose is set, a close that can be refused is refused; a forced close goes through.
void CSplashWnd::OnClose(wxCloseEvent& event) {
  if (!m_mayClose && event.CanVeto()) {
    event.Veto();
    return;
  }
  Destroy();
}

void CSplashWnd::OnLeftDown(wxMouseEvent& event) {
  if (!m_draggable) return;
  m_dragging = true;
  // The offset is kept in screen terms, since client coordinates shift as the window moves. With
  // the window at (100, 100) and a press at screen (130, 120) it is (30, 20); a pointer at (150,
  // 120) then moves the window to (120, 100).
  m_dragOffset = ClientToScreen(event.GetPosition()) - GetPosition();
  CaptureMouse();
}

void CSplashWnd::OnMotion(wxMouseEvent& event) {
  if (m_dragging && event.Dragging()) Move(ClientToScreen(event.GetPosition()) - m_dragOffset);
}

void CSplashWnd::OnLeftUp(wxMouseEvent&) {
  if (!m_dragging) return;
  m_dragging = false;
  // The capture may already have been lost, and releasing one that is not held is an error in
  // wxWidgets.
  if (HasCapture()) ReleaseMouse();
}

CMelvoSplashWnd::CMelvoSplashWnd() {
  SetBitmapResource(kMelvoSplashBitmap);
  SetDropShadow(true);
  SetDraggable(false);
  DynLib::sModuleVersion version;
  if (ProgramVersion(version)) SetSplashText(TextFromVersion(version));
}

std::string CMelvoSplashWnd::TextFromVersion(const DynLib::sModuleVersion& v) {
  if (std::string(v.translation) != "040904B0") return {};
  char product[64], file[64];
  std::snprintf(product, sizeof product, "%u.%u.%u.%u", v.productVersion[0], v.productVersion[1], v.productVersion[2],
                v.productVersion[3]);
  std::snprintf(file, sizeof file, "%u.%u.%u.%u", v.fileVersion[0], v.fileVersion[1], v.fileVersion[2], v.fileVersion[3]);
  return std::string("Melvo v") + product + "\nBuild: " + file + "\n" + v.legalCopyright;
}

bool CMelvoSplashWnd::ProgramVersion(DynLib::sModuleVersion& version) {
  // On Linux this path leads to the running executable, whatever the working directory.
  return DynLib::ReadModuleVersion("/proc/self/exe", version);
}

CSplashController::~CSplashController() { End(nullptr); }

// While a window is up, a further call returns true without using the factory.
bool CSplashController::Start(const Factory& factory) {
  if (m_window) return true;
  CSplashWnd* window = factory ? factory() : nullptr;
  if (!window) return false;
  if (!window->CreateSplash()) {
    delete window;  // never created as a window: an ordinary object
    return false;
  }
  m_window = window;
  Repaint();
  return true;
}

void CSplashController::Repaint() {
  if (!m_window) return;
  // Refresh only marks the window as stale; Update paints it at once.
  m_window->Refresh(false);
  m_window->Update();
  // Let the display show it: start-up runs before the event loop.
  if (wxTheApp) wxTheApp->SafeYieldFor(nullptr, wxEVT_CATEGORY_UI);
}

bool CSplashController::End(wxWindow* focus) {
  if (!m_window) return false;
  CSplashWnd* window = m_window;
  // Cleared before closing, so a call arriving during the close finds no window. AllowClose must
  // precede Close, or OnClose would veto it.
  m_window = nullptr;
  window->AllowClose();
  window->Close();
  wxWindow* target = focus ? focus : (wxTheApp ? wxTheApp->GetTopWindow() : nullptr);
  // The top window can be the splash itself, whose destruction is deferred; it must not get the
  // focus back.
  if (target == window) target = nullptr;
  if (target) {
    if (wxWindow* top = wxGetTopLevelParent(target)) top->Raise();
    target->SetFocus();
  }
  return true;
}

}  // namespace Vyk::Splash
