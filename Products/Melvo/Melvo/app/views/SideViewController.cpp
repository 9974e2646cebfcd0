/*
 * Fills a graph with the soundings inside a slice box and edits their flags through shapes drawn
 * on that graph. A new box arrives as a hint, its footprint selects the soundings, and each line
 * file becomes one series with tables that lead from a plotted point back to its sounding. Edits
 * go the other way: the drawn shape becomes a strip in survey coordinates, flags change under it,
 * and hints make the views reload. While locked, the last edit is repeated on each new box and the
 * grid update is saved up until unlocking. The point buffer is read under its lock, which is
 * released before hints or messages go out.
 */
#include "SideViewController.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <functional>

#include "ColorMapFile.h"
#include "MelvoPointBuffer.h"
#include "PlaneGeometry.h"
#include "PointBufferLock.h"
#include "SpotSoundingCache.h"
#include "Unicode.h"
#include "VYKTime.h"
#include "ZLDIterator.h"

namespace Vyk {

using namespace GraphView;
using VYK::ZLD2::CZLDIterator;
using VYK::ZLD2::SZLDSounding;

namespace {

constexpr double kDegToRad = 0.017453292519943295;

// Uses to_chars because its output does not depend on the locale: 1234.5 with 4 decimals is
// "1234.5000". A number too long for the buffer gives an empty text.
std::string Fixed(double value, int decimals) {
  char buffer[64];
  const auto result = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, decimals);
  return std::string(buffer, result.ec == std::errc() ? result.ptr : buffer);
}

// String 211 filled without the process locale.
std::string PointText(double e, double n, double z, int beam, const std::string& time, const std::string& line) {
  return "E: " + Fixed(e, 4) + ", N: " + Fixed(n, 4) + ", Z: " + Fixed(z, 4) + " - Beam #: " + std::to_string(beam) +
         " - Time: " + time + " - Line: " + line;
}

}  // namespace

// In mode 3 the tenths are first turned back into a value of the range: with a range of 0 to 2,
// code 15000 arrives as 1500 and becomes 1.0. The codes -1 and 30001 land just outside the range
// and so take the underflow and overflow colours.
Canvas::COLORREF CColorScaleV2ForGraphView::ColorOf(double value) const {
  // In TPU mode the graph hands over a point's code in tenths (its 16-bit value / 10).
  if (m_mode == 3) value = m_minimum + (m_maximum - m_minimum) * (value * 10.0) / 30000.0;
  if (value < m_minimum) return m_underflow;
  if (value > m_maximum) return m_overflow;
  colormap::RGB rgb;
  if (!m_map.GetColor(value, rgb)) return 0;
  return rgb.ToColorRef();
}

CSideViewController::CSideViewController(CGraphModel& graph, CMelvoPointBuffer& buffer, CMelvoOptions& options,
                                         IUpdateHints& hints, ISideViewSite& site, CSpotSoundingCache& spots,
                                         const void* sender)
    : m_graph(graph), m_buffer(buffer), m_options(options), m_hints(hints), m_site(site), m_spots(spots),
      m_sender(sender) {
  auto scale = std::make_unique<CColorScaleV2ForGraphView>();
  // The graph takes ownership of the scale in the next step. The plain pointer is fetched before
  // the move, since the unique pointer is empty afterwards, and it stays usable as long as the
  // graph keeps this scale.
  m_colourScale = scale.get();
  m_graph.SetColorInterface(std::move(scale));
  LoadColourScale();
  m_showDisabledApplied = m_options.SliceViewShowDisabledPoints;
  // Holds the mode that the colour toggle returns to. It must not be 0, or the toggle could not
  // switch colouring on, so a start in solid colour remembers the gradient.
  m_rememberedMode = m_options.SliceViewPointColorMode != 0 ? m_options.SliceViewPointColorMode : 1;
}

CSideViewController::~CSideViewController() = default;

VYK::ZLD2::CZLD& CSideViewController::Model() { return m_buffer.Data().Model(); }

// The tables run parallel to the graph's series and points. A series or point without a sounding
// behind it gives nothing, which callers take as no hit.
std::optional<CSideViewController::sSoundingRef> CSideViewController::FindPoint(int series, size_t index) const {
  if (series < 0 || static_cast<size_t>(series) >= m_points.size()) return std::nullopt;
  const auto& refs = m_points[static_cast<size_t>(series)];
  if (index >= refs.size()) return std::nullopt;
  return refs[index];
}

int CSideViewController::SeriesOfLineFile(int lineFile) const {
  const auto it = m_seriesOfFile.find(lineFile);
  return it == m_seriesOfFile.end() ? -1 : it->second;
}

// Packs a value into 16 bits: 0 to 30000 across the range, -1 below it and 30001 above it. With a
// minimum of 0 and a width of 2, the value 0.5 becomes 7500. A range of almost no width is caught
// before the division and gives 0.
int16_t CSideViewController::TpuCode(double value, double minimum, double width) {
  if (value < minimum) return -1;
  if (value > minimum + width) return 30001;
  if (width <= 1e-7) return 0;
  return static_cast<int16_t>((value - minimum) / width * 30000.0);
}

