#pragma once
// Drawing CAD primitives on a view's canvas. The style of a primitive comes from attributes on
// the primitive itself or on the maps of the drawing and layer that hold it (the style stack);
// single-beam tracks are drawn as sounding dots with depth labels.

#include <memory>
#include <string>
#include <vector>

#include "Attributes.h"
#include "CadFile.h"
#include "GdiplusPainter.h"
#include "PrimitiveVisitor.h"
#include "Viewport.h"

namespace Vyk::CadLib {

using CadAttributes = Vyk::CAttributes<int>;

// Point icons by identifier (the icon library). Until it exists no source is set and points
// draw as dots.
class ICadIconSource {
 public:
  virtual ~ICadIconSource() = default;
  // Null when the identifier names no icon.
  virtual const Vyk::Canvas::CImage* GetIcon(int identifier) = 0;
  virtual void DeleteIcon(const Vyk::Canvas::CImage* icon) = 0;
};

// The style of one primitive. Colours are 0x00BBGGRR.
struct sCadStyle {
  bool visible = true;
  bool textVisible = true;
  bool highlight = false;
  uint32_t colour = 0;
  uint32_t fillColour = 0;
  float width = 1.0f;
  int dash = 0;
  float textHeight = 3.6f;
  bool textInMetres = false;
  bool hasAngle = false;
  double angle = 0.0;
  int alignment = 0;
  std::string text;
};

class CCadDrawVisitor : public Vyk::Cad::CPrimitiveVisitor {
 public:
  // Draws on the canvas's device context of the level (which must be prepared).
  CCadDrawVisitor(DisplayManagers::CViewport& viewport, int level, ICadIconSource* icons = nullptr);
  ~CCadDrawVisitor() override;

  // The maps are not copied and must outlive their time on the stack.
  void PushStyle(const CadAttributes& attributes) { m_styles.push_back(&attributes); }
  void PopStyle() {
    if (!m_styles.empty()) m_styles.pop_back();
  }
  // The primitive's style: its own map first, then the stack from the outermost map.
  sCadStyle Resolve(const Vyk::Cad::CPrimitive& primitive) const;
  // The alignment code of the attribute pair (2000011, 2000012).
  static int AlignmentCode(int first, int second);
  // Turns an angle (degrees) by 180 when text at it would read upside down.
  static double UprightAngle(double degrees);

  using Vyk::Cad::CPrimitiveVisitor::Visit;
  void Visit(const Vyk::Cad::CPoint& point) override;
  void Visit(const Vyk::Cad::CLine& line) override;
  void Visit(const Vyk::Cad::CAreaSet& areas) override;
  // A collection's map joins the style stack while its children are drawn.
  using Vyk::Cad::CPrimitiveVisitor::EnterCollection;
  using Vyk::Cad::CPrimitiveVisitor::LeaveCollection;
  bool EnterCollection(const Vyk::Cad::CPrimitiveCollection& collection) override {
    PushStyle(collection.attributes);
    return true;
  }
  void LeaveCollection(const Vyk::Cad::CPrimitiveCollection&) override { PopStyle(); }
  void Visit(const CWaypoint& waypoint);

 private:
  DisplayManagers::POINT Device(double x, double y) const;
  void DrawLabel(const sCadStyle& style, const std::string& text, double x, double y);

  std::vector<const CadAttributes*> m_styles;
  DisplayManagers::CViewport& m_viewport;
  const DisplayManagers::ITransform* m_transform;
  int m_level;
  ICadIconSource* m_icons;
  std::unique_ptr<DisplayManagers::CGdiplusPainter> m_painter;
};

// Points of a single-beam track: dots in their colour (black without one), depth labels at
// soundings; a label that would overlap the label drawn last is left out.
class CSBETrack_points_draw_visitor : public Vyk::Cad::CPrimitiveVisitor {
 public:
  CSBETrack_points_draw_visitor(DisplayManagers::CViewport& viewport, int level, bool dots = true);
  ~CSBETrack_points_draw_visitor() override;

  using Vyk::Cad::CPrimitiveVisitor::Visit;
  void Visit(const Vyk::Cad::CPoint& point) override;
  int LabelsDrawn() const { return m_labels; }

 private:
  DisplayManagers::CViewport& m_viewport;
  const DisplayManagers::ITransform* m_transform;
  bool m_dots;
  std::unique_ptr<DisplayManagers::CGdiplusPainter> m_painter;
  bool m_hasLast = false;
  Vyk::Canvas::RectF m_last{};
  int m_labels = 0;
};

// A COLORREF as opaque ARGB.
inline Vyk::Canvas::ARGB OpaqueArgb(uint32_t colour) {
  return 0xFF000000u | ((colour & 0xFFu) << 16) | (colour & 0xFF00u) | ((colour >> 16) & 0xFFu);
}

}  // namespace Vyk::CadLib
