#pragma once
// The preview of the colour-map pages: the colour map stretched over the page's range and drawn
// as the colour bar the views show, in the legend the program writes beside the colour map
// ("legend_dredging.xml" in the map's folder) when that file is there, otherwise in a plain
// legend that fills the preview.

#include <string>

#include "Image.h"

namespace Vyk::OptionPages {

inline constexpr const char* kPreviewLegendName = "legend_dredging.xml";

struct sPreviewRequest {
  std::string colourMapFile;  // a ".clr" or ".xml" colour map; empty or unreadable: no bar
  double minimum = 0.0, maximum = 10.0;
  bool swap = false;  // the colours run the other way
  int valueKind = 0;  // the property's value kind, for the labels
};

struct sPreview {
  Canvas::CImage image;
  bool barDrawn = false;     // the map was read and the bar painted
  bool legendLoaded = false;  // the legend came from the file beside the map
};

// Paints the preview into a white width x height image.
sPreview PaintColourScalePreview(int width, int height, const sPreviewRequest& request);

}  // namespace Vyk::OptionPages
