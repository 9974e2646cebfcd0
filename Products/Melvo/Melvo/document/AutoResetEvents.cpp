/*
 * Keeps one flag per event under a single mutex, so a signal set between a wait's scan and its
 * sleep cannot be lost.
 */
#include "AutoResetEvents.h"

namespace Vyk {

CAutoResetEvents::CAutoResetEvents(std::size_t count) : m_signalled(count, false) {}

void CAutoResetEvents::Set(std::size_t event) {
  {
    std::lock_guard<std::mutex> hold(m_lock);
    m_signalled.at(event) = true;
  }
  m_changed.notify_all();
}

std::size_t CAutoResetEvents::WaitAny() {
  std::unique_lock<std::mutex> hold(m_lock);
  for (;;) {
    for (std::size_t i = 0; i < m_signalled.size(); ++i)
      if (m_signalled[i]) {
        m_signalled[i] = false;
        return i;
      }
    // A spurious wake finds no flag set and sleeps again.
    m_changed.wait(hold);
  }
}

}  // namespace Vyk