void CSideViewController::LoadColourScale() {
  colormap::colormap map;
  colormap::colormapfile file(map);
  if (m_options.SliceViewPointColorMode == 3) {
    // The option may hold an index outside the table, so it is clamped before use.
    const int index = std::clamp(m_options.TPETypeProperty, 0, CMelvoOptions::kTpuRangeCount - 1);
    const sLevelRange& range = m_options.TpuRanges[static_cast<size_t>(index)];
    // The map is reversed only after a successful load. If loading fails, the scale still receives
    // the range and the limit colours.
    if (file.Load(m_options.TPEColorMapFileName) && range.swap) map = map.Reversed();
    m_colourScale->Set(map, range.minimum, range.maximum, static_cast<Canvas::COLORREF>(m_options.TPEUnderflowColor),
                       static_cast<Canvas::COLORREF>(m_options.TPEOverflowColor));
  } else {
    const sLevelRange& range = m_options.LevelRanges[0];
    if (file.Load(m_options.ColorMapFileName) && range.swap) map = map.Reversed();
    // Outside mode 3 the limit colours are fixed: red below the range and blue above it, as the
    // lowest byte is red.
    m_colourScale->Set(map, range.minimum, range.maximum, 0x0000FF, 0xFF0000);
  }
  m_colourScale->SetMode(m_options.SliceViewPointColorMode);
}

// --- hints ------------------------------------------------------------------------------------

void CSideViewController::OnUpdate(int hint, const CHintObject* object) {
  switch (hint) {
    case 8:
      LoadColourScale();
      ApplySliceStyles();
      m_site.Redraw();
      break;
    case 12:
      // Unlocking comes first because it can still deliver a saved-up grid update.
      SetLocked(false);
      ClearSeries();
      m_hasBox = false;
      m_site.Redraw();
      break;
    case 13: SetLocked(false); break;
    case 14:
      SetLocked(false);
      m_loading = true;
      // While this controller sends hints about its own edit, m_keepZoom is set, so a reload
      // caused by them keeps the user's zoom. Other loads go back to fitting the box.
      if (!m_keepZoom) m_userZoomed = false;
      ClearSeries();
      m_site.Redraw();
      break;
    case 15: m_loading = false; break;
    case kHintSliceBoxChanged: {
      auto* box = dynamic_cast<const CHintSelection*>(object);
      if (!box) break;
      // The box is copied, because later edits, fits and hints need it after this call.
      m_box = *box;
      m_hasBox = true;
      m_footprint.RemoveAll();
      // The footprint has room for four corners, so a larger count is cut off at four.
      for (int i = 0; i < box->pointCount && i < 4; ++i) m_footprint.AddPoint(box->footprintX[i], box->footprintY[i]);
      if (m_locked) {
        // The locked edit repeats on the new slice; the other views reload with this hint.
        m_inBoxHint = true;
        if (m_lockMode == kLockWindow) ApplyWindow(m_lockWindow, m_lockDisable);
        if (m_lockMode == kLockPolygon) ApplyPolygon(m_lockPolygon, m_lockDisable);
        m_inBoxHint = false;
      }
      // Loaded after the repeated edit, so the slice shows the flags as they are now.
      LoadSlice();
      break;
    }
    case kHintSliceCannotMove: StopAutoMove(); break;
    case 36:
      // Here the setting travels from the graph to the options; ApplySliceStyles takes it the
      // other way.
      m_options.SliceViewShowGrid = m_graph.Styles().showGrid;
      m_showDisabledApplied = m_options.SliceViewShowDisabledPoints;
      break;
    case 37: {
      // Showing or hiding disabled soundings changes which points are loaded, so the slice must be
      // read again. Other option changes get by with new colours and styles.
      const bool reload = m_options.SliceViewShowDisabledPoints != m_showDisabledApplied;
      LoadColourScale();
      ApplySliceStyles();
      if (reload && m_hasBox) LoadSlice();
      m_site.Redraw();
      m_showDisabledApplied = m_options.SliceViewShowDisabledPoints;
      break;
    }
    case 101: ApplySliceStyles(); break;
    case CGraphModel::kPicked:
      // A picked point arrives as a hint from the graph, and its series and point numbers lead to
      // the sounding.
      if (auto* pick = dynamic_cast<const CGraphHintPick*>(object)) ShowPointInformation(pick->series, static_cast<size_t>(pick->point));
      break;
    default: break;
  }
}

// The graphs and the tables indexed by their numbers go together; a table left behind would lead a
// new point to an old sounding.
void CSideViewController::ClearSeries() {
  m_graph.RemoveGraphs(0, -1, -1);
  m_seriesOfFile.clear();
  m_fileOfSeries.clear();
  m_points.clear();
  m_plotted = 0;
}

// Looks a ping's line file up through its system and remembers the answer, since many soundings
// share a ping. In the table -2 means not looked up yet and -1 means none found, so a failed
// lookup is not repeated. LoadSlice calls this under the read lock.
int CSideViewController::LineFileOfPing(int32_t ping) {
  if (ping < 0) return -1;
  auto& model = Model();
  // A changed number of pings makes the stored answers worthless, so the whole table starts again.
  if (m_lineFileOfPing.size() != static_cast<size_t>(model.GetPingCount()))
    m_lineFileOfPing.assign(static_cast<size_t>(model.GetPingCount()), -2);
  if (static_cast<size_t>(ping) >= m_lineFileOfPing.size()) return -1;
  int& file = m_lineFileOfPing[static_cast<size_t>(ping)];
  if (file == -2) {
    file = -1;
    int32_t system, transducer, v1, v2, first, last;
    double time, tide;
    if (model.GetPing(ping, system, transducer, v1, v2, time, tide, first, last)) {
      int32_t lineFile, id, type;
      double pipe;
      std::string name;
      if (model.GetSystem(system, lineFile, id, type, pipe, name)) file = lineFile;
    }
  }
  return file;
}

