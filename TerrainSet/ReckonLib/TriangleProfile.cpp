/*
 * Turns a survey text file into indexed point, triangle and line arrays plus a bounding box, and
 * can write the same data as a key=value profile file. ReadFile must come first: it sorts each
 * line to a decoder, which fills the linked lists of CLink under the file's own point numbers.
 * CreateTriangles then builds a mesh from bare points if no triangles or lines were read, writes
 * the profile on request, lets PutDos renumber everything from 0 into flat arrays, and empties the
 * lists. The getters read only those arrays, which last until the next Init or PutDos.
 */
#include "TriangleProfile.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <new>
#include <string>
#include <string_view>
#include <vector>

#include "FaultLogLib.h"
#include "ReplaceFile.h"

namespace {

// Free-format reading as scanf's "%ld" and "%lf" do it, independent of the process locale:
// blanks are skipped, then the longest number at that place is taken.
class CFreeFormat {
 public:
  // Holds a view, not a copy: the text must outlive the reader.
  explicit CFreeFormat(std::string_view text) : m_text(text) {}

  // Only a successful read moves past the number. A failed one leaves value untouched and the
  // position at the offending text, so a caller can stop there and keep what it has read so far.
  bool Read(double& value) {
    Skip();
    std::size_t at = m_pos;
    if (at < m_text.size() && m_text[at] == '+') ++at;
    // from_chars takes no leading '+', and a second sign after it is no number.
    if (at > m_pos && at < m_text.size() && m_text[at] == '-') return false;
    const auto r = std::from_chars(m_text.data() + at, m_text.data() + m_text.size(), value);
    if (r.ec == std::errc::invalid_argument || r.ptr == m_text.data() + at) return false;
    if (r.ec == std::errc::result_out_of_range) return false;
    m_pos = static_cast<std::size_t>(r.ptr - m_text.data());
    return true;
  }

  // Stops at the first character that is no digit: "12.5" gives 12 and leaves ".5" for the next
  // read.
  bool Read(long& value) {
    Skip();
    std::size_t at = m_pos;
    if (at < m_text.size() && m_text[at] == '+') ++at;
    if (at > m_pos && at < m_text.size() && m_text[at] == '-') return false;
    int64_t v = 0;
    const auto r = std::from_chars(m_text.data() + at, m_text.data() + m_text.size(), v);
    if (r.ec != std::errc() || r.ptr == m_text.data() + at) return false;
    // Point and line numbers are 32-bit, as the file's producers write them.
    if (v < std::numeric_limits<int32_t>::min() || v > std::numeric_limits<int32_t>::max()) return false;
    value = static_cast<long>(v);
    m_pos = static_cast<std::size_t>(r.ptr - m_text.data());
    return true;
  }

 private:
  void Skip() {
    while (m_pos < m_text.size() && std::isspace(static_cast<unsigned char>(m_text[m_pos]))) ++m_pos;
  }
  std::string_view m_text;
  std::size_t m_pos = 0;
};

// Columns first ... last (from 0, both included) of the line; columns past its end are blank.
std::string Columns(const char* line, std::size_t first, std::size_t last) {
  const std::size_t length = std::strlen(line);
  std::string out;
  for (std::size_t c = first; c <= last; ++c) out += c < length ? line[c] : ' ';
  return out;
}

// Twenty significant digits are more than the 17 a double needs to come back unchanged when read
// again. Trailing zeros are dropped, so 0.5 stays "0.5", and the longest result is far shorter
// than the buffer.
std::string Number(double v) {
  char buffer[64];
  const auto r = std::to_chars(buffer, buffer + sizeof buffer, v, std::chars_format::general, 20);
  return std::string(buffer, r.ptr);
}

constexpr unsigned long kAllBits = 0xFFFFFFFFul;

}  // namespace

// ---- CLink --------------------------------------------------------------------------------

CLink::CLink() = default;

CLink::~CLink() { Delete(); }

namespace {

// The key of exact coordinates: +0 and -0 are one value; a NaN has no key (it equals nothing).
bool CoordsKey(double x, double y, double z, std::array<uint64_t, 3>& key) {
  const double v[3] = {x, y, z};
  for (int i = 0; i < 3; ++i) {
    if (std::isnan(v[i])) return false;
    // The key compares bit patterns, and the two zeros differ in their sign bit, so both are
    // stored as +0 to match what == says.
    const double d = v[i] == 0 ? 0.0 : v[i];
    std::memcpy(&key[static_cast<std::size_t>(i)], &d, sizeof d);
  }
  return true;
}

}  // namespace

