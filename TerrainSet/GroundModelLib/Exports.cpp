// Text exports of a grid (point file, point streams, triangle file), triangles into a triangle
// quadtree, statistics and the report's tokens.
#include <algorithm>
#include <atomic>
#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <memory>
#include <new>

#include "DTM.h"
#include "ReckonLib.h"
#include "ProgressDlg.h"
#include "ReportView.h"
#include "ReplaceFile.h"
#include "SharedFile.h"
#include "Strings.h"
#include "TriSpanLib.h"
#include "UserInterface.h"

namespace {

// value with `decimals` fixed decimals ("%.Nf" in the C locale), then trailing zeros and a
// trailing point removed.
void AppendTrimmed(std::string& out, double value, int decimals) {
  // 400 characters are enough for the largest finite double, 309 digits before the point, with its
  // sign and the few decimals asked for here.
  char text[400];
  const auto r = std::to_chars(text, text + sizeof text, value, std::chars_format::fixed, decimals);
  // A failed conversion leaves n at 0, so nothing is appended.
  size_t n = r.ec == std::errc() ? size_t(r.ptr - text) : 0;
  // Zeros are cut only behind a point, so that "100" written with no decimals stays whole. With 3
  // decimals 12.5 becomes "12.500" and then "12.5", 3 becomes "3", and -0.0004 becomes "-0".
  if (std::find(text, text + n, '.') != text + n) {
    while (n && text[n - 1] == '0') --n;
    if (n && text[n - 1] == '.') --n;
  }
  out.append(text, n);
}

// A text file written through a temporary file beside it and renamed over the target only when
// complete; anything else leaves the target as it was.
class CTextOut {
 public:
  // Binary mode writes the line ends as they stand in the buffer. When either step fails m_file
  // stays null, which is what Ok() reports.
  explicit CTextOut(const std::string& file) : m_replace(file) {
    if (m_replace.Ok()) m_file = std::fopen(m_replace.TempPath().c_str(), "wb");
    m_buffer.reserve(1 << 16);
  }
  // Reached with the file still open when an export is cancelled. The file is closed before
  // m_replace is destroyed, because members go after this body, and without Commit there is no
  // rename.
  ~CTextOut() {
    if (m_file) std::fclose(m_file);
  }
  bool Ok() const { return m_file != nullptr; }
  std::string& Buffer() { return m_buffer; }
  // Called once a row, so the buffer can pass 64 KiB by the text of one row before it is written.
  void Drain() {
    if (m_buffer.size() >= (1 << 16)) Write();
  }
  // Writes the rest and renames; false with why when something failed.
  bool Commit(std::string& why) {
    // Needs Ok(), since fclose must not get a null file. The result of fclose counts as well: the
    // C library may write its last buffered bytes there, and a full disk can show up at that
    // point.
    Write();
    const bool closed = std::fclose(m_file) == 0;
    // Cleared so that the destructor does not close the file a second time.
    m_file = nullptr;
    if (!m_good || !closed) {
      why = "the file could not be written";
      return false;
    }
    if (!m_replace.Commit()) {
      why = m_replace.Error();
      return false;
    }
    return true;
  }
  std::string Why() const { return m_replace.Ok() ? "the file could not be created" : m_replace.Error(); }

 private:
  // A short write is remembered in m_good and reported by Commit, so the export loops need not
  // test each Drain.
  void Write() {
    if (m_file && !m_buffer.empty() && std::fwrite(m_buffer.data(), 1, m_buffer.size(), m_file) != m_buffer.size())
      m_good = false;
    m_buffer.clear();
  }
  Vyk::File::CReplaceFile m_replace;
  std::FILE* m_file = nullptr;
  std::string m_buffer;
  bool m_good = true;
};

// One step of an export's progress before item i of n; true when the user asked to stop.
bool Advance(CProgressDlg& progress, int& steps, double i, double n) {
  // Takes at most one step a call, and asks about cancelling only when it takes one. With n = 1000
  // the first step comes at i = 10 (1 > 0). With n = 50 each item from i = 1 on takes one, so the
  // bar gets 49 steps.
  if (n > 0 && steps < int(std::trunc(i * 100 / n))) {
    ++steps;
    progress.StepIt();
    if (progress.CheckCancelButton()) return true;
  }
  return false;
}

}  // namespace