// Fits the view to the box with a margin: dividing by 1.7 instead of 2 makes the view about 18
// percent larger than the box. Heights from -30 to -10 with a centreY of 4 and an exaggeration of
// 2 put the middle at -20 + 4 / 2 = -18. A box height of 34 then gives a half height of 17 / 1.7 =
// 10, so the view runs from -28 to -8.
void CSideViewController::WorldForBox() {
  double low = m_buffer.MinValidHeight(), high = m_buffer.MaxValidHeight();
  // The range of valid heights is empty when nothing is enabled, and too narrow when disabled
  // soundings are shown too; both cases take the range over all heights.
  if (low == CMelvoPointBuffer::kEmptyLow || high == CMelvoPointBuffer::kEmptyHigh ||
      m_options.SliceViewShowDisabledPoints) {
    low = m_buffer.MinHeight();
    high = m_buffer.MaxHeight();
  }
  // An inverted range means there are no heights at all, and the view is then placed around zero.
  if (low > high) low = high = 0.0;
  // An exaggeration of zero or less would break the divisions below and counts as 1.
  const double ve = m_options.VerticalExaggeration > 0.0 ? m_options.VerticalExaggeration : 1.0;
  const double mid = (low + high) / 2.0;
  const double y = mid + m_box.centreY / ve;
  const double halfHeight = (m_box.height / ve) / 1.7;
  const double halfWidth = m_box.width / 1.7;
  m_graph.SetVerticalExaggeration(ve);
  m_graph.SetWorldRect(-halfWidth, y - halfHeight, halfWidth, y + halfHeight);
}

// Replaces the plotted soundings with those inside the current footprint. It returns false when
// there is no box or no usable footprint; a slice without soundings still returns true.
bool CSideViewController::LoadSlice() {
  ClearSeries();
  if (!m_hasBox) return false;
  // The footprint, cut with the loaded area by the clip mode.
  const bool clip = m_options.SliceClipMode == 1 || (m_options.SliceClipMode == 0 && !m_site.HasScrollLine());
  m_clipped = false;
  // Both shapes need at least three corners to enclose an area, otherwise the footprint stays
  // uncut.
  if (clip && m_buffer.AreaPolygon().GetCount() >= 3 && m_footprint.GetCount() >= 3) {
    CRealPolygon cut;
    IntersectPolygons(m_footprint, m_buffer.AreaPolygon(), cut);
    // The cut footprint replaces the stored one, and m_clipped tells ApplyStrip to cut edits by
    // the same area.
    m_footprint = cut;
    m_clipped = true;
  }
  // The box lies outside the loaded area. The view stays empty, but the lock outline is still
  // brought up to date.
  if (m_footprint.GetCount() < 3) {
    UpdateLockSeries();
    m_site.Redraw();
    return false;
  }
  // A view the user has zoomed is left alone, so stepping through slices keeps the chosen section
  // in sight.
  if (!m_userZoomed) WorldForBox();

  const bool showDisabled = m_options.SliceViewShowDisabledPoints;
  const int mode = m_options.SliceViewPointColorMode;
  const int rangeIndex = std::clamp(m_options.TPETypeProperty, 0, CMelvoOptions::kTpuRangeCount - 1);
  const double tpuMinimum = m_options.TpuRanges[static_cast<size_t>(rangeIndex)].minimum;
  const double tpuWidth = m_options.TpuRanges[static_cast<size_t>(rangeIndex)].maximum - tpuMinimum;
  // The box centre is stored relative to the area centre, and its Z is the northing here, not a
  // height.
  const double cx = m_box.centreX + m_buffer.AreaCentreX(), cy = m_box.centreZ + m_buffer.AreaCentreY();
  const double cosHeading = std::cos(m_box.heading * kDegToRad), sinHeading = std::sin(m_box.heading * kDegToRad);
  // A step loads about as many soundings as the slice before.
  {
    // Held over the whole iteration and released at the end of this block, before messages are
    // posted and the view is redrawn.
    CPointBufferReadLock reader(m_buffer.DataLock());
    auto& model = Model();
    if (model.IsOpen()) {
      const bool tpe = model.IsTpeEnabled();
      CZLDIterator it(model);
      it.SetPolygon(m_footprint, false);
      SZLDSounding s;
      for (bool ok = it.First(s); ok; ok = it.Next(s)) {
        // The lowest flag bit marks a disabled sounding. It is skipped, or plotted as a marked
        // point when disabled ones are shown.
        const bool disabled = (s.flags & 1) != 0;
        if (disabled && !showDisabled) continue;
        // The offset across the box: (dx, dy) turned counter-clockwise by the heading.
        const double dx = (s.x - cx) * cosHeading - (s.y - cy) * sinHeading;
        const int lineFile = LineFileOfPing(s.ping);
        int series;
        const auto found = m_seriesOfFile.find(lineFile);
        // The first sounding of a line file creates its series, and later ones find it through the
        // map. Soundings whose file is unknown share one series under the key -1.
        if (found == m_seriesOfFile.end()) {
          const int key = m_graph.GraphCount() + 1;
          series = m_graph.AddGraph(0, key, key, kVisible | kSelectable | kForeground | kColourInterface,
                                    static_cast<uint32_t>(lineFile), 0, 1.0);
          m_seriesOfFile[lineFile] = series;
          // Series numbers come from the graph and can skip a place in this table; the gap is
          // filled with -1, meaning no line file.
          m_fileOfSeries.resize(static_cast<size_t>(series) + 1, -1);
          m_fileOfSeries[static_cast<size_t>(series)] = lineFile;
          if (mode == 3) m_graph.GetGraph(series).values.reserve(64);
        } else {
          series = found->second;
        }
        Graph& graph = m_graph.GetGraph(series);
        const size_t index = graph.points.size();
        graph.points.push_back({static_cast<uint8_t>(kPointPresent | kPointVisible | (disabled ? kPointMarked : 0)),
                                static_cast<float>(dx), static_cast<float>(s.height)});
        // The points are appended directly and not through the graph's AddPoint, so the bounds
        // must be marked as outdated by hand.
        graph.boundsValid = false;
        if (mode == 3) {
          double v = 0.0;
          if (tpe)
            v = m_options.TPETypeProperty == 0 ? s.tpeH : m_options.TPETypeProperty == 1 ? s.tpeV : 0.0;
          else
            v = model.GetSoundingValue(s.sectionId, s.index, 2);
          // Pads the values up to the new point's index, so that value and point keep the same
          // number even if earlier points had no value.
          graph.values.resize(index, 0);
          graph.values.push_back(TpuCode(v, tpuMinimum, tpuWidth));
        }
        if (m_points.size() <= static_cast<size_t>(series)) m_points.resize(static_cast<size_t>(series) + 1);
        // Added in the same order as the graph's points, which is what lets FindPoint use a picked
        // index directly.
        m_points[static_cast<size_t>(series)].push_back({s.sectionId, s.index});
      }
    }
  }
  m_plotted = 0;
  for (const auto& refs : m_points) m_plotted += refs.size();
  // During automatic movement this request is left out at each step; StopAutoMove posts it once at
  // the end.
  if (!m_site.LineColoursAssigned() && m_autoMove == kMovingNone) m_site.PostMainMessage(kMessageAssignColours, "");
  UpdateLockSeries();
  ApplySliceStyles();
  m_site.Redraw();
  return true;
}

