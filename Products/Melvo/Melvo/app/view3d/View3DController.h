#pragma once
// The 3-D view without its window: its display flags and modes, the command table with each
// command's enabled and checked state, the update hints it receives, the first update, applying
// the options, the mouse over the slice box navigator, the idle pick and the polygon tool. The
// window (a wxView over the engine's canvas) is thin glue: it forwards events here and draws what
// the site is given.

#include <array>
#include <cstdint>
#include <deque>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "MelvoOptions.h"
#include "OptionPages.h"
#include "SceneBuilders.h"
#include "SliceNavigator.h"
#include "UpdateHints.h"
#include "View3DCleaning.h"

class CScrollLine;
struct sAnnotation;

namespace Vyk {

class CMelvoPointBuffer;

// Command ids of the view (the main menu's, its "3D view" pop-up's and the tool bars').
enum View3DCommand : int {
  kCmd3DZoomIn = 32771,
  kCmd3DZoomOut = 32772,
  kCmd3DZoomExtents = 32774,
  kCmd3DRotate = 32824,
  kCmd3DPanHorizontally = 32825,
  kCmd3DPanVertically = 32826,
  kCmd3DMeasure = 32827,
  kCmd3DProperties = 32839,
  kCmd3DShowPoints = 32882,
  kCmd3DShowWireframe = 32884,
  kCmd3DShowSolid = 32885,
  kCmd3DIlluminate = 32886,
  kCmd3DColourMap = 32887,
  kCmd3DShadeFlat = 32896,
  kCmd3DShadeGouraud = 32897,
  kCmd3DShadePhong = 32898,
  kCmd3DBoxRotate = 32916,
  kCmd3DBoxMove = 32917,
  kCmd3DBoxResizeVertically = 32918,
  kCmd3DBoxResizeHorizontally = 32919,
  kCmd3DManageProfiles = 32938,
  kCmd3DExecuteProfile = 32940,
  kCmd3DEditProfile = 32942,
  kCmd3DCleanSliceBox = 32955,
  kCmd3DClean3DView = 32956,
  kCmd3DCleanEntireSurvey = 32957,
  kCmd3DLockCamToBox = 33063,
  kCmd3DShowScrollLine = 33078,
  kCmd3DBackColour = 33107,
  kCmd3DBoxColour = 33108,
  kCmd3DPivotColour = 33111,
  kCmd3DScrollLineColour = 33112,
  kCmd3DShowPivot = 33117,
  kCmd3DLockBoxToLine = 33226,
  kCmd3DPointColouring = 33234,
  kCmd3DColourSolid = 33235,
  kCmd3DColourDepth = 33236,
  kCmd3DColourFile = 33237,
  kCmd3DReviewSpline = 33249,
  kCmd3DCleanInsidePolygon = 33251,
  kCmd3DResetScrollLine = 33257,
  kCmd3DLockBoxToPivot = 33286,
  kCmd3DRepairArea = 33288,
  kCmd3DShowAnnotations = 33289,
  kCmd3DBoxProperties = 33291,
  kCmd3DColourDisabledOnly = 33305,
  kCmd3DCleanOutsidePolygon = 33309,
  kCmd3DSpecularOff = 33315,
  kCmd3DSpecularLow = 33316,
  kCmd3DSpecularMedium = 33317,
  kCmd3DSpecularHigh = 33318,
  kCmd3DLightProperties = 33319,
  kCmd3DPolygonTool = 33345,
  kCmd3DColourTpu = 33363,
};

// Every command of the table above.
const std::vector<int>& View3DCommands();

// TDRenderOptions bits.
enum RenderOption : int32_t {
  kRenderColorize = 1,
  kRenderSun = 2,
  kRenderPoints = 4,
  kRenderWireframe = 8,
  kRenderSolid = 16,
};

// Messages to the main frame.
inline constexpr uint32_t kMsg3DFirstUpdateA = 2662;
inline constexpr uint32_t kMsg3DFirstUpdateB = 2663;
inline constexpr uint32_t kMsg3DViewCreated = 2671;
inline constexpr uint32_t kMsgProfilesChanged = kMsgRebuildProfiles;
inline constexpr uint32_t kMsgPolygonFinished = kMsgNew3dLine;
inline constexpr int kIdleTimerId = 15677;
inline constexpr int kIdleTimerMs = 500;

inline constexpr const char* kTextEngineFailed = "Could not initialize 3D Engine";
inline constexpr const char* kTextSceneFailed = "Could not initialize the 3D scene.";
inline constexpr const char* kTextRestartQuestion =
    "Changing Melvo's performance settings requires Melvo to be restarted. Do you want to close Melvo now to "
    "apply this setting?";
// Exit code when the 3-D engine or scene cannot start.
inline constexpr int kExitEngineFailed = 3;

// The mesh groups, in creation order.
inline constexpr std::array<const char*, 6> kView3DGroups{"points",        "surface",    "slice",
                                                           "surfacespline", "testmeshes", "annotations"};

// What the view needs of its window, the engine, the document and the main frame.
class I3DViewSite {
 public:
  virtual ~I3DViewSite() = default;
  // --- engine --------------------------------------------------------------------------------
  virtual bool InitEngine() = 0;
  virtual bool CreateGroup(const std::string& name) = 0;
  // Replaces the group's meshes (an empty list empties it).
  virtual void SetMeshes(const std::string& group, std::vector<sMeshArrays> meshes) = 0;
  virtual void PlaceGroup(const std::string& group, const sGroupPlacement& placement) = 0;
  virtual void SetBillboards(std::vector<sBillboard> billboards) = 0;
  virtual void SetGradientTexture(const std::vector<uint8_t>& rgba) = 0;
  // The surface group's texture (gradient or "white.bmp") and material ("DefaultGray" or
  // "DefaultWhite").
  virtual void SetSurfaceLook(bool gradient, bool sun) = 0;
  virtual void SetLighting(const sLighting& lighting, const std::array<float, 3>& direction) = 0;
  // The engine's pick at a pixel (the slice box already out of the way): the mesh hit and where.
  virtual bool PickAt(int x, int y, sVec3& hit, std::string& mesh) = 0;
  // View coordinates to the window's pixels; false behind the camera.
  virtual bool Project(const sVec3& point, double& x, double& y) = 0;
  virtual void Redraw() = 0;
  // --- window and frame ---------------------------------------------------------------------
  virtual void StartTimer(int id, int milliseconds) = 0;
  virtual void PostMainMessage(uint32_t message, int64_t wParam, int64_t lParam) = 0;
  // The message sent at once to every window below the main frame (the main frame itself gets
  // it through PostMainMessage).
  virtual void SendToMainDescendants(uint32_t message, int64_t wParam, int64_t lParam) {
    (void)message, (void)wParam, (void)lParam;
  }
  virtual void SetStatusText(const std::string& text) = 0;
  virtual void ShowTip(const std::string& text, int x, int y) = 0;
  // Ends the program with the exit code (after a message was shown).
  virtual void ExitProgram(int code) = 0;
  virtual void CloseMainFrame() = 0;
  // --- document -------------------------------------------------------------------------------
  // The document's scroll line (null: none); one of fewer than two points counts as none.
  virtual CScrollLine* ScrollLine() = 0;
  virtual std::vector<sAnnotation> Annotations() = 0;
  virtual CRealPolygon PolygonSelection() = 0;
  virtual bool ZoomGridOpen() = 0;
  virtual double ZoomGridCellSize() = 0;
  virtual void RequestTriangulation() = 0;
  // The line file of a ping (negative: none).
  virtual int32_t LineFileOfPing(int32_t ping) = 0;
  virtual double TpuValue(const sMelvoPoint& point, int property) = 0;
  virtual void SendHint(int hint, const CHintObject* object) = 0;
  // Keeps a finished polygon for the main window and returns the ticket its message carries (the
  // message never carries the polygon itself).
  virtual int64_t ParkLine(CRealPolygon polygon) = 0;
  // The entry of the document's profile list with the name; none when it is not listed.
  virtual std::optional<Melvo::Filters::CleaningProfileEntry> FindProfile(const std::string& name) = 0;
  // Fills what a cleaning run needs of the program: the profile list, the document, the main
  // window, the progress window and the spline monitor's sink.
  virtual void CompleteCleaningContext(sView3DCleaningContext& context) = 0;
};

class C3DViewController {
 public:
  // The site, buffer and options must outlive the controller.
  C3DViewController(I3DViewSite& site, CMelvoPointBuffer& buffer, CMelvoOptions& options,
                    IUpdateHints* hints = nullptr);

