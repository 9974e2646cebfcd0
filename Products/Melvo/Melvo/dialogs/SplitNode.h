#pragma once
// The tree of split panes of a split dialog: each node divides its rectangle between a first and
// a second child (a window or another node), one above the other with a horizontal bar between
// them, or side by side with a vertical bar, and the user moves the bar to share the space. The
// tree only computes and hands out rectangles; the windows it arranges are reached through
// ISplitWindow, so the arithmetic is tested without a toolkit.

#include <memory>

#include "GdiTypes.h"

namespace Vyk::Dialogs {

using Canvas::RECT;
using Canvas::SIZE;

// A window arranged by the split tree. The tree never owns it.
class ISplitWindow {
 public:
  virtual ~ISplitWindow() = default;
  // The window's current size (its width and height, not its position).
  virtual SIZE GetSize() const = 0;
  // Resizes the window, keeping its position.
  virtual void Resize(int width, int height) = 0;
  // Moves and sizes the window to the rectangle (parent client coordinates) and redraws it
  // with its children.
  virtual void Place(const RECT& rect) = 0;
  virtual void Show(bool show) = 0;
};

class SplitNode {
 public:
  // What a child slot holds.
  enum EChildKind { kNone = 0, kNode = 1, kWindow = 2 };
  // 0: the first child above the second, a horizontal bar between; 1: the first left of the
  // second, a vertical bar between.
  enum EOrientation { kFirstAbove = 0, kFirstLeft = 1 };
  static constexpr int kBarThickness = 5;

  explicit SplitNode(int orientation = kFirstLeft, bool draggable = true)
      : m_orientation(orientation), m_draggable(draggable) {}
  SplitNode(const SplitNode&) = delete;
  SplitNode& operator=(const SplitNode&) = delete;

  // which: 1 the first child, 2 the second; other values do nothing (null / kNone).
  // Makes a new node the child (replacing what was there, visible) and answers it; the node
  // belongs to this one.
  SplitNode* AddNode(int which, int orientation, bool draggable);
  // Makes the window the child with its minimum size, visible. The window stays the caller's.
  void SetWindow(int which, ISplitWindow* window, int minWidth, int minHeight);
  int ChildKind(int which) const;
  SplitNode* ChildNode(int which) const;
  ISplitWindow* ChildWindow(int which) const;
  // The first window below this node: the first child's window, or the first window of the first
  // child node, recursively; null when there is none.
  ISplitWindow* FirstWindow() const;

  // Shows or hides a child. Hiding the second child remembers the first child's height (first
  // above) or width (side by side); showing it again gives the first child that size back.
  // Hiding a node hides all its windows; showing it shows those whose own flags say visible.
  // The caller lays the tree out again afterwards.
  void ShowChild(int which, bool show);
  bool IsChildVisible(int which) const;

  // Arranges the children over the rectangle; nothing when neither child is visible. The size
  // is first raised to the node's minimum.
  void Layout(int x, int y, int width, int height);
  // The smallest size the node can take: first + bar + second along the split, the larger of
  // the two plus the bar across it.
  SIZE MinimumSize() const;

  // The bar's rectangle (empty unless both children are visible and the bar may be dragged).
  const RECT& BarRect() const { return m_bar; }
  bool HitBar(int x, int y) const;
  // The bar released at the mouse position (same coordinates as the layout): the first child's
  // height or width becomes mouse - node position, clamped so that both children keep their
  // minimum sizes, and the node is laid out again.
  void DragTo(int mouseX, int mouseY);
  // The first child's size along the split that a drag to the mouse position would give.
  int ClampedFirstExtent(int mouseX, int mouseY) const;

  int Orientation() const { return m_orientation; }
  bool Draggable() const { return m_draggable; }
  int X() const { return m_x; }
  int Y() const { return m_y; }
  int Width() const { return m_width; }
  int Height() const { return m_height; }
  bool IsVisible() const { return m_visible; }
  // The minimum size given with a window child (a node child answers its own MinimumSize).
  SIZE ChildMinimum(int which) const;

 private:
  struct sChild {
    int kind = kNone;
    std::unique_ptr<SplitNode> node;
    ISplitWindow* window = nullptr;
    SIZE minimum{};
    bool visible = false;
  };

  sChild* Child(int which);
  const sChild* Child(int which) const;
  static SIZE ChildMinimumOf(const sChild& child);
  static SIZE CurrentSizeOf(const sChild& child);
  // Gives the first child a new size without moving it (its later layout places it).
  void ResizeFirst(int width, int height);
  static void Place(sChild& child, const RECT& rect);
  // Shows or hides every window below this node, each as its own flag and the node's allow.
  void ApplyVisibility(bool parentVisible);

  sChild m_first, m_second;
  int m_orientation;
  bool m_draggable;
  int m_x = 0, m_y = 0, m_width = 0, m_height = 0;
  bool m_visible = true;
  int m_rememberedFirst = -1;  // the first child's extent while the second is hidden; -1 none
  RECT m_bar{};
};

}  // namespace Vyk::Dialogs
