/*
 * Turns geoid data files (text grids, point lists, binary grids) into a CGeoidGrid and writes
 * grids out again as model, Surfer or text files; it also reads survey line points. Loading starts
 * by looking up the kind in kFormats, then a loader decodes the header into extents, SetGeometry
 * checks them and derives the node counts, and each raw value goes through StoreNode. Geometry
 * must be set before Allocate, and mask, factor and offset before the first StoreNode. Bad files
 * raise exceptions, while a stop by the user makes a loader return false. The writers go through
 * CStreamWriter, which replaces the target only at Commit.
 */
#include "GeoidFormats.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>
#include <string_view>

#include "DataFolders.h"
#include "FileException.h"
#include "FormatString.h"
#include "GeoidInfo.h"
#include "IProgress.h"
#include "LittleEndian.h"
#include "NumericHelpers.h"
#include "ReplaceFile.h"

namespace Vyk::Geoid {

namespace {

// Rows are looked up by kind, so their order does not matter. The header order feeds
// ExtentsFromHeader and its inverse in WriteGridTextFile. The scan column is a starting value that
// a loader may overwrite once it has read the header.
constexpr sGeoidFormat kFormats[] = {
    // kind        header order                         scan  value type    binary
    {KindLLDLLD, eHeaderOrder::MinMaxDel, 0, ValueFloat32, false},
    {KindLLLLDD, eHeaderOrder::MinMaxMinMaxDelDel, 0, ValueFloat32, false},
    {KindIfe, eHeaderOrder::MinMaxMinMaxDelDel, 0, ValueInt32, true},
    {KindNgs, eHeaderOrder::Own, 1, ValueFloat32, true},
    {KindLLH, eHeaderOrder::Own, 0, ValueFloat32, false},
    {KindAusGeoid, eHeaderOrder::Own, 0, ValueFloat32, false},
    {KindNga, eHeaderOrder::Own, 0, ValueFloat32, true},
    {KindNrcan, eHeaderOrder::Own, 0, ValueInt32, true},
    {KindIgn, eHeaderOrder::Ign, 0, ValueFloat32, false},
    {KindSurfer, eHeaderOrder::Own, 1, ValueFloat32, true},
    {KindEEDNND, eHeaderOrder::MinMaxDel, 0, ValueFloat32, false},
    {KindEENNDD, eHeaderOrder::MinMaxMinMaxDelDel, 0, ValueFloat32, false},
    {KindENH, eHeaderOrder::Own, 0, ValueFloat32, false},
    {KindOSTN02, eHeaderOrder::Own, 0, ValueFloat32, false},
    {KindOSGM02, eHeaderOrder::Own, 0, ValueFloat32, false},
    {KindXXDYYD, eHeaderOrder::MinMaxDel, 0, ValueFloat32, false},
    {KindXXYYDD, eHeaderOrder::MinMaxMinMaxDelDel, 0, ValueFloat32, false},
};

// The index is the scan order number, so these entries must stay in step with the 0 to 3 that the
// loaders assign.
constexpr const char* kScanOrderTexts[] = {
    "[north-west to south-east]  \n",
    "[south-west to north-east]  \n",
    "[north-west to south to east]  \n",
    "[south-west to north to east]  \n",
};

// Point files hold scattered points; their grid may not grow beyond this many nodes (1 GiB of
// node values), whatever spacing the points suggest.
constexpr int64_t kMaxScatteredNodes = int64_t(1) << 28;

// The format must hold exactly one %s, which receives the file name.
[[noreturn]] void Fail(const std::string& file, const char* format) {
  throw Vyk::File::FormatError(file, FormatString(format, file.c_str()));
}

// Takes finished text and does not format it again, so a percent sign in the detail does no harm.
[[noreturn]] void FailDetail(const std::string& file, const std::string& detail) {
  throw Vyk::File::FormatError(file, detail);
}

// Calls visit(line) for every line of the text (without its line end).
template <class Visit>
void ForEachLine(const uint8_t* data, uint64_t size, Visit visit) {
  const char* p = reinterpret_cast<const char*>(data);
  const char* end = p + size;
  while (p < end) {
    const char* nl = static_cast<const char*>(std::memchr(p, '\n', static_cast<std::size_t>(end - p)));
    // A last line without a newline is still visited; it ends at the end of the data.
    const char* stop = nl ? nl : end;
    std::string_view line(p, static_cast<std::size_t>(stop - p));
    // Drops the carriage return of a CRLF line end, so visitors see the same text for both line
    // end styles.
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    // The visitor returns false to end the walk early, which is how a user stop reaches the
    // loaders.
    if (!visit(line)) return;
    p = nl ? nl + 1 : end;
  }
}

// The comma separates, so "1,5" reads as the two numbers 1 and 5 and not as a decimal fraction.
bool IsSeparator(char c) { return c == ' ' || c == '\t' || c == ',' || c == ';' || c == '\r' || c == '\f' || c == '\v'; }

// Reads one number at pos (after separators); false at a token that is not a number.
bool NextNumber(std::string_view line, std::size_t& pos, double& value) {
  while (pos < line.size() && IsSeparator(line[pos])) ++pos;
  if (pos >= line.size()) return false;
  std::size_t start = pos;
  // std::from_chars accepts a minus sign but no leading plus, so the plus is stepped over here.
  if (line[start] == '+') ++start;
  const char* first = line.data() + start;
  const char* last = line.data() + line.size();
  const auto r = std::from_chars(first, last, value);
  // std::from_chars also accepts "inf" and "nan", which the finite check turns away. On failure
  // pos stays at the token, so a caller's loop ends there.
  if (r.ec != std::errc() || !std::isfinite(value)) return false;
  // Reading resumes right behind the last character used. "12abc" gives 12 and then fails at
  // "abc"; "1-2" gives 1 and then -2, so numbers run together by their signs are still split.
  pos = static_cast<std::size_t>(r.ptr - line.data());
  return true;
}

// Width-limited integer as a scanf "%Nd" reads it (leading blanks do not count).
bool ScanInt(std::string_view text, std::size_t& pos, int width, int& value) {
  while (pos < text.size() && (text[pos] == ' ' || text[pos] == '\t')) ++pos;
  // The width is counted after the blanks and includes a sign. With width 2, " 123" yields 12 and
  // leaves pos at the 3.
  const std::size_t end = std::min(text.size(), pos + static_cast<std::size_t>(width));
  std::size_t start = pos;
  if (start < end && text[start] == '+') ++start;
  const auto r = std::from_chars(text.data() + start, text.data() + end, value);
  if (r.ec != std::errc()) return false;
  pos = static_cast<std::size_t>(r.ptr - text.data());
  return true;
}

bool ScanDouble(std::string_view text, std::size_t& pos, double& value) { return NextNumber(text, pos, value); }

// Returns false when the user wants to stop. A null progress means nobody is watching and the work
// goes on. A total of zero counts as complete, which avoids a division by zero.
bool Progress(IProgress* progress, double done, double total) {
  if (!progress) return true;
  ProgressInfo info;
  info.fraction = total > 0 ? std::clamp(done / total, 0.0, 1.0) : 1.0;
  return progress->Update(info);
}

// Sets extents, header floats and node counts of a grid, and checks them. maxNodes: the most
// nodes the file can hold (so a header never makes us allocate more than the file supports).
void SetGeometry(CGeoidGrid& grid, std::array<double, 6> extents, int64_t maxNodes) {
  const bool geographic = IsGeographicKind(grid.kind);
  // Rejecting non-finite and huge extents first keeps the rounding and the node count arithmetic
  // on usable numbers.
  for (double v : extents)
    if (!std::isfinite(v) || std::fabs(v) > 1e12) FailDetail(grid.fileName, "grid extents out of range");
  // Rounding comes first so that the extents, the float header and the node counts all derive from
  // the same rounded values.
  RoundExtents(extents, geographic);
  grid.extents = extents;
  grid.header = ModelFileHeader(extents, geographic);
  grid.axisFlag = IsGridKind(grid.kind) ? 1 : 0;
  grid.ComputeNodeCounts();
  // The counts come from the extents alone, so a bad spacing shows up here as a grid without
  // nodes.
  if (grid.nodeCount <= 0)
    FailDetail(grid.fileName, FormatString("grid extents give no nodes (spacings %g, %g)", extents[2], extents[5]));
  // Callers allocate after this check, so a damaged header cannot ask for more memory than
  // maxNodes stands for.
  if (grid.nodeCount > maxNodes)
    FailDetail(grid.fileName, FormatString("grid of %d x %d nodes is larger than the file holds", grid.nodesFirst,
                                           grid.nodesSecond));
}

// Compares the counts a header states with those derived from its rounded extents. If they
// differed, values would be read with the wrong row length and land on the wrong nodes.
void CheckCounts(const CGeoidGrid& grid, int64_t first, int64_t second) {
  if (grid.nodesFirst != first || grid.nodesSecond != second)
    FailDetail(grid.fileName, FormatString("header counts %lld x %lld disagree with its extents (%d x %d)",
                                           static_cast<long long>(first), static_cast<long long>(second),
                                           grid.nodesFirst, grid.nodesSecond));
}

// The size is worked out in 64 bits. An offset of 44 and 100 nodes of 4 bytes need 444 bytes;
// extra bytes at the end are accepted.
void CheckHolds(const CGeoidGrid& grid, int64_t offset, int valueSize) {
  if (offset + static_cast<int64_t>(grid.nodeCount) * valueSize > static_cast<int64_t>(grid.Size()))
    FailDetail(grid.fileName, FormatString("the file ends before its %d nodes (%llu bytes)", grid.nodeCount,
                                           static_cast<unsigned long long>(grid.Size())));
}

// Stores a value read from a data file at a memory index.
inline void StoreNode(CGeoidGrid& grid, int64_t index, double v) {
  // Surplus values are dropped silently, so a text file may hold more numbers than the grid has
  // nodes.
  if (index < 0 || index >= static_cast<int64_t>(grid.values.size())) return;
  // The mask is compared with the raw file value, before factor and offset are applied. A mask of
  // 0 means there is none, so that zeros in the file count as real values.
  if (grid.mask != 0 && v == grid.mask) {
    grid.values[index] = kNoValue;
    return;
  }
  // A factor of 0 stands for "not set" and acts as 1. With factor 0.001 and offset 2, a raw 45000
  // becomes 47.
  const double r = v * (grid.factor != 0 ? grid.factor : 1.0) + grid.offset;
  // Results beyond a million either way cannot be heights and become kNoValue, which also catches
  // a fill value that differs from the mask. The test runs on the double, before narrowing to
  // float.
  grid.values[index] = std::fabs(r) > 1000000.0 || !std::isfinite(r) ? kNoValue : static_cast<float>(r);
}

// ---- ASCII grids (lldlld, lllldd, eednnd, eenndd, xxdyyd, xxyydd) and ign ----

bool LoadTextGrid(CGeoidGrid& grid, const sGridLoad& load, eHeaderOrder order) {
  const bool ign = order == eHeaderOrder::Ign;
  // The ign header has 11 numbers: six extents, the scan code, three that are passed over, and the
  // offset.
  const int headerCount = ign ? 11 : 6;
  std::array<double, 6> header{};
  double ignValues[11] = {};
  int numbers = 0;
  int64_t node = 0;
  bool pendingValue = false;  // ign: a value was stored, its precision follows
  // Header numbers in arc-seconds are brought to degrees: 50400 / 3600 = 14. Without an entry they
  // are taken as they are, and ign headers are not divided.
  const double divisor = (!ign && load.entry && load.entry->DataUnit == UnitSeconds) ? 3600.0 : 1.0;
  const double total = static_cast<double>(grid.Size());
  bool stopped = false;
  ForEachLine(grid.Data(), grid.Size(), [&](std::string_view line) {
    std::size_t pos = 0;
    double v;
    // Numbers are counted across line ends, so the header and the nodes may be broken into lines
    // anywhere. The first token that is no number ends its line, which skips lines of heading
    // text.
    while (NextNumber(line, pos, v)) {
      if (numbers < headerCount) {
        if (ign) ignValues[numbers] = v;
        else header[numbers] = v / divisor;
        // The grid is set up the moment the last header number arrives, because the next number,
        // perhaps on the same line, is already the first node.
        if (++numbers == headerCount) {
          if (ign) {
            std::copy(ignValues, ignValues + 6, header.begin());
            const int code = RoundToInt(ignValues[6]);
            // Maps the scan code of the header to the scan order used here: 1 to 3, 2 to 0, 3 to 2
            // and 4 to 1. An unknown code falls back to 0.
            grid.scanOrder = code == 1 ? 3 : code == 2 ? 0 : code == 3 ? 2 : code == 4 ? 1 : 0;
            // StoreNode adds this to each height, so it has to be set before the first node is
            // stored.
            grid.offset = ignValues[10];
          }
          // Every node takes at least two characters of text (ign: a value and a precision).
          SetGeometry(grid, ExtentsFromHeader(header, order), static_cast<int64_t>(grid.Size() / (ign ? 4 : 2)) + 1);
          if (!grid.Allocate()) FailDetail(grid.fileName, "grid has no nodes");
        }
        continue;
      }
      // Ign nodes come as pairs of value and precision. The flag lives outside the line callback
      // because a pair may be split over two lines.
      if (ign && pendingValue) {
        pendingValue = false;
        continue;
      }
      // Values are stored in file order; the scan order tells which place on the grid an index
      // belongs to.
      StoreNode(grid, node++, v);
      pendingValue = ign;
    }
    // Progress is measured by the byte offset of the current line, since the number of lines is
    // not known.
    if (!Progress(load.progress, static_cast<double>(line.data() - reinterpret_cast<const char*>(grid.Data())), total)) {
      stopped = true;
      return false;
    }
    return true;
  });
  if (numbers < headerCount) FailDetail(grid.fileName, FormatString("the header holds %d of its %d numbers", numbers, headerCount));
  return !stopped;
}

// ---- Point files: llh, enh, ausgeoid, OSTN02, OSGM02 ----

class CSpacingFinder {
 public:
  // Finds the grid step from consecutive coordinates, whichever axis runs fastest. For 10, 10,
  // 10.5, 11, 10 the repeat is ignored, 0.5 becomes the spacing, the next 0.5 is added to the sum,
  // and the jump back of 1 is not below twice the spacing, so it is ignored.
  void Add(double v) {
    minimum = std::min(minimum, v);
    maximum = std::max(maximum, v);
    if (m_havePrevious) {
      const double d = std::fabs(v - m_previous);
      if (d > m_threshold) {
        if (spacing <= 0 || d < spacing) {
          spacing = d;
          // Raising the threshold to a tenth of the spacing keeps small coordinate noise from
          // being taken for a finer grid.
          m_threshold = 0.1 * d;
        } else if (d < 2 * spacing) {
          m_sum += d;
          ++m_count;
        }
      }
    }
    m_previous = v;
    m_havePrevious = true;
  }
  // Refines the spacing for files whose coordinates are rounded: steps of 0.0166 and 0.0167
  // average out closer to the true step. Call it after the last Add.
  void Average() {
    if (m_count > 1 && m_sum > m_threshold) {
      const double mean = m_sum / m_count;
      // The sum may still hold steps gathered while a larger spacing was assumed, so a mean more
      // than 10 percent off is not used.
      if (std::fabs(mean - spacing) <= 0.1 * spacing) spacing = mean;
    }
  }
  // The starting limits are reversed so that the first value replaces both. They mean nothing
  // until a point has been added.
  double minimum = std::numeric_limits<double>::max();
  double maximum = -std::numeric_limits<double>::max();
  double spacing = 0;

