/*
 * Divides a rectangle between two children, each a window, a further node or nothing, and so lays
 * out a whole tree of panes. Layout records its rectangle and hands the parts to the children,
 * where nested nodes divide them again. The first child's present size decides the split, so
 * dragging the bar or showing the second child again resizes the first and leaves the placing to
 * Layout. DragTo calls Layout itself; after ShowChild, AddNode or SetWindow the caller has to.
 */
#include "SplitNode.h"

#include <algorithm>

namespace Vyk::Dialogs {

SplitNode::sChild* SplitNode::Child(int which) {
  return which == 1 ? &m_first : which == 2 ? &m_second : nullptr;
}

const SplitNode::sChild* SplitNode::Child(int which) const {
  return which == 1 ? &m_first : which == 2 ? &m_second : nullptr;
}

// Replaces what the slot held: an old subtree is destroyed with its unique_ptr, an old window is
// only let go. The result stays owned by this node and dies when the slot is filled again.
SplitNode* SplitNode::AddNode(int which, int orientation, bool draggable) {
  sChild* child = Child(which);
  if (!child) return nullptr;
  child->kind = kNode;
  child->node = std::make_unique<SplitNode>(orientation, draggable);
  child->window = nullptr;
  child->minimum = {};
  child->visible = true;
  return child->node.get();
}

void SplitNode::SetWindow(int which, ISplitWindow* window, int minWidth, int minHeight) {
  sChild* child = Child(which);
  if (!child) return;
  child->kind = window ? kWindow : kNone;
  child->node.reset();
  child->window = window;
  child->minimum = {std::max(0, minWidth), std::max(0, minHeight)};
  child->visible = window != nullptr;
  if (window) window->Show(m_visible);
}

int SplitNode::ChildKind(int which) const {
  const sChild* child = Child(which);
  return child ? child->kind : kNone;
}

SplitNode* SplitNode::ChildNode(int which) const {
  const sChild* child = Child(which);
  return child ? child->node.get() : nullptr;
}

ISplitWindow* SplitNode::ChildWindow(int which) const {
  const sChild* child = Child(which);
  return child ? child->window : nullptr;
}

// Follows first children only, so an empty first slot gives null even when the second holds a
// window.
ISplitWindow* SplitNode::FirstWindow() const {
  if (m_first.kind == kWindow) return m_first.window;
  if (m_first.kind == kNode) return m_first.node->FirstWindow();
  return nullptr;
}

SIZE SplitNode::ChildMinimum(int which) const {
  const sChild* child = Child(which);
  return child ? ChildMinimumOf(*child) : SIZE{};
}

SIZE SplitNode::ChildMinimumOf(const sChild& child) {
  if (child.kind == kNode) return child.node->MinimumSize();
  if (child.kind == kWindow) return child.minimum;
  return {};
}

SIZE SplitNode::CurrentSizeOf(const sChild& child) {
  if (child.kind == kNode) return {child.node->m_width, child.node->m_height};
  if (child.kind == kWindow) return child.window->GetSize();
  return {};
}

// Hidden children count too, so room for them is kept. With minimums of 50 x 40 above 80 x 60, the
// result is 80 + bar wide and 40 + bar + 60 high.
SIZE SplitNode::MinimumSize() const {
  const SIZE first = ChildMinimumOf(m_first);
  const SIZE second = ChildMinimumOf(m_second);
  if (m_orientation == kFirstAbove)
    return {std::max(first.cx, second.cx) + kBarThickness, first.cy + kBarThickness + second.cy};
  return {first.cx + kBarThickness + second.cx, std::max(first.cy, second.cy) + kBarThickness};
}

// For a node this only records the size; its own children move at the next Layout.
void SplitNode::ResizeFirst(int width, int height) {
  if (m_first.kind == kWindow) {
    m_first.window->Resize(width, height);
  } else if (m_first.kind == kNode) {
    m_first.node->m_width = width;
    m_first.node->m_height = height;
  }
}

void SplitNode::Place(sChild& child, const RECT& rect) {
  if (!child.visible) return;
  if (child.kind == kWindow) child.window->Place(rect);
  if (child.kind == kNode) child.node->Layout(rect.left, rect.top, rect.Width(), rect.Height());
}

// The children's own visible flags stay as they are, so a parent shown again brings back just the
// windows that were not hidden themselves.
void SplitNode::ApplyVisibility(bool parentVisible) {
  for (sChild* child : {&m_first, &m_second}) {
    const bool shown = parentVisible && child->visible;
    if (child->kind == kWindow) child->window->Show(shown);
    if (child->kind == kNode) child->node->ApplyVisibility(shown && child->node->m_visible);
  }
}

void SplitNode::ShowChild(int which, bool show) {
  sChild* child = Child(which);
  if (!child || child->kind == kNone) return;
  // Without the second child the first gets the whole area and loses its extent, so that is kept,
  // say 120 of 300, and given back on showing. Hiding the first needs none of this, as Layout does
  // not resize a hidden child. Testing for a change stops a repeated hide from storing the widened
  // extent.
  if (which == 2 && child->visible != show) {
    const bool above = m_orientation == kFirstAbove;
    if (!show) {
      const SIZE first = CurrentSizeOf(m_first);
      m_rememberedFirst = above ? first.cy : first.cx;
    } else if (m_rememberedFirst >= 0) {
      const SIZE first = CurrentSizeOf(m_first);
      if (above)
        ResizeFirst(first.cx, m_rememberedFirst);
      else
        ResizeFirst(m_rememberedFirst, first.cy);
      m_rememberedFirst = -1;
    }
  }
  child->visible = show;
  if (child->kind == kWindow) child->window->Show(show && m_visible);
  if (child->kind == kNode) {
    child->node->m_visible = show;
    child->node->ApplyVisibility(show && m_visible);
  }
}

bool SplitNode::IsChildVisible(int which) const {
  const sChild* child = Child(which);
  return child && child->kind != kNone && child->visible;
}

void SplitNode::Layout(int x, int y, int width, int height) {
  const bool firstShown = m_first.kind != kNone && m_first.visible;
  const bool secondShown = m_second.kind != kNone && m_second.visible;
  if (!firstShown && !secondShown) return;
  const SIZE minimum = MinimumSize();
  width = std::max(width, minimum.cx);
  height = std::max(height, minimum.cy);
  m_x = x;
  m_y = y;
  m_width = width;
  m_height = height;
  // Cleared first, so HitBar finds nothing when just one child shows or the bar is not draggable.
  m_bar = {};
  const RECT whole{x, y, x + width, y + height};
  if (!firstShown || !secondShown) {
    Place(firstShown ? m_first : m_second, whole);
    return;
  }
  const bool above = m_orientation == kFirstAbove;
  const SIZE firstMin = ChildMinimumOf(m_first);
  const SIZE secondMin = ChildMinimumOf(m_second);
  const SIZE current = CurrentSizeOf(m_first);
  const int extent = above ? height : width;
  // The second child keeps its minimum; the first is never squeezed below its own either (the
  // node's minimum leaves room for both).
  const int most = extent - kBarThickness - (above ? secondMin.cy : secondMin.cx);
  const int least = above ? firstMin.cy : firstMin.cx;
  // With an extent of 300, a bar of 4 and minimums of 50 and 100, most is 196: a present extent of
  // 250 becomes 196, one of 20 becomes 50.
  const int first = std::max(least, std::min(above ? current.cy : current.cx, most));
  RECT firstRect = whole, secondRect = whole;
  if (above) {
    firstRect.bottom = y + first;
    secondRect.top = y + first + kBarThickness;
    if (m_draggable) m_bar = {x, y + first, x + width, y + first + kBarThickness};
  } else {
    firstRect.right = x + first;
    secondRect.left = x + first + kBarThickness;
    if (m_draggable) m_bar = {x + first, y, x + first + kBarThickness, y + height};
  }
  Place(m_first, firstRect);
  Place(m_second, secondRect);
}

bool SplitNode::HitBar(int x, int y) const {
  return !m_bar.IsEmpty() && x >= m_bar.left && x < m_bar.right && y >= m_bar.top && y < m_bar.bottom;
}

// Needs an earlier Layout for the origin and size. The limits match Layout's, so the extent DragTo
// asks for is not clamped differently there; a mouse at x = 110 in a node starting at 10 wants
// 100.
int SplitNode::ClampedFirstExtent(int mouseX, int mouseY) const {
  const bool above = m_orientation == kFirstAbove;
  const SIZE firstMin = ChildMinimumOf(m_first);
  const SIZE secondMin = ChildMinimumOf(m_second);
  const int wanted = above ? mouseY - m_y : mouseX - m_x;
  const int extent = above ? m_height : m_width;
  const int most = extent - kBarThickness - (above ? secondMin.cy : secondMin.cx);
  const int least = above ? firstMin.cy : firstMin.cx;
  return std::max(least, std::min(wanted, most));
}

void SplitNode::DragTo(int mouseX, int mouseY) {
  const int first = ClampedFirstExtent(mouseX, mouseY);
  const SIZE current = CurrentSizeOf(m_first);
  if (m_orientation == kFirstAbove)
    ResizeFirst(current.cx, first);
  else
    ResizeFirst(first, current.cy);
  Layout(m_x, m_y, m_width, m_height);
}

}  // namespace Vyk::Dialogs
