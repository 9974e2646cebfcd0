#pragma once
// The program's string table: texts by their string numbers, as the messages, status lines and
// progress displays name them. The table grows with the code that uses the numbers.

#include <string>

namespace Vyk {

// String numbers in use.
enum MelvoString : int {
  kStringMinutes = 176,
  kStringSeconds = 177,
  kStringMinute = 178,
  kStringWorking = 356,
  kStringPreparing = 59243,
  kStringLoadingData = 59244,
  kStringOutOfMemory = 59245,
  kStringTriangulating = 59247,
};

// The text of string `id`; an unknown number gives an empty text.
const std::string& GetMelvoString(int id);

}  // namespace Vyk
