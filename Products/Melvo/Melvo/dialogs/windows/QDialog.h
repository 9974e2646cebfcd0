#pragma once
// Vyk::QDialog, the base of the program's dialogs: it reopens where the surveyor left it (its
// rectangle or placement kept under its settings key), can be made transparent, can drop its
// caption, tells when the mouse enters or leaves it, draws a size grip in its bottom-right
// corner that resizes it, and shows its window-menu entries (and Close) in a context menu,
// since GTK gives no access to the window manager's menu.

#include <wx/dialog.h>
#include <wx/menu.h>
#include <wx/timer.h>

#include <array>
#include <memory>
#include <string>

#include "DialogPlacement.h"
#include "VYKRegistry.h"

namespace Vyk {

// The monitors of the desktop as the toolkit reports them.
sScreens DesktopScreens();

class QDialog : public wxDialog {
 public:
  // An entry of the window menu: its text from the string table, the command sent when it is
  // chosen, and whether a separator goes before it. A string id of 0 (or an empty text) is none.
  struct sSystemMenuEntry {
    int stringId = 0;
    int commandId = 0;
    bool separator = false;
  };
  static constexpr int kMouseTimerId = 1;
  static constexpr int kMouseTimerMs = 200;

  QDialog() = default;
  QDialog(wxWindow* parent, wxWindowID id, const wxString& title, const wxPoint& pos = wxDefaultPosition,
          const wxSize& size = wxDefaultSize, long style = wxDEFAULT_DIALOG_STYLE | wxRESIZE_BORDER);
  bool Create(wxWindow* parent, wxWindowID id, const wxString& title, const wxPoint& pos = wxDefaultPosition,
              const wxSize& size = wxDefaultSize, long style = wxDEFAULT_DIALOG_STYLE | wxRESIZE_BORDER);
  ~QDialog() override;

  // The settings key: the section below the program's key of the area, in the current user's
  // tree. The provider is made when first needed.
  void SetRegistryKey(int area, const std::string& section);
  // The provider of the key; null when no key was set or it cannot be opened.
  CVYKRegistry* GetRegistry();

  bool SavePosition();
  bool RestorePosition();
  bool SavePlacement();
  bool RestorePlacement(bool restoreSize);

  // Transparency in percent (0 opaque, 100 invisible), clamped; the same value again does
  // nothing. A display that cannot make windows transparent leaves it opaque, silently.
  void SetTransparency(int percent);
  int GetTransparency() const { return m_transparency; }
  // The alpha last given to the window (255 opaque).
  int GetAlpha() const { return m_alpha; }

  // Shows or hides the caption, keeping the client area's size.
  void ShowCaption(bool shown);
  bool IsCaptionShown() const { return m_captionShown; }

  // Watching the mouse runs the timer while the dialog is shown (from its initialisation on).
  void WatchMouse(bool watch);
  bool IsMouseInside() const { return m_mouseInside; }

  // Removes Close from the window menu, and with it the close box, as a window without a Close
  // command has none.
  void RemoveCloseCommand();
  bool IsCloseCommandRemoved() const { return m_closeRemoved; }
  // The context menu that stands in for the window menu: Close unless removed, then the
  // entries of GetSystemMenuEntries. The caller owns it.
  std::unique_ptr<wxMenu> BuildSystemMenu() const;

  bool Show(bool show = true) override;

  // The size grip: its size and where it lies in the client area.
  wxSize GetSizeGripSize() const;
  bool HitsSizeGrip(const wxPoint& client) const;
  // The grip as drawn (the corner's pixels).
  wxBitmap RenderSizeGrip() const;

 protected:
  virtual void OnMouseEntered() {}
  virtual void OnMouseLeft() {}
  virtual std::array<sSystemMenuEntry, 4> GetSystemMenuEntries() const { return {}; }
  // Gives the window its alpha; false when the display cannot.
  virtual bool ApplyAlpha(int alpha);

 private:
  void Init();
  void OnInitDialog(wxInitDialogEvent& event);
  void OnPaint(wxPaintEvent& event);
  void OnTimer(wxTimerEvent& event);
  void OnContextMenu(wxContextMenuEvent& event);
  void OnMouse(wxMouseEvent& event);
  void OnSizeOrMove();
  sScreenRect ScreenRect() const;

  int m_area = kAreaNone;
  std::string m_section;
  bool m_keySet = false;
  std::unique_ptr<CVYKRegistry> m_registry;
  bool m_watchMouse = false;
  bool m_mouseInside = false;
  int m_transparency = 0;
  int m_alpha = 255;
  bool m_captionShown = true;
  bool m_closeRemoved = false;
  bool m_initialised = false;
  wxTimer m_mouseTimer;
  sScreenRect m_normalRect;
  // Resizing through the grip: the mouse and the window size when it started.
  bool m_gripDrag = false;
  wxPoint m_gripStart;
  wxSize m_gripStartSize;
};

}  // namespace Vyk