 private:
  // For coordinates in degrees this is a thousandth of an arc-second; smaller steps count as the
  // same coordinate.
  double m_threshold = 1.0 / 3600000.0;
  double m_previous = 0;
  bool m_havePrevious = false;
  double m_sum = 0;
  int m_count = 0;
};

// The coordinates follow the axis order of the grid extents: first is latitude for geographic
// points, second is longitude.
struct sPoint {
  double first, second, value;
  double east = 0, north = 0;  // OSTN02 shifts
};

// Parses the points of a point file; false when the user stopped at a data error.
bool ReadPoints(CGeoidGrid& grid, const sGridLoad& load, std::vector<sPoint>& points) {
  const int kind = grid.kind;
  // The last good point is handed to the data error callback so that the user can find the bad
  // line; it is 0, 0 until one has been read.
  double lastFirst = 0, lastSecond = 0;
  bool stopped = false;
  ForEachLine(grid.Data(), grid.Size(), [&](std::string_view line) {
    if (kind == KindAusGeoid) {
      if (line.size() < 40 || line.substr(0, 3) != "GEO") return true;
      const auto s = line.find('S');
      // The search for E starts at the S, otherwise the E in "GEO" would be found.
      const auto e = line.find('E', s == std::string_view::npos ? 0 : s);
      // The value text below is s - 7 characters long; a smaller s would wrap round as an unsigned
      // length.
      if (s == std::string_view::npos || e == std::string_view::npos || s < 7) return true;
      std::size_t pos = 0;
      double value, sec;
      // The value lies between "GEO" and the four characters before the S. With the S at position
      // 20 these are the 13 characters 3 to 15.
      const std::string_view valueText = line.substr(3, s - 4 - 3);
      if (!ScanDouble(valueText, pos, value)) return true;
      int deg, min;
      const std::string_view latText = line.substr(s + 1, e - s - 1);
      pos = 0;
      // Fixed widths are needed because the fields may touch: two characters of degrees, up to
      // three of minutes, and the rest for seconds.
      if (!ScanInt(latText, pos, 2, deg) || !ScanInt(latText, pos, 3, min) || !ScanDouble(latText, pos, sec)) return true;
      // The S marks southern latitudes, hence the minus: 30 15 36 gives -(30 + 0.25 + 0.01) =
      // -30.26.
      const double lat = -(deg + min / 60.0 + sec / 3600.0);
      const std::string_view lonText = line.substr(e + 1);
      pos = 0;
      // Longitudes reach three digits, so the degrees get one character more than for the
      // latitude.
      if (!ScanInt(lonText, pos, 3, deg) || !ScanInt(lonText, pos, 3, min) || !ScanDouble(lonText, pos, sec)) return true;
      const double lon = deg + min / 60.0 + sec / 3600.0;
      points.push_back({lat, lon, value});
      return true;
    }
    const auto numbers = ParseLineNumbers(line);
    // Blank lines are skipped quietly, whereas a line of text without numbers goes on to the data
    // error below.
    if (numbers.empty() && line.find_first_not_of(" \t\r\f\v") == std::string_view::npos) return true;
    const std::size_t needed = kind == KindOSTN02 ? 7 : kind == KindOSGM02 ? 5 : 3;
    if (numbers.size() < needed) {
      // A true result from the callback means "skip this line and go on". Without a callback the
      // first bad line stops the load.
      if (load.dataError && load.dataError(lastFirst, lastSecond)) return true;
      stopped = true;
      return false;
    }
    sPoint p{};
    // In both of these kinds the coordinates start at the second number. OSTN02 takes its value
    // from the sixth number and its shifts from the fourth and fifth.
    if (kind == KindOSTN02) p = {numbers[1], numbers[2], numbers[5], numbers[3], numbers[4]};
    else if (kind == KindOSGM02) p = {numbers[1], numbers[2], numbers[3]};
    else p = {numbers[0], numbers[1], numbers[2]};
    lastFirst = p.first;
    lastSecond = p.second;
    points.push_back(p);
    return true;
  });
  return !stopped;
}

// Works in two passes, because the grid has to be known before a point can be placed: the first
// finds extents and spacing from the points, the second puts each point on its nearest node.
bool LoadPointFile(CGeoidGrid& grid, const sGridLoad& load) {
  std::vector<sPoint> points;
  if (!ReadPoints(grid, load, points)) return false;
  if (points.empty()) FailDetail(grid.fileName, "the file holds no points");
  CSpacingFinder first, second;
  for (const auto& p : points) {
    first.Add(p.first);
    second.Add(p.second);
  }
  if (grid.kind == KindLLH || grid.kind == KindENH) {
    first.Average();
    second.Average();
  }
  // Points that all share one row or one column leave the other axis without a step, so no grid
  // can be formed.
  if (first.spacing <= 0 || second.spacing <= 0)
    FailDetail(grid.fileName, "no grid spacing can be found from the points");
  // The file size sets no limit here: a few points far apart with one small step between them can
  // span a huge grid, hence the fixed limit.
  SetGeometry(grid, {first.minimum, first.maximum, first.spacing, second.minimum, second.maximum, second.spacing},
              kMaxScatteredNodes);
  grid.scanOrder = 0;
  if (!grid.Allocate()) FailDetail(grid.fileName, "grid has no nodes");
  std::vector<float> east, north;
  if (grid.kind == KindOSTN02) {
    // The shift grids start out as kNoValue, so nodes that no point reaches stay marked as empty.
    east.assign(grid.values.size(), kNoValue);
    north.assign(grid.values.size(), kNoValue);
  }
  const auto& e = grid.extents;
  std::size_t done = 0;
  for (const auto& p : points) {
    // Rounding to the nearest node absorbs rounding in the coordinates. With minimum 50 and
    // spacing 0.25, 50.51 lies at 2.04 and goes to node 2. When two points share a node, the later
    // one wins.
    const int i = RoundToInt((p.first - e[0]) / e[2]);
    const int j = RoundToInt((p.second - e[3]) / e[5]);
    if (i >= 0 && i < grid.nodesFirst && j >= 0 && j < grid.nodesSecond) {
      const int64_t index = grid.NodeIndex(i, j);
      StoreNode(grid, index, p.value);
      if (!east.empty()) {
        east[index] = static_cast<float>(p.east);
        north[index] = static_cast<float>(p.north);
      }
    }
    if (++done % 4096 == 0 && !Progress(load.progress, static_cast<double>(done), static_cast<double>(points.size())))
      return false;
  }
  // Reached after all points are placed, so a load stopped by the user leaves the shift files
  // untouched. Both files carry the header of the height grid, and a write failure makes the whole
  // load fail.
  if (!east.empty()) {
    std::string folder = load.shiftFolder.empty() ? DataDirectory() + "/Shift" : load.shiftFolder;
    WriteGridBinary(folder + "/OSTN02E.BIN", grid.header, east);
    WriteGridBinary(folder + "/OSTN02N.BIN", grid.header, north);
  }
  return true;
}

// ---- Binary grids ----

bool LoadIfe(CGeoidGrid& grid, const sGridLoad& load) {
  // The header is six angles of three 32-bit integers each, 6 * 12 = 72 bytes.
  if (grid.Size() < 72) Fail(grid.fileName, "Unable to read from file: %s");
  std::array<double, 6> header;
  for (int k = 0; k < 6; ++k) {
    const uint8_t* p = grid.Data() + 12 * k;
    const int32_t d = Vyk::LE::Get<int32_t>(p), m = Vyk::LE::Get<int32_t>(p + 4), s = Vyk::LE::Get<int32_t>(p + 8);
    const double v = std::fabs(static_cast<double>(d)) + std::fabs(static_cast<double>(m)) / 60.0 +
                     std::fabs(static_cast<double>(s)) / 3600.0;
    // The sign of the degrees holds for the whole angle: -12, 30, 0 means -12.5 and not -11.5.
    header[k] = d < 0 ? -v : v;
  }
  // The node limit is what fits behind the header, so the reads in the loop below stay inside the
  // file.
  SetGeometry(grid, ExtentsFromHeader(header, eHeaderOrder::MinMaxMinMaxDelDel), static_cast<int64_t>((grid.Size() - 72) / 4));
  grid.scanOrder = 0;
  grid.Allocate();
  for (int64_t k = 0; k < grid.nodeCount; ++k) {
    StoreNode(grid, k, Vyk::LE::Get<int32_t>(grid.Data() + 72 + 4 * k));
    if (k % 65536 == 0 && !Progress(load.progress, static_cast<double>(k), grid.nodeCount)) return false;
  }
  return true;
}

// Decoded fields of the 44-byte header: four doubles, then three 32-bit integers.
struct sNgsHeader {
  double lat0, lon0, dlat, dlon;
  int32_t nlat, nlon, kind;
};

sNgsHeader ReadNgsHeader(const CGeoidGrid& grid) {
  if (grid.Size() < 44) Fail(grid.fileName, "Unable to read from file: %s");
  const uint8_t* p = grid.Data();
  sNgsHeader h{Vyk::LE::Get<double>(p),      Vyk::LE::Get<double>(p + 8),   Vyk::LE::Get<double>(p + 16),
               Vyk::LE::Get<double>(p + 24), Vyk::LE::Get<int32_t>(p + 32), Vyk::LE::Get<int32_t>(p + 36),
               Vyk::LE::Get<int32_t>(p + 40)};
  // The field must read as 1 in little-endian order. A file with swapped bytes would give 16777216
  // here and is turned away.
  if (h.kind != 1) Fail(grid.fileName, "Binary format not little-endian %s");
  if (h.nlat < 1 || h.nlon < 1) FailDetail(grid.fileName, "node counts not positive");
  return h;
}

void SetNgsGeometry(CGeoidGrid& grid, const sNgsHeader& h) {
  // The header gives origin, step and count, so the maximum is derived: 24 with 61 nodes of 0.5
  // ends at 24 + 60 * 0.5 = 54.
  SetGeometry(grid, {h.lat0, (h.nlat - 1) * h.dlat + h.lat0, h.dlat, h.lon0, (h.nlon - 1) * h.dlon + h.lon0, h.dlon},
              static_cast<int64_t>((grid.Size() - 44) / 4));
  CheckCounts(grid, h.nlat, h.nlon);
  CheckHolds(grid, 44, 4);
  grid.scanOrder = 1;
  grid.dataOffset = 44;
  grid.valueType = ValueFloat32;
}

// Shared by the NGS and Surfer kinds. Their header readers must have run first, since they set
// dataOffset and check that the file holds all nodes.
bool LoadFloatNodes(CGeoidGrid& grid, const sGridLoad& load) {
  grid.Allocate();
  for (int64_t k = 0; k < grid.nodeCount; ++k) {
    StoreNode(grid, k, Vyk::LE::Get<float>(grid.Data() + grid.dataOffset + 4 * k));
    if (k % 65536 == 0 && !Progress(load.progress, static_cast<double>(k), grid.nodeCount)) return false;
  }
  return true;
}

bool LoadNga(CGeoidGrid& grid, const sGridLoad& load) {
  if (grid.Size() < 4) Fail(grid.fileName, "Unable to read from file: %s");
  // Each row is a record framed by its byte length in front and behind. The first marker thus
  // gives the row length, and a wrong value also reveals another byte order.
  const uint32_t marker = Vyk::LE::Get<uint32_t>(grid.Data());
  const uint32_t n = marker / 4;
  if (n != 8640 || marker % 4 != 0) Fail(grid.fileName, "Binary format not little-endian %s");
  // Two markers of 4 bytes plus the values: 8 + 4 * 8640 = 34568 bytes per row.
  const int64_t record = 8 + 4 * static_cast<int64_t>(n);
  // The step is the same on both axes, so 180 degrees take half as many steps as 360, plus one for
  // the closing row: 4321 rows.
  const int64_t rows = n / 2 + 1;
  if (static_cast<int64_t>(grid.Size()) < rows * record)
    FailDetail(grid.fileName, FormatString("the file ends before its %lld rows", static_cast<long long>(rows)));
  // The grid gets one column more than the file, for longitude 360. The node limit therefore
  // counts n + 1 columns, and the file size is checked separately above.
  SetGeometry(grid, {-90, 90, 360.0 / n, 0, 360, 360.0 / n}, rows * (n + 1));
  CheckCounts(grid, rows, n + 1);
  grid.scanOrder = 0;
  grid.Allocate();
  for (int64_t r = 0; r < rows; ++r) {
    const uint8_t* p = grid.Data() + r * record;
    // Checking both markers of each row catches a shifted or damaged file before its bytes are
    // taken for heights.
    if (Vyk::LE::Get<uint32_t>(p) != marker || Vyk::LE::Get<uint32_t>(p + record - 4) != marker)
      FailDetail(grid.fileName, FormatString("record %lld has a bad length marker", static_cast<long long>(r + 1)));
    for (uint32_t c = 0; c < n; ++c) StoreNode(grid, r * (n + 1) + c, Vyk::LE::Get<float>(p + 4 + 4 * c));
    // Longitude 360 is the same meridian as 0, so its node repeats the first one of the row. This
    // lets positions between the last file column and 360 find a neighbour on both sides.
    grid.values[r * (n + 1) + n] = grid.values[r * (n + 1)];
    if (!Progress(load.progress, static_cast<double>(r), static_cast<double>(rows))) return false;
  }
  return true;
}

void ReadNrcanHeader(CGeoidGrid& grid) {
  if (grid.Size() < 80) Fail(grid.fileName, "Unable to read from file: %s");
  const uint8_t* p = grid.Data();
  const int32_t south = Vyk::LE::Get<int32_t>(p), north = Vyk::LE::Get<int32_t>(p + 4);
  const int32_t west = Vyk::LE::Get<int32_t>(p + 8), east = Vyk::LE::Get<int32_t>(p + 12);
  const int16_t dlat = Vyk::LE::Get<int16_t>(p + 16), dlon = Vyk::LE::Get<int16_t>(p + 18);
  double factor = Vyk::LE::Get<double>(p + 24);
  const int16_t size = Vyk::LE::Get<int16_t>(p + 32);
  const int16_t byteOrder = Vyk::LE::Get<int16_t>(p + 44);
  if (size != 4) Fail(grid.fileName, "Binary data size not 4 bytes %s");
  if (dlat <= 0 || dlon <= 0) FailDetail(grid.fileName, "spacings not positive");
  // An unusable factor becomes 1 because it is used as a divisor below.
  if (factor == 0 || !std::isfinite(factor)) factor = 1;
  SetGeometry(grid, {south / 3600.0, north / 3600.0, dlat / 3600.0, west / 3600.0, east / 3600.0, dlon / 3600.0},
              static_cast<int64_t>((grid.Size() - 80) / 4));
  CheckHolds(grid, 80, 4);
  // The header factor divides the stored integers: with 1000 and no factor set on the grid, a raw
  // 12345 becomes 12.345.
  grid.factor = (grid.factor != 0 ? grid.factor : 1.0) / factor;
  grid.scanOrder = 0;
  grid.dataOffset = 80;
  grid.valueType = ValueInt32;
  // This flag concerns the node values; the header fields are read as little-endian either way.
  grid.bigEndianValues = byteOrder == 0;
}

void ReadSurferHeader(CGeoidGrid& grid) {
  if (grid.Size() < 56) Fail(grid.fileName, "Unable to read from file: %s");
  const uint8_t* p = grid.Data();
  const int16_t nx = Vyk::LE::Get<int16_t>(p + 4), ny = Vyk::LE::Get<int16_t>(p + 6);
  // At least two lines on each axis keep the divisors ny - 1 and nx - 1 above zero.
  if (nx < 2 || ny < 2) Fail(grid.fileName, "Number of grid lines invalid %s");
  const double xlo = Vyk::LE::Get<double>(p + 8), xhi = Vyk::LE::Get<double>(p + 16);
  const double ylo = Vyk::LE::Get<double>(p + 24), yhi = Vyk::LE::Get<double>(p + 32);
  // The header has no spacing, so it comes from the range: 0 to 10 with 11 lines gives 1. Surfer's
  // y is the first axis here and x the second.
  SetGeometry(grid, {ylo, yhi, (yhi - ylo) / (ny - 1), xlo, xhi, (xhi - xlo) / (nx - 1)},
              static_cast<int64_t>((grid.Size() - 56) / 4));
  CheckCounts(grid, ny, nx);
  CheckHolds(grid, 56, 4);
  grid.scanOrder = 1;
  grid.dataOffset = 56;
  grid.valueType = ValueFloat32;
}

bool LoadInt32Nodes(CGeoidGrid& grid, const sGridLoad& load) {
  grid.Allocate();
  for (int64_t k = 0; k < grid.nodeCount; ++k) {
    uint32_t raw = Vyk::LE::Get<uint32_t>(grid.Data() + grid.dataOffset + 4 * k);
    // The bytes are swapped while unsigned and turned into a signed number afterwards, so negative
    // values come out right.
    if (grid.bigEndianValues) raw = __builtin_bswap32(raw);
    StoreNode(grid, k, static_cast<int32_t>(raw));
    if (k % 65536 == 0 && !Progress(load.progress, static_cast<double>(k), grid.nodeCount)) return false;
  }
  return true;
}

}  // namespace

// Returns null for a kind without grid data; callers must test for it.
const sGeoidFormat* FindGeoidFormat(int kind) {
  for (const auto& f : kFormats)
    if (f.kind == kind) return &f;
  return nullptr;
}

// An order outside 0 to 3 gets the text of order 0.
const char* ScanOrderText(int order) { return order >= 0 && order < 4 ? kScanOrderTexts[order] : kScanOrderTexts[0]; }

// Brings each header order to minimum, maximum, spacing of the first axis and then of the second.
// For MinMaxMinMaxDelDel, 50 60 0 10 0.5 0.25 becomes 50 60 0.5 0 10 0.25. Ign has the second axis
// in front; other orders pass unchanged.
std::array<double, 6> ExtentsFromHeader(const std::array<double, 6>& v, eHeaderOrder order) {
  switch (order) {
    case eHeaderOrder::MinMaxMinMaxDelDel: return {v[0], v[1], v[4], v[2], v[3], v[5]};
    case eHeaderOrder::Ign: return {v[2], v[3], v[5], v[0], v[1], v[4]};
    default: return v;
  }
}

void RoundExtents(std::array<double, 6>& extents, bool geographic) {
  for (double& v : extents)
    if (std::isfinite(v)) v = RoundScaled(v, geographic ? 3600000.0 : 1000.0);
}

// Model files store geographic extents in arc-seconds, so 52.5 degrees is written as 189000;
// projected extents keep their unit.
std::array<float, 6> ModelFileHeader(const std::array<double, 6>& extents, bool geographic) {
  std::array<float, 6> header;
  for (int k = 0; k < 6; ++k) header[k] = static_cast<float>(geographic ? extents[k] * 3600.0 : extents[k]);
  return header;
}

// The caller sets the file name and kind beforehand; the file is opened here if need be. Returns
// false when the load was stopped, in which case the grid may be partly filled, and throws on bad
// data.
bool LoadGridDataFile(CGeoidGrid& grid, const sGridLoad& load) {
  if (!grid.IsOpen() && !grid.OpenForRead(0)) throw Vyk::File::OpenReadError(grid.fileName);
  const sGeoidFormat* format = FindGeoidFormat(grid.kind);
  if (!format)
    FailDetail(grid.fileName, FormatString("model kind %d (%s) has no grid data", grid.kind, KindKey(grid.kind)));
  // Set before a loader runs because StoreNode compares each raw value with it. Without an entry,
  // -999 marks missing nodes.
  grid.mask = load.entry ? load.entry->Mask : -999.0;
  grid.scanOrder = format->scanOrder;
  grid.valueType = ValueFloat32;
  grid.axisFlag = IsGridKind(grid.kind) ? 1 : 0;
  switch (grid.kind) {
    case KindLLDLLD:
    case KindLLLLDD:
    case KindEEDNND:
    case KindEENNDD:
    case KindXXDYYD:
    case KindXXYYDD:
    case KindIgn:
      return LoadTextGrid(grid, load, format->order);
    case KindLLH:
    case KindENH:
    case KindAusGeoid:
    case KindOSTN02:
    case KindOSGM02:
      return LoadPointFile(grid, load);
    case KindIfe:
      return LoadIfe(grid, load);
    case KindNgs:
      SetNgsGeometry(grid, ReadNgsHeader(grid));
      return LoadFloatNodes(grid, load);
    case KindNga:
      return LoadNga(grid, load);
    case KindNrcan:
      ReadNrcanHeader(grid);
      return LoadInt32Nodes(grid, load);
    case KindSurfer:
      ReadSurferHeader(grid);
      return LoadFloatNodes(grid, load);
    default:
      FailDetail(grid.fileName, "no grid format");
  }
}

// Reads and checks the header but loads no node values; it records where and how they are stored
// so that they can be fetched later.
void OpenGridModel(CGeoidGrid& grid, int kind) {
  if (!grid.IsOpen() && !grid.OpenForRead(0)) throw Vyk::File::OpenReadError(grid.fileName);
  grid.kind = kind;
  grid.mask = -999.0;
  // Drops the nodes of an earlier load, which would not fit the new geometry.
  grid.values.clear();
  grid.axisFlag = IsGridKind(kind) ? 1 : 0;
  switch (kind) {
    case KindLLDLLD:
    case KindEEDNND:
    case KindXXDYYD: {
      if (grid.Size() < 24) Fail(grid.fileName, "Unable to read from file: %s");
      std::array<double, 6> h;
      for (int k = 0; k < 6; ++k) h[k] = Vyk::LE::Get<float>(grid.Data() + 4 * k);
      if (kind == KindLLDLLD) {
        // Arc-seconds; a spacing below 1 says the header was written in degrees.
        if (h[2] < 1 || h[5] < 1)
          for (double& v : h) v = std::isfinite(v) ? RoundScaled(v * 3600.0, 1000.0) : v;
        // Both variants are in arc-seconds by now, so one division serves them: a spacing of 90
        // becomes 0.025 degrees, and one given as 0.25 degrees went to 900 and returns to 0.25.
        for (double& v : h) v /= 3600.0;
      }
      SetGeometry(grid, h, static_cast<int64_t>((grid.Size() - 24) / 4));
      CheckHolds(grid, 24, 4);
      grid.scanOrder = 0;
      grid.dataOffset = 24;
      grid.valueType = ValueFloat32;
      return;
    }
    case KindNgs:
      SetNgsGeometry(grid, ReadNgsHeader(grid));
      return;
    case KindNrcan:
      ReadNrcanHeader(grid);
      return;
    case KindSurfer:
      ReadSurferHeader(grid);
      return;
    default:
      // No header: the grid has no nodes and yields no heights.
      grid.extents = {};
      grid.ComputeNodeCounts();
      return;
  }
}

namespace {

// Streams bytes to a temporary file that replaces the target on Commit.
class CStreamWriter {
 public:
  explicit CStreamWriter(const std::string& path) : m_file(path) {
    if (!m_file.Ok()) throw Vyk::File::OpenWriteError(path);
    m_out = std::fopen(m_file.TempPath().c_str(), "wb");
    if (!m_out) throw Vyk::File::OpenWriteError(path);
  }
  // Without a Commit, for example after an exception, the stream is closed here, before m_file is
  // destroyed.
  ~CStreamWriter() {
    if (m_out) std::fclose(m_out);
  }
  void Put(const void* data, std::size_t size) {
    if (std::fwrite(data, 1, size, m_out) != size) throw Vyk::File::Exception(m_file.Target(), "cannot write the file");
    m_written += static_cast<int64_t>(size);
  }
  // Encodes the values as little-endian whatever the machine, in blocks of 1024.
  void Floats(const float* v, std::size_t count) {
    uint8_t buffer[4096];
    std::size_t at = 0;
    for (std::size_t k = 0; k < count; ++k) {
      Vyk::LE::Put<float>(buffer + at, v[k]);
      at += 4;
      // The buffer size is a multiple of 4, so the position meets its end exactly.
      if (at == sizeof buffer) {
        Put(buffer, at);
        at = 0;
      }
    }
    Put(buffer, at);
  }
  void Text(const std::string& text) { Put(text.data(), text.size()); }
  // Closing comes first, because buffered bytes may reach the disk only then and a full disk may
  // show up only there. The target is replaced after the close has succeeded. Returns the number
  // of bytes written.
  int64_t Commit() {
    const bool ok = std::fclose(m_out) == 0;
    // Cleared before the throw so that the destructor does not close the stream a second time.
    m_out = nullptr;
    if (!ok) throw Vyk::File::Exception(m_file.Target(), "cannot write the file");
    if (!m_file.Commit()) throw Vyk::File::Exception(m_file.Target(), m_file.Error());
    return m_written;
  }