// --- edits ------------------------------------------------------------------------------------

CRealPolygon CSideViewController::StripAcross(double left, double right) const {
  // From the box's frame (across, along) into survey coordinates: turned back by the heading
  // and moved to the box centre.
  const double half = m_box.length / 2.0;
  // The strip takes its width from the drawn shape and its length from the whole box: left -2,
  // right 3 and a length of 10 give the corners (-2, -5), (3, -5), (3, 5) and (-2, 5).
  const double corners[4][2] = {{left, -half}, {right, -half}, {right, half}, {left, half}};
  const double cx = m_box.centreX + m_buffer.AreaCentreX(), cy = m_box.centreZ + m_buffer.AreaCentreY();
  CRealPolygon strip;
  for (const auto& c : corners) {
    double x = c[0], y = c[1];
    // Turned about the origin first and moved to the centre afterwards; the other order would
    // swing the strip around the survey's origin.
    RotatePoint(x, y, -m_box.heading);
    strip.AddPoint(x + cx, y + cy);
  }
  return strip;
}

// Cuts the strip down to the footprint and, for a clipped slice, to the loaded area, so that an
// edit stays within what the slice covers. The callback makes the actual change and reports
// whether a flag changed. Without an overlap or a change nothing is sent and the result is false.
bool CSideViewController::ApplyStrip(const CRealPolygon& stripIn,
                                     const std::function<bool(const CRealPolygon&)>& change) {
  CRealPolygon strip;
  if (m_footprint.GetCount() < 3) return false;
  IntersectPolygons(stripIn, m_footprint, strip);
  if (m_clipped && strip.GetCount() >= 3) {
    CRealPolygon cut;
    IntersectPolygons(strip, m_buffer.AreaPolygon(), cut);
    strip = cut;
  }
  if (strip.GetCount() < 3) return false;
  bool changed;
  {
    // The lock ends with this block, before Refreshed sends hints: these can lead back into
    // LoadSlice, which takes the lock itself.
    CPointBufferReadLock reader(m_buffer.DataLock());
    changed = change(strip);
  }
  if (!changed) return false;
  double minX, minY, maxX, maxY;
  strip.GetExtents(minX, minY, maxX, maxY);
  // This rectangle type has y growing upwards, with the larger y first.
  Refreshed(CRealRectPosUp(minX, maxY, maxX, minY));
  return true;
}

// Tells the other views about an edit. Unlocked, the grid under the rectangle is updated at once
// and hints 2 and 6 go out. Locked, the rectangle is added to the area saved for SetLocked and the
// box is announced again, so that the slice is reloaded.
void CSideViewController::Refreshed(const CRealRectPosUp& rect) {
  if (m_locked) {
    if (!m_accumulatedValid) {
      m_accumulated = rect;
      m_accumulatedValid = true;
    } else {
      // The union keeps the larger y in y1 and the smaller in y2: x from 0 to 10 joined with x
      // from 5 to 20 gives 0 to 20, and y from 8 down to 2 joined with y from 6 down to 1 gives 8
      // down to 1.
      m_accumulated = CRealRectPosUp(std::min(m_accumulated.x1, rect.x1), std::max(m_accumulated.y1, rect.y1),
                                     std::max(m_accumulated.x2, rect.x2), std::min(m_accumulated.y2, rect.y2));
    }
  }
  // Set around the hints, so that a reload they cause does not fit the view again.
  m_keepZoom = true;
  if (!m_locked) {
    m_site.UpdateZoomGrid(rect);
    m_hints.SendHint(2, nullptr, nullptr);
    m_hints.SendHint(6, nullptr, nullptr);
  } else if (!m_inBoxHint) {
    m_hints.SendHint(kHintSliceBoxChanged, &m_box, nullptr);
  }
  m_keepZoom = false;
}