// Writes one line "E N depth" for each set cell, row by row. The text collects in the buffer of
// out, and the target file is replaced only by the Commit at the end.
bool CDTM::Export(const char* file, bool negate, bool centres) {
  if (!file || !*file || !IsOpen()) return false;
  CTextOut out(file);
  if (!out.Ok()) {
    ReportWriteFailure(file, out.Why());
    return false;
  }
  CProgressDlg progress(7);
  progress.Create();
  int steps = 0;
  const uint32_t columns = Header().columns, rows = Header().rows;
  const double sign = negate ? -1.0 : 1.0, o = centres ? 0.5 : 0.0;
  std::string& text = out.Buffer();
  for (uint32_t y = 0; y < rows; ++y) {
    if (Advance(progress, steps, y, rows)) return false;  // cancelled: no part file is left
    for (uint32_t x = 0; x < columns; ++x) {
      unsigned short code = CellAt(x, y);
      // Code 0 marks a cell without a depth, so the file has no line for it.
      if (!code) continue;
      Gridpt p;
      // The half-cell shift is made in cell coordinates and leaves the conversion to xy2EN, so it
      // needs no knowledge of cell size or rotation.
      xy2EN(x + o, y + o, p);
      AppendTrimmed(text, p.x, 3);
      text += ' ';
      AppendTrimmed(text, p.y, 3);
      text += ' ';
      AppendTrimmed(text, m_coder.GetDepth(code) * sign, 3);
      text += '\n';
    }
    out.Drain();
  }
  std::string why;
  if (!out.Commit(why)) {
    ReportWriteFailure(file, why);
    return false;
  }
  return true;
}

namespace {
// Writes one point record, and before the first one the "G" record. An export that finds no point
// therefore leaves the stream untouched. With header 2.5 the first write is "G2.50", CR,
// "P1000.5,2000,12.25", CR.
void StreamPoint(CSharedFile& out, int& written, double header, double e, double n, double depth) {
  std::string text;
  if (written == 0) {
    char g[400];
    std::snprintf(g, sizeof g, "G%.2f\r", header);
    // snprintf follows the locale and may give a decimal comma, which is the separator between
    // fields in this format.
    for (char* c = g; *c; ++c)
      if (*c == ',') *c = '.';
    text += g;
  }
  text += 'P';
  AppendTrimmed(text, e, 2);
  text += ',';
  AppendTrimmed(text, n, 2);
  text += ',';
  AppendTrimmed(text, depth, 2);
  text += '\r';
  out.Write(text);
  ++written;
}
}  // namespace

// Streams every step-th cell in both directions whose position lies in the given part of the ring,
// and returns the number of points written. The density is in points per unit of length, and the
// step is measured on the larger cell side.
int CDTM::Export(double centreE, double centreN, double innerRadius, double outerRadius, double startBearing,
                 double sweep, double, double density, CSharedFile* out, bool negate, bool centres) {
  if (!out || !IsOpen()) return 0;
  const double m = std::max(m_extra.cellSizeX, m_extra.cellSizeY);
  // A density or cell size that gives no finite step would loop for ever or not at all.
  const double raw = std::ceil(1.0 / (m * density));
  if (!(density > 0) || !(m > 0) || !std::isfinite(raw)) return 0;
  const uint32_t columns = Header().columns, rows = Header().rows;
  // The cap keeps the conversion to an integer in range. A step longer than the grid still visits
  // the first cell: 100 x 50 cells give a limit of 101.
  const double limit = double(std::max(columns, rows)) + 1;
  const uint64_t step = uint64_t(std::max(1.0, std::min(std::trunc(raw + 0.5), limit)));
  const double spacing = double(step) * m, sign = negate ? -1.0 : 1.0;
  CProgressDlg progress(6);
  progress.Create();
  int steps = 0, written = 0;
  Point centre(centreE, centreN);
  // The counters are 64 bits wide so that adding the step cannot wrap round near the top of the
  // 32-bit range.
  for (uint64_t y = 0; y < rows; y += step) {
    // Stops the loop instead of returning, so that points already streamed still get their closing
    // "E" record.
    if (Advance(progress, steps, double(y), rows)) break;
    for (uint64_t x = 0; x < columns; x += step) {
      unsigned short code = CellAt(uint32_t(x), uint32_t(y));
      if (!code) continue;
      Gridpt p;
      // The shift goes to the middle of the whole step, not of one cell; the depth remains that of
      // cell (x, y).
      if (centres) xy2EN(double(x) + double(step) / 2, double(y) + double(step) / 2, p);
      else xy2EN(double(x), double(y), p);
      Point position(p.x, p.y);
      // The test uses the shifted position, the same one that is written.
      if (!IsPointInPartOfDonut(position, centre, innerRadius, outerRadius, startBearing, sweep)) continue;
      StreamPoint(*out, written, spacing, p.x, p.y, m_coder.GetDepth(code) * sign);
    }
  }
  // The end record pairs with the "G" record, so it is left out when no point was written.
  if (written) out->Write("E\r", 2);
  return written;
}

