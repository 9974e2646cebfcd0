/*
 * Exercises the background loading of survey soundings and zoom grid cells into a point buffer.
 * The survey tests write a file into a temporary folder, open it read-only through the buffer's
 * model and queue a load; the grid tests feed the worker from a small fake reader. Jobs run behind
 * the buffer's data lock, so a test calls WaitUntilIdle or Stop before it looks at the result, or
 * takes a read lock to look while jobs are pending. Recording objects take the place of the main
 * window and the update hints, and the tests compare the reported messages with the buffer's
 * contents.
 */
#include "PointLoadWorker.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <filesystem>
#include <thread>
#include <vector>

#include "DocumentTestSupport.h"
#include "MainWindowMessages.h"
#include "MelvoPointBuffer.h"
#include "TempFolder.h"
#include "UpdateHints.h"
#include "ZoomGridReader.h"

using namespace Vyk;
using DocumentTest::Rectangle;
using Msg = sWindowMessage;

namespace {

// A survey of columns x rows soundings, opened read-only in the buffer's model.
class PointLoadWorkerTest : public ::testing::Test {
 protected:
  // The survey is written through a model of its own, which goes out of scope before the buffer
  // opens the same path. With flagEvery set, one sounding in that many carries flag bit 0: 10
  // flags 200 of 50 x 40 soundings.
  void OpenSurvey(int columns, int rows, int flagEvery = 0) {
    const std::string path = m_folder.File("survey.zld");
    {
      VYK::ZLD2::CZLD model;
      ASSERT_TRUE(DocumentTest::FillGrid(model, path, columns, rows, flagEvery));
    }
    ASSERT_TRUE(m_buffer.Data().Model().Open(path, true));
  }

  // Picks the progress values out of the recorded messages in posting order, so a test that clears
  // the messages first sees one load's progress alone.
  std::vector<int> Percentages() const {
    std::vector<int> out;
    for (const Msg& m : m_messages.Messages()) {
      if (m.message == kMsgProgress) out.push_back(static_cast<int>(m.lParam));
    }
    return out;
  }

  // Declared first and so destroyed last: the buffer, whose model has a file in this folder open,
  // goes before it.
  Vyk::Test::CTempFolder m_folder{"pointload"};
  CMelvoPointBuffer m_buffer{10};
  CRecordingMainWindowMessages m_messages;
  CRecordingUpdateHints m_hints;
};

// A zoom grid of cells 1 m apart from (0.5, 0.5); the value is -(selector + 1) x 10 - column.
class CFakeGrid : public IZoomGridReader {
 public:
  explicit CFakeGrid(int size) : m_size(size) {}
  // Records the call, then walks the grid column by column and hands over the centre of each cell
  // within the bounds. The value tells the test where a cell came from: selector 2 in column 5
  // gives -(2 + 1) x 10 - 5 = -35.
  bool ReadCells(int level, int selector, double minX, double minY, double maxX, double maxY,
                 const std::function<bool(double, double, double)>& visit, std::string&) override {
    levels.push_back(level);
    selectors.push_back(selector);
    for (int c = 0; c < m_size; ++c) {
      for (int r = 0; r < m_size; ++r) {
        const double x = c + 0.5, y = r + 0.5;
        // The bounds are inclusive, so a cell centre exactly on the edge of the requested
        // rectangle is still visited.
        if (x < minX || x > maxX || y < minY || y > maxY) continue;
        // A visitor that answers false ends the walk early, and the read still counts as
        // successful.
        if (!visit(x, y, -(selector + 1) * 10.0 - c)) return true;
      }
    }
    return true;
  }
  // Both lists grow with each call; a test that reuses the grid has to clear the one it compares.
  std::vector<int> levels, selectors;

 private:
  int m_size;
};

}  // namespace

