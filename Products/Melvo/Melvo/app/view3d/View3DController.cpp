/*
 * Turns commands, update hints, mouse, keys and an idle timer into scene content, camera moves and
 * slice box moves, with the engine behind the site and the box and camera in the navigator.
 * InitialUpdate must have brought up the engine first, since the build methods return while it is
 * not ready. Loading runs through hints: the start clears the meshes, loaded points rebuild the
 * point meshes and request triangles, and finished triangles build the surface if it is shown. The
 * "built" flags let a show command build its meshes only when they are missing. The navigator
 * works on a copy of the options, so UpdateNavigatorOptions has to follow a change to them.
 * Exaggeration sits in the placement of the mesh groups, not in their vertices.
 */
#include "View3DController.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "ColorMapFile.h"
#include "Unicode.h"
#include "FrameHints.h"
#include "Logging.h"
#include "MelvoPointBuffer.h"
#include "PointBufferLock.h"
#include "ScrollLine.h"
#include "SliceHints.h"
#include "SpotSoundingCache.h"
#include "SurveyReferences.h"
#include "UserInterface.h"

namespace Vyk {

namespace {

constexpr int kHintRedraw = 5;
constexpr int kHintColourMaps = 8;
constexpr int kHintReset = 12;
constexpr int kHintLoadingStarts = 14;
constexpr int kHintPointsLoaded = 15;
constexpr int kHintTrianglesReady = 17;
constexpr int kHintZoomRectangle = 19;
constexpr int kHintLockOnAgain = 27;
constexpr int kHintLockOn = 28;
constexpr int kHintLockOff = 29;
constexpr int kHintStoreOptions = 36;
constexpr int kHintApplyOptions = 37;
constexpr int kHintExportAreas = 39;
constexpr int kHintAnnotations = 40;

std::string Fixed2(double v) {
  // "%0.2lf" without the locale's decimal mark.
  char text[64];
  // A value too long for the 64 bytes is cut short, not written past the array.
  std::snprintf(text, sizeof text, "%.2f", v);
  std::string s = text;
  std::replace(s.begin(), s.end(), ',', '.');
  return s;
}

// Reads the buffer under its reader lock for the time of a build.
class CReadGuard {
 public:
  // The destructor gives the lock back, so the early returns inside the build blocks, and
  // exceptions, release it too.
  explicit CReadGuard(CMelvoPointBuffer& buffer) : m_lock(buffer.DataLock()) { m_lock.EnterReader(); }
  ~CReadGuard() { m_lock.LeaveReader(); }
  // A copy would leave the reader lock a second time for one entry.
  CReadGuard(const CReadGuard&) = delete;
  CReadGuard& operator=(const CReadGuard&) = delete;

