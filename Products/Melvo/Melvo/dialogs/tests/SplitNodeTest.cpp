/*
 * Checks how a split node divides a rectangle between two children, each a window or another node,
 * with 5 pixels between them. Fake panes record where Layout and DragTo put them, and the tests
 * read their rectangles back. A pane's size is also an input: Layout keeps the first child's
 * extent along the split as far as the minimums allow and gives the second the rest. The children
 * are therefore set before Layout, and Layout runs before a drag, whose mouse position is in the
 * same coordinates.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "SplitNode.h"

using namespace Vyk::Dialogs;

namespace {

// A window that keeps where the tree put it.
struct CFakePane : ISplitWindow {
  explicit CFakePane(int w = 0, int h = 0) : rect{0, 0, w, h} {}
  RECT rect;
  bool shown = true;
  SIZE GetSize() const override { return {rect.Width(), rect.Height()}; }
  // Keeps the top-left corner and moves the other two edges, whereas Place replaces the whole
  // rectangle.
  void Resize(int width, int height) override {
    rect.right = rect.left + width;
    rect.bottom = rect.top + height;
  }
  void Place(const RECT& r) override { rect = r; }
  void Show(bool show) override { shown = show; }
};

struct sLayoutCase {
  std::string name;
  int orientation;
  int firstSize;  // the first window's size along the split before the layout
  int width, height;
  RECT first, second, bar;
};

class SplitLayout : public ::testing::TestWithParam<sLayoutCase> {};

// First minimum 40 x 30, second minimum 60 x 50.
TEST_P(SplitLayout, SharesTheRectangleAlongTheSplit) {
  const sLayoutCase& c = GetParam();
  // One number serves as width and height, so the case works for either orientation. The second
  // pane starts at 0 x 0 because its extent follows from what is left over.
  CFakePane first(c.firstSize, c.firstSize), second;
  SplitNode node(c.orientation, true);
  node.SetWindow(1, &first, 40, 30);
  node.SetWindow(2, &second, 60, 50);
  node.Layout(10, 20, c.width, c.height);
  EXPECT_EQ(first.rect, c.first);
  EXPECT_EQ(second.rect, c.second);
  EXPECT_EQ(node.BarRect(), c.bar);
}

// Orientation 0 puts the first child above, 1 puts it left. Of 400 pixels the first may take at
// most 400 - 5 - 50 = 345, so 380 is cut to 345 and ends at 20 + 345 = 365. An extent of 5 is
// raised to the minimum of 30. A 10 x 10 rectangle grows to the node's minimum, 60 + 5 = 65 wide
// and 30 + 5 + 50 = 85 high, and so runs past the size asked for.
INSTANTIATE_TEST_SUITE_P(
    Cases, SplitLayout,
    ::testing::Values(
        sLayoutCase{"AboveKeepsFirstHeight", 0, 100, 300, 400, {10, 20, 310, 120}, {10, 125, 310, 420},
                    {10, 120, 310, 125}},
        sLayoutCase{"AboveShrinksFirstForSecondMinimum", 0, 380, 300, 400, {10, 20, 310, 365}, {10, 370, 310, 420},
                    {10, 365, 310, 370}},
        sLayoutCase{"AboveRaisesFirstToItsMinimum", 0, 5, 300, 400, {10, 20, 310, 50}, {10, 55, 310, 420},
                    {10, 50, 310, 55}},
        sLayoutCase{"AboveTooSmallIsRaisedToMinimum", 0, 100, 10, 10, {10, 20, 75, 50}, {10, 55, 75, 105},
                    {10, 50, 75, 55}},
        sLayoutCase{"LeftKeepsFirstWidth", 1, 100, 300, 400, {10, 20, 110, 420}, {115, 20, 310, 420},
                    {110, 20, 115, 420}},
        sLayoutCase{"LeftShrinksFirstForSecondMinimum", 1, 290, 300, 400, {10, 20, 245, 420}, {250, 20, 310, 420},
                    {245, 20, 250, 420}}),
    [](const ::testing::TestParamInfo<sLayoutCase>& info) { return info.param.name; });

// Along the split both minimums and the 5 pixels add up; across it the larger minimum counts,
// again plus 5. The inner node needs 65 x 125, which the root then treats like a window's minimum:
// 110 x 130.
TEST(SplitNode, MinimumSizeAddsTheBarAlongAndAcrossTheSplit) {
  CFakePane a, b, c;
  SplitNode root(SplitNode::kFirstLeft, true);
  root.SetWindow(1, &a, 40, 30);
  SplitNode* right = root.AddNode(2, SplitNode::kFirstAbove, true);
  right->SetWindow(1, &b, 60, 50);
  right->SetWindow(2, &c, 20, 70);
  EXPECT_EQ(right->MinimumSize(), (SIZE{60 + 5, 50 + 5 + 70}));
  EXPECT_EQ(root.MinimumSize(), (SIZE{40 + 5 + 65, 125 + 5}));
}

// While the second child is hidden the first is stretched to 300, so its current height no longer
// tells the old share. The node has to remember the 120 from before to restore it.
TEST(SplitNode, HidingTheSecondGivesTheFirstTheWholeHeightAndShowingRestoresIt) {
  CFakePane first(200, 120), second;
  SplitNode node(SplitNode::kFirstAbove, true);
  node.SetWindow(1, &first, 40, 30);
  node.SetWindow(2, &second, 40, 30);
  node.Layout(0, 0, 200, 300);
  ASSERT_EQ(first.rect, (RECT{0, 0, 200, 120}));

  node.ShowChild(2, false);
  node.Layout(0, 0, 200, 300);
  EXPECT_FALSE(second.shown);
  EXPECT_EQ(first.rect, (RECT{0, 0, 200, 300}));
  EXPECT_TRUE(node.BarRect().IsEmpty());

  node.ShowChild(2, true);
  node.Layout(0, 0, 200, 300);
  EXPECT_TRUE(second.shown);
  EXPECT_EQ(first.rect, (RECT{0, 0, 200, 120}));
  EXPECT_EQ(second.rect, (RECT{0, 125, 200, 300}));
  EXPECT_EQ(node.BarRect(), (RECT{0, 120, 200, 125}));
}

TEST(SplitNode, HidingANodeHidesItsWindowsAndShowingKeepsTheirOwnFlags) {
  CFakePane a, b, c;
  SplitNode root(SplitNode::kFirstLeft, true);
  root.SetWindow(1, &a, 10, 10);
  SplitNode* inner = root.AddNode(2, SplitNode::kFirstAbove, true);
  inner->SetWindow(1, &b, 10, 10);
  inner->SetWindow(2, &c, 10, 10);
  // This flag belongs to the inner node and has to survive hiding and showing the whole node:
  // afterwards b is visible again and c is not.
  inner->ShowChild(2, false);
  root.ShowChild(2, false);
  EXPECT_FALSE(b.shown);
  EXPECT_FALSE(c.shown);
  root.Layout(0, 0, 300, 200);
  EXPECT_EQ(a.rect, (RECT{0, 0, 300, 200}));
  // Visibility changes at once, without a Layout in between; the rectangles are settled by the
  // next Layout.
  root.ShowChild(2, true);
  EXPECT_TRUE(b.shown);
  EXPECT_FALSE(c.shown);
  EXPECT_TRUE(a.shown);
}

struct sDragCase {
  std::string name;
  int orientation;
  int mouse;  // along the split, in the layout's coordinates
  int firstExtent;
};

class SplitDrag : public ::testing::TestWithParam<sDragCase> {};

// A 300 x 400 node at (10, 20); first minimum 40 x 30, second minimum 60 x 50.
TEST_P(SplitDrag, StopsAtEitherChildsMinimum) {
  const sDragCase& c = GetParam();
  CFakePane first(100, 100), second;
  SplitNode node(c.orientation, true);
  node.SetWindow(1, &first, 40, 30);
  node.SetWindow(2, &second, 60, 50);
  node.Layout(10, 20, 300, 400);
  const bool above = c.orientation == SplitNode::kFirstAbove;
  // Only the coordinate along the split matters. The other one is passed as 0, which lies outside
  // the node, and the drag still works.
  node.DragTo(above ? 0 : c.mouse, above ? c.mouse : 0);
  const SIZE size = first.GetSize();
  EXPECT_EQ(above ? size.cy : size.cx, c.firstExtent);
  // The second child starts right after the bar and ends at the node's edge.
  EXPECT_EQ(above ? second.rect.top : second.rect.left, (above ? 20 : 10) + c.firstExtent + 5);
  EXPECT_EQ(above ? second.rect.bottom : second.rect.right, above ? 420 : 310);
}

// The node's origin is subtracted from the mouse position: 220 - 20 = 200 fits and is taken. 410 -
// 20 = 390 exceeds 345 and is cut to that, and 25 - 20 = 5 is raised to 30. To the left, 500 - 10
// = 490 is cut to 235 and a negative position gives the minimum of 40.
INSTANTIATE_TEST_SUITE_P(Cases, SplitDrag,
                         ::testing::Values(sDragCase{"AboveFree", 0, 220, 200},
                                           sDragCase{"AbovePastSecondMinimum", 0, 410, 400 - 5 - 50},
                                           sDragCase{"AbovePastFirstMinimum", 0, 25, 30},
                                           sDragCase{"LeftFree", 1, 110, 100},
                                           sDragCase{"LeftPastSecondMinimum", 1, 500, 300 - 5 - 60},
                                           sDragCase{"LeftPastFirstMinimum", 1, -40, 40}),
                         [](const ::testing::TestParamInfo<sDragCase>& info) { return info.param.name; });

// The inner node needs 50 + 5 + 50 = 105, so the drag to 390 stops at 400 - 5 - 105 = 290. The
// drag must also lay out the inner node again, which the right edge of c at 400 shows.
TEST(SplitNode, NestedNodeMinimumLimitsTheDrag) {
  CFakePane a(100, 100), b, c;
  SplitNode root(SplitNode::kFirstLeft, true);
  root.SetWindow(1, &a, 10, 10);
  SplitNode* inner = root.AddNode(2, SplitNode::kFirstLeft, true);
  inner->SetWindow(1, &b, 50, 10);
  inner->SetWindow(2, &c, 50, 10);
  root.Layout(0, 0, 400, 200);
  root.DragTo(390, 10);
  EXPECT_EQ(a.GetSize().cx, 400 - 5 - (50 + 5 + 50));
  EXPECT_EQ(c.rect.right, 400);
}

// The 5-pixel gap stays although there is no bar: the second pane starts at 55, and the point at
// 52 lies in the gap without hitting anything.
TEST(SplitNode, BarIsEmptyWhenNotDraggable) {
  CFakePane a(50, 50), b;
  SplitNode node(SplitNode::kFirstLeft, false);
  node.SetWindow(1, &a, 10, 10);
  node.SetWindow(2, &b, 10, 10);
  node.Layout(0, 0, 200, 100);
  EXPECT_TRUE(node.BarRect().IsEmpty());
  EXPECT_FALSE(node.HitBar(52, 50));
  EXPECT_EQ(b.rect, (RECT{55, 0, 200, 100}));
}

// The search goes down through the first child, so a inside the nested node is found before b. An
// empty tree gives null, and AddNode accepts the child numbers 1 and 2 but returns null for 3.
TEST(SplitNode, FirstWindowIsFoundBelowNestedNodes) {
  CFakePane a, b;
  SplitNode root;
  EXPECT_EQ(root.FirstWindow(), nullptr);
  SplitNode* inner = root.AddNode(1, SplitNode::kFirstAbove, true);
  inner->SetWindow(1, &a, 0, 0);
  root.SetWindow(2, &b, 0, 0);
  EXPECT_EQ(root.FirstWindow(), &a);
  EXPECT_EQ(root.AddNode(3, 0, true), nullptr);
}

}  // namespace
