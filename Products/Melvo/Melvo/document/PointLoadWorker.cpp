/*
 * Runs point loads and triangulations one after another on a single thread that the first request
 * starts. A request records its wish under m_eventLock and wakes Run, which clears the pending
 * flag and does the job with that lock released. The job holds m_jobLock until it ends, which is
 * what a new request waits on, and a load also holds the buffer's writer lock while it fills the
 * points. m_stop is shared by all of this: once set, requests return at once, the loops break off
 * and no new thread starts.
 */
#include "PointLoadWorker.h"

#include <algorithm>
#include <exception>
#include <new>
#include <string>

#include "FileException.h"
#include "Logging.h"
#include "MainWindowMessages.h"
#include "MelvoPointBuffer.h"
#include "MelvoStrings.h"
#include "UpdateHints.h"
#include "ZLDIterator.h"
#include "ZoomGridReader.h"

namespace Vyk {

namespace {

// Soundings read between two looks at the stop request.
constexpr int64_t kStopCheckStep = 4096;

}  // namespace

CPointLoadWorker::CPointLoadWorker(CMelvoPointBuffer& buffer, IMainWindowMessages& messages, IUpdateHints& hints,
                                   IZoomGridReader* grid)
    : m_buffer(buffer), m_messages(messages), m_hints(hints), m_grid(grid) {}

CPointLoadWorker::~CPointLoadWorker() { Stop(); }

// The lock matters because Stop sets m_stop under it: a request that got past its first Stopping()
// test cannot start a thread after Stop has begun. A new thread blocks in Run until the requester
// releases the lock.
void CPointLoadWorker::EnsureThread() {
  // With m_eventLock held.
  if (!m_thread.joinable() && !Stopping()) m_thread = std::thread([this] { Run(); });
}

// Taking the lock is the whole wait, as a job keeps it from start to end; it is released again on
// return.
void CPointLoadWorker::WaitForRunningJob() { std::lock_guard<std::mutex> wait(m_jobLock); }

void CPointLoadWorker::RequestPointLoad(const CRealPolygon& area, int kind, int32_t expectedCount, int level) {
  if (Stopping()) return;
  // A thread that holds a reader may be what the running job waits for: it neither waits for
  // the job nor empties the buffer itself (the job empties it once it has the lock).
  const bool holdsReader = m_buffer.DataLock().HoldsReader();
  if (!holdsReader) WaitForRunningJob();
  m_messages.Post(kMsgJobStarted, 0, 0);
  m_messages.Post(kMsgStatusText, 0, kStringPreparing);
  // LeaveWriter is called only after a successful EnterWriter. When the lock is not granted, the
  // buffer is left as it is.
  if (!holdsReader && m_buffer.DataLock().EnterWriter(&m_stop)) {
    m_buffer.Clear();
    m_buffer.DataLock().LeaveWriter();
  }
  // Sent before m_eventLock is taken, so whatever the hint sets off runs without that lock, and
  // before the load is pending, so the worker cannot start it yet.
  m_hints.SendHint(kHintPointLoadRequested);
  {
    std::lock_guard<std::mutex> guard(m_eventLock);
    // There is one slot, not a queue: a second load requested before the worker copies the first
    // replaces it.
    m_request = {area, kind, expectedCount, level};
    m_loadPending = true;
    EnsureThread();
  }
  m_event.notify_all();
}

void CPointLoadWorker::RequestTriangulation() {
  if (Stopping()) return;
  // Unlike a load request, this one leaves the buffer filled, because its points are what gets
  // triangulated.
  if (!m_buffer.DataLock().HoldsReader()) WaitForRunningJob();
  m_messages.Post(kMsgJobStarted, 0, 0);
  m_messages.Post(kMsgStatusText, 0, kStringPreparing);
  m_hints.SendHint(kHintTriangulationRequested);
  {
    std::lock_guard<std::mutex> guard(m_eventLock);
    m_triangulationPending = true;
    EnsureThread();
  }
  m_event.notify_all();
}

void CPointLoadWorker::Stop() {
  {
    // m_stop is atomic, yet it is set under the lock: otherwise it could change between Run's test
    // and its going to sleep, and the notification would be lost.
    std::lock_guard<std::mutex> guard(m_eventLock);
    m_stop = true;
  }
  m_event.notify_all();
  // A job may be asleep waiting for the buffer rather than for m_event; this lets it wake and see
  // m_stop.
  m_buffer.DataLock().WakeAll();
  // Joined without m_eventLock, which Run needs in order to leave its loop. A thread cannot join
  // itself, hence the id test.
  if (m_thread.joinable() && m_thread.get_id() != std::this_thread::get_id()) m_thread.join();
  std::lock_guard<std::mutex> guard(m_eventLock);
  // No thread is left to serve pending requests, so they are dropped; otherwise WaitUntilIdle
  // would never return.
  m_loadPending = m_triangulationPending = m_running = false;
  m_idle.notify_all();
}

void CPointLoadWorker::WaitUntilIdle() {
  std::unique_lock<std::mutex> guard(m_eventLock);
  m_idle.wait(guard, [&] { return !m_running && !m_loadPending && !m_triangulationPending; });
}

void CPointLoadWorker::Run() {
  std::unique_lock<std::mutex> guard(m_eventLock);
  for (;;) {
    m_event.wait(guard, [&] { return Stopping() || m_loadPending || m_triangulationPending; });
    if (Stopping()) break;
    // The stop request goes first, then a load, then a triangulation.
    const bool load = m_loadPending;
    (load ? m_loadPending : m_triangulationPending) = false;
    // Set in the same locked stretch that clears the pending flag, so WaitUntilIdle never sees a
    // gap between the two.
    m_running = true;
    guard.unlock();
    // An exception leaving the thread function would end the process. Caught here, it costs one
    // job and the loop goes on. The first matching handler wins, so bad_alloc stands before its
    // base std::exception.
    try {
      if (load) LoadJob();
      else TriangulationJob();
    } catch (const std::bad_alloc&) {
      OutOfMemory();
    } catch (const File::Exception& e) {
      // A damaged survey: the user learns which file and what is wrong with it.
      const std::string text = e.fileName() + ": " + e.what();
      LogMessage(2, "CPointLoadWorker::Run() : %s", text.c_str());
      m_messages.PostMessageBox(text);
    } catch (const std::exception& e) {
      LogMessage(2, "CPointLoadWorker::Run() : %s", e.what());
      m_messages.PostMessageBox(e.what());
    } catch (...) {
      LogMessage(2, "CPointLoadWorker::Run() : unknown error");
    }
    guard.lock();
    m_running = false;
    m_idle.notify_all();
  }
  m_running = false;
  m_idle.notify_all();
}

void CPointLoadWorker::OutOfMemory() {
  LogMessage(2, "CPointLoadWorker : out of memory");
  m_messages.PostMessageBox(GetMelvoString(kStringOutOfMemory));
}

void CPointLoadWorker::ReportProgress(int64_t done, int64_t expected, int& lastPercent) {
  // 50 of 200 gives 25. More points than expected stay at 100, and an unknown total gives 0.
  const int percent = expected > 0 ? static_cast<int>(std::clamp<int64_t>(done * 100 / expected, 0, 100)) : 0;
  // Callers start lastPercent at -1, so the first 0 is posted too; after that only changes are.
  if (percent == lastPercent) return;
  lastPercent = percent;
  m_messages.Post(kMsgProgress, 0, percent);
}

void CPointLoadWorker::LoadJob() {
  std::lock_guard<std::mutex> job(m_jobLock);
  sRequest request;
  {
    // Copied, so that a request arriving during the load cannot change the area under it.
    std::lock_guard<std::mutex> guard(m_eventLock);
    request = m_request;
  }
  CPointBufferLock& lock = m_buffer.DataLock();
  if (!lock.EnterWriter(&m_stop)) return;
  int32_t loaded = 0;
  bool outOfMemory = false;
  // Whatever happens, the points read so far stay and the buffer is left finished and unlocked.
  auto finish = [&] {
    m_buffer.FinishCells();
    m_buffer.SetBusy(false);
    lock.LeaveWriter();
  };
  try {
    m_buffer.SetModelPoints(request.kind == kModel);
    m_buffer.SetBusy(true);
    m_buffer.ResetCells();
    m_buffer.ResetPoints();
    m_messages.Post(kMsgJobStarted, 0, 0);
    m_messages.Post(kMsgStatusText, 0, kStringLoadingData);

    const bool grid = request.kind >= kGridMean && request.kind <= kGridBoth;
    const int64_t expected = std::max<int32_t>(0, request.expectedCount);
    // Summed in 64 bits, so a count near INT32_MAX cannot overflow before it is cut to that limit
    // below.
    const int64_t wanted = expected + (grid ? CMelvoPointBuffer::kSpare : CMelvoPointBuffer::kGrowStep);
    if (m_buffer.Reserve(static_cast<int32_t>(std::min<int64_t>(wanted, INT32_MAX)), false)) {
      if (request.kind == kModel) outOfMemory = !LoadModel(request, loaded);
      else if (grid) outOfMemory = !LoadGrid(request, loaded);
    }
  } catch (...) {
    // The main window gets the same end messages as after a normal load; the rethrown exception is
    // then reported by Run.
    loaded = m_buffer.PointCount();
    finish();
    m_messages.Post(kMsgJobEnded, 0, 0);
    m_messages.Post(kMsgPointsLoaded, 0, loaded);
    throw;
  }
  // The writer lock is given up before the messages go out, so a receiver can read the points at
  // once.
  finish();
  if (outOfMemory) OutOfMemory();
  m_messages.Post(kMsgJobEnded, 0, 0);
  m_messages.Post(kMsgPointsLoaded, 0, loaded);
}

bool CPointLoadWorker::LoadModel(const sRequest& request, int32_t& loaded) {
  VYK::ZLD2::CZLD& model = m_buffer.Data().Model();
  // Only a failed AddPoint returns false; a closed model or a stop counts as a normal end.
  if (!model.IsOpen()) return true;
  double minX = 0.0, minY = 0.0, maxX = 0.0, maxY = 0.0;
  request.area.GetExtents(minX, minY, maxX, maxY);
  m_buffer.SetAreaCentre((minX + maxX) / 2.0, (minY + maxY) / 2.0, model.GetMeanHeight());
  m_buffer.SetArea(request.area);

  VYK::ZLD2::CZLDIterator it(model);
  if (request.area.GetCount() > 2) it.SetPolygon(request.area, false);
  // The caller's count paces the progress; without one, the iterator's own total does.
  int64_t expected = request.expectedCount;
  if (expected <= 0) expected = it.GetTotal();
  // About twenty reports per load: 1000 expected points give a step of 51.
  const int64_t reportStep = std::max<int64_t>(1, expected / 20 + 1);
  int lastPercent = -1;

  VYK::ZLD2::SZLDSounding s;
  sMelvoPoint point{};
  int64_t count = 0;
  // The stop request and the progress are looked at when the count reaches the next of their
  // steps, so the common step costs one comparison.
  int64_t nextStopCheck = 0, nextReport = 0, nextLook = 0;
  for (bool ok = it.First(s); ok; ok = it.Next(s)) {
    // Equality is enough because count grows by exactly one per pass. With a step of 51 the looks
    // fall at 0, 51, 102 and so on, and the stop request is read at 0 and 4096.
    if (count == nextLook) {
      if (count == nextStopCheck) {
        if (Stopping()) break;
        nextStopCheck += kStopCheckStep;
      }
      if (count == nextReport) {
        ReportProgress(count, expected, lastPercent);
        nextReport += reportStep;
      }
      nextLook = std::min(nextStopCheck, nextReport);
    }
    point.x = s.x;
    point.y = s.y;
    point.z = s.height;
    point.sequence = static_cast<int32_t>(count);
    point.ping = s.ping;
    point.flags = s.flags;
    point.attribute = s.attribute;
    point.sectionId = s.sectionId;
    point.index = s.index;
    if (m_buffer.AddPoint(point) < 0) return false;
    loaded = static_cast<int32_t>(++count);
    // Soundings with the lowest flag bit set are kept as points but do not enter the cells.
    if ((s.flags & 1) == 0) m_buffer.AddToCell(s.x, s.y, s.height);
  }
  return true;
}

bool CPointLoadWorker::LoadGrid(const sRequest& request, int32_t& loaded) {
  double minX, minY, maxX, maxY;
  if (!request.area.GetExtents(minX, minY, maxX, maxY)) return true;
  m_buffer.SetArea(request.area);
  // A negative selector ends the passes: the mean makes one pass with 0, kGridBoth makes two, 2
  // and then 1, with count running on across them.
  int selectors[2] = {0, -1};
  if (request.kind == kGridDeepest) selectors[0] = 2;
  if (request.kind == kGridShallowest) selectors[0] = 1;
  if (request.kind == kGridBoth) selectors[0] = 2, selectors[1] = 1;

  CUnavailableZoomGrid unavailable;
  IZoomGridReader& grid = m_grid ? *m_grid : unavailable;
  const int64_t expected = request.expectedCount;
  // The lower limit of 1 also keeps the divisor of the modulo below positive when the expected
  // count is negative.
  const int64_t reportStep = std::max<int64_t>(1, expected / 20 + 1);
  int lastPercent = -1;
  bool memory = true;
  int64_t count = 0;
  for (int selector : selectors) {
    if (selector < 0 || Stopping()) break;
    std::string error;
    const bool read = grid.ReadCells(
        request.level, selector, minX, minY, maxX, maxY,
        [&](double x, double y, double value) {
          if (count % kStopCheckStep == 0 && Stopping()) return false;
          if (!request.area.Contains(x, y)) return true;
          if (count % reportStep == 0) ReportProgress(count, expected, lastPercent);
          sMelvoPoint point{};
          point.x = x;
          point.y = y;
          point.z = value;
          point.sequence = static_cast<int32_t>(count);
          // Grid cells are numbered in groups of 1000: point 12345 gets section 12 and index 345,
          // which always fits 16 bits.
          point.sectionId = static_cast<int32_t>(count / 1000);
          point.index = static_cast<uint16_t>(count % 1000);
          if (m_buffer.AddPoint(point) < 0) {
            memory = false;
            return false;
          }
          loaded = static_cast<int32_t>(++count);
          m_buffer.AddToCell(x, y, value);
          return true;
        },
        error);
    // Reading also ends when the callback returns false for a stop or a full buffer. Neither is a
    // grid error, so no message is shown for them here.
    if (!read && memory && !Stopping()) {
      LogMessage(2, "CPointLoadWorker::LoadGrid() : %s", error.c_str());
      m_messages.PostMessageBox(error);
      break;
    }
    if (!memory) break;
  }
  return memory;
}

void CPointLoadWorker::TriangulationJob() {
  std::lock_guard<std::mutex> job(m_jobLock);
  m_messages.Post(kMsgJobStarted, 0, 0);
  m_messages.Post(kMsgStatusText, 0, kStringTriangulating);
  int lastPercent = -1;
  // The callback passes the percentage through unchanged (a total of 100) and returns false to ask
  // for an early end.
  m_buffer.Triangulate(
      [&](int percent) {
        if (Stopping()) return false;
        ReportProgress(percent, 100, lastPercent);
        return true;
      },
      &m_stop);
  m_messages.Post(kMsgJobEnded, 0, 0);
  m_messages.Post(kMsgTriangulationEnded, 0, 0);
}

}  // namespace Vyk