// Samples the grid along the line from points[0] to points[1], or along an arc between them with
// its centre in points[2], which is read only when arc is set. Returns the number of points
// written.
int CDTM::Export(Gridpt* const points, double maxPoints, double density, CSharedFile* out, bool negate, bool,
                 bool arc) {
  if (!points || !IsOpen()) return 0;
  const double length = points[0].Distance(points[1]);
  // The number of intervals, rounded to the nearest: length 100 and density 0.25 give n = 25, so
  // up to 26 samples 4 units apart. A line too short for half an interval gives 0 and writes
  // nothing.
  const double n = std::trunc(length * density + 0.5);
  if (!out) return 0;
  // No density, no length or an absurd sample count: nothing to sample.
  if (!(density > 0) || !std::isfinite(n) || n < 0 || n > 1e9) return 0;
  const double dE = n > 0 ? (points[1].x - points[0].x) / n : 0, dN = n > 0 ? (points[1].y - points[0].y) / n : 0;
  const double sign = negate ? -1.0 : 1.0;
  CProgressDlg progress(6);
  progress.Create();
  int steps = 0, written = 0;
  // Samples without a depth are dropped and do not count towards maxPoints. The "G" record carries
  // the density here, where the ring export gives the spacing.
  auto sample = [&](double e, double nn) {
    double depth = 0;
    if (!GetDepth(Gridpt(e, nn, 0), depth, INTERPOLATION_FIRST_SET)) return;
    StreamPoint(*out, written, density, e, nn, depth * sign);
  };
  if (!arc) {
    if (n > 0)
      for (double i = 0; i <= n && written < maxPoints; ++i) {
        if (Advance(progress, steps, i, n)) break;
        sample(points[0].x + i * dE, points[0].y + i * dN);
      }
  } else {
    const Point p0(points[0].x, points[0].y), p1(points[1].x, points[1].y), c(points[2].x, points[2].y);
    const int direction = GetCircleDirection(p0, p1, c);
    const double b0 = CalculateGridBearing(c, p0), b1 = CalculateGridBearing(c, p1);
    double sweep = std::fabs(b1 - b0);
    if (direction == 0) sweep = -sweep;
    const double r = CalculateDistance(p0, c);
    // asin(1) is half of pi.
    const double pi = 2 * std::asin(1.0);
    const double L = std::fabs(sweep / 360 * 2 * pi * r);
    // An arc without sweep or radius has no step along it.
    if (!(L > 0) || !std::isfinite(L) || L > 1e9) return 0;
    // a is the change of bearing for one unit along the arc and k the number of such steps. A
    // sweep of 90 degrees at radius 100 gives L = 157.08, a = 0.573 and k = 157. For a negative
    // sweep a is negative too, so k stays positive.
    const double a = sweep / L;
    const double k = std::fabs(std::trunc(sweep / a + 0.5));
    for (double i = 0; i <= k && written < maxPoints; ++i) {
      if (Advance(progress, steps, i, n)) break;
      const double b = (b0 + i * a) * pi / 180;
      // Grid bearings run clockwise from north, so the sine goes with east and the cosine with
      // north.
      sample(c.x + r * std::sin(b), c.y + r * std::cos(b));
    }
  }
  if (written) out->Write("E\r", 2);
  return written;
}

