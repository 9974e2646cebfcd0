/*
 * Loads a colour map, finds a legend for it, stretches the map over the requested range and paints
 * the resulting bar into a white image. Each step that fails returns the image as it stands, so
 * the caller always gets one to show and reads from the flags how far it came.
 */
#include "ColourScalePreview.h"

#include <algorithm>
#include <filesystem>

#include "ColorLegend.h"
#include "ColorLegendFile.h"
#include "ColorMap.h"
#include "ColorMapFile.h"
#include "ColorScaleBar.h"
#include "ColorValueMapping.h"
#include "DrawContext.h"
#include "GridColorScaleLabel.h"

namespace Vyk::OptionPages {

sPreview PaintColourScalePreview(int width, int height, const sPreviewRequest& request) {
  sPreview preview;
  // At least 1 x 1, even when the page has no size yet.
  preview.image = Canvas::CImage(std::max(width, 1), std::max(height, 1));
  preview.image.Clear(0xFFFFFFFF);
  if (request.colourMapFile.empty()) return preview;
  Vyk::colormap::colormap map;
  if (!Vyk::colormap::colormapfile(map).Load(request.colourMapFile)) return preview;

  Color::CColorLegend legend;
  const std::filesystem::path legendPath =
      std::filesystem::path(request.colourMapFile).parent_path() / kPreviewLegendName;
  // With the error code, a path that cannot be examined counts as no legend instead of throwing.
  std::error_code ec;
  if (std::filesystem::is_regular_file(legendPath, ec))
    preview.legendLoaded = Color::CColorLegendFile(legend).Load(legendPath.string());
  if (!preview.legendLoaded) {
    // A third of the width, held between 8 and 40: 90 gives 30, 300 gives 40.
    legend.width = std::max(8, std::min(40, width / 3));
    legend.height = std::max(8, height - 8);
  }
  // The preview shows the whole bar: a legend taller than the preview is cut to it.
  legend.height = std::min(legend.height, std::max(8, height - 8));

  Vyk::colormap::colorvaluemapping mapping(map);
  mapping.SetEnabled(true);
  // Puts the limits in ascending order; only swap turns the colours round.
  mapping.SetValueRange(std::min(request.minimum, request.maximum), std::max(request.minimum, request.maximum));
  Color::CColorScale scale;
  scale.reverse = request.swap;
  const DisplayManagers::CGridColorScaleLabel label(2, request.valueKind);
  Canvas::CDrawContext dc(&preview.image);
  const Color::sColorScaleLayout layout = scale.LayoutAt({4, 4}, map, legend, mapping, label);
  // legendLoaded may already be true here while barDrawn stays false.
  if (layout.Empty()) return preview;
  Color::CColorScale::Paint(dc, layout);
  preview.barDrawn = true;
  return preview;
}

}  // namespace Vyk::OptionPages
