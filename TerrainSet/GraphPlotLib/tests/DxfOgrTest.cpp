// LINE and LWPOLYLINE vertices of the DXF reader against GDAL's DXF driver (ogrinfo -al, blocks
// not inlined) over LibreCAD's drawings that carry subclass markers.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <locale>
#include <sstream>
#include <string>
#include <vector>

#include "DxfChartData.h"

namespace {

namespace fs = std::filesystem;

using Line = std::vector<std::pair<double, double>>;

// The LINESTRINGs of features whose subclasses end in AcDbLine or AcDbPolyline, in order;
// false when ogrinfo could not read the drawing.
bool OgrLines(const std::string& path, std::vector<Line>& lines) {
  // The variable is set for this one command, so the test's own environment stays as it was.
  // Single quotes keep a path with blanks in one piece.
  const std::string command = "DXF_INLINE_BLOCKS=FALSE ogrinfo -al -q -ro '" + path + "' 2>/dev/null";
  std::FILE* pipe = ::popen(command.c_str(), "r");
  if (!pipe) return false;
  std::string text;
  char buffer[8192];
  // The buffer has no terminating zero, so exactly the n bytes read are appended; a count of 0
  // ends the loop.
  for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;) text.append(buffer, n);
  if (::pclose(pipe) != 0) return false;
  std::istringstream in(text);
  bool wanted = false;
  for (std::string line; std::getline(in, line);) {
    // The flag carries the choice from line to line: a feature header clears it, the SubClasses
    // line sets it, and the LINESTRING that follows uses it up. This relies on ogrinfo writing the
    // subclasses before the geometry.
    if (line.rfind("OGRFeature(", 0) == 0) {
      wanted = false;
    } else if (line.find("SubClasses (String) = ") != std::string::npos) {
      // The subclasses come joined by colons, so "AcDbEntity:AcDbLine" matches by its end.
      wanted = line.ends_with(":AcDbLine") || line.ends_with(":AcDbPolyline");
    } else if (wanted && line.find("LINESTRING") != std::string::npos) {
      // From "LINESTRING (0 0,3 4)" this cuts "0 0,3 4", which splits at the comma into two
      // points. A third coordinate would be left unread.
      const std::size_t open = line.find('('), close = line.rfind(')');
      std::istringstream coords(line.substr(open + 1, close - open - 1));
      coords.imbue(std::locale::classic());
      Line l;
      for (std::string point; std::getline(coords, point, ',');) {
        std::istringstream p(point);
        p.imbue(std::locale::classic());
        double x = 0, y = 0;
        p >> x >> y;
        l.emplace_back(x, y);
      }
      lines.push_back(l);
      wanted = false;
    }
  }
  return true;
}

double Near(double a, double b) { return std::fabs(a - b) <= 1e-9 * std::max(1.0, std::fabs(a)); }

TEST(DxfLibraryOgr, LineAndLightWeightPolylineVerticesMatchOgrinfo) {
  const char* kLibrary = "/usr/share/librecad/library";
  if (!fs::is_directory(kLibrary)) GTEST_SKIP() << kLibrary << " is not installed (librecad-data)";
  if (std::system("command -v ogrinfo >/dev/null 2>&1") != 0) GTEST_SKIP() << "ogrinfo is missing (gdal-bin)";
  std::vector<std::string> files;
  for (const auto& entry : fs::recursive_directory_iterator(kLibrary))
    if (entry.is_regular_file() && entry.path().extension() == ".dxf") files.push_back(entry.path().string());
  // Directory order is unspecified; sorting makes every run pick the same quarter of the drawings.
  std::sort(files.begin(), files.end());
  CDXFChartData reader;
  reader.SetStartDelay(0);
  std::size_t compared = 0, drawings = 0;
  int bad = 0;
  for (std::size_t f = 0; f < files.size(); f += 4) {  // every fourth drawing keeps the run short
    const std::string& path = files[f];
    ASSERT_EQ(reader.ReadData(path.c_str()), 1) << reader.GetReadError();
    std::vector<Line> ours;
    bool usable = true;
    // OgrLines selects features by their SubClasses text, so a drawing without named sections has
    // nothing to compare and is left out below.
    bool markers = false;
    for (const CEntityData& e : reader.Entities()) {
      // A block index of -1 marks an entity that stands outside the blocks.
      if (e.block != -1 || (e.kind != DXFE_LINE && e.kind != DXFE_LWPOLYLINE)) continue;
      if (!e.sections.empty() && !e.sections.front().name.IsEmpty()) markers = true;
      Line l;
      double x = 0;
      bool haveX = false;
      for (const sDxfSection& s : e.sections)
        for (int i = 0; i < s.count; ++i) {
          // A section owns no groups; first and count mark a range in the list the reader keeps
          // for the whole drawing.
          const DxfPair& g = reader.Groups()[static_cast<std::size_t>(s.first + i)];
          // OCS entities and bulges are drawn differently by GDAL: such drawings are left out.
          if (g.first == 210 || g.first == 220 || (g.first == 230 && g.second.AsDouble(1) != 1) ||
              (g.first == 42 && g.second.AsDouble(0) != 0))
            usable = false;
          if (e.kind == DXFE_LINE) {
            // x waits here until its y arrives. haveX drops a y without an x, so codes 10, 20, 11,
            // 21 yield two points in file order.
            if (g.first == 10 || g.first == 11) x = g.second.AsDouble(0), haveX = true;
            if ((g.first == 20 || g.first == 21) && haveX) l.emplace_back(x, g.second.AsDouble(0)), haveX = false;
          } else {
            if (g.first == 10) x = g.second.AsDouble(0), haveX = true;
            if (g.first == 20 && haveX) l.emplace_back(x, g.second.AsDouble(0)), haveX = false;
          }
        }
      // ogrinfo repeats the first vertex of a closed polyline, so a triangle has four points on
      // both sides.
      if (e.kind == DXFE_LWPOLYLINE && e.closed && !l.empty()) l.push_back(l.front());
      ours.push_back(l);
    }
    if (!usable || !markers || ours.empty()) continue;
    std::vector<Line> theirs;
    if (!OgrLines(path, theirs)) continue;
    ++drawings;
    bool same = ours.size() == theirs.size();
    // Testing same in the loop conditions ends at the first difference and keeps theirs[i] in
    // range when the counts differ.
    for (std::size_t i = 0; same && i < ours.size(); ++i) {
      same = ours[i].size() == theirs[i].size();
      for (std::size_t k = 0; same && k < ours[i].size(); ++k)
        same = Near(ours[i][k].first, theirs[i][k].first) && Near(ours[i][k].second, theirs[i][k].second);
      ++compared;
    }
    // bad is raised for each differing drawing, but only the first five are reported.
    if (!same && ++bad <= 5) ADD_FAILURE() << path << ": " << ours.size() << " lines against " << theirs.size();
  }
  EXPECT_EQ(bad, 0);
  // Drawings that are skipped do not fail, so these lower limits keep the test from passing with
  // almost nothing compared.
  EXPECT_GT(drawings, 50u);
  EXPECT_GT(compared, 1000u);
}

}  // namespace