bool CSideViewController::ApplyWindow(const CRealRect& window, bool disable) {
  m_site.Log(std::string(disable ? "Disable" : "Enable") + " points in 2d view");
  // The corners may come in either order. In the slice x is the offset across the box and becomes
  // the strip, while y is the height and goes to the flag change as a range.
  const double left = std::min(window.x1, window.x2), right = std::max(window.x1, window.x2);
  const double bottom = std::min(window.y1, window.y2), top = std::max(window.y1, window.y2);
  auto& data = m_buffer.Data();
  return ApplyStrip(StripAcross(left, right), [&](const CRealPolygon& strip) {
    return data.ChangeFlagsInHeightRange(strip, bottom, top, 1, disable);
  });
}

// The strip covers the polygon's full width and narrows the search; the drawn outline then decides
// within it. Fewer than three points enclose nothing and change nothing.
bool CSideViewController::ApplyPolygon(const std::vector<std::pair<double, double>>& polygon, bool disable) {
  m_site.Log(std::string(disable ? "Disable" : "Enable") + " points in 2d view");
  if (polygon.size() < 3) return false;
  double left = polygon[0].first, right = left;
  CRealPolygon drawn;
  for (const auto& [x, y] : polygon) {
    left = std::min(left, x);
    right = std::max(right, x);
    drawn.AddPoint(x, y);
  }
  const double cx = m_box.centreX + m_buffer.AreaCentreX(), cy = m_box.centreZ + m_buffer.AreaCentreY();
  const double angle = m_box.heading * kDegToRad;
  auto& data = m_buffer.Data();
  return ApplyStrip(StripAcross(left, right), [&](const CRealPolygon& strip) {
    // The outline is in the slice's own frame, so the centre and the heading go along to relate it
    // to the soundings' survey coordinates.
    return data.ChangeFlagsInRotatedPolygon(strip, drawn, cx, cy, angle, 1, disable);
  });
}

bool CSideViewController::EditByWindow(const CRealRect& window, bool disable) {
  if (m_loading) return false;
  // Remembered before the edit is applied, because applying it can send the box hint, whose
  // handling repeats whatever is stored here.
  if (m_locked) {
    m_lockMode = kLockWindow;
    m_lockWindow = window;
    m_lockDisable = disable;
    UpdateLockSeries();
  }
  return ApplyWindow(window, disable);
}

bool CSideViewController::EditByPolygon(const std::vector<std::pair<double, double>>& polygon, bool disable) {
  if (m_loading) return false;
  // Stored ahead of the edit for the same reason as in EditByWindow.
  if (m_locked) {
    m_lockMode = kLockPolygon;
    m_lockPolygon = polygon;
    m_lockDisable = disable;
    UpdateLockSeries();
  }
  return ApplyPolygon(polygon, disable);
}

// Locking starts without an edit to repeat and with an empty saved area. Unlocking delivers what
// the locked edits have saved up, as one grid update over their joined rectangle. A call that
// changes nothing returns at once and sends no hints.
void CSideViewController::SetLocked(bool locked) {
  if (locked == m_locked) return;
  if (locked) {
    m_locked = true;
    m_lockMode = kLockNone;
    m_accumulatedValid = false;
  } else {
    // Cleared before the hints go out, so that handling them no longer repeats the locked edit.
    m_locked = false;
    if (m_accumulatedValid) {
      m_keepZoom = true;
      m_site.UpdateZoomGrid(m_accumulated);
      m_hints.SendHint(2, nullptr, nullptr);
      m_hints.SendHint(6, nullptr, nullptr);
      m_keepZoom = false;
    }
    m_accumulatedValid = false;
    m_lockMode = kLockNone;
  }
  UpdateLockSeries();
}

// Redraws the outline of the remembered edit in a series of its own kind, created on first use.
// The old points go in either case, so an unlocked view ends up with an empty outline.
void CSideViewController::UpdateLockSeries() {
  int series = m_graph.FindGraph(kLockSeriesKind, -1, -1);
  if (series < 0) series = m_graph.AddGraph(kLockSeriesKind, 0, 0, kForeground, 0xFFFFFF, 0x10, 1.0);
  Graph& g = m_graph.GetGraph(series);
  g.points.clear();
  g.boundsValid = false;
  if (!m_locked) return;
  auto add = [&](double x, double y) { m_graph.AddPoint(series, x, y, true); };
  if (m_lockMode == kLockPolygon && !m_lockPolygon.empty()) {
    for (const auto& [x, y] : m_lockPolygon) add(x, y);
    // The first corner is repeated to close the line.
    add(m_lockPolygon.front().first, m_lockPolygon.front().second);
  } else if (m_lockMode == kLockWindow) {
    const CRealRect& w = m_lockWindow;
    add(w.x1, w.y1);
    add(w.x2, w.y1);
    add(w.x2, w.y2);
    add(w.x1, w.y2);
    add(w.x1, w.y1);
  }
}

