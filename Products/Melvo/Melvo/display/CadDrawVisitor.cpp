/*
 * Draws CAD primitives on one level of a viewport's canvas. A primitive's style is worked out from
 * its own attributes and the stack of styles around it, its world points go through the viewport's
 * transform, and a painter made in the constructor draws shape and label. Without a canvas or
 * device context the painter is null and a visit draws nothing. A second, lighter visitor draws
 * track points without the style stack and leaves out labels that would cover the last one drawn.
 */
#include "CadDrawVisitor.h"

#include <charconv>
#include <cmath>
#include <numbers>
#include <optional>

#include "Canvas.h"
#include "ChartColours.h"
#include "GraphicsFont.h"

namespace Vyk::CadLib {

using DisplayManagers::CGdiplusPainter;
using DisplayManagers::POINT;
using Vyk::Canvas::DashStyle;

namespace {

const std::string& Arial() {
  static const std::string family = "Arial";
  return family;
}

// Integers and floats read as each other; any other kind reads as 0.
std::optional<double> Number(const CadAttributes& map, int code) {
  // No entry and an entry of the wrong kind differ: the first gives nullopt, so a caller can look
  // further or use its default, while the second gives 0 and ends the search.
  const auto it = map.find(code);
  if (it == map.end()) return std::nullopt;
  if (const auto* i = std::get_if<int32_t>(&it->second)) return *i;
  if (const auto* f = std::get_if<float>(&it->second)) return *f;
  return 0.0;
}

std::unique_ptr<CGdiplusPainter> PainterOn(DisplayManagers::CViewport& viewport, int level) {
  DisplayManagers::CCanvas* canvas = viewport.GetCanvas();
  DisplayManagers::HDC dc = canvas ? canvas->GetDC(level) : nullptr;
  if (!dc) return nullptr;
  return std::make_unique<CGdiplusPainter>(dc, Vyk::Canvas::SmoothingModeHighSpeed,
                                           Vyk::Canvas::TextRenderingHintSingleBitPerPixelGridFit);
}

// The depth label of an elevation: negated, one decimal, split at the decimal point.
void DepthParts(double elevation, std::string& whole, std::string& tenth) {
  // An elevation of -12.34 gives depth 12.34 and the parts "12" and "3". The digits come from the
  // absolute value and the minus is set in front, so 3.2 above zero reads "-3" and "2".
  const double depth = -elevation;
  char text[32];
  const auto result = std::to_chars(text, text + sizeof text, std::fabs(depth), std::chars_format::fixed, 1);
  std::string digits(text, result.ptr);
  const std::size_t dot = digits.find('.');
  whole = (depth > 0 ? "" : "-") + digits.substr(0, dot);
  tenth = dot == std::string::npos ? "0" : digits.substr(dot + 1);
}

bool Overlaps(const Vyk::Canvas::RectF& a, const Vyk::Canvas::RectF& b) {
  return a.X < b.X + b.Width && b.X < a.X + a.Width && a.Y < b.Y + b.Height && b.Y < a.Y + a.Height;
}

Vyk::Canvas::RectF Union(const Vyk::Canvas::RectF& a, const Vyk::Canvas::RectF& b) {
  const float left = std::min(a.X, b.X), top = std::min(a.Y, b.Y);
  const float right = std::max(a.X + a.Width, b.X + b.Width), bottom = std::max(a.Y + a.Height, b.Y + b.Height);
  return {left, top, right - left, bottom - top};
}

}  // namespace

CCadDrawVisitor::CCadDrawVisitor(DisplayManagers::CViewport& viewport, int level, ICadIconSource* icons)
    : m_viewport(viewport), m_transform(viewport.GetTransform()), m_level(level), m_icons(icons),
      m_painter(PainterOn(viewport, level)) {}

CCadDrawVisitor::~CCadDrawVisitor() = default;

// Turns two alignment attributes into one code for the painter: 2 and 8 give 8, 0 and 24 give 3. A
// pair not in the table, such as 0 and 0, gives 0.
int CCadDrawVisitor::AlignmentCode(int first, int second) {
  static constexpr struct {
    int first, second, code;
  } kCodes[] = {{0, 8, 6}, {0, 24, 3}, {2, 0, 2}, {2, 8, 8}, {2, 24, 5}, {6, 0, 1}, {6, 8, 7}, {6, 24, 4}};
  for (const auto& c : kCodes)
    if (c.first == first && c.second == second) return c.code;
  return 0;
}

// Keeps text from standing on its head: 120 becomes -60 and -100 becomes 80. Exactly 90 and 270
// degrees, of either sign, stay as they are.
double CCadDrawVisitor::UprightAngle(double degrees) {
  if (degrees > 90.0 && degrees < 270.0) return degrees - 180.0;
  if (degrees < -90.0 && degrees > -270.0) return degrees + 180.0;
  return degrees;
}

sCadStyle CCadDrawVisitor::Resolve(const Vyk::Cad::CPrimitive& primitive) const {
  // The primitive's own attributes come first, then the stack from its beginning, so in a search
  // for the first entry the primitive wins. The pointers are good only while the primitive and the
  // stacked maps live.
  std::vector<const CadAttributes*> maps;
  maps.reserve(m_styles.size() + 1);
  maps.push_back(&primitive.attributes);
  maps.insert(maps.end(), m_styles.begin(), m_styles.end());
  const auto first = [&](int code) -> std::optional<double> {
    for (const CadAttributes* map : maps)
      if (auto value = Number(*map, code)) return value;
    return std::nullopt;
  };
  const auto firstSet = [&](int code) -> std::optional<double> {  // -1 counts as not set
    for (const CadAttributes* map : maps)
      if (auto value = Number(*map, code); value && *value != -1.0) return value;
    return std::nullopt;
  };
  // One map with another value is enough to hide the primitive, even if a nearer one says 1; maps
  // without the entry do not count.
  const auto allOne = [&](int code) {
    for (const CadAttributes* map : maps)
      if (auto value = Number(*map, code); value && *value != 1.0) return false;
    return true;
  };

  sCadStyle style;
  style.visible = allOne(CadAttrVisible);
  style.textVisible = allOne(CadAttrTextVisible);
  for (const CadAttributes* map : maps)
    if (auto value = Number(*map, CadAttrHighlight); value && *value == 1.0) style.highlight = true;
  // A colour anywhere in the maps beats a colour index, even an index of the primitive itself. The
  // step through int64_t lets a negative number wrap to 32 bits; converting a negative double
  // straight to an unsigned type is undefined.
  if (auto colour = first(CadAttrColor)) style.colour = static_cast<uint32_t>(static_cast<int64_t>(*colour));
  else if (auto code = first(CadAttrColorIndex)) style.colour = DisplayManagers::CodeColour(static_cast<int>(*code));
  if (style.highlight) {
    // The highlight colour comes from the stack before the primitive.
    for (const CadAttributes* map : m_styles)
      if (auto value = Number(*map, CadAttrHighlightColour); value && *value != -1.0) {
        style.colour = static_cast<uint32_t>(static_cast<int64_t>(*value));
        break;
      }
  }
  // Taken after the highlight, so an area or text without a fill colour of its own is highlighted
  // as well, while an explicit fill colour overrides it.
  style.fillColour = style.colour;
  if (auto fill = firstSet(CadAttrFillColour)) style.fillColour = static_cast<uint32_t>(static_cast<int64_t>(*fill));
  else if (auto code = first(CadAttrFillColourCode))
    style.fillColour = DisplayManagers::CodeColour(static_cast<int>(*code));
  style.width = static_cast<float>(first(CadAttrLineWidth).value_or(1.0));
  if (style.highlight) style.width *= 2.0f;
  style.dash = static_cast<int>(first(CadAttrLineStyle).value_or(0.0));
  style.textHeight = static_cast<float>(first(CadAttrTextHeight).value_or(3.6));
  style.textInMetres = first(CadAttrTextGround).value_or(0.0) != 0.0;
  if (auto angle = first(CadAttrAngle)) {
    style.hasAngle = true;
    style.angle = *angle;
  }
  style.alignment = AlignmentCode(static_cast<int>(first(CadAttrTextAlign1).value_or(0.0)),
                                  static_cast<int>(first(CadAttrTextAlign2).value_or(0.0)));
  for (const CadAttributes* map : maps) {
    const auto it = map->find(CadAttrText);
    if (it == map->end()) continue;
    if (const auto* text = std::get_if<std::string>(&it->second)) style.text = *text;
    break;
  }
  return style;
}

POINT CCadDrawVisitor::Device(double x, double y) const {
  POINT out{};
  if (m_transform) m_transform->WorldToDevice(out, DisplayManagers::point{x, y});
  return out;
}

void CCadDrawVisitor::DrawLabel(const sCadStyle& style, const std::string& text, double x, double y) {
  if (!m_painter || text.empty() || !style.textVisible) return;
  const POINT at = Device(x, y);
  double size = style.textHeight;
  if (style.textInMetres) {
    // Metres on the ground to pixels at the position: a step of that many metres north.
    const double degrees = style.textHeight / 1852.0 / 60.0;
    // 1852 metres are one minute of latitude, so 1852 becomes 1/60 degree. The length of the step
    // is taken over both axes, so a rotated view gives the same size.
    const POINT up = Device(x, y + degrees);
    size = std::hypot(double(up.x - at.x), double(up.y - at.y));
  }
  // Written this way round so that a size that is not a number is refused too, along with text of
  // one pixel or less.
  if (!(size > 1.0)) return;
  const auto argb = OpaqueArgb(style.fillColour);
  if (style.hasAngle) {
    // The view's rotation is taken off before the text is turned upright: 120 in a view rotated by
    // 10 is 110, drawn at -70.
    const double angle = UprightAngle(style.angle - m_viewport.GetState().rotation);
    m_painter->DrawTextRotated(text, Arial(), static_cast<float>(size), Vyk::Canvas::FontStyleRegular, argb, at,
                               style.alignment, static_cast<float>(angle));
  } else {
    m_painter->DrawText(text, Arial(), static_cast<float>(size), Vyk::Canvas::FontStyleRegular, argb, at,
                        style.alignment);
  }
}

void CCadDrawVisitor::Visit(const Vyk::Cad::CPoint& point) {
  if (const auto* waypoint = dynamic_cast<const CWaypoint*>(&point)) return Visit(*waypoint);
  const sCadStyle style = Resolve(point);
  if (!style.visible || !m_painter) return;
  const POINT at = Device(point.x, point.y);
  const auto elevation = Number(point.attributes, CadAttrElevation);
  bool drawn = false;
  // Icon, key and elevation are read from the point alone, not from the stack. Without an icon
  // source or an image the dot is drawn instead.
  if (auto icon = Number(point.attributes, CadAttrIcon); icon && m_icons) {
    if (const Vyk::Canvas::CImage* image = m_icons->GetIcon(static_cast<int>(*icon))) {
      const uint32_t key = static_cast<uint32_t>(static_cast<int64_t>(
          Number(point.attributes, CadAttrIconKey).value_or(0.0)));
      m_painter->DrawBitmapKeyed({at.x - image->Width() / 2, at.y - image->Height() / 2}, *image, OpaqueArgb(key));
      // Each image obtained is given back once it is drawn and must not be used after this.
      m_icons->DeleteIcon(image);
      drawn = true;
    }
  }
  if (!drawn)
    m_painter->DrawEllipse({at.x - 1, at.y - 1}, 2, 2, OpaqueArgb(style.colour), elevation ? 2.0f : style.width,
                           DashStyle::DashStyleSolid);
  if (!style.text.empty()) DrawLabel(style, style.text, point.x, point.y);
  else if (elevation) {
    std::string whole, tenth;
    DepthParts(*elevation, whole, tenth);
    DrawLabel(style, whole + "." + tenth, point.x, point.y);
  }
}

void CCadDrawVisitor::Visit(const Vyk::Cad::CLine& line) {
  const sCadStyle style = Resolve(line);
  if (!style.visible || !m_painter || line.attributes.Has(CadAttrNotDrawn) || line.points.size() < 2) return;
  std::vector<POINT> device;
  device.reserve(line.points.size());
  for (const auto& p : line.points) device.push_back(Device(p.x, p.y));
  m_painter->DrawPolyline(device, OpaqueArgb(style.colour), style.width, static_cast<DashStyle>(style.dash));
  DrawLabel(style, style.text, line.points[0].x, line.points[0].y);
}

void CCadDrawVisitor::Visit(const Vyk::Cad::CAreaSet& areas) {
  const sCadStyle style = Resolve(areas);
  if (!style.visible || !m_painter) return;
  std::vector<CGdiplusPainter::Ring> rings;
  for (const auto& ring : areas.rings) {
    if (ring.points.empty()) continue;
    CGdiplusPainter::Ring device;
    for (const auto& p : ring.points) device.push_back(Device(p.x, p.y));
    // The outline is a closed copy, since a polyline does not join its last point to the first;
    // the ring given to the fill stays as it came.
    CGdiplusPainter::Ring outline = device;
    if (!(outline.back().x == outline.front().x && outline.back().y == outline.front().y))
      outline.push_back(outline.front());
    m_painter->DrawPolyline(outline, OpaqueArgb(style.colour), style.width, static_cast<DashStyle>(style.dash));
    rings.push_back(std::move(device));
  }
  if (rings.empty()) return;
  // With no fill attribute only a highlighted area is hatched, in the line colour. With one, both
  // it and CadAttrFillShown must be nonzero, and a hatch attribute then chooses a pattern over a
  // solid fill. In the hatched cases the alternate mode leaves a ring inside another as a hole.
  const auto fill = Number(areas.attributes, CadAttrFill);
  const auto hatch = Number(areas.attributes, CadAttrHatch);
  if (!fill) {
    if (style.highlight)
      m_painter->HatchFillPolygonSet(rings, OpaqueArgb(style.colour), static_cast<int>(hatch.value_or(0.0)),
                                     Vyk::Canvas::FillModeAlternate);
  } else if (*fill != 0.0 && Number(areas.attributes, CadAttrFillShown).value_or(0.0) != 0.0) {
    if (hatch)
      m_painter->HatchFillPolygonSet(rings, OpaqueArgb(style.fillColour), static_cast<int>(*hatch),
                                     Vyk::Canvas::FillModeAlternate);
    else
      m_painter->FillPolygonSet(rings, OpaqueArgb(style.fillColour));
  }
  const auto& firstPoint = areas.rings.front().points.front();
  DrawLabel(style, style.text, firstPoint.x, firstPoint.y);
}

void CCadDrawVisitor::Visit(const CWaypoint& waypoint) {
  const sCadStyle style = Resolve(waypoint);
  if (!style.visible || !m_painter) return;
  const POINT at = Device(waypoint.x, waypoint.y);
  const std::vector<POINT> symbol = {
      {at.x, at.y - 6}, {at.x + 6, at.y}, {at.x, at.y + 6}, {at.x - 6, at.y}, {at.x, at.y - 6}};
  m_painter->DrawPolyline(symbol, OpaqueArgb(style.colour), style.width, DashStyle::DashStyleSolid);
  DrawLabel(style, style.text, waypoint.x, waypoint.y);
  // Rings in colour 2000002 (black without it) and width 2000030 of the waypoint's maps.
  uint32_t ringColour = 0;
  for (const CadAttributes* map : {&waypoint.attributes})
    if (auto c = Number(*map, CadAttrColor)) ringColour = static_cast<uint32_t>(static_cast<int64_t>(*c));
  const float ringWidth = static_cast<float>(Number(waypoint.attributes, CadAttrLineWidth).value_or(1.0));
  const double shrink = std::cos(waypoint.y * std::numbers::pi / 180.0);  // longitude degrees on the ground
  for (const auto& item : waypoint.items) {
    // Distances are in degrees of latitude: at 60 north the factor is 0.5, so 0.02 degrees of
    // longitude count as 0.01. The circle divides by the factor again, which makes the ring pass
    // through the item's position.
    const double dx = (item.position.x - waypoint.x) * shrink, dy = item.position.y - waypoint.y;
    const double radius = std::hypot(dx, dy);
    // An item on the waypoint has no ring, and near a pole the division by the factor would run
    // away; the label is drawn in either case.
    if (radius > 0.0 && shrink > 1e-9) {
      std::vector<POINT> circle;
      constexpr int kSteps = 72;
      for (int i = 0; i <= kSteps; ++i) {
        const double a = 2.0 * std::numbers::pi * i / kSteps;
        circle.push_back(Device(waypoint.x + radius * std::cos(a) / shrink, waypoint.y + radius * std::sin(a)));
      }
      m_painter->DrawPolyline(circle, OpaqueArgb(ringColour), ringWidth, DashStyle::DashStyleSolid);
    }
    DrawLabel(style, item.label, item.position.x, item.position.y);
  }
}

CSBETrack_points_draw_visitor::CSBETrack_points_draw_visitor(DisplayManagers::CViewport& viewport, int level,
                                                             bool dots)
    : m_viewport(viewport), m_transform(viewport.GetTransform()), m_dots(dots), m_painter(PainterOn(viewport, level)) {}

CSBETrack_points_draw_visitor::~CSBETrack_points_draw_visitor() = default;

void CSBETrack_points_draw_visitor::Visit(const Vyk::Cad::CPoint& point) {
  if (!m_painter || !m_transform) return;
  POINT at{};
  m_transform->WorldToDevice(at, DisplayManagers::point{point.x, point.y});
  const Vyk::Canvas::RECT view = m_viewport.GetDeviceRect();
  // Points outside the view are dropped before their attributes are read; the right and bottom
  // edges already count as outside.
  if (at.x < view.left || at.y < view.top || at.x >= view.right || at.y >= view.bottom) return;
  uint32_t colour = 0;
  if (auto c = Number(point.attributes, CadAttrColor)) colour = static_cast<uint32_t>(static_cast<int64_t>(*c));
  const auto argb = OpaqueArgb(colour);
  if (m_dots) m_painter->DrawEllipse({at.x - 1, at.y - 1}, 2, 2, argb, 2.0f, DashStyle::DashStyleSolid);
  else m_painter->SetPixel(at, argb);
  const auto elevation = Number(point.attributes, CadAttrElevation);
  if (!elevation) return;
  const float size = static_cast<float>(Number(point.attributes, CadAttrTextHeight).value_or(3.6));
  if (!(size > 1.0f)) return;
  std::string whole, tenth;
  DepthParts(*elevation, whole, tenth);
  // The space is measured with at least 8 pixels, so at the default height of 3.6 labels are
  // spaced as 8-pixel text would need.
  const Vyk::Canvas::CGraphicsFont font(Arial(), std::max(size, 8.0f), Vyk::Canvas::FontStyleRegular,
                                        Vyk::Canvas::UnitPixel);
  const auto wholeOrigin = m_painter->TextOrigin(whole, font, at, 8);
  const auto tenthOrigin = m_painter->TextOrigin(tenth, font, at, 6);
  const Vyk::Canvas::RectF rect =
      Union(m_painter->MeasureText(whole, font, wholeOrigin), m_painter->MeasureText(tenth, font, tenthOrigin));
  // Only the last label drawn is compared. A skipped label leaves m_last alone, so along a crowded
  // track the next label appears as soon as it clears the one drawn before; labels further back
  // can still be crossed.
  if (m_hasLast && Overlaps(rect, m_last)) return;
  m_painter->DrawText(whole, Arial(), size, Vyk::Canvas::FontStyleRegular, argb, at, 8);
  m_painter->DrawText(tenth, Arial(), size, Vyk::Canvas::FontStyleRegular, argb, at, 6);
  m_last = rect;
  m_hasLast = true;
  ++m_labels;
}

}  // namespace Vyk::CadLib
