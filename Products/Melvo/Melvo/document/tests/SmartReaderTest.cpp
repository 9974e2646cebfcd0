// The area reader: what it hands out, which soundings it accepts, what it writes back, the grid
// splitter's cells, the pings and transducer positions it answers for, and its lock.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <map>
#include <string>
#include <random>
#include <set>

#include "ChainReader.h"
#include "CleaningTestSupport.h"
#include "PolygonContainment.h"
#include "SmartReader.h"
#include "VYKGrid.h"
#include "VYKGridLevelWriter.h"

using namespace Vyk::Melvo::Filters;
using CleaningTest::Rectangle;

namespace {

class SmartReaderTest : public CleaningTest::CModelFixture {
 protected:
  std::unique_ptr<SmartReader> MakeReader(int kind, const CRealPolygon& area, uint32_t mode = 0) {
    auto reader = std::make_unique<SmartReader>(buffer.get());
    reader->SetDocument(&document);
    reader->SetAreaKind(kind);
    reader->SetArea(area);
    reader->SetMode(mode);
    return reader;
  }
  // Every point of one pass.
  std::vector<FilterPoint> Pass(SmartReader& reader) {
    std::vector<FilterPoint> points;
    EXPECT_TRUE(reader.Prepare());
    FilterPoint p;
    while (reader.Next(p)) points.push_back(p);
    EXPECT_TRUE(reader.Commit());
    return points;
  }
};

}  // namespace

TEST_F(SmartReaderTest, HandedOutPointsCarryTheReaderFlagsAndTheSounding) {
  MakeModel(10, 10, [](int c, int r, CleaningTest::sSounding& s) { s.flags = c == 3 ? 0x0101 : 0; });
  document.verticalReference = 2.25;
  auto reader = MakeReader(kAreaEntireSurvey, Rectangle(100, 100, 101, 101));  // the area is not tested
  EXPECT_EQ(reader->GetReadFlags(), 0xFFFFFFFFu);
  EXPECT_EQ(reader->GetWriteFlags(), 0x200u);
  const auto points = Pass(*reader);
  ASSERT_EQ(points.size(), 100u);
  for (const FilterPoint& p : points) {
    EXPECT_EQ(p.readFlags, 0xFFFFFFFFu);
    EXPECT_EQ(p.writeFlags, 0x200u);
    EXPECT_EQ(p.status, 0u);
    EXPECT_EQ(p.bufferIndex, 0);
    EXPECT_EQ(p.verticalReference, 2.25);
    const int c = static_cast<int>(p.x), r = static_cast<int>(p.y);
    EXPECT_EQ(p.beam, c);
    EXPECT_EQ(p.onlineFlags, static_cast<uint32_t>(r));
    EXPECT_EQ(p.pingIndex, c * 10 + r);
    EXPECT_EQ(p.flags, c == 3 ? 0x0101 : 0);
    EXPECT_FLOAT_EQ(static_cast<float>(p.z), static_cast<float>(-(c + r) / 10.0));
    EXPECT_EQ(p.importedZ, p.z);
  }
  EXPECT_EQ(reader->GetProgress(), 100);
}

TEST_F(SmartReaderTest, APassWithoutPointsYieldsNothing) {
  MakeModel(5, 5);
  auto reader = MakeReader(kAreaEntireSurvey, {}, kModeNoPoints | 0xFFF);
  EXPECT_TRUE(Pass(*reader).empty());
  reader->SetMode(0);
  EXPECT_EQ(Pass(*reader).size(), 25u);  // the same reader serves the next pass
}

TEST_F(SmartReaderTest, AreaKindsDecideWhichSoundingsAreAccepted) {
  MakeModel(10, 10);
  const CRealPolygon inner = Rectangle(2, 2, 5.2, 7);
  struct sCase {
    int kind;
    bool hole;
    std::size_t expected;
  };
  // Inside: columns 2..4 (x 2.5..4.5) and rows 2..6: 15 soundings.
  const sCase cases[] = {{kAreaInsidePolygon, false, 15}, {kAreaSliceBox, false, 15}, {kAreaOutsidePolygon, true, 85},
                         {kAreaEntireSurvey, true, 100}};
  for (const sCase& c : cases) {
    SCOPED_TRACE(c.kind);
    auto reader = MakeReader(c.kind, c.hole ? Rectangle(0, 0, 10, 10) : inner);
    if (c.hole) reader->AddHole(inner);
    const auto points = Pass(*reader);
    EXPECT_EQ(points.size(), c.expected);
    for (const FilterPoint& p : points) {
      if (c.kind == kAreaEntireSurvey) continue;
      EXPECT_EQ(inner.Contains(p.x, p.y), !c.hole);
    }
  }
}