// --- stepping ---------------------------------------------------------------------------------

void CSideViewController::StartAutoMove(int state) {
  if (state == kMovingNone) {
    StopAutoMove();
    return;
  }
  m_autoMove = state;
  // A delay below 1 is raised to 1. Changing direction while moving comes through here too and
  // starts the same timer id again.
  m_site.StartTimer(kAutoMoveTimer, std::max(1, static_cast<int>(m_options.AutoMoveDelay)));
}

// Does nothing when no movement runs, so callers need not check. Otherwise it asks for the line
// colours that LoadSlice left out on the way.
void CSideViewController::StopAutoMove() {
  if (m_autoMove == kMovingNone) return;
  m_autoMove = kMovingNone;
  m_site.PostMainMessage(kMessageAssignColours, "");
  m_site.StopTimer(kAutoMoveTimer);
}

void CSideViewController::OnTimer(int id) {
  // A tick that arrives after the movement was stopped is ignored.
  if (id != kAutoMoveTimer || m_autoMove == kMovingNone) return;
  const CHintPleaseMoveSelection move(m_autoMove == kMovingForward ? CHintPleaseMoveSelection::kForward
                                                                 : CHintPleaseMoveSelection::kBackward);
  // This only asks for a move. The new box comes back as kHintSliceBoxChanged and loads the slice,
  // or kHintSliceCannotMove ends the movement.
  m_hints.SendHint(kHintPleaseMoveSelection, &move, m_sender);
}

// A single step by hand ends the automatic movement first, so the two do not both move the box.
void CSideViewController::Step(int direction) {
  StopAutoMove();
  m_site.PostMainMessage(kMessageAssignColours, "");
  const CHintPleaseMoveSelection move(direction);
  m_hints.SendHint(kHintPleaseMoveSelection, &move, m_sender);
}

// --- points -----------------------------------------------------------------------------------

std::string CSideViewController::ShowPointInformation(int series, size_t index) {
  // A pick that no longer matches a sounding gives an empty text and changes nothing.
  const auto ref = FindPoint(series, index);
  if (!ref) return {};
  SZLDSounding s;
  std::string text;
  OptionPages::sSliceInfo info;
  {
    CPointBufferReadLock reader(m_buffer.DataLock());
    auto& model = Model();
    if (!model.GetSounding(ref->sectionId, ref->index, s)) return {};
    int32_t system, transducer, v1, v2, first, last;
    double time, tide;
    // The ping number is tested before the lookup. A sounding without a ping still shows its
    // position, with beam 0 and placeholders for time and line, and hasPing keeps its initial
    // value.
    if (s.ping < 0 || !model.GetPing(s.ping, system, transducer, v1, v2, time, tide, first, last)) {
      text = PointText(s.x, s.y, s.height, 0, "<unknown>", "<n/a>");
    } else {
      std::string line = "<n/a>";
      int32_t lineFile, id, type;
      double pipe;
      std::string systemName;
      // Each lookup that fails leaves the placeholder standing, so a missing system or line file
      // does not suppress the rest of the text.
      if (model.GetSystem(system, lineFile, id, type, pipe, systemName)) {
        std::string name, original, project, user, vessel;
        if (model.GetLineFile(lineFile, name, original, project, user, vessel)) {
          line = name;
          info.project = project;
          info.vessel = vessel;
        }
        info.system = systemName;
      }
      const CVYKTime when(time);
      text = PointText(s.x, s.y, s.height, s.beam, when.ToString(), line);
      info.hasPing = true;
      info.beam = s.beam;
      info.time = when.ToString();
      info.first = v1;
      info.second = v2;
      info.line = line;
    }
  }
  // Posted after the lock's block has ended, like the hint below.
  m_site.PostMainMessage(kMessageStatusText, text);
  if (m_site.IsExtendedInformationOpen()) {
    info.e = s.x;
    info.n = s.y;
    info.z = s.height;
    info.tpeH = s.tpeH;
    info.tpeV = s.tpeV;
    info.flags = s.flags;
    m_site.ShowSliceInfo(info);
  }
  // Sends the position in survey coordinates, since other views do not share this slice's frame.
  const CHintHighlightPoint highlight(s.x, s.y, s.height);
  m_hints.SendHint(kHintHighlightPoint, &highlight, m_sender);
  return text;
}

// Marks a plotted sounding as a spot sounding in the model and in the spot cache. It is refused
// while the zoom grid takes its points from another source, for an unknown point, and when the
// site's edit returns false.
bool CSideViewController::AddSpotSounding(int series, size_t index) {
  if (m_options.ZoomGridPointSource != 0) return false;
  const auto ref = FindPoint(series, index);
  if (!ref) return false;
  SZLDSounding s;
  {
    CPointBufferReadLock reader(m_buffer.DataLock());
    if (!Model().GetSounding(ref->sectionId, ref->index, s)) return false;
  }
  // Read before the bit is set in the next step; afterwards it would be true for every sounding.
  const bool wasSpot = (s.flags & CSpotSoundingCache::kSpot) != 0;
  s.flags |= CSpotSoundingCache::kSpot;
  // Asked outside the lock, so waiting for an answer does not hold the buffer. A refusal leaves
  // the model and the cache untouched, as s is a local copy.
  if (!m_site.EditSpotSounding(s)) return false;
  m_site.Log("Added spotsounding at (" + Fixed(s.x, 5) + ", " + Fixed(s.y, 5) + ", " + Fixed(s.height, 5) + ")");
  {
    CPointBufferReadLock reader(m_buffer.DataLock());
    Model().SetFlags(ref->sectionId, ref->index, s.flags);
    Model().FlushBlocks();
  }
  // A sounding that already is a spot sounding has its record in the cache: its flags change,
  // a second record would outlive its removal.
  if (!wasSpot || !m_spots.SetFlags(s.x, s.y, s.flags)) m_spots.Add(s.x, s.y, s.height, s.flags);
  m_hints.SendHint(2, nullptr, nullptr);
  m_hints.SendHint(6, nullptr, nullptr);
  return true;
}

