#pragma once
// Vyk::Color::CColorScale, the colour bar: segment rectangles coloured in one-pixel strips,
// optionally a background, an outline around a highlighted segment and value labels at the
// segment ends. (The file is not named ColorScale.h: the foundation's older gradient scale has
// that name.)
//
// The bar is computed first as a layout, pure arithmetic on pixels: the rectangles, the strips
// with their colours, and the label texts with their points, alignments and colours. Drawing
// paints exactly what the layout holds, in its order: background, strips, outline, texts.

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "ColorLegend.h"
#include "ColorMap.h"
#include "ColorScaleLabel.h"
#include "ColorValueMapping.h"

namespace Vyk::Canvas {
class CDrawContext;
}

namespace Vyk::Color {

// Device pixels; right and bottom are exclusive, as in the drawing layer.
struct sPixelRect {
  int32_t left = 0;
  int32_t top = 0;
  int32_t right = 0;
  int32_t bottom = 0;
  bool operator==(const sPixelRect&) const = default;
};

struct sPixelPoint {
  int32_t x = 0;
  int32_t y = 0;
  bool operator==(const sPixelPoint&) const = default;
};

// Text alignment flags of the drawing layer: horizontal part | vertical part.
enum : uint32_t {
  kTextAlignLeft = 0,
  kTextAlignRight = 2,
  kTextAlignCenter = 6,
  kTextAlignTop = 0,
  kTextAlignBottom = 8,
};

struct sScaleSegment {
  sPixelRect rect;
  double fromValue = 0;  // map values at the first and past the last strip
  double toValue = 0;
  int32_t length = 0;  // pixels along the bar, one strip each
  bool highlighted = false;
};

struct sScaleText {
  std::string text;
  sPixelPoint at;
  uint32_t align = 0;
  uint32_t color = 0;  // 0x00BBGGRR
  bool operator==(const sScaleText&) const = default;
};

// What a colour bar draws. Empty (no segments, no background, no texts) when nothing is drawn.
struct sColorScaleLayout {
  sPixelRect legendRect;
  sPixelRect barRect;
  bool vertical = true;
  bool backgroundShown = false;
  uint32_t backgroundColor = 0;
  std::vector<sScaleSegment> segments;
  std::vector<sScaleText> texts;
  sLogFont font;  // the legend's font, its height multiplied by the size factor
  Vyk::colormap::colormap map;  // the map the strips are coloured from (reversed when the bar is)

  bool Empty() const { return segments.empty(); }
  // Calls strip(rect, hasColour, colour) for each one-pixel strip of the segment in drawing
  // order: from the bottom row upwards (vertical) or the left column rightwards. A strip whose
  // value has no colour in the map is to stay unfilled (hasColour false).
  void ForEachStrip(const sScaleSegment& segment,
                    const std::function<void(const sPixelRect&, bool, uint32_t)>& strip) const;
};

class CColorScale {
 public:
  enum : int32_t { kHorizontal = 0, kVertical = 1 };

  virtual ~CColorScale() = default;

  // The bar in the legend rectangle.
  sColorScaleLayout Layout(const sPixelRect& legendRect, const Vyk::colormap::colormap& map,
                           const CColorLegend& legend, const Vyk::colormap::colorvaluemapping& mapping,
                           const IColorScaleLabel& label) const;
  // The bar with its top-left corner at the point: vertical, width x height of the legend
  // (times the size factor, truncated); horizontal, height x width.
  sColorScaleLayout LayoutAt(const sPixelPoint& topLeft, const Vyk::colormap::colormap& map,
                             const CColorLegend& legend, const Vyk::colormap::colorvaluemapping& mapping,
                             const IColorScaleLabel& label) const;

  // Lay the bar out as above and paint it into the device context (null: nothing).
  void Draw(Vyk::Canvas::CDrawContext* dc, const sPixelRect& legendRect, const Vyk::colormap::colormap& map,
            const CColorLegend& legend, const Vyk::colormap::colorvaluemapping& mapping,
            const IColorScaleLabel& label) const;
  void DrawAt(Vyk::Canvas::CDrawContext* dc, const sPixelPoint& topLeft, const Vyk::colormap::colormap& map,
              const CColorLegend& legend, const Vyk::colormap::colorvaluemapping& mapping,
              const IColorScaleLabel& label) const;

  // Paints a layout: the legend rectangle filled with the background colour when it is shown;
  // then segment by segment its strips (those with a colour) and, around a highlighted segment,
  // an outline in the context's pen with no fill; then the texts, each in the layout's font and
  // its own colour and alignment on a transparent background. The context's pen, brush, font,
  // text colour, background mode and text alignment are as they were afterwards. An empty
  // layout paints nothing.
  static void Paint(Vyk::Canvas::CDrawContext& dc, const sColorScaleLayout& layout);

  int32_t orientation = kVertical;
  bool reverse = false;
  int32_t highlightedSegment = -1;
  float sizeFactor = 1.0f;
};

}  // namespace Vyk::Color