TEST_F(SmartReaderTest, SectionsJudgedWholeAgreeWithThePointTest) {
  MakeModel(150, 150);  // several sections
  ASSERT_GT(Model().GetSectionCount(), 4);
  CRealPolygon star;
  for (int i = 0; i < 60; ++i) {
    const double a = 2 * 3.14159265358979 * i / 60, r = i % 2 ? 70.0 : 40.0;
    star.AddPoint(75 + r * std::cos(a), 75 + r * std::sin(a));
  }
  const CRealPolygon hole = Rectangle(60, 60, 90.3, 90.3);
  for (int kind : {kAreaInsidePolygon, kAreaOutsidePolygon}) {
    SCOPED_TRACE(kind);
    auto reader = MakeReader(kind, star);
    if (kind == kAreaOutsidePolygon) reader->AddHole(hole);
    std::size_t expected = 0;
    VYK::ZLD2::CZLDIterator it(Model());
    VYK::ZLD2::SZLDSounding s;
    for (bool more = it.First(s); more; more = it.Next(s))
      expected += star.Contains(s.x, s.y) && !(kind == kAreaOutsidePolygon && hole.Contains(s.x, s.y));
    const auto points = Pass(*reader);
    EXPECT_EQ(points.size(), expected);
    for (const FilterPoint& p : points) {
      ASSERT_TRUE(star.Contains(p.x, p.y));
      if (kind == kAreaOutsidePolygon) {
        ASSERT_FALSE(hole.Contains(p.x, p.y));
      }
    }
  }
}

TEST_F(SmartReaderTest, LineSelectionDecidesByPing) {
  MakeModel(4, 4);
  document.lineTest = [](int32_t ping) { return ping % 2 == 0; };
  EXPECT_EQ(Pass(*MakeReader(kAreaEntireSurvey, {})).size(), 8u);
  document.lineTest = nullptr;
  document.allLinesAnswer = false;
  EXPECT_TRUE(Pass(*MakeReader(kAreaEntireSurvey, {})).empty());
}

TEST_F(SmartReaderTest, WriteKeepsTheHeightUnlessTheStatusSaysItChanged) {
  MakeModel(3, 3);
  auto reader = MakeReader(kAreaEntireSurvey, {});
  ASSERT_TRUE(reader->Prepare());
  std::map<std::pair<int32_t, uint16_t>, FilterPoint> written;
  FilterPoint p;
  int n = 0;
  while (reader->Next(p)) {
    p.z += 1.0;
    p.flags |= 1;
    if (n % 2 == 0) p.status |= kStatusHeightChanged;
    if (n == 4) p.z = 1e9;  // beyond what a correction can hold
    EXPECT_EQ(reader->Write(p), n != 4) << n;
    p.status = n % 2 == 0 ? 1 : 0;
    written[{p.sectionId, p.index}] = p;
    ++n;
  }
  ASSERT_TRUE(reader->Commit());
  ASSERT_EQ(n, 9);
  for (const auto& [key, w] : written) {
    VYK::ZLD2::SZLDSounding s;
    ASSERT_TRUE(Model().GetSounding(key.first, key.second, s));
    EXPECT_EQ(s.flags, 1) << "the verdict is kept, even where the height was refused";
    if (w.status == 1 && w.z != 1e9)
      EXPECT_NEAR(s.height, w.z, 0.006);
    else
      EXPECT_EQ(s.height, s.storedHeight);
  }
}