// --- styles and commands ----------------------------------------------------------------------

void CSideViewController::ApplySliceStyles() {
  // Starts from the graph's present styles, so settings not named here survive.
  sGraphStyles styles = m_graph.Styles();
  styles.showGrid = m_options.SliceViewShowGrid;
  styles.background = static_cast<uint32_t>(m_options.SliceViewBackColor);
  styles.grid = static_cast<uint32_t>(m_options.SliceViewGridColor);
  styles.highlight = static_cast<uint32_t>(m_options.DisabledPointColor);
  styles.highlightOption = true;  // disabled soundings are the marked points
  styles.text = 0xFFFFFF;
  const bool big = m_options.SliceViewShowBigDots;
  // The extra size counts only together with big dots; on its own it has no effect.
  styles.defaultStyle = kStyleSquares | (big && m_options.SliceViewShowBigDotsExtraBig ? uint32_t{kStyleBigSquares} : 0u);
  const int mode = m_options.SliceViewPointColorMode;
  m_colourScale->SetMode(mode);
  // Modes 1 and 3 colour each point through the colour scale, while 0 and 2 give a series one
  // colour.
  m_graph.SetColouring(mode == 1 || mode == 3);
  for (int s = 0; s < m_graph.GraphCount(); ++s) {
    Graph& g = m_graph.GetGraph(s);
    // The lock outline keeps the colour and size it was created with.
    if (g.kind == kLockSeriesKind) continue;
    g.size = big ? 2.0 : 1.0;
    // The series number can lie beyond the table, for a series without a line file; it then counts
    // as file -1.
    const int file = static_cast<size_t>(s) < m_fileOfSeries.size() ? m_fileOfSeries[static_cast<size_t>(s)] : -1;
    g.colour = mode == 2 ? m_site.LineColour(file) : static_cast<uint32_t>(m_options.SliceViewPointColor);
  }
  // Without SetStyles' hint 101, which would apply the styles again.
  m_graph.SetStylesQuietly(styles);
}

// StateOf decides first, so a command shown as disabled cannot run by another route. The result
// tells whether the command was handled, not whether a setting changed: a cancelled colour choice
// still returns true.
bool CSideViewController::Execute(int command) {
  using namespace SideViewCommand;
  const sState state = StateOf(command);
  if (!state.enabled) return false;
  auto redraw = [&]() {
    ApplySliceStyles();
    m_site.Redraw();
  };
  switch (command) {
    case kZoomIn:
    case kZoomOut: {
      CRealRect world = m_graph.World();
      // Deflating by 10 percent zooms in, and the negative value inflates the rectangle to zoom
      // out.
      world.DeflatePercent(command == kZoomIn ? 10 : -10);
      m_graph.SetWorldRect(world.x1, world.y1, world.x2, world.y2);
      m_userZoomed = true;
      m_site.Redraw();
      return true;
    }
    case kBigDots: m_options.SliceViewShowBigDots = !m_options.SliceViewShowBigDots; redraw(); return true;
    case kGridLines: m_options.SliceViewShowGrid = !m_options.SliceViewShowGrid; redraw(); return true;
    case kPan: m_tool = kToolPan; return true;
    case kZoomWindow: m_tool = kToolZoomWindow; return true;
    case kDisablePolygon: m_tool = kToolDisablePolygon; return true;
    case kDisableWindow: m_tool = kToolDisableWindow; return true;
    case kEnablePolygon: m_tool = kToolEnablePolygon; return true;
    case kEnableWindow: m_tool = kToolEnableWindow; return true;
    case kAddSpot: m_tool = kToolAddSpot; return true;
    case kZoomExtents:
      // Clearing the flag also lets the following slices fit themselves again, even when there is
      // no box to fit now.
      m_userZoomed = false;
      if (m_buffer.IsAreaSet() && m_hasBox) WorldForBox();
      m_site.Redraw();
      return true;
    case kAutoForward:
      // Choosing the running direction again stops it; the opposite direction takes over without a
      // stop in between.
      if (m_autoMove == kMovingForward) StopAutoMove(); else StartAutoMove(kMovingForward);
      return true;
    case kAutoBackward:
      if (m_autoMove == kMovingBackward) StopAutoMove(); else StartAutoMove(kMovingBackward);
      return true;
    case kStop: StopAutoMove(); return true;
    case kMoveToFront: Step(CHintPleaseMoveSelection::kToFront); return true;
    case kStepForward: Step(CHintPleaseMoveSelection::kForward); return true;
    case kStepBackward: Step(CHintPleaseMoveSelection::kBackward); return true;
    case kMoveToBack: Step(CHintPleaseMoveSelection::kToBack); return true;
    case kColourToggle:
      if (m_options.SliceViewPointColorMode == 0) {
        m_options.SliceViewPointColorMode = m_rememberedMode;
      } else {
        // The mode is saved before it is set to 0: from mode 3 the first toggle gives 0 and the
        // next one 3 again.
        m_rememberedMode = m_options.SliceViewPointColorMode;
        m_options.SliceViewPointColorMode = 0;
      }
      LoadColourScale();
      redraw();
      return true;
    case kSolidColour:
    case kGradient:
    case kByFile:
      // The three ids follow each other in the order of the modes, so the difference is 0 for
      // solid, 1 for gradient and 2 for by file. StateOf relies on the same order.
      m_options.SliceViewPointColorMode = command - kSolidColour;
      LoadColourScale();
      redraw();
      return true;
    case kLock: SetLocked(!m_locked); m_site.Redraw(); return true;
    case kPointColour:
    case kGridColour:
    case kBackColour: {
      // The optional has a value for each of these three commands, so it can be read without a
      // test.
      uint32_t colour = *OptionColour(command);
      if (m_site.ChooseColour(colour)) SetOptionColour(command, colour);
      return true;
    }
    case kProperties: m_site.ShowProperties(); return true;
    case kExtendedInformation: m_site.ToggleExtendedInformation(); return true;
    default: return false;
  }
}