TEST_F(PointLoadWorkerTest, ModelLoadReportsAndFillsTheBuffer) {
  OpenSurvey(50, 40, 10);
  CPointLoadWorker worker(m_buffer, m_messages, m_hints);
  worker.RequestPointLoad(Rectangle(0, 0, 50, 40), CPointLoadWorker::kModel, 2000, 0);
  worker.WaitUntilIdle();

  // The whole sequence is compared, so an extra, missing or reordered message fails. The last
  // entry closes the job and carries the number of points loaded.
  EXPECT_EQ(m_messages.MessagesWithoutProgress(),
            (std::vector<Msg>{{2662, 0, 0}, {2664, 0, 59243}, {2662, 0, 0}, {2664, 0, 59244}, {2663, 0, 0},
                              {2666, 0, 2000}}));
  EXPECT_EQ(m_hints.Hints(), std::vector<int>{14});
  const auto percents = Percentages();
  // Fatal on purpose: front and back below are undefined on an empty vector.
  ASSERT_FALSE(percents.empty());
  EXPECT_EQ(percents.front(), 0);
  // Strictly greater, so a percentage that has not moved must not be posted again.
  for (std::size_t i = 1; i < percents.size(); ++i) EXPECT_GT(percents[i], percents[i - 1]);
  EXPECT_LE(percents.back(), 100);

  // Also fatal, because the loop below indexes 2000 points.
  ASSERT_EQ(m_buffer.PointCount(), 2000);
  EXPECT_TRUE(m_buffer.ModelPoints());
  EXPECT_FALSE(m_buffer.IsBusy());
  EXPECT_TRUE(m_buffer.IsAreaSet());
  EXPECT_DOUBLE_EQ(m_buffer.AreaCentreX(), 25.0);
  int flagged = 0;
  for (int i = 0; i < 2000; ++i) {
    const sMelvoPoint& p = m_buffer.Points()[i];
    EXPECT_EQ(p.sequence, i);
    EXPECT_EQ(p.attribute, 7);
    // The expected height follows from the column and row the sounding lies in: column 12, row 7
    // gives -(12 + 7) / 10 = -1.9.
    EXPECT_NEAR(p.z, -(std::floor(p.x) + std::floor(p.y)) / 10.0, 1e-6);
    VYK::ZLD2::SZLDSounding s;
    // A loaded point keeps the section and index of its sounding, which must lead back to the same
    // record in the model.
    ASSERT_TRUE(m_buffer.Data().Model().GetSounding(p.sectionId, p.index, s));
    EXPECT_EQ(s.x, p.x);
    EXPECT_EQ(s.ping, p.ping);
    flagged += p.flags & 1;
  }
  EXPECT_EQ(flagged, 200);
  // The deepest sounding lies in the last column and row, -(49 + 39) / 10 = -8.8; the one in
  // column 0, row 0 gives the maximum of 0.
  EXPECT_NEAR(m_buffer.MinHeight(), -8.8, 1e-6);
  EXPECT_EQ(m_buffer.MaxHeight(), 0.0);
  EXPECT_GT(m_buffer.MinValidHeight(), m_buffer.MinHeight() - 1e-12);
  // Cells hold only the valid soundings.
  int cellPoints = 0;
  for (int c = 0; c < 100; ++c)
    for (int r = 0; r < 100; ++r) cellPoints += m_buffer.Cell(c, r).count;
  // 2000 soundings less the 200 flagged ones.
  EXPECT_EQ(cellPoints, 1800);

  // A second load into the large-enough block keeps it and counts from 0.
  const sMelvoPoint* block = m_buffer.Points();
  m_messages.Clear();
  worker.RequestPointLoad(Rectangle(0, 0, 10, 10), CPointLoadWorker::kModel, 100, 0);
  worker.WaitUntilIdle();
  // Comparing addresses shows that the 100 points went into the block that held 2000, without a
  // new allocation.
  EXPECT_EQ(m_buffer.Points(), block);
  EXPECT_EQ(m_buffer.PointCount(), 100);
  EXPECT_EQ(m_buffer.Points()[0].sequence, 0);
  EXPECT_EQ(m_messages.MessagesWithoutProgress().back(), (Msg{2666, 0, 100}));
}

