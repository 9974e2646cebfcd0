#pragma once
// The despike work queue: one work item, thread and despike library handle per processor (at
// least one, whatever the system reports). A counting semaphore counts the free items, so
// Acquire blocks while every item is working; a mutex guards only the free list. Results are
// written into the model by the producer alone (CGlissanWorkItem::Collect).

#include <deque>
#include <memory>
#include <mutex>
#include <semaphore>
#include <vector>

#include "GlissanWorkItem.h"

namespace Vyk {

class CGlissanQueue : public IGlissanQueue {
 public:
  struct sOptions {
    int items = 0;                      // 0: one per processor the system reports, at least one
    GlissanFilterFactory filters;       // empty: the despike library
    GlissanThreadStarter startThread;   // empty: std::thread
  };

  // Creates the items (index 0..n-1) and starts their threads. When a thread cannot start, the
  // threads already started are stopped and joined and the error (std::system_error) is thrown.
  CGlissanQueue(VYK::ZLD2::CZLD& model, const sGlissanSettings& settings, const sOptions& options);
  CGlissanQueue(VYK::ZLD2::CZLD& model, const sGlissanSettings& settings)
      : CGlissanQueue(model, settings, sOptions{}) {}
  // Stops every item (a pending result is dropped: call Finish first to keep it).
  ~CGlissanQueue() override;
  CGlissanQueue(const CGlissanQueue&) = delete;
  CGlissanQueue& operator=(const CGlissanQueue&) = delete;

  // Waits without time-out for a free item and takes the first of the free list.
  CGlissanWorkItem* Acquire();
  // A free item without waiting; null while every item is working.
  CGlissanWorkItem* TryAcquire();
  void Release(CGlissanWorkItem* item) override;
  // End of a run: stops every item (sets handed out are finished first) and collects its last
  // result.
  void Finish(sGlissanStatistics& stats);

  std::size_t GetItemCount() const { return m_items.size(); }
  // The processors the system reports, at least one.
  static int ProcessorCount();

 private:
  // Takes the first index of the free list (the semaphore was acquired for it).
  CGlissanWorkItem* TakeFree();

  std::counting_semaphore<> m_free;
  std::mutex m_freeListLock;
  std::deque<int> m_freeList;
  std::vector<std::unique_ptr<CGlissanWorkItem>> m_items;
};

}  // namespace Vyk
