#pragma once
// CMelvoStatusbar: the main window's status bar: the message pane, the progress pane (with a
// progress bar, range 0 to 100, shown while a job runs), the point-count pane and three lock
// indicators.

#include <wx/gauge.h>
#include <wx/statusbr.h>

#include <string>

namespace Vyk {

class CMelvoStatusbar : public wxStatusBar {
 public:
  enum Field : int { kMessage = 0, kProgress = 1, kPointCount = 2, kCaps = 3, kNum = 4, kScroll = 5 };
  static constexpr int kProgressPaneId = 59242, kPointCountPaneId = 236;
  static constexpr int kProgressWidth = 400, kProgressIdleWidth = 10, kBarLeft = 150, kBarRightGap = 20;
  static constexpr int kPointCountWidth = 300;

  explicit CMelvoStatusbar(wxWindow* parent);

  void BeginProgress();
  void EndProgress();
  void SetProgressText(const std::string& text);
  void SetProgress(int percent);
  void SetPointCountText(const std::string& text);

  bool IsProgressShown() const { return m_progressShown; }
  wxGauge* ProgressBar() const { return m_bar; }
  int FieldWidth(int field) const { return m_widths[field]; }

 private:
  void ApplyWidths();
  void PlaceBar();
  void OnSize(wxSizeEvent& event);

  wxGauge* m_bar = nullptr;
  bool m_progressShown = false;
  int m_widths[6] = {-1, kProgressIdleWidth, kPointCountWidth, 40, 40, 40};
};

}  // namespace Vyk
