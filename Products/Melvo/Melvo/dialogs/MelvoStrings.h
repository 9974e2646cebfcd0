#pragma once
// The program's string table: texts by their string numbers, as the messages, status lines and
// progress displays name them. The table grows with the code that uses the numbers.

#include <string>

namespace Vyk {

// String numbers in use.
enum MelvoString : int {
  kStringImportingData = 175,
  kStringMinutes = 176,
  kStringSeconds = 177,
  kStringMinute = 178,
  kStringCreatingImportNodes = 182,
  kStringReadingSoundings = 183,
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
  kStringInvalidTpu = 232,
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