std::vector<std::string> CSideViewController::PointColourMenuItems() {
  // A label's position is its colour mode, as SetPointColourMode takes it, so the order must not
  // change.
  std::vector<std::string> items = {"Solid color", "Gradient, by depth", "Colorized by file", "Colorized by TPU"};
  std::string label;
  {
    CPointBufferReadLock reader(m_buffer.DataLock());
    auto& model = Model();
    if (model.IsOpen() && model.HasQValue()) {
      label = wstring_to_utf8(model.GetQValueName());  // a damaged name cannot throw
    }
  }
  // The model's own name for the value replaces the default label of mode 3; an empty name keeps
  // the default.
  if (!label.empty()) items[3] = "Colorized by " + label;
  return items;
}

bool CSideViewController::SetPointColourMode(int mode) {
  // A mode outside 0 to 3 is refused before the options are touched.
  if (mode < 0 || mode > 3) return false;
  m_options.SliceViewPointColorMode = mode;
  LoadColourScale();
  ApplySliceStyles();
  m_site.Redraw();
  return true;
}

// Gives nothing for other commands. Execute shows this colour in the chooser and hands the answer
// to SetOptionColour.
std::optional<uint32_t> CSideViewController::OptionColour(int command) const {
  using namespace SideViewCommand;
  switch (command) {
    case kPointColour: return static_cast<uint32_t>(m_options.SliceViewPointColor);
    case kGridColour: return static_cast<uint32_t>(m_options.SliceViewGridColor);
    case kBackColour: return static_cast<uint32_t>(m_options.SliceViewBackColor);
    default: return std::nullopt;
  }
}

bool CSideViewController::SetOptionColour(int command, uint32_t colour) {
  using namespace SideViewCommand;
  switch (command) {
    case kPointColour: m_options.SliceViewPointColor = static_cast<decltype(m_options.SliceViewPointColor)>(colour); break;
    case kGridColour: m_options.SliceViewGridColor = static_cast<decltype(m_options.SliceViewGridColor)>(colour); break;
    case kBackColour: m_options.SliceViewBackColor = static_cast<decltype(m_options.SliceViewBackColor)>(colour); break;
    default: return false;
  }
  // The colours are read from the options when styles are applied, so the new one is stored first.
  ApplySliceStyles();
  m_site.Redraw();
  return true;
}

// Derives a command's state from the options and the present tool on every call, so no separate
// state has to be kept in step. Commands not named in the switch keep the defaults.
CSideViewController::sState CSideViewController::StateOf(int command) const {
  using namespace SideViewCommand;
  sState s;
  switch (command) {
    case kBigDots: s.checked = m_options.SliceViewShowBigDots; break;
    case kGridLines: s.checked = m_options.SliceViewShowGrid; break;
    case kPan: s.checked = m_tool == kToolPan; break;
    case kZoomWindow: s.checked = m_tool == kToolZoomWindow; break;
    case kDisablePolygon: s.checked = m_tool == kToolDisablePolygon; break;
    case kDisableWindow: s.checked = m_tool == kToolDisableWindow; break;
    case kEnablePolygon: s.checked = m_tool == kToolEnablePolygon; break;
    case kEnableWindow: s.checked = m_tool == kToolEnableWindow; break;
    case kAutoForward: s.checked = m_autoMove == kMovingForward; break;
    case kAutoBackward: s.checked = m_autoMove == kMovingBackward; break;
    // Stop appears checked while nothing moves, as the resting position of the three movement
    // commands.
    case kStop: s.checked = m_autoMove == kMovingNone; break;
    case kColourToggle: s.checked = m_options.SliceViewPointColorMode != 0; break;
    case kSolidColour:
    case kGradient:
    case kByFile: s.checked = m_options.SliceViewPointColorMode == command - kSolidColour; break;
    case kLock: s.checked = m_locked; break;
    case kExtendedInformation: s.checked = m_site.IsExtendedInformationOpen(); break;
    case kAddSpot:
      s.checked = m_tool == kToolAddSpot;
      // The same condition is tested again in AddSpotSounding, because the tool can stay selected
      // after the point source changes.
      s.enabled = m_options.ZoomGridPointSource == 0;
      break;
    default: break;
  }
  return s;
}

}  // namespace Vyk