 private:
  Vyk::File::CReplaceFile m_file;
  std::FILE* m_out = nullptr;
  int64_t m_written = 0;
};

std::string Padded(std::string text, std::size_t width, char fill) {
  if (text.size() < width) {
    // Zeros go behind a minus sign: "-5" at width 4 becomes "-005". Text already wide enough is
    // not cut.
    const bool negative = fill == '0' && !text.empty() && text[0] == '-';
    text.insert(negative ? 1 : 0, width - text.size(), fill);
  }
  return text;
}

// std::to_chars writes a decimal point whatever the locale. A number too long for the buffer comes
// back as "0".
std::string Fixed(double v, int decimals) {
  char buffer[80];
  const auto r = std::to_chars(buffer, buffer + sizeof buffer, v, std::chars_format::fixed, decimals);
  return r.ec == std::errc() ? std::string(buffer, r.ptr) : std::string("0");
}

}  // namespace

// Writes the six header floats and then the values in the order given. The result is the file size
// in bytes: 24 + 4 * 1000 = 4024 for 1000 values.
int64_t WriteGridBinary(const std::string& path, const std::array<float, 6>& header, const std::vector<float>& values) {
  CStreamWriter out(path);
  out.Floats(header.data(), header.size());
  out.Floats(values.data(), values.size());
  return out.Commit();
}

int64_t WriteGridModelFile(const CGeoidGrid& grid, const std::string& path, const std::array<double, 6>* clip,
                           IProgress* progress) {
  if (grid.nodeCount <= 0) throw Vyk::File::ModelError(path, "the grid has no nodes");
  const auto& e = grid.extents;
  int lo[2] = {0, 0}, hi[2] = {grid.nodesFirst - 1, grid.nodesSecond - 1};
  if (clip) {
    for (int axis = 0; axis < 2; ++axis) {
      const double minimum = e[3 * axis], spacing = e[3 * axis + 2];
      // Clip limits become node positions; taking the smaller and larger one below makes a
      // reversed clip work too.
      const double a = ((*clip)[3 * axis] - minimum) / spacing, b = ((*clip)[3 * axis + 1] - minimum) / spacing;
      // Keeps whole nodes inside the clip. With minimum 50 and spacing 0.25, a clip of 50.3 to
      // 51.1 gives 1.2 and 4.4, thus nodes 2 to 4. The 1e-6 saves a node lying on the limit from
      // being lost to rounding.
      lo[axis] = std::max(lo[axis], static_cast<int>(std::ceil(std::min(a, b) - 1e-6)));
      hi[axis] = std::min(hi[axis], static_cast<int>(std::floor(std::max(a, b) + 1e-6)));
    }
    if (lo[0] > hi[0] || lo[1] > hi[1]) throw Vyk::File::ModelError(path, "the clip extents hold no node of the grid");
  }
  // The header describes the nodes kept and not the clip asked for; in that example 50.5 to 51.
  std::array<double, 6> written = {e[0] + lo[0] * e[2], e[0] + hi[0] * e[2], e[2],
                                   e[3] + lo[1] * e[5], e[3] + hi[1] * e[5], e[5]};
  const bool geographic = grid.axisFlag == 0;
  CStreamWriter out(path);
  const auto header = ModelFileHeader(written, geographic);
  out.Floats(header.data(), 6);
  std::vector<float> row;
  // Scan order 0: rows from the north down, each running east.
  if (geographic) {
    for (int i = hi[0]; i >= lo[0]; --i) {
      row.clear();
      for (int j = lo[1]; j <= hi[1]; ++j) row.push_back(grid.NodeValue(i, j));
      out.Floats(row.data(), row.size());
      // A stop throws before Commit, so an existing target keeps its contents.
      if (!Progress(progress, hi[0] - i, hi[0] - lo[0] + 1)) throw Vyk::File::Exception(path, "stopped");
    }
  } else {
    // For projected grids the first axis runs east and the second north, so the loops change
    // places compared with the geographic case.
    for (int j = hi[1]; j >= lo[1]; --j) {
      row.clear();
      for (int i = lo[0]; i <= hi[0]; ++i) row.push_back(grid.NodeValue(i, j));
      out.Floats(row.data(), row.size());
      if (!Progress(progress, hi[1] - j, hi[1] - lo[1] + 1)) throw Vyk::File::Exception(path, "stopped");
    }
  }
  return out.Commit();
}

int64_t WriteSurferGrid(const std::string& path, const std::array<double, 6>& e, int nodesFirst, int nodesSecond,
                        const std::vector<float>& rows) {
  // The counts go into signed 16-bit header fields, which end at 32767.
  if (nodesFirst < 2 || nodesSecond < 2 || nodesFirst > 32767 || nodesSecond > 32767)
    throw Vyk::File::ModelError(path, "a Surfer grid needs 2 to 32767 nodes on each axis");
  uint8_t header[56];
  std::memcpy(header, "DSBB", 4);
  // Surfer puts x first, so the second axis supplies the first count and, below, the first pair of
  // limits.
  Vyk::LE::Put<int16_t>(header + 4, static_cast<int16_t>(nodesSecond));
  Vyk::LE::Put<int16_t>(header + 6, static_cast<int16_t>(nodesFirst));
  Vyk::LE::Put<double>(header + 8, e[3]);
  Vyk::LE::Put<double>(header + 16, e[4]);
  Vyk::LE::Put<double>(header + 24, e[0]);
  Vyk::LE::Put<double>(header + 32, e[1]);
  Vyk::LE::Put<double>(header + 40, 0.0);
  Vyk::LE::Put<double>(header + 48, 0.0);
  CStreamWriter out(path);
  out.Put(header, sizeof header);
  out.Floats(rows.data(), rows.size());
  return out.Commit();
}

int WriteGridTextFile(const CGeoidGrid& grid, const std::string& path, IProgress* progress) {
  CStreamWriter out(path);
  // The inverse of ExtentsFromHeader; the two must be changed together, or written headers would
  // no longer read back.
  const auto header = [&]() -> std::array<double, 6> {
    // The extents in the header order of the grid's kind.
    const auto& e = grid.extents;
    const sGeoidFormat* f = FindGeoidFormat(grid.kind);
    const eHeaderOrder order = f ? f->order : eHeaderOrder::MinMaxDel;
    if (order == eHeaderOrder::MinMaxMinMaxDelDel) return {e[0], e[1], e[3], e[4], e[2], e[5]};
    if (order == eHeaderOrder::Ign) return {e[3], e[4], e[0], e[1], e[5], e[2]};
    return e;
  }();
  std::string text;
  // Header lines are numbered 1 to 6, and the node lines below start again at 1.
  for (int k = 0; k < 6; ++k) text += Padded(std::to_string(k + 1), 12, '0') + " " + Padded(Fixed(header[k], 12), 18, ' ') + "\n";
  out.Text(text);
  const int count = grid.nodeCount;
  for (int k = 0; k < count; ++k) {
    float v;
    if (grid.IsLoaded()) {
      v = grid.values[k];
    } else {
      // Storage order of a grid read on demand: scan order 0.
      const int row = k / (grid.axisFlag == 0 ? grid.nodesSecond : grid.nodesFirst);
      // For a geographic grid of 3 by 4 nodes, k = 5 gives row 1 and column 1. Rows count from the
      // north, so this is NodeValue(3 - 1 - 1, 1).
      const int col = k % (grid.axisFlag == 0 ? grid.nodesSecond : grid.nodesFirst);
      v = grid.axisFlag == 0 ? grid.NodeValue(grid.nodesFirst - 1 - row, col)
                             : grid.NodeValue(col, grid.nodesSecond - 1 - row);
    }
    out.Text(Padded(std::to_string(k + 1), 12, '0') + " " + Padded(Fixed(v, 6), 12, ' ') + "\n");
    if (k % 100 == 0 && !Progress(progress, k, count)) throw Vyk::File::Exception(path, "stopped");
  }
  // The byte count is not needed here; the function returns the number of nodes written.
  out.Commit();
  return count;
}

std::vector<double> ParseLineNumbers(std::string_view line) {
  std::vector<double> numbers;
  std::size_t pos = 0;
  double v;
  while (NextNumber(line, pos, v)) numbers.push_back(v);
  return numbers;
}

int LineKindFromExtension(const std::string& path) {
  const auto dot = path.find_last_of('.');
  // A dot in front of a slash belongs to a folder name, as in "a.b/file", and is no extension.
  if (dot == std::string::npos || path.find_first_of("\\/", dot) != std::string::npos) return -1;
  std::string ext = path.substr(dot + 1);
  std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  if (ext == "txt" || ext == "dat") return KindLineText;
  if (ext == "pro") return KindLineProject;
  if (ext == "vyk") return KindLineArchive;
  if (ext == "geoid") return KindLineSimrad;
  if (ext == "sz") return KindLineSZ;
  if (ext == "csv") return KindLineCsv;
  return -1;
}

namespace {
// A point code read as a number; out-of-range values are no code.
int CodeOf(double v) { return v > -2147483648.0 && v < 2147483648.0 ? static_cast<int>(v) : 0; }
}  // namespace

std::vector<sLinePoint> ReadLinePoints(const std::string& path, int kind) {
  std::vector<sLinePoint> points;
  // Archives are not read here; the result is empty and the file is not opened.
  if (kind == KindLineArchive) return points;
  CGeoidFile file(path);
  if (!file.OpenForRead(0)) throw Vyk::File::OpenReadError(path);
  // These outlive a single line because a cross-section is spread over several records.
  sLinePoint first, second;  // the two points of an SZ cross-section
  ForEachLine(file.Data(), file.Size(), [&](std::string_view line) {
    if (kind == KindLineSZ) {
      if (line.size() < 6) return true;
      const std::string_view id = line.substr(0, 6);
      const auto n = ParseLineNumbers(line.size() > 7 ? line.substr(7) : std::string_view());
      // Missing numbers read as 0, so short records are accepted.
      const auto at = [&](std::size_t k) { return k < n.size() ? n[k] : 0.0; };
      if (id == "SZ2051") {
        // Both points share the chainage of the section: 12345678 * 0.00001 = 123.45678.
        first.chainage = second.chainage = at(0) * 0.00001;
      } else if (id == "SZ2060") {
        first.east = at(0) * 0.01;
        first.north = at(1) * 0.01;
        second.east = at(2) * 0.01;
        second.north = at(3) * 0.01;
      } else if (id == "SZ2070") {
        // This record completes the section: both points get the same height, taken from its
        // second number, and are added with codes 2 and 4. It must therefore come after the
        // chainage and position records.
        first.height = second.height = at(1) * 0.01;
        first.code = 2;
        second.code = 4;
        points.push_back(first);
        points.push_back(second);
        // Clearing both keeps values of this section from leaking into the next one if a record is
        // absent there.
        first = second = sLinePoint{};
      }
      return true;
    }
    const auto n = ParseLineNumbers(line);
    // A line without numbers (blank, a heading) is no point.
    if (n.empty()) return true;
    const auto at = [&](std::size_t k) { return k < n.size() ? n[k] : 0.0; };
    sLinePoint p;
    if (kind == KindLineSimrad) {
      p.chainage = at(2);
      // The code column is read as a number and cut to an integer, so 3.7 gives 3.
      p.code = CodeOf(at(3));
      p.east = at(6);
      p.north = at(7);
      p.height = at(8);
    } else {
      p.east = at(0);
      p.north = at(1);
      p.height = at(2);
      // Chainage and code come last and may be left out; they are then 0.
      p.chainage = at(3);
      p.code = CodeOf(at(4));
    }
    points.push_back(p);
    return true;
  });
  return points;
}

}  // namespace Vyk::Geoid
