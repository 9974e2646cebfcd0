#pragma once
// Named shared memory between processes: a POSIX shared-memory object mapped into every
// process that opens it by name, with a process-shared robust mutex inside it.
//
// The segment counts the processes attached to it (one entry per attachment, by process
// id, so that processes that died without detaching are recognised and dropped). The last
// process to detach removes the name, so the next opener starts from fresh contents.
// Creation and opening race safely: the creator makes the object exclusively and
// publishes it only once its header and contents are initialised.

#include <pthread.h>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <stdexcept>
#include <string>
#include <string_view>

namespace Vyk::Ipc {

// Every failure of this library: the message names the segment and what went wrong.
class Error : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// A valid shared-memory object name made of any text: exactly one leading '/', every other
// '/' replaced by '_'. Throws Error for an empty name, "." or "..", or a name over 255 bytes.
std::string SanitiseName(std::string_view name);

struct sSegmentHeader;

class CSharedMemory {
 public:
  // Called once, by the process that creates the segment, with the zero-filled contents,
  // before any other process can see them.
  using Initialiser = std::function<void(void* contents)>;

  // Opens the segment `name` (sanitised), creating it with `size` bytes of contents when it
  // does not exist. Throws Error when the segment cannot be made or opened, or when it exists
  // with another size.
  CSharedMemory(std::string_view name, std::size_t size, const Initialiser& init = {});
  // Detaches; the last process to detach removes the name.
  ~CSharedMemory();
  CSharedMemory(const CSharedMemory&) = delete;
  CSharedMemory& operator=(const CSharedMemory&) = delete;

  void* Data() const { return m_data; }
  std::size_t Size() const { return m_size; }
  const std::string& Name() const { return m_name; }
  // True when this process created the segment (and ran the initialiser).
  bool Created() const { return m_created; }

  // The number of live attachments over all processes (dead processes are dropped first).
  std::size_t AttachCount();

  // The segment's mutex.
  // A lock left by a process that died is taken over and made consistent again; Lock()
  // then returns normally and LastLockRecovered() tells so.
  void Lock();
  bool TryLock();
  void Unlock();
  bool LastLockRecovered() const { return m_recovered; }
  pthread_mutex_t* NativeMutex() const;
  // The standard names, for std::lock_guard and std::unique_lock.
  void lock() { Lock(); }
  bool try_lock() { return TryLock(); }
  void unlock() { Unlock(); }

  // Called with the mutex held after a wait on a condition returned EOWNERDEAD.
  void MarkConsistent();

 private:
  friend class CForkRegistry;
  void AttachSelf();  // adds this process's entry; the mutex must be held
  void DetachSelf();  // removes it; the mutex must be held; returns with the entry gone

  std::string m_name;
  std::size_t m_size = 0;
  std::size_t m_mapSize = 0;
  sSegmentHeader* m_header = nullptr;
  void* m_data = nullptr;
  bool m_created = false;
  bool m_recovered = false;
};

}  // namespace Vyk::Ipc
