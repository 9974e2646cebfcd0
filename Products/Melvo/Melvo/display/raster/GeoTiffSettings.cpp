/*
 * Removes or reorders entries in the image list; an index with no entry, or no next one to swap
 * with, returns false and changes nothing.
 */
#include "GeoTiffSettings.h"

#include <utility>

namespace Vyk::DisplayManagers {

bool CGeoTiffSettings::Remove(std::size_t index) {
  if (index >= m_entries.size()) return false;
  m_entries.erase(m_entries.begin() + static_cast<std::ptrdiff_t>(index));
  return true;
}

bool CGeoTiffSettings::SwapWithNext(std::size_t index) {
  if (index + 1 >= m_entries.size()) return false;
  std::swap(m_entries[index], m_entries[index + 1]);
  return true;
}

}  // namespace Vyk::DisplayManagers
