#pragma once
// A named reader/writer lock shared between processes (a process-shared pthread rwlock in a
// shared-memory segment). Unlike the segment mutex it is not robust: a process that dies
// holding it leaves it held, so hold it only around short, non-failing work.

#include "SharedMemory.h"

#include <string_view>

namespace Vyk::Ipc {

class CSharedRwLock {
 public:
  explicit CSharedRwLock(std::string_view name);

  void lock();
  bool try_lock();
  void unlock();
  void lock_shared();
  bool try_lock_shared();
  void unlock_shared();

  const std::string& Name() const { return m_memory.Name(); }

 private:
  pthread_rwlock_t* native() const;
  CSharedMemory m_memory;
};

}  // namespace Vyk::Ipc
