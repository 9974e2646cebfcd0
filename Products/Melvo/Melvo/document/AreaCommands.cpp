/*
 * Turns dialog settings and an area into one filter run on the point buffer's model, and the
 * outcome into a result code and, on failure, a message. The repair works out its own polygon,
 * while cube cleaning takes a rectangle such as CubeCleaningArea gives. Both catch standard
 * exceptions from the filter and end in Refresh, whether or not the run succeeded.
 */
#include "AreaCommands.h"

#include <exception>

#include "AreaRepair.h"
#include "CleaningCommand.h"
#include "CleaningDialogModels.h"
#include "FilterSUCT.h"
#include "FilterPoint.h"
#include "Logging.h"
#include "MainWindowMessages.h"
#include "MelvoPointBuffer.h"
#include "MelvoStrings.h"
#include "SmartReader.h"
#include "UpdateHints.h"
#include "UserInterface.h"
#include "ZLD.h"

namespace Vyk::Melvo::Filters {
namespace {

constexpr uint32_t kMsgRefreshImportedFiles = 2675;
constexpr int kHintDataChanged = 2;
constexpr int kHintRedrawAfterEdits = 6;

CRealPolygon RectanglePolygon(const CRealRectPosUp& r) {
  CRealPolygon p;
  p.SetRect(r.x1, r.y1, r.x2, r.y2);
  return p;
}

CMelvoPointBuffer& BufferOf(const sAreaCommandRequest& request) {
  return request.buffer ? *request.buffer : CMelvoPointBuffer::GetInstance();
}

// "This operation can take a long time..." while the flag is set; a ticked box clears it.
bool AgreeToLongRun(const sAreaCommandRequest& request) {
  if (request.askBeforeLongOperations && !*request.askBeforeLongOperations) return true;
  const int answer = Ui::AskYesNoDontAskAgain(GetMelvoString(kStringLongOperation));
  // The answer and the tick box share one integer, so the box's bit is masked off before the
  // comparison; otherwise a ticked Yes would not count as Yes.
  const bool yes = (answer & ~Ui::kDontAskAgainBit) == static_cast<int>(Ui::Answer::Yes);
  if ((answer & Ui::kDontAskAgainBit) && request.askBeforeLongOperations) *request.askBeforeLongOperations = false;
  return yes;
}

// The zoom grid is updated before the hints go out, so that whoever redraws on a hint finds the
// new values.
void Refresh(const CRealRectPosUp& rect, const sAreaCommandRequest& request) {
  if (request.document) request.document->UpdateZoomGrid(rect);
  if (request.hints) {
    request.hints->SendHint(kHintDataChanged);
    request.hints->SendHint(kHintRedrawAfterEdits);
  }
}

}  // namespace

AreaCommandResult ExecuteRepairCommand(const CRepairSettings& settings, int areaKind, const CRealPolygon& area,
                                       const sAreaCommandRequest& request) {
  if (areaKind < kAreaSliceBox || areaKind > kAreaInsidePolygon) {
    Ui::Message(kTextAreaNotSupported, "Melvo", Ui::MessageKind::Warning);
    return AreaCommandResult::Unsupported;
  }
  CMelvoPointBuffer& buffer = BufferOf(request);
  VYK::ZLD2::CZLD& model = buffer.Data().Model();
  CRealPolygon polygon = area;
  // The caller's polygon is ignored for this kind.
  if (areaKind == kAreaEntireSurvey) {
    CRealRectPosUp extent;
    model.GetExtents(extent);
    polygon = RectanglePolygon(extent);
  }
  double minX = 0, minY = 0, maxX = 0, maxY = 0;
  // Tested before the question, so the user is not asked about a run that has nothing to work on.
  if (!polygon.GetExtents(minX, minY, maxX, maxY)) return AreaCommandResult::Unsupported;  // nothing to repair
  if (!AgreeToLongRun(request)) return AreaCommandResult::Declined;
  if (request.mainWindow) request.mainWindow->Post(kMsgRefreshImportedFiles, 0, 0);

  bool ran = false;
  std::string reason;
  // The repair object lives only inside this block, so its destructor removes the cell file even
  // after an exception, before any message appears. The reason is copied out for the same cause.
  try {
    CAreaRepair repair(model);
    settings.ApplyTo(repair);
    repair.SetProgress(request.progress);
    repair.SetArea(polygon);
    ran = repair.Run();
    reason = repair.GetLastError();
  } catch (const std::exception& e) {
    reason = e.what();
  }
  if (!ran) {
    LogMessage(2, "ExecuteRepairCommand : %s\n", reason.c_str());
    Ui::Message(reason.empty() ? std::string("The area could not be repaired.") : "The area could not be repaired: " + reason,
                GetMelvoString(kStringError), Ui::MessageKind::Error);
  }
  // Needed after a failure too: the repair writes heights as it goes, so a run stopped halfway may
  // already have changed soundings.
  Refresh(CRealRectPosUp(minX, maxY, maxX, minY), request);
  return ran ? AreaCommandResult::Succeeded : AreaCommandResult::Failed;
}

// On false, `rect` keeps its old value.
bool CubeCleaningArea(int selectorIndex, const CRealPolygon& bufferPolygon, const CRealPolygon& selection,
                      CMelvoPointBuffer& buffer, CRealRectPosUp& rect) {
  double minX = 0, minY = 0, maxX = 0, maxY = 0;
  switch (selectorIndex) {
    case 1:
      if (!bufferPolygon.GetExtents(minX, minY, maxX, maxY)) return false;
      break;
    case 2:
      buffer.Data().Model().GetExtents(minX, minY, maxX, maxY);
      break;
    case 3:
      if (!selection.GetExtents(minX, minY, maxX, maxY)) return false;
      break;
    default:
      Ui::Message(kTextAreaNotSupported, "Melvo", Ui::MessageKind::Warning);
      return false;
  }
  // The upper edge comes first: x from 10 to 50 and y from 20 to 80 become (10, 80, 50, 20).
  rect = CRealRectPosUp(minX, maxY, maxX, minY);
  return true;
}

AreaCommandResult ExecuteCubeCleaningCommand(const CCubeCleaningSettings& settings, const CRealRectPosUp& rect,
                                             const sAreaCommandRequest& request) {
  CMelvoPointBuffer& buffer = BufferOf(request);
  bool ran = false;
  try {
    FilterSUCT filter;
    // Settings go in first, since the reader's mode below is taken from the filter. If they are
    // refused, `ran` stays false and the error is shown.
    if (settings.ApplyTo(filter)) {
      filter.SetProgress(request.progress);
      SmartReader reader(&buffer);
      reader.SetDocument(request.document);
      // The area is always passed as a polygon here, whichever selector index the rectangle came
      // from.
      reader.SetAreaKind(kAreaInsidePolygon);
      reader.SetArea(RectanglePolygon(rect));
      reader.SetMode(filter.GetModeFlags());
      if (reader.Prepare() && filter.Attach(&reader)) {
        FilterPoint point;
        // The points themselves are not needed here; the loop pulls the filter through to its end
        // before Finish.
        while (filter.Next(point)) {
        }
        ran = filter.Finish();
      }
      // Also reached when Prepare, Attach or Finish gave false; an exception jumps past it.
      reader.Commit();
    }
  } catch (const std::exception& e) {
    LogMessage(2, "ExecuteCubeCleaningCommand : %s\n", e.what());
    // Finish may already have set this to true when Commit throws.
    ran = false;
  }
  if (!ran) Ui::Message(kTextErrorRunningFilter, GetMelvoString(kStringError), Ui::MessageKind::Error);
  Refresh(rect, request);
  return ran ? AreaCommandResult::Succeeded : AreaCommandResult::Failed;
}

}  // namespace Vyk::Melvo::Filters
