#include "ColorScaleBar.h"

#include <cmath>

#include "DrawContext.h"

namespace Vyk::Color {

namespace {

// Products and quotients of pixel arithmetic truncated toward zero. Values beyond the drawing
// range (absurd legends, huge value spans) are held within +-2^30 so that no sum overflows;
// NaN counts as 0.
int32_t Trunc(double value) {
  constexpr double kLimit = 1073741824.0;
  if (!(value == value)) return 0;
  if (value > kLimit) return static_cast<int32_t>(kLimit);
  if (value < -kLimit) return static_cast<int32_t>(-kLimit);
  return static_cast<int32_t>(value);
}

uint32_t HorizontalAlign(int32_t align) {
  switch (align) {
    case CColorLegend::kAlignCenter: return kTextAlignCenter;
    case CColorLegend::kAlignRight: return kTextAlignRight;
    default: return kTextAlignLeft;
  }
}

}  // namespace

void sColorScaleLayout::ForEachStrip(const sScaleSegment& segment,
                                     const std::function<void(const sPixelRect&, bool, uint32_t)>& strip) const {
  if (segment.length <= 0) return;
  const double step = (segment.toValue - segment.fromValue) / segment.length;
  double value = segment.fromValue;
  const sPixelRect& r = segment.rect;
  for (int32_t k = 0; k < segment.length; ++k, value += step) {
    const sPixelRect pixel = vertical ? sPixelRect{r.left, r.bottom - k - 1, r.right, r.bottom - k}
                                      : sPixelRect{r.left + k, r.top, r.left + k + 1, r.bottom};
    Vyk::colormap::RGB color;
    const bool has = map.GetColor(value, color);
    strip(pixel, has, has ? color.ToColorRef() : 0);
  }
}

sColorScaleLayout CColorScale::LayoutAt(const sPixelPoint& topLeft, const Vyk::colormap::colormap& map,
                                        const CColorLegend& legend, const Vyk::colormap::colorvaluemapping& mapping,
                                        const IColorScaleLabel& label) const {
  const double s = sizeFactor;
  const int32_t across = Trunc(legend.width * s);
  const int32_t along = Trunc(legend.height * s);
  const bool vertical = orientation != kHorizontal;
  const sPixelRect rect = vertical ? sPixelRect{topLeft.x, topLeft.y, topLeft.x + across, topLeft.y + along}
                                   : sPixelRect{topLeft.x, topLeft.y, topLeft.x + along, topLeft.y + across};
  return Layout(rect, map, legend, mapping, label);
}

sColorScaleLayout CColorScale::Layout(const sPixelRect& legendRect, const Vyk::colormap::colormap& given,
                                      const CColorLegend& legend, const Vyk::colormap::colorvaluemapping& mapping,
                                      const IColorScaleLabel& label) const {
  sColorScaleLayout out;
  const double s = sizeFactor;
  auto scaled = [s](int32_t value) { return Trunc(value * s); };
  out.vertical = orientation != kHorizontal;
  out.legendRect = legendRect;
  out.map = reverse ? given.Reversed() : given;
  const Vyk::colormap::colormap& map = out.map;
  const auto& segments = map.Segments();
  const std::size_t n = segments.size();

  // The bar inside the margins; a horizontal bar turns its margins with it.
  sPixelRect& bar = out.barRect;
  if (out.vertical) {
    bar = {legendRect.left + scaled(legend.marginLeft), legendRect.top + scaled(legend.marginTop),
           legendRect.right - scaled(legend.marginRight), legendRect.bottom - scaled(legend.marginBottom)};
  } else {
    bar = {legendRect.left + scaled(legend.marginBottom), legendRect.top + scaled(legend.marginLeft),
           legendRect.right - scaled(legend.marginTop), legendRect.bottom - scaled(legend.marginRight)};
  }
  if (n == 0) return {};

  // Each segment's start and end in pixels along the bar, gaps included.
  const int32_t length = out.vertical ? bar.bottom - bar.top : bar.right - bar.left;
  const int32_t gaps = Trunc(static_cast<double>(n - 1) * legend.space * s);
  const int32_t available = length - gaps;
  std::vector<std::pair<int32_t, int32_t>> spans;
  if (available > 0) {
    int32_t gap = 0;
    if (legend.segmentSizeMode == CColorLegend::kSizeSpread) {
      const int32_t each = Trunc(static_cast<double>(available) / static_cast<double>(n));
      for (std::size_t i = 0; i < n; ++i) {
        const int32_t start = Trunc(static_cast<double>(i) * each) + gap;
        spans.emplace_back(start, start + each);
        gap = Trunc(gap + legend.space * s);
      }
    } else {
      double minimum = 0, maximum = 0;
      map.GetRange(minimum, maximum);
      const double perPixel = (maximum - minimum) / available;
      if (perPixel != 0 && std::isfinite(perPixel)) {
        for (const auto& segment : segments) {
          spans.emplace_back(Trunc((segment.fromValue - minimum) / perPixel) + gap,
                             Trunc((segment.toValue - minimum) / perPixel) + gap);
          gap = Trunc(gap + legend.space * s);
        }
      }
    }
  }
  if (spans.size() != n) return {};

  out.backgroundShown = legend.backgroundShown;
  out.backgroundColor = legend.backgroundColor;
  for (std::size_t i = 0; i < n; ++i) {
    const auto [start, end] = spans[i];
    sScaleSegment box;
    box.rect = out.vertical ? sPixelRect{bar.left, bar.bottom - end, bar.right, bar.bottom - start}
                            : sPixelRect{bar.left + start, bar.top, bar.left + end, bar.bottom};
    box.fromValue = segments[i].fromValue;
    box.toValue = segments[i].toValue;
    box.length = end - start;
    box.highlighted = static_cast<int64_t>(i) == highlightedSegment;
    out.segments.push_back(box);
  }

  out.font = legend.font;
  out.font.height = scaled(legend.font.height);
  if (!legend.textShown) return out;

  auto colorOf = [&](double mapValue) {
    if (legend.textColorMode != CColorLegend::kTextSegment && legend.textColorMode != CColorLegend::kTextInverseSegment)
      return legend.textColor;
    Vyk::colormap::RGB color;
    if (!map.GetColor(mapValue, color)) return legend.textColor;
    const uint32_t ref = color.ToColorRef();
    return legend.textColorMode == CColorLegend::kTextInverseSegment ? ~ref & 0xC0C0C0u : ref;
  };
  uint32_t fromAlign = 0, toAlign = 0;
  if (out.vertical) {
    fromAlign = HorizontalAlign(legend.textAlign) | kTextAlignBottom;
    toAlign = HorizontalAlign(legend.textAlign) | kTextAlignTop;
  } else if (legend.textAlign == CColorLegend::kAlignCenter) {
    fromAlign = toAlign = kTextAlignCenter | kTextAlignTop;
  } else if (legend.textAlign == CColorLegend::kAlignRight) {
    fromAlign = kTextAlignRight | kTextAlignTop;
    toAlign = kTextAlignLeft | kTextAlignTop;
  } else {
    fromAlign = kTextAlignLeft | kTextAlignTop;
    toAlign = kTextAlignRight | kTextAlignTop;
  }
  const int32_t offset = scaled(legend.textOffset);
  double previousFrom = 0, previousTo = 0;
  for (std::size_t i = 0; i < n; ++i) {
    const auto& segment = segments[i];
    const sPixelRect& r = out.segments[i].rect;
    const sPixelPoint fromPoint = out.vertical ? sPixelPoint{r.left + offset, r.bottom} : sPixelPoint{r.left, r.top + offset};
    const sPixelPoint toPoint = out.vertical ? sPixelPoint{r.left + offset, r.top} : sPixelPoint{r.right, r.top + offset};
    double value = 0;
    if (mapping.FromMap(segment.fromValue, value)) previousFrom = value;
    out.texts.push_back({label.Format(previousFrom), fromPoint, fromAlign, colorOf(segment.fromValue)});
    const bool last = i + 1 == n;
    if (segment.fromColor != segment.toColor && (last || segment.toValue != segments[i + 1].fromValue)) {
      if (mapping.FromMap(segment.toValue, value)) previousTo = value;
      out.texts.push_back({label.Format(previousTo), toPoint, toAlign, colorOf(segment.toValue)});
    }
  }
  return out;
}

void CColorScale::Draw(Vyk::Canvas::CDrawContext* dc, const sPixelRect& legendRect, const Vyk::colormap::colormap& map,
                       const CColorLegend& legend, const Vyk::colormap::colorvaluemapping& mapping,
                       const IColorScaleLabel& label) const {
  if (dc) Paint(*dc, Layout(legendRect, map, legend, mapping, label));
}

void CColorScale::DrawAt(Vyk::Canvas::CDrawContext* dc, const sPixelPoint& topLeft, const Vyk::colormap::colormap& map,
                         const CColorLegend& legend, const Vyk::colormap::colorvaluemapping& mapping,
                         const IColorScaleLabel& label) const {
  if (dc) Paint(*dc, LayoutAt(topLeft, map, legend, mapping, label));
}

void CColorScale::Paint(Vyk::Canvas::CDrawContext& dc, const sColorScaleLayout& layout) {
  using namespace Vyk::Canvas;
  if (layout.Empty()) return;
  auto rectOf = [](const sPixelRect& r) { return RECT{r.left, r.top, r.right, r.bottom}; };
  if (layout.backgroundShown) dc.FillRect(rectOf(layout.legendRect), CBrush(layout.backgroundColor));
  for (const sScaleSegment& segment : layout.segments) {
    layout.ForEachStrip(segment, [&](const sPixelRect& strip, bool hasColour, uint32_t colour) {
      if (hasColour) dc.FillRect(rectOf(strip), CBrush(colour));
    });
    if (segment.highlighted) {
      const CBrush previous = dc.SelectBrush(CBrush::NullBrush());
      dc.Rectangle(segment.rect.left, segment.rect.top, segment.rect.right, segment.rect.bottom);
      dc.SelectBrush(previous);
    }
  }
  if (layout.texts.empty()) return;
  const sLogFont& f = layout.font;
  const CFont font(f.Face(), f.height, f.weight, f.italic != 0, f.underline != 0, f.escapement);
  for (const sScaleText& text : layout.texts) {
    const CFont previousFont = dc.SelectFont(font);
    const COLORREF previousColour = dc.SetTextColor(text.color);
    const int previousMode = dc.SetBkMode(TRANSPARENT);
    const unsigned previousAlign = dc.SetTextAlign(text.align);
    dc.TextOut(text.at.x, text.at.y, text.text);
    dc.SetTextAlign(previousAlign);
    dc.SetBkMode(previousMode);
    dc.SetTextColor(previousColour);
    dc.SelectFont(previousFont);
  }
}

}  // namespace Vyk::Color
