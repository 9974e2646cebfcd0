// The despike driver over a synthetic survey with planted spikes: the flags equal those of the
// library called on the same cells one after another, whatever the number of workers; the area
// limits what is loaded and flagged; a stop ends the run after writing what was handed out.
#include <gtest/gtest.h>

#include <system_error>

#include "DespikeTestSupport.h"
#include "TempFolder.h"

using namespace Vyk;
using VYK::ZLD2::CZLD;
using VYK::ZLD2::ZLDPoint;
using VYK::ZLD2::ZLDPointAcceptor;

namespace {

class CCountingProgress : public IProgress {
 public:
  bool Update(ProgressInfo info) override {
    reports.push_back(info);
    return stopAt == 0 || reports.size() < stopAt;
  }
  std::size_t stopAt = 0;  // the report numbered stopAt (from 1) answers "stop"
  std::vector<ProgressInfo> reports;
};

// Accepts the soundings inside a polygon, as the area reader's acceptor does, and counts what
// it was offered.
class CAreaAcceptor : public ZLDPointAcceptor {
 public:
  explicit CAreaAcceptor(CRealPolygon area) : m_area(std::move(area)) {}
  bool Accept(const ZLDPoint& p) override {
    ++offered;
    return m_area.Contains(p.x, p.y);
  }
  int64_t offered = 0;

 private:
  CRealPolygon m_area;
};

class SplineDespikeDriverTest : public ::testing::Test {
 protected:
  void Build() {
    spikes.clear();
    ASSERT_TRUE(DespikeTest::BuildSurvey(model, dir.File("s.zld"), survey, &spikes));
    if (!grid.IsOpen()) {
      ASSERT_TRUE(DespikeTest::BuildCountGrid(grid, dir.File("s.zlg"), model));
    }
  }
  void SetUp() override { Build(); }

