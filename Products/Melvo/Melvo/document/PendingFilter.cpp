/*
 * Checks parameter values against the descriptors without storing them, and takes the class id
 * from the factory's table.
 */
#include "PendingFilter.h"

#include "FilterFactory.h"

namespace Vyk::Melvo::Filters {

// The kind indexes that table directly, so it must be a valid index.
CPendingFilter::CPendingFilter(int kind, std::string name, uint32_t modeFlags) : m_id(FilterClasses()[kind].id) {
  m_name = std::move(name);
  m_modeFlags = modeFlags;
}

bool CPendingFilter::SetParameter(int id, const void* data, int size, bool interactive) {
  const FilterParameter* d = FindDescriptor(id);
  if (!d) return false;
  if (d->type == kParamDouble) {
    double value;
    return ReadDouble(data, size, value);
  }
  int32_t value;
  if (!ReadInt(data, size, value)) return false;
  return d->type != kParamChoice || FindOption(id, value) != nullptr;
}

}  // namespace Vyk::Melvo::Filters