TEST_F(PointLoadWorkerTest, ProgressIsGuardedAndClamped) {
  OpenSurvey(30, 30);
  CPointLoadWorker worker(m_buffer, m_messages, m_hints);
  // The expected count is only the caller's estimate for the percentage. Zero would divide by
  // zero, -5 would turn it negative, and 10 against the 900 soundings really read would reach 9000
  // percent without a clamp.
  for (int32_t expected : {0, -5, 10}) {
    SCOPED_TRACE(expected);
    m_messages.Clear();
    worker.RequestPointLoad(Rectangle(0, 0, 30, 30), CPointLoadWorker::kModel, expected, 0);
    worker.WaitUntilIdle();
    EXPECT_EQ(m_buffer.PointCount(), 900);
    for (int p : Percentages()) {
      EXPECT_GE(p, 0);
      EXPECT_LE(p, 100);
    }
    // There are 101 whole percentages from 0 to 100, so a load that posts no value twice stays
    // within this bound.
    EXPECT_LE(Percentages().size(), 101u);
  }
}

TEST_F(PointLoadWorkerTest, EmptyLoadKeepsTheEmptyBounds) {
  OpenSurvey(10, 10);
  CPointLoadWorker worker(m_buffer, m_messages, m_hints);
  worker.RequestPointLoad(Rectangle(500, 500, 600, 600), CPointLoadWorker::kModel, 0, 0);
  worker.WaitUntilIdle();
  EXPECT_EQ(m_buffer.PointCount(), 0);
  // With no point read the bounds stay inverted, minimum above maximum, which is how an empty
  // buffer differs from one holding points at height 0.
  EXPECT_EQ(m_buffer.MinValidHeight(), 10000000.0);
  EXPECT_EQ(m_buffer.MinHeight(), 10000000.0);
  EXPECT_EQ(m_buffer.MaxValidHeight(), -10000000.0);
  EXPECT_EQ(m_buffer.MaxHeight(), -10000000.0);
  EXPECT_EQ(m_messages.MessagesWithoutProgress().back(), (Msg{2666, 0, 0}));

  // Another kind loads nothing and still ends the job.
  m_messages.Clear();
  worker.RequestPointLoad(Rectangle(0, 0, 10, 10), 5, 100, 0);
  worker.WaitUntilIdle();
  EXPECT_EQ(m_buffer.PointCount(), 0);
  EXPECT_EQ(m_messages.MessagesWithoutProgress().back(), (Msg{2666, 0, 0}));
}

TEST_F(PointLoadWorkerTest, OutOfMemoryEndsTheJobWithThePointsReadSoFar) {
  OpenSurvey(300, 200);  // 60000 soundings
  // Room for the first 50000 points and no more.
  CMelvoPointBuffer buffer(1, sizeof(sMelvoPoint) * 50000);
  // This buffer has a model of its own, so the survey has to be opened again; the fixture's buffer
  // takes no part in the load.
  ASSERT_TRUE(buffer.Data().Model().Open(m_folder.File("survey.zld"), true));
  CPointLoadWorker worker(buffer, m_messages, m_hints);
  worker.RequestPointLoad(Rectangle(0, 0, 300, 200), CPointLoadWorker::kModel, 0, 0);
  worker.WaitUntilIdle();
  // The 50000 points that fitted are kept and counted; the remaining 10000 of the survey are not
  // loaded.
  EXPECT_EQ(buffer.PointCount(), 50000);
  EXPECT_EQ(m_messages.MessageBoxes(), std::vector<std::string>{"There is not enough memory available to continue."});
  EXPECT_EQ(m_messages.MessagesWithoutProgress().back(), (Msg{2666, 0, 50000}));
  EXPECT_FALSE(buffer.IsBusy());
  // The failure path has to give up the write lock too, or later readers would wait forever.
  EXPECT_FALSE(buffer.DataLock().IsWriting());
}