  Vyk::Test::CTempFolder dir;
  DespikeTest::sSurvey survey;
  CZLD model;
  CVYKGrid grid;
  std::vector<int32_t> spikes;
};

TEST_F(SplineDespikeDriverTest, FlagsEqualTheLibraryOnTheSameCellsOnAnyNumberOfWorkers) {
  struct Case {
    int items;
    double rov, reference;
  };
  for (const Case c : {Case{1, 0.0, 0.0}, Case{8, 0.0, 0.0}, Case{32, 0.0, 0.0}, Case{8, 4.0, -1.5}}) {
    SCOPED_TRACE(testing::Message() << c.items << " workers, ROV " << c.rov << ", reference " << c.reference);
    Build();
    SplineDespikeDriver driver(model, nullptr, grid);
    driver.SetParameters(60, 1.5, 1.5, 1.5, c.rov, c.reference);
    driver.SetQueueOptions({c.items, {}, {}});
    int64_t calls = 0;
    const DespikeTest::SoundingSet expected = DespikeTest::ReferenceRejections(model, driver, nullptr, &calls);
    ASSERT_FALSE(expected.empty());
    CCountingProgress progress;
    ASSERT_TRUE(driver.Run(progress));
    EXPECT_GT(driver.GetPartitionCount(), 16);
    EXPECT_EQ(DespikeTest::Flagged(model), expected);
    const sGlissanStatistics& stats = driver.GetStatistics();
    EXPECT_EQ(stats.loaded, survey.columns * survey.rows);
    EXPECT_EQ(stats.flagged, static_cast<int64_t>(expected.size()));
    EXPECT_EQ(stats.libraryCalls, calls);
    // The planted spikes are found.
    EXPECT_GE(DespikeTest::FoundShare(model, spikes), 0.9);
    // Progress: one report per partition, "Filtering...", rising from 0.
    ASSERT_EQ(progress.reports.size(), static_cast<std::size_t>(driver.GetPartitionCount()));
    EXPECT_EQ(progress.reports.front().fraction, 0.0);
    EXPECT_EQ(progress.reports.back().status, "Filtering...");
    EXPECT_EQ(progress.reports.back().title, "Filtering...");
  }
}

// Whatever the survey's position against the zoom grid's cells, every sounding is loaded once:
// none on the outer border of the partitions is lost.
TEST_F(SplineDespikeDriverTest, EverySoundingIsLoadedOnce) {
  survey.columns = 40;
  survey.rows = 30;
  survey.spikeEvery = 0;
  for (double shift : {0.0, 0.2, 0.45, 0.5, 0.55, 0.8, 1.7, 2.6, 3.9}) {
    SCOPED_TRACE(shift);
    survey.originX = 1000.0 + shift;
    survey.originY = 2000.0 - shift;
    CVYKGrid counts;
    ASSERT_TRUE(DespikeTest::BuildSurvey(model, dir.File("edge.zld"), survey));
    ASSERT_TRUE(DespikeTest::BuildCountGrid(counts, dir.File("edge" + std::to_string(shift) + ".zlg"), model, 5.0));
    SplineDespikeDriver driver(model, nullptr, counts);
    driver.SetParameters(10, 1.5, 1.5, 1.5, 0.0, 0.0);
    CCountingProgress progress;
    ASSERT_TRUE(driver.Run(progress));
    EXPECT_GT(driver.GetPartitionCount(), 4);
    EXPECT_EQ(driver.GetStatistics().loaded, survey.columns * survey.rows);
  }
}

TEST_F(SplineDespikeDriverTest, AnAreaLimitsWhatIsLoadedAndFlagged) {
  // A triangle: the partitions of its bounding rectangle beyond the long side are skipped.
  CRealPolygon area;
  area.AddPoint(1010.0, 2010.0);
  area.AddPoint(1080.0, 2010.0);
  area.AddPoint(1010.0, 2080.0);
  CAreaAcceptor acceptor(area);
  SplineDespikeDriver driver(model, &acceptor, grid);
  driver.SetParameters(60, 1.5, 1.5, 1.5, 0.0, 0.0);
  driver.SetArea(area);
  const DespikeTest::SoundingSet expected = DespikeTest::ReferenceRejections(model, driver, &acceptor);
  acceptor.offered = 0;
  CCountingProgress progress;
  ASSERT_TRUE(driver.Run(progress));
  EXPECT_EQ(DespikeTest::Flagged(model), expected);
  ASSERT_FALSE(expected.empty());
  VYK::ZLD2::CZLDIterator it(model);
  VYK::ZLD2::SZLDSounding s;
  int64_t inside = 0;
  for (bool more = it.First(s); more; more = it.Next(s)) {
    const bool in = area.Contains(s.x, s.y);
    inside += in;
    if (!in) {
      EXPECT_FALSE(s.flags & 1) << s.x << ", " << s.y;
    }
  }
  // Only the partitions meeting the area were read: far fewer soundings than the survey holds.
  EXPECT_EQ(driver.GetStatistics().loaded, inside);
  EXPECT_LT(acceptor.offered, survey.columns * survey.rows / 3);
  EXPECT_GT(driver.GetSkippedPartitions(), 0);
  // A polygon of two points is no area.
  CRealPolygon line;
  line.AddPoint(0, 0);
  line.AddPoint(1, 1);
  SplineDespikeDriver other(model, nullptr, grid);
  other.SetArea(line);
  EXPECT_FALSE(other.GetSettings().HasArea());
}

TEST(SplineDespikeDriverSettings, DespikeThresholdsOutsideOneToFourAreIgnored) {
  Vyk::Test::CTempFolder dir;
  CZLD model;
  CVYKGrid grid;
  struct Case {
    int batch;
    double fpsd, spsd, appr;
    int wantBatch;
    double wantFpsd, wantSpsd;
  };
  const Case cases[] = {
      {60, 5.0, 5.0, 2.0, 60, 1.0, 1.0},    // above 4: the new driver's 1.0 stays
      {60, 0.99, 4.01, 0.3, 60, 1.0, 1.0},  // just outside
      {60, 1.0, 4.0, 0.7, 60, 1.0, 4.0},    // the ends are taken
      {80, 3.5, 2.5, 0.6, 80, 3.5, 2.5},
      {2, 2.0, 2.0, 0.5, 64, 2.0, 2.0},     // a batch below 3 keeps the previous one
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.batch << " " << c.fpsd << " " << c.spsd);
    SplineDespikeDriver driver(model, nullptr, grid);
    const sGlissanSettings& initial = driver.GetSettings();
    EXPECT_EQ(initial.mask, 1u);
    EXPECT_EQ(initial.batchSize, 64);
    EXPECT_EQ(initial.appr, 0.5);
    driver.SetParameters(c.batch, c.fpsd, c.spsd, c.appr, 3.0, -2.0);
    const sGlissanSettings& s = driver.GetSettings();
    EXPECT_EQ(s.batchSize, c.wantBatch);
    EXPECT_EQ(s.fpsd, c.wantFpsd);
    EXPECT_EQ(s.spsd, c.wantSpsd);
    EXPECT_EQ(s.appr, c.appr);
    EXPECT_EQ(s.rovDepth, 3.0);
    EXPECT_EQ(s.verticalReference, -2.0);
  }
}

