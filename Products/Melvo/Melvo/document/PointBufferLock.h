#pragma once
// The point buffer's data lock: many readers (views, the triangulation, the area reader of a
// cleaning run) or one writer (a load job). It is a count and a condition variable, not a
// mutex, so the last reader may leave on another thread than the first one entered.
//
// A thread's own readers never block it: a thread that holds readers may enter more, and may
// enter as the writer once every other thread's readers have left. The writer may enter as a
// reader too. A waiting writer gives up when its stop flag is set.

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

namespace Vyk {

class CPointBufferLock {
 public:
  void EnterReader();
  void LeaveReader();
  // Waits until no other thread writes or reads; false (not entered) when `stop` becomes true
  // meanwhile.
  bool EnterWriter(const std::atomic<bool>* stop = nullptr);
  void LeaveWriter();
  // Wakes waiting writers so they see their stop flag.
  void WakeAll();

  // Whether the calling thread holds a reader.
  bool HoldsReader() const;
  int ReaderCount() const;
  bool IsWriting() const;

 private:
  struct sThreadReaders {
    std::thread::id thread;
    int count;
  };
  int OwnReaders() const;  // with m_lock held

  mutable std::mutex m_lock;
  std::condition_variable m_changed;
  int m_readers = 0;
  std::vector<sThreadReaders> m_byThread;
  bool m_writing = false;
  std::thread::id m_writer;
};

// Holds a reader for a scope.
class CPointBufferReadLock {
 public:
  explicit CPointBufferReadLock(CPointBufferLock& lock) : m_lock(lock) { m_lock.EnterReader(); }
  ~CPointBufferReadLock() { m_lock.LeaveReader(); }
  CPointBufferReadLock(const CPointBufferReadLock&) = delete;
  CPointBufferReadLock& operator=(const CPointBufferReadLock&) = delete;

 private:
  CPointBufferLock& m_lock;
};

}  // namespace Vyk
