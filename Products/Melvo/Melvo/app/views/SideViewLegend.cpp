/*
 * Finds and reads the file that gives a colour bar its look, then places the bar and paints a
 * colour map into it. PathFor picks the file, Load fills the legend that Place measures, and Draw
 * asks Place for its rectangle, so nothing is painted before a Load has succeeded.
 */
#include "SideViewLegend.h"

#include <algorithm>
#include <filesystem>
#include <system_error>

#include "ColorLegendFile.h"
#include "ColorScaleLabel.h"
#include "ColorValueMapping.h"
#include "DataFolders.h"
#include "MelvoDoc.h"
#include "PathHelpers.h"

namespace Vyk {

std::string CSideViewLegend::DefaultPath() { return JoinPath(DataDirectory(), kFileName); }

std::string CSideViewLegend::PathFor(const std::string& colourMap) {
  const std::string written = CMelvoDoc::DredgingLegendPath(colourMap);
  std::error_code error;
  return !written.empty() && std::filesystem::is_regular_file(written, error) ? written : DefaultPath();
}

bool CSideViewLegend::Load(const std::string& path) {
  Color::CColorLegend legend;
  Color::CColorLegendFile file(legend);
  m_loaded = file.Load(path);
  // After a failed load the former look stays in m_legend, but m_loaded keeps it from being drawn.
  if (m_loaded) m_legend = legend;
  return m_loaded;
}

Color::sPixelRect CSideViewLegend::Place(int width, int height) const {
  if (!m_loaded || width < kMinimumViewSize || height < kMinimumViewSize) return {};
  const int barWidth = std::clamp(m_legend.width, 1, width);
  // The view is at least 300 high here, so the upper bound is at least 270 and clamp's range is
  // valid: a legend of 400 in a view of 300 becomes 270.
  const int barHeight = std::clamp(m_legend.height, 1, height - kHeightMargin);
  return {width - barWidth, kTop, width, kTop + barHeight};
}

void CSideViewLegend::Draw(Canvas::CDrawContext& dc, int width, int height, const colormap::colormap& map) const {
  const Color::sPixelRect rect = Place(width, height);
  if (rect.right <= rect.left) return;
  colormap::colorvaluemapping mapping(map);  // disabled: the bar's values are the map's own
  Color::IColorScaleLabel label;
  label.SetDecimals(2);
  Color::CColorScale scale;
  scale.orientation = Color::CColorScale::kVertical;
  scale.Draw(&dc, rect, map, m_legend, mapping, label);
}

}  // namespace Vyk