// Only forgets the nodes and frees none of them, so on filled lists it must be reached through
// Delete. It also switches the coordinate index back on after LinkPointSort has turned it off.
void CLink::Init() {
  byCoords.clear();
  coordsIndexed = true;
  anyPoint = false;
  largestId = 0;
  points.clear();
  pointList = nullptr;
  triangleList = nullptr;
  lineList = nullptr;
  currentPoint = nullptr;
  currentTriangle = nullptr;
  currentLine = nullptr;
  nPoints = nTriangles = nLines = 0;
}

void CLink::Delete() {
  // The map owns the points, whatever their list order; triangles and lines are owned by their
  // next chains alone.
  for (auto& [id, p] : points) delete p;
  for (tagTR_TRIANGLE* t = triangleList; t;) {
    tagTR_TRIANGLE* next = t->next;
    delete t;
    t = next;
  }
  for (tagTR_LINE* l = lineList; l;) {
    tagTR_LINE* next = l->next;
    delete l;
    l = next;
  }
  Init();
}

// The first point with a number wins: a repeat returns null and the callers drop it silently. The
// alias set here is the order of arrival and holds only until PutDos replaces it by the array
// index. The caller still has to link the point into the list.
tagTR_POINT* CLink::NewPoint(long id, double x, double y, double z) {
  if (points.count(id)) return nullptr;
  auto* p = new tagTR_POINT;
  p->id = id;
  p->x = x, p->y = y, p->z = z;
  p->alias = static_cast<int>(points.size());
  points.emplace(id, p);
  ++nPoints;
  return p;
}

void CLink::LinkPoint(long id, double x, double y, double z) {
  tagTR_POINT* p = NewPoint(id, x, y, z);
  if (!p) return;
  p->next = pointList;
  pointList = p;
  if (!anyPoint || id > largestId) largestId = id;
  anyPoint = true;
  std::array<uint64_t, 3> key;
  // A later point at the same place takes over the key. With points 3 and 7 at equal coordinates
  // the lookup gives 7, as a scan of this newest-first list would.
  if (coordsIndexed && CoordsKey(x, y, z, key)) byCoords[key] = id;
}

// Keeps the list in ascending point number by relinking only the predecessor and the new point,
// which works as long as the earlier points were added this way too.
void CLink::LinkPointSort(long id, double x, double y, double z) {
  tagTR_POINT* p = NewPoint(id, x, y, z);
  if (!p) return;
  // The index answers for the newest point at a place, while this list runs by number, so from
  // here on LinkPoint by coordinates scans the list until Init.
  coordsIndexed = false;
  byCoords.clear();
  auto it = points.find(id);
  if (it != points.begin()) std::prev(it)->second->next = p;
  auto after = std::next(it);
  p->next = after != points.end() ? after->second : nullptr;
  pointList = points.begin()->second;
}

// Finds or creates the point at exactly these coordinates and returns its number, with no
// tolerance. A new point gets the largest number plus one, or 1 when there is none. A NaN
// coordinate matches nothing, so it makes a new point each time.
long CLink::LinkPoint(double x, double y, double z) {
  if (coordsIndexed) {
    std::array<uint64_t, 3> key;
    if (CoordsKey(x, y, z, key)) {
      auto found = byCoords.find(key);
      if (found != byCoords.end()) return found->second;
    }
    const long id = anyPoint ? largestId + 1 : 1;
    LinkPoint(id, x, y, z);
    return id;
  }
  // Without the index one pass does both jobs: it looks for equal coordinates and collects the
  // largest number in case none are found.
  long largest = 0;
  bool any = false;
  for (tagTR_POINT* p = pointList; p; p = p->next) {
    if (p->x == x && p->y == y && p->z == z) return p->id;
    if (!any || p->id > largest) largest = p->id;
    any = true;
  }
  const long id = any ? largest + 1 : 1;
  LinkPoint(id, x, y, z);
  return id;
}

