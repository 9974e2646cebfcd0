/*
 * Holds CAD drawings by name with their display attributes and answers picks over them. A drawing
 * enters through Add or AddDrawing, which compute its extents; its metadata can then be switched
 * by SetShown, or copied out by CopyMetaData, edited and handed back to ApplyMetaData. FindAt,
 * FindIn and Identify consult that metadata through Pickable before they search a drawing's
 * geometry. Adding, removing or re-attributing a drawing raises m_changed, and TakeChanged
 * collects it, so several edits between two polls count as one.
 */
#include "Overlays.h"

#include <utility>

namespace Vyk::DisplayManagers {

namespace {
constexpr int kShownCode = 2000001;

// Whether picking searches the drawing: what the overlay would draw of it.
bool Pickable(const CCadData::sDrawing& drawing) {
  const auto it = drawing.file.metadata.find(kShownCode);
  // With no switch stored, an ordinary drawing counts as shown, while a single-beam track
  // (sourceCount 10) is left out until a 1 is stored.
  if (it == drawing.file.metadata.end()) return drawing.file.sourceCount != CCadData::kSingleBeamTrack;
  // get_if gives null when the attribute holds another type, so just an int32_t equal to 1 lets
  // the drawing be searched.
  const auto* value = std::get_if<int32_t>(&it->second);
  return value && *value == 1;
}

// Appends without clearing, so the hits of several drawings gather in one list. The clones are
// made while the caller still holds the lock, since a loader could replace the drawing once it is
// released.
void Collect(const std::string& name, const std::vector<Vyk::CadLib::sCadHit>& hits, std::vector<CCadData::sFound>& found) {
  for (const auto& hit : hits)
    found.push_back({name, hit.layer, std::shared_ptr<const Vyk::Cad::CPrimitive>(hit.primitive->Clone())});
}
}  // namespace

CCadData::CCadData() = default;

CCadData::CCadData(const CCadData& other) { Assign(other); }

CCadData& CCadData::operator=(const CCadData& other) {
  if (this != &other) Assign(other);
  return *this;
}

void CCadData::Assign(const CCadData& other) {
  if (this == &other) return;
  // A snapshot goes into locals and the other object's lock is dropped before this one's is taken.
  // Holding both could deadlock when one thread runs a = b while another runs b = a.
  std::map<std::string, sDrawing> drawings;
  int option = 0, second = 5;
  uint32_t colour = 0xFFFFFF;
  bool changed = false;
  {
    std::lock_guard<std::recursive_mutex> guard(other.m_lock);
    drawings = other.m_drawings;
    option = other.m_metaDataOption;
    changed = other.m_changed;
    colour = other.m_defaultColour;
    second = other.m_secondOption;
  }
  std::lock_guard<std::recursive_mutex> guard(m_lock);
  m_drawings = std::move(drawings);
  m_metaDataOption = option;
  m_changed = changed;
  m_defaultColour = colour;
  m_secondOption = second;
}

// The extents are computed before the lock is taken, on a drawing that is not yet in the set, so a
// large file does not hold up the views.
void CCadData::AddDrawing(const std::string& name, sDrawing drawing) {
  drawing.file.ComputeExtents();  // the view skips drawings whose extents it does not meet
  std::lock_guard<std::recursive_mutex> guard(m_lock);
  m_drawings[name] = std::move(drawing);
  m_changed = true;
}

void CCadData::Add(const std::string& key, const Vyk::CadLib::CCadFile& file) {
  sDrawing drawing;
  drawing.file = file;
  // Written to the copy: the caller's file keeps its metadata, and a 0 that came with it is
  // overridden.
  drawing.file.metadata[kShownCode] = int32_t{1};
  AddDrawing(key, std::move(drawing));
}

bool CCadData::Remove(const std::string& key) {
  std::lock_guard<std::recursive_mutex> guard(m_lock);
  if (m_drawings.erase(key) == 0) return false;
  m_changed = true;
  return true;
}

bool CCadData::Contains(const std::string& key) const {
  std::lock_guard<std::recursive_mutex> guard(m_lock);
  return m_drawings.count(key) != 0;
}

void CCadData::Clear() {
  std::lock_guard<std::recursive_mutex> guard(m_lock);
  if (!m_drawings.empty()) m_changed = true;
  m_drawings.clear();
}

std::size_t CCadData::Count() const {
  std::lock_guard<std::recursive_mutex> guard(m_lock);
  return m_drawings.size();
}

std::vector<std::string> CCadData::Keys() const {
  std::lock_guard<std::recursive_mutex> guard(m_lock);
  std::vector<std::string> keys;
  for (const auto& [key, drawing] : m_drawings) keys.push_back(key);
  return keys;
}

void CCadData::SetShown(const std::string& key, bool shown) {
  std::lock_guard<std::recursive_mutex> guard(m_lock);
  auto it = m_drawings.find(key);
  if (it == m_drawings.end()) return;
  const Vyk::AttributeValue value = int32_t{shown ? 1 : 0};
  auto& metadata = it->second.file.metadata;
  const auto old = metadata.find(kShownCode);
  // An absent switch does not equal 1: SetShown(key, true) on such a drawing stores 1 and raises
  // the flag, which is also what makes a single-beam track pickable.
  if (old != metadata.end() && old->second == value) return;
  metadata[kShownCode] = value;
  m_changed = true;
}

bool CCadData::IsShown(const std::string& key) const {
  std::lock_guard<std::recursive_mutex> guard(m_lock);
  auto it = m_drawings.find(key);
  if (it == m_drawings.end()) return false;
  const auto value = it->second.file.metadata.find(kShownCode);
  if (value == it->second.file.metadata.end()) return true;
  const auto* number = std::get_if<int32_t>(&value->second);
  return number && *number == 1;
}

void CCadData::CopyMetaData(std::map<std::string, sMetaData>& target) const {
  std::lock_guard<std::recursive_mutex> guard(m_lock);
  for (const auto& [name, drawing] : m_drawings) target[name] = sMetaData{drawing.file.metadata, m_metaDataOption};
}

void CCadData::ApplyMetaData(const std::map<std::string, sMetaData>& source) {
  std::lock_guard<std::recursive_mutex> guard(m_lock);
  for (auto& [name, drawing] : m_drawings) {
    const auto it = source.find(name);
    // Equal attributes are skipped, so handing back an unedited copy does not raise the flag;
    // names no longer in the set are ignored.
    if (it == source.end() || drawing.file.metadata == it->second.attributes) continue;
    drawing.file.metadata = it->second.attributes;
    m_changed = true;
  }
}

bool CCadData::FindAt(const sQuery& query, std::vector<sFound>& found) const {
  std::lock_guard<std::recursive_mutex> guard(m_lock);
  found.clear();
  bool any = false;
  for (const auto& [name, drawing] : m_drawings) {
    if (!Pickable(drawing)) continue;
    std::vector<Vyk::CadLib::sCadHit> hits;
    if (!drawing.file.FindAt(query.at, query.tolerance, hits)) continue;
    Collect(name, hits, found);
    any = true;
  }
  return any;
}

bool CCadData::FindIn(const Vyk::Cad::CAreaSet& query, std::vector<sFound>& found) const {
  std::lock_guard<std::recursive_mutex> guard(m_lock);
  found.clear();
  bool any = false;
  for (const auto& [name, drawing] : m_drawings) {
    if (!Pickable(drawing)) continue;
    std::vector<Vyk::CadLib::sCadHit> hits;
    if (!drawing.file.FindIn(query, hits)) continue;
    Collect(name, hits, found);
    any = true;
  }
  return any;
}

bool CCadData::Identify(const sQuery& query, int32_t& layer, Vyk::CAttributes<int>& attributes, std::string& name) const {
  std::lock_guard<std::recursive_mutex> guard(m_lock);
  for (const auto& [key, drawing] : m_drawings) {
    // The tests run left to right, so a drawing that is not pickable is not searched. The first
    // hit in name order ends the walk; name stays untouched when nothing answers.
    if (!Pickable(drawing) || !drawing.file.Identify(query.at, query.tolerance, layer, attributes)) continue;
    name = key;
    return true;
  }
  return false;
}

void CCadData::MarkChanged() {
  std::lock_guard<std::recursive_mutex> guard(m_lock);
  m_changed = true;
}

bool CCadData::IsChanged() const {
  std::lock_guard<std::recursive_mutex> guard(m_lock);
  return m_changed;
}

// Reading and clearing happen under one lock, so a change made by another thread either shows in
// this result or stays for the next call.
bool CCadData::TakeChanged() {
  std::lock_guard<std::recursive_mutex> guard(m_lock);
  return std::exchange(m_changed, false);
}

int CCadData::MetaDataOption() const {
  std::lock_guard<std::recursive_mutex> guard(m_lock);
  return m_metaDataOption;
}

void CCadData::SetMetaDataOption(int option) {
  std::lock_guard<std::recursive_mutex> guard(m_lock);
  m_metaDataOption = option;
}

uint32_t CCadData::DefaultColour() const {
  std::lock_guard<std::recursive_mutex> guard(m_lock);
  return m_defaultColour;
}

void CCadData::SetDefaultColour(uint32_t colour) {
  std::lock_guard<std::recursive_mutex> guard(m_lock);
  m_defaultColour = colour;
}

int CCadData::SecondOption() const {
  std::lock_guard<std::recursive_mutex> guard(m_lock);
  return m_secondOption;
}

void CCadData::SetSecondOption(int option) {
  std::lock_guard<std::recursive_mutex> guard(m_lock);
  m_secondOption = option;
}

}  // namespace Vyk::DisplayManagers
