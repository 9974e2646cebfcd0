/*
 * Holds the user-visible texts in one constant table and finds them by binary search on their
 * numbers. GetMelvoString is the way in from other code: it searches the table, checks that the
 * number found is the one asked for and hands back a reference to the stored text. Several texts
 * are printf formats and come back with their placeholders unfilled, so the caller supplies
 * arguments that match them in order and type. The search depends on ascending numbers, so a new
 * text needs its enumerator in the header and a row at the matching place here.
 */
#include "MelvoStrings.h"

#include <algorithm>
#include <iterator>

namespace Vyk {

namespace {

// One row of the table. The text is a std::string, not a character pointer, so that GetMelvoString
// can return a reference to it without building a new string on each call. It also means the rows
// are constructed during static initialisation, so lookups belong after that, not in the
// initialiser of a global in another source file.
struct sEntry {
  // The search key. Numbers have to be unique as well as ascending: of two rows with the same
  // number the search stops at the first, and the second could never be returned.
  int id;
  // May contain placeholders such as %d, %s, %.4lf or %lld. Changing one changes the argument type
  // that the code formatting this text must pass; "%lld" for instance needs a long long, while the
  // "%d" after it in the same text takes an int.
  std::string text;
};

// Sorted by number.
const sEntry kStrings[] = {
    {kStringRefraction, "Refraction"},
    {kStringCellSizeInvalid, "The cell size supplied is invalid. Please enter a larger value for the grid cell size."},
    {kStringCleaningPasses, "Cleaning will take place in %d passes."},
    {kStringTarvo, "Tarvo++"},
    {kStringCleaningPass, "Pass %d, running cleaning algorithms:"},
    {kStringCleaningFilterLine, "- %s"},
    {kStringCaptureDistanceRange, "The capture distance must lie between 1.0 and 20.0 percent of the water depth."},
    {kStringMedianLengthRange, "The approximate surface median length must be an odd number from 5 to 15."},
    {kStringLoadingSegment, "Loading data for line segment %d..."},
    {kStringSplittingSegment, "Line segment is too long. Splitting..."},
    {kStringProcessing, "Processing..."},
    {kStringSortingSegment, "Sorting segment %d for display..."},
    {kStringOptimizingSegment, "Optimizing segment %d..."},
    {kStringCopyProfileCaption, "Copy cleaning profile to..."},
    {kStringCopyOf, "Copy of "},
    {kStringNewProfileCaption, "New cleaning profile..."},
    {kStringNewProfileName, "My cleaning profile"},
    {kStringProfileCreateError, "An error occurred creating the profile named '%s'.\nPlease make sure the name you entered is unique "
     "and that it does not contain any illegal characters ( / : * ? \" < > |  )."},
    {kStringAreaSliceView, "All In Slice view"},
    {kStringArea3DView, "All In 3D View"},
    {kStringAreaEntireSurvey, "Entire Survey"},
    {kStringClipOnFlags, "Clip on flags"},
    {kStringProfileSaveError, "An error occurred saving the filter profile."},
    {kStringProfileLoadError, "An error occurred loading the filter profile."},
    {kStringError, "Error"},
    {kStringProfileRenameError, "An error occurred renaming the edited profile to  '%s'.\nPlease make sure the name you entered is "
     "unique and that it does not contain any illegal characters ( / : * ? \" < > |  ).\n\nThe file has not been "
     "renamed, but all other changes have been saved."},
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
    {kStringZeroVerticalScale, "The vertical scaling factor you have chosen is 0. \nAll data you import will have its Z-value reduced "
     "to zero. \n\nAre you sure you want to do this?"},
    {kStringNotAllAscii, "Not all the files you have selected were recognized as ASCII files. Attempting to import these files may "
     "cause errors and could cause the import to fail.\nAre you sure you want to try and import these files?"},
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
    {kStringLayerNameMissing, "Please enter a name for the new layer."},
    {kStringLayerNameExists, "The grid already holds a layer with this name. Please enter another name for the new layer."},
    {kStringCreatedLayer, "Created new layer '%s' with ID %d..."},
    {kStringRemovingLayerData, "Removing data from existing layer with ID %d..."},
    {kStringNotAGrid, "The file you have selected does not appear to be a VYK grid file."},
    {kStringExportingToGrid, "Exporting data to grid..."},
    {kStringGridCannotOpen, "The grid file could not be opened. The import can not continue."},
    {kStringImportingGrid, "Importing grid file..."},
    {kStringSourceBinSize, "Source grid binsize is '%.4lf'. After the import completes,"},
    {kStringDisplayGridRebuilt, "Melvo's display grid will be rebuilt with this bin size."},
    {kStringRebuildingDisplayGrid, "Rebuilding Melvo's display grid..."},
    {kStringCubeCellSizeSmall, "The cell size must be larger than 0.1."},
    {kStringHypothesesRange, "The number of alternative hypotheses must lie between 2 and 255."},
    {kStringVerticalShift, "Vertical shift"},
    {kStringNegativeShift, "The vertical shift value may not be negative."},
    {kStringFilterRefused, "The filter did not accept the chosen configuration. Please check all parameters and correct them if "
     "neccessary."},
    {kStringNegativeBeam, "Beam numbers can not be negative."},
    {kStringAreaPolygonSelection, "All Inside Polygon Selection"},
    {kStringProfileStoredOnDisk,
     "Cleaning profile stored on disk. The settings in this profile are saved to disk so you can use them again at a "
     "later time."},
    {kStringInvalidTpu,
     "While exporting data to the CUBE grid, Melvo encountered soundings with invalid TPU values.\nMelvo can "
     "ignore these values and continue the export or stop the export now. If you choose to continue, some or all "
     "regions in the resulting grid may be empty.\n\nDo you want to stop the CUBE export process?"},
    {kStringVerticalObject, "Vertical object"},
    {kStringRadiusZero, "The radius may not be 0."},
    {kStringLevelMatches,
     "Level %d of the grid displayed in the zoom view matches your cell size criteria.\n\nMelvo can export the "
     "data from this grid or use the raw survey data. Exporting from the grid is faster, but you need to make "
     "sure the grid is OK before exporting. Exporting data from the raw survey data is slower, but is always "
     "accurate.\n\nDo you want to export data from the grid?"},
    {kStringEditLayouts, "<Edit layouts...>"},
    {kStringWorking, "Working..."},
    {kStringDeleteLayout, "Are you sure you want to remove the layout \"%s\"?"},
    {kStringImportLayoutTitle, "Import User-Defined ASCII Layout"},
    {kStringExportLayoutTitle, "Export User-Defined ASCII Layout"},
    {kStringPreparing, "Preparing..."},
    {kStringLoadingData, "Loading data..."},
    {kStringOutOfMemory, "There is not enough memory available to continue."},
    {kStringTriangulating, "Triangulating..."},
};

}  // namespace

// Takes a plain int, so a number outside the enumeration is a legal argument and yields the empty
// text instead of an error. The reference points to an object with static storage in both cases,
// so callers may keep it for the run of the program without copying.
const std::string& GetMelvoString(int id) {
  // Static because the function returns a reference: a local string would be gone by the time the
  // caller read it. Unknown numbers share this one object.
  static const std::string empty;
  // Finds the first row whose number is not less than id, in about log2(n) comparisons. The
  // comparison takes a row on the left and a bare number on the right, so no temporary row with a
  // string has to be built for the search.
  const auto it = std::lower_bound(std::begin(kStrings), std::end(kStrings), id,
                                   [](const sEntry& e, int value) { return e.id < value; });
  // The search stops at a neighbour when the number is absent, so both tests are needed, and the
  // end test has to come first because the end must not be dereferenced. For 59246 it stops at the
  // row of 59247, the numbers differ and the text is empty; for 60000 it runs to the end; for 13
  // the row matches and its text is returned.
  return it != std::end(kStrings) && it->id == id ? it->text : empty;
}

}  // namespace Vyk
