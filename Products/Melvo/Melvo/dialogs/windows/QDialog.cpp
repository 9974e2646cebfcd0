/*
 * A base for dialogs that remember their place, resize by a drawn corner grip, turn translucent,
 * report the mouse entering and leaving, and offer a menu of their own commands. Create makes the
 * native window and Init then binds the handlers that drive all this. The save and restore methods
 * go through GetRegistry and return false until SetRegistryKey has named a key. They share
 * m_normalRect, the last rectangle seen in the normal state, with the size and move handlers.
 */
#include "QDialog.h"

#include <wx/dcbuffer.h>
#include <wx/dcclient.h>
#include <wx/display.h>
#include <wx/image.h>
#include <wx/settings.h>

#include <algorithm>

#include "ControlBitmap.h"
#include "MelvoStrings.h"
#include "SizeGrip.h"

namespace Vyk {

namespace {

// Right and bottom lie one past the last pixel: x 10 with width 100 gives right 110.
sScreenRect ToScreenRect(const wxRect& r) { return {r.x, r.y, r.x + r.width, r.y + r.height}; }

wxRect ToWxRect(const sScreenRect& r) { return {r.left, r.top, r.Width(), r.Height()}; }

}  // namespace

sScreens DesktopScreens() {
  sScreens screens;
  const unsigned count = wxDisplay::GetCount();
  for (unsigned i = 0; i < count; ++i) {
    const wxDisplay display(i);
    // The size before push_back is the index this display is about to get, so a primary display
    // that comes second is recorded as 1.
    if (display.IsPrimary()) screens.primary = screens.monitors.size();
    screens.monitors.push_back(ToScreenRect(display.GetGeometry()));
  }
  return screens;
}

QDialog::QDialog(wxWindow* parent, wxWindowID id, const wxString& title, const wxPoint& pos, const wxSize& size,
                 long style) {
  Create(parent, id, title, pos, size, style);
}

bool QDialog::Create(wxWindow* parent, wxWindowID id, const wxString& title, const wxPoint& pos, const wxSize& size,
                     long style) {
  if (!wxDialog::Create(parent, id, title, pos, size, style)) return false;
  // Init reads the window's style and rectangle, so it must wait until the native window exists.
  Init();
  return true;
}

QDialog::~QDialog() { m_mouseTimer.Stop(); }

void QDialog::Init() {
  m_captionShown = HasFlag(wxCAPTION);
  m_normalRect = ScreenRect();
  m_mouseTimer.SetOwner(this, kMouseTimerId);
  Bind(wxEVT_INIT_DIALOG, &QDialog::OnInitDialog, this);
  Bind(wxEVT_PAINT, &QDialog::OnPaint, this);
  Bind(wxEVT_TIMER, &QDialog::OnTimer, this, kMouseTimerId);
  Bind(wxEVT_CONTEXT_MENU, &QDialog::OnContextMenu, this);
  Bind(wxEVT_LEFT_DOWN, &QDialog::OnMouse, this);
  Bind(wxEVT_LEFT_UP, &QDialog::OnMouse, this);
  Bind(wxEVT_MOTION, &QDialog::OnMouse, this);
  // The capture is already gone here, so the drag ends without ReleaseMouse.
  Bind(wxEVT_MOUSE_CAPTURE_LOST, [this](wxMouseCaptureLostEvent&) { m_gripDrag = false; });
  Bind(wxEVT_SIZE, [this](wxSizeEvent& event) {
    OnSizeOrMove();
    // The grip sits in the bottom right corner, so a new size needs a repaint to move it.
    Refresh(false);
    event.Skip();
  });
  Bind(wxEVT_MOVE, [this](wxMoveEvent& event) {
    OnSizeOrMove();
    event.Skip();
  });
  // The Close entry of the menu made by BuildSystemMenu arrives here.
  Bind(wxEVT_MENU, [this](wxCommandEvent&) { Close(); }, wxID_CLOSE);
}

sScreenRect QDialog::ScreenRect() const { return ToScreenRect(GetScreenRect()); }

void QDialog::OnSizeOrMove() {
  // The normal rectangle is the last one seen while neither minimised nor maximised, so a
  // placement saved while maximised keeps where the dialog returns to.
  if (!IsIconized() && !IsMaximized()) m_normalRect = ScreenRect();
}

void QDialog::SetRegistryKey(int area, const std::string& section) {
  // Dropping the open key makes the next GetRegistry open the new area and section.
  m_registry.reset();
  m_area = area;
  m_section = section;
  m_keySet = true;
}

// The key is opened on first use and kept. One that did not open is kept too, so it is not tried
// again until SetRegistryKey is called; callers get null and report failure.
CVYKRegistry* QDialog::GetRegistry() {
  if (!m_keySet) return nullptr;
  if (!m_registry) m_registry = std::make_unique<CVYKRegistry>(m_section, kProductMelvo, m_area, HKEY_CURRENT_USER);
  return m_registry->IsOpen() ? m_registry.get() : nullptr;
}

// This passes the rectangle as it is now together with the window state, whereas SavePlacement
// stores the normal rectangle.
bool QDialog::SavePosition() {
  CVYKRegistry* settings = GetRegistry();
  return settings && SaveDialogRectangle(*settings, ScreenRect(), IsIconized(), IsMaximized());
}

bool QDialog::RestorePosition() {
  CVYKRegistry* settings = GetRegistry();
  sScreenRect rect;
  if (!settings || !RestoreDialogRectangle(*settings, DesktopScreens(), rect)) return false;
  SetSize(ToWxRect(rect));
  m_normalRect = rect;
  return true;
}

bool QDialog::SavePlacement() {
  CVYKRegistry* settings = GetRegistry();
  if (!settings) return false;
  if (!IsIconized() && !IsMaximized()) m_normalRect = ScreenRect();
  sWindowPlacement placement;
  // Minimised is tested first, so it wins if both states are reported.
  placement.showCmd = IsIconized() ? kShowMinimised : IsMaximized() ? kShowMaximised : kShowNormal;
  placement.left = m_normalRect.left;
  placement.top = m_normalRect.top;
  placement.right = m_normalRect.right;
  placement.bottom = m_normalRect.bottom;
  return SaveDialogPlacement(*settings, placement);
}

bool QDialog::RestorePlacement(bool restoreSize) {
  CVYKRegistry* settings = GetRegistry();
  sWindowPlacement placement;
  if (!settings || !RestoreDialogPlacement(*settings, DesktopScreens(), restoreSize, ScreenRect(), placement)) {
    return false;
  }
  const sScreenRect normal{placement.left, placement.top, placement.right, placement.bottom};
  // The maximised state is left first, so that SetSize acts on a normal window.
  if (IsMaximized()) Maximize(false);
  SetSize(ToWxRect(normal));
  // Assigned after the size events of the calls above, which may have recorded another rectangle.
  // The Maximize below does not disturb it, since OnSizeOrMove ignores a maximised window.
  m_normalRect = normal;
  // A dialog comes back maximised when it was left so; never minimised.
  if (placement.showCmd == kShowMaximised) Maximize(true);
  return true;
}

// The cast keeps only the low eight bits, so alpha has to be within 0 to 255. The result is false
// where the platform has no window transparency.
bool QDialog::ApplyAlpha(int alpha) {
  if (!CanSetTransparent()) return false;
  const bool applied = SetTransparent(static_cast<wxByte>(alpha));
  Refresh();
  return applied;
}

// The new values are stored even when ApplyAlpha fails, so they tell what was asked for, not what
// is on the screen.
void QDialog::SetTransparency(int percent) {
  if (percent == m_transparency) return;
  m_transparency = ClampTransparency(percent);
  m_alpha = AlphaForTransparency(m_transparency);
  ApplyAlpha(m_alpha);
}

void QDialog::ShowCaption(bool shown) {
  if (shown == m_captionShown) return;
  // Changing the caption changes the frame around the client area. The client size is taken before
  // and set again after, so the contents keep their size and the outer window grows or shrinks; a
  // maximised window keeps the size it has.
  const wxSize client = GetClientSize();
  long style = GetWindowStyleFlag();
  if (shown) style |= wxCAPTION;
  else style &= ~wxCAPTION;
  SetWindowStyleFlag(style);
  m_captionShown = shown;
  if (!IsMaximized()) SetClientSize(client);
  Refresh();
}

void QDialog::WatchMouse(bool watch) {
  m_watchMouse = watch;
  // Before the dialog is initialised or shown the wish is only noted in m_watchMouse, and Show or
  // OnInitDialog starts the timer later.
  if (!watch) m_mouseTimer.Stop();
  else if (m_initialised || IsShown()) m_mouseTimer.Start(kMouseTimerMs);
}

bool QDialog::Show(bool show) {
  const bool changed = wxDialog::Show(show);
  // A hidden dialog does not poll. m_watchMouse stays set, so showing it again resumes the timer.
  if (!show) m_mouseTimer.Stop();
  else if (m_watchMouse && !m_mouseTimer.IsRunning()) m_mouseTimer.Start(kMouseTimerMs);
  return changed;
}

void QDialog::OnInitDialog(wxInitDialogEvent& event) {
  m_initialised = true;
  if (m_watchMouse && !m_mouseTimer.IsRunning()) m_mouseTimer.Start(kMouseTimerMs);
  // Skipping lets wxDialog's own handler run, which transfers the data to the controls.
  event.Skip();
}

// Polling the screen rectangle counts the child controls as inside, whereas the window's leave
// event also comes when the pointer moves onto a child. The callbacks run only when the state
// changes.
void QDialog::OnTimer(wxTimerEvent&) {
  const bool inside = GetScreenRect().Contains(wxGetMousePosition());
  if (inside == m_mouseInside) return;
  m_mouseInside = inside;
  if (inside) OnMouseEntered();
  else OnMouseLeft();
}

void QDialog::RemoveCloseCommand() {
  // The flag also keeps Close out of the menu from BuildSystemMenu.
  m_closeRemoved = true;
  EnableCloseButton(false);
}

std::unique_ptr<wxMenu> QDialog::BuildSystemMenu() const {
  // The window's own command first, the dialog's entries appended after it.
  auto menu = std::make_unique<wxMenu>();
  if (!m_closeRemoved) menu->Append(wxID_CLOSE, "&Close");
  for (const sSystemMenuEntry& entry : GetSystemMenuEntries()) {
    if (entry.stringId == 0) continue;
    const std::string text = GetMelvoString(entry.stringId);
    if (text.empty()) continue;
    // Entries without text are skipped before this point, so none leaves a stray separator. An
    // entry that would come first gets no separator, as when Close has been removed.
    if (entry.separator && menu->GetMenuItemCount() > 0) menu->AppendSeparator();
    menu->Append(entry.commandId, wxString::FromUTF8(text));
  }
  return menu;
}

void QDialog::OnContextMenu(wxContextMenuEvent& event) {
  // Only a click on the dialog itself: a control's own context menu comes first.
  if (event.GetEventObject() != this) {
    event.Skip();
    return;
  }
  std::unique_ptr<wxMenu> menu = BuildSystemMenu();
  if (menu->GetMenuItemCount() == 0) return;
  // PopupMenu returns only after the menu has closed, so the local pointer keeps it alive long
  // enough.
  PopupMenu(menu.get());
}

wxSize QDialog::GetSizeGripSize() const {
  int width = wxSystemSettings::GetMetric(wxSYS_VSCROLL_X, this);
  int height = wxSystemSettings::GetMetric(wxSYS_HSCROLL_Y, this);
  // Overlay scroll bars report no width; the grip keeps a size the mouse can hit.
  if (width < 12) width = 16;
  if (height < 12) height = 16;
  return {width, height};
}

// The hit test and OnPaint use the same grip size and the same wxRESIZE_BORDER test, so the area
// that reacts is where the grip is drawn.
bool QDialog::HitsSizeGrip(const wxPoint& client) const {
  if (!HasFlag(wxRESIZE_BORDER)) return false;
  const wxSize size = GetClientSize();
  const wxSize grip = GetSizeGripSize();
  return InSizeGrip(size.x, size.y, grip.x, grip.y, client.x, client.y);
}

// The image is made anew at each paint, so it follows changes of the background and system
// colours.
wxBitmap QDialog::RenderSizeGrip() const {
  const wxSize grip = GetSizeGripSize();
  Canvas::CImage image(grip.x, grip.y);
  DrawSizeGrip(image, {Controls::ToColorRef(GetBackgroundColour()), Controls::ToColorRef(wxSystemSettings::GetColour(wxSYS_COLOUR_3DHIGHLIGHT)),
                       Controls::ToColorRef(wxSystemSettings::GetColour(wxSYS_COLOUR_3DSHADOW))});
  return Controls::ImageToBitmap(image);
}

void QDialog::OnPaint(wxPaintEvent&) {
  // The paint DC is needed even when nothing is drawn: on Windows the area would otherwise stay
  // invalid and paint events would keep coming.
  wxPaintDC dc(this);
  if (!HasFlag(wxRESIZE_BORDER)) return;
  const wxSize size = GetClientSize();
  const wxSize grip = GetSizeGripSize();
  dc.DrawBitmap(RenderSizeGrip(), size.x - grip.x, size.y - grip.y);
}

// A drag runs through three states: a press on the grip records the start, movement resizes, and
// release ends it. These events are consumed; the others are skipped on to the default handling.
void QDialog::OnMouse(wxMouseEvent& event) {
  const wxPoint client = event.GetPosition();
  if (event.LeftDown() && HitsSizeGrip(client)) {
    m_gripDrag = true;
    m_gripStart = ClientToScreen(client);
    m_gripStartSize = GetSize();
    // Capture keeps the movement coming when the pointer leaves the dialog.
    if (!HasCapture()) CaptureMouse();
    return;
  }
  if (m_gripDrag && event.Dragging()) {
    const wxPoint now = ClientToScreen(client);
    const wxSize minimum = GetMinSize();
    // The size is computed from the start of the drag, not from the last step, so clamped steps do
    // not add up to an offset. From 400 by 300, a pointer moved by (30, -10) gives 430 by 290.
    wxSize size = m_gripStartSize + wxSize(now.x - m_gripStart.x, now.y - m_gripStart.y);
    // A minimum that was not set is -1, so the grip size then acts as the lower limit.
    size.x = std::max({size.x, minimum.x, GetSizeGripSize().x});
    size.y = std::max({size.y, minimum.y, GetSizeGripSize().y});
    SetSize(size);
    return;
  }
  if (m_gripDrag && event.LeftUp()) {
    m_gripDrag = false;
    if (HasCapture()) ReleaseMouse();
    return;
  }
  // Moving() is true only with no button down. The null cursor restores the default one once the
  // pointer is off the grip.
  if (event.Moving()) SetCursor(HitsSizeGrip(client) ? wxCursor(wxCURSOR_SIZENWSE) : wxNullCursor);
  event.Skip();
}

}  // namespace Vyk