TEST_F(PointLoadWorkerTest, TriangulationJob) {
  OpenSurvey(20, 20, 4);
  CPointLoadWorker worker(m_buffer, m_messages, m_hints);
  worker.RequestPointLoad(Rectangle(0, 0, 20, 20), CPointLoadWorker::kModel, 400, 0);
  // Queued right behind the load without waiting in between. The triangulation needs the loaded
  // points, so the jobs must run in the order of the requests.
  worker.RequestTriangulation();
  worker.WaitUntilIdle();
  const auto messages = m_messages.MessagesWithoutProgress();
  ASSERT_GE(messages.size(), 4u);
  // Only the last four messages belong to the triangulation; those before them come from the load.
  EXPECT_EQ(std::vector<Msg>(messages.end() - 4, messages.end()),
            (std::vector<Msg>{{2662, 0, 0}, {2664, 0, 59247}, {2663, 0, 0}, {2667, 0, 0}}));
  EXPECT_EQ(m_hints.Hints(), (std::vector<int>{14, 16}));
  EXPECT_GT(m_buffer.TriangleCount(), 0);
  for (int t = 0; t < m_buffer.TriangleCount(); ++t) {
    const sMelvoTriangle& tri = m_buffer.Triangles()[t];
    // One sounding in four is flagged here, and no triangle may use one as a corner.
    for (int32_t i : {tri.a, tri.b, tri.c}) EXPECT_EQ(m_buffer.Points()[i].flags & 1, 0);
  }
}

TEST_F(PointLoadWorkerTest, GridKindsMakePointsFromCells) {
  CFakeGrid grid(40);
  CPointLoadWorker worker(m_buffer, m_messages, m_hints, &grid);
  // A triangle over the 40 x 40 cells: only cells inside it (even-odd) become points.
  CRealPolygon area;
  area.AddPoint(0, 0);
  area.AddPoint(40, 0);
  area.AddPoint(0, 40);
  worker.RequestPointLoad(area, CPointLoadWorker::kGridBoth, 100, 2);
  worker.WaitUntilIdle();
  EXPECT_EQ(grid.selectors, (std::vector<int>{2, 1}));
  EXPECT_EQ(grid.levels, (std::vector<int>{2, 2}));
  // Cells with c + r = 39 have their centres exactly on the slanted edge, so the expected count is
  // taken from the polygon's own test and not from a formula.
  int inside = 0;
  for (int c = 0; c < 40; ++c)
    for (int r = 0; r < 40; ++r) inside += area.Contains(c + 0.5, r + 0.5);
  ASSERT_EQ(m_buffer.PointCount(), 2 * inside);
  EXPECT_FALSE(m_buffer.ModelPoints());
  for (int i = 0; i < m_buffer.PointCount(); ++i) {
    const sMelvoPoint& p = m_buffer.Points()[i];
    EXPECT_EQ(p.sequence, i);
    // Points made from cells have no sounding behind them, so section and index are numbered
    // through in blocks of 1000: point 1234 becomes section 1, index 234.
    EXPECT_EQ(p.sectionId, i / 1000);
    EXPECT_EQ(p.index, i % 1000);
    EXPECT_EQ(p.ping, 0);
    EXPECT_EQ(p.flags, 0);
    // The first half comes from selector 2 and the second from selector 1, so column 5 holds -35
    // in the first and -25 in the second.
    EXPECT_EQ(p.z, (i < inside ? -30.0 : -20.0) - std::floor(p.x));
  }
  EXPECT_EQ(m_messages.MessagesWithoutProgress().back(), (Msg{2666, 0, 2 * inside}));

  struct Case {
    int kind, selector;
  } cases[] = {{1, 0}, {2, 2}, {3, 1}};
  for (const Case& c : cases) {
    // Without this the selectors of earlier loads would still be in the list and the comparison
    // would fail.
    grid.selectors.clear();
    worker.RequestPointLoad(area, c.kind, 100, 0);
    worker.WaitUntilIdle();
    EXPECT_EQ(grid.selectors, std::vector<int>{c.selector}) << c.kind;
    EXPECT_EQ(m_buffer.PointCount(), inside);
  }
}

