#pragma once
// One worker of the despike queue: a thread with its own despike filter and record buffer that
// despikes one set of cells at a time. The producer (the despike driver, on the thread that
// runs the profile) acquires a free item from the queue, collects the item's previous result
// into the terrain model, hands it a new set of cells and signals its work event; the worker
// despikes every cell, keeps the rejected soundings in its own list and releases itself to the
// queue. Only Collect writes into the model, and only the producer calls it, so the model is
// never written from two threads; workers only read their own cell set.
//
// The cycle of an item: free -> acquired -> previous result collected -> working -> released
// (result pending) -> acquired again, or stopped and collected at the end of the run.

#include <cstdint>
#include <functional>
#include <memory>
#include <thread>
#include <vector>

#include "AutoResetEvents.h"
#include "GlissanFilter.h"
#include "ZLDPointSplitter.h"

namespace VYK::ZLD2 {
class CZLD;
}

namespace Vyk {

class CGlissanWorkItem;

class IGlissanQueue {
 public:
  virtual ~IGlissanQueue() = default;
  // Puts the item back into the free list (the worker calls it when its set is done).
  virtual void Release(CGlissanWorkItem* item) = 0;
};

// What the collections of a run add up (the producer's thread only).
struct sGlissanStatistics {
  int64_t loaded = 0;        // soundings of the sets collected
  int64_t flagged = 0;       // soundings newly flagged in the model
  int64_t cells = 0;         // cells of the sets collected
  int64_t libraryCalls = 0;  // despike calls made
  int64_t failedCalls = 0;   // despike calls that failed (no flag changed)
  int64_t failedSets = 0;    // sets not despiked: no library handle, or out of memory
};

// Starts a worker thread running `body`; throws std::system_error when no thread can start.
using GlissanThreadStarter = std::function<std::thread(std::function<void()> body)>;

class CGlissanWorkItem {
 public:
  // Cells with fewer unflagged soundings get no despike call.
  static constexpr uint32_t kMinimumFitCount = 3;

  // The settings are copied; the queue and the model must outlive the item. The thread starts
  // with Start.
  CGlissanWorkItem(int index, const sGlissanSettings& settings, IGlissanQueue& queue, VYK::ZLD2::CZLD& model,
                   GlissanFilterFactory filters);
  // Stops the thread; a result not collected is dropped.
  ~CGlissanWorkItem();
  CGlissanWorkItem(const CGlissanWorkItem&) = delete;
  CGlissanWorkItem& operator=(const CGlissanWorkItem&) = delete;

  // Starts the worker thread; throws what the starter throws, and then the item has no thread.
  void Start(const GlissanThreadStarter& starter);

  // Producer side. Writes the pending result: every rejected sounding whose cleaning bit 0 is
  // still clear in the model gets it; adds the set's counts to stats; drops the set. Nothing
  // when the item holds no pending result.
  void Collect(sGlissanStatistics& stats);
  // Gives the item a new set (one or more gathered partitions, not yet split) and signals its
  // work event. The item must have been acquired and collected.
  void Hand(std::vector<std::unique_ptr<VYK::ZLD2::ZLDPointSplitter>> cells);
  void Hand(std::unique_ptr<VYK::ZLD2::ZLDPointSplitter> cells);
  // Signals the stop event and waits for the thread to end. A set handed out before is
  // finished first.
  void Stop();

  int GetIndex() const { return m_index; }
  bool HasThread() const { return m_thread.joinable(); }
  bool IsCollected() const { return m_collected; }

 private:
  enum : std::size_t { kWorkEvent = 0, kStopEvent = 1 };

  void Run();
  // Despikes every cell of the set; fills m_rejected and the worker-side counts.
  void DespikeSet(IGlissanFilter* filter, std::vector<VESTOBRIN_POINT_ASD>& records);
  void DespikeCells(VYK::ZLD2::ZLDPointSplitter& cells, IGlissanFilter& filter,
                    std::vector<VESTOBRIN_POINT_ASD>& records);

  const int m_index;
  const sGlissanSettings m_settings;
  IGlissanQueue& m_queue;
  VYK::ZLD2::CZLD& m_model;
  GlissanFilterFactory m_filters;

  // Owned by the worker from Hand until it releases itself, then by the producer.
  bool m_collected = true;
  std::vector<std::unique_ptr<VYK::ZLD2::ZLDPointSplitter>> m_cells;
  std::vector<const VYK::ZLD2::ZLDPoint*> m_rejected;
  int64_t m_calls = 0, m_failedCalls = 0;
  bool m_setFailed = false;

  CAutoResetEvents m_events{2};
  std::thread m_thread;
};

}  // namespace Vyk
