#include "Overlays.h"

#include <cstdio>
#include <utility>

#include "PathHelpers.h"
#include "ReplaceFile.h"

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

void CGeoTiffManager::ApplySettings(const CGeoTiffSettings& settings) {
  ++m_applied;
  if (settings.Entries().empty() && m_images.empty()) return;
  m_images = settings.Entries();
}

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

namespace {
std::string XmlEscape(const std::string& text) {
  std::string out;
  for (char c : text) {
    switch (c) {
      case '&': out += "&amp;"; break;
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      case '"': out += "&quot;"; break;
      default: out += c;
    }
  }
  return out;
}
}  // namespace

bool WriteDredgingLegend(const std::string& folder, const std::string& colourMap,
                         const std::vector<sLegendRange>& ranges, std::string& written, std::string& error) {
  written = Vyk::JoinPath(folder, "legend_dredging.xml");
  std::string text = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<legend colormap=\"" + XmlEscape(colourMap) + "\">\n";
  char line[200];
  for (std::size_t i = 0; i < ranges.size(); ++i) {
    // %.17g keeps every double exactly; the "C" locale is the program's numeric locale.
    std::snprintf(line, sizeof line, "  <range index=\"%zu\" lower=\"%.17g\" upper=\"%.17g\" flag=\"%d\"/>\n", i,
                  ranges[i].lower, ranges[i].upper, ranges[i].flag ? 1 : 0);
    text += line;
  }
  text += "</legend>\n";
  return Vyk::ReplaceFileContent(written, text, error) == Vyk::FileIoResult::Ok;
}

}  // namespace Vyk::DisplayManagers
