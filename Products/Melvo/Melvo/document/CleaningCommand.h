#pragma once
// The cleaning command's steps that need no view: load the chosen profile, ask to switch to the
// entire survey when a filter needs it, set up the area reader, log the run, hold the work file
// "<survey>.processing" and suspend the spot-sounding cache while the profile runs, report a
// failed run, and refresh the zoom grid over the area. The 3-D view supplies the area and the
// hook and keeps the area kind the command leaves.
//
// Whatever happens in the run, the work file is removed, the cache resumed and the area
// reader (with its hook and its lock on the point buffer) ended before the command returns.

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "CleaningProfileList.h"
#include "FilterDocument.h"
#include "ReaderBase.h"
#include "RealPolygon.h"

namespace Vyk {
class CMelvoPointBuffer;
class IMainWindowMessages;
class IProgressDialogWindow;
class IUpdateHints;
}  // namespace Vyk

namespace Vyk::Melvo::Filters {

struct sCleaningRequest {
  IFilterDocument* document = nullptr;
  CMelvoPointBuffer* buffer = nullptr;  // null: the process-wide point buffer
  IMainWindowMessages* mainWindow = nullptr;
  IUpdateHints* hints = nullptr;
  IProgressDialogWindow* progressWindow = nullptr;
  int areaKind = 0;  // AreaKind; set to 2 when the user agrees to clean the entire survey
  // Ignored for the entire survey and outside the polygon selection: the model's extent is used
  // (for the outside, reaching a little past it so the outermost soundings count).
  CRealPolygon area;
  std::vector<CRealPolygon> holes;  // outside the polygon selection: the selection
  std::unique_ptr<CFilterHook> hook;
  int closeDelayMs = 1000;  // the progress display's wait after the run
  // Called once the area kind is settled (after the entire-survey question), before anything is
  // logged or run; false ends the command as Declined. It may change `hook`.
  std::function<bool(sCleaningRequest&)> beforeRun;
};

enum class CleaningResult {
  LoadFailed,  // "An error occurred loading the filter profile." was shown
  Declined,    // the user did not want the entire survey cleaned
  Failed,      // the run failed: "Error running filter" was shown
  Succeeded,
};

// Runs the profile of `entry` from `list` (a built-in from its bytes, a file from its path).
CleaningResult ExecuteCleaningCommand(const CleaningProfileList& list, const CleaningProfileEntry& entry,
                                      sCleaningRequest& request);

// Texts of the command.
inline constexpr const char* kTextEntireSurveyQuestion =
    "This filter only works on the entire survey. \nDo you want to do filter the entire survey?";
inline constexpr const char* kTextErrorRunningFilter = "Error running filter";
inline constexpr const char* kTextExecuteFilter = "Execute filter: ";

}  // namespace Vyk::Melvo::Filters