 private:
  CPointBufferLock& m_lock;
};

// The point colour mode (TDViewPointColorMode) each colour command sets; -1 for other commands.
struct sColourCommand {
  int command;
  int32_t mode;
};
constexpr sColourCommand kColourCommands[] = {{kCmd3DColourSolid, 0},
                                              {kCmd3DColourDepth, 1},
                                              {kCmd3DColourFile, 2},
                                              {kCmd3DColourDisabledOnly, 3},
                                              {kCmd3DColourTpu, 4}};
// 0 is a real mode, so -1 marks a command that sets no colour mode. CommandState and RunCommand
// test for >= 0 in their default branches.
int32_t ColourModeOf(int command) {
  for (const sColourCommand& c : kColourCommands)
    if (c.command == command) return c.mode;
  return -1;
}

}  // namespace

const std::vector<int>& View3DCommands() {
  // Built on the first call and kept, so the returned reference stays valid. The list also holds
  // the dialog commands that RunCommand answers with false.
  static const std::vector<int> commands{
      kCmd3DZoomIn, kCmd3DZoomOut, kCmd3DZoomExtents, kCmd3DRotate, kCmd3DPanHorizontally, kCmd3DPanVertically,
      kCmd3DMeasure, kCmd3DProperties, kCmd3DShowPoints, kCmd3DShowWireframe, kCmd3DShowSolid, kCmd3DIlluminate,
      kCmd3DColourMap, kCmd3DShadeFlat, kCmd3DShadeGouraud, kCmd3DShadePhong, kCmd3DBoxRotate, kCmd3DBoxMove,
      kCmd3DBoxResizeVertically, kCmd3DBoxResizeHorizontally, kCmd3DManageProfiles, kCmd3DExecuteProfile,
      kCmd3DEditProfile, kCmd3DCleanSliceBox, kCmd3DClean3DView, kCmd3DCleanEntireSurvey, kCmd3DLockCamToBox,
      kCmd3DShowScrollLine, kCmd3DBackColour, kCmd3DBoxColour, kCmd3DPivotColour, kCmd3DScrollLineColour,
      kCmd3DShowPivot, kCmd3DLockBoxToLine, kCmd3DPointColouring, kCmd3DColourSolid, kCmd3DColourDepth,
      kCmd3DColourFile, kCmd3DReviewSpline, kCmd3DCleanInsidePolygon, kCmd3DResetScrollLine, kCmd3DLockBoxToPivot,
      kCmd3DRepairArea, kCmd3DShowAnnotations, kCmd3DBoxProperties, kCmd3DColourDisabledOnly,
      kCmd3DCleanOutsidePolygon, kCmd3DSpecularOff, kCmd3DSpecularLow, kCmd3DSpecularMedium, kCmd3DSpecularHigh,
      kCmd3DLightProperties, kCmd3DPolygonTool, kCmd3DColourTpu};
  return commands;
}

C3DViewController::C3DViewController(I3DViewSite& site, CMelvoPointBuffer& buffer, CMelvoOptions& options,
                                     IUpdateHints* hints)
    : m_site(site), m_buffer(buffer), m_options(options), m_hints(hints), m_navigator(buffer, hints) {
  // The navigator counts itself ready by default. It is held back until InitialUpdate has an
  // engine, so nothing is placed before.
  m_navigator.SetReady(false);
  ApplyRenderFlags(m_options.TDRenderOptions);
  m_showScrollLine = m_options.TDViewShowScrollLine;
  m_showPivot = m_options.TDViewShowPivotPoint;
  // The shade commands are checked by their offset from kCmd3DShadeFlat, so a stored value outside
  // 0 to 2 would leave none of them checked.
  m_shadeMode = std::clamp(m_options.TDShadeMode, 0, 2);
  // The point colouring command switches between solid and the saved mode. When the options start
  // at 0, mode 1 is saved, so the first switch has a coloured mode to go to.
  m_savedColourMode = m_options.TDViewPointColorMode != 0 ? m_options.TDViewPointColorMode : 1;
  UpdateNavigatorOptions();
}

// Copies the options into the navigator and hands it the site's current scroll line. The navigator
// sees neither change by itself, so callers run this after editing an option and before an action
// that depends on them.
void C3DViewController::UpdateNavigatorOptions() {
  sSliceNavigatorOptions o;
  o.verticalExaggeration = m_options.VerticalExaggeration;
  o.showDisabledPoints = m_options.ShowDisabledPoints;
  o.sliceMovePercentage = m_options.SliceMovePercentage;
  o.lockCamToSelectionBox = m_options.TDViewLockCamToSelectionBox;
  o.autoSizeScrollBox = m_options.TDViewAutoSizeScrollBox;
  o.lockSelectionBoxToPivot = m_options.TDViewLockSelectionBoxToPivot;
  m_navigator.SetOptions(o);
  m_navigator.SetScrollLine(m_site.ScrollLine());
}

void C3DViewController::SendHint(int hint, const CHintObject* object) { m_site.SendHint(hint, object); }

// Moves the line's vertices into view coordinates at height 0: survey y becomes the view's z. A
// line with fewer than two vertices gives an empty list.
std::vector<sVec3> C3DViewController::ScrollLineInView() {
  std::vector<sVec3> out;
  if (!HasScrollLine()) return out;
  const CScrollLine& line = *m_site.ScrollLine();
  for (int i = 0; i < line.GetVertexCount(); ++i)
    out.push_back({line.Vertex(i).X() - m_buffer.AreaCentreX(), 0.0, line.Vertex(i).Y() - m_buffer.AreaCentreY()});
  return out;
}

std::vector<std::array<float, 3>> C3DViewController::AnnotationMarkerFeet() {
  std::vector<std::array<float, 3>> feet;
  // With markers switched off or no area loaded there are no feet, matching the empty billboard
  // list of BuildAnnotationMarkers.
  if (!m_options.TDViewShowAnnotationMarkers || !m_buffer.IsAreaSet()) return feet;
  const sAnnotationPlacement placement{m_options.VerticalExaggeration, MidHeight(), m_buffer.AreaCentreX(),
                                       m_buffer.AreaCentreY()};
  const CellMeanFunction mean = [this](double x, double y, double& m) { return m_buffer.GetCellMean(x, y, m); };
  for (const sAnnotation& a : m_site.Annotations())
    if (a.kind == 'A' && m_buffer.AreaPolygon().Contains(a.x, a.y)) feet.push_back(AnnotationMarkerFoot(a, mean, placement));
  return feet;
}

// Labels come from one of two sources. If the spot sounding cache holds records, they alone are
// used; otherwise the points noted by the last RebuildPoints are looked up in the buffer. Either
// way a sounding outside the area polygon gets no label.
std::vector<C3DViewController::sSpotLabel> C3DViewController::SpotLabels() {
  std::vector<sSpotLabel> labels;
  if (!m_buffer.IsAreaSet()) return labels;
  const double ve = m_options.VerticalExaggeration, mid = MidHeight();
  auto add = [&](double x, double y, double z, uint16_t flags) {
    if (!m_buffer.AreaPolygon().Contains(x, y)) return;
    sSpotLabel label;
    // The exaggeration is worked into the position here, with the middle height at 0. At
    // exaggeration 5 and middle height 20, a sounding at 22 lands at 110 - 100 = 10.
    label.position = {static_cast<float>(x - m_buffer.AreaCentreX()), static_cast<float>(ve * z - ve * mid),
                      static_cast<float>(y - m_buffer.AreaCentreY())};
    label.text = FormatSpotLabel(z, flags);
    label.flags = flags;
    labels.push_back(std::move(label));
  };
  const auto& cached = CSpotSoundingCache::Instance().Records();
  if (!cached.empty()) {
    for (const sSpotCacheRecord& r : cached) add(r.x, r.y, r.height, r.flags);
    return labels;
  }
  CReadGuard guard(m_buffer);
  for (const int32_t i : m_spotPoints) {
    // The indices date from the last point rebuild. The buffer may hold fewer points now, so an
    // index beyond its end is skipped.
    if (i >= m_buffer.PointCount()) continue;
    const sMelvoPoint& p = m_buffer.Points()[i];
    add(p.x, p.y, p.z, p.flags);
  }
  return labels;
}

// Does the reverse of the navigator's HitToSurvey: the highlight is kept in survey coordinates, so
// it follows a change of area centre or exaggeration without being sent again.
sVec3 C3DViewController::HighlightInView() const {
  const double ve = m_options.VerticalExaggeration;
  return {m_highlightPoint.x - m_buffer.AreaCentreX(), m_highlightPoint.z * ve - ve * MidHeight(),
          m_highlightPoint.y - m_buffer.AreaCentreY()};
}

// A missing line and a line with fewer than two vertices both count as none. After a true answer
// the site's line may be dereferenced.
bool C3DViewController::HasScrollLine() {
  const CScrollLine* line = m_site.ScrollLine();
  return line && line->GetVertexCount() >= 2;
}

// Packs the five display switches into the bits that ApplyRenderFlags unpacks. The two must cover
// the same switches, or a switch would be lost when options are stored and applied again.
int32_t C3DViewController::RenderFlags() const {
  return (m_colorize ? kRenderColorize : 0) | (m_sun ? kRenderSun : 0) | (m_showPoints ? kRenderPoints : 0) |
         (m_showWireframe ? kRenderWireframe : 0) | (m_showSolid ? kRenderSolid : 0);
}

void C3DViewController::ApplyRenderFlags(int32_t flags) {
  m_colorize = flags & kRenderColorize;
  m_sun = flags & kRenderSun;
  m_showPoints = flags & kRenderPoints;
  m_showWireframe = flags & kRenderWireframe;
  m_showSolid = flags & kRenderSolid;
}

// --- lifecycle -----------------------------------------------------------------------------------

bool C3DViewController::InitialUpdate() {
  // Startup happens once. Later calls only redraw and report whether the engine came up.
  if (m_firstUpdateDone) {
    m_site.Redraw();
    return m_engineReady;
  }
  // Set before the work starts, so a failed startup is not tried again on the next call.
  m_firstUpdateDone = true;
  m_site.PostMainMessage(kMsg3DFirstUpdateA, 0, 0);
  m_site.PostMainMessage(kMsg3DFirstUpdateB, 0, 0);
  m_site.PostMainMessage(kMsg3DViewCreated, 0, 0);
  m_site.SendToMainDescendants(kMsg3DViewCreated, 0, 0);
  if (!m_site.InitEngine()) {
    // The program cannot work without its 3-D view: say so and end with a failure code.
    LogMessage(1, "3-D view : %s\n", kTextEngineFailed);
    Ui::Message(kTextEngineFailed, "Melvo", Ui::MessageKind::Error);
    m_site.ExitProgram(kExitEngineFailed);
    return false;
  }
  for (std::size_t i = 0; i < kView3DGroups.size(); ++i) {
    // Creation is tried for each group, but only a failure among the first four ends the program.
    // A later group that fails is passed over.
    if (!m_site.CreateGroup(kView3DGroups[i]) && i < 4) {
      LogMessage(1, "3-D view : %s (group %s)\n", kTextSceneFailed, kView3DGroups[i]);
      Ui::Message(kTextSceneFailed, "Melvo", Ui::MessageKind::Error);
      m_site.ExitProgram(kExitEngineFailed);
      return false;
    }
  }
  // Must be set before the two calls below: LoadColourMaps sends the gradient texture, and
  // SetupLighting does its work, only with the engine ready.
  m_engineReady = true;
  m_navigator.SetReady(true);
  m_navigator.Box().Create();
  m_navigator.Box().Unplace();
  m_lightDirection = {m_options.TDViewLightVectorX, m_options.TDViewLightVectorY, m_options.TDViewLightVectorZ};
  LoadColourMaps();
  SetupLighting();
  m_site.PostMainMessage(kMsgProfilesChanged, 0, 0);
  m_site.StartTimer(kIdleTimerId, kIdleTimerMs);
  return true;
}

void C3DViewController::LoadColourMaps() {
  colormap::colormap map;
  colormap::colormapfile file(map);
  const sLevelRange& depth = m_options.LevelRanges[0];
  if (!file.Load(m_options.ColorMapFileName)) {
    LogMessage(2, "3-D view : colour map %s not loaded\n", m_options.ColorMapFileName.c_str());
    // A map that fails to load is emptied, so nothing half read is used. The level range and the
    // underflow and overflow colours are still set below.
    map.Clear();
  }
  m_depth.Set(map, depth.swap, depth.minimum, depth.maximum, static_cast<uint32_t>(m_options.GridManagerUnderflowColor),
              static_cast<uint32_t>(m_options.GridManagerOverflowColor));
  colormap::colormap tpuMap;
  colormap::colormapfile tpuFile(tpuMap);
  // The value is used as an index into TpuRanges, so a stored option out of range is pulled to the
  // nearest valid entry.
  const int t = std::clamp(m_options.TPETypeProperty, 0, CMelvoOptions::kTpuRangeCount - 1);
  const sLevelRange& tpu = m_options.TpuRanges[static_cast<std::size_t>(t)];
  if (!tpuFile.Load(m_options.TPEColorMapFileName)) tpuMap.Clear();
  m_tpu.Set(tpuMap, tpu.swap, tpu.minimum, tpu.maximum, static_cast<uint32_t>(m_options.GridManagerUnderflowColor),
            static_cast<uint32_t>(m_options.GridManagerOverflowColor));
  // Only the depth map feeds the gradient texture. On a call before the engine is up the texture
  // is left out, and InitialUpdate loads the maps again once it is.
  if (m_engineReady) m_site.SetGradientTexture(BuildGradientTexture(m_depth.Map()));
}

void C3DViewController::SetupLighting() {
  if (!m_engineReady) return;
  m_site.SetLighting(LightingLevel(m_options.TDViewSpecularHighlights), m_lightDirection);
  m_site.SetSurfaceLook(m_colorize, m_sun);
  m_site.Redraw();
}

void C3DViewController::PlaceAllGroups() {
  // One placement serves the four groups, so a new exaggeration or middle height moves existing
  // meshes without rebuilding them.
  const sGroupPlacement p = GroupPlacement(m_options.VerticalExaggeration, MidHeight());
  for (const char* group : {"points", "surface", "surfacespline", "testmeshes"}) m_site.PlaceGroup(group, p);
}

void C3DViewController::ClearMeshes() {
  for (const char* group : {"points", "surface", "surfacespline"}) m_site.SetMeshes(group, {});
  // The flags must fall together with the meshes. A flag left true would stop the show commands
  // from building the meshes again.
  m_pointMeshesBuilt = m_triangleMeshesBuilt = m_splineMeshesPresent = false;
  m_pointMeshCount = 0;
}

// --- scene content ---------------------------------------------------------------------------------

void C3DViewController::RebuildPoints(bool coloursOnly) {
  // Runs without the engine would have nowhere to put meshes. The built flag stays as it was, so a
  // later show command can still build them.
  if (!m_engineReady) return;
  {
    // The reader lock covers this block only, in which the raw point array is read. Markers and
    // redraw follow after its release.
    CReadGuard guard(m_buffer);
    // The old meshes go first, so an emptied buffer leaves no stale points on screen when the
    // check below returns.
    m_site.SetMeshes("points", {});
    m_pointMeshCount = 0;
    m_pointMeshesBuilt = false;
    if (m_buffer.PointCount() <= 0 || !m_buffer.Points()) return;
    m_site.SetStatusText("Points: " + std::to_string(m_buffer.PointCount()) + ", Triangles: 0");
    sPointMeshSettings settings;
    settings.colourMode = m_options.TDViewPointColorMode;
    settings.showDisabled = m_options.ShowDisabledPoints;
    settings.pointSize = m_options.TDViewPointSize;
    settings.scalePoints = m_options.TDViewScalePoints;
    settings.pointColour = static_cast<uint32_t>(m_options.TDViewPointColor);
    settings.disabledColour = static_cast<uint32_t>(m_options.DisabledPointColor);
    settings.centreX = m_buffer.AreaCentreX();
    settings.centreY = m_buffer.AreaCentreY();
    sPointColourSources sources;
    sources.depth = &m_depth;
    sources.tpu = &m_tpu;
    // The palette outlives a rebuild and is emptied by the reset hint, so the builder gets the
    // same palette object each time.
    sources.palette = m_palette;
    if (m_buffer.ModelPoints()) sources.lineFileOfPing = [this](int32_t ping) { return m_site.LineFileOfPing(ping); };
    // Copied into the lambda below, so one build uses one property for all its points.
    const int property = m_options.TPETypeProperty;
    sources.tpuValue = [this, property](const sMelvoPoint& p) { return m_site.TpuValue(p, property); };
    (void)coloursOnly;  // colours are part of the meshes: they are rebuilt either way
    std::vector<sMeshArrays> meshes = BuildPointMeshes(m_buffer.Points(), m_buffer.PointCount(), settings, sources);
    // Counted before the vector is moved to the site, after which its size can no longer be relied
    // on.
    m_pointMeshCount = meshes.size();
    // Notes the indices of the points with flag 0x200 while the lock is held. SpotLabels uses them
    // later and checks them against the point count again.
    m_spotPoints.clear();
    for (int32_t i = 0; i < m_buffer.PointCount(); ++i)
      if (m_buffer.Points()[i].flags & 0x200) m_spotPoints.push_back(i);
    m_site.SetMeshes("points", std::move(meshes));
    m_site.PlaceGroup("points", GroupPlacement(m_options.VerticalExaggeration, MidHeight()));
    m_pointMeshesBuilt = true;
    m_site.PostMainMessage(kMsgRefreshImportedFiles, 0, 0);
  }
  BuildAnnotationMarkers();
  m_site.Redraw();
}

void C3DViewController::BuildSurfaceMeshes() {
  if (!m_engineReady) return;
  {
    CReadGuard guard(m_buffer);
    m_site.SetMeshes("surface", {});
    m_triangleMeshesBuilt = false;
    // A surface needs both points and triangles. The old surface is already gone here, so none is
    // shown until triangles arrive.
    if (m_buffer.PointCount() <= 0 || m_buffer.TriangleCount() <= 0) return;
    m_site.SetStatusText("Points: " + std::to_string(m_buffer.PointCount()) +
                         ", Triangles: " + std::to_string(m_buffer.TriangleCount()));
    sSurfaceSettings s;
    s.linkDistance = m_options.TDViewMaxLinkDistance;
    s.autoLinkDistance = m_options.TDViewAutoLinkDistance;
    s.meanEdgeLength = m_buffer.MeanEdgeLength();
    s.gridCellSize = m_site.ZoomGridCellSize();
    s.depthMinimum = m_options.LevelRanges[0].minimum;
    s.depthMaximum = m_options.LevelRanges[0].maximum;
    s.centreX = m_buffer.AreaCentreX();
    s.centreY = m_buffer.AreaCentreY();
    // The leading :: picks the free function. Inside this class the bare name would find this
    // method instead.
    m_site.SetMeshes("surface", ::Vyk::BuildSurfaceMeshes(m_buffer.Points(), m_buffer.PointCount(),
                                                         m_buffer.Triangles(), m_buffer.TriangleCount(), s));
    m_triangleMeshesBuilt = true;
  }
  m_site.PlaceGroup("surface", GroupPlacement(m_options.VerticalExaggeration, MidHeight()));
  BuildAnnotationMarkers();
  m_site.SetSurfaceLook(m_colorize, m_sun);
  m_site.Redraw();
}

void C3DViewController::BuildAnnotationMarkers() {
  if (!m_engineReady) return;
  if (!m_options.TDViewShowAnnotationMarkers || !m_buffer.IsAreaSet()) {
    // An empty list takes the present markers away. Returning without it would leave them on
    // screen after they are switched off.
    m_site.SetBillboards({});
    return;
  }
  sAnnotationPlacement placement{m_options.VerticalExaggeration, MidHeight(), m_buffer.AreaCentreX(),
                                 m_buffer.AreaCentreY()};
  const CellMeanFunction mean = [this](double x, double y, double& m) { return m_buffer.GetCellMean(x, y, m); };
  m_site.SetBillboards(BuildAnnotationBillboards(m_site.Annotations(), m_buffer.AreaPolygon(), mean, placement));
}

// --- commands ----------------------------------------------------------------------------------------

sCleaningAvailability C3DViewController::Availability() {
  // Gathered afresh on each call, so the menu state and the check made when a command runs both
  // see the present buffer, kind and polygon.
  sCleaningAvailability a;
  a.areaKind = m_cleaning.AreaKind();
  a.profileSelected = m_cleaning.Profile().has_value();
  a.loading = m_loading;
  a.bufferBusy = m_buffer.IsBusy();
  a.bufferHasPoints = m_buffer.PointCount() > 0;
  a.bufferHasTriangles = m_buffer.TriangleCount() > 0;
  a.zoomGridOpen = m_site.ZoomGridOpen();
  a.polygonSelectionPoints = m_site.PolygonSelection().GetCount();
  return a;
}

// Answers the enabled and checked state of one command. It is not a pure query: asking for the box
// rotate or move state while the box is locked to the line can change the box edit mode.
C3DViewController::sCommandState C3DViewController::CommandState(int id) {
  sCommandState s;
  const bool points = !m_buffer.IsBusy() && m_buffer.PointCount() > 0;
  const bool triangles = m_buffer.TriangleCount() > 0;
  const int mode = m_options.TDViewPointColorMode;
  switch (id) {
    case kCmd3DRotate:
    case kCmd3DPanHorizontally:
    case kCmd3DPanVertically:
    case kCmd3DMeasure:
      // Relies on the four command ids being consecutive and in the order of NavigationMode: the
      // third id gives 2, pan vertically. The shade, area and specular commands below depend on
      // their ids in the same way.
      s.checked = m_navigationMode == id - kCmd3DRotate;
      break;
    case kCmd3DZoomIn:
    case kCmd3DZoomOut:
    case kCmd3DZoomExtents:
      s.enabled = points;
      break;
    case kCmd3DShowPoints:
      s.enabled = points;
      s.checked = m_showPoints;
      break;
    case kCmd3DShowWireframe:
      s.enabled = triangles;
      s.checked = m_showWireframe;
      break;
    case kCmd3DShowSolid:
      s.enabled = triangles;
      s.checked = m_showSolid;
      break;
    case kCmd3DIlluminate:
      s.checked = m_sun;
      break;
    case kCmd3DColourMap:
      s.checked = m_colorize;
      break;
    case kCmd3DShadeFlat:
    case kCmd3DShadeGouraud:
    case kCmd3DShadePhong:
      s.checked = m_shadeMode == id - kCmd3DShadeFlat;
      break;
    case kCmd3DBoxRotate:
    case kCmd3DBoxMove: {
      const int boxMode = id == kCmd3DBoxRotate ? 0 : 1;
      // A box locked to the line takes its place and heading from the line, so turning and moving
      // by hand are off. If one of them was the current mode, horizontal resizing takes over, so
      // that a drag does not keep using a disabled mode.
      if (m_navigator.LockBoxToLine()) {
        s.enabled = false;
        if (m_boxEditMode == boxMode) m_boxEditMode = CSliceNavigator::kBoxResizeHorizontally;
      } else {
        s.checked = m_boxEditMode == boxMode;
      }
      break;
    }
    case kCmd3DBoxResizeHorizontally:
      s.checked = m_boxEditMode == CSliceNavigator::kBoxResizeHorizontally;
      break;
    case kCmd3DBoxResizeVertically:
      s.checked = m_boxEditMode == CSliceNavigator::kBoxResizeVertically;
      break;
    case kCmd3DEditProfile:
      // The built-in profiles cannot be edited; the test for a selected profile comes first, so
      // the optional is not read while empty.
      s.enabled = m_cleaning.Profile().has_value() && !m_cleaning.Profile()->isBuiltIn;
      break;
    case kCmd3DCleanSliceBox:
    case kCmd3DClean3DView:
    case kCmd3DCleanEntireSurvey:
      s.checked = m_cleaning.AreaKind() == id - kCmd3DCleanSliceBox;
      break;
    case kCmd3DCleanInsidePolygon:
      s.checked = m_cleaning.AreaKind() == kCleanInsidePolygon;
      break;
    case kCmd3DCleanOutsidePolygon:
      s.checked = m_cleaning.AreaKind() == kCleanOutsidePolygon;
      break;
    case kCmd3DExecuteProfile:
      s.enabled = IsExecuteCleaningEnabled(Availability());
      break;
    case kCmd3DRepairArea:
      s.enabled = IsRepairAreaEnabled(Availability());
      break;
    case kCmd3DShowScrollLine:
      s.checked = m_showScrollLine;
      break;
    case kCmd3DShowPivot:
      s.checked = m_showPivot;
      break;
    case kCmd3DLockCamToBox:
      s.checked = m_options.TDViewLockCamToSelectionBox;
      break;
    case kCmd3DLockBoxToPivot:
      s.checked = m_options.TDViewLockSelectionBoxToPivot;
      break;
    case kCmd3DLockBoxToLine:
      s.enabled = HasScrollLine();
      s.checked = m_navigator.LockBoxToLine();
      break;
    case kCmd3DShowAnnotations:
      s.checked = m_options.TDViewShowAnnotationMarkers;
      break;
    case kCmd3DSpecularOff:
    case kCmd3DSpecularLow:
    case kCmd3DSpecularMedium:
    case kCmd3DSpecularHigh:
      s.checked = m_options.TDViewSpecularHighlights == id - kCmd3DSpecularOff;
      break;
    case kCmd3DPointColouring:
      s.checked = mode != 0;
      break;
    case kCmd3DReviewSpline:
      s.checked = m_cleaning.ReviewSplinePoints();
      break;
    case kCmd3DPolygonTool:
      s.enabled = m_buffer.PointCount() > 0;
      s.checked = m_polygonActive;
      break;
    default:
      // The point colour commands: checked for their mode.
      if (const int32_t commandMode = ColourModeOf(id); commandMode >= 0) s.checked = mode == commandMode;
      break;
  }
  return s;
}

// Carries out a command and redraws. False means the command was not handled and the window has to
// run it; no redraw happens then.
bool C3DViewController::RunCommand(int id) {
  auto setColourMode = [this](int32_t mode) {
    // Point colours are baked into the meshes, so a new mode costs a full rebuild. Choosing the
    // current mode again skips it.
    if (m_options.TDViewPointColorMode == mode) return;
    m_options.TDViewPointColorMode = mode;
    RebuildPoints(false);
  };
  // Sets the kind and tells the main frame, so that its area selector follows a choice made in
  // this view.
  auto setKind = [this](int kind) {
    m_cleaning.SetAreaKind(kind);
    m_site.PostMainMessage(kMsgAreaKindChanged, 0, kind);
  };
  sOrbitCamera& camera = m_navigator.Camera();
  switch (id) {
    case kCmd3DRotate:
    case kCmd3DPanHorizontally:
    case kCmd3DPanVertically:
    case kCmd3DMeasure:
      m_navigationMode = id - kCmd3DRotate;
      break;
    case kCmd3DZoomIn:
      // The distance stops at 0.1 and cannot reach or pass the target: from 105 a step gives 95,
      // from 10.05 it gives 0.1.
      camera.distance = std::max(camera.distance - 10.0, 0.1);
      break;
    case kCmd3DZoomOut:
      camera.distance += 10.0;
      break;
    case kCmd3DZoomExtents: {
      // The origin of the view coordinates is the centre of the loaded area, so the empty vector
      // aims the camera at the middle.
      camera.target = {};
      double x1, y1, x2, y2;
      // Backs off until half the area's diagonal fits into half the field of view. An area of 600
      // by 800 has a half diagonal of 500, and 500 / tan 30 degrees gives about 866. Without
      // extents the distance stays as it was.
      if (m_buffer.AreaPolygon().GetExtents(x1, y1, x2, y2)) {
        const double halfDiagonal = std::hypot(x2 - x1, y2 - y1) / 2.0;
        constexpr double kHalfFieldOfView = 30.0 * M_PI / 180.0;
        camera.distance = std::max(halfDiagonal / std::tan(kHalfFieldOfView), 0.1);
      }
      break;
    }
    case kCmd3DShowPoints:
      m_showPoints = !m_showPoints;
      // Points are built when first shown. If the meshes still exist, switching them on costs only
      // the redraw.
      if (m_showPoints && !m_pointMeshesBuilt) RebuildPoints(false);
      break;
    case kCmd3DShowWireframe:
    case kCmd3DShowSolid: {
      // The references let one branch serve both commands. Wireframe and solid exclude each other,
      // so switching one clears the other.
      bool& shown = id == kCmd3DShowWireframe ? m_showWireframe : m_showSolid;
      bool& other = id == kCmd3DShowWireframe ? m_showSolid : m_showWireframe;
      shown = !shown;
      other = false;
      if (shown && m_buffer.TriangleCount() > 0 && !m_triangleMeshesBuilt) BuildSurfaceMeshes();
      break;
    }
    case kCmd3DIlluminate:
      m_sun = !m_sun;
      m_site.SetSurfaceLook(m_colorize, m_sun);
      break;
    case kCmd3DColourMap:
      m_colorize = !m_colorize;
      m_site.SetSurfaceLook(m_colorize, m_sun);
      break;
    case kCmd3DShadeFlat:
    case kCmd3DShadeGouraud:
    case kCmd3DShadePhong:
      m_shadeMode = id - kCmd3DShadeFlat;
      break;
    case kCmd3DBoxRotate:
    case kCmd3DBoxMove:
      // Ignored while the box is locked to the line, in step with the disabled state that
      // CommandState reports.
      if (!m_navigator.LockBoxToLine()) m_boxEditMode = id == kCmd3DBoxRotate ? 0 : 1;
      break;
    case kCmd3DBoxResizeHorizontally:
      m_boxEditMode = CSliceNavigator::kBoxResizeHorizontally;
      break;
    case kCmd3DBoxResizeVertically:
      m_boxEditMode = CSliceNavigator::kBoxResizeVertically;
      break;
    case kCmd3DCleanSliceBox:
    case kCmd3DClean3DView:
    case kCmd3DCleanEntireSurvey:
      setKind(id - kCmd3DCleanSliceBox);
      break;
    case kCmd3DCleanInsidePolygon:
      setKind(kCleanInsidePolygon);
      break;
    case kCmd3DCleanOutsidePolygon:
      setKind(kCleanOutsidePolygon);
      break;
    case kCmd3DExecuteProfile: {
      // The test is repeated here, so a call that arrives while the command would be shown
      // disabled does nothing.
      if (!IsExecuteCleaningEnabled(Availability())) break;
      sView3DCleaningContext context = CleaningContext();
      m_cleaning.ExecuteCleaningProfile(context);
      break;
    }
    case kCmd3DShowScrollLine:
      m_showScrollLine = !m_showScrollLine;
      break;
    case kCmd3DShowPivot:
      m_showPivot = !m_showPivot;
      break;
    case kCmd3DLockCamToBox:
      m_options.TDViewLockCamToSelectionBox = !m_options.TDViewLockCamToSelectionBox;
      // The navigator holds its own copy of this option and would go on with the old value.
      UpdateNavigatorOptions();
      break;
    case kCmd3DLockBoxToPivot:
      m_options.TDViewLockSelectionBoxToPivot = !m_options.TDViewLockSelectionBoxToPivot;
      UpdateNavigatorOptions();
      break;
    case kCmd3DLockBoxToLine:
      if (HasScrollLine()) ToggleLockBoxToLine();
      break;
    case kCmd3DResetScrollLine:
      ResetScrollLineToAxis();
      break;
    case kCmd3DShowAnnotations:
      m_options.TDViewShowAnnotationMarkers = !m_options.TDViewShowAnnotationMarkers;
      BuildAnnotationMarkers();
      break;
    case kCmd3DSpecularOff:
    case kCmd3DSpecularLow:
    case kCmd3DSpecularMedium:
    case kCmd3DSpecularHigh:
      m_options.TDViewSpecularHighlights = id - kCmd3DSpecularOff;
      SetupLighting();
      break;
    case kCmd3DPointColouring:
      // Switches between solid and the last coloured mode. From mode 2 the first use saves 2 and
      // sets 0, and the next restores 2.
      if (m_options.TDViewPointColorMode != 0) {
        m_savedColourMode = m_options.TDViewPointColorMode;
        m_options.TDViewPointColorMode = 0;
      } else {
        m_options.TDViewPointColorMode = m_savedColourMode;
      }
      RebuildPoints(false);
      break;
    case kCmd3DReviewSpline:
      m_cleaning.SetReviewSplinePoints(!m_cleaning.ReviewSplinePoints());
      break;
    case kCmd3DPolygonTool:
      // The second use of the command closes the polygon, as Enter does. Starting one needs loaded
      // points and drops the vertices of the previous polygon.
      if (m_polygonActive) {
        FinishPolygon();
      } else if (m_buffer.PointCount() > 0) {
        m_polygonActive = true;
        m_polygon.clear();
      }
      break;
    default:
      if (const int32_t commandMode = ColourModeOf(id); commandMode >= 0) {
        setColourMode(commandMode);
        break;
      }
      // The dialogs (properties, profiles, repair, box and light properties, colours) are run by
      // the window, which owns their parents.
      return false;
  }
  m_site.Redraw();
  return true;
}

OptionPages::sBox C3DViewController::BoxForDialog() const {
  const CSliceBoxGeometry& box = m_navigator.Box();
  const double ve = m_options.VerticalExaggeration;
  OptionPages::sBox b;
  b.centreX = box.Centre().x;
  // The dialog works with y to the north and z as the height, the view with z to the north and y
  // as the height, so the two are exchanged here and back in ApplyBoxDialog.
  b.centreY = box.Centre().z;
  // Takes the exaggeration out of the height: a centre at 50 with exaggeration 5 shows as 10. At
  // exaggeration 0 the height is passed as it is, which avoids a division by zero.
  b.centreZ = ve != 0.0 ? box.Centre().y / ve : box.Centre().y;
  b.heading = box.Heading();
  b.width = box.Width();
  b.height = box.Height();
  b.length = box.Length();
  return b;
}

void C3DViewController::ApplyBoxDialog(bool reset, const OptionPages::sBox& box) {
  UpdateNavigatorOptions();
  CSliceBoxGeometry& geometry = m_navigator.Box();
  if (reset) {
    // The old placement is dropped first, so PlaceSliceBox starts from an unplaced box and not
    // from the one being reset.
    geometry.Unplace();
    m_navigator.PlaceSliceBox(m_navigator.LockBoxToLine(), false);
  } else {
    if (!geometry.IsPlaced()) geometry.Create();
    geometry.SetPosition(box.centreX, box.centreZ * m_options.VerticalExaggeration, box.centreY);
    // The dialog supplies the heading alone. The rotations about x and z are kept, except that a
    // value of exactly -1 is passed on as 0.
    geometry.SetRotation(geometry.Rotation().x == -1.0 ? 0.0 : geometry.Rotation().x, box.heading,
                         geometry.Rotation().z == -1.0 ? 0.0 : geometry.Rotation().z);
    geometry.SetScale(box.width, box.height, box.length);
    // Follows the three setters and comes before the selection is taken, so that the hint
    // describes the new box.
    geometry.UpdateCorners();
    const CHintSelection selection = m_navigator.Selection();
    SendHint(kHintSliceBoxChanged, &selection);
  }
  m_site.Redraw();
}

namespace {

// One table serves both reading and writing: the caller gets a pointer to the option itself, or
// null when the command is not one of the four colours.
int32_t* ColourOptionOf(CMelvoOptions& options, int command) {
  switch (command) {
    case kCmd3DBackColour:
      return &options.TDViewBackColor;
    case kCmd3DBoxColour:
      return &options.TDViewSelectionBoxColor;
    case kCmd3DPivotColour:
      return &options.TDViewPivotColor;
    case kCmd3DScrollLineColour:
      return &options.TDViewScrollLineColor;
    default:
      return nullptr;
  }
}

}  // namespace

bool C3DViewController::ColourOption(int command, uint32_t& colour) const {
  const int32_t* option = ColourOptionOf(m_options, command);
  if (!option) return false;
  // Only the lower 24 bits are colour, so whatever the stored value has above them is masked off.
  colour = static_cast<uint32_t>(*option) & 0xFFFFFF;
  return true;
}

std::vector<std::pair<int, std::string>> C3DViewController::PointColourMenu() {
  // The numbers are the stored colour modes and the order is the menu's, so TPU with mode 4 stands
  // before mode 3. Items must be found by their number, not by their position.
  return {{0, "&Solid color"},
          {1, "&Gradient, by depth"},
          {2, "&Colorized by file"},
          {4, "Colorized by &TPU"},
          {3, "Show only &disabled soundings"}};
}

std::vector<std::pair<int, std::string>> C3DViewController::PointColourMenu(const std::string& tpuLabel) {
  auto items = PointColourMenu();
  // No label means the model names no such value, and the general TPU text stays.
  if (tpuLabel.empty()) return items;
  for (auto& [mode, text] : items)
    if (mode == 4) text = "Colorized by &" + tpuLabel;
  return items;
}

// Reads the name under the buffer's reader lock. Empty when the model is closed or has no Q value,
// which PointColourMenu takes as "keep the default text".
std::string C3DViewController::TpuLabel() {
  CPointBufferReadLock reader(m_buffer.DataLock());
  auto& model = m_buffer.Data().Model();
  if (!model.IsOpen() || !model.HasQValue()) return {};
  return wstring_to_utf8(model.GetQValueName());
}

void C3DViewController::SetPointColourMode(int mode) {
  // Modes outside 0 to 4 are ignored, and the current mode returns early to spare a rebuild.
  if (mode < 0 || mode > 4 || m_options.TDViewPointColorMode == mode) return;
  m_options.TDViewPointColorMode = mode;
  RebuildPoints(false);
  m_site.Redraw();
}

bool C3DViewController::SetColourOption(int command, uint32_t colour) {
  int32_t* option = ColourOptionOf(m_options, command);
  if (!option) return false;
  *option = static_cast<int32_t>(colour & 0xFFFFFF);
  m_site.Redraw();
  return true;
}

void C3DViewController::ApplyLightDirection(double x, double y, double z) {
  m_lightDirection = {static_cast<float>(x), static_cast<float>(y), static_cast<float>(z)};
  // The options take the values already narrowed to float, so the light in use and the stored one
  // are the same numbers.
  m_options.TDViewLightVectorX = m_lightDirection[0];
  m_options.TDViewLightVectorY = m_lightDirection[1];
  m_options.TDViewLightVectorZ = m_lightDirection[2];
  SetupLighting();
}

bool C3DViewController::RepairArea(const CRepairSettings& settings, IProgress* progress) {
  // Checked at the time of the call, because the buffer or the polygon may have changed since the
  // repair was asked for.
  if (!IsRepairAreaEnabled(Availability())) return false;
  sView3DCleaningContext context = CleaningContext();
  const bool ok = m_cleaning.RepairArea(settings, m_buffer.Data().Model(), progress, context);
  m_site.Redraw();
  return ok;
}

// Collects what a cleaning run or a repair needs at this moment. The polygons are held in the
// context itself, so a box moved later does not change the area of a context already made.
sView3DCleaningContext C3DViewController::CleaningContext() {
  sView3DCleaningContext c;
  c.buffer = &m_buffer;
  c.hints = m_hints;
  c.areas.footprint = m_navigator.FootprintInSurvey();
  c.areas.bufferArea = m_buffer.AreaPolygon();
  c.areas.polygonSelection = m_site.PolygonSelection();
  m_buffer.Data().Model().GetExtents(c.areas.modelExtent);
  c.areas.sliceClipMode = m_options.SliceClipMode;
  c.areas.hasScrollLine = HasScrollLine();
  // Points at this object's flag, which the spline monitor sets through it. The context must
  // therefore not outlive the controller.
  c.splineMeshesPresent = &m_splineMeshesPresent;
  c.centreX = m_buffer.AreaCentreX();
  c.centreY = m_buffer.AreaCentreY();
  c.verticalExaggeration = m_options.VerticalExaggeration;
  c.midHeight = MidHeight();
  // The site comes last: the profiles, the document, the main window and the spline sink are still
  // null here, and it can fill them in.
  m_site.CompleteCleaningContext(c);
  return c;
}

void C3DViewController::ToggleLockBoxToLine() {
  const bool on = !m_navigator.LockBoxToLine();
  m_navigator.SetLockBoxToLine(on);
  // Releasing the lock leaves the box where it stands; only locking moves it.
  if (!on) return;
  CScrollLine* line = m_site.ScrollLine();
  if (!HasScrollLine()) return;
  const double length = line->GetLength();
  m_navigator.SetLineLength(length);
  // A position at or before the start, or past the end, goes to the middle: on a line of 200, both
  // 0 and 250 become 100. A position within the line is kept.
  if (m_navigator.Position() <= 0.0 || m_navigator.Position() > length) m_navigator.SetPosition(length / 2.0);
  m_navigator.PlaceSliceBox(true, false);
}

// Gives a document whose line is still too short a two-point line along the buffer's axis. A line
// that already has two vertices is left alone.
void C3DViewController::LineToAxisWhenNone() {
  CScrollLine* line = m_site.ScrollLine();
  if (!line || line->GetVertexCount() >= 2 || !m_buffer.IsAreaSet()) return;
  double sx, sy, dx, dy;
  m_buffer.GetAxisStart(sx, sy);
  m_buffer.GetAxisDirection(dx, dy);
  line->Clear();
  line->AppendGridPoint(sx, sy);
  // The direction is added whole, so its length sets the length of the line: start (100, 200) with
  // direction (30, 40) ends at (130, 240).
  line->AppendGridPoint(sx + dx, sy + dy);
}

// Unlike LineToAxisWhenNone, this replaces a line that already exists. Length and position are
// renewed with it, since the old ones belong to the old line.
void C3DViewController::ResetScrollLineToAxis() {
  CScrollLine* line = m_site.ScrollLine();
  if (!line || !m_buffer.IsAreaSet()) return;
  double sx, sy, dx, dy;
  m_buffer.GetAxisStart(sx, sy);
  m_buffer.GetAxisDirection(dx, dy);
  line->Clear();
  line->AppendGridPoint(sx, sy);
  line->AppendGridPoint(sx + dx, sy + dy);
  const double length = line->GetLength();
  m_navigator.SetLineLength(length);
  m_navigator.SetPosition(length / 2.0);
  SendHint(kHintScrollLineChanged);
  m_navigator.PlaceSliceBox(m_navigator.LockBoxToLine(), false);
}

// --- hints -----------------------------------------------------------------------------------------

void C3DViewController::OnUpdate(int hint, const CHintObject* object, const void* sender) {
  // The view also calls this on itself with a null object. The casts below then give null, and a
  // hint that needs its object does nothing.
  switch (hint) {
    case kHintRedraw:
      m_site.Redraw();
      break;
    case kHintColourMaps:
      LoadColourMaps();
      m_site.Redraw();
      break;
    case kHintReset: {
      ClearMeshes();
      m_site.SetBillboards({});
      m_polygonActive = false;
      m_polygon.clear();
      m_highlight = false;
      m_palette->Clear();
      m_navigator.Box().Unplace();
      // Forgotten so that the same zoom rectangle, sent again after a reset, counts as new and
      // places the box.
      m_lastSelection.reset();
      ApplyRenderFlags(m_options.TDRenderOptions);
      break;
    }
    case kHintLoadingStarts:
      // While this is set, execution of a profile is disabled and step requests are turned down.
      m_loading = true;
      if (!HasScrollLine()) m_navigator.SetLockBoxToLine(false);
      ClearMeshes();
      break;
    case kHintPointsLoaded: {
      m_loading = false;
      UpdateNavigatorOptions();
      // The line has to exist before the lock is renewed two lines below, which needs a line to
      // put the box on.
      LineToAxisWhenNone();
      SendHint(kHintScrollLineChanged);
      OnUpdate(kHintLockOnAgain, nullptr);
      if (m_showPoints) RebuildPoints(false);
      // The surface comes later: kHintTrianglesReady builds it once the triangles exist.
      if (m_buffer.PointCount() > 0) m_site.RequestTriangulation();
      break;
    }
    case kHintTrianglesReady:
      if (m_showWireframe || m_showSolid) BuildSurfaceMeshes();
      break;
    case kHintZoomRectangle: {
      const auto* selection = dynamic_cast<const CHintSelectionCoordinates*>(object);
      if (!selection) break;
      // The same rectangle again only repeats the box hint. The box keeps any changes made by
      // hand, and the spline points stay.
      if (m_lastSelection && *m_lastSelection == *selection) {
        if (m_navigator.Box().IsPlaced()) {
          const CHintSelection box = m_navigator.Selection();
          SendHint(kHintSliceBoxChanged, &box);
        }
        break;
      }
      m_lastSelection = *selection;
      m_site.SetMeshes("surfacespline", {});
      m_splineMeshesPresent = false;
      UpdateNavigatorOptions();
      LineToAxisWhenNone();
      m_navigator.PlaceSliceBox(m_navigator.LockBoxToLine(), false);
      SendHint(kHintScrollLineChanged);
      // The camera turns to the new box. An unplaced box has no useful centre, so the target then
      // stays.
      if (m_navigator.Box().IsPlaced()) m_navigator.Camera().target = m_navigator.Box().Centre();
      break;
    }
    case kHintLockOnAgain:
      if (m_navigator.LockBoxToLine()) {
        // Off and on again leaves the lock as it was, but the second call takes the line's length
        // anew, corrects the position and puts the box back on the line.
        ToggleLockBoxToLine();
        ToggleLockBoxToLine();
      }
      m_site.Redraw();
      break;
    case kHintLockOn:
      // The state is tested first, because the method toggles: a repeated "lock on" would
      // otherwise release the box.
      if (!m_navigator.LockBoxToLine() && HasScrollLine()) ToggleLockBoxToLine();
      break;
    case kHintLockOff:
      if (m_navigator.LockBoxToLine()) ToggleLockBoxToLine();
      break;
    case kHintPleaseMoveSelection: {
      const auto* move = dynamic_cast<const CHintPleaseMoveSelection*>(object);
      if (!move) break;
      if (m_loading) {
        // The box cannot step while points are loading. The refusal is answered by a hint, so that
        // a view stepping through the slices hears it and can stop.
        SendHint(kHintSliceCannotMove);
        break;
      }
      UpdateNavigatorOptions();
      m_navigator.StepSliceBox(move->direction);
      m_site.Redraw();
      break;
    }
    case kHintAreaSelectionChanged:
      // The kind is set directly and not through kMsgAreaKindChanged, so the hint causes no
      // message back to the frame. Kinds outside 0 to 4 are ignored.
      if (const auto* area = dynamic_cast<const CHintFrameAreaSelectionChanged*>(object))
        if (area->area >= 0 && area->area <= 4) m_cleaning.SetAreaKind(area->area);
      break;
    case kHintFilterSchemeSelectionChanged:
      if (const auto* scheme = dynamic_cast<const CHintFrameFilterSchemeSelectionChanged*>(object)) {
        // A negative index or an empty name means no selection. Clearing the profile also disables
        // its execution and editing.
        if (scheme->index < 0 || scheme->name.empty()) {
          m_cleaning.SetProfile(std::nullopt);
        } else {
          m_cleaning.SetProfile(m_site.FindProfile(scheme->name));
        }
      }
      break;
    case kHintStoreOptions:
      // The switches go into the options before the snapshot is taken, because the snapshot reads
      // them from there.
      m_options.TDRenderOptions = RenderFlags();
      m_options.TDViewShowScrollLine = m_showScrollLine;
      m_options.TDViewShowPivotPoint = m_showPivot;
      SnapshotOptions();
      break;
    case kHintApplyOptions:
      ApplyOptions();
      break;
    case kHintHighlightPoint:
      // The idle timer sends this hint with the view as sender; its own echo is skipped.
      if (sender == this) break;
      if (const auto* h = dynamic_cast<const CHintHighlightPoint*>(object)) {
        m_highlight = h->flag != 0;
        m_highlightPoint = {h->x, h->y, h->z};
        m_site.Redraw();
      }
      break;
    case kHintExportAreas:
      // This hint collects an answer: the view writes the footprint into the sender's object. The
      // sender must therefore pass an object that was not created const.
      if (auto* areas = const_cast<CHintExportAreas*>(dynamic_cast<const CHintExportAreas*>(object))) {
        // Without loaded points or a placed box the object stays untouched, and its flag tells the
        // sender whether a footprint was filled in.
        if (m_buffer.IsAreaSet() && m_buffer.PointCount() > 0 && m_navigator.Box().IsPlaced()) {
          areas->sliceBoxFootprint = m_navigator.FootprintInSurvey();
          areas->hasSliceBoxFootprint = true;
        }
      }
      break;
    case kHintAnnotations:
      BuildAnnotationMarkers();
      m_site.Redraw();
      // New annotations also lock the box to the scroll line, if there is one and the box is not
      // locked yet.
      OnUpdate(kHintLockOn, nullptr);
      break;
    default:
      break;
  }
}

void C3DViewController::SnapshotOptions() {
  sSnapshot s;
  s.renderFlags = m_options.TDRenderOptions;
  s.verticalExaggeration = m_options.VerticalExaggeration;
  s.pointSize = m_options.TDViewPointSize;
  s.showDisabled = m_options.ShowDisabledPoints;
  s.scalePoints = m_options.TDViewScalePoints;
  s.linkDistance = m_options.TDViewMaxLinkDistance;
  s.autoLink = m_options.TDViewAutoLinkDistance;
  s.viewMaxPointCount = m_options.ViewMaxPointCount;
  s.boxColour = m_options.TDViewSelectionBoxColor;
  m_snapshot = s;
}

void C3DViewController::ApplyOptions() {
  // Without a stored snapshot the present options are compared with themselves, so only changes of
  // the display switches can take effect below.
  if (!m_snapshot) SnapshotOptions();
  const sSnapshot old = *m_snapshot;
  // Kept before ApplyRenderFlags overwrites the switches, so the lines below can tell what was
  // switched on.
  const bool pointsBefore = m_showPoints, wireBefore = m_showWireframe, solidBefore = m_showSolid;
  ApplyRenderFlags(m_options.TDRenderOptions);
  m_showScrollLine = m_options.TDViewShowScrollLine;
  m_showPivot = m_options.TDViewShowPivotPoint;
  UpdateNavigatorOptions();
  if (m_showPoints != pointsBefore && m_showPoints && !m_pointMeshesBuilt) RebuildPoints(false);
  if ((m_showWireframe != wireBefore || m_showSolid != solidBefore) && (m_showWireframe || m_showSolid) &&
      !m_triangleMeshesBuilt && m_buffer.TriangleCount() > 0)
    BuildSurfaceMeshes();
  m_site.SetSurfaceLook(m_colorize, m_sun);
  // The meshes need only a new placement. The box and the annotation markers have the exaggeration
  // in their positions and are worked out again.
  if (m_options.VerticalExaggeration != old.verticalExaggeration) {
    PlaceAllGroups();
    m_navigator.PlaceSliceBox(m_navigator.LockBoxToLine(), false);
    BuildAnnotationMarkers();
  }
  // A new point limit needs a restart of the program. If the user declines, the old limit goes
  // back into the options, so that they match what is running.
  if (m_options.ViewMaxPointCount != old.viewMaxPointCount) {
    if (Ui::AskYesNo(kTextRestartQuestion))
      m_site.CloseMainFrame();
    else
      m_options.ViewMaxPointCount = old.viewMaxPointCount;
  }
  // These three settings are part of the point meshes. Hidden points are not rebuilt here.
  if (m_showPoints && (m_options.TDViewPointSize != old.pointSize || m_options.ShowDisabledPoints != old.showDisabled ||
                       m_options.TDViewScalePoints != old.scalePoints))
    RebuildPoints(false);
  if ((m_showWireframe || m_showSolid) &&
      (m_options.TDViewMaxLinkDistance != old.linkDistance || m_options.TDViewAutoLinkDistance != old.autoLink))
    BuildSurfaceMeshes();
  // A snapshot serves one apply. The next one has to be preceded by a new store hint.
  m_snapshot.reset();
  m_site.Redraw();
}

// --- mouse, keys, timer -------------------------------------------------------------------------------

bool C3DViewController::PickPoint(int x, int y, bool search, sVec3& hit, std::string* mesh) {
  // The callback writes the mesh name here, and a searching pick may call it for many pixels. The
  // name is handed out only on a hit, so a miss does not return one left from an earlier try.
  std::string name;
  const bool found = m_navigator.PickPoint(
      x, y, search, [&](int px, int py, sVec3& h) { return m_site.PickAt(px, py, h, name); }, hit);
  if (mesh) *mesh = found ? name : std::string();
  return found;
}

void C3DViewController::OnLeftDown(int x, int y) {
  UpdateNavigatorOptions();
  m_leftDown = true;
  m_lastX = x;
  m_lastY = y;
  // 0 means the drag works on the camera or the measuring line, 1 that it works on a corner of the
  // box.
  m_dragTarget = 0;
  m_dragCorner = -1;
  // Measuring returns before the corner test, so the box cannot be grabbed in this mode. A press
  // that hits nothing leaves the old measurement standing.
  if (m_navigationMode == CSliceNavigator::kMeasure) {
    sVec3 hit;
    if (PickPoint(x, y, false, hit)) {
      m_measureStart = {static_cast<float>(hit.x), static_cast<float>(hit.y), static_cast<float>(hit.z)};
      // Both ends start at the same point, so the length is 0 until the mouse moves.
      m_measureEnd = m_measureStart;
    }
    return;
  }
  if (m_navigator.Box().IsPlaced()) {
    m_dragCorner = m_navigator.PickCorner(
        x, y, [&](const sVec3& p, double& sx, double& sy) { return m_site.Project(p, sx, sy); });
    if (m_dragCorner >= 0) m_dragTarget = 1;
  }
}

void C3DViewController::OnMouseMove(int x, int y, bool leftDown) {
  // Movement without a button counts too. It starts the idle time again, so no point is picked
  // while the mouse travels.
  m_mouseMoved = true;
  m_idleTicks = 0;
  m_mouseX = x;
  m_mouseY = y;
  // The press must have begun in this view: a button pressed elsewhere and dragged in starts
  // nothing.
  if (!leftDown || !m_leftDown) return;
  // The difference runs from the previous move, not from the press, since DragCamera adds each
  // step to the camera.
  const int dx = x - m_lastX, dy = y - m_lastY;
  m_lastX = x;
  m_lastY = y;
  if (m_dragTarget == 0) {
    if (m_navigationMode == CSliceNavigator::kMeasure) {
      sVec3 hit;
      if (PickPoint(x, y, false, hit))
        m_measureEnd = {static_cast<float>(hit.x), static_cast<float>(hit.y), static_cast<float>(hit.z)};
    } else {
      m_navigator.DragCamera(m_navigationMode, dx, dy);
    }
  } else if (m_dragCorner >= 0) {
    // The cursor's point on the grabbed corner's plane comes from a pick through the engine;
    // without a hit the drag waits for the next move.
    sVec3 hit;
    std::string mesh;
    // Goes straight to the site and not through PickPoint, which would move the box out of the way
    // during its own drag.
    if (m_site.PickAt(x, y, hit, mesh)) {
      // Taken afresh and by value on each move. The corner follows the cursor, so each step
      // measures only what is left to go, and the copy stays fixed while the box changes.
      const sVec3 corner = m_navigator.Box().Corners()[static_cast<std::size_t>(m_dragCorner)];
      switch (m_boxEditMode) {
        case CSliceNavigator::kBoxRotate:
          m_navigator.RotateByDrag(corner, hit);
          break;
        case CSliceNavigator::kBoxMove:
          m_navigator.MoveByDrag(corner, hit);
          break;
        default:
          m_navigator.ResizeByDrag(m_dragCorner, hit);
          break;
      }
      m_navigator.Box().UpdateCorners();
    }
  }
  m_site.Redraw();
}

void C3DViewController::OnLeftUp(int, int) {
  // Remembered before the drag state is cleared. The changed hint goes out once, at release;
  // during the drag FrameDrawn sends the dragged hint instead.
  const bool boxDrag = m_dragTarget == 1;
  m_leftDown = false;
  m_dragTarget = 0;
  m_dragCorner = -1;
  if (boxDrag) {
    const CHintSelection selection = m_navigator.Selection();
    SendHint(kHintSliceBoxChanged, &selection);
  }
}

void C3DViewController::FrameDrawn() {
  // Tied to drawn frames and not to mouse moves, so a fast mouse does not flood the other views
  // with hints.
  if (m_dragTarget == 1 && m_leftDown) {
    const CHintSelection selection = m_navigator.Selection();
    SendHint(kHintSliceBoxDragged, &selection);
  }
  if (m_navigator.Box().IsPlaced()) m_navigator.Box().UpdateCorners();
}

void C3DViewController::OnWheel(bool forward) {
  m_navigator.Wheel(forward);
  m_site.Redraw();
}

void C3DViewController::OnRightClick(int x, int y, bool shiftOrCtrl) {
  UpdateNavigatorOptions();
  sVec3 hit;
  if (shiftOrCtrl) {
    // Shift or Ctrl adds a vertex to the polygon, at the exact pixel. A miss adds nothing, and the
    // camera's target is not touched.
    if (m_polygonActive && PickPoint(x, y, false, hit)) {
      m_polygon.push_back(hit);
      m_site.Redraw();
    }
    return;
  }
  // Here the pick also searches around the pixel, so a click just beside a sounding still finds
  // it. Without a hit the target and the box stay.
  if (!PickPoint(x, y, true, hit)) return;
  m_navigator.Camera().target = hit;
  if (m_options.TDViewLockSelectionBoxToPivot && m_navigator.Box().IsPlaced()) {
    if (!m_navigator.LockBoxToLine()) {
      const sVec3 c = m_navigator.Box().Centre();
      // Only the plan position follows the hit; the box keeps its own height.
      m_navigator.Box().SetPosition(hit.x, c.y, hit.z);
      m_navigator.Box().UpdateCorners();
      const CHintSelection selection = m_navigator.Selection();
      SendHint(kHintSliceBoxChanged, &selection);
    } else if (CScrollLine* line = HasScrollLine() ? m_site.ScrollLine() : nullptr) {
      // The line is kept in survey coordinates, so the area's centre is added back, with the
      // view's z as north.
      const auto projection = line->Project(hit.x + m_buffer.AreaCentreX(), hit.z + m_buffer.AreaCentreY());
      // A point beyond the line's ends leaves the box where it is.
      if (projection.onLine) {
        m_navigator.SetPosition(projection.distance);
        m_navigator.PlaceSliceBox(true, m_options.TDViewLockCamToSelectionBox);
      }
    }
  }
  m_site.Redraw();
}

void C3DViewController::OnKeyUp(int key) {
  if (!m_polygonActive) return;
  // 13 is Enter and 32 the space bar, which both finish the polygon; 27 below is Escape and
  // discards it.
  if (key == 13 || key == 32) {
    FinishPolygon();
  } else if (key == 27) {
    m_polygonActive = false;
    m_polygon.clear();
  }
  m_site.Redraw();
}

void C3DViewController::FinishPolygon() {
  m_polygonActive = false;
  // Without a vertex there is nothing to report, but the tool is switched off all the same.
  if (m_polygon.empty()) return;
  // The message carries the value ParkLine returns for the polygon. The vertices stay in m_polygon
  // until the tool starts again or the view is reset.
  m_site.PostMainMessage(kMsgPolygonFinished, 0, m_site.ParkLine(m_navigator.PolygonToSurvey(m_polygon)));
}

void C3DViewController::OnTimer() {
  // The first tick after a movement only clears the flag. A pick therefore needs a whole interval
  // without movement.
  if (m_mouseMoved) {
    m_mouseMoved = false;
    m_idleTicks = 0;
    return;
  }
  // Picks once per rest: the first quiet tick gives 1 and goes on, later ticks give 2, 3 and so on
  // and return until the mouse moves again.
  if (++m_idleTicks != 1 || !m_engineReady) return;
  UpdateNavigatorOptions();
  sVec3 hit;
  std::string mesh;
  if (!PickPoint(m_mouseX, m_mouseY, false, hit, &mesh)) {
    const CHintHighlightPoint none;
    // Nothing lies under the cursor, so a default hint goes out in place of a point. This view is
    // named as sender and skips it in OnUpdate.
    if (m_hints) m_hints->SendHint(kHintHighlightPoint, &none, this);
    return;
  }
  int annotation = -1;
  // Annotation markers carry their index in the mesh name: "bb 7" is annotation 7. They show their
  // text as a tip and send no highlight.
  if (std::sscanf(mesh.c_str(), "bb %d", &annotation) == 1) {
    const std::vector<sAnnotation> annotations = m_site.Annotations();
    // The list is fetched anew and may be shorter than when the markers were built, so the index
    // is checked before use.
    if (annotation >= 0 && static_cast<std::size_t>(annotation) < annotations.size())
      m_site.ShowTip(annotations[static_cast<std::size_t>(annotation)].text, m_mouseX, m_mouseY);
    return;
  }
  // The highlight travels in survey coordinates, without the exaggeration, so other views can use
  // it with their own origin.
  const sVec3 survey = m_navigator.HitToSurvey(hit);
  const CHintHighlightPoint highlight(survey.x, survey.y, survey.z);
  if (m_hints) m_hints->SendHint(kHintHighlightPoint, &highlight, this);
  m_site.SetStatusText(Fixed2(survey.x) + " " + Fixed2(survey.y) + " " + Fixed2(survey.z));
}

}  // namespace Vyk
