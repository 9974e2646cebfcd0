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
  kStringMinutes = 176,
  kStringSeconds = 177,
  kStringMinute = 178,
  kStringCleaningEntireSurvey = 185,
  kStringProcessedSoundings = 186,
  kStringSoundingsPerSecond = 187,
  kStringDone = 188,
  kStringLongOperation = 189,
  kStringVerticalShift = 213,
  kStringNegativeShift = 214,
  kStringNegativeBeam = 216,
  kStringProfileStoredOnDisk = 225,
  kStringVerticalObject = 233,
  kStringWorking = 356,
  kStringPreparing = 59243,
  kStringLoadingData = 59244,
  kStringOutOfMemory = 59245,
  kStringTriangulating = 59247,
};

// The text of string `id`; an unknown number gives an empty text.
const std::string& GetMelvoString(int id);

}  // namespace Vyk
