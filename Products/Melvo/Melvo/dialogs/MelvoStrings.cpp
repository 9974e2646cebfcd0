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
    {kStringMinutes, "Minutes"},
    {kStringSeconds, "Seconds"},
    {kStringMinute, "Minute"},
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
