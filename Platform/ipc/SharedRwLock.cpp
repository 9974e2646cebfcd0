/*
 * Keeps a pthread reader/writer lock as the whole contents of a named segment and turns its error
 * codes into exceptions. The segment's creator initialises the lock before another process can use
 * it. Locking and unlocking then go straight to the pthread lock, without taking the segment's
 * mutex.
 */
#include "SharedRwLock.h"

#include <cerrno>

namespace Vyk::Ipc {

namespace {

void InitRwLock(void* contents) {
  pthread_rwlockattr_t attr;
  pthread_rwlockattr_init(&attr);
  // Without this, only threads of the creating process could use the lock.
  pthread_rwlockattr_setpshared(&attr, PTHREAD_PROCESS_SHARED);
  int rc = pthread_rwlock_init(static_cast<pthread_rwlock_t*>(contents), &attr);
  pthread_rwlockattr_destroy(&attr);
  if (rc != 0) throw Error("Cannot initialise a shared reader/writer lock");
}

void Check(int rc, const std::string& name) {
  if (rc != 0) throw Error("Reader/writer lock \"" + name + "\" failed (error " + std::to_string(rc) + ")");
}

}  // namespace

CSharedRwLock::CSharedRwLock(std::string_view name) : m_memory(name, sizeof(pthread_rwlock_t), InitRwLock) {}

pthread_rwlock_t* CSharedRwLock::native() const { return static_cast<pthread_rwlock_t*>(m_memory.Data()); }

void CSharedRwLock::lock() { Check(pthread_rwlock_wrlock(native()), Name()); }
void CSharedRwLock::unlock() { Check(pthread_rwlock_unlock(native()), Name()); }
void CSharedRwLock::lock_shared() { Check(pthread_rwlock_rdlock(native()), Name()); }
void CSharedRwLock::unlock_shared() { Check(pthread_rwlock_unlock(native()), Name()); }

bool CSharedRwLock::try_lock() {
  int rc = pthread_rwlock_trywrlock(native());
  // A busy lock is an expected answer, so it is filtered out before Check() would throw.
  if (rc == EBUSY) return false;
  Check(rc, Name());
  return true;
}

bool CSharedRwLock::try_lock_shared() {
  int rc = pthread_rwlock_tryrdlock(native());
  if (rc == EBUSY) return false;
  Check(rc, Name());
  return true;
}

}  // namespace Vyk::Ipc