TEST_F(PointLoadWorkerTest, GridKindsWithoutGridFilesSayItAndLoadNothing) {
  // No grid reader is passed, so the job has to report that with a message box and still post its
  // closing message.
  CPointLoadWorker worker(m_buffer, m_messages, m_hints);
  worker.RequestPointLoad(Rectangle(0, 0, 10, 10), CPointLoadWorker::kGridMean, 100, 0);
  worker.WaitUntilIdle();
  EXPECT_EQ(m_buffer.PointCount(), 0);
  EXPECT_EQ(m_messages.MessageBoxes(), std::vector<std::string>{"No zoom grid is open."});
  EXPECT_EQ(m_messages.MessagesWithoutProgress().back(), (Msg{2666, 0, 0}));
}

namespace {

// Takes its time over each progress report, as a busy main window would, so a load of a
// modest survey lasts long enough to be stopped in the middle.
class CSlowMessages : public CRecordingMainWindowMessages {
 public:
  // Records the message before raising the flag, so a test that sees the flag also finds the
  // progress message. The sleep holds up the load that posted it.
  void Post(uint32_t message, int64_t wParam, int64_t lParam) override {
    CRecordingMainWindowMessages::Post(message, wParam, lParam);
    if (message == kMsgProgress) {
      progressed = true;
      std::this_thread::sleep_for(std::chrono::milliseconds(40));
    }
  }
  // Atomic because the test polls it while the load sets it.
  std::atomic<bool> progressed{false};
};

}  // namespace

TEST_F(PointLoadWorkerTest, StopDuringALongLoadReturnsAtOnce) {
  OpenSurvey(300, 100);
  CSlowMessages messages;
  CPointLoadWorker worker(m_buffer, messages, m_hints);
  worker.RequestPointLoad(Rectangle(0, 0, 300, 100), CPointLoadWorker::kModel, 30000, 0);
  while (!messages.progressed) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  const auto start = std::chrono::steady_clock::now();
  // The flag goes up before the first 40 ms sleep, so Stop arrives early in the load. A Stop that
  // let the load finish would need about 840 ms and break the 500 ms limit.
  worker.Stop();
  const auto took = std::chrono::steady_clock::now() - start;
  EXPECT_LT(took, std::chrono::milliseconds(500));  // a whole load takes about 21 x 40 ms
  EXPECT_LT(m_buffer.PointCount(), 30000);
  EXPECT_FALSE(m_buffer.IsBusy());
  EXPECT_FALSE(m_buffer.DataLock().IsWriting());
  EXPECT_EQ(messages.MessagesWithoutProgress().back().message, 2666u);
  // Requests after Stop do nothing.
  worker.RequestPointLoad(Rectangle(0, 0, 300, 100), CPointLoadWorker::kModel, 30000, 0);
  // Has to return at once: the refused request must not leave the worker looking busy.
  worker.WaitUntilIdle();
}

TEST_F(PointLoadWorkerTest, RequestFromAReaderDoesNotWaitOnItself) {
  OpenSurvey(10, 10);
  CPointLoadWorker worker(m_buffer, m_messages, m_hints);
  worker.RequestPointLoad(Rectangle(0, 0, 10, 10), CPointLoadWorker::kModel, 100, 0);
  worker.WaitUntilIdle();
  {
    // A cleaning run holds a reader and asks for a new load while showing progress: the
    // request returns, the job waits for the reader.
    CPointBufferReadLock reader(m_buffer.DataLock());
    worker.RequestPointLoad(Rectangle(0, 0, 5, 5), CPointLoadWorker::kModel, 25, 0);
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_EQ(m_buffer.PointCount(), 100);  // the reader still sees the old points, whole
    // Made while the 5 x 5 job still waits for the reader. Once the reader is gone the newest
    // request decides the contents, 6 x 6 = 36 points.
    worker.RequestPointLoad(Rectangle(0, 0, 6, 6), CPointLoadWorker::kModel, 36, 0);
  }
  worker.WaitUntilIdle();
  EXPECT_EQ(m_buffer.PointCount(), 36);

  // Stop from a thread holding a reader while the job waits for it.
  CPointBufferReadLock reader(m_buffer.DataLock());
  worker.RequestPointLoad(Rectangle(0, 0, 10, 10), CPointLoadWorker::kModel, 100, 0);
  std::this_thread::sleep_for(std::chrono::milliseconds(10));
  worker.Stop();
  // The job was still waiting for the reader when it was stopped, so it must not have touched the
  // 36 points.
  EXPECT_EQ(m_buffer.PointCount(), 36);
}