// Splits each square of four neighbouring cells along the diagonal from (x + 1, y) to (x, y + 1)
// and writes a line for each half whose three corners are set. A square lacking one corner on that
// diagonal gives nothing; lacking one of the other two it still gives one triangle. Files ending
// in ".rax" also get texture coordinates.
bool CDTM::ExportTriangles(const char* file, bool negate, bool centres) {
  if (!file || !*file || !IsOpen()) return false;
  const std::string name = file;
  std::string tail = name.size() >= 4 ? name.substr(name.size() - 4) : std::string();
  // The ending is compared in lower case. The cast is needed because tolower is undefined for
  // negative char values.
  for (char& ch : tail) ch = char(std::tolower(static_cast<unsigned char>(ch)));
  const bool texture = tail == ".rax";
  CTextOut out(name);
  if (!out.Ok()) {
    ReportWriteFailure(name, out.Why());
    return false;
  }
  // The drawn image goes beside the file as a BMP and is named on the first line; a grid never
  // drawn has no image and no "Texture=" line, though its triangles still carry coordinates.
  if (texture) {
    // Held from the test of m_bitmap to the end of its export, so that code taking the same lock
    // cannot replace the image in between.
    std::lock_guard<std::recursive_mutex> guard(m_lock);
    if (m_bitmap) {
      const std::string bmp = name.substr(0, name.size() - 4) + ".bmp";
      m_bitmap->ExportBitmap(bmp.c_str());
      const size_t cut = bmp.find_last_of("/\\");
      out.Buffer() += "Texture=" + (cut == std::string::npos || cut == 0 ? bmp : bmp.substr(cut + 1)) + "\n";
    }
  }
  CProgressDlg progress(7);
  progress.Create();
  int steps = 0;
  const uint32_t columns = Header().columns, rows = Header().rows;
  const double sign = negate ? -1.0 : 1.0, o = centres ? 0.5 : 0.0;
  std::string& text = out.Buffer();
  auto vertex = [&](double gx, double gy, unsigned short code) {
    Gridpt p;
    xy2EN(gx + o, gy + o, p);
    AppendTrimmed(text, p.x, 2);
    text += ' ';
    AppendTrimmed(text, p.y, 2);
    text += ' ';
    AppendTrimmed(text, m_coder.GetDepth(code) * sign, 2);
  };
  // Texture coordinates are fractions of the grid's width and height: x = 50 of 200 columns gives
  // 0.25, or 0.2525 with centres.
  auto uv = [&](double gx, double gy) {
    text += ' ';
    AppendTrimmed(text, (gx + o) / columns, 4);
    text += ' ';
    AppendTrimmed(text, (gy + o) / rows, 4);
  };
  // Written as y + 1 < rows because rows is unsigned: rows - 1 would wrap for a grid with no rows.
  // The last row and column serve only as far corners.
  for (uint32_t y = 0; y + 1 < rows; ++y) {
    if (Advance(progress, steps, y, rows)) return false;
    for (uint32_t x = 0; x + 1 < columns; ++x) {
      unsigned short c00 = CellAt(x, y), c01 = CellAt(x, y + 1), c10 = CellAt(x + 1, y), c11 = CellAt(x + 1, y + 1);
      if (c00 && c01 && c10) {
        // Both halves start at (x + 1, y) and go the same way round in cell coordinates. Changing
        // the order in one of them would turn its face over.
        vertex(x + 1, y, c10);
        text += ' ';
        vertex(x, y + 1, c01);
        text += ' ';
        vertex(x, y, c00);
        // The three coordinate pairs follow all three vertices, in the same order as the vertices.
        if (texture) {
          uv(x + 1, y);
          uv(x, y + 1);
          uv(x, y);
        }
        text += '\n';
      }
      if (c01 && c11 && c10) {
        vertex(x + 1, y, c10);
        text += ' ';
        vertex(x + 1, y + 1, c11);
        text += ' ';
        vertex(x, y + 1, c01);
        if (texture) {
          uv(x + 1, y);
          uv(x + 1, y + 1);
          uv(x, y + 1);
        }
        text += '\n';
      }
    }
    out.Drain();
  }
  std::string why;
  if (!out.Commit(why)) {
    ReportWriteFailure(name, why);
    return false;
  }
  return true;
}

