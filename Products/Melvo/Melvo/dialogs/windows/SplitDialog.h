#pragma once
// A dialog whose child windows lie in a tree of split panes (SplitNode) that the user resizes by
// dragging the bars between them. The tree belongs to the dialog; the windows are its children.

#include <wx/dialog.h>

#include <memory>
#include <vector>

#include "SplitNode.h"

namespace Vyk::Dialogs {

// A toolkit window arranged by the split tree.
class CWxSplitPane : public ISplitWindow {
 public:
  explicit CWxSplitPane(wxWindow* window) : m_window(window) {}
  SIZE GetSize() const override;
  void Resize(int width, int height) override;
  void Place(const RECT& rect) override;
  void Show(bool show) override;
  wxWindow* Window() const { return m_window; }

 private:
  wxWindow* m_window;
};

class CSplitDialog : public wxDialog {
 public:
  CSplitDialog(wxWindow* parent, wxWindowID id, const wxString& title, const wxPoint& pos = wxDefaultPosition,
               const wxSize& size = wxDefaultSize, long style = wxDEFAULT_DIALOG_STYLE | wxRESIZE_BORDER);
  ~CSplitDialog() override;

  // A new node: without a parent it becomes the root (the margins reset to 0, the tree laid out
  // over the client area); otherwise the parent's first (1) or second (2) child, visible. The
  // node belongs to the dialog.
  SplitNode* CreateNode(int orientation, SplitNode* parent, int which, bool draggable);
  // Makes the window (a child of this dialog) a child of the node with its minimum size,
  // visible; when width and height are both non-zero the window is first resized to them.
  void SetPaneWindow(SplitNode* node, wxWindow* window, int which, int minWidth, int minHeight, int width,
                     int height);
  // Shows or hides a child of the node and lays the tree out again.
  void ShowPane(SplitNode* node, bool show, int which);
  // The tree lies in (left, top) .. (right, bottom) of the client area; the margins kept are
  // left, top, client width - right and client height - bottom.
  void SetLayoutRect(int left, int top, int right, int bottom);
  void SetLayoutTop(int top);
  void SetLayoutBottom(int bottom);
  // Lays the root out over the client area minus the margins.
  void LayoutTree();
  // Sizes a page to its parent's client area; inside a notebook, to the notebook's page area.
  static void FitToParent(wxWindow* page);

  SplitNode* Root() const { return m_root.get(); }
  bool IsDragging() const { return m_dragging; }

 private:
  void OnSize(wxSizeEvent& event);
  void OnMotion(wxMouseEvent& event);
  void OnLeftDown(wxMouseEvent& event);
  void OnLeftUp(wxMouseEvent& event);
  void OnCaptureLost(wxMouseCaptureLostEvent& event);
  void EndDrag();
  // The node whose bar lies under the client point, or null.
  SplitNode* NodeAtBar(SplitNode* node, int x, int y) const;
  // Where the bar of the node being dragged would lie with the mouse at (x, y).
  RECT DragRect(int x, int y) const;
  void ShowDragRect(const RECT& rect);

  std::unique_ptr<SplitNode> m_root;
  std::vector<std::unique_ptr<CWxSplitPane>> m_panes;
  SplitNode* m_dragNode = nullptr;
  bool m_dragging = false;
  int m_marginLeft = 0, m_marginTop = 0, m_marginRight = 0, m_marginBottom = 0;
  RECT m_lastDragRect{}, m_dragRect{};
  wxWindow* m_dragGhost = nullptr;  // the bar's outline that follows the mouse
};

}  // namespace Vyk::Dialogs
