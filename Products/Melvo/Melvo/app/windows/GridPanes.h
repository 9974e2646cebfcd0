#pragma once
// The grid overview and the zoom grid view in the main window's upper and lower left panes:
// their pane frames (CGridOverviewFrame, CZoomGridFrame) with their toolbars and views, a view of
// the survey document for each window that hands it the document's hints and the commands (the
// document makes it), and the commands' menu states.

#include <wx/event.h>

#include <string>
#include <vector>

#include "ViewPaneFrame.h"

namespace Vyk {

class CMainFrame;
class CMelvoDocument;
class IMainWindowMessages;

namespace Views {
class CGridViewWindow;
class CGridOverview;
class CZoomGridView;
}  // namespace Views

// The pane frame of one of the grid views. Its client is the view, made with the frame as its
// first pane, given its first update and made the frame's active view (nothing is told of it).
class CGridPaneFrame : public CViewPaneFrame {
 public:
  Views::CGridViewWindow* ActiveView() const { return m_activeView; }

 protected:
  CGridPaneFrame(wxWindow* parent, int pane, const std::string& caption, IMainWindowMessages& messages);
  // Makes the toolbars, then places the view in the frame. Called by the frame's own
  // constructor, so that the toolbars' layout takes the frame's saved-state name.
  void Install(const std::vector<int>& toolbars, int32_t buttonSize, Views::CGridViewWindow* view);

 private:
  bool IsOwnView(const wxView& view) const override;

  Views::CGridViewWindow* m_activeView = nullptr;
};

// The upper left pane: toolbars 513 and 514 over the grid overview.
class CGridOverviewFrame : public CGridPaneFrame {
 public:
  static constexpr int kPane = 0;
  static const std::vector<int>& ToolbarIds();

  CGridOverviewFrame(wxWindow* parent, const std::string& caption, IMainWindowMessages& messages, int32_t buttonSize);
  Views::CGridOverview* Overview() const;
};

// The lower left pane: toolbars 769 and 771 to 776 over the zoom grid view; its toolbar layout
// is kept under the name "ZO".
class CZoomGridFrame : public CGridPaneFrame {
 public:
  static constexpr int kPane = 1;
  static constexpr const char* kSavedStateName = "ZO";
  static const std::vector<int>& ToolbarIds();

  CZoomGridFrame(wxWindow* parent, const std::string& caption, IMainWindowMessages& messages, int32_t buttonSize);
  Views::CZoomGridView* ZoomView() const;
  std::string SavedStateName() const override { return kSavedStateName; }
};

// Makes the document's views of the two windows (once per document).
void AttachGridPanes(CMelvoDocument& document);
// The state of a command of either view; false when neither has the command.
bool UpdateGridPaneCommand(int command, wxUpdateUIEvent& event);

}  // namespace Vyk