TEST_F(SmartReaderTest, GridSplitterMarksTheLastPointOfEachCell) {
  MakeModel(20, 20, [](int c, int r, CleaningTest::sSounding& s) { s.flags = (c + r) % 7 == 0 ? 1 : 0; });
  for (bool withGrid : {false, true}) {
    SCOPED_TRACE(withGrid);
    Vyk::CVYKGrid grid;
    if (withGrid) {
      ASSERT_TRUE(grid.Create(dir.File("zoom.zlg"), 1.0, 0));
      ASSERT_TRUE(grid.AddLayer("COUNTDATA", {0, 1}));
      Vyk::CVYKGridLevelWriter w(grid, 0, 0);
      for (int y = 0; y < 20; ++y)
        for (int x = 0; x < 20; ++x) ASSERT_TRUE(w.Add(x + 0.5, y + 0.5, {0.0, 0, 0}));
      ASSERT_TRUE(w.Finish());
      document.zoomGrid = &grid;
    }
    for (int value : {0, 1}) {
      const bool skip = value == 0;  // 1: rejected points are handed out too
      auto reader = MakeReader(kAreaInsidePolygon, Rectangle(0, 0, 20, 20), kModeGridSplitter);
      reader->SetOption(kOptionCellSize, 8);
      reader->SetOption(kOptionCellSize, 5);  // only a larger request counts
      reader->SetOption(kOptionSkipRejected, value);
      const auto points = Pass(*reader);
      const std::size_t rejected = std::count_if(points.begin(), points.end(), [](auto& p) { return p.flags & 1; });
      EXPECT_EQ(points.size(), skip ? 400u - 57u : 400u);
      EXPECT_EQ(rejected, skip ? 0u : 57u);
      std::size_t inCell = 0, cells = 0;
      std::set<std::pair<int32_t, uint16_t>> seen;
      for (const FilterPoint& p : points) {
        EXPECT_TRUE(seen.insert({p.sectionId, p.index}).second) << "a sounding handed out twice";
        ++inCell;
        EXPECT_EQ(p.status & ~kStatusLastOfCell, 0u);
        if (p.status & kStatusLastOfCell) {
          EXPECT_GE(inCell, 8u);
          EXPECT_LE(inCell, 15u);
          inCell = 0;
          ++cells;
        }
      }
      EXPECT_EQ(inCell, 0u) << "the last point handed out closes its cell";
      EXPECT_GE(cells, 2u);
    }
    // The entire survey: soundings on the model's extent are handed out too.
    auto reader = MakeReader(kAreaEntireSurvey, {}, kModeGridSplitter);
    reader->SetOption(kOptionCellSize, 8);
    EXPECT_EQ(Pass(*reader).size(), 343u);
    document.zoomGrid = nullptr;
  }
}

// The cells of the grid splitter (the vertical-object filter's batches), worked out by hand. A
// survey of 12 x 4 soundings, (c, r) at (c + 0.7 + 0.01 r, r + 0.7 + 0.01 c), so no two share an
// x or a y; cells of 2 to 3 soundings (cell size 2: parts of 32 soundings). Each part is cut at
// its median along x when its own rectangle is at least as wide as high, else along y; the map
// gives, row 3 at the top, the cell of each sounding as a letter in the order the cells are
// handed out.
struct sSplitterCellsCase {
  const char* name;
  bool grid;  // a count grid of 1 m cells; without one the area's rectangle is the one part
  int kind;   // inside the rectangle (0, 0)-(12, 4), or the entire survey
  std::array<const char*, 4> map;
};

void PrintTo(const sSplitterCellsCase& c, std::ostream* out) { *out << c.name; }

class GridSplitterCellsTest : public SmartReaderTest, public testing::WithParamInterface<sSplitterCellsCase> {};

const sSplitterCellsCase kSplitterCells[] = {
    // One part, (0, 0)-(12, 4): x cuts at 6.7, then at 3.7 and 9.7; the quarters (3 and 2.3 wide,
    // 4 high) along y at row 2; the eighths along x but for (9.7, 0)-(12, 2.79), 2.3 wide and
    // 2.79 high, whose two rows become cells M and N.
    {"NoGridInsideRectangle", false, kAreaInsidePolygon,
     {"CDDGHHKLLOPP", "CCDGGHKKLOOP", "ABBEFFIJJNNN", "AABEEFIIJMMM"}},
    // The count grid's parts (0, 0)-(6.5, 5) and (6.5, 0)-(13, 5): the cut where half the
    // soundings are counted, the outer cuts half a cell outside the counted cells. The corner
    // eighth (9.7, 0)-(13, 2.79) is now wider than high and cut along x.
    {"GridInsideRectangle", true, kAreaInsidePolygon,
     {"CDDGHHKLLOPP", "CCDGGHKKLOOP", "ABBEFFIJJMNN", "AABEEFIIJMMN"}},
    // The model's extent (0.7, 0.7)-(11.73, 3.81): parts (-0.3, -0.3)-(6.2, 4.7) and
    // (6.2, -0.3)-(12.7, 4.7); the eighths (3.7, -0.3)-(6.2, 2.73) and (9.7, -0.3)-(12.7, 2.79)
    // are higher than wide and cut along y.
    {"GridEntireSurvey", true, kAreaEntireSurvey,
     {"CDDGHHKLLOPP", "CCDGGHKKLOOP", "ABBFFFIJJNNN", "AABEEEIIJMMM"}},
};

