/*
 * Converts between the tagged strings of a terrain model and the typed lists of CSurveyReferences.
 * Load empties the lists and sorts each string into one of them by its tag; Store formats the
 * lists into strings again and lays them over the model's slots from 0 upward. ParseAnnotation and
 * FormatAnnotation are two halves of one format and have to change together, as do the GeoTIFF
 * parts of Load and Store. Edits to the lists stay in memory until the next Store.
 */
#include "SurveyReferences.h"

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <cstdlib>

#include "ZLD.h"

namespace {

// Formats twice: once without a buffer to learn the length, then into a string of exactly that
// length. The terminator lands on the string's own null at data()[size()], hence the + 1. A
// negative length, from a formatting error, gives an empty string.
std::string Printf(const char* pattern, auto... args) {
  const int n = std::snprintf(nullptr, 0, pattern, args...);
  std::string out(static_cast<std::size_t>(std::max(n, 0)), '\0');
  std::snprintf(out.data(), out.size() + 1, pattern, args...);
  return out;
}

// The number has to fill the whole text: "12.5" passes, "12.5m" and an empty text fail.
bool ParseDouble(std::string_view text, double& value) {
  auto [ptr, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  return ec == std::errc() && ptr == text.data() + text.size();
}

// The leading integer of a fixed-width field: blanks around it allowed, at least one digit.
bool ParseInt(std::string_view text, int32_t& value) {
  while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
  while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
  // from_chars accepts a minus sign but not a plus, so a plus is dropped first.
  if (!text.empty() && text.front() == '+') text.remove_prefix(1);
  auto [ptr, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  return ec == std::errc() && ptr == text.data() + text.size();
}

// The leading integer of a text, as atoi reads it, but with at least one digit required.
bool ParseLeadingInt(std::string_view text, int32_t& value) {
  while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
  if (!text.empty() && text.front() == '+') text.remove_prefix(1);
  auto [ptr, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  // The end pointer is not checked, so characters after the number are allowed: "12 ab" gives 12.
  return ec == std::errc();
}

// The next blank-separated token from pos; pos moves past it.
std::string_view Token(std::string_view text, std::size_t& pos) {
  while (pos < text.size() && text[pos] == ' ') ++pos;
  const std::size_t start = pos;
  while (pos < text.size() && text[pos] != ' ') ++pos;
  // With only blanks left the token is empty, which the number parsers then reject.
  return text.substr(start, pos - start);
}

}  // namespace

void CSurveyReferences::Clear() {
  // These three start as one empty entry rather than none, so Store gives each a slot even when
  // unset.
  database = {""};
  auxiliary = {""};
  lastUser = {""};
  annotations.clear();
  geoTiffs.clear();
  proFiles.clear();
  wdxFiles.clear();
  m_referenceLevel = 0.0;
}

std::string CSurveyReferences::FormatAnnotation(const sAnnotation& a) {
  switch (a.kind) {
    // %lf keeps six decimals: 1.23456789 is stored as 1.234568.
    case 'A': return Printf("A %lf %lf %04d %s", a.x, a.y, a.symbol, a.text.c_str());
    // The zero padding puts the fields where ParseAnnotation cuts them: number 12 and symbol 7
    // give "V 00000012 0007 ", with the text from 16.
    case 'V': return Printf("V %08d %04d %s", a.number, a.symbol, a.text.c_str());
    default: return a.text;  // an 'X' entry is written back as it was read
  }
}

bool CSurveyReferences::ParseAnnotation(const std::string& text, sAnnotation& out) {
  // Filled locally first, so out is untouched when parsing fails.
  sAnnotation a;
  if (text.empty()) return false;
  if (text[0] == 'A') {
    std::size_t pos = 1;
    // Each call moves pos, so the order matters. In "A 1.5 2.5 0007 Rock" pos ends at 14, the
    // blank after the symbol.
    const std::string_view xs = Token(text, pos), ys = Token(text, pos), cs = Token(text, pos);
    if (!ParseDouble(xs, a.x) || !ParseDouble(ys, a.y) || !ParseInt(cs, a.symbol)) return false;
    a.kind = 'A';
    a.number = -1;
    // Skips one blank only; further leading blanks belong to the text.
    if (pos < text.size()) a.text = text.substr(pos + 1);
  } else if (text[0] == 'V') {
    // Fixed positions: the number in characters 2..9, the symbol in 11..14, the text from 16.
    if (text.size() < 15) return false;
    if (!ParseLeadingInt(std::string_view(text).substr(2, 8), a.number) ||
        !ParseLeadingInt(std::string_view(text).substr(11, 4), a.symbol))
      return false;
    a.kind = 'V';
    a.text = text.size() > 16 ? text.substr(16) : std::string();
  } else {
    a.kind = 'X';
    a.text = text;
  }
  out = a;
  return true;
}

// For the single-valued tags the last string wins; the other lists grow in slot order. A tag
// without a case, such as 0, is passed over and does not fail the load.
bool CSurveyReferences::Load(VYK::ZLD2::CZLD& model) {
  Clear();
  bool ok = true;
  const int count = model.GetStringCount();
  for (int i = 0; i < count; ++i) {
    int32_t tag = 0;
    std::string text;
    if (!model.GetString(i, tag, text)) {
      ok = false;
      continue;
    }
    switch (tag) {
      case kTagDatabase: database = {text}; break;
      case kTagAuxiliary: auxiliary = {text}; break;
      case kTagLastUser: lastUser = {text}; break;
      case kTagPro: proFiles.push_back(text); break;
      case kTagWdx: wdxFiles.push_back(text); break;
      // Text that is not a number gives 0 and is not reported as malformed.
      case kTagReferenceLevel: m_referenceLevel = std::strtod(text.c_str(), nullptr); break;
      case kTagGeoTiff: {
        // Four three-character numbers at 0, 4, 8 and 12, the path from 16.
        sGeoTiffReference g;
        bool good = text.size() >= 16;
        for (int b = 0; good && b < 4; ++b) {
          int32_t v = 0;
          good = ParseInt(std::string_view(text).substr(static_cast<std::size_t>(b) * 4, 3), v) && v >= 0 && v <= 255;
          // "255 128 000 010 " gives 255 | 128 << 8 | 0 << 16 | 10 << 24 = 0x0A0080FF.
          g.value |= static_cast<uint32_t>(v) << (8 * b);
        }
        if (!good) {
          ok = false;
          break;
        }
        g.path = text.substr(16);
        geoTiffs.push_back(g);
        break;
      }
      case kTagAnnotation: {
        if (text.empty()) break;
        sAnnotation a;
        if (ParseAnnotation(text, a)) annotations.push_back(a);
        else ok = false;
        break;
      }
      default: break;
    }
  }
  return ok;
}

bool CSurveyReferences::Store(VYK::ZLD2::CZLD& model) const {
  if (!model.IsOpen()) return false;
  // Collected in full first, because the number of entries decides how many slots are added or
  // blanked.
  std::vector<std::pair<int32_t, std::string>> entries;
  for (const sAnnotation& a : annotations) entries.emplace_back(kTagAnnotation, FormatAnnotation(a));
  for (const std::string& s : auxiliary) entries.emplace_back(kTagAuxiliary, s);
  for (const std::string& s : database) entries.emplace_back(kTagDatabase, s);
  for (const sGeoTiffReference& g : geoTiffs)
    entries.emplace_back(kTagGeoTiff, Printf("%03d %03d %03d %03d %s", static_cast<int>(g.value & 0xFF),
                                             static_cast<int>((g.value >> 8) & 0xFF), static_cast<int>((g.value >> 16) & 0xFF),
                                             static_cast<int>(g.value >> 24), g.path.c_str()));
  for (const std::string& s : proFiles) entries.emplace_back(kTagPro, s);
  for (const std::string& s : wdxFiles) entries.emplace_back(kTagWdx, s);
  for (const std::string& s : lastUser) entries.emplace_back(kTagLastUser, s);
  entries.emplace_back(kTagReferenceLevel, Printf("%lf", m_referenceLevel));

  const int before = model.GetStringCount();
  bool ok = true;
  // Slots are added before any entry is written, so a failed add leaves the existing strings as
  // they were.
  while (model.GetStringCount() < static_cast<int>(entries.size()))
    if (model.AddString(0, "Empty") < 0) return false;
  // The write stands before "&& ok", so one failure does not keep the later slots from being
  // written.
  for (std::size_t i = 0; i < entries.size(); ++i)
    ok = model.SetString(static_cast<int>(i), entries[i].first, entries[i].second) && ok;
  // With 10 slots before and 7 entries, slots 7 to 9 are blanked; otherwise the next Load would
  // read their old strings again.
  for (int i = static_cast<int>(entries.size()); i < before; ++i) ok = model.SetString(i, 0, "Empty") && ok;
  return ok;
}

// A name found in several lists is returned once for each.
std::vector<std::string> CSurveyReferences::CollectFileNames() const {
  std::vector<std::string> names;
  auto add = [&](const std::string& s) {
    if (!s.empty()) names.push_back(s);
  };
  for (const auto& s : auxiliary) add(s);
  for (const auto& s : database) add(s);
  for (const auto& g : geoTiffs) add(g.path);
  for (const auto& s : proFiles) add(s);
  for (const auto& s : wdxFiles) add(s);
  return names;
}

void CSurveyReferences::AddGridAnnotation(double x, double y, int32_t symbol, const std::string& text) {
  annotations.push_back({'A', -1, x, y, symbol, text});
}

void CSurveyReferences::AddValidationAnnotation(int32_t symbol, int32_t number, const std::string& text) {
  // The struct takes the number before the symbol, the reverse of the parameters. The position
  // stays 0 because the 'V' text does not store one.
  annotations.push_back({'V', number, 0.0, 0.0, symbol, text});
}

// Returns the first match. Grid annotations carry -1, so a search for -1 can find one of those.
int CSurveyReferences::FindAnnotation(int32_t number) const {
  for (std::size_t i = 0; i < annotations.size(); ++i)
    if (annotations[i].number == number) return static_cast<int>(i);
  return -1;
}

// Removes the first match only, and returns true even when there is none.
bool CSurveyReferences::RemoveAnnotation(int32_t number) {
  const int i = FindAnnotation(number);
  if (i >= 0) annotations.erase(annotations.begin() + i);
  return true;
}

bool CSurveyReferences::RemoveAnnotationAt(int index) {
  // Later annotations move down by one, so indices obtained earlier no longer fit. An index out of
  // range changes nothing.
  if (index >= 0 && static_cast<std::size_t>(index) < annotations.size()) annotations.erase(annotations.begin() + index);
  return true;
}

void CSurveyReferences::RemoveValidationAnnotations() {
  std::erase_if(annotations, [](const sAnnotation& a) { return a.kind == 'V'; });
}