// Makes the same split as the file export, but inserts the triangles into the caller's tree. After
// a cancel the triangles inserted so far stay in it.
void CDTM::ExportTriangles(CTriangleQuadTree* tree, bool negate, bool centres) {
  if (!tree || !IsOpen()) return;
  const uint32_t columns = Header().columns, rows = Header().rows;
  // Counted in 64 bits, because ReserveMemory takes int; larger counts skip the reservation.
  const uint64_t squares = uint64_t(rows - 1) * (columns - 1), points = 2ull * rows * columns;
  try {
    if (squares <= 2147483647ull && points <= 2147483647ull) tree->store().ReserveMemory(int(squares), int(points));
  } catch (const std::bad_alloc&) {
    // The room is only a head start: the triangles still go in one by one.
  }
  CProgressDlg progress(3036);
  progress.Create();
  int steps = 0;
  const double sign = negate ? -1.0 : 1.0, o = centres ? 0.5 : 0.0;
  auto at = [&](uint32_t x, uint32_t y, unsigned short code) {
    Gridpt p;
    xy2EN(x + o, y + o, p);
    p.z = m_coder.GetDepth(code) * sign;
    return p;
  };
  for (uint32_t y = 0; y + 1 < rows; ++y) {
    if (Advance(progress, steps, y, rows)) break;
    for (uint32_t x = 0; x + 1 < columns; ++x) {
      unsigned short c00 = CellAt(x, y), c01 = CellAt(x, y + 1), c10 = CellAt(x + 1, y), c11 = CellAt(x + 1, y + 1);
      // The points are made before the codes are tested, so the z of an empty cell means nothing.
      // The tests below keep such a point out of the triangles.
      const Gridpt p00 = at(x, y, c00), p01 = at(x, y + 1, c01), p10 = at(x + 1, y, c10), p11 = at(x + 1, y + 1, c11);
      if (c00 && c01 && c10) {
        CTriangle t(p10, p01, p00);
        tree->insert(t);
      }
      if (c01 && c11 && c10) {
        CTriangle t(p10, p11, p01);
        tree->insert(t);
      }
    }
  }
}

// Scans all cells for the actual depth range, the mean and the share of cells in use. A closed
// grid or one without set cells leaves the four results unwritten, so callers must give them
// starting values.
void CDTM::GetStats(double& minDepth, double& maxDepth, double& meanDepth, double& percentUsed) const {
  if (!IsOpen()) return;
  const uint32_t columns = Header().columns, rows = Header().rows;
  double mn = 0, mx = 0, sum = 0;
  uint64_t count = 0;
  int bx = 0, by = 0, w = 0, h = 0;
  unsigned short* cells = nullptr;
  int* modified = nullptr;
  // Block by block: the order of the cells does not change the result but the sum's rounding.
  auto& self = const_cast<CDTM&>(*this);
  while (self.GetCellNext(bx, by, w, h, cells, modified)) {
    const size_t n = size_t(w) * size_t(h);
    for (size_t i = 0; i < n; ++i) {
      unsigned short code = cells[i];
      if (!code) continue;
      const double d = m_coder.GetDepth(code);
      // The first set cell starts both limits; starting from 0 would give a minimum of 0 for a
      // grid whose depths are all positive.
      if (count == 0) mn = mx = d;
      else {
        mn = std::min(mn, d);
        mx = std::max(mx, d);
      }
      sum += d;
      ++count;
    }
  }
  if (!count) return;
  minDepth = mn;
  maxDepth = mx;
  meanDepth = sum / double(count);
  // 5000 set cells in a grid of 200 x 100 give 25.
  percentUsed = double(count) * 100.0 / (double(rows) * double(columns));
}

namespace {
std::string Printf(const char* format, double value) {
  char text[400];
  std::snprintf(text, sizeof text, format, value);
  for (char* c = text; *c; ++c)
    if (*c == ',') *c = '.';
  return text;
}
// Groups the digits in threes from the right. For 1234567 first is 1, so commas go in before
// positions 1 and 4: "1,234,567". The i != 0 test keeps a comma from leading when the length is a
// multiple of three, as in "123,456".
std::string Thousands(int64_t value) {
  std::string digits = std::to_string(value);
  std::string out;
  const size_t first = digits.size() % 3;
  for (size_t i = 0; i < digits.size(); ++i) {
    if (i != 0 && (i + 3 - first) % 3 == 0) out += ',';
    out += digits[i];
  }
  return out;
}
// The name is a fixed field of 16 characters, so its length comes from NameLength and not from a
// closing zero.
std::string Name(const std::array<char, 16>& name) { return std::string(name.data(), DatumSurface::NameLength(name)); }
}  // namespace

