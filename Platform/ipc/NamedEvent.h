#pragma once
// A named event shared between processes, as a flag and a process-shared condition in a
// shared-memory segment. A manual-reset event stays set until Reset(); an auto-reset event
// lets one waiter through per Set() and clears itself. The kind and initial state are fixed
// by the process that creates the event; later openers take the event as it is.

#include "SharedMemory.h"

#include <chrono>
#include <string_view>

namespace Vyk::Ipc {

class CNamedEvent {
 public:
  CNamedEvent(std::string_view name, bool manualReset, bool initiallySet);
  ~CNamedEvent();

  void Set();
  void Reset();
  bool IsSet();
  bool ManualReset();
  // Waits until the event is set; false when the timeout passed first.
  bool Wait(std::chrono::milliseconds timeout);
  void Wait();

  const std::string& Name() const { return m_memory.Name(); }
  bool Created() const { return m_memory.Created(); }

  // The event's contents in the segment.
  struct State;

 private:
  State* state() const;
  bool WaitUntil(const timespec* deadline);
  CSharedMemory m_memory;
};

}  // namespace Vyk::Ipc
