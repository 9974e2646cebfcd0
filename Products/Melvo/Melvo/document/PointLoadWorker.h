#pragma once
// The point-load worker of a survey document: one thread that fills the point buffer with the
// soundings of an area (from the terrain model, or from the zoom grid) and triangulates them,
// one job at a time, reporting to the main window through private messages:
//   2662 job started, 2664 status text (string number in lParam), 2665 percent, 2663 job
//   ended, 2666 points loaded (count in lParam), 2667 triangulation ended.
//
// Job kinds: 0 the model's soundings inside the area; 1 to 4 the zoom grid's cells at the
// requested level (value selector 0, 2, 1, or 2 then 1). Other kinds load nothing.
//
// Requests come from the user-interface thread. A request first waits for a running job to
// end (unless the calling thread holds a reader of the buffer, which the job may be waiting
// for), empties the buffer, sends update hint 14 (16 for a triangulation) and wakes the worker.
// Stop asks a running job to end (the load loop and the triangulation look at the request
// between steps) and joins the thread; nothing is killed.
//
// Out of memory while loading ends the job with the points read so far and asks the main
// window to show string 59245; the process goes on.

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <thread>

#include "RealPolygon.h"

namespace Vyk {

class CMelvoPointBuffer;
class IMainWindowMessages;
class IUpdateHints;
class IZoomGridReader;

class CPointLoadWorker {
 public:
  enum Kind : int { kModel = 0, kGridMean = 1, kGridDeepest = 2, kGridShallowest = 3, kGridBoth = 4 };

  // None of the objects is owned; all must outlive the worker. Without a grid reader the grid
  // kinds report that no grid can be read.
  CPointLoadWorker(CMelvoPointBuffer& buffer, IMainWindowMessages& messages, IUpdateHints& hints,
                   IZoomGridReader* grid = nullptr);
  ~CPointLoadWorker();
  CPointLoadWorker(const CPointLoadWorker&) = delete;
  CPointLoadWorker& operator=(const CPointLoadWorker&) = delete;

  // expectedCount: the number of points the caller expects (it sizes the buffer and the
  // progress); level: the zoom grid level of the grid kinds.
  void RequestPointLoad(const CRealPolygon& area, int kind, int32_t expectedCount, int level);
  void RequestTriangulation();
  // Ends the running job at its next step and joins the thread. Requests after Stop do nothing.
  void Stop();
  // Waits until no job runs or waits to run (tests; the program listens for 2663 instead).
  void WaitUntilIdle();

 private:
  struct sRequest {
    CRealPolygon area;
    int kind = 0;
    int32_t expectedCount = 0;
    int level = 0;
  };

  void Run();
  void LoadJob();
  void TriangulationJob();
  // Reads the model's soundings; false when out of memory.
  bool LoadModel(const sRequest& request, int32_t& loaded);
  bool LoadGrid(const sRequest& request, int32_t& loaded);
  void ReportProgress(int64_t done, int64_t expected, int& lastPercent);
  void OutOfMemory();
  void EnsureThread();
  void WaitForRunningJob();
  bool Stopping() const { return m_stop.load(std::memory_order_relaxed); }

  CMelvoPointBuffer& m_buffer;
  IMainWindowMessages& m_messages;
  IUpdateHints& m_hints;
  IZoomGridReader* m_grid;

  std::mutex m_jobLock;  // held by a running job

  std::mutex m_eventLock;  // guards everything below
  std::condition_variable m_event;
  std::condition_variable m_idle;
  bool m_loadPending = false;
  bool m_triangulationPending = false;
  bool m_running = false;
  sRequest m_request;
  std::thread m_thread;
  std::atomic<bool> m_stop{false};
};

}  // namespace Vyk
