#pragma once
// The side view's logic without its window: loading the slice box's soundings in section into
// the graph's series, disabling and enabling them by window or polygon (optionally locked so
// that the edit repeats at every step of the box), automatic stepping, point information,
// adding a spot sounding, the styles and the commands with their states.
//
// The graph (the view itself in the program) receives the series; what needs the document's
// windows, the main frame or a dialog goes through ISideViewSite. Model reads and flag writes
// hold a reader of the point buffer's lock.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "ColorMap.h"
#include "GraphModel.h"
#include "MelvoOptions.h"
#include "OptionPages.h"
#include "RealPolygon.h"
#include "RealRect.h"
#include "SliceHints.h"
#include "UpdateHints.h"
#include "ZLD.h"

class CSpotSoundingCache;

namespace Vyk {

class CMelvoPointBuffer;

// What the side view needs of its surroundings.
class ISideViewSite {
 public:
  virtual ~ISideViewSite() = default;
  virtual bool HasScrollLine() const = 0;
  // CMelvoDoc::UpdateZoomGrid over the rectangle.
  virtual void UpdateZoomGrid(const CRealRectPosUp& rect) = 0;
  // A line of the cleaning log.
  virtual void Log(const std::string& text) = 0;
  // A message to the main frame: 2675 (no text), 2664 (the status text).
  virtual void PostMainMessage(int message, const std::string& text) = 0;
  virtual void Redraw() = 0;
  virtual void StartTimer(int id, int milliseconds) = 0;
  virtual void StopTimer(int id) = 0;
  // The line files' colours (assigned by the document data when first needed).
  virtual bool LineColoursAssigned() const = 0;
  virtual uint32_t LineColour(int lineFile) const = 0;
  // The spot-sounding dialog on the sounding; true on OK, its flags then the ones to store.
  virtual bool EditSpotSounding(VYK::ZLD2::SZLDSounding& sounding) = 0;
  // The framework's colour dialog on the colour (0x00BBGGRR); true with the chosen one on OK.
  virtual bool ChooseColour(uint32_t& /*colour*/) { return false; }
  // The view properties dialog at its slice page.
  virtual void ShowProperties() {}
  // The extended-information dialog: opened modeless when closed, closed when open; whether it
  // is open afterwards. Its sounding, when it is open.
  virtual bool ToggleExtendedInformation() { return false; }
  virtual bool IsExtendedInformationOpen() const { return false; }
  virtual void ShowSliceInfo(const OptionPages::sSliceInfo& /*info*/) {}
};

// The side view's colour source: a colour map with a range and under- and overflow colours; in
// TPU mode the values are the points' TPU codes.
class CColorScaleV2ForGraphView : public IGraphViewColor {
 public:
  Canvas::COLORREF ColorOf(double value) const override;
  void GetRange(double& minimum, double& maximum) const override {
    minimum = m_minimum;
    maximum = m_maximum;
  }
  void Set(const colormap::colormap& map, double minimum, double maximum, Canvas::COLORREF underflow,
           Canvas::COLORREF overflow) {
    m_map = map;
    m_minimum = minimum;
    m_maximum = maximum;
    m_underflow = underflow;
    m_overflow = overflow;
  }
  void SetMode(int mode) { m_mode = mode; }
  int Mode() const { return m_mode; }
  const colormap::colormap& Map() const { return m_map; }