TEST_P(GridSplitterCellsTest, CellsAreCutAlongEachPartsOwnRectangle) {
  const sSplitterCellsCase& c = GetParam();
  ASSERT_TRUE(Model().Create(dir.File("survey.zld")));
  for (int col = 0; col < 12; ++col)
    for (int row = 0; row < 4; ++row)
      ASSERT_TRUE(Model().AddSounding(col + 0.7 + 0.01 * row, row + 0.7 + 0.01 * col, -10.0, nullptr, col * 4 + row,
                                      0, 0, 0));
  ASSERT_TRUE(Model().FlushBlocks());
  Vyk::CVYKGrid grid;
  if (c.grid) {
    ASSERT_TRUE(grid.Create(dir.File("zoom.zlg"), 1.0, 0));
    ASSERT_TRUE(grid.AddLayer("COUNTDATA", {0, 1}));
    Vyk::CVYKGridLevelWriter w(grid, 0, 0);
    VYK::ZLD2::CZLDIterator it(Model());
    VYK::ZLD2::SZLDSounding s;
    for (bool more = it.First(s); more; more = it.Next(s)) ASSERT_TRUE(w.Add(s.x, s.y, {0.0, 0, 0}));
    ASSERT_TRUE(w.Finish());
    document.zoomGrid = &grid;
  }
  auto reader = MakeReader(c.kind, Rectangle(0, 0, 12, 4), kModeGridSplitter);
  reader->SetOption(kOptionCellSize, 2);
  std::array<std::string, 4> map;
  map.fill(std::string(12, '.'));
  char cell = 'A';
  for (const FilterPoint& p : Pass(*reader)) {
    map[static_cast<std::size_t>(3 - p.pingIndex % 4)][static_cast<std::size_t>(p.pingIndex / 4)] = cell;
    if (p.status & kStatusLastOfCell) ++cell;
  }
  document.zoomGrid = nullptr;
  for (std::size_t row = 0; row < 4; ++row) EXPECT_EQ(map[row], c.map[row]) << "row " << 3 - row;
}

INSTANTIATE_TEST_SUITE_P(HandWorked, GridSplitterCellsTest, testing::ValuesIn(kSplitterCells),
                         [](const testing::TestParamInfo<sSplitterCellsCase>& info) { return info.param.name; });

TEST_F(SmartReaderTest, PingsAndTransducerPositionsFromTheModel) {
  MakeModel(2, 2);
  for (int i = 0; i < 4; ++i) {
    ASSERT_GE(Model().AddPing(1, 2, 10 + i, 20, 100.5 + i, 0.25, i, i + 1), 0);
    ASSERT_GE(Model().AddTransducerPosition(i * 10.0, i * 20.0, -1.5f * i), 0);
  }
  auto reader = MakeReader(kAreaEntireSurvey, {});
  PingInfo ping;
  ASSERT_TRUE(reader->GetPing(2, ping));
  EXPECT_EQ(ping.value1, 12);
  EXPECT_EQ(ping.time, 102.5);
  EXPECT_EQ(ping.lastFootprint, 3);
  EXPECT_FALSE(reader->GetPing(4, ping));
  TransducerPosition t;
  ASSERT_TRUE(reader->GetTransducerPosition(3, t));
  EXPECT_EQ(t.x, 30.0);
  EXPECT_EQ(t.height, -4.5f);
  EXPECT_FALSE(reader->GetTransducerPosition(4, t));
  // A chain reader asks the reader before its filter.
  ASSERT_GE(Model().AddTransducerPosition(0, 0, 0), 0);  // counts now differ
  auto other = MakeReader(kAreaEntireSurvey, {});
  for (uint32_t i = 0; i < 5; ++i) EXPECT_FALSE(other->GetTransducerPosition(i, t)) << i;
}

