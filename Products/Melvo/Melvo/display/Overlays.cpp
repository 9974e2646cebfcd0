#include "Overlays.h"

#include <utility>

namespace Vyk::DisplayManagers {

CCadData::CCadData(const CCadData& other) {
  std::lock_guard<std::recursive_mutex> guard(other.m_lock);
  m_layers = other.m_layers;
}

CCadData& CCadData::operator=(const CCadData& other) {
  if (this == &other) return *this;
  std::map<std::string, sLayer> copy;
  {
    std::lock_guard<std::recursive_mutex> guard(other.m_lock);
    copy = other.m_layers;
  }
  std::lock_guard<std::recursive_mutex> guard(m_lock);
  m_layers = std::move(copy);
  return *this;
}

void CCadData::Add(const std::string& key, const Vyk::CadLib::CCadFile& file) {
  std::lock_guard<std::recursive_mutex> guard(m_lock);
  m_layers[key] = sLayer{file, true};
}

bool CCadData::Remove(const std::string& key) {
  std::lock_guard<std::recursive_mutex> guard(m_lock);
  return m_layers.erase(key) != 0;
}

bool CCadData::Contains(const std::string& key) const {
  std::lock_guard<std::recursive_mutex> guard(m_lock);
  return m_layers.count(key) != 0;
}

void CCadData::Clear() {
  std::lock_guard<std::recursive_mutex> guard(m_lock);
  m_layers.clear();
}

std::size_t CCadData::Count() const {
  std::lock_guard<std::recursive_mutex> guard(m_lock);
  return m_layers.size();
}

std::vector<std::string> CCadData::Keys() const {
  std::lock_guard<std::recursive_mutex> guard(m_lock);
  std::vector<std::string> keys;
  for (const auto& [key, layer] : m_layers) keys.push_back(key);
  return keys;
}

void CCadData::SetShown(const std::string& key, bool shown) {
  std::lock_guard<std::recursive_mutex> guard(m_lock);
  auto it = m_layers.find(key);
  if (it != m_layers.end()) it->second.shown = shown;
}

bool CCadData::IsShown(const std::string& key) const {
  std::lock_guard<std::recursive_mutex> guard(m_lock);
  auto it = m_layers.find(key);
  return it != m_layers.end() && it->second.shown;
}

}  // namespace Vyk::DisplayManagers