 private:
  colormap::colormap m_map;
  double m_minimum = 0.0, m_maximum = 5.0;
  Canvas::COLORREF m_underflow = 0x0000FF, m_overflow = 0xFF0000;
  int m_mode = 1;
};

namespace SideViewCommand {
inline constexpr int kZoomIn = 32814, kZoomOut = 32815, kBigDots = 32806, kPan = 32802, kZoomWindow = 32799,
                     kDisablePolygon = 32805, kDisableWindow = 32804, kEnablePolygon = 32817, kEnableWindow = 32816,
                     kZoomExtents = 32800, kAutoForward = 32908, kAutoBackward = 32902, kStop = 32903,
                     kMoveToFront = 32904, kStepForward = 32905, kStepBackward = 32906, kMoveToBack = 32907,
                     kGridLines = 33083, kColourToggle = 33085, kSolidColour = 33241, kGradient = 33242,
                     kByFile = 33243, kPointColour = 33102, kGridColour = 33103, kBackColour = 33104,
                     kProperties = 33098, kExtendedInformation = 33287, kLock = 33310, kAddSpot = 33351;
}  // namespace SideViewCommand

class CSideViewController {
 public:
  // The side view's tools.
  enum Tool : int {
    kToolNone = 0,
    kToolZoomWindow = 8,
    kToolEnableWindow = 0x16,
    kToolEnablePolygon = 0x17,
    kToolDisableWindow = 0x18,
    kToolDisablePolygon = 0x19,
    kToolPan = 0x1a,
    kToolAddSpot = 0x1b,
  };
  enum LockMode : int { kLockNone = 0, kLockPolygon = 1, kLockWindow = 2 };
  enum AutoMove : int { kMovingNone = 0, kMovingForward = 1, kMovingBackward = 2 };
  static constexpr int kAutoMoveTimer = 48875;
  static constexpr int32_t kLockSeriesKind = 0x800;
  static constexpr int kMessageStatusText = 2664;
  static constexpr int kMessageAssignColours = 2675;
  // String 211, the status text of a picked sounding.
  static constexpr const char* kPointInformationFormat =
      "E: %.4lf, N: %.4lf, Z: %.4lf - Beam #: %d - Time: %s - Line: %s";

  struct sSoundingRef {
    int32_t sectionId = -1;
    uint16_t index = 0;
  };

  CSideViewController(CGraphModel& graph, CMelvoPointBuffer& buffer, CMelvoOptions& options, IUpdateHints& hints,
                      ISideViewSite& site, CSpotSoundingCache& spots, const void* sender = nullptr);
  ~CSideViewController();

  // The key of a plotted point: the series in the high and the point's index in the low 32
  // bits, so that no two plotted points share one (the point map itself is kept per series).
  static uint64_t PointKey(int series, size_t index) { return (uint64_t(uint32_t(series)) << 32) | uint32_t(index); }
  std::optional<sSoundingRef> FindPoint(int series, size_t index) const;

  // --- hints and loading --------------------------------------------------------------------
  void OnUpdate(int hint, const CHintObject* object);
  // Loads the last box's soundings; false when the footprint has fewer than 3 points.
  bool LoadSlice();
  const CHintSelection& Box() const { return m_box; }
  bool HasBox() const { return m_hasBox; }
  const CRealPolygon& Footprint() const { return m_footprint; }
  bool FootprintClipped() const { return m_clipped; }
  size_t PlottedCount() const { return m_plotted; }
  // The series of a line file (-1 for soundings without one), -1 when none.
  int SeriesOfLineFile(int lineFile) const;

  // --- edits --------------------------------------------------------------------------------
  // A window (graph coordinates: across, height) or polygon drawn with an edit tool: stored
  // while locked, then applied.
  bool EditByWindow(const CRealRect& window, bool disable);
  bool EditByPolygon(const std::vector<std::pair<double, double>>& polygon, bool disable);
  bool ApplyWindow(const CRealRect& window, bool disable);
  bool ApplyPolygon(const std::vector<std::pair<double, double>>& polygon, bool disable);
  void SetLocked(bool locked);
  bool IsLocked() const { return m_locked; }
  int LockModeNow() const { return m_lockMode; }
  bool AccumulatedValid() const { return m_accumulatedValid; }
  const CRealRectPosUp& Accumulated() const { return m_accumulated; }

  // --- stepping -----------------------------------------------------------------------------
  void StartAutoMove(int state);
  void StopAutoMove();
  int AutoMoveState() const { return m_autoMove; }
  void OnTimer(int id);
  void Step(int direction);

  // --- points -------------------------------------------------------------------------------
  // Hint 209: the picked point's status text (string 211), sent to the status bar, and hint 38
  // with its position. Empty when the point is not plotted.
  std::string ShowPointInformation(int series, size_t index);
  // Tool 0x1b: the picked point becomes a spot sounding when the dialog says OK.
  bool AddSpotSounding(int series, size_t index);

