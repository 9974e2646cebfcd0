#include "MelvoStrings.h"

#include <algorithm>
#include <iterator>

namespace Vyk {

namespace {

struct sEntry {
  int id;
  std::string text;
};

// Sorted by number.
const sEntry kStrings[] = {
    {kStringRefraction, "Refraction"},
    {kStringCleaningPasses, "Cleaning will take place in %d passes."},
    {kStringTarvo, "Tarvo++"},
    {kStringCleaningPass, "Pass %d, running cleaning algorithms:"},
    {kStringCleaningFilterLine, "- %s"},
    {kStringClipOnFlags, "Clip on flags"},
    {kStringProfileLoadError, "An error occurred loading the filter profile."},
    {kStringError, "Error"},
    {kStringClipAbove, "Clip above"},
    {kStringClipBelow, "Clip below"},
    {kStringRawValue, "Raw value"},
    {kStringSplineSurfaceDespiker, "Spline surface despiker"},
    {kStringRemoveBeams, "Remove beams"},
    {kStringDisablePoints, "Disable points"},
    {kStringCleaning, "Cleaning"},
    {kStringMinutes, "Minutes"},
    {kStringSeconds, "Seconds"},
    {kStringMinute, "Minute"},
    {kStringCleaningEntireSurvey, "Cleaning entire survey."},
    // The Windows text's 64-bit conversion "%I64d" is "%lld" here.
    {kStringProcessedSoundings, "Processed %lld soundings. %d percent done."},
    {kStringSoundingsPerSecond, "Processing %d soundings per second."},
    {kStringDone, "Done."},
    {kStringLongOperation, "This operation can take a long time to execute. \nAre you sure you want to do this?"},
    {kStringVerticalShift, "Vertical shift"},
    {kStringNegativeShift, "The vertical shift value may not be negative."},
    {kStringNegativeBeam, "Beam numbers can not be negative."},
    {kStringProfileStoredOnDisk,
     "Cleaning profile stored on disk. The settings in this profile are saved to disk so you can use them again at a "
     "later time."},
    {kStringVerticalObject, "Vertical object"},
    {kStringWorking, "Working..."},
    {kStringPreparing, "Preparing..."},
    {kStringLoadingData, "Loading data..."},
    {kStringOutOfMemory, "There is not enough memory available to continue."},
    {kStringTriangulating, "Triangulating..."},
};

}  // namespace

const std::string& GetMelvoString(int id) {
  static const std::string empty;
  const auto it = std::lower_bound(std::begin(kStrings), std::end(kStrings), id,
                                   [](const sEntry& e, int value) { return e.id < value; });
  return it != std::end(kStrings) && it->id == id ? it->text : empty;
}

}  // namespace Vyk
