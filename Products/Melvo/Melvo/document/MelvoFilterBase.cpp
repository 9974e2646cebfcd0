/*
 * Holds what concrete filters share: a flat descriptor list, the lookups over it and the checked
 * decoding of raw values. The builders append descriptors in the order they are called, with the
 * options of a choice directly behind it, and FindOption relies on that order. Numbers are kept
 * and read as little-endian bytes, so they mean the same on any host.
 */
#include "MelvoFilterBase.h"

#include <cstring>

#include "LittleEndian.h"

namespace Vyk::Melvo::Filters {

int32_t ParameterTypeSize(int32_t type) {
  switch (type) {
    case kParamInteger:
    case kParamFloat:
    case kParamChoice:
      return 4;
    case kParamDouble:
      return 8;
    // Unknown types also land here, so 0 does not tell them apart from text or options.
    default:
      return 0;
  }
}

std::vector<int32_t> FilterParameter::OptionIds() const {
  std::vector<int32_t> ids;
  if (type != kParamChoice) return ids;
  // A trailing piece shorter than 4 bytes is ignored: 10 bytes give two ids.
  for (std::size_t at = 0; at + 4 <= defaultValue.size(); at += 4) ids.push_back(Vyk::LE::Get<int32_t>(&defaultValue[at]));
  return ids;
}

// Option entries take part in this search, unlike in FindDescriptor, so list order decides when an
// option and a parameter share an id.
std::string CMelvoFilterBase::GetParameterText(int id) const {
  for (const FilterParameter& d : m_descriptors)
    if (d.id == id) return d.text;
  return {};
}

bool CMelvoFilterBase::Attach(CReaderBase* reader) {
  m_values.clear();
  m_reader = reader;
  return true;
}

bool CMelvoFilterBase::SetParameter(int id, const void* data, int size, bool interactive) {
  // A repeated id adds a second entry instead of replacing the first.
  m_values.push_back({id, data, size});
  return true;
}

const FilterParameter* CMelvoFilterBase::FindDescriptor(int id) const {
  for (const FilterParameter& d : m_descriptors)
    if (d.id == id && d.type != kParamOption) return &d;
  return nullptr;
}

const FilterParameter* CMelvoFilterBase::FindOption(int choiceId, int optionId) const {
  for (std::size_t i = 0; i < m_descriptors.size(); ++i) {
    if (m_descriptors[i].id != choiceId || m_descriptors[i].type != kParamChoice) continue;
    // The first entry that is not an option ends the run: a choice at index 2 with three options
    // has entries 3 to 5 searched.
    for (std::size_t k = i + 1; k < m_descriptors.size() && m_descriptors[k].type == kParamOption; ++k)
      if (m_descriptors[k].id == optionId) return &m_descriptors[k];
    return nullptr;
  }
  return nullptr;
}

void CMelvoFilterBase::AddInteger(int32_t id, const std::string& text, int32_t defaultValue) {
  FilterParameter d{id, kParamInteger, 4, std::vector<uint8_t>(4), text};
  Vyk::LE::Put<int32_t>(d.defaultValue.data(), defaultValue);
  m_descriptors.push_back(std::move(d));
}

void CMelvoFilterBase::AddDouble(int32_t id, const std::string& text, double defaultValue) {
  FilterParameter d{id, kParamDouble, 8, std::vector<uint8_t>(8), text};
  Vyk::LE::Put<double>(d.defaultValue.data(), defaultValue);
  m_descriptors.push_back(std::move(d));
}

void CMelvoFilterBase::AddChoice(int32_t id, const std::string& text,
                                 const std::vector<std::pair<int32_t, std::string>>& options) {
  // Two options give a size of 8, the length of the id list rather than of one chosen value.
  FilterParameter d{id, kParamChoice, static_cast<int32_t>(4 * options.size()), std::vector<uint8_t>(4 * options.size()),
                    text};
  for (std::size_t i = 0; i < options.size(); ++i) Vyk::LE::Put<int32_t>(&d.defaultValue[4 * i], options[i].first);
  m_descriptors.push_back(std::move(d));
  for (const auto& [optionId, optionText] : options) m_descriptors.push_back({optionId, kParamOption, 0, {}, optionText});
}

bool CMelvoFilterBase::ReadInt(const void* data, int size, int32_t& out) {
  // On failure out is left untouched, so the caller's earlier value survives.
  if (!data || size != 4) return false;
  out = Vyk::LE::Get<int32_t>(static_cast<const uint8_t*>(data));
  return true;
}

bool CMelvoFilterBase::ReadDouble(const void* data, int size, double& out) {
  if (!data || size != 8) return false;
  out = Vyk::LE::Get<double>(static_cast<const uint8_t*>(data));
  return true;
}

}  // namespace Vyk::Melvo::Filters