// Compares with the newest triangle only, so just an immediate repeat with the same corner order
// is dropped: 1 2 3 twice in a row gives one entry, but 1 2 3, 4 5 6, 1 2 3 gives three. New
// entries go to the front, so traversal runs from last to first.
void CLink::LinkTriangle(long a, long b, long c) {
  if (triangleList && triangleList->p1 == a && triangleList->p2 == b && triangleList->p3 == c) return;
  auto* t = new tagTR_TRIANGLE;
  t->p1 = a, t->p2 = b, t->p3 = c;
  t->next = triangleList;
  triangleList = t;
  ++nTriangles;
}

// One entry is one point of a line. Entries of a line must be added one after another, because
// NextLinePoint and NextLineLine recognise a line as a run of neighbours with the same number.
void CLink::LinkLine(long line, long point) {
  if (lineList && lineList->line == line && lineList->point == point) return;
  auto* l = new tagTR_LINE;
  l->line = line, l->point = point;
  l->next = lineList;
  lineList = l;
  ++nLines;
}

// Each kind has a single cursor kept in the object, so two traversals of the same kind cannot be
// nested. Past the end the cursor stays null until the matching First call.
tagTR_POINT* CLink::FirstPoint() { return currentPoint = pointList; }
tagTR_POINT* CLink::NextPoint() { return currentPoint = currentPoint ? currentPoint->next : nullptr; }
tagTR_TRIANGLE* CLink::FirstTriangle() { return currentTriangle = triangleList; }
tagTR_TRIANGLE* CLink::NextTriangle() { return currentTriangle = currentTriangle ? currentTriangle->next : nullptr; }
tagTR_LINE* CLink::FirstLine() { return currentLine = lineList; }
tagTR_LINE* CLink::NextLine() { return currentLine = currentLine ? currentLine->next : nullptr; }

// Works from the entry passed in and leaves the cursor alone, so several lines can be followed
// side by side, as BuildLinesAndTriangles does.
tagTR_LINE* CLink::NextLineLine(tagTR_LINE* entry) const {
  if (!entry) return nullptr;
  for (tagTR_LINE* l = entry->next; l; l = l->next)
    if (l->line != entry->line) return l;
  return nullptr;
}

tagTR_LINE* CLink::NextLinePoint(tagTR_LINE* entry) const {
  if (!entry || !entry->next || entry->next->line != entry->line) return nullptr;
  return entry->next;
}

tagTR_POINT* CLink::PointId(long id) const {
  auto it = points.find(id);
  return it == points.end() ? nullptr : it->second;
}

// An unknown number gives 0, which is also the alias of a real point; ask PointId first where the
// difference matters.
int CLink::PointAlias(long id) const {
  const tagTR_POINT* p = PointId(id);
  return p ? p->alias : 0;
}

// ---- CTriangles ---------------------------------------------------------------------------

CTriangles::CTriangles() : logger(new CFaultLogLib(0, 1, 1)) {}

// Delegating first makes sure the logger exists before Init runs.
CTriangles::CTriangles(const char* outputFile_, const char* sourceName_, tagKO3D_POINT* world_) : CTriangles() {
  Init(outputFile_, sourceName_, world_);
}

CTriangles::~CTriangles() {
  DosFree();
  delete logger;
}

void CTriangles::FaultLogLib(int type, const char* function, const char* text) {
  if (logger) logger->FaultLogLib(static_cast<_MESSAGE_TYPE>(type), "ReckonLib", function, text, kAllBits);
}

// Keeps the world pointer without owning it: it must be null or point to two corners that outlive
// this object, since PutDos writes there later. With the counts at 0, World sets the small default
// box.
void CTriangles::Init(const char* outputFile_, const char* sourceName_, tagKO3D_POINT* world_) {
  outputFile = outputFile_ ? outputFile_ : "";
  sourceName = sourceName_ ? sourceName_ : "";
  world = world_;
  DosFree();
  nPoints = nTriangles = nLines = 0;
  World();
}