  // --- styles and commands ------------------------------------------------------------------
  void ApplySliceStyles();
  // The colour scale's map, range and under- and overflow colours from the options: the depth
  // map and level range 0, or in TPU mode (3) the TPU map and range.
  void LoadColourScale();
  CColorScaleV2ForGraphView& ColourScale() { return *m_colourScale; }
  int ToolNow() const { return m_tool; }
  void SetTool(int tool) { m_tool = tool; }
  bool Execute(int command);
  struct sState {
    bool enabled = true;
    bool checked = false;
    bool operator==(const sState&) const = default;
  };
  sState StateOf(int command) const;
  bool UserZoomed() const { return m_userZoomed; }
  void SetUserZoomed(bool zoomed) { m_userZoomed = zoomed; }
  bool IsLoading() const { return m_loading; }

  // --- drop-downs ---------------------------------------------------------------------------
  // Menu 252, the point colour modes 0 to 3; in a model with a quality value its name stands for
  // "TPU" in the last item.
  std::vector<std::string> PointColourMenuItems();
  // A mode chosen from menu 252 (0 to 3; others are refused): the TPU colour scale prepared in
  // mode 3, the styles applied, redrawn.
  bool SetPointColourMode(int mode);
  int PointColourMode() const { return m_options.SliceViewPointColorMode; }
  // The option colours of 33102 (points), 33103 (grid lines) and 33104 (background); nothing for
  // other commands.
  std::optional<uint32_t> OptionColour(int command) const;
  // A colour chosen for one of them (from menu 240 or the colour dialog): stored, styles applied,
  // redrawn. False for other commands.
  bool SetOptionColour(int command, uint32_t colour);

  // The TPU code of a value: -1 below m, 30001 above m + r, 0 for r <= 1e-7, else (v - m) / r
  // x 30000 truncated.
  static int16_t TpuCode(double value, double minimum, double width);

 private:
  void ClearSeries();
  void UpdateLockSeries();
  void WorldForBox();
  bool ApplyStrip(const CRealPolygon& strip, const std::function<bool(const CRealPolygon&)>& change);
  CRealPolygon StripAcross(double left, double right) const;
  void Refreshed(const CRealRectPosUp& rect);
  int LineFileOfPing(int32_t ping);
  VYK::ZLD2::CZLD& Model();

  CGraphModel& m_graph;
  CMelvoPointBuffer& m_buffer;
  CMelvoOptions& m_options;
  IUpdateHints& m_hints;
  ISideViewSite& m_site;
  CSpotSoundingCache& m_spots;
  const void* m_sender;

  CHintSelection m_box;
  bool m_hasBox = false;
  CRealPolygon m_footprint;
  bool m_clipped = false;
  std::unordered_map<int, int> m_seriesOfFile;  // line file -> series
  std::vector<int> m_fileOfSeries;
  // The sounding of every plotted point: per series, in the series' point order (so no two
  // points can share an entry, however many series or points there are).
  std::vector<std::vector<sSoundingRef>> m_points;
  size_t m_plotted = 0;
  std::vector<int> m_lineFileOfPing;  // -2: not looked up yet

  bool m_locked = false;
  int m_lockMode = kLockNone;
  CRealRect m_lockWindow;
  std::vector<std::pair<double, double>> m_lockPolygon;
  bool m_lockDisable = true;
  CRealRectPosUp m_accumulated;
  bool m_accumulatedValid = false;
  bool m_inBoxHint = false;

  int m_autoMove = kMovingNone;
  bool m_loading = false;
  bool m_userZoomed = false;
  bool m_keepZoom = false;
  bool m_showDisabledApplied = true;
  int m_rememberedMode = 1;
  int m_tool = kToolNone;
  std::unique_ptr<CColorScaleV2ForGraphView> m_colourScaleOwned;
  CColorScaleV2ForGraphView* m_colourScale = nullptr;
};

}  // namespace Vyk
