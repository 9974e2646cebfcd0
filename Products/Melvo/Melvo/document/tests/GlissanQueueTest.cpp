// The despike work queue with stand-in work: sets handed out are despiked on the items' own
// threads, written into the model only when collected, and never two at once on a one-item
// queue; a thread that cannot start stops the ones already running.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <mutex>
#include <set>
#include <system_error>
#include <thread>

#include "DespikeTestSupport.h"
#include "GlissanQueue.h"
#include "TempFolder.h"

using namespace Vyk;
using VYK::ZLD2::CZLD;
using VYK::ZLD2::ZLDPointSplitter;

namespace {

// Work that rejects every record higher than the limit, after a short pause, and notes which
// threads ran it and how many ran at once.
struct sWorkLog {
  std::mutex lock;
  std::set<std::thread::id> threads;
  std::vector<uint32_t> counts;
  std::atomic<int> running{0}, mostAtOnce{0}, filters{0};
};

class CFakeFilter : public IGlissanFilter {
 public:
  CFakeFilter(sWorkLog& log, double limit) : m_log(log), m_limit(limit) { ++m_log.filters; }
  int Execute(uint32_t count, VESTOBRIN_POINT_ASD* records) override {
    const int now = ++m_log.running;
    for (int seen = m_log.mostAtOnce; now > seen && !m_log.mostAtOnce.compare_exchange_weak(seen, now);) {
    }
    std::this_thread::sleep_for(std::chrono::microseconds(300));
    for (uint32_t i = 0; i < count; ++i)
      if (records[i].z > m_limit) records[i].flags |= 1;
    {
      std::lock_guard<std::mutex> hold(m_log.lock);
      m_log.threads.insert(std::this_thread::get_id());
      m_log.counts.push_back(count);
    }
    --m_log.running;
    return 1;
  }

 private:
  sWorkLog& m_log;
  double m_limit;
};

class GlissanQueueTest : public ::testing::Test {
 protected:
  void SetUp() override {
    survey.columns = 60;
    survey.rows = 40;
    survey.spikeEvery = 0;
    survey.flagEvery = 9;
    ASSERT_TRUE(DespikeTest::BuildSurvey(model, dir.File("q.zld"), survey));
  }

  CGlissanQueue::sOptions Fake(int items, double limit) {
    CGlissanQueue::sOptions o;
    o.items = items;
    o.filters = [this, limit](const sGlissanSettings&) { return std::make_unique<CFakeFilter>(log, limit); };
    return o;
  }

  // Hands the survey to the queue in vertical strips of `width` metres, as the driver does.
  sGlissanStatistics RunStrips(CGlissanQueue& queue, double width, int* sets = nullptr) {
    sGlissanStatistics stats;
    int handed = 0;
    for (double x = survey.originX; x < survey.originX + survey.columns; x += width) {
      auto cells = std::make_unique<ZLDPointSplitter>(model);
      cells->Gather(CRealRectPosUp(x, survey.originY + survey.rows + 1, x + width, survey.originY - 1),
                    settings.batchSize, false);
      if (cells->GetGatheredCount() == 0) continue;
      CGlissanWorkItem* item = queue.Acquire();
      item->Collect(stats);
      item->Hand(std::move(cells));
      ++handed;
    }
    queue.Finish(stats);
    if (sets) *sets = handed;
    return stats;
  }

  // Soundings the fake work must reject: unflagged ones higher than the limit, inside the area.
  std::set<int32_t> Expected(double limit, const CRealPolygon* area = nullptr) {
    std::set<int32_t> out;
    VYK::ZLD2::CZLDIterator it(model);
    VYK::ZLD2::SZLDSounding s;
    for (bool more = it.First(s); more; more = it.Next(s))
      if ((s.flags & 1) || (s.height > limit && (!area || area->Contains(s.x, s.y)))) out.insert(s.ping);
    return out;
  }

