// The CUBE grid driver over terrain models: the settings mapping, the part layout and Z order,
// the writer's call sequence (recorded), which soundings are offered, the surface it writes on
// synthetic seabeds, progress and stop, and worker threads against the single-thread run.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <functional>
#include <map>
#include <random>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "Cube.h"
#include "FileException.h"
#include "TempFolder.h"
#include "VykCube.h"
#include "ZLD.h"
#include "ZLDIterator.h"

using namespace Vyk;
using VYK::ZLD2::CZLD;

namespace {

// Records every writer call as a line of text (doubles in hexadecimal, so two runs compare
// exactly) and keeps the nodes and hypotheses for the checks.
class CRecordingWriter : public CVykCubePointWriter {
 public:
  struct sNode {
    double x, y, depth, ratio, uncertainty;
    int count;
    int part;
  };
  struct sHypotheses {
    int n, chosen;
    std::vector<double> depths, uncertainties;
    std::vector<int> counts;  // max(n, chosen + 1) entries: what a writer may read
  };

  bool Begin(const CRealRectPosUp& a, bool withHypotheses) override {
    area = a;
    Log("Begin %a %a %a %a %d", a.x1, a.y1, a.x2, a.y2, withHypotheses);
    return true;
  }
  bool End() override {
    Log("End");
    ++ends;
    return true;
  }
  bool SetOrigin(double x, double y) override {
    origins.emplace_back(x, y);
    Log("SetOrigin %a %a", x, y);
    return true;
  }
  bool SetGridSize(int columns, int rows) override {
    sizes.emplace_back(columns, rows);
    Log("SetGridSize %d %d", columns, rows);
    return true;
  }
  bool EndPart(const CRealRectPosUp& r) override {
    endParts.push_back(r);
    Log("EndPart %a %a %a %a", r.x1, r.y1, r.x2, r.y2);
    return true;
  }
  bool WriteNode(double x, double y, double depth, double ratio, double uncertainty, int count) override {
    nodes.push_back({x, y, depth, ratio, uncertainty, count, static_cast<int>(origins.size()) - 1});
    Log("WriteNode %a %a %a %a %a %d", x, y, depth, ratio, uncertainty, count);
    return static_cast<int>(nodes.size()) != failAtNode;
  }
  bool WriteHypotheses(int n, int chosen, const double* d, const double* u, const int* c) override {
    const int readable = std::max(n, chosen + 1);
    hypotheses.push_back({n, chosen, {d, d + readable}, {u, u + readable}, {c, c + readable}});
    std::string line = "WriteHypotheses " + std::to_string(n) + " " + std::to_string(chosen);
    for (int i = 0; i < readable; ++i) line += Format(" %a/%a/%d", d[i], u[i], c[i]);
    log.push_back(line);
    return true;
  }

  std::vector<std::string> Calls() const {  // the log without arguments
    std::vector<std::string> out;
    for (const std::string& l : log) out.push_back(l.substr(0, l.find(' ')));
    return out;
  }

  CRealRectPosUp area;
  std::vector<std::pair<double, double>> origins;
  std::vector<std::pair<int, int>> sizes;
  std::vector<CRealRectPosUp> endParts;
  std::vector<sNode> nodes;
  std::vector<sHypotheses> hypotheses;
  std::vector<std::string> log;
  int ends = 0;
  int failAtNode = -1;