int CTriangles::ReadFile(const char* file) {
  std::FILE* f = file ? std::fopen(file, "rb") : nullptr;
  if (!f) {
    FaultLogLib(2, "ReadFile", (std::string("Failed to open file ") + (file ? file : "")).c_str());
    return 0;
  }
  // Old lists go only once the new file is open. After a line that fails to parse, the points read
  // before it stay in the lists.
  link.Delete();
  constexpr std::size_t kMaxLine = 199;
  for (;;) {
    int c = std::fgetc(f);
    if (c == EOF) break;
    std::string line;
    bool cut = false;
    while (c != EOF && c != '\n') {
      if (line.size() < kMaxLine)
        line += c == 0 ? ' ' : static_cast<char>(c);
      else
        cut = true;  // the rest of an overlong line is passed over
      c = std::fgetc(f);
    }
    (void)cut;
    while (!line.empty() && line.back() == '\r') line.pop_back();
    if (!DecoLine(line.c_str())) {
      std::fclose(f);
      FaultLogLib(2, "ReadFile", ("Error occured while parsing line " + line).c_str());
      return 0;
    }
  }
  // fgetc returns EOF for a read error as well as for the end of the file; only this test tells a
  // broken read from a complete one.
  const bool failed = std::ferror(f) != 0;
  std::fclose(f);
  if (failed) {
    FaultLogLib(2, "ReadFile", (std::string("Failed to read file ") + file).c_str());
    return 0;
  }
  return 1;
}

// Returns 0 only for a recognised line that cannot be decoded, which makes ReadFile give up; other
// lines, empty ones included, are passed over with 1. The order of the tests matters: nine plain
// numbers are tried before the two-digit record codes, because a raw triangle may start with a
// coordinate such as 458.2.
int CTriangles::DecoLine(const char* line) {
  if (!line) return 0;
  if (line[0] == 'P' || line[0] == 'p') return DecoProfilePoint(line);
  if (std::strpbrk(line, "pP")) return DenoProfilePoint(line);
  {
    CFreeFormat in(line);
    double v;
    int count = 0;
    while (count < 9 && in.Read(v)) ++count;
    if (count == 9) return DecoRaw(line);
  }
  if (line[0] == '4' && line[1] == '5') {
    char text[256];
    return DecoNumbers(line, text) && DecoPoint(text) ? 1 : 0;
  }
  if (line[0] == '5' && line[1] == '8') return DecoTria(line);
  if (line[0] == '4' && line[1] == '8') return DecoLines(line);
  return 1;
}

// Takes number, x, y, z after the letter. The points are sorted by number because
// BuildLinesAndTriangles finds the profiles from gaps in the numbering.
int CTriangles::DecoProfilePoint(const char* line) {
  CFreeFormat in(line + 1);
  long id;
  double x, y, z;
  if (!(in.Read(id) && in.Read(x) && in.Read(y) && in.Read(z))) return 0;
  link.LinkPointSort(id, x, y, z);
  return 1;
}

int CTriangles::DenoProfilePoint(const char* line) {
  std::string text = line;
  const std::size_t at = text.find_first_of("pP");
  if (at == std::string::npos || text.empty()) return 0;
  text[at] = ' ';
  // The first character is dropped whatever it is, then two numbers are read and ignored. "A 1 2
  // 100.5 200.5 P7 12.25" becomes point 7 at (100.5, 200.5, 12.25).
  CFreeFormat in(std::string_view(text).substr(1));
  double unused1, unused2, x, y, z;
  long id;
  if (!(in.Read(unused1) && in.Read(unused2) && in.Read(x) && in.Read(y) && in.Read(id) && in.Read(z))) return 0;
  link.LinkPointSort(id, x, y, z);
  return 1;
}

// Corners with exactly equal coordinates share one point, so two triangles with a common edge give
// four points, not six.
int CTriangles::DecoRaw(const char* line) {
  CFreeFormat in(line);
  double v[9];
  for (double& d : v)
    if (!in.Read(d)) return 0;
  const long a = link.LinkPoint(v[0], v[1], v[2]);
  const long b = link.LinkPoint(v[3], v[4], v[5]);
  const long c = link.LinkPoint(v[6], v[7], v[8]);
  link.LinkTriangle(a, b, c);
  return 1;
}

// The corner numbers start at column 25, counted from 0. They are not checked against the points
// here, since those may follow later in the file; PutDos leaves out triangles whose corners are
// still unknown.
int CTriangles::DecoTria(const char* line) {
  const std::size_t length = std::strlen(line);
  CFreeFormat in(length > 25 ? std::string_view(line + 25) : std::string_view());
  long a, b, c;
  if (!(in.Read(a) && in.Read(b) && in.Read(c))) return 0;
  link.LinkTriangle(a, b, c);
  return 1;
}

