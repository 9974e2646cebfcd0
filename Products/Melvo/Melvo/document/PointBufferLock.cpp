/*
 * Keeps a total reader count, a tally per thread and the current writer under one mutex, which is
 * held only while these are tested or changed, not while the buffer is in use. The tallies add up
 * to the total, so a writer compares its own tally with the total to see whether other threads
 * still read. Every leave wakes all waiters to test their condition again.
 */
#include "PointBufferLock.h"

#include <algorithm>
#include <cassert>

namespace Vyk {

int CPointBufferLock::OwnReaders() const {
  const auto self = std::this_thread::get_id();
  for (const auto& t : m_byThread) {
    if (t.thread == self) return t.count;
  }
  return 0;
}

void CPointBufferLock::EnterReader() {
  const auto self = std::this_thread::get_id();
  std::unique_lock<std::mutex> guard(m_lock);
  m_changed.wait(guard, [&] { return !m_writing || m_writer == self; });
  ++m_readers;
  auto it = std::find_if(m_byThread.begin(), m_byThread.end(), [&](const auto& t) { return t.thread == self; });
  if (it == m_byThread.end()) m_byThread.push_back({self, 1});
  else ++it->count;
}

void CPointBufferLock::LeaveReader() {
  const auto self = std::this_thread::get_id();
  {
    std::lock_guard<std::mutex> guard(m_lock);
    assert(m_readers > 0);
    if (m_readers == 0) return;
    --m_readers;
    // A reader may leave on another thread than the one it entered on: the count of the
    // leaving thread goes down when it has one, else that of any thread.
    auto it = std::find_if(m_byThread.begin(), m_byThread.end(), [&](const auto& t) { return t.thread == self; });
    if (it == m_byThread.end()) it = m_byThread.begin();
    if (it != m_byThread.end() && --it->count == 0) m_byThread.erase(it);
  }
  m_changed.notify_all();
}

bool CPointBufferLock::EnterWriter(const std::atomic<bool>* stop) {
  const auto self = std::this_thread::get_id();
  std::unique_lock<std::mutex> guard(m_lock);
  // With 3 readers of which 2 are its own, the thread waits until the total drops to 2. The writer
  // itself must not enter again, as m_writing would keep it waiting.
  m_changed.wait(guard, [&] {
    if (stop && stop->load()) return true;
    return !m_writing && m_readers == OwnReaders();
  });
  // A set stop flag wins even when the lock is free.
  if (stop && stop->load()) return false;
  m_writing = true;
  m_writer = self;
  return true;
}

void CPointBufferLock::LeaveWriter() {
  {
    std::lock_guard<std::mutex> guard(m_lock);
    m_writing = false;
    m_writer = std::thread::id();
  }
  m_changed.notify_all();
}

// Set the stop flag before calling this. Passing through the mutex first ensures that a waiter
// which has just tested the old flag is already asleep and gets the notification.
void CPointBufferLock::WakeAll() {
  { std::lock_guard<std::mutex> guard(m_lock); }
  m_changed.notify_all();
}

bool CPointBufferLock::HoldsReader() const {
  std::lock_guard<std::mutex> guard(m_lock);
  return OwnReaders() > 0;
}

int CPointBufferLock::ReaderCount() const {
  std::lock_guard<std::mutex> guard(m_lock);
  return m_readers;
}

bool CPointBufferLock::IsWriting() const {
  std::lock_guard<std::mutex> guard(m_lock);
  return m_writing;
}

}  // namespace Vyk