// Builds the name and value pairs that a report page is filled with. The list is empty for a
// closed grid, and the datum and projection tokens appear only for the placement modes that have
// them.
std::vector<std::pair<std::string, std::string>> CDTM::GetReportTokens() {
  std::vector<std::pair<std::string, std::string>> t;
  if (!IsOpen()) return t;
  const uint32_t columns = Header().columns, rows = Header().rows;
  double mn = 0, mx = 0, iv = 0;
  // This is the range that the depth coding covers; the depths really present come from GetStats
  // further down.
  m_coder.GetMinMaxDepth(mn, mx, iv);
  t.emplace_back("MoxFREF", m_file);
  t.emplace_back("MoxNOCX", std::to_string(int(columns)));
  t.emplace_back("MoxNOCY", std::to_string(int(rows)));
  t.emplace_back("MoxNOCXCY", std::to_string(uint64_t(columns) * rows));
  t.emplace_back("MoxSIZEX", Printf("%.2f", m_cellSizeX));
  t.emplace_back("MoxSIZEY", Printf("%.2f", m_cellSizeY));
  t.emplace_back("MoxROTATION", Printf("%.1f", -m_rotation));
  t.emplace_back("MoxMINDEPTH", Printf("%.2f", mn));
  t.emplace_back("MoxMAXDEPTH", Printf("%.2f", mx));
  t.emplace_back("MoxINTERVAL", Printf("%.6f", iv));
  Gridpt corners[4];
  GetCorners(corners);
  const char* xs[4] = {"MoxC1X", "MoxC2X", "MoxC3X", "MoxC4X"};
  const char* ys[4] = {"MoxC1Y", "MoxC2Y", "MoxC3Y", "MoxC4Y"};
  for (int i = 0; i < 4; ++i) t.emplace_back(xs[i], Printf("%.2f", corners[i].x));
  for (int i = 0; i < 4; ++i) t.emplace_back(ys[i], Printf("%.2f", corners[i].y));
  const int64_t data = GetDataSize(), size = GetFileSize();
  t.emplace_back("MoxDATASIZE", Thousands(data));
  t.emplace_back("MoxFILESIZE", Thousands(size));
  // Left out when either size is 0, as the file size is for a new in-memory grid. A file of
  // 500,000 bytes for 2,000,000 bytes of data gives 25.0.
  if (data && size) t.emplace_back("MoxFILECOMPRESSIONPERCENTAGE", Printf("%.1f", double(size) * 100 / double(data)));
  t.emplace_back("Mox_HDR_P_MODE", PlacementModeText(m_placementMode));
  if (m_placementMode != 0) {
    const DatumSurface& d = m_internalDatumRecord;
    const double pi = 2 * std::asin(1.0);
    t.emplace_back("Mox_HDR_INTERNAL_UNITS_TO_M", Printf("%.7f", m_internalUnit));
    t.emplace_back("Mox_HDR_DATUM", Name(d.datumName));
    t.emplace_back("Mox_HDR_SPHEROID_NAME", Name(d.spheroidName));
    t.emplace_back("Mox_HDR_SPHEROID_SEMIMAJORAXIS", Printf("%.2f", d.semiMajorAxis));
    t.emplace_back("Mox_HDR_SPHEROID_FLATTENING (1/F = ([A-B]/A)", Printf("%.2f", 1.0 / d.flattening));
    t.emplace_back("Mox_HDR_DATUMTRANS_dX", Printf("%.2f", d.dX));
    t.emplace_back("Mox_HDR_DATUMTRANS_dY", Printf("%.2f", d.dY));
    t.emplace_back("Mox_HDR_DATUMTRANS_dZ", Printf("%.2f", d.dZ));
    // Rotations are held in radians and reported in seconds of arc, 180 x 3600 = 648000 to pi
    // radians: 0.000001 becomes 0.2063.
    t.emplace_back("Mox_HDR_DATUMTRANS_rX", Printf("%.4f", d.rX * 648000 / pi));
    t.emplace_back("Mox_HDR_DATUMTRANS_rY", Printf("%.4f", d.rY * 648000 / pi));
    t.emplace_back("Mox_HDR_DATUMTRANS_rZ", Printf("%.4f", d.rZ * 648000 / pi));
    t.emplace_back("Mox_HDR_DATUMTRANS_sf", Printf("%.4f", d.scale));
  }
  if (m_placementMode == 2) {
    const ProjectionX& p = m_internalProjectionRecord;
    static const char* kAlgorithms[] = {"TM", "Lambert", "Lambert1", "Lambert2", "RSO", "RSOC", "RD", "STEREOGRAPHIC"};
    t.emplace_back("Mox_HDR_PROJECTION", Name(p.name));
    // The number indexes the table of eight names, so one outside 0 to 7 gives an empty text.
    t.emplace_back("Mox_HDR_PROJECTION_ALGORITHM", p.algorithm >= 0 && p.algorithm <= 7 ? kAlgorithms[p.algorithm] : "");
    t.emplace_back("Mox_HDR_PROJECTION_SCALEFACTOR", Printf("%.4f", p.scaleFactor));
    t.emplace_back("Mox_HDR_PROJECTION_FALSEEASTING", Printf("%.2f", p.falseEasting));
    t.emplace_back("Mox_HDR_PROJECTION_FALSENORTHING", Printf("%.2f", p.falseNorthing));
    t.emplace_back("Mox_HDR_PROJECTION_CENTRALMERIDIAN", Printf("%.8f", p.Lab0));
    t.emplace_back("Mox_HDR_PROJECTION_LATORG", Printf("%.8f", p.Phi0));
    t.emplace_back("Mox_HDR_PROJECTION_STPAR1", Printf("%.8f", p.Phi1));
    t.emplace_back("Mox_HDR_PROJECTION_STPAR2", Printf("%.8f", p.Phi2));
    t.emplace_back("Mox_HDR_PROJECTION_AZIMUTH", Printf("%.4f", p.Azimuth));
    t.emplace_back("Mox_HDR_PROJECTION_BEARING", Printf("%.4f", p.Bearing));
    t.emplace_back("Mox_HDR_PROJECTION_PRESENTATION", p.presentation == 1 ? "E/N" : "");
  }
  // The zeros are what gets reported when no cell is set, since GetStats then writes nothing.
  double amin = 0, amax = 0, amean = 0, used = 0;
  GetStats(amin, amax, amean, used);
  t.emplace_back("MoxACTUALMINDEPTH", Printf("%.2f", amin));
  t.emplace_back("MoxACTUALMAXDEPTH", Printf("%.2f", amax));
  t.emplace_back("MoxACTUALMEANDEPTH", Printf("%.2f", amean));
  t.emplace_back("MoxPERCENTAGEINUSE", Printf("%.0f", used));
  return t;
}

// ---- reports ----

namespace {
// Atomic because the viewer may be set on one thread while another asks for a report.
std::atomic<ReportViewer> g_reportViewer{nullptr};
}

void SetReportViewer(ReportViewer viewer) { g_reportViewer = viewer; }

int ShowReport(const sReportRequest& request) {
  // Read once, so that the test and the call use the same pointer even if the viewer is changed in
  // between. The result is -1 without a viewer.
  const ReportViewer viewer = g_reportViewer;
  return viewer ? viewer(request) : -1;
}

void CDTM::ShowStatistics(const char* address) {
  sReportRequest request;
  // A null address selects the built-in statistics page.
  request.address = address ? address : "res://GroundModelLib.dll/MatrixReport.html";
  request.title = GetDTMString(3028);
  request.tokens = GetReportTokens();
  // A viewer that cannot show the page has said why; without one, say that there is none.
  if (!g_reportViewer.load())
    Vyk::Ui::Message(request.title + " cannot be shown: this program has no report window.", request.title,
                     Vyk::Ui::MessageKind::Error);
  else
    ShowReport(request);
}