int CTriangles::DecoLines(const char* line) {
  // Up to eight points: one in columns 15-19, then seven fields ten wide. The blank put between
  // fields keeps two that fill their full width from running together into one number.
  std::string text = Columns(line, 3, 5) + " " + Columns(line, 15, 19);
  for (std::size_t c = 20; c < 90; c += 10) text += " " + Columns(line, c, c + 9);
  CFreeFormat in(text);
  long number, point;
  if (!in.Read(number)) return 0;
  while (in.Read(point)) link.LinkLine(number, point);
  return 1;
}

// One point gives 38 characters and two give 77. DecoPoint relies on that: its limit of 40 tells
// the two cases apart, so changing a field width means checking that limit.
int CTriangles::DecoNumbers(const char* line, char* out) {
  if (!line || !out) return 0;
  std::string text = Columns(line, 4, 8) + " " + Columns(line, 10, 19) + " " + Columns(line, 20, 29) + " " +
                     Columns(line, 30, 39);
  if (std::strlen(line) > 40)
    text += " " + Columns(line, 44, 48) + " " + Columns(line, 50, 59) + " " + Columns(line, 60, 69) + " " +
            Columns(line, 70, 79);
  std::memcpy(out, text.c_str(), text.size() + 1);  // at most 83 bytes
  return 1;
}

int CTriangles::DecoPoint(const char* text) {
  CFreeFormat in(text);
  long id;
  double x, y, z;
  if (!(in.Read(id) && in.Read(x) && in.Read(y) && in.Read(z))) return 0;
  // The second point of the record, when the line held one, must read as well.
  long id2 = 0;
  double x2 = 0, y2 = 0, z2 = 0;
  const bool second = std::strlen(text) > 40;
  if (second && !(in.Read(id2) && in.Read(x2) && in.Read(y2) && in.Read(z2))) return 0;
  // Both points have been read by now, so a record that fails adds neither of them.
  link.LinkPoint(id, x, y, z);
  if (second) link.LinkPoint(id2, x2, y2, z2);
  return 1;
}

int CTriangles::BuildLinesAndTriangles() {
  long i = 0;
  // Profile lines: every run of consecutive point numbers.
  const auto& pts = link.Points();
  for (auto it = pts.begin(); it != pts.end(); ++it) {
    link.LinkLine(i, it->first);
    auto next = std::next(it);
    if (next != pts.end() && next->first - it->first > 1) ++i;
  }
  // Strips between neighbouring profiles, in list order.
  tagTR_LINE* A = link.FirstLine();
  tagTR_LINE* B = link.NextLineLine(A);
  while (A && B) {
    tagTR_LINE* a = A;
    tagTR_LINE* b = B;
    tagTR_LINE* a2 = link.NextLinePoint(a);
    tagTR_LINE* b2 = link.NextLinePoint(b);
    if (!(a2 && b2)) break;
    // Each step closes one quadrilateral with two triangles: in the example 103 102 3 and 102 3 2,
    // then 102 101 2 and 101 2 1. The points that a longer profile has left over get no triangle.
    while (a && a2 && b && b2) {
      link.LinkTriangle(a->point, a2->point, b->point);
      link.LinkTriangle(a2->point, b->point, b2->point);
      a = a2, b = b2;
      a2 = link.NextLinePoint(a);
      b2 = link.NextLinePoint(b);
    }
    A = B;
    B = link.NextLineLine(B);
  }
  // Cross lines joining the k-th points of neighbouring profiles. The profile entries are found
  // before any cross line is added (new entries go to the front of the list).
  std::vector<tagTR_LINE*> profiles;
  for (tagTR_LINE* p = link.FirstLine(); p; p = link.NextLineLine(p)) profiles.push_back(p);
  for (std::size_t k = 0; k + 1 < profiles.size(); ++k) {
    tagTR_LINE* a = profiles[k];
    tagTR_LINE* b = profiles[k + 1];
    while (a && b) {
      ++i;
      link.LinkLine(i, a->point);
      link.LinkLine(i, b->point);
      a = link.NextLinePoint(a);
      b = link.NextLinePoint(b);
    }
  }
  return 1;
}

// Gives 0 without points, or when lines but no triangles were read. A failed profile file is only
// logged and does not change the result. The lists are emptied in either case, so another call
// needs a new ReadFile.
int CTriangles::CreateTriangles(bool writeProfileFile) {
  int result = 0;
  if (link.GetnPoints() >= 1 && link.GetnTriangles() >= 1)
    result = 1;
  else if (link.GetnPoints() >= 1 && link.GetnTriangles() == 0 && link.GetnLines() == 0)
    result = BuildLinesAndTriangles();
  if (result == 1) {
    if (writeProfileFile) PutFile();
    PutDos();
    char text[160];
    std::snprintf(text, sizeof text, "Nr of points = %d, Nr of triangles = %d, Nr of lines = %d", nPoints, nTriangles,
                  nLines);
    FaultLogLib(1, "CreateTriangles", text);
  }
  link.Delete();
  return result;
}

