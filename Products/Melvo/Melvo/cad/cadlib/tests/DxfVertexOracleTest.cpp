// The DXF reader's lines and points against GDAL's DXF driver (`ogrinfo -al`, blocks not
// inlined) on LibreCAD's part library: every LINE and POINT entity with a handle, matched by
// handle, has the same vertices. Runs when the library and ogrinfo are installed (the set-up
// script installs both).
#include "DxfReader.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace Vyk::CadLib {
namespace {

namespace fs = std::filesystem;
using namespace Vyk::Cad;

// One entity as ogrinfo prints it. The handle stays hexadecimal text until the test converts it,
// and a feature left without a handle or points is passed over there.
struct sOgrFeature {
  std::string handle, subclasses;
  std::vector<Point> points;
};

// The coordinates in "LINESTRING Z (x y z,x y z)" or "POINT (x y)".
std::vector<Point> ParseGeometry(const std::string& text) {
  std::vector<Point> points;
  // The first opening and the last closing bracket bound the coordinate list; text without both
  // gives no points.
  const auto open = text.find('('), close = text.rfind(')');
  if (open == std::string::npos || close == std::string::npos) return points;
  std::stringstream list(text.substr(open + 1, close - open - 1));
  // "LINESTRING Z (0 0 0,10 5 0)" splits at its comma into "0 0 0" and "10 5 0" and gives (0, 0)
  // and (10, 5). The third number is left unread, so heights play no part in the comparison.
  for (std::string item; std::getline(list, item, ',');) {
    std::istringstream values(item);
    // ogrinfo writes a decimal point, so the classic locale keeps a global locale with a decimal
    // comma from cutting numbers short.
    values.imbue(std::locale::classic());
    Point p;
    if (values >> p.x >> p.y) points.push_back(p);
  }
  return points;
}

std::vector<sOgrFeature> OgrFeatures(const std::string& path) {
  std::vector<sOgrFeature> features;
  // The path goes to the shell between single quotes, and a quote inside it would end the argument
  // early; such a file yields no features.
  if (path.find('\'') != std::string::npos) return features;
  const std::string command = "ogrinfo -al -q -ro --config DXF_INLINE_BLOCKS FALSE '" + path + "' 2>/dev/null";
  std::FILE* pipe = ::popen(command.c_str(), "r");
  if (!pipe) return features;
  char buffer[1 << 16];
  while (std::fgets(buffer, sizeof buffer, pipe)) {
    std::string line(buffer);
    while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) line.pop_back();
    // Each feature opens with this heading, and the lines after it fill the newest entry. Output
    // before the first heading is ignored.
    if (line.rfind("OGRFeature(entities)", 0) == 0) {
      features.emplace_back();
    } else if (!features.empty()) {
      // With a start position of 0, rfind can only match at the beginning of the line.
      const auto value = [&](const char* key) -> bool {
        return line.rfind(key, 0) == 0;
      };
      // The offsets 26 and 24 are the lengths of the two prefixes, so a changed prefix needs its
      // offset changed too.
      if (value("  EntityHandle (String) = "))
        features.back().handle = line.substr(26);
      else if (value("  SubClasses (String) = "))
        features.back().subclasses = line.substr(24);
      else if (value("  LINESTRING") || value("  POINT"))
        features.back().points = ParseGeometry(line);
    }
  }
  ::pclose(pipe);
  return features;
}

TEST(DxfVertexOracle, LinesAndPointsMatchGdalsReadingOfThePartLibrary) {
  const char* library = "/usr/share/librecad/library";
  if (!fs::is_directory(library)) GTEST_SKIP() << library << " is not installed (librecad-data)";
  if (std::system("ogrinfo --version > /dev/null 2>&1") != 0) GTEST_SKIP() << "ogrinfo is not installed (gdal-bin)";
  std::vector<std::string> files;
  for (const auto& entry : fs::recursive_directory_iterator(library))
    if (entry.is_regular_file() && entry.path().extension() == ".dxf") files.push_back(entry.path().string());
  // Directory iteration has no fixed order; sorting makes the sample of every third file below
  // repeatable.
  std::sort(files.begin(), files.end());

  int lines = 0, points = 0;
  for (std::size_t i = 0; i < files.size(); i += 3) {
    const std::string& path = files[i];
    SCOPED_TRACE(path);
    CCadFile file;
    CDxfReader reader;
    if (!reader.Read(path, file)) continue;  // no layers: nothing to compare
    // The pointers belong to the layers of `file`, so the map must not outlive it.
    std::map<uint32_t, const CPrimitive*> byHandle;
    for (const auto& [key, layer] : file.layers)
      for (const auto& child : layer->children) byHandle[static_cast<uint32_t>(child->identifier)] = child.get();
    for (const sOgrFeature& f : OgrFeatures(path)) {
      // "AcDbPolyline" does not contain "AcDbLine", so polylines are not taken for lines.
      const bool line = f.subclasses.find("AcDbLine") != std::string::npos;
      const bool point = f.subclasses.find("AcDbPoint") != std::string::npos;
      if ((!line && !point) || f.handle.empty() || f.points.empty()) continue;
      // Handles are hexadecimal: "1F" looks up identifier 31.
      const auto it = byHandle.find(static_cast<uint32_t>(std::stoul(f.handle, nullptr, 16)));
      ASSERT_NE(it, byHandle.end()) << "handle " << f.handle;
      // The tolerance is relative with a floor: 0.005 at a coordinate of 5000000, and 1e-9 for
      // values of 1 or less.
      auto near = [](const Point& a, const Point& b) {
        return std::fabs(a.x - b.x) <= 1e-9 * std::max(1.0, std::fabs(b.x)) &&
               std::fabs(a.y - b.y) <= 1e-9 * std::max(1.0, std::fabs(b.y));
      };
      if (line) {
        const auto* ours = dynamic_cast<const CLine*>(it->second);
        ASSERT_NE(ours, nullptr) << "handle " << f.handle;
        // Equal sizes are asserted first because the loop indexes both lists by the same k.
        ASSERT_EQ(ours->points.size(), f.points.size()) << "handle " << f.handle;
        for (std::size_t k = 0; k < f.points.size(); ++k)
          EXPECT_TRUE(near(ours->points[k], f.points[k])) << "handle " << f.handle << " vertex " << k;
        ++lines;
      } else {
        const auto* ours = dynamic_cast<const CPoint*>(it->second);
        ASSERT_NE(ours, nullptr) << "handle " << f.handle;
        EXPECT_TRUE(near({ours->x, ours->y}, f.points[0])) << "handle " << f.handle;
        ++points;
      }
    }
  }
  // Without this floor the test would pass when ogrinfo printed nothing that could be compared.
  EXPECT_GT(lines, 5000);
  RecordProperty("lines", lines);
  RecordProperty("points", points);
}

}  // namespace
}  // namespace Vyk::CadLib
