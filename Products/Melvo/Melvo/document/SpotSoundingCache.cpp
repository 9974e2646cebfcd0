/*
 * Keeps two independent lists for a survey: the text lines of the spot file, and the fixed-size
 * binary records of the cache file. Text lines are split, parsed and written back from their
 * stored fields, while cache records are loaded from the file or, when it is missing, collected by
 * a walk over the model. The model must therefore be set before SetCacheFile, which builds at
 * once. Changes to records reach the disk at once unless the cache is suspended; ending the
 * suspension saves everything. The free functions at the end translate flag bits to class letters
 * and labels and read the method tables.
 */
#include "SpotSoundingCache.h"

#include <fcntl.h>
#include <unistd.h>

#include <charconv>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <limits>

#include "DataFolders.h"
#include "LittleEndian.h"
#include "ReplaceFile.h"
#include "UserInterface.h"
#include "ZLD.h"
#include "ZLDIterator.h"

namespace {

// Positions and heights match when each axis differs by strictly less than this, so 0.0009 matches
// and 0.002 does not.
constexpr double kSamePosition = 0.001;

// The cache record's fields: the one description its reader and writer share.
constexpr std::size_t kOffsetX = 0, kOffsetY = 8, kOffsetHeight = 16, kOffsetKept20 = 20, kOffsetFlags = 24,
                      kOffsetKept26 = 26;

// Gives one field more than there are separators, so empty and trailing fields survive: "a;;b;"
// gives "a", "", "b", "". An empty line gives one empty field. Joining the fields again therefore
// restores the line exactly.
std::vector<std::string> SplitFields(const std::string& line, char separator) {
  std::vector<std::string> fields;
  std::size_t start = 0;
  for (;;) {
    const std::size_t cut = line.find(separator, start);
    fields.push_back(line.substr(start, cut == std::string::npos ? std::string::npos : cut - start));
    if (cut == std::string::npos) return fields;
    start = cut + 1;
  }
}

// from_chars ignores the locale but accepts neither blanks nor a leading plus, so both are
// stripped first. The whole rest must be used up: " +1.5 " gives 1.5, while "1,5" fails at the
// comma.
bool ParseDouble(const std::string& text, double& value) {
  std::string_view v = text;
  while (!v.empty() && v.front() == ' ') v.remove_prefix(1);
  while (!v.empty() && v.back() == ' ') v.remove_suffix(1);
  if (!v.empty() && v.front() == '+') v.remove_prefix(1);
  auto [ptr, ec] = std::from_chars(v.data(), v.data() + v.size(), value);
  return ec == std::errc() && ptr == v.data() + v.size() && !v.empty();
}

// No blanks are stripped here, so "12 " fails. On such a failure value may already hold 12;
// callers must test the result before using it.
bool ParseInt(const std::string& text, int& value) {
  auto [ptr, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  return ec == std::errc() && ptr == text.data() + text.size() && !text.empty();
}

// Instance and ResetInstance share this one static. A reference taken from Instance is dead after
// a reset.
std::unique_ptr<CSpotSoundingCache>& Holder() {
  static std::unique_ptr<CSpotSoundingCache> instance;
  return instance;
}

}  // namespace

// Expects kSize readable bytes. Fields are copied one by one because the struct's member order and
// padding differ from the file's layout; the kept bytes are carried along so that Write can put
// them back.
void sSpotCacheRecord::Read(const uint8_t* b) {
  x = Vyk::LE::Get<double>(b + kOffsetX);
  y = Vyk::LE::Get<double>(b + kOffsetY);
  height = Vyk::LE::Get<float>(b + kOffsetHeight);
  std::copy(b + kOffsetKept20, b + kOffsetKept20 + kept20.size(), kept20.begin());
  flags = Vyk::LE::Get<uint16_t>(b + kOffsetFlags);
  std::copy(b + kOffsetKept26, b + kOffsetKept26 + kept26.size(), kept26.begin());
}

void sSpotCacheRecord::Write(uint8_t* b) const {
  Vyk::LE::Put<double>(b + kOffsetX, x);
  Vyk::LE::Put<double>(b + kOffsetY, y);
  Vyk::LE::Put<float>(b + kOffsetHeight, height);
  std::copy(kept20.begin(), kept20.end(), b + kOffsetKept20);
  Vyk::LE::Put<uint16_t>(b + kOffsetFlags, flags);
  std::copy(kept26.begin(), kept26.end(), b + kOffsetKept26);
}

// --- spot-list records -------------------------------------------------------------------------

std::string sSpotRecord::TimeText() const { return fields.size() >= 9 ? fields[8] : std::string(); }

// Numbers count from 1, as in the file's description. A short line, an empty field or text that is
// not a pure integer gives 0.
int sSpotRecord::IntField(std::size_t number) const {
  int v = 0;
  return fields.size() >= number && ParseInt(fields[number - 1], v) ? v : 0;
}
int sSpotRecord::ClassificationMethod() const { return IntField(20); }
int sSpotRecord::MeasurementMethod() const { return IntField(21); }

// A short line is padded with empty fields: setting field 19 of a 6-field line leaves 7 to 18
// empty and puts the value in fields[18]. Only the text changes, and that text is what
// SaveSpotFile writes; assigning x, y or height alone would not reach the file.
void sSpotRecord::SetField(std::size_t number, int value) {
  if (fields.size() < number) fields.resize(number);
  fields[number - 1] = std::to_string(value);
}
void sSpotRecord::SetClassCode(int code) { SetField(19, code); }
void sSpotRecord::SetClassificationMethod(int code) { SetField(20, code); }
void sSpotRecord::SetMeasurementMethod(int code) { SetField(21, code); }

// --- the cache ---------------------------------------------------------------------------------

CSpotSoundingCache& CSpotSoundingCache::Instance() {
  auto& holder = Holder();
  if (!holder) holder = std::make_unique<CSpotSoundingCache>();
  return *holder;
}

void CSpotSoundingCache::ResetInstance() { Holder().reset(); }

// Replaces the whole list, so pointers from FindSpot become invalid. The path is remembered even
// when the file cannot be opened.
bool CSpotSoundingCache::LoadSpotFile(const std::string& path) {
  m_spotPath = path;
  m_spots.clear();
  m_otherLines.clear();
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  std::string line;
  while (std::getline(in, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    sSpotRecord r;
    r.fields = SplitFields(line, ';');
    if (r.fields.size() < 6 || !ParseDouble(r.fields[3], r.x) || !ParseDouble(r.fields[4], r.y) ||
        !ParseDouble(r.fields[5], r.height)) {
      // The record count so far marks the place: a header gets 0 and is written before record 0, a
      // line after three records gets 3.
      m_otherLines.emplace_back(m_spots.size(), line);
      continue;
    }
    m_spots.push_back(std::move(r));
  }
  return true;
}

// Without a path there is nothing to write, which counts as success. A failed write returns before
// Commit.
bool CSpotSoundingCache::SaveSpotFile() const {
  if (m_spotPath.empty()) return true;
  Vyk::File::CReplaceFile target(m_spotPath);
  if (!target.Ok()) return false;
  {
    std::ofstream out(target.TempPath(), std::ios::binary | std::ios::trunc);
    auto other = m_otherLines.begin();
    // The iterator moves forward only, so each kept line is written once. This relies on
    // m_otherLines being in ascending order, as loading leaves it.
    auto writeOtherLinesBefore = [&](std::size_t record) {
      for (; other != m_otherLines.end() && other->first <= record; ++other) out << other->second << "\r\n";
    };
    for (std::size_t k = 0; k < m_spots.size(); ++k) {
      writeOtherLinesBefore(k);
      const sSpotRecord& r = m_spots[k];
      for (std::size_t i = 0; i < r.fields.size(); ++i) {
        if (i) out << ';';
        out << r.fields[i];
      }
      out << "\r\n";
    }
    // The largest possible index flushes every line still waiting, including those whose stored
    // place lies beyond the current last record.
    writeOtherLinesBefore(std::numeric_limits<std::size_t>::max());
    out.flush();
    if (!out) return false;
  }
  return target.Commit();
}

// Linear search; the first match wins. The pointer goes into m_spots and lasts only until that
// list is reloaded or resized.
const sSpotRecord* CSpotSoundingCache::FindSpot(double x, double y, double height) const {
  for (const sSpotRecord& r : m_spots)
    if (std::fabs(r.x - x) < kSamePosition && std::fabs(r.y - y) < kSamePosition &&
        std::fabs(r.height - height) < kSamePosition)
      return &r;
  return nullptr;
}

void CSpotSoundingCache::SetCacheFile(const std::string& path) {
  m_cachePath = path;
  Build();
}

// An existing cache file decides alone, even an empty one: the model is asked only when the file
// cannot be opened.
void CSpotSoundingCache::Build() {
  m_records.clear();
  if (m_cachePath.empty()) return;
  {
    std::ifstream in(m_cachePath, std::ios::binary);
    if (in) {
      uint8_t bytes[sSpotCacheRecord::kSize];
      // A read that comes up short ends the loop, so 70 bytes give two records and the last 6 are
      // ignored.
      while (in.read(reinterpret_cast<char*>(bytes), sizeof bytes)) {
        sSpotCacheRecord r;
        r.Read(bytes);
        m_records.push_back(r);
      }
      return;
    }
  }
  // No cache file: rebuild it from the model when it holds spot soundings (or, when the model
  // does not know, when the user says so).
  if (!m_model || !m_model->IsOpen()) return;
  // State 1 rebuilds without asking, 2 asks the user, and any other value leaves the records
  // empty.
  const int state = m_model->GetSpotSoundingState();
  bool rebuild = state == 1;
  if (state == 2)
    rebuild = Vyk::Ui::Message("No spotsounding file was found. If you wish to create one, press \"yes\", if your zld "
                               "doesn't contain spotsoundings choose \"no\".",
                               "Melvo", Vyk::Ui::MessageKind::Question,
                               Vyk::Ui::Buttons::YesNo) == Vyk::Ui::Answer::Yes;
  if (rebuild) {
    Vyk::Ui::CUiProgress uiProgress;
    IProgress& progress = m_progress ? *m_progress : uiProgress;
    const std::string title = "Creating spotsoundings cache";
    progress.Update(ProgressInfo{0.0, title, title});
    VYK::ZLD2::CZLDIterator it(*m_model);
    VYK::ZLD2::SZLDSounding s;
    int64_t n = 0;
    for (bool more = it.First(s); more; more = it.Next(s)) {
      // Reporting only every 10000 soundings keeps the progress updates from slowing the walk.
      if (++n % 10000 == 0) progress.Update(ProgressInfo{it.GetProgress(), title, title});
      if (!(s.flags & kSpot)) continue;
      sSpotCacheRecord r;
      r.x = s.x;
      r.y = s.y;
      r.height = static_cast<float>(s.height);
      r.flags = s.flags;
      m_records.push_back(r);
    }
  }
  // Also reached without a rebuild: the empty list is then reported to a writable model as "no
  // spot soundings".
  Save();
}

// While suspended neither the file nor the model's state is touched, and the call still reports
// success.
bool CSpotSoundingCache::Save() {
  if (m_cachePath.empty() || m_suspended) return true;
  if (m_model && m_model->IsOpen() && !m_model->IsReadOnly()) m_model->SetSpotSoundingState(!m_records.empty());
  std::error_code ec;
  // No records means no file. Removing a file that does not exist is not an error, so this
  // succeeds for a survey that never had one.
  if (m_records.empty()) {
    std::filesystem::remove(m_cachePath, ec);
    return !ec;
  }
  std::vector<uint8_t> bytes(m_records.size() * sSpotCacheRecord::kSize);
  for (std::size_t i = 0; i < m_records.size(); ++i) m_records[i].Write(bytes.data() + i * sSpotCacheRecord::kSize);
  Vyk::File::CReplaceFile target(m_cachePath);
  if (!target.Ok()) return false;
  {
    std::ofstream out(target.TempPath(), std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    out.flush();
    if (!out) return false;
  }
  return target.Commit();
}

void CSpotSoundingCache::SetSuspended(bool suspended) {
  m_suspended = suspended;
  if (!suspended) Save();
}

// Compares x and y only, not the height; of several records at one position the first is found.
int CSpotSoundingCache::FindRecord(double x, double y) const {
  for (std::size_t i = 0; i < m_records.size(); ++i)
    if (std::fabs(m_records[i].x - x) < kSamePosition && std::fabs(m_records[i].y - y) < kSamePosition)
      return static_cast<int>(i);
  return -1;
}

// False means no record at that position or a failed write. Unchanged flags return early without
// touching the disk.
bool CSpotSoundingCache::SetFlags(double x, double y, uint16_t flags) {
  const int i = FindRecord(x, y);
  if (i < 0) return false;
  sSpotCacheRecord& r = m_records[static_cast<std::size_t>(i)];
  if (r.flags == flags) return true;
  r.flags = flags;
  if (m_suspended || m_cachePath.empty()) return true;
  // One record rewritten in place; without a file the whole cache is saved.
  const int fd = ::open(m_cachePath.c_str(), O_WRONLY | O_CLOEXEC);
  if (fd < 0) return Save();
  uint8_t bytes[sSpotCacheRecord::kSize];
  r.Write(bytes);
  // Record i starts at i * 32, so record 3 is at byte 96. This holds only while m_records and the
  // file have the same order. The casts come before the product so that it is computed in off_t.
  const bool ok = ::pwrite(fd, bytes, sizeof bytes, static_cast<off_t>(i) * static_cast<off_t>(sizeof bytes)) ==
                  static_cast<ssize_t>(sizeof bytes);
  ::close(fd);
  return ok;
}

// Later records move down by one, which shifts their file offsets, so the whole file is saved
// instead of one record.
bool CSpotSoundingCache::Remove(double x, double y) {
  const int i = FindRecord(x, y);
  if (i < 0) return false;
  m_records.erase(m_records.begin() + i);
  return Save();
}

// Changes memory only and does not look for duplicates. Callers can add many records and then call
// Save once.
void CSpotSoundingCache::Add(double x, double y, double height, uint16_t flags) {
  sSpotCacheRecord r;
  r.x = x;
  r.y = y;
  r.height = static_cast<float>(height);
  r.flags = flags;
  m_records.push_back(r);
}

// --- class letters and labels ------------------------------------------------------------------

namespace {

struct sLetter {
  const char* letter;
  uint16_t flags;
};
// Every entry contains the spot bit 0x0200; the golden bit is added by the decoder.
constexpr sLetter kLetters[] = {{"v", 0x2600}, {"r", 0x2A00}, {"x", 0x2200}, {"q", 0x0E00},
                                {"s", 0x0A00}, {"d", 0x0600}, {"u", 0x0200}};

}  // namespace

// Matches the whole text, case included: "s" gives 0x0A00 and "gs" gives 0x1A00.
uint16_t DecodeFlagLetterCode(const std::string& text) {
  for (const sLetter& l : kLetters)
    if (text == l.letter) return l.flags;
  for (const sLetter& l : kLetters)
    if (text == std::string("g") + l.letter) return static_cast<uint16_t>(l.flags | 0x1000);
  return 0;
}

// Without the spot bit the text is empty. With 0x2000 set, 0x0400 is tested before 0x0800, so
// 0x2E00 gives "v"; without it, both bits together mean "q".
std::string EncodeFlagLetterCode(uint16_t flags) {
  if (!(flags & 0x0200)) return {};
  std::string text = (flags & 0x1000) ? "g" : "";
  if (flags & 0x2000) text += (flags & 0x0400) ? 'v' : (flags & 0x0800) ? 'r' : 'x';
  else {
    const bool deep = flags & 0x0400, shallow = flags & 0x0800;
    text += deep && shallow ? 'q' : shallow ? 's' : deep ? 'd' : 'u';
  }
  return text;
}

std::string FormatSpotLabel(double height, uint16_t flags) {
  // The ceiling acts on the height, so a depth goes to the shallower decimetre: -12.37 becomes
  // ceil(-123.7) = -123 and then 12.3. A height of 0 gives minus zero, which the next line
  // replaces.
  double depth = std::ceil(height * 10.0) * -0.1;
  if (depth == 0.0) depth = 0.0;  // no "-0.0"
  char text[64];
  std::snprintf(text, sizeof text, "%.1f", depth);
  std::string label = text;
  if (flags & 0x2000) label += (flags & 0x0400) ? " v" : (flags & 0x0800) ? " r" : " x";
  else if ((flags & 0x0C00) == 0x0C00) label += " q";
  else if (flags & 0x0800) label += " s";
  else if (flags & 0x0400) label += " d";
  return label;
}

// A missing file gives an empty table. Lines without exactly one comma or with a code that is not
// an integer are skipped, which drops a text heading too; a repeated code keeps its last text.
std::map<int, std::string> LoadMethodTable(const std::string& path) {
  std::map<int, std::string> table;
  std::ifstream in(path, std::ios::binary);
  std::string line;
  while (std::getline(in, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    const auto fields = SplitFields(line, ',');
    int code = 0;
    if (fields.size() == 2 && ParseInt(fields[0], code)) table[code] = fields[1];
  }
  return table;
}

std::string MethodTablePath(const std::string& fileName) {
  return (std::filesystem::path(Vyk::DataDirectory()) / fileName).string();
}