 private:
  template <class... A>
  static std::string Format(const char* f, A... a) {
    char buffer[256];
    std::snprintf(buffer, sizeof buffer, f, a...);
    return buffer;
  }
  template <class... A>
  void Log(const char* f, A... a) {
    log.push_back(Format(f, a...));
  }
};

class CRecordingProgress : public IProgress {
 public:
  bool Update(ProgressInfo info) override {
    fractions.push_back(info.fraction);
    statuses.push_back(info.status);
    return static_cast<int>(statuses.size()) < stopAt;
  }
  std::vector<double> fractions;
  std::vector<std::string> statuses;
  int stopAt = 1 << 30;
};

// A terrain model in a temporary folder; TPE values in metres (stored in hundredths).
struct Survey {
  Test::CTempFolder folder{"cubetest"};
  CZLD model;
  Survey() { EXPECT_TRUE(model.Create(folder.File("survey.zld"))); }
  void Add(double x, double y, double z, double tpeH = 0.3, double tpeV = 0.2, int flags = 0) {
    const uint32_t quality = static_cast<uint32_t>(static_cast<uint16_t>(std::lround(tpeV * 100))) << 16 |
                             static_cast<uint16_t>(std::lround(tpeH * 100));
    ASSERT_TRUE(model.AddSounding(x, y, z, &quality, -1, 0, 0, flags));
  }
};

// One sounding at the centre of every 1 m cell of a 300 x 100 m survey, its depth telling the
// cell: every node then holds exactly its own cell's sounding.
double CellDepth(int i, int j) { return -(10.0 + i * 0.01 + j * 0.0001); }
void FillCellCentres(Survey& s, int columns = 300, int rows = 100) {
  for (int j = 0; j < rows; ++j)
    for (int i = 0; i < columns; ++i) s.Add(i + 0.5, j + 0.5, CellDepth(i, j));
}

// A flat seabed at -20 m, 16 (density) soundings per square metre at random positions, vertical noise
// matching TPE_v 0.2 m (sigma 0.102 m), TPE_h 0.3 m; `spikes` of the soundings are 2 to 10 m
// shoal.
constexpr double kSeabed = -20.0;
void FillFlatSeabed(Survey& s, double width, double height, double spikes, unsigned seed = 11, int density = 16) {
  std::mt19937 random(seed);
  std::uniform_real_distribution<double> unit(0.0, 1.0);
  std::normal_distribution<double> noise(0.0, 0.2 / 1.95996428539);
  const int n = static_cast<int>(width * height * density);
  for (int k = 0; k < n; ++k) {
    const double x = unit(random) * width, y = unit(random) * height;
    double z = kSeabed + noise(random);
    if (unit(random) < spikes) z += 2.0 + 8.0 * unit(random);
    s.Add(x, y, z);
  }
}

std::string Join(const std::vector<std::string>& lines) {
  std::string out;
  for (const std::string& l : lines) out += l + "\n";
  return out;
}

TEST(CubeSettings, RangeMapping) {
  struct Case {
    const char* what;
    std::function<void(CubeSettings&)> set;
    std::function<double(const sCubeParam&)> get;
    double expected;
  } cases[] = {
      {"method 0", [](CubeSettings& s) { s.method = 0; }, [](const sCubeParam& p) { return p.method; }, 0},
      {"method 1", [](CubeSettings& s) { s.method = 1; }, [](const sCubeParam& p) { return p.method; }, 1},
      {"method 2", [](CubeSettings& s) { s.method = 2; }, [](const sCubeParam& p) { return p.method; }, 2},
      {"method 3", [](CubeSettings& s) { s.method = 3; }, [](const sCubeParam& p) { return p.method; }, 3},
      {"method 4", [](CubeSettings& s) { s.method = 4; }, [](const sCubeParam& p) { return p.method; }, 1},
      {"method -1", [](CubeSettings& s) { s.method = -1; }, [](const sCubeParam& p) { return p.method; }, 1},
      {"confidence 0", [](CubeSettings& s) { s.confidence = 0; }, [](const sCubeParam& p) { return p.confidenceScale; }, 1.0},
      {"confidence 1", [](CubeSettings& s) { s.confidence = 1; }, [](const sCubeParam& p) { return p.confidenceScale; }, 1.69},
      {"confidence 2", [](CubeSettings& s) { s.confidence = 2; }, [](const sCubeParam& p) { return p.confidenceScale; }, 1.96},
      {"confidence 3", [](CubeSettings& s) { s.confidence = 3; }, [](const sCubeParam& p) { return p.confidenceScale; }, 2.56},
      {"confidence 7", [](CubeSettings& s) { s.confidence = 7; }, [](const sCubeParam& p) { return p.confidenceScale; }, 1.96},
      {"capture 20 %", [](CubeSettings& s) { s.captureDistance = 20; }, [](const sCubeParam& p) { return p.captureScale; }, 0.2},
      {"capture 100 %", [](CubeSettings& s) { s.captureDistance = 100; }, [](const sCubeParam& p) { return p.captureScale; }, 1.0},
      {"capture 0.5 %: default", [](CubeSettings& s) { s.captureDistance = 0.5; }, [](const sCubeParam& p) { return p.captureScale; }, 0.05},
      {"capture 101 %: default", [](CubeSettings& s) { s.captureDistance = 101; }, [](const sCubeParam& p) { return p.captureScale; }, 0.05},
      {"queue 7 (settings default)", [](CubeSettings&) {}, [](const sCubeParam& p) { return p.queueLength; }, 7},
      {"queue 3", [](CubeSettings& s) { s.queueLength = 3; }, [](const sCubeParam& p) { return p.queueLength; }, 3},
      {"queue 101", [](CubeSettings& s) { s.queueLength = 101; }, [](const sCubeParam& p) { return p.queueLength; }, 101},
      {"queue 2: default", [](CubeSettings& s) { s.queueLength = 2; }, [](const sCubeParam& p) { return p.queueLength; }, 11},
      {"queue 102: default", [](CubeSettings& s) { s.queueLength = 102; }, [](const sCubeParam& p) { return p.queueLength; }, 11},
      {"exponent 4", [](CubeSettings& s) { s.distanceExponent = 4; }, [](const sCubeParam& p) { return p.distanceExponent; }, 4},
      {"exponent 4: inverse", [](CubeSettings& s) { s.distanceExponent = 4; }, [](const sCubeParam& p) { return p.inverseDistanceExponent; }, 0.25},
      {"exponent 4: variance scale", [](CubeSettings& s) { s.distanceExponent = 4; }, [](const sCubeParam& p) { return p.varianceScale; }, 16.0},
      {"exponent 0.9: default", [](CubeSettings& s) { s.distanceExponent = 0.9; }, [](const sCubeParam& p) { return p.inverseDistanceExponent; }, 0.5},
      {"discount 0.9", [](CubeSettings& s) { s.discount = 0.9; }, [](const sCubeParam& p) { return p.discount; }, 0.9},
      {"discount 0.79: default", [](CubeSettings& s) { s.discount = 0.79; }, [](const sCubeParam& p) { return p.discount; }, 1.0},
      {"Bayes offset 10", [](CubeSettings& s) { s.bayesOffset = 10; }, [](const sCubeParam& p) { return p.bayesOffset; }, 10},
      {"Bayes offset 11: default", [](CubeSettings& s) { s.bayesOffset = 11; }, [](const sCubeParam& p) { return p.bayesOffset; }, 4},
      {"threshold 0.001", [](CubeSettings& s) { s.bayesThreshold = 0.001; }, [](const sCubeParam& p) { return p.bayesThreshold; }, 0.001},
      {"threshold 0.0009: default", [](CubeSettings& s) { s.bayesThreshold = 0.0009; }, [](const sCubeParam& p) { return p.bayesThreshold; }, 0.135},
      {"run length 10", [](CubeSettings& s) { s.runLengthLimit = 10; }, [](const sCubeParam& p) { return p.runLengthLimit; }, 10},
      {"run length 0: default", [](CubeSettings& s) { s.runLengthLimit = 0; }, [](const sCubeParam& p) { return p.runLengthLimit; }, 5},
      {"min context 3 (settings default)", [](CubeSettings&) {}, [](const sCubeParam& p) { return p.minContext; }, 3},
      {"min context 1001: default", [](CubeSettings& s) { s.minContext = 1001; }, [](const sCubeParam& p) { return p.minContext; }, 5.0 / 0.5},
      {"max context 3000", [](CubeSettings& s) { s.maxContext = 3000; }, [](const sCubeParam& p) { return p.maxContext; }, 3000},
      {"max context -1: default", [](CubeSettings& s) { s.maxContext = -1; }, [](const sCubeParam& p) { return p.maxContext; }, 10.0 / 0.5},
      {"blunder minimum 0.5: default", [](CubeSettings& s) { s.blunderMin = 0.5; }, [](const sCubeParam& p) { return p.blunderMin; }, 10},
      {"blunder fraction 1", [](CubeSettings& s) { s.blunderFraction = 1; }, [](const sCubeParam& p) { return p.blunderFraction; }, 1},
      {"blunder scalar 11: default", [](CubeSettings& s) { s.blunderScalar = 11; }, [](const sCubeParam& p) { return p.blunderScalar; }, 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    CubeSettings settings;
    c.set(settings);
    sCubeParam* p = cube_param_init(3, 0.5, 0.5);
    ASSERT_TRUE(p);
    settings.ApplyTo(*p);
    EXPECT_NEAR(c.get(*p), c.expected, 1e-6 * std::max(1.0, std::fabs(c.expected)));
    cube_free(p);
  }
}

TEST(VykCubeLayout, PartsAndSizes) {
  struct Case {
    const char* what;
    double minX, minY, maxX, maxY, cell;
    int across, down, columns, rows;
    double west, north, east, south;
  } cases[] = {
      {"300 x 100 cells", 0, 0, 300, 100, 1, 3, 1, 104, 104, 0, 100, 300, 0},
      {"edges snap outward", 0.3, 0.2, 299.7, 99.9, 1, 3, 1, 104, 104, 0, 100, 300, 0},
      {"east edge just past a cell", 0, 0, 300.5, 100, 1, 3, 1, 105, 104, 0, 100, 301, 0},
      {"narrower than a cell", 5.3, 2.0, 5.3, 9.5, 1, 1, 1, 5, 12, 5, 10, 6, 2},
      {"one point", 5.5, 5.5, 5.5, 5.5, 1, 1, 1, 5, 5, 5, 6, 6, 5},
      {"two metre cells", -256, 0, 0, 256, 2, 1, 1, 132, 132, -256, 256, 0, 0},
      {"long and thin", 0, 0, 1000, 10, 0.5, 16, 1, 129, 24, 0, 10, 1000, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    VykCube::sLayout l;
    ASSERT_TRUE(VykCube::ComputeLayout(c.minX, c.minY, c.maxX, c.maxY, c.cell, l));
    EXPECT_EQ(l.across, c.across);
    EXPECT_EQ(l.down, c.down);
    EXPECT_EQ(l.columns, c.columns);
    EXPECT_EQ(l.rows, c.rows);
    EXPECT_EQ(l.area, CRealRectPosUp(c.west, c.north, c.east, c.south));
  }
  VykCube::sLayout l;
  for (double cell : {0.0, -1.0, std::nan("")}) EXPECT_FALSE(VykCube::ComputeLayout(0, 0, 10, 10, cell, l));
  EXPECT_FALSE(VykCube::ComputeLayout(0, 0, 1e12, 1e12, 1e-3, l));  // too many parts
  EXPECT_FALSE(VykCube::ComputeLayout(0, 0, 128.0 * 4097, 128.0 * 4096, 1.0, l));
  EXPECT_TRUE(VykCube::ComputeLayout(0, 0, 128.0 * 4096, 128.0 * 4096, 1.0, l));
}

TEST(VykCubeLayout, ZOrder) {
  using P = std::vector<std::pair<int, int>>;
  EXPECT_EQ(VykCube::ZOrder(3, 3), (P{{0, 0}, {1, 0}, {0, 1}, {1, 1}, {2, 0}, {2, 1}, {0, 2}, {1, 2}, {2, 2}}));
  EXPECT_EQ(VykCube::ZOrder(4, 1), (P{{0, 0}, {1, 0}, {2, 0}, {3, 0}}));
  EXPECT_EQ(VykCube::ZOrder(1, 3), (P{{0, 0}, {0, 1}, {0, 2}}));
  EXPECT_EQ(VykCube::ZOrder(4, 2), (P{{0, 0}, {1, 0}, {0, 1}, {1, 1}, {2, 0}, {3, 0}, {2, 1}, {3, 1}}));
  EXPECT_EQ(VykCube::ZOrder(1, 1), (P{{0, 0}}));
  EXPECT_EQ(VykCube::ZOrder(100000, 1).size(), 100000u);
}

// One part: the call sequence, the origin and grid size, and only inner nodes written.
TEST(VykCubeRun, SinglePartCallSequence) {
  Survey s;
  for (double y = 0.1; y < 10; y += 0.25)
    for (double x = 0.1; x < 20; x += 0.25) s.Add(x, y, kSeabed);
  VykCube cube;
  cube.SetCellSize(1.0);
  CRecordingWriter w;
  ASSERT_TRUE(cube.Run(s.model, nullptr, w, nullptr));

  std::vector<std::string> expected = {"Begin", "SetOrigin", "SetGridSize"};
  expected.insert(expected.end(), 200, "WriteNode");
  expected.insert(expected.end(), {"EndPart", "End"});
  EXPECT_EQ(w.Calls(), expected);
  EXPECT_EQ(w.area, CRealRectPosUp(0, 10, 20, 0));
  EXPECT_EQ(w.origins, (std::vector<std::pair<double, double>>{{-1.5, 11.5}}));
  EXPECT_EQ(w.sizes, (std::vector<std::pair<int, int>>{{24, 14}}));
  // The part's rectangle, from the origin to origin + size in cells widened by half a cell
  // (-2, 12, 23, -3), shrunk by two cells.
  EXPECT_EQ(w.endParts[0], CRealRectPosUp(0, 10, 21, -1));
  // Row by row from the north, west to east, each cell's centre once.
  for (std::size_t k = 0; k < w.nodes.size(); ++k) {
    SCOPED_TRACE(k);
    EXPECT_EQ(w.nodes[k].x, 0.5 + static_cast<double>(k % 20));
    EXPECT_EQ(w.nodes[k].y, 9.5 - static_cast<double>(k / 20));
    EXPECT_NEAR(w.nodes[k].depth, kSeabed, 1e-5);
    EXPECT_EQ(w.nodes[k].ratio, 0.0);
    EXPECT_GT(w.nodes[k].count, 1);
  }
}

// 300 x 100 cells: three parts of 104 x 104 nodes whose inner nodes cover every cell once.
TEST(VykCubeRun, PartsCoverEveryCellOnce) {
  Survey s;
  FillCellCentres(s);
  VykCube cube;
  cube.SetCellSize(1.0);
  CRecordingWriter w;
  ASSERT_TRUE(cube.Run(s.model, nullptr, w, nullptr));
  EXPECT_EQ(cube.GetPartsAcross(), 3);
  EXPECT_EQ(cube.GetPartsDown(), 1);
  EXPECT_EQ(w.origins, (std::vector<std::pair<double, double>>{{-1.5, 101.5}, {98.5, 101.5}, {198.5, 101.5}}));
  EXPECT_EQ(w.sizes, (std::vector<std::pair<int, int>>(3, {104, 104})));
  EXPECT_EQ(w.endParts.size(), 3u);
  ASSERT_EQ(w.nodes.size(), 30000u);
  std::map<std::pair<int, int>, int> seen;
  for (const auto& n : w.nodes) {
    const int i = static_cast<int>(std::floor(n.x)), j = static_cast<int>(std::floor(n.y));
    ASSERT_EQ(n.x, i + 0.5);
    ASSERT_EQ(n.y, j + 0.5);
    ASSERT_EQ(++seen[std::make_pair(i, j)], 1) << i << "," << j;
    ASSERT_EQ(n.part, i / 100);
    ASSERT_NEAR(n.depth, CellDepth(i, j), 1e-5);
    ASSERT_EQ(n.count, 1);
  }
}

// The east and north edges snap up: soundings in the last partial cell are written, and a
// survey narrower than a cell still gets a part.
TEST(VykCubeRun, PartialEdgeCellsAndNarrowSurveys) {
  Survey s;
  for (int j = 0; j < 10; ++j) s.Add(5.3, j + 0.5, kSeabed);  // x: one column, 0.2 m from a node
  VykCube cube;
  cube.SetCellSize(1.0);
  CRecordingWriter w;
  ASSERT_TRUE(cube.Run(s.model, nullptr, w, nullptr));
  EXPECT_EQ(w.area, CRealRectPosUp(5, 10, 6, 0));
  ASSERT_EQ(w.nodes.size(), 10u);
  for (const auto& n : w.nodes) EXPECT_EQ(n.x, 5.5);
}

// TPE values become variances as (TPE_h / 2.44774794454)^2 and (TPE_v / 1.95996428539)^2: the
// horizontal one sets the radius 2.95 sqrt(h) (1.205 m for TPE_h 1 m: the four neighbours;
// 1.808 m for 1.5 m: the eight), the vertical one the uncertainty at the sounding's own node.
TEST(VykCubeRun, TpeBecomesVariances) {
  Survey s;
  s.Add(0.5, 0.5, -30.0);
  s.Add(20.5, 20.5, -30.0);
  s.Add(5.5, 10.5, -30.0, 1.0, 0.1);
  s.Add(15.5, 10.5, -30.0, 1.5, 0.1);
  VykCube cube;
  cube.SetCellSize(1.0);
  CRecordingWriter w;
  ASSERT_TRUE(cube.Run(s.model, nullptr, w, nullptr));
  int near5 = 0, near15 = 0;
  for (const auto& n : w.nodes) {
    if (std::fabs(n.y - 10.5) > 2) continue;
    if (std::fabs(n.x - 5.5) <= 2) ++near5;
    if (std::fabs(n.x - 15.5) <= 2) ++near15;
    if ((n.x == 5.5 || n.x == 15.5) && n.y == 10.5) {
      EXPECT_NEAR(n.uncertainty, 1.96 * 0.1 / 1.95996428539, 1e-5);
    }
    if (n.x == 6.5 && n.y == 10.5) {  // a metre away: variance (1 + 1) v
      EXPECT_NEAR(n.uncertainty, 1.96 * std::sqrt(2.0) * 0.1 / 1.95996428539, 1e-5);
    }
  }
  EXPECT_EQ(near5, 5);
  EXPECT_EQ(near15, 9);
}

// Soundings without both uncertainties, or rejected, are never offered; a part that received
// nothing writes no node and no EndPart.
TEST(VykCubeRun, OnlyUsableSoundingsAreOffered) {
  Survey s;
  // 3 m apart: a sounding reaches nodes within a metre (radius and capture distance at 20 m).
  s.Add(0.5, 0.5, kSeabed, 0.3, 0.0);
  s.Add(3.5, 0.5, kSeabed, 0.0, 0.2);
  s.Add(6.5, 0.5, kSeabed, 0.3, 0.2, 0x0001);
  s.Add(9.5, 0.5, kSeabed, 0.3, 0.2, 0x0100);  // disabled at import: still seabed data
  VykCube cube;
  cube.SetCellSize(1.0);
  CRecordingWriter w;
  ASSERT_TRUE(cube.Run(s.model, nullptr, w, nullptr));
  // Only the last sounding is used: its node and the node a metre west, at the edge of reach.
  ASSERT_FALSE(w.nodes.empty());
  for (const auto& n : w.nodes) EXPECT_GE(n.x, 8.5);

  Survey none;
  none.Add(0.5, 0.5, kSeabed, 0.3, 0.0);
  none.Add(5.5, 3.5, kSeabed, 0.3, 0.0);
  CRecordingWriter w2;
  ASSERT_TRUE(cube.Run(none.model, nullptr, w2, nullptr));
  EXPECT_EQ(w2.Calls(), (std::vector<std::string>{"Begin", "SetOrigin", "SetGridSize", "End"}));
}

TEST(VykCubeRun, PolygonLimitsSoundingsAndParts) {
  Survey s;
  FillCellCentres(s);
  CRealPolygon polygon;
  polygon.SetRect(10, 10, 50, 50);
  VykCube cube;
  cube.SetCellSize(1.0);
  CRecordingWriter w;
  ASSERT_TRUE(cube.Run(s.model, &polygon, w, nullptr));
  EXPECT_EQ(w.origins.size(), 3u);  // every part is placed
  EXPECT_EQ(w.endParts.size(), 1u);  // only the first meets the polygon
  EXPECT_EQ(w.nodes.size(), 40u * 40u);
  for (const auto& n : w.nodes) EXPECT_TRUE(n.x > 10 && n.x < 50 && n.y > 10 && n.y < 50);
}

// Records the soundings offered to the filter hook, per part (the writer's SetOrigin starts a
// part), and answers with `verdict`.
class CRecordingFilter : public VYK::ZLD2::CZLDIteratorFilter {
 public:
  int Accept(double* x, double* y, double*, double*, double*, double*, int32_t*, int32_t*, int32_t*, uint16_t*, int32_t,
             int) override {
    seen.back().emplace_back(*x, *y);
    return verdict(*x, static_cast<int>(seen.back().size()));
  }
  std::vector<std::vector<std::pair<double, double>>> seen;
  std::function<int(double x, int nth)> verdict = [](double, int) { return 0; };
};

class CPartTrackingWriter : public CRecordingWriter {
 public:
  explicit CPartTrackingWriter(CRecordingFilter& f) : filter(f) {}
  bool SetOrigin(double x, double y) override {
    filter.seen.emplace_back();
    return CRecordingWriter::SetOrigin(x, y);
  }
  CRecordingFilter& filter;
};

// Each part offers the filter exactly the soundings that an iterator limited to the part's
// rectangle returns, edges included as the rectangle's polygon has them.
TEST(VykCubeRun, PartsReadTheirRectangles) {
  Survey s;
  FillCellCentres(s);
  for (double x : {98.0, 103.0, 198.0, 203.0, 102.999999, 98.000001})
    for (double y : {0.5, 50.0, 99.5}) s.Add(x, y, -10.0);
  VykCube cube;
  cube.SetCellSize(1.0);
  CRecordingFilter filter;
  cube.SetFilter(&filter);
  CPartTrackingWriter w(filter);
  ASSERT_TRUE(cube.Run(s.model, nullptr, w, nullptr));
  ASSERT_EQ(filter.seen.size(), 3u);
  for (std::size_t k = 0; k < 3; ++k) {
    SCOPED_TRACE(k);
    const auto [x0, y0] = w.origins[k];
    VYK::ZLD2::CZLDIterator it(s.model);
    it.SetRectangle(CRealRectPosUp(x0 - 0.5, y0 + 0.5, x0 + 104 + 0.5, y0 - 104 - 0.5), false);
    std::vector<std::pair<double, double>> expected;
    VYK::ZLD2::SZLDSounding snd;
    for (bool more = it.First(snd); more; more = it.Next(snd)) expected.emplace_back(snd.x, snd.y);
    auto seen = filter.seen[k];
    std::sort(seen.begin(), seen.end());
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(seen, expected);
  }
}

// The filter hook decides as it does for an iterator: 1 skips a sounding, any other value but 0
// ends the current part's pass, and the run goes on with the next part.
TEST(VykCubeRun, FilterSkipsOrEndsAPartsPass) {
  Survey s;
  FillCellCentres(s);
  VykCube cube;
  cube.SetCellSize(1.0);
  CRecordingFilter skipWest;
  skipWest.verdict = [](double x, int) { return x < 150 ? 1 : 0; };
  cube.SetFilter(&skipWest);
  CPartTrackingWriter w(skipWest);
  ASSERT_TRUE(cube.Run(s.model, nullptr, w, nullptr));
  EXPECT_EQ(w.nodes.size(), 150u * 100u);
  for (const auto& n : w.nodes) ASSERT_GT(n.x, 150);

  CRecordingFilter endAtTenth;
  endAtTenth.verdict = [](double, int nth) { return nth == 10 ? 2 : 0; };
  cube.SetFilter(&endAtTenth);
  CPartTrackingWriter w2(endAtTenth);
  ASSERT_TRUE(cube.Run(s.model, nullptr, w2, nullptr));
  ASSERT_EQ(endAtTenth.seen.size(), 3u);
  for (const auto& part : endAtTenth.seen) EXPECT_EQ(part.size(), 10u);
  EXPECT_EQ(w2.endParts.size(), 3u);  // nine soundings each went in
}

// Five hypotheses at one node; method 0 chooses the one with most soundings (3, but the least
// certain), which sorts last by uncertainty: chosen index 4, three passed.
struct FiveHypotheses : testing::Test {
  Survey s;
  VykCube cube;
  void SetUp() override {
    for (int i = 0; i < 3; ++i) s.Add(5.5, 5.5, -20.0, 0.01, 1.0);
    for (int i = 0; i < 2; ++i) s.Add(5.5, 5.5, -25.0, 0.01, 0.1);
    for (double z : {-30.0, -35.0, -40.0}) s.Add(5.5, 5.5, z, 0.01, 0.1);
    cube.SetCellSize(1.0);
    CubeSettings settings;
    settings.queueLength = 11;
    cube.SetCubeSettings(settings);
  }
};

TEST_F(FiveHypotheses, ChosenIndexAndMaximum) {
  cube.SetHypothesisExport(true, 3);
  CRecordingWriter w;
  ASSERT_TRUE(cube.Run(s.model, nullptr, w, nullptr));
  ASSERT_EQ(w.nodes.size(), 1u);
  EXPECT_NEAR(w.nodes[0].depth, -20.0, 1e-6);
  EXPECT_EQ(w.nodes[0].count, 3);
  EXPECT_FLOAT_EQ(w.nodes[0].ratio, 5.0f - 3.0f / 2.0f);
  ASSERT_EQ(w.hypotheses.size(), 1u);
  const auto& h = w.hypotheses[0];
  EXPECT_EQ(h.n, 3);
  EXPECT_EQ(h.chosen, 4);
  EXPECT_EQ(h.depths[4], -20.0);
  EXPECT_EQ(h.counts[4], 3);
  EXPECT_NEAR(h.depths[0], -25.0, 1e-9);
  EXPECT_EQ(h.counts[0], 2);
  for (int i = 1; i < 5; ++i) EXPECT_LE(h.uncertainties[i - 1], h.uncertainties[i]);
}

TEST_F(FiveHypotheses, MaximumRangeAndSwitch) {
  struct Case {
    bool on;
    int maximum, passed;
  } cases[] = {{true, 2, 2}, {true, 255, 5}, {true, 1, 3}, {true, 256, 3}, {false, 3, -1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.maximum);
    VykCube fresh;
    CubeSettings settings;
    settings.queueLength = 11;
    fresh.SetCubeSettings(settings);
    fresh.SetCellSize(1.0);
    fresh.SetHypothesisExport(c.on, c.maximum);
    CRecordingWriter w;
    ASSERT_TRUE(fresh.Run(s.model, nullptr, w, nullptr));
    if (c.passed < 0) {
      EXPECT_TRUE(w.hypotheses.empty());
    } else {
      ASSERT_EQ(w.hypotheses.size(), 1u);
      EXPECT_EQ(w.hypotheses[0].n, c.passed);
    }
  }
}

TEST(VykCubeRun, RefusesBadCellSizeBeforeAnyWriterCall) {
  Survey s;
  s.Add(0.5, 0.5, kSeabed);
  for (double cell : {0.0, -2.0, std::nan("")}) {
    VykCube cube;
    cube.SetCellSize(cell);
    CRecordingWriter w;
    EXPECT_FALSE(cube.Run(s.model, nullptr, w, nullptr));
    EXPECT_TRUE(w.log.empty());
  }
  Survey empty;
  VykCube cube;
  cube.SetCellSize(1.0);
  CRecordingWriter w;
  EXPECT_TRUE(cube.Run(empty.model, nullptr, w, nullptr));
  EXPECT_EQ(w.Calls(), (std::vector<std::string>{"Begin", "End"}));
}

// Progress per part; a stop ends the run after the current part, End still called. A writer
// that refuses a node ends the run the same way.
TEST(VykCubeRun, ProgressStopAndWriterFailure) {
  Survey s;
  FillCellCentres(s);
  for (int threads : {1, 4}) {
    SCOPED_TRACE(threads);
    VykCube cube;
    cube.SetCellSize(1.0);
    cube.SetWorkerThreads(threads);
    CRecordingWriter w;
    CRecordingProgress all;
    ASSERT_TRUE(cube.Run(s.model, nullptr, w, &all));
    EXPECT_EQ(all.statuses, (std::vector<std::string>{"Cubing 1 of 3 parts", "Cubing 2 of 3 parts", "Cubing 3 of 3 parts"}));
    EXPECT_EQ(all.fractions, (std::vector<double>{1.0 / 3, 2.0 / 3, 1.0}));

    CRecordingWriter stopped;
    CRecordingProgress stop;
    stop.stopAt = 2;
    EXPECT_FALSE(cube.Run(s.model, nullptr, stopped, &stop));
    EXPECT_EQ(stopped.endParts.size(), 2u);
    EXPECT_EQ(stopped.ends, 1);
    EXPECT_EQ(stopped.nodes.size(), 20000u);

    CRecordingWriter refusing;
    refusing.failAtNode = 15000;
    EXPECT_FALSE(cube.Run(s.model, nullptr, refusing, nullptr));
    EXPECT_EQ(refusing.nodes.size(), 15000u);
    EXPECT_EQ(refusing.endParts.size(), 1u);
    EXPECT_EQ(refusing.ends, 1);
  }
}

// A flat seabed with noise matching TPE_v: about 95 % of the written depths lie within their
// 95 % uncertainty of the true depth.
TEST(VykCubeSurface, FlatSeabedWithinUncertainty) {
  Survey s;
  FillFlatSeabed(s, 40, 40, 0.0);
  VykCube cube;
  cube.SetCellSize(1.0);
  CRecordingWriter w;
  ASSERT_TRUE(cube.Run(s.model, nullptr, w, nullptr));
  ASSERT_EQ(w.nodes.size(), 1600u);
  int within = 0;
  for (const auto& n : w.nodes) within += std::fabs(n.depth - kSeabed) <= n.uncertainty;
  const double fraction = within / 1600.0;
  EXPECT_GE(fraction, 0.93);
  EXPECT_LE(fraction, 0.99);
}

// 1 % spikes of 2 to 10 m: nodes hit by spikes hold several hypotheses, and methods 0 to 2 all
// choose the seabed.
TEST(VykCubeSurface, SpikesOpenHypothesesAndMethodsChooseTheSeabed) {
  Survey s;
  FillFlatSeabed(s, 40, 40, 0.01);
  for (int method : {0, 1, 2}) {
    SCOPED_TRACE(method);
    VykCube cube;
    cube.SetCellSize(1.0);
    CubeSettings settings;
    settings.method = method;
    cube.SetCubeSettings(settings);
    cube.SetHypothesisExport(true, 255);
    CRecordingWriter w;
    ASSERT_TRUE(cube.Run(s.model, nullptr, w, nullptr));
    ASSERT_EQ(w.nodes.size(), 1600u);
    int several = 0;
    for (const auto& h : w.hypotheses) several += h.n > 1;
    EXPECT_GT(several, 10);
    for (const auto& n : w.nodes) ASSERT_NEAR(n.depth, kSeabed, 0.5) << n.x << "," << n.y;
  }
}

// Worker threads give the writer exactly the calls of the single-thread run.
TEST(VykCubeRun, WorkerThreadsMatchSingleThread) {
  Survey s;
  FillFlatSeabed(s, 300, 140, 0.01, 5, 4);
  std::string reference;
  for (int threads : {1, 3, 0}) {
    SCOPED_TRACE(threads);
    VykCube cube;
    cube.SetCellSize(1.0);
    cube.SetHypothesisExport(true, 4);
    cube.SetWorkerThreads(threads);
    CRecordingWriter w;
    ASSERT_TRUE(cube.Run(s.model, nullptr, w, nullptr));
    EXPECT_EQ(w.endParts.size(), 6u);
    // 300 x 140 cells: 3 x 2 parts of 104 x 74 nodes, in Z order.
    EXPECT_EQ(w.sizes, (std::vector<std::pair<int, int>>(6, {104, 74})));
    std::vector<std::pair<double, double>> origins;
    for (auto [p, q] : VykCube::ZOrder(3, 2)) origins.emplace_back(-1.5 + p * 100.0, 141.5 - q * 70.0);
    EXPECT_EQ(w.origins, origins);
    const std::string log = Join(w.log);
    if (threads == 1)
      reference = log;
    else
      EXPECT_TRUE(log == reference);
  }
}

// The log of a run with the given worker threads (1: the caller's thread alone), worker
// reading left as it is by default unless given, with an optional filter hook.
std::string RunLog(CZLD& model, int threads, const CRealPolygon* polygon = nullptr, bool* workersRead = nullptr,
                   std::optional<bool> workerReading = std::nullopt,
                   VYK::ZLD2::CZLDIteratorFilter* filter = nullptr) {
  VykCube cube;
  cube.SetCellSize(1.0);
  cube.SetHypothesisExport(true, 4);
  cube.SetWorkerThreads(threads);
  if (workerReading) cube.SetWorkerReading(*workerReading);
  cube.SetFilter(filter);
  CRecordingWriter w;
  EXPECT_TRUE(cube.Run(model, polygon, w, nullptr));
  if (workersRead) *workersRead = cube.WorkersReadLastRun();
  return Join(w.log);
}

// A saved survey: by default the workers read their own parts through models of their own, and
// the writer receives exactly the calls of the single-thread run, for several worker counts,
// with and without a polygon, whether the caller's model is open for writing or read-only.
// With worker reading turned off, the caller's thread reads, with the same calls.
TEST(VykCubeRun, WorkersReadingOwnModelsMatchSingleThread) {
  Survey s;
  FillFlatSeabed(s, 300, 140, 0.01, 5, 4);
  ASSERT_TRUE(s.model.EndImport());
  CRealPolygon polygon;  // a triangle that leaves one part out
  polygon.AddPoint(-5, -5);
  polygon.AddPoint(250, 60);
  polygon.AddPoint(10, 150);
  for (bool readOnly : {false, true}) {
    if (readOnly) {
      const std::string path = s.model.GetPath();
      ASSERT_TRUE(s.model.Close());
      ASSERT_TRUE(s.model.Open(path, true));
    }
    for (const CRealPolygon* area : {static_cast<const CRealPolygon*>(nullptr), static_cast<const CRealPolygon*>(&polygon)}) {
      SCOPED_TRACE(std::string(readOnly ? "read-only" : "read-write") + (area ? ", polygon" : ", whole survey"));
      bool workersRead = true;
      const std::string reference = RunLog(s.model, 1, area, &workersRead);
      EXPECT_FALSE(workersRead);
      EXPECT_NE(reference.find("WriteHypotheses"), std::string::npos);
      for (int threads : {2, 3, 8, 0}) {
        SCOPED_TRACE(threads);
        EXPECT_TRUE(RunLog(s.model, threads, area, &workersRead) == reference);
        EXPECT_TRUE(workersRead);
      }
      EXPECT_TRUE(RunLog(s.model, 3, area, &workersRead, false) == reference);
      EXPECT_FALSE(workersRead) << "worker reading turned off";
      EXPECT_TRUE(RunLog(s.model, 3, area, &workersRead, true) == reference);
      EXPECT_TRUE(workersRead);
    }
  }
}

// A filter hook is offered the soundings on the caller's thread, in the single-thread run's
// order, however many workers estimate and whether worker reading is on: the workers do not
// read, and the writer gets the single-thread run's calls.
TEST(VykCubeRun, FilterHookKeepsTheCallerReading) {
  Survey s;
  FillFlatSeabed(s, 300, 140, 0.01, 9, 4);
  ASSERT_TRUE(s.model.EndImport());
  // Skips the soundings west of x = 120; counts its calls and those off the caller's thread.
  struct CSkipWest : VYK::ZLD2::CZLDIteratorFilter {
    int Accept(double* x, double*, double*, double*, double*, double*, int32_t*, int32_t*, int32_t*, uint16_t*,
               int32_t, int) override {
      ++calls;
      if (std::this_thread::get_id() != caller) ++elsewhere;
      return *x < 120 ? 1 : 0;
    }
    std::thread::id caller = std::this_thread::get_id();
    std::size_t calls = 0, elsewhere = 0;
  } skipWest;
  bool workersRead = true;
  const std::string reference = RunLog(s.model, 1, nullptr, &workersRead, std::nullopt, &skipWest);
  const std::size_t offered = skipWest.calls;
  EXPECT_FALSE(RunLog(s.model, 1, nullptr, nullptr) == reference) << "the hook changes the surface";
  for (int threads : {2, 4, 0}) {
    for (bool reading : {false, true}) {
      SCOPED_TRACE(std::to_string(threads) + (reading ? " workers, reading on" : " workers, reading off"));
      skipWest.calls = 0;
      EXPECT_TRUE(RunLog(s.model, threads, nullptr, &workersRead, reading, &skipWest) == reference);
      EXPECT_FALSE(workersRead);
      EXPECT_EQ(skipWest.calls, offered);
      EXPECT_EQ(skipWest.elsewhere, 0u);
    }
  }
}

// A model whose memory differs from its file (created and not yet saved, or soundings rejected
// and not saved, on a model open for writing or read-only) is read on the caller's thread, so
// the workers' estimates see the changes as one thread does; once saved, the workers read again.
TEST(VykCubeRun, UnsavedChangesAreReadOnTheCallersThread) {
  Survey s;
  FillFlatSeabed(s, 300, 140, 0.01, 7, 4);
  bool workersRead = true;
  const std::string created = RunLog(s.model, 4, nullptr, &workersRead);
  EXPECT_FALSE(workersRead) << "a created model not yet saved";
  EXPECT_TRUE(created == RunLog(s.model, 1));
  ASSERT_TRUE(s.model.EndImport());
  const std::string saved = RunLog(s.model, 4, nullptr, &workersRead);
  EXPECT_TRUE(workersRead);
  EXPECT_TRUE(saved == created);

  // Rejects every sounding west of x = 150 (flag bit 0): CUBE leaves them out.
  auto rejectWest = [](CZLD& model) {
    VYK::ZLD2::CZLDIterator it(model);
    VYK::ZLD2::SZLDSounding sounding;
    int rejected = 0;
    for (bool more = it.First(sounding); more; more = it.Next(sounding))
      if (sounding.x < 150.0) rejected += model.SetFlags(sounding.sectionId, sounding.index, sounding.flags | 1);
    return rejected;
  };
  const std::string path = s.model.GetPath();
  ASSERT_TRUE(s.model.Close());
  for (bool readOnly : {false, true}) {
    SCOPED_TRACE(readOnly ? "read-only" : "read-write");
    CZLD model;
    ASSERT_TRUE(model.Open(path, readOnly));
    ASSERT_GT(rejectWest(model), 1000);
    ASSERT_TRUE(model.HasUnsavedChanges());
    const std::string single = RunLog(model, 1);
    EXPECT_FALSE(single == saved) << "the rejections change the surface";
    for (int threads : {2, 5}) {
      SCOPED_TRACE(threads);
      EXPECT_TRUE(RunLog(model, threads, nullptr, &workersRead) == single);
      EXPECT_FALSE(workersRead);
    }
    if (!readOnly) {
      ASSERT_TRUE(model.EndImport());
      EXPECT_TRUE(RunLog(model, 3, nullptr, &workersRead) == single);
      EXPECT_TRUE(workersRead);
      // The rejections stay in the file for the next case: undo them there.
      VYK::ZLD2::CZLDIterator it(model);
      VYK::ZLD2::SZLDSounding sounding;
      for (bool more = it.First(sounding); more; more = it.Next(sounding))
        model.SetFlags(sounding.sectionId, sounding.index, sounding.flags & ~1);
      ASSERT_TRUE(model.Close());
    }
  }
}

// A damaged sounding block met by a worker stops the run as on one thread: the iterator's
// FormatError reaches the caller, after the parts before it were written, and End is not called.
TEST(VykCubeRun, DamageMetByAWorkerReachesTheCaller) {
  Survey s;
  FillFlatSeabed(s, 300, 140, 0.0, 3, 4);
  ASSERT_TRUE(s.model.EndImport());
  const std::string path = s.model.GetPath();
  // The last section's count becomes more than a section holds.
  const int64_t block = s.model.FindSection(s.model.GetSectionCount() - 1)->BlockOffset();
  ASSERT_TRUE(s.model.Close());
  {
    std::fstream f(path, std::ios::in | std::ios::out | std::ios::binary);
    f.seekp(block);
    const char count[4] = {'\x7f', '\x7f', '\x7f', '\x7f'};
    f.write(count, sizeof count);
  }
  std::vector<std::size_t> written;
  for (int threads : {1, 4}) {
    SCOPED_TRACE(threads);
    CZLD model;
    ASSERT_TRUE(model.Open(path, true));
    VykCube cube;
    cube.SetCellSize(1.0);
    cube.SetWorkerThreads(threads);
    cube.SetWorkerReading(true);
    CRecordingWriter w;
    EXPECT_THROW(cube.Run(model, nullptr, w, nullptr), Vyk::File::FormatError);
    EXPECT_EQ(w.ends, 0);
    written.push_back(w.endParts.size());
    if (threads > 1) {
      EXPECT_TRUE(cube.WorkersReadLastRun());
    }
  }
  EXPECT_EQ(written[0], written[1]);
}

}  // namespace