TEST_F(SplineDespikeDriverTest, AnAllFlaggedSurveyMakesNoCallAndNoRejection) {
  survey.flagEvery = 1;
  Build();
  SplineDespikeDriver driver(model, nullptr, grid);
  CCountingProgress progress;
  ASSERT_TRUE(driver.Run(progress));
  EXPECT_EQ(driver.GetStatistics().libraryCalls, 0);
  EXPECT_EQ(driver.GetStatistics().flagged, 0);
  EXPECT_GT(driver.GetStatistics().loaded, 0);
}

TEST_F(SplineDespikeDriverTest, AStopEndsBeforeTheNextPartitionAndWritesWhatWasHandedOut) {
  for (int items : {1, 4}) {
    SCOPED_TRACE(items);
    Build();
    SplineDespikeDriver driver(model, nullptr, grid);
    driver.SetParameters(60, 1.5, 1.5, 1.5, 0.0, 0.0);
    driver.SetQueueOptions({items, {}, {}});
    const DespikeTest::SoundingSet expected = DespikeTest::ReferenceRejections(model, driver, nullptr, nullptr, {}, 5);
    ASSERT_FALSE(expected.empty());
    CCountingProgress progress;
    progress.stopAt = 6;  // the sixth partition is not started
    EXPECT_FALSE(driver.Run(progress));
    EXPECT_TRUE(driver.WasStopped());
    EXPECT_EQ(progress.reports.size(), 6u);
    EXPECT_EQ(driver.GetHandedPartitions(), 5);
    EXPECT_EQ(DespikeTest::Flagged(model), expected);
  }
}

TEST_F(SplineDespikeDriverTest, WorkersThatCannotStartFailTheRunWithoutChangingTheModel) {
  SplineDespikeDriver driver(model, nullptr, grid);
  int started = 0;
  CGlissanQueue::sOptions options;
  options.items = 4;
  options.startThread = [&](std::function<void()> body) {
    if (started == 2) throw std::system_error(std::make_error_code(std::errc::resource_unavailable_try_again));
    ++started;
    return std::thread(std::move(body));
  };
  driver.SetQueueOptions(options);
  CCountingProgress progress;
  EXPECT_FALSE(driver.Run(progress));
  EXPECT_TRUE(DespikeTest::Flagged(model).empty());

  // No despike handle: the run fails too.
  SplineDespikeDriver noHandle(model, nullptr, grid);
  noHandle.SetQueueOptions({2, [](const sGlissanSettings&) { return std::unique_ptr<IGlissanFilter>(); }, {}});
  EXPECT_FALSE(noHandle.Run(progress));
  EXPECT_TRUE(DespikeTest::Flagged(model).empty());
}

}  // namespace
