/*
 * Lends a fixed pool of work items to callers, using a semaphore that counts the free items and a
 * locked list that names them. Acquire waits for an item, and Release puts it back at the end of
 * the list. Finish stops the items and gathers their statistics.
 */
#include "GlissanQueue.h"

#include <algorithm>
#include <thread>

namespace Vyk {

int CGlissanQueue::ProcessorCount() {
  // hardware_concurrency may report 0 (unknown): a queue without an item would block forever.
  return std::max(1, static_cast<int>(std::thread::hardware_concurrency()));
}

CGlissanQueue::CGlissanQueue(VYK::ZLD2::CZLD& model, const sGlissanSettings& settings, const sOptions& options)
    : m_free(0) {
  const int n = options.items > 0 ? options.items : ProcessorCount();
  m_items.reserve(static_cast<std::size_t>(n));
  for (int i = 0; i < n; ++i)
    m_items.push_back(std::make_unique<CGlissanWorkItem>(i, settings, *this, model, options.filters));
  try {
    for (auto& item : m_items) item->Start(options.startThread);
  } catch (...) {
    // The destructor does not run when a constructor throws, so items already started are stopped
    // here.
    for (auto& item : m_items) item->Stop();
    throw;
  }
  for (int i = 0; i < n; ++i) m_freeList.push_back(i);
  m_free.release(n);
}

CGlissanQueue::~CGlissanQueue() {
  for (auto& item : m_items) item->Stop();
}

CGlissanWorkItem* CGlissanQueue::Acquire() {
  m_free.acquire();
  return TakeFree();
}

CGlissanWorkItem* CGlissanQueue::TryAcquire() { return m_free.try_acquire() ? TakeFree() : nullptr; }

CGlissanWorkItem* CGlissanQueue::TakeFree() {
  std::lock_guard<std::mutex> hold(m_freeListLock);
  // The permit taken beforehand guarantees that the list is not empty.
  const int index = m_freeList.front();
  m_freeList.pop_front();
  return m_items[static_cast<std::size_t>(index)].get();
}

void CGlissanQueue::Release(CGlissanWorkItem* item) {
  {
    std::lock_guard<std::mutex> hold(m_freeListLock);
    // The index goes in before the permit is released, or a waiting caller could find an empty
    // list.
    m_freeList.push_back(item->GetIndex());
  }
  m_free.release();
}

void CGlissanQueue::Finish(sGlissanStatistics& stats) {
  for (auto& item : m_items) {
    item->Stop();
    item->Collect(stats);
  }
}

}  // namespace Vyk
