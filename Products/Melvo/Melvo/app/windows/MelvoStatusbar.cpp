/*
 * Lays out six status fields and puts a gauge over the progress field while a job runs. The widths
 * and the progress flag are the state; ApplyWidths hands them to the toolkit and must run before
 * PlaceBar, which reads the resulting field rectangle.
 */
#include "MelvoStatusbar.h"

#include <algorithm>

#include "AppStrings.h"

namespace Vyk {

CMelvoStatusbar::CMelvoStatusbar(wxWindow* parent) : wxStatusBar(parent, wxID_ANY, wxSTB_DEFAULT_STYLE) {
  SetFieldsCount(6);
  ApplyWidths();
  SetStatusText(wxString::FromUTF8(GetAppString(kStrNoPointData)), kPointCount);
  m_bar = new wxGauge(this, wxID_ANY, 100);
  m_bar->SetValue(50);
  m_bar->Hide();
  Bind(wxEVT_SIZE, &CMelvoStatusbar::OnSize, this);
}

void CMelvoStatusbar::ApplyWidths() {
  // A width of -1 makes the message field take the space the fixed fields leave.
  SetStatusWidths(6, m_widths);
  int styles[6] = {wxSB_NORMAL, m_progressShown ? wxSB_FLAT : wxSB_NORMAL, wxSB_NORMAL, wxSB_NORMAL, wxSB_NORMAL,
                   wxSB_NORMAL};
  SetStatusStyles(6, styles);
}

void CMelvoStatusbar::PlaceBar() {
  wxRect pane;
  if (!GetFieldRect(kProgress, pane)) return;
  // The left part stays free for the progress text: in a field 400 wide the bar runs from 150 to
  // 380, so it is 230 wide.
  const int left = pane.x + kBarLeft;
  const int right = pane.x + pane.width - kBarRightGap;
  m_bar->SetSize(left, pane.y, std::max(right - left, 1), pane.height);
}

void CMelvoStatusbar::BeginProgress() {
  m_widths[kProgress] = kProgressWidth;
  m_progressShown = true;
  ApplyWidths();
  SetStatusText(wxString(), kProgress);
  m_bar->SetValue(0);
  PlaceBar();
  m_bar->Show();
}

void CMelvoStatusbar::EndProgress() {
  m_bar->Hide();
  m_progressShown = false;
  m_widths[kProgress] = kProgressIdleWidth;
  ApplyWidths();
  SetStatusText(wxString(), kProgress);
}

void CMelvoStatusbar::SetProgressText(const std::string& text) { SetStatusText(wxString::FromUTF8(text), kProgress); }

void CMelvoStatusbar::SetProgress(int percent) { m_bar->SetValue(std::clamp(percent, 0, 100)); }

void CMelvoStatusbar::SetPointCountText(const std::string& text) {
  m_widths[kPointCount] = kPointCountWidth;
  ApplyWidths();
  SetStatusText(wxString::FromUTF8(text), kPointCount);
}

void CMelvoStatusbar::OnSize(wxSizeEvent& event) {
  // The base class must still lay out its fields. The gauge is a separate child window and has to
  // be moved after them.
  event.Skip();
  if (m_progressShown) PlaceBar();
}

}  // namespace Vyk
