/*
 * Shows a borderless note whose size follows its text. ShowAt creates the window on first use,
 * stores and measures the text, moves the window and asks for a repaint; OnPaint then splits the
 * stored text again and draws it. Measuring and drawing must keep the same font, line heights and
 * 5-pixel margin, or the text no longer fits its box.
 */
#include "PopupNotificationWnd.h"

#include <wx/dcclient.h>
#include <wx/settings.h>
#include <wx/utils.h>

#include <algorithm>

namespace Vyk {

namespace {

// Keeps empty lines: "a\n\nb" gives three lines, and an empty text gives one empty line, so the
// result is never empty.
std::vector<std::string> SplitLines(const std::string& text) {
  std::vector<std::string> lines;
  std::string::size_type start = 0;
  while (true) {
    const auto end = text.find('\n', start);
    lines.push_back(text.substr(start, end == std::string::npos ? std::string::npos : end - start));
    if (end == std::string::npos) break;
    start = end + 1;
  }
  return lines;
}

}  // namespace

std::vector<std::string> CPopupNotificationWnd::Lines() const { return SplitLines(m_text); }

wxSize CPopupNotificationWnd::MeasureText(const std::string& text) const {
  // The DC constructor wants a non-const window; it is used here for measuring only.
  wxClientDC dc(const_cast<CPopupNotificationWnd*>(this));
  dc.SetFont(wxSystemSettings::GetFont(wxSYS_DEFAULT_GUI_FONT));
  int width = 0, height = 0;
  for (const std::string& line : SplitLines(text)) {
    wxCoord w = 0, h = 0;
    // An empty line is as high as a line of text, as a drawn blank line is.
    dc.GetTextExtent(line.empty() ? wxString(" ") : wxString::FromUTF8(line), &w, &h);
    if (line.empty()) w = 0;
    width = std::max(width, static_cast<int>(w));
    height += h;
  }
  return {width + 10, height + 10};
}

bool CPopupNotificationWnd::Show(const std::string& text, wxWindow* parent) {
  const wxPoint mouse = wxGetMousePosition();
  return ShowAt(text, parent, mouse.x, mouse.y);
}

bool CPopupNotificationWnd::ShowAt(const std::string& text, wxWindow* parent, int x, int y) {
  // Created once and reused; the parent of later calls is then ignored.
  if (!GetHandle()) {
    if (!Create(parent, wxBORDER_NONE)) return false;
    SetFont(wxSystemSettings::GetFont(wxSYS_DEFAULT_GUI_FONT));
    Bind(wxEVT_PAINT, &CPopupNotificationWnd::OnPaint, this);
  }
  m_text = text;
  const wxSize size = MeasureText(text);
  // A 60 by 30 note for the point (100, 200) lands at (104, 170).
  SetSize(x + 4, y - size.y, size.x, size.y);
  // A popup window never takes the focus: shown without activation, clicks do not activate it.
  wxPopupWindow::Show(true);
  Refresh();
  return true;
}

void CPopupNotificationWnd::OnPaint(wxPaintEvent&) {
  wxPaintDC dc(this);
  const wxColour text = wxSystemSettings::GetColour(wxSYS_COLOUR_INFOTEXT);
  const wxColour back = wxSystemSettings::GetColour(wxSYS_COLOUR_INFOBK);
  const wxSize size = GetClientSize();
  dc.SetPen(wxPen(text));
  dc.SetBrush(wxBrush(back));
  dc.DrawRectangle(0, 0, size.x, size.y);
  dc.SetFont(wxSystemSettings::GetFont(wxSYS_DEFAULT_GUI_FONT));
  dc.SetTextForeground(text);
  dc.SetBackgroundMode(wxBRUSHSTYLE_TRANSPARENT);
  // A 70 pixel wide note clips to 61 pixels from x 5, which holds its 60 pixel widest line.
  dc.SetClippingRegion(5, 5, std::max(0, size.x - 9), std::max(0, size.y - 9));
  int y = 5;
  for (const std::string& line : Lines()) {
    wxCoord w = 0, h = 0;
    dc.GetTextExtent(line.empty() ? wxString(" ") : wxString::FromUTF8(line), &w, &h);
    if (!line.empty()) dc.DrawText(wxString::FromUTF8(line), 5, y);
    y += h;
  }
}

}  // namespace Vyk
