#pragma once
// A set of auto-reset events that one thread waits on together, as a Windows thread waits on
// several event handles at once: Set signals one event; WaitAny blocks until at least one is
// signalled, resets the lowest signalled one and returns its index. A signal given while nobody
// waits stays until a wait takes it; signalling an event already signalled changes nothing.

#include <condition_variable>
#include <cstddef>
#include <mutex>
#include <vector>

namespace Vyk {

class CAutoResetEvents {
 public:
  explicit CAutoResetEvents(std::size_t count);
  CAutoResetEvents(const CAutoResetEvents&) = delete;
  CAutoResetEvents& operator=(const CAutoResetEvents&) = delete;

  void Set(std::size_t event);
  // The index of the event taken (the lowest one signalled).
  std::size_t WaitAny();

 private:
  std::mutex m_lock;
  std::condition_variable m_changed;
  std::vector<bool> m_signalled;
};

}  // namespace Vyk