  // --- lifecycle -----------------------------------------------------------------------------
  // The first call sets up engine, groups, lights, textures and colour maps; later calls redraw.
  // False when the engine or a group failed (the program is ended through the site).
  bool InitialUpdate();
  bool EngineReady() const { return m_engineReady; }
  // The first update has run (from then on the view exists for the main frame's layout).
  bool FirstUpdateDone() const { return m_firstUpdateDone; }

  // --- commands ------------------------------------------------------------------------------
  struct sCommandState {
    bool enabled = true;
    bool checked = false;
  };
  sCommandState CommandState(int id);
  // False when the command is not the view's.
  bool RunCommand(int id);
  // The box properties dialog's box: the centre east and north of the area centre and its
  // height above the mid height (unexaggerated), the heading, the scale (height exaggerated).
  OptionPages::sBox BoxForDialog() const;
  // The dialog applies (message 2680): its box, or with reset the box placed afresh; hint 25.
  void ApplyBoxDialog(bool reset, const OptionPages::sBox& box);
  // The colour options of the 3-D tool bar's colour commands (background, slice box, pivot,
  // scroll line): the option's colour (0x00BBGGRR), or false when the command is none of them.
  bool ColourOption(int command, uint32_t& colour) const;
  // The point colour menu of the colour coding's drop-down: (mode, text) in menu order.
  static std::vector<std::pair<int, std::string>> PointColourMenu();
  // The same, with a model's quality value name (non-empty) in place of "TPU" in mode 4's item.
  static std::vector<std::pair<int, std::string>> PointColourMenu(const std::string& tpuLabel);
  // The name of the open model's quality value; empty when it has none (or no model is open).
  std::string TpuLabel();
  // A mode chosen there: set, and the points rebuilt when it changed.
  void SetPointColourMode(int mode);
  // A colour chosen for one of them: stored in its option, the view redrawn.
  bool SetColourOption(int command, uint32_t colour);
  // The lighting dialog applies (message 2683): the light's direction, kept in the options.
  void ApplyLightDirection(double x, double y, double z);
  const std::array<float, 3>& LightDirection() const { return m_lightDirection; }
  // "&Repair area..." after its dialog's OK, reporting to progress (may be null).
  bool RepairArea(const CRepairSettings& settings, IProgress* progress);

