/*
 * Carries one cleaning request from the chosen profile to the refreshed display. The profile is
 * loaded and the area kind settled first, since until then the command can still end without
 * having logged or run anything. The area is then formed, the reader set up and the profile run
 * under a guard that holds the work file and the suspended cache. Results, failed or not, go on to
 * the zoom grid and the hints.
 */
#include "CleaningCommand.h"

#include <cmath>
#include <cstdio>
#include <filesystem>

#include "CleaningLog.h"
#include "CleaningProfile.h"
#include "Logging.h"
#include "MelvoPointBuffer.h"
#include "MelvoStrings.h"
#include "PathHelpers.h"
#include "SmartReader.h"
#include "SpotSoundingCache.h"
#include "UpdateHints.h"
#include "UserInterface.h"
#include "MainWindowMessages.h"
#include "ZLD.h"

namespace Vyk::Melvo::Filters {

namespace {

constexpr uint32_t kMsgRefreshImportedFiles = 2675;
constexpr int kHintDataChanged = 2;
constexpr int kHintRedrawAfterEdits = 6;

// Holds the work file and the suspended spot-sounding cache for the run; both are undone
// however the run ends.
class CRunGuard {
 public:
  explicit CRunGuard(const std::string& surveyPath) {
    if (!surveyPath.empty()) {
      m_workFile = surveyPath;
      SetExtension(m_workFile, "processing", false);
      // A work file that cannot be made does not stop the run.
      if (std::FILE* f = std::fopen(m_workFile.c_str(), "wb")) std::fclose(f);
    }
    CSpotSoundingCache::Instance().SetSuspended(true);
  }
  // An exception leaving a destructor would end the process, so one from the cache is swallowed
  // and the removal reports through an error code. The file is still removed when resuming the
  // cache throws.
  ~CRunGuard() {
    try {
      CSpotSoundingCache::Instance().SetSuspended(false);
    } catch (...) {
    }
    if (!m_workFile.empty()) {
      std::error_code ignored;
      std::filesystem::remove(m_workFile, ignored);
    }
  }
  CRunGuard(const CRunGuard&) = delete;
  CRunGuard& operator=(const CRunGuard&) = delete;

 private:
  std::string m_workFile;
};

CRealPolygon RectanglePolygon(const CRealRectPosUp& r) {
  CRealPolygon p;
  p.SetRect(r.x1, r.y1, r.x2, r.y2);
  return p;
}

}  // namespace

CleaningResult ExecuteCleaningCommand(const CleaningProfileList& list, const CleaningProfileEntry& entry,
                                      sCleaningRequest& request) {
  CleaningProfile profile;
  profile.SetCloseDelay(request.closeDelayMs);
  const bool loaded = entry.isBuiltIn ? profile.LoadBuiltIn(entry.resourceId) : profile.Load(list.PathOf(entry.name));
  if (!loaded) {
    LogMessage(2, "ExecuteCleaningCommand : %s\n", profile.GetLastError().c_str());
    Vyk::Ui::Message(GetMelvoString(kStringProfileLoadError), GetMelvoString(kStringError),
                     Vyk::Ui::MessageKind::Error);
    return CleaningResult::LoadFailed;
  }
  if (request.areaKind != kAreaEntireSurvey && profile.RequiresEntireSurvey()) {
    if (!Vyk::Ui::AskYesNo(kTextEntireSurveyQuestion)) return CleaningResult::Declined;
    // Written into the caller's request, where it stays even if beforeRun then declines.
    request.areaKind = kAreaEntireSurvey;
  }
  // Runs before the buffer, area and holes are read from the request, so its changes to them take
  // effect as well.
  if (request.beforeRun && !request.beforeRun(request)) return CleaningResult::Declined;

  CMelvoPointBuffer& buffer = request.buffer ? *request.buffer : CMelvoPointBuffer::GetInstance();
  VYK::ZLD2::CZLD& model = buffer.Data().Model();
  CRealPolygon area = request.area;
  if (request.areaKind == kAreaEntireSurvey || request.areaKind == kAreaOutsidePolygon) {
    CRealRectPosUp extent;
    model.GetExtents(extent);
    // With x from 1000 to 2000 and y from 5000 to 6000 the margin is 1 + 1e-6 * 14000 = 1.014. The
    // relative part keeps it from vanishing in rounding at large coordinates. y1 is the upper
    // edge, so it grows while y2 shrinks.
    if (request.areaKind == kAreaOutsidePolygon) {
      // The containment test leaves out a rectangle's right and top edges, where the model's
      // outermost soundings lie: the rectangle reaches a little past the extent.
      const double margin = 1.0 + 1e-6 * (std::fabs(extent.x1) + std::fabs(extent.x2) + std::fabs(extent.y1) +
                                           std::fabs(extent.y2));
      extent = CRealRectPosUp(extent.x1 - margin, extent.y1 + margin, extent.x2 + margin, extent.y2 - margin);
    }
    area = RectanglePolygon(extent);
  }
  const std::string surveyPath = request.document ? request.document->GetSurveyPath() : model.GetPath();

  bool ran = false;
  {
    auto reader = std::make_unique<SmartReader>(&buffer);
    reader->SetDocument(request.document);
    reader->SetAreaKind(request.areaKind);
    reader->SetArea(area);
    for (const CRealPolygon& hole : request.holes) reader->AddHole(hole);
    // The hook is moved out, so a request used a second time needs a new one.
    if (request.hook) reader->SetHook(std::move(request.hook));

    if (request.mainWindow) request.mainWindow->Post(kMsgRefreshImportedFiles, 0, 0);
    AppendCleaningLog(surveyPath, kTextExecuteFilter + profile.Describe());

    // Declared after the reader, the guard would be destroyed before it at the closing brace; the
    // explicit reset below is what keeps the reader from outliving the guard.
    CRunGuard guard(surveyPath);
    try {
      ran = profile.ExecuteProfile(*reader, request.areaKind != kAreaSliceBox, request.mainWindow,
                                   request.progressWindow);
    } catch (const std::exception& e) {
      LogMessage(2, "ExecuteCleaningCommand : %s\n", e.what());
      ran = false;
    }
    // The reader (with its hook) ends here, then the guard resumes the cache and removes the
    // work file.
    reader.reset();
  }
  if (!ran)
    Vyk::Ui::Message(kTextErrorRunningFilter, GetMelvoString(kStringError), Vyk::Ui::MessageKind::Error);

  // Reached after a failed run too. An area without extents skips just the zoom grid; the hints
  // are still sent.
  double minX = 0, minY = 0, maxX = 0, maxY = 0;
  if (request.document && area.GetExtents(minX, minY, maxX, maxY))
    request.document->UpdateZoomGrid(CRealRectPosUp(minX, maxY, maxX, minY));
  if (request.hints) {
    request.hints->SendHint(kHintDataChanged);
    request.hints->SendHint(kHintRedrawAfterEdits);
  }
  return ran ? CleaningResult::Succeeded : CleaningResult::Failed;
}

}  // namespace Vyk::Melvo::Filters
