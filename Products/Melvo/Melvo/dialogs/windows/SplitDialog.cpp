/*
 * Arranges a dialog's child windows through a tree of split nodes and lets the user drag the bars
 * between them. Each layout gives the root the client area less four margins, and the nodes reach
 * the windows through the adapters in m_panes. A drag runs from button press to release with the
 * mouse captured: meanwhile only a ghost window moves, and the tree changes once, at the release.
 * Losing the capture cancels the drag.
 */
#include "SplitDialog.h"

#include <wx/bookctrl.h>
#include <wx/dcclient.h>

#include <algorithm>

namespace Vyk::Dialogs {

SIZE CWxSplitPane::GetSize() const {
  const wxSize size = m_window->GetSize();
  return {size.x, size.y};
}

void CWxSplitPane::Resize(int width, int height) { m_window->SetSize(width, height); }

void CWxSplitPane::Place(const RECT& rect) {
  m_window->SetSize(rect.left, rect.top, rect.Width(), rect.Height());
  m_window->Refresh(true);
}

void CWxSplitPane::Show(bool show) { m_window->Show(show); }

CSplitDialog::CSplitDialog(wxWindow* parent, wxWindowID id, const wxString& title, const wxPoint& pos,
                           const wxSize& size, long style)
    : wxDialog(parent, id, title, pos, size, style) {
  // As a child window the ghost can be raised above the panes, which cover the dialog's own
  // surface.
  m_dragGhost = new wxWindow(this, wxID_ANY, wxDefaultPosition, wxSize(1, 1), wxBORDER_NONE);
  m_dragGhost->SetBackgroundColour(wxColour(64, 64, 64));
  m_dragGhost->Hide();
  Bind(wxEVT_SIZE, &CSplitDialog::OnSize, this);
  Bind(wxEVT_MOTION, &CSplitDialog::OnMotion, this);
  Bind(wxEVT_LEFT_DOWN, &CSplitDialog::OnLeftDown, this);
  Bind(wxEVT_LEFT_UP, &CSplitDialog::OnLeftUp, this);
  Bind(wxEVT_MOUSE_CAPTURE_LOST, &CSplitDialog::OnCaptureLost, this);
}

CSplitDialog::~CSplitDialog() {
  if (HasCapture()) ReleaseMouse();
}

SplitNode* CSplitDialog::CreateNode(int orientation, SplitNode* parent, int which, bool draggable) {
  if (!parent) {
    // Assigning the new root destroys the former one, so pointers to the old root must not be used
    // afterwards.
    m_root = std::make_unique<SplitNode>(orientation, draggable);
    m_marginLeft = m_marginTop = m_marginRight = m_marginBottom = 0;
    LayoutTree();
    return m_root.get();
  }
  return parent->AddNode(which, orientation, draggable);
}

void CSplitDialog::SetPaneWindow(SplitNode* node, wxWindow* window, int which, int minWidth, int minHeight,
                                 int width, int height) {
  if (!node || !window) return;
  // Done before the node gets the window, which then already has its stored size. Both numbers
  // must be non-zero: 200 x 0 changes nothing.
  if (width != 0 && height != 0) window->SetSize(width, height);
  // The node keeps a plain pointer to the adapter, so m_panes must hold it at a fixed address for
  // as long as the tree uses it.
  m_panes.push_back(std::make_unique<CWxSplitPane>(window));
  node->SetWindow(which, m_panes.back().get(), minWidth, minHeight);
}

void CSplitDialog::ShowPane(SplitNode* node, bool show, int which) {
  if (!node) return;
  node->ShowChild(which, show);
  LayoutTree();
}

void CSplitDialog::SetLayoutRect(int left, int top, int right, int bottom) {
  const wxSize client = GetClientSize();
  m_marginLeft = left;
  m_marginTop = top;
  // Right and bottom are kept as distances from the client edges, so the area follows later
  // resizing: right 480 in a client width of 500 keeps 20, and at width 600 the tree ends at 580.
  m_marginRight = client.x - right;
  m_marginBottom = client.y - bottom;
  LayoutTree();
}

void CSplitDialog::SetLayoutTop(int top) {
  const wxSize client = GetClientSize();
  // Turns the kept margins back into edges, from which SetLayoutRect works out the same margins
  // again; only the top changes.
  SetLayoutRect(m_marginLeft, top, client.x - m_marginRight, client.y - m_marginBottom);
}

void CSplitDialog::SetLayoutBottom(int bottom) {
  const wxSize client = GetClientSize();
  SetLayoutRect(m_marginLeft, m_marginTop, client.x - m_marginRight, bottom);
}

void CSplitDialog::LayoutTree() {
  // Size events can arrive before a root exists.
  if (!m_root) return;
  const wxSize client = GetClientSize();
  m_root->Layout(m_marginLeft, m_marginTop, client.x - m_marginLeft - m_marginRight,
                 client.y - m_marginTop - m_marginBottom);
  // The frame is never dragged smaller than the tree needs.
  const SIZE minimum = m_root->MinimumSize();
  // The margins are added to the tree's own minimum: 300 with margins of 10 and 20 gives a client
  // width of at least 330.
  SetMinClientSize(wxSize(minimum.cx + m_marginLeft + m_marginRight, minimum.cy + m_marginTop + m_marginBottom));
}

void CSplitDialog::FitToParent(wxWindow* page) {
  wxWindow* parent = page ? page->GetParent() : nullptr;
  if (!parent) return;
  if (auto* book = dynamic_cast<wxBookCtrlBase*>(parent)) {
    for (size_t i = 0; i < book->GetPageCount(); ++i) {
      wxWindow* other = book->GetPage(i);
      // Another page of the notebook already has the right rectangle, so the first one found is
      // copied. A lone page falls through to the parent's whole client area.
      if (other != page) {
        page->SetSize(other->GetRect());
        return;
      }
    }
  }
  page->SetSize(wxRect(wxPoint(0, 0), parent->GetClientSize()));
}

void CSplitDialog::OnSize(wxSizeEvent& event) {
  LayoutTree();
  event.Skip();
}

// Searches depth first, a node's own bar before those of its children. Hidden nodes and hidden
// children are passed over, so their bars cannot be grabbed.
SplitNode* CSplitDialog::NodeAtBar(SplitNode* node, int x, int y) const {
  if (!node || !node->IsVisible()) return nullptr;
  if (node->HitBar(x, y)) return node;
  for (int which = 1; which <= 2; ++which)
    if (node->IsChildVisible(which))
      if (SplitNode* found = NodeAtBar(node->ChildNode(which), x, y)) return found;
  return nullptr;
}

RECT CSplitDialog::DragRect(int x, int y) const {
  RECT rect = m_dragNode->BarRect();
  // The node limits the extent, so the ghost stops where the bar would. With the node at x 10 and
  // an extent of 150, the bar's left edge is 160.
  const int first = m_dragNode->ClampedFirstExtent(x, y);
  if (m_dragNode->Orientation() == SplitNode::kFirstAbove) {
    rect.top = m_dragNode->Y() + first;
    rect.bottom = rect.top + SplitNode::kBarThickness;
  } else {
    rect.left = m_dragNode->X() + first;
    rect.right = rect.left + SplitNode::kBarThickness;
  }
  return rect;
}

void CSplitDialog::ShowDragRect(const RECT& rect) {
  m_lastDragRect = m_dragRect;
  m_dragRect = rect;
  m_dragGhost->SetSize(rect.left, rect.top, rect.Width(), rect.Height());
  m_dragGhost->Show();
  m_dragGhost->Raise();
}

void CSplitDialog::OnMotion(wxMouseEvent& event) {
  const wxPoint p = event.GetPosition();
  // Only the ghost follows the mouse here; the panes keep their places until the button is
  // released.
  if (m_dragging) {
    ShowDragRect(DragRect(p.x, p.y));
    return;
  }
  SplitNode* node = NodeAtBar(m_root.get(), p.x, p.y);
  if (!node)
    SetCursor(wxNullCursor);
  else
    SetCursor(wxCursor(node->Orientation() == SplitNode::kFirstAbove ? wxCURSOR_SIZENS : wxCURSOR_SIZEWE));
  event.Skip();
}

void CSplitDialog::OnLeftDown(wxMouseEvent& event) {
  const wxPoint p = event.GetPosition();
  SplitNode* node = NodeAtBar(m_root.get(), p.x, p.y);
  if (!node) {
    event.Skip();
    return;
  }
  m_dragNode = node;
  m_dragging = true;
  m_dragRect = m_lastDragRect = node->BarRect();
  if (!HasCapture()) CaptureMouse();
  ShowDragRect(node->BarRect());
}

void CSplitDialog::EndDrag() {
  m_dragging = false;
  m_dragGhost->Hide();
  if (HasCapture()) ReleaseMouse();
}

void CSplitDialog::OnLeftUp(wxMouseEvent& event) {
  if (!m_dragging) {
    event.Skip();
    return;
  }
  const wxPoint p = event.GetPosition();
  SplitNode* node = m_dragNode;
  // Read before DragTo moves the bar, so that the strip it leaves can be repainted below.
  const RECT oldBar = node->BarRect();
  EndDrag();
  node->DragTo(p.x, p.y);
  m_dragNode = nullptr;
  RefreshRect(wxRect(oldBar.left, oldBar.top, oldBar.Width(), oldBar.Height()));
}

// The capture is already lost, so it is not released here, and without DragTo the tree stays as it
// was.
void CSplitDialog::OnCaptureLost(wxMouseCaptureLostEvent&) {
  m_dragging = false;
  m_dragNode = nullptr;
  m_dragGhost->Hide();
}

}  // namespace Vyk::Dialogs