  // --- hints ---------------------------------------------------------------------------------
  void OnUpdate(int hint, const CHintObject* object, const void* sender = nullptr);

  // --- mouse, keys, timer ---------------------------------------------------------------------
  void OnLeftDown(int x, int y);
  void OnMouseMove(int x, int y, bool leftDown);
  void OnLeftUp(int x, int y);
  void OnWheel(bool forward);
  void OnRightClick(int x, int y, bool shiftOrCtrl);
  // Enter (13), Space (32) or Esc (27) while the polygon tool is active.
  void OnKeyUp(int key);
  void OnTimer();
  // After every frame drawn: while a box corner is dragged the box goes out as hint 26, so that
  // the side view follows the drag; the box corners are computed again.
  void FrameDrawn();

  // --- scene content -------------------------------------------------------------------------
  void RebuildPoints(bool coloursOnly);
  void BuildSurfaceMeshes();
  void BuildAnnotationMarkers();
  void SetupLighting();
  void ToggleLockBoxToLine();

  // --- state -----------------------------------------------------------------------------------
  CSliceNavigator& Navigator() { return m_navigator; }
  CView3DCleaning& Cleaning() { return m_cleaning; }
  CLineFilePalette& Palette() { return *m_palette; }
  // The line-file colours kept with the survey's document, shared with the other views; it must
  // outlive the view. Without it the view keeps its own.
  void SetLineFilePalette(CLineFilePalette& shared) { m_palette = &shared; }
  bool ShowPoints() const { return m_showPoints; }
  bool ShowWireframe() const { return m_showWireframe; }
  bool ShowSolid() const { return m_showSolid; }
  bool Sun() const { return m_sun; }
  bool Colorize() const { return m_colorize; }
  int ShadeMode() const { return m_shadeMode; }
  int NavigationMode() const { return m_navigationMode; }
  int BoxEditMode() const { return m_boxEditMode; }
  bool PointMeshesBuilt() const { return m_pointMeshesBuilt; }
  bool TriangleMeshesBuilt() const { return m_triangleMeshesBuilt; }
  bool PolygonToolActive() const { return m_polygonActive; }
  const std::vector<sVec3>& Polygon() const { return m_polygon; }
  bool Highlighted() const { return m_highlight; }
  const sVec3& HighlightPoint() const { return m_highlightPoint; }
  // The highlighted point (survey coordinates) in the view's world: x and north from the area
  // centre, the height exaggerated about the mid height.
  sVec3 HighlightInView() const;
  const std::array<float, 3>& MeasureStart() const { return m_measureStart; }
  const std::array<float, 3>& MeasureEnd() const { return m_measureEnd; }
  int32_t RenderFlags() const;
  bool ShowScrollLine() const { return m_showScrollLine; }
  // The scroll line's vertices in view coordinates at height 0; empty when there is none.
  std::vector<sVec3> ScrollLineInView();
  // The feet of the position annotations' marker lines inside the loaded area (view
  // coordinates, exaggerated height); empty while the markers are off.
  std::vector<std::array<float, 3>> AnnotationMarkerFeet();
  // The spot-sounding labels: the spot-sounding cache's list when it holds any, else the
  // buffer's soundings marked as spots (flag 0x200), those inside the loaded area; each at its
  // view position (exaggerated height) with its label text.
  struct sSpotLabel {
    std::array<float, 3> position{};
    std::string text;
    uint16_t flags = 0;
  };
  std::vector<sSpotLabel> SpotLabels();
  // The engine shade mode: 1 flat, 2 Gouraud, 3 Phong.
  int EngineShadeMode() const { return m_shadeMode + 1; }
  double MidHeight() const { return m_navigator.MidHeight(); }
  const CRangeColours& DepthColours() const { return m_depth; }
  const CRangeColours& TpuColours() const { return m_tpu; }
  // Whether the last built meshes of the points group exist and how many.
  std::size_t PointMeshCount() const { return m_pointMeshCount; }