// Writes the numbers of the source file, not the array indices. The whole text is built in memory
// first and handed over in one piece; an empty output name is reported as a file that cannot be
// opened.
bool CTriangles::PutFile() {
  std::string text;
  auto line = [&text](const std::string& s) { text += s + "\r\n"; };
  line("[TRIANGLE_PROFILE]");
  line("Filename=" + sourceName);
  line("Points=" + std::to_string(link.GetnPoints()));
  line("Triangles=" + std::to_string(link.GetnTriangles()));
  line("Lines=" + std::to_string(link.GetnLines()));
  long i = 0;
  for (const auto& [id, p] : link.Points())
    line("Point_" + std::to_string(i++) + "=" + std::to_string(id) + " " + Number(p->x) + " " + Number(p->y) + " " +
         Number(p->z));
  long j = 0;
  for (tagTR_TRIANGLE* t = link.FirstTriangle(); t; t = link.NextTriangle())
    line("Triangle_" + std::to_string(j++) + "=" + std::to_string(t->p1) + " " + std::to_string(t->p2) + " " +
         std::to_string(t->p3));
  long k = 0;
  for (tagTR_LINE* l = link.FirstLine(); l; l = link.NextLine())
    line("Line_" + std::to_string(k++) + "=" + std::to_string(l->line) + " " + std::to_string(l->point));
  std::string error;
  const Vyk::FileIoResult r =
      outputFile.empty() ? Vyk::FileIoResult::CannotOpen : Vyk::ReplaceFileContent(outputFile, text, error);
  if (r == Vyk::FileIoResult::Ok) return true;
  FaultLogLib(2, "PutFile",
              ("Cannot write the triangle profile file '" + outputFile + "'" + (error.empty() ? "" : ": " + error)).c_str());
  return false;
}

// All or nothing: if one array cannot be had, the others are released again. With no lines
// lineArray stays null, which GetLine checks for. The zero filling matters for the spare entries
// PutDos asks for.
int CTriangles::DosAlloc(int points, int triangles, int lines) {
  DosFree();
  if (points < 0 || triangles < 0 || lines < 0) return 0;
  pointArray = static_cast<tagKO3D_POINT*>(std::calloc(static_cast<std::size_t>(points), sizeof(tagKO3D_POINT)));
  triangleArray = static_cast<int(*)[4]>(std::calloc(static_cast<std::size_t>(triangles), sizeof(int[4])));
  if (lines > 0) lineArray = static_cast<int(*)[2]>(std::calloc(static_cast<std::size_t>(lines), sizeof(int[2])));
  if ((points > 0 && !pointArray) || (triangles > 0 && !triangleArray) || (lines > 0 && !lineArray)) {
    DosFree();
    return 0;
  }
  return 1;
}

// The counts stay as they are, so a caller that does not refill the arrays has to zero them, as
// Init and PutDos do.
void CTriangles::DosFree() {
  std::free(pointArray);
  std::free(triangleArray);
  std::free(lineArray);
  pointArray = nullptr;
  triangleArray = nullptr;
  lineArray = nullptr;
}

