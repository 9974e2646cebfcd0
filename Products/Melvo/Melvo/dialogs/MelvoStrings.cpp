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
    {kStringLoadingSegment, "Loading data for line segment %d..."},
    {kStringSplittingSegment, "Line segment is too long. Splitting..."},
    {kStringProcessing, "Processing..."},
    {kStringSortingSegment, "Sorting segment %d for display..."},
    {kStringOptimizingSegment, "Optimizing segment %d..."},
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
    {kStringButtonReEnabled, "A toolbar button which can not be removed was disabled. It has been re-enabled."},
    {kStringCannotDisableAllButtons,
     "You can not disable all buttons in a toolbar. \nIf you want to remove a toolbar from view, do so via the "
     "'view' menu."},
    {kStringSeparator, "Separator"},
    {kStringImportingData, "Importing data..."},
    {kStringMinutes, "Minutes"},
    {kStringSeconds, "Seconds"},
    {kStringMinute, "Minute"},
    {kStringCreatingImportNodes, "Creating import file nodes in ZLD database."},
    {kStringReadingSoundings, "Reading soundings."},
    {kStringCleaningEntireSurvey, "Cleaning entire survey."},
    // The Windows text's 64-bit conversion "%I64d" is "%lld" here.
    {kStringProcessedSoundings, "Processed %lld soundings. %d percent done."},
    {kStringSoundingsPerSecond, "Processing %d soundings per second."},
    {kStringDone, "Done."},
    {kStringLongOperation, "This operation can take a long time to execute. \nAre you sure you want to do this?"},
    {kStringFileExists, "The file you have chosen already exists. Do you want to overwrite it?"},
    {kStringExportingData, "Exporting data..."},
    {kStringExportFailed, "Exporting data failed."},
    {kStringFileIoError, "A file I/O error occurred while writing data."},
    {kStringNotAGridMerge,
     "The file you have selected does not appear to be a VYK grid file. Merging data into this file is not "
     "possible, however, you can overwrite this file and create a new grid with this filename.\nAre you sure you "
     "want to use this file?"},
    {kStringCreatedLayer, "Created new layer '%s' with ID %d..."},
    {kStringRemovingLayerData, "Removing data from existing layer with ID %d..."},
    {kStringNotAGrid, "The file you have selected does not appear to be a VYK grid file."},
    {kStringExportingToGrid, "Exporting data to grid..."},
    {kStringGridCannotOpen, "The grid file could not be opened. The import can not continue."},
    {kStringImportingGrid, "Importing grid file..."},
    {kStringSourceBinSize, "Source grid binsize is '%.4lf'. After the import completes,"},
    {kStringDisplayGridRebuilt, "Melvo's display grid will be rebuilt with this bin size."},
    {kStringRebuildingDisplayGrid, "Rebuilding Melvo's display grid..."},
    {kStringVerticalShift, "Vertical shift"},
    {kStringNegativeShift, "The vertical shift value may not be negative."},
    {kStringNegativeBeam, "Beam numbers can not be negative."},
    {kStringProfileStoredOnDisk,
     "Cleaning profile stored on disk. The settings in this profile are saved to disk so you can use them again at a "
     "later time."},
    {kStringInvalidTpu,
     "While exporting data to the CUBE grid, Melvo encountered soundings with invalid TPU values.\nMelvo can "
     "ignore these values and continue the export or stop the export now. If you choose to continue, some or all "
     "regions in the resulting grid may be empty.\n\nDo you want to stop the CUBE export process?"},
    {kStringVerticalObject, "Vertical object"},
    {kStringLevelMatches,
     "Level %d of the grid displayed in the zoom view matches your cell size criteria.\n\nMelvo can export the "
     "data from this grid or use the raw survey data. Exporting from the grid is faster, but you need to make "
     "sure the grid is OK before exporting. Exporting data from the raw survey data is slower, but is always "
     "accurate.\n\nDo you want to export data from the grid?"},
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
