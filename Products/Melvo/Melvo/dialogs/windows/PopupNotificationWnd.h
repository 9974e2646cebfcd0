#pragma once
// CPopupNotificationWnd: a small note of one or more lines shown next to the mouse (or a given
// screen point) in the tooltip colours, without taking the focus.

#include <wx/popupwin.h>

#include <string>
#include <vector>

namespace Vyk {

class CPopupNotificationWnd : public wxPopupWindow {
 public:
  CPopupNotificationWnd() = default;

  // At the mouse position.
  bool Show(const std::string& text, wxWindow* parent);
  // The note's top-left corner 4 pixels right of x, its bottom edge at y. The size is the
  // widest line plus 10 by the sum of the line heights plus 10 (the default GUI font).
  bool ShowAt(const std::string& text, wxWindow* parent, int x, int y);
  using wxPopupWindow::Show;

  const std::string& GetText() const { return m_text; }
  // The size a text needs, measured in this window's font.
  wxSize MeasureText(const std::string& text) const;

 private:
  void OnPaint(wxPaintEvent& event);
  std::vector<std::string> Lines() const;

  std::string m_text;
};

}  // namespace Vyk