TEST_F(SmartReaderTest, PrepareHoldsAReaderOfThePointBufferUntilCommitOrEnd) {
  MakeModel(2, 2);
  auto reader = MakeReader(kAreaEntireSurvey, {});
  EXPECT_EQ(buffer->DataLock().ReaderCount(), 0);
  ASSERT_TRUE(reader->Prepare());
  EXPECT_EQ(buffer->DataLock().ReaderCount(), 1);
  ASSERT_TRUE(reader->Prepare());  // a second Prepare takes no second reader
  EXPECT_EQ(buffer->DataLock().ReaderCount(), 1);
  ASSERT_TRUE(reader->Commit());
  EXPECT_EQ(buffer->DataLock().ReaderCount(), 0);
  ASSERT_TRUE(reader->Commit());  // a reader not prepared leaves the count alone
  EXPECT_EQ(buffer->DataLock().ReaderCount(), 0);
  ASSERT_TRUE(reader->Prepare());
  reader.reset();
  EXPECT_EQ(buffer->DataLock().ReaderCount(), 0);
}

TEST(CreateReaderTest, Kinds) {
  EXPECT_NE(dynamic_cast<ChainReader*>(CreateReader(1).get()), nullptr);
  EXPECT_EQ(CreateReader(2), nullptr);
  EXPECT_EQ(CreateReader(-1), nullptr);
}

TEST(PolygonContainmentTest, AgreesWithThePolygonEverywhere) {
  std::mt19937 random(7);
  std::uniform_real_distribution<double> unit(0.0, 1.0);
  // A star of 1000 vertices, a square and a polygon with horizontal edges and repeated points.
  CRealPolygon star;
  for (int i = 0; i < 1000; ++i) {
    const double a = 2 * 3.14159265358979 * i / 1000, r = i % 2 ? 40.0 : 25.0 + 10 * unit(random);
    star.AddPoint(50 + r * std::cos(a), 50 + r * std::sin(a));
  }
  CRealPolygon steps;
  for (auto [x, y] : std::vector<std::pair<double, double>>{{0, 0}, {10, 0}, {10, 5}, {5, 5}, {5, 5}, {5, 10}, {0, 10}})
    steps.AddPoint(x, y);
  for (const CRealPolygon* polygon : {&star, &steps}) {
    CPolygonContainment fast(*polygon);
    for (int i = 0; i < 200000; ++i) {
      const double x = unit(random) * 100, y = unit(random) * 100;
      ASSERT_EQ(fast.Contains(x, y), polygon->Contains(x, y)) << x << ", " << y;
    }
    for (const auto& v : polygon->GetPoints()) {  // vertices and edge midpoints
      ASSERT_EQ(fast.Contains(v.x, v.y), polygon->Contains(v.x, v.y));
    }
  }
  for (auto [x, y] : std::vector<std::pair<double, double>>{{0, 5}, {5, 0}, {10, 2}, {7, 5}, {5, 7}, {2.5, 10}}) {
    EXPECT_EQ(CPolygonContainment(steps).Contains(x, y), steps.Contains(x, y)) << x << ", " << y;
  }
  // Classify: a whole answer only where every point agrees.
  for (const CRealPolygon* polygon : {&star, &steps}) {
    CPolygonContainment fast(*polygon);
    int whole = 0;
    for (int i = 0; i < 3000; ++i) {
      const double x = unit(random) * 100, y = unit(random) * 100, side = unit(random) * 8;
      const int verdict = fast.Classify(x, y, x + side, y + side);
      if (verdict == 0) continue;
      ++whole;
      for (int k = 0; k < 40; ++k) {
        const double px = x + side * unit(random), py = y + side * unit(random);
        ASSERT_EQ(polygon->Contains(px, py), verdict > 0) << px << ", " << py;
      }
      ASSERT_EQ(polygon->Contains(x, y), verdict > 0);
      ASSERT_EQ(polygon->Contains(x + side, y + side), verdict > 0);
    }
    EXPECT_GT(whole, 500);
  }
  EXPECT_EQ(CPolygonContainment(steps).Classify(4, 4, 6, 6), 0) << "the flat edge at y 5 crosses it";
  EXPECT_EQ(CPolygonContainment(Rectangle(0, 0, 10, 10)).Classify(2, -3, 3, 20), 0)
      << "only horizontal edges cross it";
  EXPECT_FALSE(CPolygonContainment(Rectangle(0, 0, 0, 0)).Contains(0, 0));
  EXPECT_FALSE(CPolygonContainment(CRealPolygon()).Contains(0, 0));
}