void CTriangles::PutDos() {
  nPoints = nTriangles = nLines = 0;
  DosFree();
  // The extra point stays all zero and is what GetPoint returns past the end.
  if (!DosAlloc(link.GetnPoints() + 1, link.GetnTriangles() + 1, link.GetnLines())) {
    FaultLogLib(3, "PutDos", "Not enough memory");
    return;
  }
  int index = 0;
  for (auto& [id, p] : link.Points()) {
    // Index in ascending point number: 5, 9, 20 become 0, 1, 2. This has to be finished before
    // triangles and lines are written, as both look up the alias.
    p->alias = index;
    pointArray[index] = {p->x, p->y, p->z};
    ++index;
  }
  const int pointCount = index;
  int written = 0;
  for (tagTR_TRIANGLE* t = link.FirstTriangle(); t; t = link.NextTriangle()) {
    if (!t->active) continue;
    if (!link.PointId(t->p1) || !link.PointId(t->p2) || !link.PointId(t->p3)) {
      // A corner that names no point would become point 0: the triangle is left out.
      t->active = 0;
      FaultLogLib(2, "PutDos",
                  ("Triangle " + std::to_string(t->p1) + " " + std::to_string(t->p2) + " " + std::to_string(t->p3) +
                   " names a point that does not exist")
                      .c_str());
      continue;
    }
    int* r = triangleArray[written++];
    r[0] = link.PointAlias(t->p1), r[1] = link.PointAlias(t->p2), r[2] = link.PointAlias(t->p3);
    r[3] = link.PointAlias(t->p4);
  }
  int lineCount = 0;
  int ordinal = 0;
  bool firstEntry = true;
  long previous = 0;
  for (tagTR_LINE* l = link.FirstLine(); l; l = link.NextLine()) {
    // Line numbers become ordinals by run: 7 7 3 gives 0 0 1. Without firstEntry a first line with
    // a number other than 0 would start at 1.
    if (!firstEntry && l->line != previous) ++ordinal;
    firstEntry = false;
    previous = l->line;
    lineArray[lineCount][0] = ordinal;
    lineArray[lineCount][1] = link.PointAlias(l->point);
    ++lineCount;
  }
  nPoints = pointCount;
  nTriangles = written;
  nLines = lineCount;
  World();
}

// The box covers only points used as triangle corners, so stray points do not widen it. It starts
// from a real corner, since starting from zero would pull the origin in. A box without extent in x
// or y leaves the previous world untouched, while a flat z is accepted.
void CTriangles::World() {
  if (!world) return;
  if (nPoints > 0 && nTriangles > 0 && pointArray && triangleArray) {
    tagKO3D_POINT lo = pointArray[triangleArray[0][0]], hi = lo;
    for (int t = 0; t < nTriangles; ++t)
      for (int k = 0; k < 3; ++k) {
        const int i = triangleArray[t][k];
        if (i < 0 || i > nPoints) continue;
        const tagKO3D_POINT& p = pointArray[i];
        lo.x = std::min(lo.x, p.x), lo.y = std::min(lo.y, p.y), lo.z = std::min(lo.z, p.z);
        hi.x = std::max(hi.x, p.x), hi.y = std::max(hi.y, p.y), hi.z = std::max(hi.z, p.z);
      }
    if (lo.x >= hi.x || lo.y >= hi.y) return;
    world[0] = lo;
    world[1] = hi;
    return;
  }
  world[0] = {-0.01, -0.01, -0.01};
  world[1] = {0.01, 0.01, 0.01};
}

// Index nPoints is allowed on purpose: with 4 points, index 9 becomes 4, the zeroed spare entry,
// and gives (0, 0, 0).
int CTriangles::GetPoint(int index, double& x, double& y, double& z) const {
  if (!pointArray) return 0;
  if (index < 0) index = 0;
  if (index >= nPoints) index = nPoints;
  x = pointArray[index].x, y = pointArray[index].y, z = pointArray[index].z;
  return 1;
}

// Clamps to the last real triangle, unlike GetPoint, so an index past the end repeats that
// triangle.
int CTriangles::GetTriangleIndices(int index, int& a, int& b, int& c) const {
  if (!pointArray || !triangleArray || nTriangles <= 0) return 0;
  index = std::clamp(index, 0, nTriangles - 1);
  a = triangleArray[index][0], b = triangleArray[index][1], c = triangleArray[index][2];
  return 1;
}

tagKO3D_POINT CTriangles::GetTrianglePoint(int triangle, int corner) const {
  if (!pointArray || !triangleArray || nTriangles <= 0) return {};
  triangle = std::clamp(triangle, 0, nTriangles - 1);
  corner = std::clamp(corner, 0, 3);
  const int i = triangleArray[triangle][corner];
  if (i < 0 || i > nPoints) return {};
  return pointArray[i];
}

tagKO3D_POINT CTriangles::GetWorld(int which) const {
  if (!world) return {};
  return which > 0 ? world[1] : world[0];
}

// Does not clamp: an index out of range gives 0 and leaves the outputs alone, so a caller can
// count up until it fails.
int CTriangles::GetLine(int index, int& ordinal, int& point) const {
  if (!lineArray || index < 0 || index >= nLines) return 0;
  ordinal = lineArray[index][0], point = lineArray[index][1];
  return 1;
}