TEST_F(PointLoadWorkerTest, ReadersNeverSeeAHalfFilledBuffer) {
  OpenSurvey(100, 50);
  CPointLoadWorker worker(m_buffer, m_messages, m_hints);
  std::atomic<bool> done{false};
  std::atomic<int> looks{0};
  std::thread reader([&] {
    while (!done) {
      CPointBufferReadLock lock(m_buffer.DataLock());
      const int32_t count = m_buffer.PointCount();
      EXPECT_FALSE(m_buffer.IsBusy());
      // The only counts a reader may meet are the empty buffer, the full survey of 100 x 50 and
      // the quarter of 50 x 25; anything else would be a load in progress.
      EXPECT_TRUE(count == 0 || count == 5000 || count == 1250) << count;
      ++looks;
    }
  });
  // The last round, i = 9, is odd and asks for the full survey, which fixes the final count at
  // 5000.
  for (int i = 0; i < 10; ++i) {
    worker.RequestPointLoad(i % 2 ? Rectangle(0, 0, 100, 50) : Rectangle(0, 0, 50, 25), CPointLoadWorker::kModel,
                            5000, 0);
    worker.RequestTriangulation();
  }
  worker.WaitUntilIdle();
  done = true;
  // The thread uses the locals of this test by reference, so it must end before they do.
  reader.join();
  EXPECT_GT(looks.load(), 0);
  EXPECT_EQ(m_buffer.PointCount(), 5000);
}

TEST_F(PointLoadWorkerTest, DestructionEndsARunningJobAndJoins) {
  OpenSurvey(300, 100);
  CSlowMessages messages;
  {
    CPointLoadWorker unused(m_buffer, messages, m_hints);  // never started: nothing to join
  }
  // Declared outside the block so that the time measured after its closing brace includes the
  // worker's destructor.
  std::chrono::steady_clock::time_point start;
  {
    CPointLoadWorker worker(m_buffer, messages, m_hints);
    worker.RequestPointLoad(Rectangle(0, 0, 300, 100), CPointLoadWorker::kModel, 30000, 0);
    while (!messages.progressed) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    start = std::chrono::steady_clock::now();
  }
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(500));
  EXPECT_FALSE(m_buffer.DataLock().IsWriting());
  EXPECT_LT(m_buffer.PointCount(), 30000);
}

TEST_F(PointLoadWorkerTest, DamagedModelEndsTheJobWithANamedError) {
  OpenSurvey(100, 100);
  // The sounding blocks are read when the load reaches them: cut them off the file.
  const std::string path = m_folder.File("survey.zld");
  std::filesystem::resize_file(path, 2000);
  CPointLoadWorker worker(m_buffer, m_messages, m_hints);
  worker.RequestPointLoad(Rectangle(0, 0, 100, 100), CPointLoadWorker::kModel, 10000, 0);
  worker.WaitUntilIdle();
  const auto boxes = m_messages.MessageBoxes();
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_NE(boxes[0].find("survey.zld"), std::string::npos) << boxes[0];
  const auto messages = m_messages.MessagesWithoutProgress();
  EXPECT_EQ(messages.back().message, 2666u);
  // A failed load ends with the same closing pair as a good one, 2663 and then 2666.
  EXPECT_EQ(messages[messages.size() - 2].message, 2663u);
  EXPECT_FALSE(m_buffer.IsBusy());
  EXPECT_FALSE(m_buffer.DataLock().IsWriting());
}
