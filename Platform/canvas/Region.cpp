/*
 * Keeps an area as a tree whose leaves are everything, nothing or a path, and whose inner nodes
 * combine two subtrees. Building a region only links nodes; the area is worked out when asked for,
 * by walking the tree for one point (IsVisible), for a whole mask (Mask), or for a simpler form
 * that drawing can use instead (PixelBox, CommonPaths). Nodes are not changed once a region holds
 * them, so copies and combined regions can share subtrees.
 */
#include "Region.h"

#include <cairo.h>

#include <algorithm>
#include <cmath>
#include <cstring>

namespace Vyk::Canvas {

// A fresh node is Infinite, which the default constructor and MakeInfinite rely on. The path
// counts only for kind Path; mode, left and right only for Operation, where both children must be
// set.
struct CRegion::sNode {
  enum EKind { Infinite, Empty, Path, Operation } kind = Infinite;
  CGraphicsPath path;
  CombineMode mode = CombineModeReplace;
  std::shared_ptr<const sNode> left, right;
};

namespace {

using Node = std::shared_ptr<const CRegion::sNode>;

// The truth table for one point or pixel: a is the region so far (left), b the other one (right).
// Exclude and Complement are the two that depend on which side is which.
bool Combine(CombineMode mode, bool a, bool b) {
  switch (mode) {
    case CombineModeIntersect: return a && b;
    case CombineModeUnion: return a || b;
    case CombineModeXor: return a != b;
    case CombineModeExclude: return a && !b;
    case CombineModeComplement: return b && !a;
    default: return b;
  }
}

}  // namespace

CRegion::CRegion() : m_root(std::make_shared<sNode>()) {}

CRegion::CRegion(RectF rect) {
  auto node = std::make_shared<sNode>();
  node->kind = sNode::Path;
  node->path.AddRectangle(rect);
  m_root = node;
}

CRegion::CRegion(const CGraphicsPath& path) {
  auto node = std::make_shared<sNode>();
  node->kind = sNode::Path;
  node->path = path;
  m_root = node;
}

void CRegion::MakeInfinite() { m_root = std::make_shared<sNode>(); }

void CRegion::MakeEmpty() {
  auto node = std::make_shared<sNode>();
  node->kind = sNode::Empty;
  m_root = node;
}

void CRegion::Combine(const CRegion& other, CombineMode mode) {
  if (mode == CombineModeReplace) {
    m_root = other.m_root;
    return;
  }
  // The old root becomes the left child, so the tree grows by one level with each call and nothing
  // is evaluated here. Since m_root is replaced last, combining a region with itself works too.
  auto node = std::make_shared<sNode>();
  node->kind = sNode::Operation;
  node->mode = mode;
  node->left = m_root;
  node->right = other.m_root;
  m_root = node;
}

namespace {
// Builds new nodes rather than moving paths in place, because other regions may share these.
// Infinite and Empty look the same under any matrix here and are returned as they are.
Node TransformNode(const Node& n, const CMatrix& m) {
  if (n->kind == CRegion::sNode::Infinite || n->kind == CRegion::sNode::Empty) return n;
  auto copy = std::make_shared<CRegion::sNode>(*n);
  if (n->kind == CRegion::sNode::Path) copy->path.Transform(m);
  else copy->left = TransformNode(n->left, m), copy->right = TransformNode(n->right, m);
  return copy;
}

bool Visible(const CRegion::sNode& n, float x, float y) {
  switch (n.kind) {
    case CRegion::sNode::Infinite: return true;
    case CRegion::sNode::Empty: return false;
    case CRegion::sNode::Path: return n.path.IsVisible(x, y);
    case CRegion::sNode::Operation: return Combine(n.mode, Visible(*n.left, x, y), Visible(*n.right, x, y));
  }
  return false;
}

// Fills `bytes` (width x height, one byte a pixel) with 255 inside the node, 0 outside.
void Rasterize(const CRegion::sNode& n, std::vector<uint8_t>& bytes, int width, int height, double dx, double dy) {
  switch (n.kind) {
    case CRegion::sNode::Infinite: std::fill(bytes.begin(), bytes.end(), 255); return;
    case CRegion::sNode::Empty: std::fill(bytes.begin(), bytes.end(), 0); return;
    case CRegion::sNode::Path: {
      // Cairo pads its rows, so at width 5 the stride is 8 while bytes has 5 to a row; hence the
      // separate buffer and the copy row by row.
      const int stride = cairo_format_stride_for_width(CAIRO_FORMAT_A8, width);
      std::vector<uint8_t> buffer(static_cast<std::size_t>(stride) * height, 0);
      cairo_surface_t* s = cairo_image_surface_create_for_data(buffer.data(), CAIRO_FORMAT_A8, width, height, stride);
      cairo_t* cr = cairo_create(s);
      // Without antialiasing each pixel is wholly in or out, which the yes-or-no combining of
      // Operation nodes needs.
      cairo_set_antialias(cr, CAIRO_ANTIALIAS_NONE);
      n.path.Replay(cr, CMatrix(1, 0, 0, 1, dx, dy), true);
      cairo_set_fill_rule(cr, n.path.GetFillMode() == FillModeWinding ? CAIRO_FILL_RULE_WINDING : CAIRO_FILL_RULE_EVEN_ODD);
      cairo_set_source_rgba(cr, 0, 0, 0, 1);
      cairo_fill(cr);
      cairo_destroy(cr);
      cairo_surface_finish(s);
      cairo_surface_destroy(s);
      for (int y = 0; y < height; ++y)
        std::memcpy(bytes.data() + static_cast<std::size_t>(y) * width, buffer.data() + static_cast<std::size_t>(y) * stride,
                    static_cast<std::size_t>(width));
      return;
    }
    case CRegion::sNode::Operation: {
      Rasterize(*n.left, bytes, width, height, dx, dy);
      // The left side is already in bytes, so the right side needs a buffer of its own; each
      // nested operation on the way down holds another one.
      std::vector<uint8_t> other(bytes.size());
      Rasterize(*n.right, other, width, height, dx, dy);
      for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = Combine(n.mode, bytes[i] != 0, other[i] != 0) ? 255 : 0;
      return;
    }
  }
}
}  // namespace

namespace {
// Pixels whose centres lie in [a, b): from ceil(a - 0.5) up to but excluding ceil(b - 0.5).
int32_t PixelEdge(double v) { return static_cast<int32_t>(std::clamp(std::ceil(v - 0.5), -1e9, 1e9)); }

std::optional<RECT> Box(const CRegion::sNode& n) {
  // Lies beyond the 1e9 limit of PixelEdge, so intersecting with an infinite part leaves a path's
  // box as it was.
  constexpr int32_t kFar = 1 << 30;
  switch (n.kind) {
    case CRegion::sNode::Infinite: return RECT{-kFar, -kFar, kFar, kFar};
    case CRegion::sNode::Empty: return RECT{};
    case CRegion::sNode::Path: {
      // A closed figure of four corners whose sides run along the axes.
      const std::vector<PointF>& p = n.path.Points();
      const std::vector<uint8_t>& t = n.path.Types();
      if (p.size() != 4 || t[0] != CGraphicsPath::PathPointTypeStart) return std::nullopt;
      // The mask drops the high bit, where GDI+ path types carry the close flag, so a closing line
      // still counts as a line.
      for (int i = 1; i < 4; ++i)
        if ((t[static_cast<std::size_t>(i)] & 0x7F) != CGraphicsPath::PathPointTypeLine) return std::nullopt;
      for (int i = 0; i < 4; ++i) {
        const PointF a = p[static_cast<std::size_t>(i)], b = p[static_cast<std::size_t>((i + 1) % 4)];
        if (a.X != b.X && a.Y != b.Y) return std::nullopt;
      }
      const RectF r = n.path.GetBounds();
      // The far edges are summed in double to avoid float rounding. X 1.5 with width 3 gives edges
      // 1 and 4: pixels 1 to 3, with centres 1.5, 2.5 and 3.5.
      RECT box{PixelEdge(r.X), PixelEdge(r.Y), PixelEdge(double(r.X) + r.Width), PixelEdge(double(r.Y) + r.Height)};
      if (box.IsEmpty()) box = {};
      return box;
    }
    case CRegion::sNode::Operation: {
      if (n.mode != CombineModeIntersect) return std::nullopt;
      const std::optional<RECT> a = Box(*n.left), b = Box(*n.right);
      // No value means "not known to be one box", unlike an empty RECT, which is a box without
      // pixels.
      if (!a || !b) return std::nullopt;
      // Disjoint boxes cross over here: 0..4 and 6..9 give left 6 and right 4, which the next line
      // turns into the zero rectangle.
      RECT r{std::max(a->left, b->left), std::max(a->top, b->top), std::min(a->right, b->right), std::min(a->bottom, b->bottom)};
      if (r.IsEmpty()) r = {};
      return r;
    }
  }
  return std::nullopt;
}
}  // namespace

std::optional<RECT> CRegion::PixelBox() const { return Box(*m_root); }

namespace {
bool Common(const CRegion::sNode& n, std::vector<const CGraphicsPath*>& paths) {
  switch (n.kind) {
    case CRegion::sNode::Infinite: return true;
    case CRegion::sNode::Empty: return false;
    case CRegion::sNode::Path: paths.push_back(&n.path); return true;
    case CRegion::sNode::Operation:
      return n.mode == CombineModeIntersect && Common(*n.left, paths) && Common(*n.right, paths);
  }
  return false;
}
}  // namespace

// The pointers lead into this region's nodes, so they hold only while some region keeps those
// nodes alive. True with nothing appended means the region has no bounds at all.
bool CRegion::CommonPaths(std::vector<const CGraphicsPath*>& paths) const {
  const std::size_t before = paths.size();
  if (Common(*m_root, paths)) return true;
  // A failing walk may already have added paths from its left side; the caller's own entries stay.
  paths.resize(before);
  return false;
}

void CRegion::Transform(const CMatrix& matrix) { m_root = TransformNode(m_root, matrix); }

// Looks at the root alone, so an Operation node gives false whatever area it covers.
bool CRegion::IsInfinite() const { return m_root->kind == sNode::Infinite; }

bool CRegion::IsVisible(float x, float y) const { return Visible(*m_root, x, y); }

cairo_surface_t* CRegion::Mask(int width, int height, double dx, double dy) const {
  cairo_surface_t* mask = cairo_image_surface_create(CAIRO_FORMAT_A8, std::max(width, 0), std::max(height, 0));
  // A size of zero or less still yields a surface, which the caller must destroy like any other.
  if (width <= 0 || height <= 0) return mask;
  std::vector<uint8_t> bytes(static_cast<std::size_t>(width) * height);
  Rasterize(*m_root, bytes, width, height, dx, dy);
  // Cairo requires a flush before its pixels are touched directly and mark_dirty afterwards, or it
  // may go on using stale contents.
  cairo_surface_flush(mask);
  uint8_t* data = cairo_image_surface_get_data(mask);
  const int stride = cairo_image_surface_get_stride(mask);
  for (int y = 0; y < height; ++y)
    std::memcpy(data + static_cast<std::size_t>(y) * stride, bytes.data() + static_cast<std::size_t>(y) * width,
                static_cast<std::size_t>(width));
  cairo_surface_mark_dirty(mask);
  return mask;
}

}  // namespace Vyk::Canvas
