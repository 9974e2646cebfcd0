/*
 * Decides when the cleaning and repair commands are enabled, turns an area kind into a polygon in
 * survey coordinates and runs the chosen profile or the repair over it. A cleaning run settles its
 * area in the beforeRun callback, because the kind can still change inside the cleaning command;
 * the repair settles it at once. Both go through ConfirmLongOperation and so share one "don't ask
 * again" state. During a run over the slice box or the view's area, a spline monitor can hang on
 * the request as a hook and plot the points written back.
 */
#include "View3DCleaning.h"

#include <array>

#include "AreaRepair.h"
#include "Logging.h"
#include "MainWindowMessages.h"
#include "UpdateHints.h"
#include "UserInterface.h"

namespace Vyk {

namespace {

constexpr int kHintDataChanged = 2;
constexpr int kHintRedrawAfterEdits = 6;

// Points or triangles alone are enough, but a busy buffer counts as unusable whatever it holds.
bool BufferAreaUsable(const sCleaningAvailability& s) {
  return !s.bufferBusy && (s.bufferHasPoints || s.bufferHasTriangles);
}

// The kind 4 case is where the two commands differ: cleaning passes true for outsideAllowed,
// repair passes false. One polygon point enables a command; the three corners an area needs are
// tested by Usable when it runs.
bool AreaAvailable(const sCleaningAvailability& s, bool outsideAllowed) {
  switch (s.areaKind) {
    case kCleanSliceBox:
    case kClean3DViewArea:
      return BufferAreaUsable(s);
    case kCleanEntireSurvey:
      return s.zoomGridOpen;
    case kCleanInsidePolygon:
      return s.polygonSelectionPoints >= 1;
    case kCleanOutsidePolygon:
      return outsideAllowed && s.polygonSelectionPoints >= 1;
    default:
      return false;
  }
}

// Fewer than three corners enclose nothing. They become an empty polygon here, so callers need
// only test IsEmpty.
CRealPolygon Usable(const CRealPolygon& p) { return p.GetCount() >= 3 ? p : CRealPolygon(); }

}  // namespace

bool IsExecuteCleaningEnabled(const sCleaningAvailability& state) {
  return state.profileSelected && !state.loading && AreaAvailable(state, true);
}

bool IsRepairAreaEnabled(const sCleaningAvailability& state) { return AreaAvailable(state, false); }

bool ClipsFootprint(int sliceClipMode, bool hasScrollLine) {
  switch (sliceClipMode) {
    case 0:
      return !hasScrollLine;
    case 2:
      return false;
    default:
      return true;
  }
}

CRealPolygon CleaningAreaOf(int areaKind, const sCleaningAreas& areas) {
  switch (areaKind) {
    case kCleanSliceBox: {
      if (areas.footprint.GetCount() < 3) return {};
      // Without clipping the whole footprint is the area, including parts that lie beyond the
      // loaded points.
      if (!ClipsFootprint(areas.sliceClipMode, areas.hasScrollLine)) return areas.footprint;
      CRealPolygon clipped;
      if (!IntersectPolygons(areas.footprint, areas.bufferArea, clipped)) return {};
      return Usable(clipped);
    }
    case kClean3DViewArea:
      return Usable(areas.bufferArea);
    case kCleanInsidePolygon:
      return Usable(areas.polygonSelection);
    case kCleanEntireSurvey:
    // RepairArea comes here for kind 2 and refuses kind 4 beforehand; a cleaning run does not call
    // this function for either kind.
    case kCleanOutsidePolygon: {
      CRealPolygon p;
      const CRealRectPosUp& r = areas.modelExtent;
      p.SetRect(r.x1, r.y1, r.x2, r.y2);
      return p;
    }
    default:
      return {};
  }
}

// --- the surface spline monitor ---------------------------------------------------------------

const std::array<uint32_t, 14> CSurfaceSplineMonitor::kColours = {
    0x0000C8, 0x00C800, 0xC80000, 0x00C8C8, 0xC800C8, 0xC8C800, 0xC8C8C8,
    0x000064, 0x006400, 0x640000, 0x006464, 0x640064, 0x646400, 0x646464};

CSurfaceSplineMonitor::CSurfaceSplineMonitor(ISplineMeshSink& sink, bool& meshesPresent, double centreX,
                                             double centreY, double verticalExaggeration, double midHeight)
    : m_sink(sink), m_meshesPresent(meshesPresent), m_centreX(centreX), m_centreY(centreY),
      m_ve(verticalExaggeration), m_mid(midHeight) {
  m_sink.Clear();
}

// An exception leaving a destructor would end the program, so a failing Place is swallowed.
CSurfaceSplineMonitor::~CSurfaceSplineMonitor() {
  try {
    m_sink.Place(GroupPlacement(m_ve, m_mid));
  } catch (...) {
  }
}

void CSurfaceSplineMonitor::PointWritten(const Melvo::Filters::FilterPoint& point) {
  // A mesh starts with its first point, so no empty mesh is made. After point 1000 the count wraps
  // to 0, and point 1001 opens "ss-2".
  if (m_pointCount == 0) {
    ++m_meshCount;
    m_sink.BeginMesh("ss-" + std::to_string(m_meshCount));
    m_meshesPresent = true;
  }
  // The centre is subtracted in double before narrowing: near 500000 a float moves in steps of
  // about 0.03, which would shift the points visibly. North goes to the view's z and the height to
  // y, unexaggerated, because Place stretches the group.
  m_sink.AddPoint(static_cast<float>(point.x - m_centreX), static_cast<float>(point.z),
                  static_cast<float>(point.y - m_centreY), kColours[static_cast<std::size_t>(m_colourIndex) % 14]);
  // The colour moves on after the point is added, so the last point of a cell keeps its cell's
  // colour. Index 13 is followed by 0.
  if (point.status & Melvo::Filters::kStatusLastOfCell) m_colourIndex = (m_colourIndex + 1) % 14;
  m_pointCount = (m_pointCount + 1) % kPointsPerMesh;
}

// --- the commands -----------------------------------------------------------------------------

bool CView3DCleaning::ConfirmLongOperation() {
  if (!m_ask) return true;
  const int answer = Ui::AskYesNoDontAskAgain(kTextLongOperation);
  // The answer carries the "don't ask again" bit beside Yes or No, so the bit is masked off before
  // comparing. A No returns before the bit is read and leaves the question switched on.
  if ((answer & ~Ui::kDontAskAgainBit) != static_cast<int>(Ui::Answer::Yes)) return false;
  if (answer & Ui::kDontAskAgainBit) m_ask = false;
  return true;
}

std::optional<Melvo::Filters::CleaningResult> CView3DCleaning::ExecuteCleaningProfile(
    sView3DCleaningContext& context) {
  using namespace Melvo::Filters;
  if (!m_profile || !context.profiles) return std::nullopt;
  const int kindBefore = m_areaKind;

  sCleaningRequest request;
  request.document = context.document;
  request.buffer = context.buffer;
  request.mainWindow = context.mainWindow;
  request.hints = context.hints;
  request.progressWindow = context.progressWindow;
  request.closeDelayMs = context.closeDelayMs;
  request.areaKind = m_areaKind;
  bool usable = true;
  // The callback captures locals by reference, so it must not be called after this method returns.
  request.beforeRun = [&](sCleaningRequest& r) {
    // The kind is settled here: 2 when the user agreed to clean the entire survey.
    if (r.areaKind == kCleanOutsidePolygon) {
      const CRealPolygon selection = Usable(context.areas.polygonSelection);
      if (selection.IsEmpty()) {
        usable = false;
        return false;
      }
      // Cleaning outside the polygon is expressed as a hole; r.area is left as the command set it.
      r.holes.push_back(selection);
    } else if (r.areaKind != kCleanEntireSurvey) {
      r.area = CleaningAreaOf(r.areaKind, context.areas);
      // A reader over an empty area would walk the whole survey: refuse instead.
      if (r.area.IsEmpty()) {
        usable = false;
        return false;
      }
    }
    // The slice box and the view's area start without the question.
    if (r.areaKind == kCleanEntireSurvey || r.areaKind == kCleanInsidePolygon || r.areaKind == kCleanOutsidePolygon) {
      if (!ConfirmLongOperation()) return false;
    }
    if (m_review && context.splineSink && context.splineMeshesPresent &&
        (r.areaKind == kCleanSliceBox || r.areaKind == kClean3DViewArea))
      r.hook = std::make_unique<CSurfaceSplineMonitor>(*context.splineSink, *context.splineMeshesPresent,
                                                       context.centreX, context.centreY,
                                                       context.verticalExaggeration, context.midHeight);
    return true;
  };

  const CleaningResult result = ExecuteCleaningCommand(*context.profiles, *m_profile, request);
  if (request.areaKind != kindBefore) {
    // The user agreed to clean the entire survey: the view keeps kind 2, and the frame's area
    // selector must show it too.
    m_areaKind = request.areaKind;
    if (context.mainWindow) context.mainWindow->Post(kMsgAreaKindChanged, 0, m_areaKind);
  }
  // usable turns false when the area is empty. A No to the question also stops the run but leaves
  // usable true, so no warning follows it.
  if (!usable) {
    LogMessage(2, "ExecuteCleaningProfile : area kind %d has no usable area\n", request.areaKind);
    Ui::Message(kTextAreaNotSupported, "Melvo", Ui::MessageKind::Warning);
  }
  return result;
}

int CView3DCleaning::RepairWeighting(int choice) {
  switch (choice) {
    case 0:
      return 1;
    case 1:
      return 0;
    default:
      return 2;
  }
}

bool CView3DCleaning::RepairArea(const CRepairSettings& settings, VYK::ZLD2::CZLD& model, IProgress* progress,
                                 sView3DCleaningContext& context) {
  // Refused before the area is worked out: CleaningAreaOf answers the model's whole extent for
  // this kind, and the repair would cover the polygon's inside too.
  if (m_areaKind == kCleanOutsidePolygon) {
    Ui::Message(kTextAreaNotSupported, "Melvo", Ui::MessageKind::Warning);
    return false;
  }
  const CRealPolygon area = CleaningAreaOf(m_areaKind, context.areas);
  if (area.IsEmpty()) {
    LogMessage(2, "RepairArea : area kind %d has no usable area\n", m_areaKind);
    Ui::Message(kTextAreaNotSupported, "Melvo", Ui::MessageKind::Warning);
    return false;
  }
  // Unlike the cleaning run, the repair asks for whichever kind is chosen.
  if (!ConfirmLongOperation()) return false;
  if (context.mainWindow) context.mainWindow->Post(kMsgRefreshImportedFiles, 0, 0);

  CAreaRepair repair(model);
  repair.Setup(settings.radius, RepairWeighting(settings.weighting), settings.accuracy, settings.weighDensity);
  repair.SetProgress(progress);
  repair.SetArea(area);
  const bool ok = repair.Run();
  if (!ok) {
    LogMessage(2, "RepairArea : %s\n", repair.GetLastError().c_str());
    Ui::Message("The area could not be repaired: " + repair.GetLastError(), "Error", Ui::MessageKind::Error);
  }
  double minX = 0, minY = 0, maxX = 0, maxY = 0;
  // The zoom grid is updated over the area's bounding rectangle, with the larger y first. This and
  // the hints below follow a failed repair as well.
  if (context.document && area.GetExtents(minX, minY, maxX, maxY))
    context.document->UpdateZoomGrid(CRealRectPosUp(minX, maxY, maxX, minY));
  if (context.hints) {
    context.hints->SendHint(kHintDataChanged);
    context.hints->SendHint(kHintRedrawAfterEdits);
  }
  return ok;
}

}  // namespace Vyk
