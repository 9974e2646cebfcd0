/*
 * Signals between processes through a flag in shared memory, guarded by the segment's own mutex.
 * Setting the event raises the flag and wakes waiters under that mutex. Both Wait forms end in
 * WaitUntil, which sleeps on the condition until the flag is up or, if there is a deadline, until
 * it passes.
 */
#include "NamedEvent.h"

#include <cerrno>
#include <cstdint>
#include <ctime>
#include <mutex>

namespace Vyk::Ipc {

struct CNamedEvent::State {
  pthread_cond_t cond;
  uint32_t signalled;
  uint32_t manualReset;
};

namespace {

// The captures are copies because the returned function runs after these parameters are gone. If
// it throws, the segment's constructor unmaps and unlinks the half-made segment.
CSharedMemory::Initialiser EventInit(bool manualReset, bool initiallySet) {
  return [=](void* contents) {
    auto* s = static_cast<CNamedEvent::State*>(contents);
    pthread_condattr_t attr;
    pthread_condattr_init(&attr);
    pthread_condattr_setpshared(&attr, PTHREAD_PROCESS_SHARED);
    // Must match the clock that Wait() reads, or its deadlines would expire at the wrong moment.
    pthread_condattr_setclock(&attr, CLOCK_MONOTONIC);
    int rc = pthread_cond_init(&s->cond, &attr);
    pthread_condattr_destroy(&attr);
    if (rc != 0) throw Error("Cannot initialise a shared condition");
    s->signalled = initiallySet ? 1 : 0;
    s->manualReset = manualReset ? 1 : 0;
  };
}

}  // namespace

CNamedEvent::CNamedEvent(std::string_view name, bool manualReset, bool initiallySet)
    : m_memory(name, sizeof(State), EventInit(manualReset, initiallySet)) {}

CNamedEvent::~CNamedEvent() = default;

CNamedEvent::State* CNamedEvent::state() const { return static_cast<State*>(m_memory.Data()); }

void CNamedEvent::Set() {
  std::lock_guard<CSharedMemory> guard(m_memory);
  state()->signalled = 1;
  if (state()->manualReset)
    pthread_cond_broadcast(&state()->cond);
  else
    pthread_cond_signal(&state()->cond);
}

void CNamedEvent::Reset() {
  std::lock_guard<CSharedMemory> guard(m_memory);
  state()->signalled = 0;
}

bool CNamedEvent::IsSet() {
  std::lock_guard<CSharedMemory> guard(m_memory);
  return state()->signalled != 0;
}

bool CNamedEvent::ManualReset() {
  std::lock_guard<CSharedMemory> guard(m_memory);
  return state()->manualReset != 0;
}

bool CNamedEvent::WaitUntil(const timespec* deadline) {
  std::lock_guard<CSharedMemory> guard(m_memory);
  State* s = state();
  while (!s->signalled) {
    int rc = deadline ? pthread_cond_timedwait(&s->cond, m_memory.NativeMutex(), deadline)
                      : pthread_cond_wait(&s->cond, m_memory.NativeMutex());
    // The wait has retaken the mutex from an owner that died; unlocking it without this repair
    // would make it unusable for good.
    if (rc == EOWNERDEAD) m_memory.MarkConsistent();
    else if (rc == ETIMEDOUT) break;
    else if (rc != 0 && rc != EINTR) throw Error("Cannot wait on event \"" + Name() + "\"");
  }
  // Also read after a timeout, so a Set() that got in before the mutex was retaken still counts.
  bool signalled = s->signalled != 0;
  if (signalled && !s->manualReset) s->signalled = 0;
  return signalled;
}

bool CNamedEvent::Wait(std::chrono::milliseconds timeout) {
  if (timeout.count() < 0) timeout = std::chrono::milliseconds(0);
  timespec deadline{};
  clock_gettime(CLOCK_MONOTONIC, &deadline);
  auto ms = timeout.count();
  deadline.tv_sec += static_cast<time_t>(ms / 1000);
  deadline.tv_nsec += static_cast<long>(ms % 1000) * 1'000'000L;
  // Keeps tv_nsec below one second: 1500 ms added to 10.7 s gives 11 s and 1,200,000,000 ns,
  // carried to 12 s and 200,000,000 ns.
  if (deadline.tv_nsec >= 1'000'000'000L) {
    deadline.tv_sec += 1;
    deadline.tv_nsec -= 1'000'000'000L;
  }
  return WaitUntil(&deadline);
}

void CNamedEvent::Wait() { WaitUntil(nullptr); }

}  // namespace Vyk::Ipc
