#pragma once
// The program's string table: texts by their string numbers, as the messages, status lines and
// progress displays name them. The table grows with the code that uses the numbers.

#include <string>

namespace Vyk {

// String numbers in use.
enum MelvoString : int {
  kStringRefraction = 2,
  kStringCleaningPasses = 11,
  kStringTarvo = 12,
  kStringCleaningPass = 13,
  kStringCleaningFilterLine = 14,
  // The height profile.
  kStringLoadingSegment = 17,
  kStringSplittingSegment = 18,
  kStringProcessing = 19,
  kStringSortingSegment = 20,
  kStringOptimizingSegment = 21,
  kStringClipOnFlags = 139,
  kStringProfileLoadError = 141,
  kStringError = 142,
  kStringClipAbove = 144,
  kStringClipBelow = 145,
  kStringRawValue = 146,
  kStringSplineSurfaceDespiker = 147,
  kStringRemoveBeams = 148,
  kStringDisablePoints = 149,
  kStringCleaning = 150,
  kStringButtonReEnabled = 158,
  kStringCannotDisableAllButtons = 163,
  kStringSeparator = 164,
  kStringImportingData = 175,
  kStringMinutes = 176,
  kStringSeconds = 177,
  kStringMinute = 178,
  kStringCreatingImportNodes = 182,
  kStringReadingSoundings = 183,
  kStringCleaningEntireSurvey = 185,
  kStringProcessedSoundings = 186,
  kStringSoundingsPerSecond = 187,
  kStringDone = 188,
  kStringLongOperation = 189,
  kStringFileExists = 193,
  kStringExportingData = 194,
  kStringExportFailed = 195,
  kStringFileIoError = 196,
  kStringNotAGridMerge = 197,
  kStringCreatedLayer = 200,
  kStringRemovingLayerData = 201,
  kStringNotAGrid = 202,
  kStringExportingToGrid = 203,
  kStringGridCannotOpen = 204,
  kStringImportingGrid = 205,
  kStringSourceBinSize = 206,
  kStringDisplayGridRebuilt = 207,
  kStringRebuildingDisplayGrid = 208,
  kStringVerticalShift = 213,
  kStringNegativeShift = 214,
  kStringNegativeBeam = 216,
  kStringProfileStoredOnDisk = 225,
  kStringInvalidTpu = 232,
  kStringVerticalObject = 233,
  kStringLevelMatches = 242,
  kStringWorking = 356,
  kStringPreparing = 59243,
  kStringLoadingData = 59244,
  kStringOutOfMemory = 59245,
  kStringTriangulating = 59247,
};

// The text of string `id`; an unknown number gives an empty text.
const std::string& GetMelvoString(int id);

}  // namespace Vyk