  // Colour maps from the options' files (the view calls it at the first update and on hint 8).
  void LoadColourMaps();

 private:
  void ApplyRenderFlags(int32_t flags);
  void SnapshotOptions();
  void ApplyOptions();
  void ResetScrollLineToAxis();
  // The document's scroll line along the buffer's axis when it has none.
  void LineToAxisWhenNone();
  void ClearMeshes();
  void PlaceAllGroups();
  void SendHint(int hint, const CHintObject* object = nullptr);
  bool HasScrollLine();
  sCleaningAvailability Availability();
  void FinishPolygon();
  void UpdateNavigatorOptions();
  bool PickPoint(int x, int y, bool search, sVec3& hit, std::string* mesh = nullptr);
  sView3DCleaningContext CleaningContext();

  I3DViewSite& m_site;
  CMelvoPointBuffer& m_buffer;
  CMelvoOptions& m_options;
  IUpdateHints* m_hints;
  CSliceNavigator m_navigator;
  CView3DCleaning m_cleaning;
  CLineFilePalette m_ownPalette;
  CLineFilePalette* m_palette = &m_ownPalette;
  CRangeColours m_depth, m_tpu;

  bool m_engineReady = false, m_firstUpdateDone = false;
  bool m_showPoints = true, m_showWireframe = false, m_showSolid = false, m_sun = true, m_colorize = true;
  bool m_showScrollLine = true, m_showPivot = true;
  int m_shadeMode = 1;
  int32_t m_savedColourMode = 1;
  bool m_pointMeshesBuilt = false, m_triangleMeshesBuilt = false, m_splineMeshesPresent = false;
  bool m_loading = false;
  std::size_t m_pointMeshCount = 0;
  std::vector<int32_t> m_spotPoints;  // buffer indices of the soundings marked as spots
  int m_navigationMode = CSliceNavigator::kRotate;
  int m_boxEditMode = CSliceNavigator::kBoxResizeHorizontally;
  int m_dragTarget = 0, m_dragCorner = -1;
  bool m_leftDown = false;
  int m_lastX = 0, m_lastY = 0;
  std::array<float, 3> m_measureStart{}, m_measureEnd{};
  bool m_highlight = false;
  sVec3 m_highlightPoint;
  bool m_polygonActive = false;
  std::vector<sVec3> m_polygon;
  std::optional<CHintSelectionCoordinates> m_lastSelection;
  int m_idleTicks = 0;
  int m_mouseX = 0, m_mouseY = 0;
  bool m_mouseMoved = false;
  std::array<float, 3> m_lightDirection{};

  // Options as they were when the options dialog opened (hint 36).
  struct sSnapshot {
    int32_t renderFlags = 0;
    double verticalExaggeration = 0.0;
    float pointSize = 0.0f;
    bool showDisabled = false, scalePoints = false;
    float linkDistance = 0.0f;
    bool autoLink = false;
    int32_t viewMaxPointCount = 0;
    int32_t boxColour = 0;
  };
  std::optional<sSnapshot> m_snapshot;
};

}  // namespace Vyk
