// The IHO S-58 test cells, made into chart containers by the import's reader and writer: each
// cell's coverage against GDAL's union of its coverage polygons (M_COVR, CATCOV 1), and the
// depth areas of each zone after the merge against GDAL's depth areas (DEPARE) of that zone.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <fstream>
#include <map>
#include <optional>
#include <algorithm>
#include <string>
#include <vector>

#include "Catalog.h"
#include "CellManager.h"
#include "CellTestSupport.h"
#include "FeatureGeometry.h"
#include "MergeDepare.h"
#include "S58Containers.h"
#include "TempFolder.h"
#include "TestData.h"
#include "TestNames.h"

namespace Vyk {
namespace {

namespace fs = std::filesystem;
using CellTest::DifferenceArea;

bool OgrAvailable() { return std::system("ogr2ogr --version > /dev/null 2>&1") == 0; }

// One CSV record split into fields ("" quoting as GDAL writes it).
std::vector<std::string> SplitCsv(const std::string& line) {
  std::vector<std::string> fields(1);
  bool quoted = false;
  for (std::size_t i = 0; i < line.size(); ++i) {
    const char c = line[i];
    if (quoted) {
      if (c == '"' && i + 1 < line.size() && line[i + 1] == '"') {
        fields.back() += '"';
        ++i;
      } else if (c == '"') {
        quoted = false;
      } else {
        fields.back() += c;
      }
    } else if (c == '"') {
      quoted = true;
    } else if (c == ',') {
      fields.emplace_back();
    } else if (c != '\r') {
      fields.back() += c;
    }
  }
  return fields;
}

// The polygons of a POLYGON or MULTIPOLYGON text, each as an area set (first ring outer, the
// others holes).
std::vector<Cad::CAreaSet> ParseWkt(const std::string& wkt) {
  std::vector<Cad::CAreaSet> polygons;
  const bool multi = wkt.rfind("MULTIPOLYGON", 0) == 0;
  const int ringDepth = multi ? 3 : 2;
  int depth = 0;
  std::string number;
  std::vector<double> values;
  for (char c : wkt) {
    if (c == '(') {
      ++depth;
      if (depth == ringDepth - 1) polygons.emplace_back();
      if (depth == ringDepth) values.clear();
    } else if (c == ')' || c == ',' || c == ' ') {
      if (!number.empty()) values.push_back(std::strtod(number.c_str(), nullptr));
      number.clear();
      if (c == ')') {
        if (depth == ringDepth) {
          Cad::Ring ring;
          for (std::size_t i = 0; i + 1 < values.size(); i += 2) ring.points.push_back({values[i], values[i + 1]});
          ring.hole = !polygons.back().rings.empty();
          polygons.back().rings.push_back(ring);
        }
        --depth;
      }
    } else if (depth == ringDepth) {
      number += c;
    }
  }
  return polygons;
}

struct OgrFeature {
  std::map<std::string, std::string> fields;
  std::vector<Cad::CAreaSet> polygons;
};

// The features of one layer as GDAL reads the cell; none when GDAL refuses the cell.
std::optional<std::vector<OgrFeature>> OgrLayer(const fs::path& cell, const std::string& layer, const fs::path& folder) {
  const fs::path csv = folder / (layer + ".csv");
  fs::remove(csv);
  const std::string command = "ogr2ogr -oo UPDATES=IGNORE -f CSV '" + csv.string() + "' '" + cell.string() + "' " +
                              layer + " -lco GEOMETRY=AS_WKT > /dev/null 2>&1";
  std::vector<OgrFeature> features;
  if (std::system(command.c_str()) != 0) return std::nullopt;
  std::ifstream in(csv);
  std::string line;
  std::getline(in, line);
  const auto header = SplitCsv(line);
  while (std::getline(in, line)) {
    // A WKT field can run over several physical lines only when quoted text holds line breaks;
    // the geometry never does, and the depth layers carry no free text.
    const auto fields = SplitCsv(line);
    OgrFeature feature;
    for (std::size_t i = 0; i < header.size() && i < fields.size(); ++i) feature.fields[header[i]] = fields[i];
    feature.polygons = ParseWkt(feature.fields["WKT"]);
    features.push_back(std::move(feature));
  }
  return features;
}

Cad::CAreaSet Union(const std::vector<Cad::CAreaSet>& parts) {
  Cad::CAreaSet result;
  for (const auto& part : parts) {
    Cad::CAreaSet single;
    Cad::CombineAreaSets(Cad::AreaSetUnion, part, Cad::CAreaSet(), single, false);
    Cad::CombineAreaSets(Cad::AreaSetUnion, result, single, result, false);
  }
  return result;
}

// The rings of an area, its edges chained end to start whatever their stored order. Containers
// keep an area whose edges were not in ring order as one list of all its edges; the kernel's
// ring assembly puts them in order before drawing. The merge's task is to keep each area in its
// zone, which this checks without that assembly.
Cad::CAreaSet ChainedAreaSet(const S57::CArea& area) {
  std::vector<std::vector<Cad::Point>> pieces;
  for (const auto& ring : area.rings)
    for (const auto& ref : ring) {
      if (!ref.edge || !ref.edge->startNode || !ref.edge->endNode) continue;
      std::vector<Cad::Point> piece{{ref.edge->startNode->x, ref.edge->startNode->y}};
      piece.insert(piece.end(), ref.edge->points.begin(), ref.edge->points.end());
      piece.push_back({ref.edge->endNode->x, ref.edge->endNode->y});
      if (ref.orientation == S57::OrientationReverse) std::reverse(piece.begin(), piece.end());
      pieces.push_back(std::move(piece));
    }
  Cad::CAreaSet set;
  std::vector<bool> used(pieces.size(), false);
  for (std::size_t start = 0; start < pieces.size(); ++start) {
    if (used[start]) continue;
    used[start] = true;
    std::vector<Cad::Point> ring = pieces[start];
    for (bool extended = true; extended && !(ring.size() > 2 && ring.front() == ring.back());) {
      extended = false;
      for (std::size_t k = 0; k < pieces.size(); ++k) {
        if (used[k]) continue;
        if (pieces[k].front() == ring.back()) {
          ring.insert(ring.end(), pieces[k].begin() + 1, pieces[k].end());
        } else if (pieces[k].back() == ring.back()) {
          ring.insert(ring.end(), pieces[k].rbegin() + 1, pieces[k].rend());
        } else {
          continue;
        }
        used[k] = extended = true;
        break;
      }
    }
    set.rings.push_back({ring, !set.rings.empty(), false});
  }
  return set;
}

struct BaseCell {
  std::string name;
  fs::path path;
};

void PrintTo(const BaseCell& c, std::ostream* out) { *out << c.name; }

std::vector<BaseCell> BaseCells() {
  std::vector<BaseCell> cells;
  for (const auto& entry : fs::recursive_directory_iterator(Vyk::Test::TestDataFile("s57/S-58"))) {
    if (entry.path().extension() != ".000") continue;
    std::string name = entry.path().stem().string();
    const std::string folder = entry.path().parent_path().filename().string();
    if (folder.rfind("case", 0) == 0) name += "_" + folder;
    cells.push_back({name, entry.path()});
  }
  std::sort(cells.begin(), cells.end(), [](const BaseCell& a, const BaseCell& b) { return a.name < b.name; });
  return cells;
}

class S58Cells : public ::testing::TestWithParam<BaseCell> {
 protected:
  void SetUp() override {
    CNotifier::ResetInstance();
    S57::CCatalog::ResetInstance();
    S57::CCatalog::Instance()->ReadGdalCatalogs(Vyk::Test::TestDataFile("s57catalog"));
  }
  void TearDown() override {
    S57::CCatalog::ResetInstance();
    CNotifier::ResetInstance();
  }
  // The container of this cell in the test's folder; empty when the import refuses the cell.
  fs::path Container() {
    fs::create_directories(m_folder.Path() / "s58" / GetParam().name);
    fs::copy_file(GetParam().path, m_folder.Path() / "s58" / GetParam().name / GetParam().path.filename());
    const auto made = CellTest::MakeS58Containers(m_folder.Path() / "s58", m_folder.Path());
    return made.empty() ? fs::path() : made.front().container;
  }
  Vyk::Test::CTempFolder m_folder{"s58cells"};
};

TEST_P(S58Cells, CoverageIsGdalsUnionOfTheCoveragePolygons) {
  if (!OgrAvailable()) GTEST_SKIP() << "ogr2ogr (gdal-bin) is not installed";
  const fs::path container = Container();
  if (container.empty()) GTEST_SKIP() << "the import refuses this cell";
  const auto gdal = OgrLayer(GetParam().path, "M_COVR", m_folder.Path());
  if (!gdal) GTEST_SKIP() << "GDAL refuses this cell";
  std::vector<Cad::CAreaSet> polygons;
  for (const auto& feature : *gdal)
    if (feature.fields.at("CATCOV") == "1")
      polygons.insert(polygons.end(), feature.polygons.begin(), feature.polygons.end());
  const Cad::CAreaSet expected = Union(polygons);

  CellTest::CRecorder recorder;
  S57::CCellManager manager;
  const auto entry = manager.PrepareCell(container);
  manager.LoadCell(entry);
  ASSERT_EQ(recorder.Count("CELL_LOAD_FAILED"), 0);
  if (polygons.empty()) {
    EXPECT_EQ(recorder.Count("CELL_NO_COVERAGE"), entry->IsProductSpec200() ? 0 : 1);
    return;
  }
  EXPECT_EQ(recorder.Count("CELL_NO_COVERAGE"), 0);
  const double area = CellTest::AbsArea(expected);
  ASSERT_GT(area, 0);
  EXPECT_LT(DifferenceArea(entry->coverage, expected), area * 1e-6);
}

TEST_P(S58Cells, EachZonesMergedDepthAreasCoverGdalsDepthAreasOfThatZone) {
  if (!OgrAvailable()) GTEST_SKIP() << "ogr2ogr (gdal-bin) is not installed";
  const fs::path container = Container();
  if (container.empty()) GTEST_SKIP() << "the import refuses this cell";
  const auto layer = OgrLayer(GetParam().path, "DEPARE", m_folder.Path());
  if (!layer) GTEST_SKIP() << "GDAL refuses this cell";
  const auto& gdal = *layer;
  if (gdal.empty()) GTEST_SKIP() << "no depth areas";

  const CKernelSettings settings;
  S57::CMergeDepare merge;
  merge.AddSettingsSource(&settings);
  merge.RecomputeZoneBoundaries();
  S57::CCellManager manager;
  manager.AddCustomizer(&merge);
  const auto entry = manager.PrepareCell(container);
  manager.LoadCell(entry);
  ASSERT_TRUE(S57::CCellManager::IsLoaded(*entry));

  // The zone of a depth range, worked out here from the default limits 0, 2, 10 and 20.
  const std::vector<float> limits = {0, 2, 10, 20};
  const auto zone = [&](const std::string& drval1, const std::string& drval2) {
    const float d1 = drval1.empty() ? -1.0f : S57::Round3(std::strtof(drval1.c_str(), nullptr));
    const float d2 = drval2.empty() ? d1 + 0.01f : S57::Round3(std::strtof(drval2.c_str(), nullptr));
    int key = 0;
    for (float limit : limits) key += limit < d1;
    for (float limit : limits) key += limit == d1 && d2 != d1;
    return key;
  };
  std::map<int, std::vector<Cad::CAreaSet>> expected, actual;
  for (const auto& feature : gdal)
    for (const auto& polygon : feature.polygons)
      expected[zone(feature.fields.at("DRVAL1"), feature.fields.at("DRVAL2"))].push_back(polygon);
  for (const auto& feature : entry->children) {
    const auto* area = dynamic_cast<const S57::CArea*>(feature.get());
    if (!area || area->objectClass != 42) continue;
    actual[merge.ZoneKey(*area)].push_back(ChainedAreaSet(*area));
  }
  ASSERT_EQ(expected.size(), actual.size());
  for (const auto& [key, polygons] : expected) {
    SCOPED_TRACE("zone " + std::to_string(key));
    const Cad::CAreaSet want = Union(polygons);
    EXPECT_LT(DifferenceArea(Union(actual[key]), want), CellTest::AbsArea(want) * 1e-6 + 1e-14);
  }
}

INSTANTIATE_TEST_SUITE_P(S58, S58Cells, ::testing::ValuesIn(BaseCells()), Vyk::Test::NameOfCase());

}  // namespace
}  // namespace Vyk