  Vyk::Test::CTempFolder dir;
  DespikeTest::sSurvey survey;
  CZLD model;
  sGlissanSettings settings;
  sWorkLog log;
};

TEST_F(GlissanQueueTest, EveryHandedSetIsDespikedAndWrittenOnce) {
  const double limit = 20.9;
  const auto expected = Expected(limit);
  for (int items : {1, 3, 16}) {
    SCOPED_TRACE(items);
    ASSERT_TRUE(DespikeTest::BuildSurvey(model, dir.File("q.zld"), survey));
    log.threads.clear();
    log.counts.clear();
    log.mostAtOnce = 0;
    log.filters = 0;
    CGlissanQueue queue(model, settings, Fake(items, limit));
    ASSERT_EQ(queue.GetItemCount(), static_cast<std::size_t>(items));
    int sets = 0;
    const sGlissanStatistics stats = RunStrips(queue, 2.0, &sets);
    EXPECT_EQ(sets, 30);
    EXPECT_EQ(DespikeTest::FlaggedNumbers(model), expected);
    EXPECT_EQ(stats.loaded, survey.columns * survey.rows);
    EXPECT_EQ(stats.flagged, static_cast<int64_t>(expected.size()) - (survey.columns * survey.rows + 8) / 9);
    EXPECT_EQ(stats.libraryCalls, static_cast<int64_t>(log.counts.size()));
    EXPECT_EQ(stats.failedCalls, 0);
    EXPECT_EQ(log.filters, items);  // one filter (library handle) per item
    for (uint32_t c : log.counts) EXPECT_LT(c, 2u * settings.batchSize);
    EXPECT_LE(log.mostAtOnce, items);
    if (items == 1) {
      // The producer waits for each set before it hands out the next.
      EXPECT_EQ(log.mostAtOnce, 1);
      EXPECT_EQ(log.threads.size(), 1u);
    } else {
      EXPECT_GT(log.threads.size(), 1u);
    }
  }
}

TEST_F(GlissanQueueTest, RejectionsOutsideTheAreaAreNotWritten) {
  const double limit = 20.9;
  settings.area = DespikeTest::Rectangle(1010.0, 2005.0, 1030.0, 2025.0);
  const auto expected = Expected(limit, &settings.area);
  CGlissanQueue queue(model, settings, Fake(4, limit));
  RunStrips(queue, 5.0);
  EXPECT_EQ(DespikeTest::FlaggedNumbers(model), expected);
}

TEST_F(GlissanQueueTest, AnAllFlaggedSetMakesNoCallAndNoRejection) {
  survey.flagEvery = 1;
  ASSERT_TRUE(DespikeTest::BuildSurvey(model, dir.File("q.zld"), survey));
  CGlissanQueue queue(model, settings, Fake(2, 0.0));
  const sGlissanStatistics stats = RunStrips(queue, 10.0);
  EXPECT_EQ(stats.libraryCalls, 0);
  EXPECT_EQ(stats.flagged, 0);
  EXPECT_EQ(stats.loaded, survey.columns * survey.rows);
  EXPECT_TRUE(log.counts.empty());
}

TEST_F(GlissanQueueTest, CellsOfFewerThanThreeUnflaggedSoundingsGetNoCall) {
  survey.flagEvery = 1;
  ASSERT_TRUE(DespikeTest::BuildSurvey(model, dir.File("q.zld"), survey));
  // Clear bit 0 of a few soundings only: cells then hold 0 to 2 unflagged soundings.
  VYK::ZLD2::CZLDIterator it(model);
  VYK::ZLD2::SZLDSounding s;
  std::vector<std::pair<int32_t, uint16_t>> keys;
  for (bool more = it.First(s); more; more = it.Next(s))
    if (s.ping % 200 == 0) keys.push_back({s.sectionId, s.index});
  for (auto& k : keys) ASSERT_TRUE(model.SetFlags(k.first, k.second, 0));
  CGlissanQueue queue(model, settings, Fake(2, 0.0));
  const sGlissanStatistics stats = RunStrips(queue, 60.0);
  EXPECT_EQ(stats.libraryCalls, 0);
  EXPECT_EQ(stats.flagged, 0);
}

TEST_F(GlissanQueueTest, AQueueWithoutAFilterReportsIt) {
  CGlissanQueue::sOptions o;
  o.items = 2;
  o.filters = [](const sGlissanSettings&) { return std::unique_ptr<IGlissanFilter>(); };
  CGlissanQueue queue(model, settings, o);
  const sGlissanStatistics stats = RunStrips(queue, 20.0);
  EXPECT_EQ(stats.failedSets, 3);
  EXPECT_EQ(stats.flagged, 0);
}

// Out of memory inside a worker: the set is counted as failed, nothing of it is written, and the
// item still comes back, so the producer does not wait for it forever.
TEST_F(GlissanQueueTest, AWorkerFailureIsCountedAndTheItemComesBack) {
  struct CThrowingFilter : IGlissanFilter {
    int Execute(uint32_t, VESTOBRIN_POINT_ASD*) override { throw std::bad_alloc(); }
  };
  CGlissanQueue::sOptions o;
  o.items = 1;
  o.filters = [](const sGlissanSettings&) { return std::make_unique<CThrowingFilter>(); };
  CGlissanQueue queue(model, settings, o);
  const sGlissanStatistics stats = RunStrips(queue, 10.0);
  EXPECT_EQ(stats.failedSets, 6);
  EXPECT_EQ(stats.flagged, 0);
  EXPECT_EQ(DespikeTest::FlaggedNumbers(model), Expected(1e9));
}

TEST_F(GlissanQueueTest, AThreadThatCannotStartStopsTheOthers) {
  std::atomic<int> started{0};
  CGlissanQueue::sOptions o = Fake(6, 0.0);
  o.startThread = [&](std::function<void()> body) {
    if (started == 3) throw std::system_error(std::make_error_code(std::errc::resource_unavailable_try_again));
    ++started;
    return std::thread(std::move(body));
  };
  EXPECT_THROW(CGlissanQueue(model, settings, o), std::system_error);
  EXPECT_EQ(started, 3);
}

TEST_F(GlissanQueueTest, ItemCountFollowsTheProcessorsAndIsNeverZero) {
  EXPECT_GE(CGlissanQueue::ProcessorCount(), 1);
  CGlissanQueue queue(model, settings, Fake(0, 0.0));
  EXPECT_EQ(queue.GetItemCount(), static_cast<std::size_t>(CGlissanQueue::ProcessorCount()));
}

}  // namespace
